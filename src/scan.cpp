// The scan of the sound list (see scan.h). Two layers read every byte. The
// structure counts braces outside strings, as a list cut short is told, finds
// the brace that closes the object and what stands after it, and compares
// the strings at the object's own level with the name about to be added. The
// grammar follows JSON token by token until it breaks, and looks at the text
// of the keys and sound names that the game loads. The plain loop hands the
// layers one byte at a time; the fast path hands them only the bytes that
// can change something and jumps over the runs between.
#include "scan.h"

#include <cstring>

// What may come next between tokens.
enum {
    xkeyorclose,   // after {: a key or }
    xkey,          // after , in an object
    xcolon,        // after a key
    xvalue,        // after : or after , in an array
    xvalueorclose, // after [: a value or ]
    xnext,         // after a value: , or the closing of its container
    xdone,         // the object has closed
};

// Where in a number (0: not in one).
enum {
    nminus = 1, // after -
    nzero,      // after a leading 0
    nint,       // in the digits before a point
    npoint,     // after .
    nfraction,  // in the digits after it
    nexp,       // after e or E
    nsign,      // after the exponent's sign
    nexpdigits, // in the exponent's digits
};

// What is done with the decoded text of the current string, besides
// comparing it with target.
enum {
    rolekey = 1,   // a top-level key: characters, stands twice
    rolesound = 2, // a sound name: characters, with a namespace
    roleiskey = 4, // the string is a key: a colon follows it
};

static const char soundsword[] = "sounds";
static const char nameword[] = "name";
static const char *const literals[] = {"true", "false", "null"};

static bool white(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A sound name may also hold one colon after its namespace.
bool pathbyte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
        || c == '.' || c == '_' || c == '-';
}

static bool hexdigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')
        || (c >= 'A' && c <= 'F');
}

static void report(listscan *s, problemkind kind, long long line, bool text)
{
    s->problems++;
    if (s->problems > problemsshown)
        return;
    problem *p = &s->shown[s->problems - 1];
    p->kind = kind;
    p->line = line;
    p->length = text ? s->kept : 0;
    p->cut = text && s->cut;
    if (text)
        memcpy(p->text, s->text, s->kept);
}

// The JSON breaks at a character on the current line: reported once, and
// nothing further is checked.
static void fail(listscan *s)
{
    report(s, badsyntax, s->line, false);
    s->broken = true;
    s->number = 0;
    s->literal = -1;
    s->hexleft = 0;
}

// The hash of a key's text mixes 8 bytes at a time, the last ones filled
// out with zeros, then its length. However the text comes in, in one run or
// in pieces kept 32 bytes at a time, the hash is the same.
static unsigned long long mix(unsigned long long h, const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n; i += 8) {
        unsigned long long w = 0;
        if (n - i >= 8)
            memcpy(&w, p + i, 8);
        else
            for (size_t k = 0; k < n - i; k++)
                w |= (unsigned long long)p[i + k] << (8 * k);
        h ^= w * 0x9E3779B97F4A7C15ull;
        h = (h << 27 | h >> 37) * 0xBF58476D1CE4E5B9ull;
    }
    return h;
}

static void mixchunk(listscan *s)
{
    s->hash = mix(s->hash, s->chunk, s->pending);
    s->hashed += s->pending;
    s->pending = 0;
}

// Remembers a top-level key by the hash of its text; true if it was there
// already.
static bool remember(listscan *s, unsigned long long h, long long length)
{
    h ^= (unsigned long long)length;
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 29;
    unsigned tag = (unsigned)(h >> 32) | 1;
    for (unsigned at = (unsigned)h & (keyslots - 1);; at = (at + 1) & (keyslots - 1)) {
        if (s->slots[at] == tag)
            return true;
        if (s->slots[at] == 0) {
            if (s->keys < keysremembered) {
                s->slots[at] = tag;
                s->keys++;
            }
            return false;
        }
    }
}

// Takes n decoded bytes of the current string's text: compares them with
// target, keeps the first of them to show, checks their characters and
// hashes a key. paths tells that all of them are path characters.
static void take(listscan *s, const unsigned char *p, size_t n, bool paths)
{
    if (s->target != nullptr && s->matched >= 0) {
        if ((size_t)(s->targetlength - s->matched) >= n
            && memcmp(s->target + s->matched, p, n) == 0)
            s->matched += (int)n;
        else
            s->matched = -1;
    }
    if ((s->role & (rolekey | rolesound)) == 0)
        return;
    size_t keep = (size_t)(textmax - s->kept) < n ? textmax - s->kept : n;
    memcpy(s->text + s->kept, p, keep);
    s->kept += (int)keep;
    if (keep < n)
        s->cut = true;
    if (s->role & rolekey) {
        for (size_t at = 0; at < n;) {
            size_t part = sizeof s->chunk - s->pending < n - at
                ? sizeof s->chunk - s->pending : n - at;
            memcpy(s->chunk + s->pending, p + at, part);
            s->pending += (int)part;
            at += part;
            if (s->pending == (int)sizeof s->chunk)
                mixchunk(s);
        }
        if (!paths)
            for (size_t i = 0; i < n; i++)
                if (!pathbyte(p[i]))
                    s->bad = true;
        return;
    }
    // A sound name: [namespace:]path, the namespace without /.
    if (paths) {
        if (!s->colon && memchr(p, '/', n) != nullptr)
            s->slash = true;
        return;
    }
    for (size_t i = 0; i < n; i++) {
        unsigned char c = p[i];
        if (c == ':') {
            if (s->colon || s->slash)
                s->bad = true;
            s->colon = true;
        } else if (!pathbyte(c))
            s->bad = true;
        else if (c == '/' && !s->colon)
            s->slash = true;
    }
}

// Tells whether the current string's text is looked at.
static bool checked(const listscan *s)
{
    return s->target != nullptr || (s->role & (rolekey | rolesound)) != 0;
}

// Takes one code point of decoded text as UTF-8; a surrogate without its
// pair is taken as the three bytes that would stand for it.
static void takepoint(listscan *s, unsigned cp)
{
    unsigned char b[4];
    size_t n;
    if (cp < 0x80) {
        b[0] = (unsigned char)cp;
        n = 1;
    } else if (cp < 0x800) {
        b[0] = (unsigned char)(0xC0 | cp >> 6);
        b[1] = (unsigned char)(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = (unsigned char)(0xE0 | cp >> 12);
        b[1] = (unsigned char)(0x80 | (cp >> 6 & 0x3F));
        b[2] = (unsigned char)(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = (unsigned char)(0xF0 | cp >> 18);
        b[1] = (unsigned char)(0x80 | (cp >> 12 & 0x3F));
        b[2] = (unsigned char)(0x80 | (cp >> 6 & 0x3F));
        b[3] = (unsigned char)(0x80 | (cp & 0x3F));
        n = 4;
    }
    take(s, b, n, false);
}

// A high surrogate that no low one followed stands alone.
static void flushhigh(listscan *s)
{
    if (s->high != 0) {
        unsigned high = s->high;
        s->high = 0;
        takepoint(s, high);
    }
}

// A \u escape is complete.
static void takeescape(listscan *s, unsigned cp)
{
    if (s->high != 0 && cp >= 0xDC00 && cp <= 0xDFFF) {
        unsigned high = s->high;
        s->high = 0;
        takepoint(s, 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00));
        return;
    }
    flushhigh(s);
    if (cp >= 0xD800 && cp <= 0xDBFF)
        s->high = cp;
    else
        takepoint(s, cp);
}

// Decoding failed: the text can neither match nor be loaded.
static void undecodable(listscan *s)
{
    s->matched = -1;
    s->bad = true;
}

// What the grammar takes a string for.
enum stringkind { anystring, keystring, valuestring, soundstring };

// A string opens: what its text is looked at for.
static void openstring(listscan *s, stringkind kind)
{
    s->instring = true;
    s->role = kind == keystring ? roleiskey : 0;
    s->target = nullptr;
    if (s->depth == 1) {
        s->target = s->name;
        s->targetlength = s->namelength;
    }
    if (kind == keystring && s->gdepth == 1)
        s->role |= rolekey;
    else if (kind == keystring && s->gdepth == 2) {
        s->target = soundsword;
        s->targetlength = sizeof soundsword - 1;
    } else if (kind == keystring && s->gdepth == 4 && s->inelement) {
        s->target = nameword;
        s->targetlength = sizeof nameword - 1;
    } else if (kind == soundstring)
        s->role |= rolesound;
    s->matched = 0;
    s->bad = false;
    s->colon = false;
    s->slash = false;
    s->stringline = s->line;
    s->kept = 0;
    s->cut = false;
    s->hash = 0;
    s->hashed = 0;
    s->pending = 0;
    s->high = 0;
    s->hexleft = 0;
}

// The closing quote of a string.
static void closestring(listscan *s)
{
    s->instring = false;
    if (checked(s))
        flushhigh(s);
    bool match = s->target != nullptr && s->matched == s->targetlength;
    s->candidate = s->target == s->name && match;
    if (s->broken)
        return;
    if (s->target == soundsword)
        s->nextsounds = match;
    else if (s->target == nameword)
        s->nextname = match;
    if (s->role & (rolekey | rolesound)) {
        if (s->bad)
            report(s, badtext, s->stringline, true);
        if (s->role & rolekey) {
            mixchunk(s);
            if (remember(s, s->hash, s->hashed))
                report(s, twice, s->stringline, true);
        }
    }
    s->expect = (s->role & roleiskey) ? xcolon : xnext;
}

// A byte inside a string.
static void stringbyte(listscan *s, unsigned char c)
{
    bool look = checked(s);
    if (s->escaped) {
        s->escaped = false;
        static const char from[] = "\"\\/bfnrt";
        static const char to[] = "\"\\/\b\f\n\r\t";
        const char *at = c != 0 ? strchr(from, c) : nullptr;
        if (c == 'u') {
            if (look || !s->broken) {
                s->hexleft = 4;
                s->codepoint = 0;
            }
        } else if (at != nullptr) {
            if (look) {
                flushhigh(s);
                unsigned char d = (unsigned char)to[at - from];
                take(s, &d, 1, false);
            }
        } else {
            if (!s->broken)
                fail(s);
            if (look)
                undecodable(s);
        }
        return;
    }
    if (s->hexleft > 0) {
        if (hexdigit(c)) {
            s->codepoint = s->codepoint << 4
                | (unsigned)(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            if (--s->hexleft == 0 && look)
                takeescape(s, s->codepoint);
            return;
        }
        s->hexleft = 0;
        if (!s->broken)
            fail(s);
        if (look)
            undecodable(s);
    }
    if (c == '"') {
        closestring(s);
        return;
    }
    if (c == '\\') {
        s->escaped = true;
        return;
    }
    if (c < 0x20 && !s->broken)
        fail(s);
    if (look) {
        flushhigh(s);
        take(s, &c, 1, false);
    }
}

// Tells whether c may stand in a number.
static bool numberbyte(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// One step of a number; false if c ends it and is still to be read.
static bool numberstep(listscan *s, unsigned char c)
{
    bool digit = c >= '0' && c <= '9';
    bool e = c == 'e' || c == 'E';
    switch (s->number) {
    case nminus:
        if (!digit)
            break;
        s->number = c == '0' ? nzero : nint;
        return true;
    case nzero:
    case nint:
        if (digit && s->number == nint)
            return true;
        if (c == '.')
            s->number = npoint;
        else if (e)
            s->number = nexp;
        else {
            s->number = 0;
            return false;
        }
        return true;
    case npoint:
    case nfraction:
        if (digit) {
            s->number = nfraction;
            return true;
        }
        if (s->number == npoint)
            break;
        if (e) {
            s->number = nexp;
            return true;
        }
        s->number = 0;
        return false;
    case nexp:
        if (c == '+' || c == '-') {
            s->number = nsign;
            return true;
        }
        [[fallthrough]];
    case nsign:
    case nexpdigits:
        if (digit) {
            s->number = nexpdigits;
            return true;
        }
        if (s->number != nexpdigits)
            break;
        s->number = 0;
        return false;
    }
    fail(s);
    return true;
}

static bool inobject(const listscan *s)
{
    long long at = s->gdepth - 1;
    return (s->stack[at >> 3] >> (at & 7) & 1) != 0;
}

// Opens an object or an array one level deeper. Lists nested deeper than
// the stack is long are not checked further.
static void push(listscan *s, bool object)
{
    if (s->gdepth == (long long)sizeof s->stack * 8) {
        s->broken = true;
        return;
    }
    long long at = s->gdepth++;
    if (object)
        s->stack[at >> 3] |= (unsigned char)(1 << (at & 7));
    else
        s->stack[at >> 3] &= (unsigned char)~(1 << (at & 7));
    s->expect = object ? xkeyorclose : xvalueorclose;
}

static void pop(listscan *s)
{
    if (s->gdepth == 3)
        s->insounds = false;
    else if (s->gdepth == 4)
        s->inelement = false;
    s->gdepth--;
    s->expect = s->gdepth == 0 ? xdone : xnext;
}

// The start of a value, at c; false if c cannot start one.
static bool value(listscan *s, unsigned char c)
{
    bool sounds = s->gdepth == 2 && s->nextsounds;
    bool sound = (s->gdepth == 3 && s->insounds)
        || (s->gdepth == 4 && s->inelement && s->nextname);
    if (s->gdepth == 2)
        s->nextsounds = false;
    if (s->gdepth == 4)
        s->nextname = false;
    if (c == '"')
        openstring(s, sound ? soundstring : valuestring);
    else if (c == '{') {
        bool element = s->gdepth == 3 && s->insounds;
        push(s, true);
        if (element)
            s->inelement = true;
    } else if (c == '[') {
        push(s, false);
        if (sounds)
            s->insounds = true;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        s->number = c == '-' ? nminus : c == '0' ? nzero : nint;
        s->expect = xnext; // once the number ends
    } else if (c == 't' || c == 'f' || c == 'n') {
        s->literal = c == 't' ? 0 : c == 'f' ? 1 : 2;
        s->literalat = 1;
        s->expect = xnext;
    } else
        return false;
    return true;
}

// A byte between tokens, or in a number or a word, while the JSON holds.
static void grammarbyte(listscan *s, unsigned char c)
{
    if (s->number != 0 && numberstep(s, c))
        return;
    if (s->literal >= 0) {
        const char *word = literals[s->literal];
        if (c != (unsigned char)word[s->literalat]) {
            fail(s);
            return;
        }
        if (word[++s->literalat] == '\0')
            s->literal = -1;
        return;
    }
    if (s->broken || white(c))
        return;
    bool ok = false;
    switch (s->expect) {
    case xkeyorclose:
    case xkey:
        if (c == '"') {
            openstring(s, keystring);
            ok = true;
        } else if (c == '}' && s->expect == xkeyorclose) {
            pop(s);
            ok = true;
        }
        break;
    case xcolon:
        ok = c == ':';
        if (ok)
            s->expect = xvalue;
        break;
    case xvalueorclose:
        if (c == ']') {
            pop(s);
            ok = true;
            break;
        }
        [[fallthrough]];
    case xvalue:
        ok = value(s, c);
        break;
    case xnext:
        if (c == ',') {
            s->expect = inobject(s) ? xkey : xvalue;
            ok = true;
        } else if ((c == '}' && inobject(s)) || (c == ']' && !inobject(s))) {
            pop(s);
            ok = true;
        }
        break;
    }
    if (!ok)
        fail(s);
}

// A byte outside strings.
static void outsidebyte(listscan *s, unsigned char c)
{
    if (s->closed) {
        if (!white(c) && s->afterline == 0)
            s->afterline = s->line;
        return;
    }
    if (!white(c)) {
        if (!s->seen) {
            s->seen = true;
            s->empty = c == '}';
        }
        if (s->candidate && c == ':')
            s->present = true;
        s->candidate = false;
    }
    if (c == '{')
        s->depth++;
    else if (c == '}' && --s->depth == 0)
        s->closed = true;
    grammarbyte(s, c);
    // A string that the grammar did not open, being broken before or by it.
    if (c == '"' && !s->instring)
        openstring(s, anystring);
}

static inline void step(listscan *s, unsigned char c)
{
    if (c == 0)
        s->nul = true;
    else if (c == 0x1A)
        s->ctrlz = true;
    if (s->instring)
        stringbyte(s, c);
    else
        outsidebyte(s, c);
    if (c == '\n')
        s->line++;
}

void scanstart(listscan *s, const char *name, int namelength,
               long long firstline)
{
    memset(s, 0, sizeof *s);
    s->name = name;
    s->namelength = namelength;
    s->line = firstline;
    s->depth = 1;
    s->literal = -1;
    s->gdepth = 1;
    s->stack[0] = 1;
    s->expect = xkeyorclose;
}

static void scanplain(listscan *s, const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        step(s, p[i]);
}

// The roles openstring gives a string that the grammar opens as kind.
struct roles {
    const char *target;
    int targetlength;
    int role;
};

static roles rolesof(const listscan *s, stringkind kind)
{
    roles r = {nullptr, 0, kind == keystring ? roleiskey : 0};
    if (s->depth == 1) {
        r.target = s->name;
        r.targetlength = s->namelength;
    }
    if (kind == keystring && s->gdepth == 1)
        r.role |= rolekey;
    else if (kind == keystring && s->gdepth == 2) {
        r.target = soundsword;
        r.targetlength = sizeof soundsword - 1;
    } else if (kind == keystring && s->gdepth == 4 && s->inelement) {
        r.target = nameword;
        r.targetlength = sizeof nameword - 1;
    } else if (kind == soundstring)
        r.role |= rolesound;
    return r;
}

// A whole string, from its opening quote to its closing one, within the
// piece and with nothing in it that needs a step of its own: what the steps
// for each of its bytes would do, at once. Returns the bytes it took, or 0
// where the string must go step by step.
static size_t wholestring(listscan *s, scanway way, const unsigned char *p, size_t n)
{
    bool key = s->expect == xkeyorclose || s->expect == xkey;
    if (!key && s->expect != xvalue && s->expect != xvalueorclose)
        return 0;
    stringkind kind = keystring;
    if (!key) {
        bool sound = (s->gdepth == 3 && s->insounds)
            || (s->gdepth == 4 && s->inelement && s->nextname);
        kind = sound ? soundstring : valuestring;
    }
    roles r = rolesof(s, kind);
    bool look = r.target != nullptr || (r.role & (rolekey | rolesound)) != 0;
    const char *text = reinterpret_cast<const char *>(p + 1);
    size_t k = look ? namerun(way, text, n - 1) : stringrun(way, text, n - 1);
    if (k + 1 >= n || p[k + 1] != '"')
        return 0;
    // What value() and closestring would have done.
    if (!key && s->gdepth == 2)
        s->nextsounds = false;
    if (!key && s->gdepth == 4)
        s->nextname = false;
    bool match = r.target != nullptr && k == (size_t)r.targetlength
        && memcmp(r.target, text, k) == 0;
    s->candidate = r.target == s->name && match;
    if (r.target == soundsword)
        s->nextsounds = match;
    else if (r.target == nameword)
        s->nextname = match;
    if ((r.role & rolekey) && remember(s, mix(0, p + 1, k), (long long)k)) {
        s->kept = k < (size_t)textmax ? (int)k : textmax;
        s->cut = k > (size_t)textmax;
        memcpy(s->text, text, s->kept);
        report(s, twice, s->line, true);
    }
    s->expect = key ? xcolon : xnext;
    return k + 2;
}

// The fast path: the same steps, but what is common in a sound list goes at
// once: runs of bytes that would change nothing but the line count, or that
// only add to a string's text, whole strings, and the punctuation between
// while the JSON holds. Everything else goes step by step.
static void scanfast(listscan *s, scanway way, const unsigned char *p, size_t n)
{
    const char *c = reinterpret_cast<const char *>(p);
    size_t i = 0;
    while (i < n) {
        if (s->instring) {
            if (!s->escaped && s->hexleft == 0) {
                if (!checked(s))
                    i += stringrun(way, c + i, n - i);
                else if (s->high == 0) {
                    size_t k = namerun(way, c + i, n - i);
                    take(s, p + i, k, true);
                    i += k;
                }
            }
            if (i < n)
                step(s, p[i++]);
            continue;
        }
        unsigned char b = p[i];
        if (white(b)) {
            if (s->number == 0 && s->literal < 0) {
                if (i + 1 < n && !white(p[i + 1])) {
                    s->line += b == '\n';
                    i++;
                } else
                    i += whiterun(way, c + i, n - i, &s->line);
            } else
                step(s, p[i++]);
            continue;
        }
        if (s->broken || s->closed || !s->seen || s->candidate || s->number != 0
            || s->literal >= 0) {
            if ((s->broken && !s->closed && !s->candidate && s->number == 0 && s->literal < 0)
                || (s->closed && s->afterline != 0)) {
                i += skiprun(way, c + i, n - i);
                if (i == n)
                    break;
            }
            step(s, p[i++]);
            continue;
        }
        // The JSON holds, between tokens.
        if (b == '"') {
            size_t k = wholestring(s, way, p + i, n - i);
            if (k > 0) {
                i += k;
                continue;
            }
        } else if (b == ':' && s->expect == xcolon) {
            s->expect = xvalue;
            i++;
            continue;
        } else if (b == ',' && s->expect == xnext) {
            s->expect = inobject(s) ? xkey : xvalue;
            i++;
            continue;
        } else if (s->expect == xvalue || s->expect == xvalueorclose) {
            if (b == '{' || b == '[') {
                s->depth += b == '{';
                value(s, b);
                i++;
                continue;
            }
            if (b == '-' || (b >= '0' && b <= '9')) {
                value(s, b);
                // The bytes a number may hold are nothing to the structure.
                for (i++; i < n && s->number != 0 && numberbyte(p[i]) && numberstep(s, p[i]); i++) {
                }
                continue;
            }
            if (b == ']' && s->expect == xvalueorclose) {
                pop(s);
                i++;
                continue;
            }
        } else if (b == '}' && s->depth > 1
                   && (s->expect == xkeyorclose || (s->expect == xnext && inobject(s)))) {
            s->depth--;
            pop(s);
            i++;
            continue;
        } else if (b == ']' && s->expect == xnext && !inobject(s)) {
            pop(s);
            i++;
            continue;
        }
        step(s, p[i++]);
    }
}

void scanwith(listscan *s, scanway way, const char *piece, size_t n)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(piece);
    if (way == plainway || way > bestway())
        scanplain(s, p, n);
    else
        scanfast(s, way, p, n);
    s->length += (long long)n;
}

void scanpiece(listscan *s, const char *piece, size_t n)
{
    scanwith(s, bestway(), piece, n);
}
