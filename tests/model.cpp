// The model of what a sound list holds (see model.h), written for clarity on
// whole strings: every rule once, in the plainest form.
#include "model.h"

#include <set>
#include <vector>

namespace {

bool white(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool path(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.'
        || c == '_' || c == '-';
}

int hexvalue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// UTF-8 of a code point; a lone surrogate as the three bytes it would take.
std::string utf8(unsigned cp)
{
    std::string s;
    if (cp < 0x80)
        s += char(cp);
    else if (cp < 0x800) {
        s += char(0xC0 | cp >> 6);
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | cp >> 12);
        s += char(0x80 | (cp >> 6 & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | cp >> 18);
        s += char(0x80 | (cp >> 12 & 0x3F));
        s += char(0x80 | (cp >> 6 & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// Where reading a string stopped.
enum stringend { closedstring, badstring, endoftext };

// Reads the string whose opening quote is at t[at]: its decoded text into
// out, at just past the closing quote. badstring leaves at on the first
// character that cannot continue the JSON; with strict false a control
// character is only text, as it is to a string compared with the name.
stringend readstring(const std::string &t, size_t &at, std::string &out, bool strict = true)
{
    out.clear();
    unsigned high = 0; // a high surrogate waiting for its low one
    auto flush = [&] {
        if (high != 0)
            out += utf8(high);
        high = 0;
    };
    at++;
    while (at < t.size()) {
        unsigned char c = t[at];
        if (c == '"') {
            flush();
            at++;
            return closedstring;
        }
        if (c < 0x20 && strict)
            return badstring;
        if (c != '\\') {
            flush();
            out += char(c);
            at++;
            continue;
        }
        if (++at == t.size())
            return endoftext;
        char e = t[at];
        static const std::string from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
        size_t which = from.find(e);
        if (which != std::string::npos) {
            flush();
            out += to[which];
            at++;
            continue;
        }
        if (e != 'u')
            return badstring;
        unsigned cp = 0;
        for (int k = 0; k < 4; k++) {
            if (++at == t.size())
                return endoftext;
            int v = hexvalue(t[at]);
            if (v < 0)
                return badstring;
            cp = cp << 4 | unsigned(v);
        }
        at++;
        if (high != 0 && cp >= 0xDC00 && cp <= 0xDFFF) {
            out += utf8(0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00));
            high = 0;
        } else {
            flush();
            if (cp >= 0xD800 && cp <= 0xDBFF)
                high = cp;
            else
                out += utf8(cp);
        }
    }
    return endoftext;
}

// Tells whether a sound name is one the game loads: [namespace:]path.
bool soundname(const std::string &s)
{
    size_t colon = s.find(':');
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = s[i];
        bool ok = i == colon || (path(c) && !(colon != std::string::npos && i < colon && c == '/'));
        if (!ok)
            return false;
    }
    return true;
}

// The recursive-descent reader of the grammar.
struct reader {
    const std::string &t;
    long long firstline;
    std::vector<modelproblem> &problems;
    size_t at = 0;
    bool over = false; // broken, or the text ended
    std::set<std::string> keys;

    long long line(size_t p) const
    {
        long long n = firstline;
        for (size_t i = 0; i < p && i < t.size(); i++)
            n += t[i] == '\n';
        return n;
    }
    void fail()
    {
        if (!over)
            problems.push_back({2, line(at), "", false});
        over = true;
    }
    bool end()
    {
        if (at >= t.size())
            over = true;
        return over;
    }
    void skip()
    {
        while (at < t.size() && white(t[at]))
            at++;
    }
    void text(int kind, long long where, const std::string &s)
    {
        problems.push_back({kind, where, s.substr(0, 100), s.size() > 100});
    }

    // A string at t[at]; false if the grammar stopped in it.
    bool string(std::string &out, long long &where)
    {
        where = line(at);
        switch (readstring(t, at, out)) {
        case closedstring:
            return true;
        case badstring:
            fail();
            return false;
        case endoftext:
            over = true;
            return false;
        }
        return false;
    }

    void number()
    {
        auto digits = [&] {
            while (at < t.size() && t[at] >= '0' && t[at] <= '9')
                at++;
        };
        auto digit = [&] { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
        if (t[at] == '-')
            at++;
        if (end())
            return;
        if (t[at] == '0')
            at++;
        else if (digit())
            digits();
        else
            return fail();
        if (at < t.size() && t[at] == '.') {
            at++;
            if (end())
                return;
            if (!digit())
                return fail();
            digits();
        }
        if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
            at++;
            if (end())
                return;
            if (t[at] == '+' || t[at] == '-')
                at++;
            if (end())
                return;
            if (!digit())
                return fail();
            digits();
        }
    }

    void literal()
    {
        std::string word = t[at] == 't' ? "true" : t[at] == 'f' ? "false" : "null";
        for (char c : word) {
            if (end())
                return;
            if (t[at] != c)
                return fail();
            at++;
        }
    }

    // A value at t[at], in a container at depth; soundsarray: the container
    // is a "sounds" array, name: the value is that of "name" in an object
    // that is an element of one.
    void value(int depth, bool soundsarray, bool name)
    {
        if (end())
            return;
        char c = t[at];
        if (c == '"') {
            std::string s;
            long long where;
            if (string(s, where) && ((depth == 3 && soundsarray) || (depth == 4 && name))
                && !soundname(s))
                text(1, where, s);
        } else if (c == '{')
            object(depth + 1, depth == 3 && soundsarray);
        else if (c == '[')
            array(depth + 1, false);
        else if (c == '-' || (c >= '0' && c <= '9'))
            number();
        else if (c == 't' || c == 'f' || c == 'n')
            literal();
        else
            fail();
    }

    // The members of an object at depth, whose opening brace is read.
    void object(int depth, bool element)
    {
        if (depth > 65536) {
            over = true;
            return;
        }
        if (depth > 1)
            at++;
        skip();
        if (end())
            return;
        if (t[at] == '}') {
            at++;
            return;
        }
        for (;;) {
            if (end())
                return;
            if (t[at] != '"')
                return fail();
            std::string key;
            long long where;
            if (!string(key, where))
                return;
            if (depth == 1) {
                for (unsigned char c : key)
                    if (!path(c)) {
                        text(1, where, key);
                        break;
                    }
                if (keys.size() < 65536 ? !keys.insert(key).second : keys.count(key) != 0)
                    text(0, where, key);
            }
            skip();
            if (end())
                return;
            if (t[at] != ':')
                return fail();
            at++;
            skip();
            if (end())
                return;
            if (depth == 2 && key == "sounds" && t[at] == '[')
                array(3, true);
            else
                value(depth, false, depth == 4 && element && key == "name");
            if (over)
                return;
            skip();
            if (end())
                return;
            if (t[at] == '}') {
                at++;
                return;
            }
            if (t[at] != ',')
                return fail();
            at++;
            skip();
        }
    }

    // The elements of an array at depth, whose opening bracket is at t[at].
    void array(int depth, bool sounds)
    {
        if (depth > 65536) {
            over = true;
            return;
        }
        at++;
        skip();
        if (end())
            return;
        if (t[at] == ']') {
            at++;
            return;
        }
        for (;;) {
            value(depth, sounds, false);
            if (over)
                return;
            skip();
            if (end())
                return;
            if (t[at] == ']') {
                at++;
                return;
            }
            if (t[at] != ',')
                return fail();
            at++;
            skip();
        }
    }
};

} // namespace

modelanswer model(const std::string &text, const std::string &name, long long firstline)
{
    modelanswer a;
    a.nul = text.find('\0') != std::string::npos;
    a.ctrlz = text.find('\x1a') != std::string::npos;
    size_t first = text.find_first_not_of(" \t\r\n");
    a.empty = first != std::string::npos && text[first] == '}';

    // The structure: braces outside strings, as a backslash escapes the
    // byte after it; and the strings at the object's own level that equal
    // the name and that a colon follows.
    long long depth = 1, line = firstline;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (a.closed) {
            if (!white(c) && a.afterline == 0)
                a.afterline = line;
        } else if (c == '"') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            if (end >= text.size())
                break; // the string runs to the end
            if (depth == 1) {
                std::string s, content = text.substr(i, end + 1 - i);
                size_t at = 0;
                if (readstring(content, at, s, false) == closedstring && s == name) {
                    size_t next = text.find_first_not_of(" \t\r\n", end + 1);
                    a.present = a.present || (next != std::string::npos && text[next] == ':');
                }
            }
            for (size_t k = i; k < end; k++)
                line += text[k] == '\n';
            i = end;
        } else if (c == '{')
            depth++;
        else if (c == '}' && --depth == 0)
            a.closed = true;
        line += c == '\n';
    }

    reader r{text, firstline, a.problems, 0, false, {}};
    r.object(1, false);
    return a;
}

std::string namerule(const std::string &name)
{
    if (name.size() > 99)
        return "long";
    if (name.find('\\') != std::string::npos)
        return "backslash";
    for (unsigned char c : name)
        if (!path(c))
            return "chars";
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".ogg") == 0)
        return "ogg";
    // The last part names the file.
    if (!name.empty() && name.back() == '/')
        return "folder";
    // The folders: every part but the last, split at each /.
    std::vector<std::string> parts(1);
    for (char c : name) {
        if (c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    parts.pop_back();
    for (const std::string &folder : parts)
        if (folder.empty() || folder == "." || folder == "..")
            return "folder";
    return "";
}
