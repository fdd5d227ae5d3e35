// The model of what a sound list holds (see model.h), written for clarity on
// whole strings: every rule once, in the plainest form.
#include "model.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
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

// Tells whether a line ends at t[i]: a line feed, a CR LF (at its CR) or a
// CR alone.
bool lineend(const std::string &t, size_t i)
{
    return t[i] == '\r' || (t[i] == '\n' && (i == 0 || t[i - 1] != '\r'));
}

// Reads the string whose opening quote is at t[at]: its decoded text into
// out, at just past the closing quote. badstring leaves at on the first
// character that cannot continue the JSON. A control character is text, as
// the game takes it.
stringend readstring(const std::string &t, size_t &at, std::string &out)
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
        if (c != '\\') {
            flush();
            out += char(c);
            at++;
            continue;
        }
        if (++at == t.size())
            return endoftext;
        char e = t[at];
        // And \' and a backslash before a line feed, as the game takes them.
        static const std::string from = "\"\\/bfnrt'\n", to = "\"\\/\b\f\n\r\t'\n";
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

// Tells whether s is UTF-8, strictly: no surrogates, nothing overlong, nothing
// past U+10FFFF.
bool utf8valid(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2
            : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (n < 0 || i + n >= s.size())
            return false;
        unsigned cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; k++) {
            unsigned char d = s[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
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

// What a sound name plays as a sound of the entry named as name: 0 nothing
// of it, 1 the list's own namespace's, 2 the game's namespace's.
int plays(const std::string &s, const std::string &name, const std::string &ns)
{
    size_t colon = s.find(':');
    if (colon == std::string::npos)
        return s == name ? 2 : 0;
    if (s.find(':', colon + 1) != std::string::npos || s.substr(colon + 1) != name)
        return 0;
    std::string prefix = s.substr(0, colon);
    if (prefix.empty() || prefix == "minecraft")
        return 2;
    return !ns.empty() && prefix == ns ? 1 : 0;
}

// Tells whether a JSON number, as the game reads it into a 32-bit float, is
// more than 0.
bool positivefloat(const std::string &number)
{
    return strtof(number.c_str(), nullptr) > 0;
}

// Tells whether a JSON number is 1 or more as the game reads "weight": its
// integer part (fraction dropped) taken to its low 32 bits as a signed int.
bool weightone(const std::string &number)
{
    bool negative = number[0] == '-';
    size_t e = number.find_first_of("eE");
    std::string mantissa = number.substr(negative, e == std::string::npos ? e : e - negative);
    long long exponent = 0;
    if (e != std::string::npos) {
        std::string x = number.substr(e + 1);
        bool below = x[0] == '-';
        for (char c : x)
            if (c >= '0' && c <= '9' && exponent < 100000000)
                exponent = exponent * 10 + (c - '0');
        if (below)
            exponent = -exponent;
    }
    size_t point = mantissa.find('.');
    std::string digits = mantissa;
    long long before = (long long)mantissa.size();
    if (point != std::string::npos) {
        digits.erase(point, 1);
        before = (long long)point;
    }
    before += exponent;
    // The integer part is the first `before` digits, zeros past the last;
    // its value modulo 2^32 is that of its last 32 digits.
    uint32_t v = 0;
    for (long long i = std::max(before - 32, 0LL); i < before; i++)
        v = v * 10 + (i < (long long)digits.size() ? (uint32_t)(digits[i] - '0') : 0);
    if (negative)
        v = 0u - v;
    return (int32_t)v >= 1;
}

// Tells whether the game's reading of a whole number (a decimal of a 32-bit
// exponent and a 32-bit scale, the digits after the point less the
// exponent) holds a JSON number.
bool exponentheld(const std::string &number)
{
    size_t e = number.find_first_of("eE");
    size_t point = number.find('.');
    long long fraction = point == std::string::npos ? 0
        : (long long)((e == std::string::npos ? number.size() : e) - point - 1);
    long long exponent = 0;
    if (e != std::string::npos) {
        for (char c : number.substr(e + 1))
            if (c >= '0' && c <= '9' && exponent < 100000000000LL)
                exponent = exponent * 10 + (c - '0');
        if (number[e + 1] == '-')
            exponent = -exponent;
    }
    long long scale = fraction - exponent;
    return exponent >= INT32_MIN && exponent <= INT32_MAX && scale >= INT32_MIN
        && scale <= INT32_MAX;
}

// How the game reads a value, by where it stands.
enum place {
    anywhere,  // nothing it reads
    entry,     // a top-level value
    field,     // a field of an entry or of a sound object, named by its key
    element,   // an element of an entry's "sounds"
};

// The recursive-descent reader of the grammar.
struct reader {
    const std::string &t;
    long long firstline;
    std::vector<modelproblem> &problems;
    const std::string &name;
    const std::string &ns;
    int &presentplays;
    reader(const std::string &text, long long first, std::vector<modelproblem> &found,
           const std::string &added, const std::string &space, int &plays)
        : t(text), firstline(first), problems(found), name(added), ns(space), presentplays(plays)
    {
    }
    size_t at = 0;
    bool over = false; // broken, or the text ended
    std::map<std::string, bool> keys; // each top-level key, and whether its
                                      // values so far were null alone
    std::map<std::string, long long> nulls; // the key of each entry given as
                                            // null, and its problem's order
    bool keywait = false;   // a key read whose value has not begun
    std::string waitkey;
    long long waitline = 0;
    long long takenback = 0; // entries given as null taken back
    std::map<std::string, long long> places; // each top-level key's place in
                                             // the order they first stand
    int odd = 0; // top-level keys that are not UTF-8, or hold U+FFFD
    bool present = false; // in the entry named as name
    long long found = 0;       // problems found so far, held ones too
    long long soundsmark = -1; // problems counted before the entry's
                               // "sounds" began, -1 before it has one

    // The line at offset p, counted on from the last one asked for where p
    // is past it, so that a long list is not counted again for each value.
    mutable size_t lineat = 0;
    mutable long long lineis = 0;
    long long line(size_t p) const
    {
        if (p < lineat || lineat == 0) {
            lineat = 0;
            lineis = firstline;
        }
        for (; lineat < p && lineat < t.size(); lineat++)
            lineis += lineend(t, lineat);
        return lineis;
    }
    // A problem found: it takes the next number in the order found.
    void add(modelproblem p)
    {
        p.order = found++;
        problems.push_back(p);
    }
    // The top-level key read is looked up, its value being null (value
    // 1), not null (0) or unknown, the JSON broken before it (2): it stands
    // twice but where its values before were null alone; a null entry is
    // told where the key is new, and taken back where a value follows.
    void lookup(int value)
    {
        keywait = false;
        auto it = keys.find(waitkey);
        if (it == keys.end()) {
            if (keys.size() < 65536)
                keys[waitkey] = value != 0;
            if (value == 1) {
                nulls[waitkey] = found;
                text(15, line(at), waitkey);
                problems.back().entry = places[waitkey];
            }
        } else if (!it->second)
            text(0, waitline, waitkey);
        else if (value == 0) {
            it->second = false;
            long long order = nulls[waitkey];
            for (size_t i = 0; i < problems.size(); i++)
                if (problems[i].order == order) {
                    problems.erase(problems.begin() + (long)i);
                    if (soundsmark > (long long)i)
                        soundsmark--;
                    break;
                }
            takenback++;
        }
    }
    void fail()
    {
        if (!over && keywait)
            lookup(2);
        if (!over)
            add({2, line(at), "", false});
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
        add({kind, where, s.substr(0, 100), s.size() > 100});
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

    // A number at t[at]: its text, or "" where it is not read whole (a byte
    // after it tells that it ended).
    std::string number()
    {
        size_t from = at;
        auto digits = [&] {
            while (at < t.size() && t[at] >= '0' && t[at] <= '9')
                at++;
        };
        auto digit = [&] { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
        // One of 1,024 bytes or more the game refuses, at its 1,024th.
        auto toolong = [&] { return at - from > 1023 ? (fail(), true) : false; };
        if (t[at] == '-')
            at++;
        if (end())
            return "";
        if (t[at] == '0')
            at++;
        else if (digit())
            digits();
        else
            return fail(), "";
        if (toolong())
            return "";
        if (at < t.size() && t[at] == '.') {
            at++;
            if (toolong() || end())
                return "";
            if (!digit())
                return fail(), "";
            digits();
            if (toolong())
                return "";
        }
        if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
            at++;
            if (toolong() || end())
                return "";
            if (t[at] == '+' || t[at] == '-')
                at++;
            if (toolong() || end())
                return "";
            if (!digit())
                return fail(), "";
            digits();
            if (toolong())
                return "";
        }
        return at < t.size() ? t.substr(from, at - from) : "";
    }

    // A word, in any letter case.
    void literal()
    {
        char first = lower(t[at]);
        std::string word = first == 't' ? "true" : first == 'f' ? "false" : "null";
        for (char c : word) {
            if (end())
                return;
            if (lower(t[at]) != c)
                return fail();
            at++;
        }
    }
    static char lower(char c)
    {
        return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    }

    // What a sound object holds, as far as the game cares: the last "name"
    // and "type" count.
    struct sound {
        bool named = false;
        bool ogg = false;
        std::string name;
        long long nameline = 0;
        int plays = 0;
        std::string type; // "" none, "file", "event" or "other"
    };

    // A value at t[at], in a container at depth, standing in place; key is
    // the top-level key of an entry, or the field's name; in is the sound
    // object a field belongs to, if any.
    void value(int depth, place where, const std::string &key, sound *in)
    {
        if (end())
            return;
        char c = t[at];
        if (std::string("\"{[tfnTFN-0123456789").find(c) == std::string::npos || c == '\0')
            return fail();
        if (where == entry && keywait)
            lookup(lower(c) == 'n' ? 1 : 0);
        c = c == 'T' || c == 'F' || c == 'N' ? lower(c) : c;
        bool list = c == '[' || c == '{' || c == 'n';
        long long here = line(at);
        if (where == field && in == nullptr && key == "sounds") {
            if (soundsmark >= 0) {
                std::vector<modelproblem> kept(problems.begin(), problems.begin() + soundsmark);
                for (size_t i = soundsmark; i < problems.size(); i++)
                    if (problems[i].kind == 0)
                        kept.push_back(problems[i]);
                problems = kept;
                if (present)
                    presentplays = 0;
            }
            soundsmark = (long long)problems.size();
        }
        // What is wrong at once, by the kind of value.
        if (where == entry && c != '{' && c != 'n')
            text(3, here, key);
        if (where == element && c != '"' && c != '{')
            add({5, here, "", false});
        if (where == field && in == nullptr) {
            if (key == "sounds" && c != '[')
                text(4, here, key);
            if (key == "replace" && list)
                text(10, here, key);
            if (key == "subtitle" && list)
                text(11, here, key);
        }
        if (where == field && in != nullptr) {
            if (key == "name") {
                in->named = true;
                in->ogg = false;
                in->plays = 0;
                if (list)
                    text(11, here, key);
            }
            if (key == "type") {
                in->type = "other";
                if (c != '"')
                    text(12, here, key);
            }
            if ((key == "stream" || key == "preload") && list)
                text(10, here, key);
            bool numeric = key == "volume" || key == "pitch" || key == "weight"
                || key == "attenuation_distance";
            if (numeric && c != '-' && !(c >= '0' && c <= '9'))
                text(7, here, key);
        }
        bool named = where == element || (where == field && in != nullptr && key == "name");
        if (c == '"') {
            std::string s;
            long long from;
            if (!string(s, from))
                return;
            if (named && !soundname(s))
                text(1, from, s);
            bool ogg = s.size() >= 4 && s.compare(s.size() - 4, 4, ".ogg") == 0;
            if (where == element) {
                if (present && presentplays == 0)
                    presentplays = plays(s, name, ns);
                if (ogg)
                    text(13, from, s);
            } else if (named) {
                in->ogg = ogg;
                in->name = s;
                in->nameline = from;
                in->plays = present ? plays(s, name, ns) : 0;
            } else if (where == field && in != nullptr && key == "type") {
                in->type = s == "file" || s == "event" ? s : "other";
                if (in->type == "other")
                    text(12, from, key);
            }
        } else if (c == '{') {
            if (where == element) {
                sound one;
                object(depth + 1, &one);
                if (over)
                    return;
                bool file = one.type == "" || one.type == "file";
                if (!one.named)
                    add({6, here, "", false});
                else {
                    if (present && file && presentplays == 0)
                        presentplays = one.plays;
                    if (one.ogg && file)
                        text(13, one.nameline, one.name);
                }
            } else
                object(depth + 1, nullptr, where == entry);
        } else if (c == '[')
            array(depth + 1, where == field && in == nullptr && key == "sounds");
        else if (c == '-' || (c >= '0' && c <= '9')) {
            std::string n = number();
            if (n.empty() || over || where != field || in == nullptr)
                return;
            // A name given as a number is taken as its text.
            if (key == "name") {
                if (!soundname(n))
                    text(1, here, n);
                in->plays = present ? plays(n, name, ns) : 0;
            }
            if ((key == "volume" || key == "pitch") && !positivefloat(n))
                text(8, here, key);
            if ((key == "weight" || key == "attenuation_distance") && !exponentheld(n))
                text(16, here, key);
            else if (key == "weight" && !weightone(n))
                text(9, here, key);
        } else if (c == 't' || c == 'f' || c == 'n')
            literal();
        else
            fail();
    }

    // Tells whether key names a field that the game reads of an entry
    // (isentry) or of a sound object, "sounds" aside.
    static bool readfield(const std::string &key, bool isentry)
    {
        static const std::vector<std::string> entryfields = {"replace", "subtitle"};
        static const std::vector<std::string> soundfields = {
            "name", "type", "volume", "pitch", "weight", "attenuation_distance", "stream",
            "preload"};
        const std::vector<std::string> &fields = isentry ? entryfields : soundfields;
        return std::find(fields.begin(), fields.end(), key) != fields.end();
    }

    // The members of an object at depth, whose opening brace is read; in,
    // the sound it is, if it is one; isentry, an entry. Of a field that
    // stands twice the game reads the last: the problems of each field of
    // an entry or a sound object are held until it closes, a later copy's
    // in place of an earlier's, and then counted, each in the order where it
    // was found; those of an entry's "sounds" are counted as they come, and
    // go where another "sounds" follows, but for keys that stand twice.
    void object(int depth, sound *in, bool isentry = false)
    {
        std::vector<std::pair<std::string, std::vector<modelproblem>>> held;
        if (isentry)
            soundsmark = -1;
        auto close = [&] {
            for (const auto &h : held)
                problems.insert(problems.end(), h.second.begin(), h.second.end());
        };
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
            if (isentry)
                present = false;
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
                long long place = places.emplace(key, (long long)places.size()).first->second;
                odd += !utf8valid(key) || key.find("\xEF\xBF\xBD") != std::string::npos;
                for (unsigned char c : key)
                    if (!path(c)) {
                        text(14, where, key);
                        problems.back().entry = place;
                        break;
                    }
                // Looked up where its value begins.
                keywait = true;
                waitkey = key;
                waitline = where;
                present = key == name;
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
            place p = depth == 1 ? entry : isentry || in != nullptr ? field : anywhere;
            size_t before = problems.size();
            value(depth, p, key, in);
            if (p == field && readfield(key, isentry)) {
                // The field's own problems are held; a broken text's stays.
                std::vector<modelproblem> mine;
                for (size_t i = before; i < problems.size(); i++)
                    if (problems[i].kind != 2)
                        mine.push_back(problems[i]);
                problems.erase(std::remove_if(problems.begin() + before, problems.end(),
                                              [](const modelproblem &m) { return m.kind != 2; }),
                               problems.end());
                auto same = std::find_if(held.begin(), held.end(),
                                         [&](const auto &h) { return h.first == key; });
                if (same != held.end())
                    same->second = mine;
                else
                    held.push_back({key, mine});
            }
            if (over)
                return;
            skip();
            if (end())
                return;
            if (t[at] == '}') {
                at++;
                if (isentry)
                    present = false;
                close();
                return;
            }
            if (t[at] != ',')
                return fail();
            at++;
            skip();
        }
    }

    // The elements of an array at depth, whose opening bracket is at t[at];
    // sounds, an entry's "sounds".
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
            value(depth, sounds ? element : anywhere, "", nullptr);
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

modelanswer model(const std::string &text, const std::string &name, long long firstline,
                  const std::string &ns)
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
                if (readstring(content, at, s) == closedstring && s == name) {
                    size_t next = text.find_first_not_of(" \t\r\n", end + 1);
                    a.present = a.present || (next != std::string::npos && text[next] == ':');
                }
            }
            for (size_t k = i; k < end; k++)
                line += lineend(text, k);
            i = end;
        } else if (c == '{')
            depth++;
        else if (c == '}' && --depth == 0)
            a.closed = true;
        line += lineend(text, i);
    }

    reader r(text, firstline, a.problems, name, ns, a.presentplays);
    r.object(1, nullptr);
    a.takenback = r.takenback;
    a.oddkeys = r.odd >= 2;
    // Counted in the order found, a field's problem where it was held.
    std::stable_sort(a.problems.begin(), a.problems.end(),
                     [](const modelproblem &x, const modelproblem &y) { return x.order < y.order; });
    return a;
}

std::string namerule(const std::string &typed)
{
    if (typed.size() > 99)
        return "long";
    // A namespace typed in front: NS:NAME, NS of a-z 0-9 _ . - alone.
    size_t colon = typed.find(':');
    std::string name = typed;
    if (colon != std::string::npos) {
        if (typed.find(':', colon + 1) != std::string::npos)
            return "twocolons";
        if (colon == 0)
            return "emptyspace";
        bool capitals = false;
        for (unsigned char c : typed.substr(0, colon)) {
            if (c >= 'A' && c <= 'Z')
                capitals = true;
            else if (c == '/' || !path(c))
                return "spacechars";
        }
        if (capitals)
            return "spacecase";
        // No pack holds a namespace folder . or ..
        if (typed.substr(0, colon) == "." || typed.substr(0, colon) == "..")
            return "dotspace";
        if (colon + 1 == typed.size())
            return "emptyname";
        name = typed.substr(colon + 1);
    }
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
