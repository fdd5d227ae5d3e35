// The scan of the sound list (see scan.h). Two layers read every byte. The
// structure counts braces outside strings, as a list cut short is told, finds
// the brace that closes the object and what stands after it, and compares
// the strings at the object's own level with the name about to be added. The
// grammar follows JSON token by token until it breaks, and hands each key,
// value, string text, number and closing to rules.h, which knows what the
// game makes of them. The plain loop hands the layers one byte at a time.
// The fast path, while the JSON holds, goes in two stages: the first indexes
// a batch of the text with the processor's vector instructions (the offsets
// of its tokens, and bit masks of its strings and line ends); the second
// walks that index a token at a time, in a lane of its own for each level of
// the list's usual shape, never looking at white space or at the text of
// strings that is not looked at. Elsewhere it takes the plain loop's steps,
// jumping over runs of bytes that change nothing.
#include "scan.h"

#include <cstring>

#include "rules.h"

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
    rolesound = 2, // a sound name: characters, with a namespace, its end
    roleiskey = 4, // the string is a key: a colon follows it
    rolekeep = 8,  // a field's key, or a "type": its text kept for rules.h
};

// The words, which the game takes in any letter case (TRUE, Null).
static const char *const literals[] = {"true", "false", "null"};

// The longest number the game reads, in bytes: it looks at a number within
// a buffer of 1,024 characters, and refuses one that fills it.
static const int numbermax = 1023;

static bool white(unsigned char c)
{
    const unsigned long long blanks = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' | 1ull << '\r';
    return c <= ' ' && (blanks >> c & 1) != 0;
}

static bool hexdigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')
        || (c >= 'A' && c <= 'F');
}

// The JSON breaks at a character on the current line: reported once, and
// nothing further is checked.
static void fail(listscan *s)
{
    // A top-level key whose value never comes is still looked up.
    if (s->keywait) {
        s->keywait = false;
        ruletwice(s, s->keywaithash, s->text, s->kept, s->cut, s->keyline, valueunknown, 0);
    }
    report(s, badsyntax, s->line, nullptr, 0, false);
    s->broken = true;
    s->number = 0;
    s->literal = -1;
    s->hexleft = 0;
}

// Acts on what rules.h gave for a value beginning on line, as ruleat does:
// a file sound to be followed is handed to the follow hook.
static inline __attribute__((always_inline)) void acton(listscan *s, int what, long long line,
                                                        const char *text, int kept, bool cut)
{
    if (what == followit)
        s->follow(s, text, kept, line);
    else
        ruleat(s, what, line, text, kept, cut);
}

// Acts on what rules.h gave where a container closed, as ruleclosed does: a
// sound object that is a file sound to be followed is handed to the follow
// hook.
static void closedwith(listscan *s, int what)
{
    if (ruleclosed(s, what))
        s->follow(s, s->rules.nametext, s->rules.namekept, s->rules.nameline);
}

static void mixchunk(listscan *s)
{
    s->hash = mix(s->hash, s->chunk, s->pending);
    s->hashed += s->pending;
    s->pending = 0;
}

// Takes n decoded bytes of the current string's text: compares them with
// target, keeps the first of them to show, checks their characters, hashes a
// key, and keeps a sound name's end and what it plays. paths tells that all
// of them are path characters.
static void take(listscan *s, const unsigned char *p, size_t n, bool paths)
{
    if (s->target != nullptr && s->matched >= 0) {
        if ((size_t)(s->targetlength - s->matched) >= n
            && memcmp(s->target + s->matched, p, n) == 0)
            s->matched += (int)n;
        else
            s->matched = -1;
    }
    if ((s->role & (rolekey | rolesound | rolekeep)) == 0)
        return;
    size_t keep = (size_t)(textmax - s->kept) < n ? textmax - s->kept : n;
    memcpy(s->text + s->kept, p, keep);
    s->kept += (int)keep;
    if (keep < n)
        s->cut = true;
    if (s->role & rolekeep)
        return;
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
        keychars(s, p, n, paths);
        return;
    }
    // A sound name: its length and last bytes, for .ogg at its end.
    s->textlength += (long long)n;
    if (n >= 4)
        memcpy(s->tail, p + n - 4, 4);
    else {
        memmove(s->tail, s->tail + n, 4 - n);
        memcpy(s->tail + 4 - n, p, n);
    }
    if (s->rules.present)
        for (size_t i = 0; i < n; i++)
            playsbyte(s, p[i]);
    namechars(s, p, n, paths);
}

// Tells whether the current string's text is looked at.
static bool checked(const listscan *s)
{
    return s->target != nullptr || (s->role & (rolekey | rolesound | rolekeep)) != 0;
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
enum stringkind { anystring, keystring, valuestring };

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
    else if (kind == keystring && fieldlevel(&s->walk, s->gdepth))
        s->role |= rolekeep;
    else if (kind == valuestring && s->walk.check == soundcheck) {
        s->role |= rolesound;
        s->textlength = 0;
        if (s->rules.present)
            playsstart(s);
    } else if (kind == valuestring && s->walk.check == typecheck)
        s->role |= rolekeep;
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
    s->expect = (s->role & roleiskey) ? xcolon : xnext;
    if (s->role & (rolekey | rolesound)) {
        // A sound object's name is its field, as the game reads the last.
        if (s->bad && (s->role & rolesound) && s->gdepth == 4)
            hold(s, namefield, badtext, s->stringline, s->text, s->kept, s->cut);
        else if (s->bad)
            report(s, (s->role & rolekey) ? badkey : badtext, s->stringline, s->text, s->kept,
                   s->cut);
        if (s->role & rolekey) {
            // Looked up where its value begins.
            mixchunk(s);
            s->keywait = true;
            s->keywaithash = keyhash(s->hash, s->hashed);
            s->keyline = s->stringline;
            ruletopkey(s, match);
            return;
        }
    }
    if (s->role & roleiskey) {
        if (s->role & rolekeep)
            rulekey(s, &s->walk, s->gdepth, s->text, s->cut ? textmax + 1 : s->kept);
        return;
    }
    if (s->walk.check == nocheck)
        return;
    int plays = s->rules.present ? playsof(s) : playsnone;
    int what = rulestring(s, &s->walk, s->gdepth, s->text, s->kept, s->cut,
                          endsogg(s->tail + 4, s->textlength), plays);
    if (what != 0)
        acton(s, what, s->stringline, s->text, s->kept, s->cut);
}

// A byte inside a string.
static void stringbyte(listscan *s, unsigned char c)
{
    bool look = checked(s);
    if (s->escaped) {
        s->escaped = false;
        // Beyond JSON's, the game takes \' and a backslash before a line
        // feed, each for the byte after it.
        static const char from[] = "\"\\/bfnrt'\n";
        static const char to[] = "\"\\/\b\f\n\r\t'\n";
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
    // Control characters too: the game takes them as they are.
    if (look) {
        flushhigh(s);
        take(s, &c, 1, false);
    }
}

// One step of a number's grammar; false if c ends it and is still to be
// read.
static bool numbersteps(listscan *s, unsigned char c)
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

// The next byte of a number that is a sound object's "name": kept as its
// text, and looked at for what it plays in the entry named as the name.
static void namenumberbyte(listscan *s, unsigned char c)
{
    if (s->kept < textmax)
        s->text[s->kept++] = (char)c;
    else
        s->cut = true;
    if (numbernotname(c))
        s->bad = true;
    if (s->rules.present)
        playsbyte(s, c);
}

// One step of a number, whose bytes go to rules.h where it checks its value;
// false if c ends it and is still to be read.
static bool numberstep(listscan *s, unsigned char c)
{
    bool taken = numbersteps(s, c);
    if (s->walk.check == nocheck)
        return taken;
    if (s->walk.check == namecheck) {
        if (taken && s->number != 0) {
            namenumberbyte(s, c);
            return taken;
        }
        if (taken)
            return taken; // broken
        s->walk.check = nocheck;
        if (s->rules.present)
            s->rules.plays = playsof(s);
        int what = rulenamenumber(s->bad);
        if (what != 0)
            ruleat(s, what, s->valueline, s->text, s->kept, s->cut);
        return taken;
    }
    if (!taken) {
        int what = rulenumber(&s->walk, &s->num);
        if (what != 0)
            ruleat(s, what, s->valueline, nullptr, 0, false);
    } else if (s->number != 0)
        numberbyte(&s->num, c);
    return taken;
}

// The levels of objects and arrays the stack holds.
static const long long levels = (long long)sizeof(listscan::stack) * 8;

// Tells whether the container at level (from 0) is an object.
static inline bool objectat(const listscan *s, long long level)
{
    return (s->stack[level >> 6] >> (level & 63) & 1) != 0;
}

// Marks the container at level as an object or an array.
static inline void setlevel(listscan *s, long long level, bool object)
{
    if (object)
        s->stack[level >> 6] |= 1ull << (level & 63);
    else
        s->stack[level >> 6] &= ~(1ull << (level & 63));
}

static bool inobject(const listscan *s)
{
    return objectat(s, s->gdepth - 1);
}

// Opens an object or an array one level deeper. Lists nested deeper than
// the stack is long are not checked further.
static void push(listscan *s, bool object)
{
    if (s->gdepth == levels) {
        s->broken = true;
        return;
    }
    setlevel(s, s->gdepth++, object);
    s->expect = object ? xkeyorclose : xvalueorclose;
}

static void pop(listscan *s)
{
    int what = ruleclose(s, &s->walk, s->gdepth);
    if (what != 0)
        closedwith(s, what);
    s->gdepth--;
    s->expect = s->gdepth == 0 ? xdone : xnext;
}

// The kind of value that c begins, or -1 if it begins none.
static inline int valueof(unsigned char c)
{
    if (c == '"')
        return stringvalue;
    if (c == '{')
        return objectvalue;
    if (c == '[')
        return arrayvalue;
    if ((c | 0x20) == 't' || (c | 0x20) == 'f')
        return boolvalue;
    if ((c | 0x20) == 'n')
        return nullvalue;
    if (c == '-' || (c >= '0' && c <= '9'))
        return numbervalue;
    return -1;
}

// The start of a value, at c; false if c cannot start one.
static bool value(listscan *s, unsigned char c)
{
    int kind = valueof(c);
    if (kind < 0)
        return false;
    if (s->keywait) {
        s->keywait = false;
        ruletwice(s, s->keywaithash, s->text, s->kept, s->cut, s->keyline,
                  kind == nullvalue ? valuenull : valuenotnull, s->line);
    }
    int what = rulevalue(s, &s->walk, s->gdepth, kind);
    if (what != 0)
        ruleat(s, what, s->line, s->text, s->kept, s->cut);
    if (kind == stringvalue)
        openstring(s, valuestring);
    else if (kind == objectvalue || kind == arrayvalue)
        push(s, kind == objectvalue);
    else if (kind == numbervalue) {
        s->number = c == '-' ? nminus : c == '0' ? nzero : nint;
        s->numberlength = 1;
        s->expect = xnext; // once the number ends
        if (s->walk.check == namecheck) {
            s->valueline = s->line;
            s->kept = 0;
            s->cut = false;
            s->bad = false;
            if (s->rules.present)
                playsstart(s);
            namenumberbyte(s, c);
        } else if (s->walk.check != nocheck) {
            s->valueline = s->line;
            numberstart(&s->num);
            numberbyte(&s->num, c);
        }
    } else {
        s->literal = (c | 0x20) == 't' ? 0 : (c | 0x20) == 'f' ? 1 : 2;
        s->literalat = 1;
        s->expect = xnext;
    }
    return true;
}

// A byte between tokens, or in a number or a word, while the JSON holds.
static void grammarbyte(listscan *s, unsigned char c)
{
    if (s->number != 0 && numberstep(s, c)) {
        if (s->number != 0 && ++s->numberlength > numbermax)
            fail(s);
        return;
    }
    if (s->literal >= 0) {
        const char *word = literals[s->literal];
        // Only letters are the same as a word's with the bit 0x20 set.
        if ((c | 0x20) != (unsigned char)word[s->literalat]) {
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
    if (c == '\n' ? !s->cr : c == '\r')
        s->line++;
    s->cr = c == '\r';
}

void scanstart(listscan *s, const char *name, int namelength, const char *ns,
               long long firstline)
{
    memset(s, 0, sizeof *s);
    s->name = name;
    s->namelength = namelength;
    s->ns = ns;
    s->nslength = (int)strlen(ns);
    s->line = firstline;
    s->firstlet[0] = s->firstlet[1] = nolet;
    s->presentat = -1;
    s->depth = 1;
    s->literal = -1;
    s->gdepth = 1;
    setlevel(s, 0, true);
    s->expect = xkeyorclose;
}

// Where the name about to be added was met as a key, whose colon is the
// byte at offset at of the text: its place, for an edit inside its entry.
static inline void notepresent(listscan *s, long long at)
{
    if (s->present && s->presentat < 0) {
        s->presentat = at;
        s->presentline = s->line;
    }
}

static void scanplain(listscan *s, const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        bool candidate = s->candidate;
        step(s, p[i]);
        if (candidate)
            notepresent(s, s->length + (long long)i);
    }
}

// A piece as the fast path reads it where the JSON is broken or a string is
// left to the steps of the plain loop: the masks of one chunk of blocks at a
// time, made when a run first reaches into it.
struct blocks {
    blockfinder find;
    const unsigned char *piece;
    size_t n;
    size_t first; // the first block of the chunk whose masks are here
    size_t count; // how many blocks it has, 0 before the first
    bool crbefore; // the byte before the piece is a CR
    blockmasks m[chunkblocks + 1]; // the last one past the chunk, all 0
};

// The masks of the block that offset i of the piece lies in.
static inline const blockmasks *masksat(blocks *b, size_t i)
{
    size_t k = (i >> 6) - b->first;
    if (k < b->count)
        return &b->m[k];
    b->first = i >> 6 & ~(size_t)(chunkblocks - 1);
    size_t from = b->first << 6;
    size_t bytes = b->n - from < (size_t)chunkblocks * 64 ? b->n - from : (size_t)chunkblocks * 64;
    b->find(reinterpret_cast<const char *>(b->piece) + from, bytes, b->m);
    // A line feed after a CR ends no line: the finder knows the bytes it
    // was given alone.
    if ((b->m[0].lines & 1) != 0 && b->piece[from] == '\n'
        && (from > 0 ? b->piece[from - 1] == '\r' : b->crbefore)) {
        b->m[0].lines &= ~1ull;
        b->m[0].linecount--;
    }
    b->count = (bytes + 63) >> 6;
    b->m[b->count] = {};
    return &b->m[(i >> 6) - b->first];
}

// The bits set in v.
static inline int bitcount(unsigned long long v)
{
    v -= v >> 1 & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + (v >> 2 & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)((v * 0x0101010101010101ull) >> 56);
}

// The runs the fast path jumps over: white space, a string's text, a
// string's text of path characters, and, where only quotes, braces and
// control characters matter, anything but those and the other punctuation.
enum runkind { whiterun, textrun, pathrun, skiprun };

// The bytes of a block that go on with a run of kind.
static inline unsigned long long runmask(const blockmasks *m, runkind kind)
{
    switch (kind) {
    case whiterun:
        return m->white;
    case textrun:
        return ~(m->quote | m->strange);
    case pathrun:
        return m->path;
    default:
        return ~(m->quote | m->punct | m->strange);
    }
}

// The length of the run of kind at offset i of the piece; with lines given,
// the line feeds among it are added to it.
static size_t runat(blocks *b, size_t i, runkind kind, long long *lines)
{
    size_t start = i;
    while (i < b->n) {
        const blockmasks *m = masksat(b, i);
        unsigned at = i & 63;
        unsigned long long stop = ~runmask(m, kind) >> at;
        unsigned length = stop != 0 ? (unsigned)__builtin_ctzll(stop) : 64 - at;
        if (lines != nullptr) {
            unsigned long long lf = m->lines >> at;
            if (length < 64)
                lf &= (1ull << length) - 1;
            *lines += bitcount(lf);
        }
        i += length;
        if (stop != 0)
            break;
    }
    return i - start;
}

// Tells whether c is a decimal digit.
static inline bool digitbyte(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The end of the number whose first byte is at offset i of the piece, if it
// is whole and valid there, a byte after it in the piece and not longer
// than 32 bytes; 0 if not. simple tells that it has neither a sign nor an
// exponent.
static size_t numberend(const unsigned char *p, size_t i, size_t n, bool *simple)
{
    *simple = p[i] != '-';
    size_t j = i + (p[i] == '-');
    size_t last = n - i > 33 ? i + 33 : n;
    if (j >= last || !digitbyte(p[j]))
        return 0;
    if (p[j++] != '0')
        while (j < last && digitbyte(p[j]))
            j++;
    if (j < last && p[j] == '.') {
        if (++j >= last || !digitbyte(p[j]))
            return 0;
        while (j < last && digitbyte(p[j]))
            j++;
    }
    if (j < last && (p[j] | 0x20) == 'e') {
        *simple = false;
        j++;
        if (j < last && (p[j] == '+' || p[j] == '-'))
            j++;
        if (j >= last || !digitbyte(p[j]))
            return 0;
        while (j < last && digitbyte(p[j]))
            j++;
    }
    return j < last ? j : 0;
}

// No offset: no such byte, or the string cannot be taken here.
static const size_t nowhere = ~(size_t)0;

// The fast path's second stage, over the index that the first made of a
// batch: where the batch stands in the piece, and the line its first byte
// is on.
struct batchat {
    tokenindexer index;
    tokenindex *x;
    const unsigned char *piece;
    size_t n;
    bool crbefore;       // the byte before the piece is a CR
    bool made;           // a batch is indexed; false where the next is to
                         // begin where the walk goes on
    size_t start, end;   // its bytes in the piece
    unsigned next;       // its first token not yet taken
    long long linebase;  // the line of its first byte
};

// The one index: made anew for each batch, and read by the one scan that
// made it.
static tokenindex theindex;

// The line feeds of the batch before offset x of the piece, which lies in
// it or at its end.
static inline long long linesto(const batchat *w, size_t x)
{
    size_t r = x - w->start;
    size_t b = r >> 6;
    unsigned at = r & 63;
    long long n = w->x->linesbefore[b];
    if (at != 0)
        n += bitcount(w->x->lines[b] & ((1ull << at) - 1));
    return n;
}

// The line at offset x of the piece, which lies in the batch, at its end,
// or, seldom (where a string that went on past a batch was left to the
// steps of the plain loop), before it.
static long long lineat(const batchat *w, size_t x)
{
    if (x >= w->start)
        return w->linebase + linesto(w, x);
    long long line = w->linebase;
    for (size_t at = x; at < w->start; at++) {
        unsigned char c = w->piece[at];
        bool cr = at > 0 ? w->piece[at - 1] == '\r' : w->crbefore;
        line -= c == '\n' ? !cr : c == '\r';
    }
    return line;
}

// Indexes the batch that begins at offset i of the piece, which is not in a
// string, a number or a word, on line.
static void batchfrom(batchat *w, size_t i, long long line)
{
    tokenindex *x = w->x;
    x->instring = false;
    x->inword = false;
    x->escaped = false;
    x->crbefore = i > 0 ? w->piece[i - 1] == '\r' : w->crbefore;
    x->base = (unsigned)i;
    w->index(reinterpret_cast<const char *>(w->piece) + i, w->n - i, x);
    w->made = true;
    w->start = i;
    w->end = i + x->length;
    w->next = 0;
    w->linebase = line;
}

// Indexes the batch after this one, going on from where it ended, which is
// before the end of the piece.
static __attribute__((noinline)) void batchafter(batchat *w)
{
    tokenindex *x = w->x;
    long long line = w->linebase + x->linesbefore[x->blocks];
    size_t i = w->end;
    x->base = (unsigned)i;
    w->index(reinterpret_cast<const char *>(w->piece) + i, w->n - i, x);
    w->start = i;
    w->end = i + x->length;
    w->next = 0;
    w->linebase = line;
}

// The closing quote of the string whose opening quote is at offset t, where
// it stands in the batch; nowhere where it does not.
static inline size_t closingquote(const batchat *w, size_t t)
{
    const tokenindex *x = w->x;
    size_t r = t + 1 - w->start;
    size_t b = r >> 6;
    if (b >= x->blocks)
        return nowhere;
    unsigned long long q = x->quote[b] & (~0ull << (r & 63));
    while (q == 0) {
        if (++b >= x->blocks)
            return nowhere;
        q = x->quote[b];
    }
    return w->start + (b << 6) + (size_t)__builtin_ctzll(q);
}

// The first bit set in the batch's masks m from offset a of the piece to
// the byte before offset e, both in the batch, or nowhere; more tells
// whether another is set.
static inline size_t firstin(const batchat *w, const unsigned long long *m, size_t a, size_t e,
                             bool *more)
{
    *more = false;
    if (a >= e)
        return nowhere;
    size_t ra = a - w->start, re = e - w->start;
    size_t b = ra >> 6, last = (re - 1) >> 6;
    unsigned long long v = m[b] & (~0ull << (ra & 63));
    size_t found = nowhere;
    for (;;) {
        if (b == last) {
            unsigned high = (unsigned)((re - 1) & 63);
            v &= high == 63 ? ~0ull : (2ull << high) - 1;
        }
        if (v != 0) {
            if (found != nowhere) {
                *more = true;
                return found;
            }
            found = w->start + (b << 6) + (size_t)__builtin_ctzll(v);
            if ((v & (v - 1)) != 0) {
                *more = true;
                return found;
            }
        }
        if (b == last)
            return found;
        v = m[++b];
    }
}

// Tells whether the bytes from offset from to offset to of the piece, a
// string's text, hold no control character and only escapes that the game
// takes (see stringbyte): the steps of the plain loop would find nothing in
// them.
static bool escapesonly(const unsigned char *p, size_t from, size_t to)
{
    static const char taken[] = "\"\\/bfnrt'\n";
    for (size_t i = from; i < to; i++) {
        unsigned char c = p[i];
        if (c < 0x20)
            return false;
        if (c != '\\')
            continue;
        if (++i == to)
            return false;
        if (p[i] == 'u') {
            if (to - i <= 4)
                return false;
            for (size_t h = i + 1; h <= i + 4; h++)
                if (!hexdigit(p[h]))
                    return false;
            i += 4;
        } else if (memchr(taken, p[i], sizeof taken - 1) == nullptr)
            return false;
    }
    return true;
}

// The 64 bits of the batch's masks m from offset r of the batch on, bit 0
// for byte r: those past the batch are 0.
static inline __attribute__((always_inline)) unsigned long long bitsfrom(const unsigned long long *m,
                                                                        size_t r)
{
    size_t b = r >> 6;
    unsigned shift = r & 63;
    // A shift by 64 - shift in two steps, so that it is 0 where shift is.
    return m[b] >> shift | (m[b + 1] << 1) << (63 - shift);
}

// What the second stage makes of a string's text.
enum { textskipped, textwhole, textpaths };

// The closing quote of the string whose opening quote is at offset t, and
// whether the steps of the plain loop would find nothing in it. With
// textskipped its text is not looked at: it may hold the escapes that the
// game takes as one byte, and the closing quote is asked for only where the
// batch holds control characters or other escapes (\u among them, and bad
// ones) in strings, or where the string is its last token (last), and may go
// on past the piece (t is given back where it was not). With textwhole its text must hold neither
// escapes nor control characters, and with textpaths must also be path
// characters alone but for one byte at most, whose offset is put in *odd.
// nowhere where the string cannot be taken whole here: it goes on past the
// batch, or holds what its kind does not take.
static inline __attribute__((always_inline)) size_t stringend(const batchat *w, size_t t, int kind,
                                                              bool last, size_t *odd)
{
    const tokenindex *x = w->x;
    if (kind == textskipped && !x->odd && !last)
        return t;
    const unsigned long long *badbits = kind == textskipped ? x->oddbits : x->strangebits;
    // Most strings are shorter than 63 bytes: their text's bits are then
    // those of the 64 of each mask from their first byte on, taken from two
    // words without a branch on where the block ends.
    size_t r = t + 1 - w->start;
    if (kind == textpaths && r < x->length) {
        // The first byte that stops a name is mostly its closing quote; else
        // one odd byte (a namespace's colon) may come before it, which is
        // neither a backslash nor a control character.
        unsigned long long stop = bitsfrom(x->stop, r);
        if (stop != 0) {
            size_t at = t + 1 + (size_t)__builtin_ctzll(stop);
            unsigned char c = w->piece[at];
            if (c == '"')
                return at;
            if (c == '\\' || c < 0x20)
                return nowhere;
            stop &= stop - 1;
            if (stop != 0) {
                size_t end = t + 1 + (size_t)__builtin_ctzll(stop);
                if (w->piece[end] != '"')
                    return nowhere;
                *odd = at;
                return end;
            }
        }
    }
    unsigned long long q = bitsfrom(x->quote, r);
    if (q != 0 && r < x->length) {
        unsigned length = (unsigned)__builtin_ctzll(q);
        unsigned long long in = (1ull << length) - 1;
        if ((bitsfrom(badbits, r) & in) != 0
            && (kind != textskipped || !escapesonly(w->piece, t + 1, t + 1 + length)))
            return nowhere;
        if (kind == textpaths) {
            unsigned long long notpath = bitsfrom(x->stop, r) & in;
            if ((notpath & (notpath - 1)) != 0)
                return nowhere;
            if (notpath != 0)
                *odd = t + 1 + (size_t)__builtin_ctzll(notpath);
        }
        return t + 1 + length;
    }
    size_t end = closingquote(w, t);
    if (end == nowhere)
        return nowhere;
    bool more;
    if (firstin(w, badbits, t + 1, end, &more) != nowhere
        && (kind != textskipped || !escapesonly(w->piece, t + 1, end)))
        return nowhere;
    if (kind == textpaths) {
        *odd = firstin(w, x->stop, t + 1, end, &more);
        if (more)
            return nowhere;
    }
    return end;
}

// Tells whether c can follow a number or a word: white space, punctuation
// or a quote, which the grammar then takes as the next token.
static inline __attribute__((always_inline)) bool wordend(unsigned char c)
{
    return white(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}'
        || c == '"';
}

// Tells whether the k bytes of text are the name about to be added.
static inline bool isname(const listscan *s, const char *text, size_t k)
{
    return k == (size_t)s->namelength && memcmp(text, s->name, k) == 0;
}

// The last top-level key that the fast path has taken: for the check for
// keys that stand twice, which waits for the next key, or for the end, while
// the table's memory where it is looked for is fetched; and for rules.h to
// show where the value after it is not an object.
struct lastkey {
    const char *text;
    size_t length;           // more than textmax where it is cut
    unsigned long long hash; // its key hash
    long long line;
    bool waiting;            // its look-up waits
};

// The bytes of a text of length k that a problem keeps.
static inline int keptof(size_t k)
{
    return k < (size_t)textmax ? (int)k : textmax;
}

// Remembers a key that the fast path has taken, and reports it if it
// stands twice.
static inline __attribute__((always_inline)) void keytwice(listscan *s, lastkey *key)
{
    key->waiting = false;
    ruletwice(s, key->hash, key->text, keptof(key->length), key->length > (size_t)textmax,
              key->line, valuenotnull, 0);
}

// The same for a key whose value, beginning on line, is null.
static __attribute__((noinline)) void keynull(listscan *s, lastkey key, long long line)
{
    ruletwice(s, key.hash, key.text, keptof(key.length), key.length > (size_t)textmax,
              key.line, valuenull, line);
}

// The same, out of the way of the token loop, where a problem is found
// after the key: the key is handed over by value, so that the loop keeps
// its own in registers.
static __attribute__((noinline)) void keyfound(listscan *s, lastkey key)
{
    keytwice(s, &key);
}

static inline __attribute__((always_inline)) void keyflush(listscan *s, lastkey *key)
{
    keyfound(s, *key);
    key->waiting = false;
}

// Acts on what rules.h gave for the token at offset t, as ruleat does: a
// problem after the key whose look-up waits, whose own problem stands
// before it.
static inline __attribute__((always_inline)) void hotat(listscan *s, const batchat *w, lastkey *key, int what, size_t t,
                         const char *text, size_t length)
{
    if (!(what & noteline) && key->waiting)
        keyflush(s, key);
    acton(s, what, lineat(w, t), text, keptof(length), length > (size_t)textmax);
}

// Acts on what rules.h gave where a container closed, as ruleclosed does.
static inline __attribute__((always_inline)) void hotclosed(listscan *s, lastkey *key, int what)
{
    if (key->waiting)
        keyflush(s, key);
    closedwith(s, what);
}

// The first 4 bytes of a word, as memcpy reads them.
static inline unsigned wordof(const char *word)
{
    unsigned w;
    memcpy(&w, word, 4);
    return w;
}

// The end of the number of the form lists hold, digits with a point and
// digits perhaps (no sign, no exponent, no leading 0 before a digit), whose
// first byte is at offset t of the piece, where it and the byte after it
// lie in the 8 bytes from there: those are read as one word, and where its
// first byte that is not a digit is a point, its next such byte ends the
// number. 0 where they do not tell it: numberend reads it.
static inline __attribute__((always_inline)) size_t numberend8(const unsigned char *p, size_t t,
                                                               size_t n)
{
    if (n - t < 8)
        return 0;
    unsigned long long w;
    memcpy(&w, p + t, 8);
    if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        w = __builtin_bswap64(w);
    // The top bit of each byte that is not a digit: the digits, less '0',
    // are 0 to 9, to which 0x76 adds no top bit. A byte of 0x8A or more
    // carries into the next, but is told itself, which is all that the
    // first two such bytes need where the first is a point.
    unsigned long long d = w ^ 0x3030303030303030ull;
    unsigned long long stop = ((d + 0x7676767676767676ull) | d) & 0x8080808080808080ull;
    if (stop == 0)
        return 0;
    unsigned first = (unsigned)__builtin_ctzll(stop) / 8;
    if (first == 0 || (p[t] == '0' && first > 1))
        return 0;
    if (p[t + first] == '.') {
        stop &= stop - 1;
        if (stop == 0)
            return 0;
        unsigned next = (unsigned)__builtin_ctzll(stop) / 8;
        if (next == first + 1)
            return 0;
        first = next;
    }
    return (p[t + first] | 0x20) == 'e' || p[t + first] == '.' ? 0 : t + first;
}

// The end of the number or word whose first byte is at offset t of the
// piece, if it is whole there and followed by a byte that can end it; 0 if
// not, and the steps of the plain loop take it. simple tells of a number
// that it has neither a sign nor an exponent.
static inline __attribute__((always_inline)) size_t scalarend(const unsigned char *p, size_t t, size_t n,
                                                              bool *simple)
{
    unsigned char at = p[t];
    size_t end = 0;
    if (digitbyte(at) && (end = numberend8(p, t, n)) != 0)
        *simple = true;
    else if (at == '-' || digitbyte(at))
        end = numberend(p, t, n, simple);
    else if (n - t > 5) {
        // A word in any letter case: the bit 0x20 makes capitals small
        // letters, and no other byte a letter.
        unsigned w;
        memcpy(&w, p + t, 4);
        w |= 0x20202020u;
        if (w == wordof("true") || w == wordof("null"))
            end = t + 4;
        else if (w == wordof("fals") && (p[t + 4] | 0x20) == 'e')
            end = t + 5;
    } else
        return 0; // the steps of the plain loop take it
    return end != 0 && wordend(p[end]) ? end : 0;
}

// Tells whether the game loads a sound name, the k bytes at text, which are
// path characters but the one at offset x (mostly the colon of a namespace),
// as rules.h reads its characters.
static bool nameloads(listscan *s, const unsigned char *text, size_t k, size_t x)
{
    s->colon = false;
    s->slash = false;
    s->bad = false;
    namechars(s, text, x, true);
    namechars(s, text + x, 1, false);
    namechars(s, text + x + 1, k - x - 1, true);
    return !s->bad;
}

// The string value whose opening quote is at offset t, the token at hand,
// taken whole and handed to rules.h, at level gdepth (last: it is the
// batch's last token): its closing quote (or, where its text is not looked
// at, t itself), or nowhere where the steps of the plain loop must take it,
// and nothing was handed on.
static inline __attribute__((always_inline)) size_t hotstring(
    listscan *s, const batchat *w, rulestate *r, long long gdepth, long long depth, size_t t,
    bool last, lastkey *key)
{
    size_t odd = nowhere;
    bool sound = soundvalue(r, gdepth);
    int kind = depth == 1 || sound ? textpaths : textvalue(r, gdepth) ? textwhole : textskipped;
    size_t end = stringend(w, t, kind, last, &odd);
    if (end == nowhere
        || (odd != nowhere && !(sound && nameloads(s, w->piece + t + 1, end - t - 1, odd - t - 1))))
        return nowhere;
    int what = rulevalue(s, r, gdepth, stringvalue);
    if (what != 0)
        hotat(s, w, key, what, t, key->text, key->length);
    if (r->check != nocheck) {
        const char *text = reinterpret_cast<const char *>(w->piece) + t + 1;
        size_t k = end - t - 1;
        // Path characters, and a namespace's colon, where it is a sound
        // name: it plays nothing that the entry named as the name plays,
        // which the plain loop reads.
        what = rulestring(s, r, gdepth, text, keptof(k), k > (size_t)textmax,
                          endsogg(text + k, (long long)k), playsnone);
        if (what != 0)
            hotat(s, w, key, what, t, text, k);
    }
    return end;
}

// The number or word whose first byte is at offset t, the token at hand,
// taken whole and handed to rules.h, at level gdepth: false where the steps
// of the plain loop must take it, and nothing was handed on.
static inline __attribute__((always_inline)) bool hotscalar(listscan *s, const batchat *w, rulestate *r,
                                                            long long gdepth, size_t t,
                                                            lastkey *key)
{
    const unsigned char *p = w->piece;
    bool simple = false;
    size_t end = scalarend(p, t, w->n, &simple);
    if (end == 0)
        return false;
    unsigned char at = p[t];
    int kind = at == '-' || digitbyte(at) ? numbervalue : (at | 0x20) == 'n' ? nullvalue : boolvalue;
    if (gdepth == 1 && kind == nullvalue && key->waiting) {
        keynull(s, *key, lineat(w, t));
        key->waiting = false;
    }
    int what = rulevalue(s, r, gdepth, kind);
    if (what != 0)
        hotat(s, w, key, what, t, key->text, key->length);
    if (r->check != nocheck) {
        what = rulenumbertext(r, p + t, end - t, simple);
        if (what != 0)
            hotat(s, w, key, what, t, reinterpret_cast<const char *>(p) + t, end - t);
    }
    return true;
}

// The key of an entry (level 2) or of a sound object (level 4) whose
// opening quote is at offset t, the token at hand, taken whole and handed to
// rules.h: its closing quote, or nowhere where the steps of the plain loop
// must take it. A field's name is mostly told by its first 9 bytes, its
// closing quote among them, with no search for its end.
static inline __attribute__((always_inline)) size_t hotfield(listscan *s, const batchat *w,
                                                             rulestate *r, long long level,
                                                             size_t t)
{
    if (w->n - (t + 1) > 8) {
        const char *head = reinterpret_cast<const char *>(w->piece) + t + 1;
        int f = fieldknown(level, keyword8(head), head[8]);
        if (f != nofield) {
            rulefield(s, r, f);
            return t + 1 + fieldlengths[f];
        }
    }
    size_t odd;
    size_t end = stringend(w, t, textwhole, false, &odd);
    if (end == nowhere)
        return nowhere;
    const char *text = reinterpret_cast<const char *>(w->piece) + t + 1;
    size_t k = end - t - 1;
    // The first 8 bytes as one word, read at once where the piece holds
    // them.
    unsigned long long word = w->n - (t + 1) >= 8 ? keyword8(text) : keyword(text, k);
    rulefield(s, r, fieldword(level, word, k, text));
    return end;
}

// Tells whether the container at level (the list's own object being 1),
// an object or an array, has a lane of the list's usual shape: the list, an
// entry, its "sounds", a sound object in them.
static inline bool laneat(const rulestate *r, long long level, bool object)
{
    switch (level) {
    case 1:
    case 2:
        return object;
    case 3:
        return !object && r->insounds;
    case 4:
        return object && r->inelement;
    default:
        return false;
    }
}

// Where the fast path's second stage stands while it walks the index: the
// cursor, and all that the walk keeps in local variables while it runs. The
// lanes below are inlined into hotrun, which holds one of these, so that the
// compiler keeps it in registers; only the walk anywhere else (anylane) has
// its own copy.
struct walker {
    listscan *s;
    batchat *w;
    const unsigned char *p; // the piece
    const unsigned *next;   // the next token's offset in the index
    rulestate r;            // where the walk stands as the game reads it
    lastkey key;            // the last top-level key taken
    size_t t;               // the token at hand
    size_t elementat;       // where the sound object whose line rules.h
                            // asked for begins, while that line is not yet
                            // worked out: most are never needed
    long long gdepth;       // objects and arrays open
    long long depth;        // objects open
    int expect;             // what the grammar awaits, where the walk stops
};

// The objects open at each level of the list's usual shape: the list, an
// entry, its "sounds", a sound object in them.
static const long long lanedepth[] = {0, 1, 2, 2, 3};

// The walk goes on in a container deeper: where it stopped inside it, not
// at a state of its own level (see lane).
const int resumedeeper = -1;

// The next token of the index is the token at hand: false at the end of
// the piece (the token at hand is then its end). Where a batch ends, the
// next is indexed, the line of the sound object whose line rules.h may ask
// for worked out first.
static inline __attribute__((always_inline)) bool nextin(walker *v)
{
    unsigned o = *v->next++;
    while (__builtin_expect(o == notoken, 0)) {
        batchat *w = v->w;
        if (w->end >= w->n) {
            v->t = w->n;
            return false;
        }
        if (v->elementat != nowhere && v->r.inelement) {
            ruleat(v->s, noteline, lineat(w, v->elementat), nullptr, 0, false);
            v->elementat = nowhere;
        }
        batchafter(w);
        v->next = w->x->tokens;
        o = *v->next++;
    }
    v->t = o;
    return true;
}

// Tells whether the token at hand is the batch's last.
static inline __attribute__((always_inline)) bool lastin(const walker *v)
{
    return *v->next == notoken;
}

// The top-level key whose opening quote is the token at hand, taken whole:
// its look-up in the table of keys waits for the next key, while its memory
// is fetched. False where the walk stops: the steps of the plain loop take
// a key that is not path characters alone, or that is the name (at the byte
// after it, where the name may be told present).
static inline __attribute__((always_inline)) bool topkeyin(walker *v)
{
    listscan *s = v->s;
    size_t t = v->t, odd = nowhere;
    size_t end = stringend(v->w, t, textpaths, false, &odd);
    if (end == nowhere || odd != nowhere)
        return false;
    const char *text = reinterpret_cast<const char *>(v->p) + t + 1;
    size_t length = end - t - 1;
    v->expect = xcolon;
    if (v->key.waiting)
        keytwice(s, &v->key);
    v->key.hash = keyhash(mix(0, v->p + t + 1, length), (long long)length);
    v->key.text = text;
    v->key.length = length;
    v->key.line = v->w->linebase + linesto(v->w, end);
    __builtin_prefetch(&s->marks[keygroup(v->key.hash)]);
    v->key.waiting = true;
    bool named = isname(s, text, length);
    ruletopkey(s, named);
    if (!named)
        return true;
    v->t = end + 1;
    s->candidate = true;
    return false;
}

// The key of an object at level L (0: at v->gdepth, anywhere else), whose
// opening quote is the token at hand, taken whole and handed to rules.h.
// False where the walk stops.
template <int L> static inline __attribute__((always_inline)) bool keyin(walker *v)
{
    long long level = L != 0 ? L : v->gdepth;
    if (L == 1 || (L == 0 && level == 1))
        return topkeyin(v);
    if (L == 2 || L == 4 || fieldlevel(&v->r, level)) {
        if (hotfield(v->s, v->w, &v->r, level, v->t) == nowhere)
            return false;
    } else {
        size_t odd;
        if (stringend(v->w, v->t, textskipped, lastin(v), &odd) == nowhere)
            return false;
    }
    v->expect = xcolon;
    return true;
}

// A string, number or word given for field F (nofield: one the game does
// not read) of an entry (L 2) or of a sound object (L 4), the token at hand,
// taken whole and handed to F's own rule and checks in rules.h, as hotstring
// and hotscalar hand it to the rules of any value. False where the walk
// stops.
template <int L, int F> static inline __attribute__((always_inline)) bool fieldscalar(walker *v)
{
    listscan *s = v->s;
    const unsigned char *p = v->p;
    size_t t = v->t;
    int what;
    if (p[t] == '"') {
        size_t odd = nowhere;
        const int kind = soundfield(F) ? textpaths : textfield(F) ? textwhole : textskipped;
        size_t end = stringend(v->w, t, kind, lastin(v), &odd);
        if (end == nowhere
            || (odd != nowhere
                && !(soundfield(F) && nameloads(s, p + t + 1, end - t - 1, odd - t - 1))))
            return false;
        what = fieldrule<F>(s, &v->r, stringvalue);
        if (what != 0)
            hotat(s, v->w, &v->key, what, t, v->key.text, v->key.length);
        if constexpr (textfield(F)) {
            const char *text = reinterpret_cast<const char *>(p) + t + 1;
            size_t k = end - t - 1;
            // As hotstring: what it plays in the entry named as the name is
            // the plain loop's to read.
            what = fieldstring<F>(s, &v->r, text, keptof(k), k > (size_t)textmax,
                                  endsogg(text + k, (long long)k), playsnone);
            if (what != 0)
                hotat(s, v->w, &v->key, what, t, text, k);
        }
        return true;
    }
    bool simple = false;
    size_t end = scalarend(p, t, v->w->n, &simple);
    if (end == 0)
        return false;
    int kind = p[t] == '-' || digitbyte(p[t]) ? numbervalue
        : (p[t] | 0x20) == 'n' ? nullvalue : boolvalue;
    what = fieldrule<F>(s, &v->r, kind);
    if (what != 0)
        hotat(s, v->w, &v->key, what, t, v->key.text, v->key.length);
    if constexpr (numbercheckof(F) != nocheck)
        if (v->r.check != nocheck) {
            what = numbertext<numbercheckof(F)>(&v->r, p + t, end - t, simple);
            if (what != 0)
                hotat(s, v->w, &v->key, what, t, reinterpret_cast<const char *>(p) + t, end - t);
        }
    return true;
}

// The same for a value of an entry (L 2) or of a sound object (L 4): one
// jump on the field its key named.
template <int L> static inline __attribute__((always_inline)) bool fieldscalarin(walker *v)
{
    if constexpr (L == 2) {
        switch (v->r.field) {
        case soundsfield:
            return fieldscalar<L, soundsfield>(v);
        case subtitlefield:
            return fieldscalar<L, subtitlefield>(v);
        case replacefield:
            return fieldscalar<L, replacefield>(v);
        default:
            return fieldscalar<L, nofield>(v);
        }
    }
    switch (v->r.field) {
    case namefield:
        return fieldscalar<L, namefield>(v);
    case volumefield:
        return fieldscalar<L, volumefield>(v);
    case pitchfield:
        return fieldscalar<L, pitchfield>(v);
    case weightfield:
        return fieldscalar<L, weightfield>(v);
    case typefield:
        return fieldscalar<L, typefield>(v);
    case distancefield:
        return fieldscalar<L, distancefield>(v);
    case streamfield:
        return fieldscalar<L, streamfield>(v);
    case preloadfield:
        return fieldscalar<L, preloadfield>(v);
    default:
        return fieldscalar<L, nofield>(v);
    }
}

// A string, number or word at level L (0: at v->gdepth), the token at
// hand, taken whole and handed to rules.h. False where the walk stops: the
// steps of the plain loop take it, or, for a string of the list's own
// object that is the name, the byte after it.
template <int L> static inline __attribute__((always_inline)) bool scalarin(walker *v)
{
    if constexpr (L == 2 || L == 4)
        return fieldscalarin<L>(v);
    listscan *s = v->s;
    long long level = L != 0 ? L : v->gdepth, depth = L != 0 ? lanedepth[L] : v->depth;
    if (v->p[v->t] != '"')
        return hotscalar(s, v->w, &v->r, level, v->t, &v->key);
    size_t end = hotstring(s, v->w, &v->r, level, depth, v->t, lastin(v), &v->key);
    if (end == nowhere)
        return false;
    if (depth == 1 && isname(s, reinterpret_cast<const char *>(v->p) + v->t + 1, end - v->t - 1)) {
        v->expect = xnext;
        v->t = end + 1;
        s->candidate = true;
        return false;
    }
    return true;
}

// An object or an array opens at level L (0: at v->gdepth), the token at
// hand: handed to rules.h, and the walk goes one level deeper. Gives what
// its first token is awaited as.
template <int L> static inline __attribute__((always_inline)) int openin(walker *v, bool object)
{
    long long level = L != 0 ? L : v->gdepth;
    int what = rulevalue(v->s, &v->r, level, object ? objectvalue : arrayvalue);
    if (what == noteline)
        v->elementat = v->t;
    else if (what != 0)
        hotat(v->s, v->w, &v->key, what, v->t, v->key.text, v->key.length);
    setlevel(v->s, level, object);
    v->gdepth = level + 1;
    if (object)
        v->depth = (L != 0 ? lanedepth[L] : v->depth) + 1;
    return object ? xkeyorclose : xvalueorclose;
}

// The object or array at level L (0: at v->gdepth) closes, the token at
// hand: handed to rules.h, and the walk goes one level up.
template <int L> static inline __attribute__((always_inline)) void closein(walker *v, bool object)
{
    long long level = L != 0 ? L : v->gdepth;
    int what = ruleclose(v->s, &v->r, level);
    if (what != 0) {
        // The line of a sound object, where rules.h tells a problem of it.
        if (object && (L == 4 || L == 0) && v->elementat != nowhere)
            ruleat(v->s, noteline, lineat(v->w, v->elementat), nullptr, 0, false);
        hotclosed(v->s, &v->key, what);
    }
    v->gdepth = level - 1;
    if (object)
        v->depth = (L != 0 ? lanedepth[L] : v->depth) - 1;
}

// The value at level L + 1 that has no lane of the list's usual shape,
// read whole from start (as lane) by the walk anywhere else, on a copy of
// the walk's state handed over by value and back, so that the lanes keep
// theirs in registers. read tells whether it was read whole.
static __attribute__((noinline)) walker anylane(walker v, int start, long long base, bool *read);

template <int L> static inline __attribute__((always_inline)) bool lane(walker *v, int start);

// The token at hand begins a value (see valuein).
const int valuehere = -2;

// The value at level L whose first token is at hand (start: valuehere),
// or the value deeper in which the walk stopped
// (resumedeeper), read whole: an object or an array in its lane where the
// list's usual shape has one, else by the walk anywhere else. False where
// the walk stops.
template <int L> static inline __attribute__((always_inline)) bool valuein(walker *v, int start)
{
    bool inlane;
    if (start == resumedeeper) {
        inlane = laneat(&v->r, L + 1, objectat(v->s, L));
        start = inlane && v->gdepth != L + 1 ? resumedeeper : v->expect;
    } else if (v->p[v->t] == '{' || v->p[v->t] == '[') {
        bool object = v->p[v->t] == '{';
        start = openin<L>(v, object);
        inlane = laneat(&v->r, L + 1, object);
    } else
        return scalarin<L>(v);
    if constexpr (L < 4)
        if (inlane)
            return lane<L + 1>(v, start);
    bool read;
    *v = anylane(*v, start, L, &read);
    return read;
}

// The lane of the container at level L of the list's usual shape: 1 the
// list's own object, 2 an entry, 3 its "sounds", 4 a sound object in them.
// The level and the kind of container are told by where the code stands,
// a key's field mostly by its first 9 bytes. It begins at start, what the grammar
// awaits there (resumedeeper: where the walk stopped in a value deeper).
// True where the container closes, the walk one level up; false where it
// stops (the list's own closing brace too: the steps of the plain loop take
// it).
template <int L> static inline __attribute__((always_inline)) bool lane(walker *v, int start)
{
    const bool object = L != 3;
    switch (start) {
    case xkeyorclose:
        if (object)
            goto keyorclose;
        return false;
    case xkey:
        if (object)
            goto key;
        return false;
    case xcolon:
        if (object)
            goto colon;
        return false;
    case xvalueorclose:
        if (!object)
            goto valueorclose;
        return false;
    case xvalue:
        goto value;
    case xnext:
        goto next;
    case resumedeeper:
        goto valuestart;
    default:
        return false;
    }
keyorclose:
    // After the opening brace: awaits the first key, or the closing brace.
    v->expect = xkeyorclose;
    if (!nextin(v))
        return false;
    if (L != 1 && v->p[v->t] == '}')
        goto close;
    goto keystring;
key:
    // After a comma: awaits a key.
    v->expect = xkey;
    if (!nextin(v))
        return false;
keystring:
    if (v->p[v->t] != '"' || !keyin<L>(v))
        return false;
colon:
    // After a key: awaits the colon.
    v->expect = xcolon;
    if (!nextin(v) || v->p[v->t] != ':')
        return false;
value:
    // After the colon, or a comma in an array: awaits a value.
    v->expect = xvalue;
    if (!nextin(v))
        return false;
    start = valuehere;
valuestart:
    // The value at hand, or the one deeper the walk stopped in, read whole.
    if (!valuein<L>(v, start))
        return false;
next:
    // After a value: awaits a comma, or the closing brace or bracket.
    v->expect = xnext;
    if (!nextin(v))
        return false;
    if (v->p[v->t] == ',') {
        if (object)
            goto key;
        goto value;
    }
    if (L == 1 || v->p[v->t] != (object ? '}' : ']'))
        return false;
close:
    closein<L>(v, object);
    return true;
valueorclose:
    // After the opening bracket: awaits the first value, or the closing
    // bracket.
    v->expect = xvalueorclose;
    if (!nextin(v))
        return false;
    if (v->p[v->t] == ']')
        goto close;
    start = valuehere;
    goto valuestart;
}

// The walk anywhere else, its level a variable, from start (what the
// grammar awaits where it stands) until the value it is in, at level base +
// 1, is read whole (true), or it stops (false). The kind of container is
// looked up where one closes. Lists seldom hold such values.
static inline __attribute__((always_inline)) bool anyin(walker *v, int start, long long base)
{
    switch (start) {
    case xkeyorclose:
        goto keyorclose;
    case xkey:
        goto key;
    case xcolon:
        goto colon;
    case xvalue:
        goto value;
    case xvalueorclose:
        goto valueorclose;
    case xnext:
        goto after;
    default:
        return false;
    }
keyorclose:
    // After an opening brace: awaits the first key, or the closing brace.
    v->expect = xkeyorclose;
    if (!nextin(v))
        return false;
    if (v->p[v->t] == '}')
        goto closeobject;
    goto keystring;
key:
    // After a comma in an object: awaits a key.
    v->expect = xkey;
    if (!nextin(v))
        return false;
keystring:
    if (v->p[v->t] != '"' || !keyin<0>(v))
        return false;
colon:
    // After a key: awaits the colon.
    v->expect = xcolon;
    if (!nextin(v) || v->p[v->t] != ':')
        return false;
value:
    // After the colon, or a comma in an array: awaits a value.
    v->expect = xvalue;
    if (!nextin(v))
        return false;
valuestart:
    if (v->p[v->t] == '{' || v->p[v->t] == '[') {
        if (v->gdepth == levels)
            return false;
        if (openin<0>(v, v->p[v->t] == '{') == xkeyorclose)
            goto keyorclose;
        goto valueorclose;
    }
    if (!scalarin<0>(v))
        return false;
after:
    // A value is read whole: awaits a comma, or the closing of its
    // container, unless that is the one the walk came from.
    v->expect = xnext;
    if (v->gdepth == base)
        return true;
    if (!objectat(v->s, v->gdepth - 1))
        goto arraynext;
    if (!nextin(v))
        return false;
    if (v->p[v->t] == ',')
        goto key;
    if (v->p[v->t] != '}')
        return false;
closeobject:
    if (v->depth == 1)
        return false;
    closein<0>(v, true);
    goto after;
valueorclose:
    // After an opening bracket: awaits the first value, or the closing
    // bracket.
    v->expect = xvalueorclose;
    if (!nextin(v))
        return false;
    if (v->p[v->t] == ']')
        goto closearray;
    goto valuestart;
arraynext:
    // After a value in an array: awaits a comma, or the closing bracket.
    if (!nextin(v))
        return false;
    if (v->p[v->t] == ',')
        goto value;
    if (v->p[v->t] != ']')
        return false;
closearray:
    closein<0>(v, false);
    goto after;
}

static __attribute__((noinline)) walker anylane(walker v, int start, long long base, bool *read)
{
    *read = anyin(&v, start, base);
    return v;
}

// The fast path's second stage, while the JSON holds and nothing but the
// next token is awaited: a token at a time from the index, white space
// never looked at, a string taken whole where its text is looked at and
// passed over where it is not, punctuation, numbers, words, objects and
// arrays as the grammar takes them, each handed to rules.h as the steps of
// the plain loop hand it. Where the list has the shape that lists have, the
// code stands in a lane of its own for each level of it (lane); anywhere
// else the level is a variable (anylane). It returns
// where it stopped: at the end of the piece, or at a byte that must take
// the steps of the plain loop (the opening quote of a string it cannot take
// whole, anything the grammar refuses, the brace that closes the object,
// the byte after a string that equals the name). What it does for each byte
// is what those steps would do.
static __attribute__((noinline)) size_t hotrun(listscan *s, batchat *w, size_t i)
{
    const unsigned char *p = w->piece;
    const tokenindex *x = w->x;
    // The index is taken up where it stood, where it holds offset i; else a
    // batch begins there.
    if (w->made && i >= w->start && i < w->end) {
        unsigned k = w->next;
        while (x->tokens[k] < i)
            k++;
        w->next = k;
        // Where the steps of the plain loop ended a word whose bytes go on
        // (nullx), the index holds none of those bytes: they take the rest.
        if (x->tokens[k] != i && !white(p[i]))
            return i;
        w->linebase = s->line - linesto(w, i);
    } else
        batchfrom(w, i, s->line);
    // A key the steps of the plain loop read, whose look-up waits.
    walker v = {s, w, p, x->tokens + w->next, s->walk,
                {s->text, s->cut ? (size_t)textmax + 1 : (size_t)s->kept, s->keywaithash,
                 s->keyline, s->keywait},
                i, nowhere, s->gdepth, s->depth, s->expect};
    s->keywait = false;
    lane<1>(&v, v.gdepth == 1 ? v.expect : resumedeeper);
    // A top-level key whose value is still to come waits for it.
    bool keyvalue = v.gdepth == 1 && (v.expect == xcolon || v.expect == xvalue);
    if (v.key.waiting && keyvalue) {
        s->keywait = true;
        s->keywaithash = v.key.hash;
        s->keyline = v.key.line;
    } else if (v.key.waiting)
        keytwice(s, &v.key);
    if (v.elementat != nowhere && v.r.inelement)
        ruleat(s, noteline, lineat(w, v.elementat), nullptr, 0, false);
    // A top-level key whose value the steps of the plain loop or the next
    // piece will read: its text is kept, as those steps keep it.
    if (keyvalue && v.key.text != s->text) {
        s->kept = keptof(v.key.length);
        s->cut = v.key.length > (size_t)textmax;
        memcpy(s->text, v.key.text, s->kept);
    }
    s->expect = v.expect;
    s->gdepth = v.gdepth;
    s->depth = v.depth;
    s->walk = v.r;
    s->line = lineat(w, v.t);
    w->next = (unsigned)(v.next - w->x->tokens);
    // A string that goes on past the batch, which ends before the piece
    // does, is its last token: the next batch begins at its opening quote
    // (but where one began there already), in place of the steps of the
    // plain loop taking its text.
    if (v.t < w->end && w->piece[v.t] == '"' && w->next > 0 && v.next[-1] == v.t
        && v.next[0] == notoken && w->end < w->n && w->start != v.t
        && closingquote(w, v.t) == nowhere)
        w->made = false;
    return v.t;
}

// Tells whether hotrun may take the next bytes.
static bool hot(const listscan *s)
{
    return !s->instring && !s->broken && !s->closed && s->seen && !s->candidate
        && s->number == 0 && s->literal < 0 && !s->rules.present;
}

// The fast path: hotrun while the JSON holds; elsewhere the same steps as
// the plain loop, but runs of bytes that would change nothing but the line
// count, or that only add to a string's text, are taken whole.
static void scanfast(listscan *s, scanway way, const unsigned char *p, size_t n)
{
    blocks f;
    f.find = finderof(way);
    f.piece = p;
    f.n = n;
    f.first = 0;
    f.count = 0; // no chunk yet
    f.crbefore = s->cr;
    batchat w;
    w.index = indexerof(way);
    w.x = &theindex;
    w.piece = p;
    w.n = n;
    w.crbefore = s->cr;
    w.made = false;
    size_t i = 0;
    while (i < n) {
        if (hot(s)) {
            i = hotrun(s, &w, i);
            if (i == n)
                break;
            if (!w.made)
                continue; // a batch begins at i
        }
        if (s->instring) {
            if (!s->escaped && s->hexleft == 0) {
                if (!checked(s))
                    i += runat(&f, i, textrun, nullptr);
                else if (s->high == 0) {
                    size_t k = runat(&f, i, pathrun, nullptr);
                    take(s, p + i, k, true);
                    i += k;
                }
            }
        } else if (s->number == 0 && s->literal < 0) {
            i += runat(&f, i, whiterun, &s->line);
            if (i < n && ((s->broken && !s->closed && !s->candidate)
                          || (s->closed && s->afterline != 0)))
                i += runat(&f, i, skiprun, nullptr);
        }
        if (i < n) {
            if (i > 0)
                s->cr = p[i - 1] == '\r';
            bool candidate = s->candidate;
            step(s, p[i++]);
            if (candidate)
                notepresent(s, s->length + s->partat + (long long)i - 1);
        }
    }
    if (n > 0)
        s->cr = p[n - 1] == '\r';
}

void scanwith(listscan *s, scanway way, const char *piece, size_t n)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(piece);
    s->following = s->follow != nullptr;
    // The fast path's offsets in a piece are unsigned, notoken never among
    // them: it takes a longer piece in parts.
    const size_t part = (size_t)1 << 30;
    if (way == plainway || way > bestway())
        scanplain(s, p, n);
    else
        for (size_t at = 0; at < n; at += part) {
            s->partat = (long long)at;
            scanfast(s, way, p + at, n - at < part ? n - at : part);
        }
    s->length += (long long)n;
}

void scanpiece(listscan *s, const char *piece, size_t n)
{
    scanwith(s, bestway(), piece, n);
}
