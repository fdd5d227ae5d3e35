// The scan of the sound list (see scan.h). Two layers read every byte. The
// structure counts braces outside strings, as a list cut short is told, finds
// the brace that closes the object and what stands after it, and compares
// the strings at the object's own level with the name about to be added. The
// grammar follows JSON token by token until it breaks, and hands each key,
// value, string text, number and closing to rules.h, which knows what the
// game makes of them. The plain loop hands the layers one byte at a time. The fast path, while the JSON holds, takes a
// token at a time from bit masks of the bytes, and never looks at white
// space or at most of a string's text; elsewhere it takes the plain loop's
// steps, jumping over runs of bytes that change nothing.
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
        ruleat(s, what, s->stringline, s->text, s->kept, s->cut);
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
        ruleclosed(s, what);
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
    s->depth = 1;
    s->literal = -1;
    s->gdepth = 1;
    setlevel(s, 0, true);
    s->expect = xkeyorclose;
}

static void scanplain(listscan *s, const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        step(s, p[i]);
}

// A piece as the fast path reads it: the masks of one chunk of blocks at a
// time, made when a run first reaches into it (its bytes fetched two chunks
// before), with the line feeds before each of its blocks. linebase is kept by hotrun alone: the line at offset x
// of the chunk is linebase and the line feeds before x in the chunk.
struct blocks {
    blockfinder find;
    const unsigned char *piece;
    size_t n;
    size_t first; // the first block of the chunk whose masks are here
    size_t count; // how many blocks it has, 0 before the first
    long long linebase;
    bool crbefore; // the byte before the piece is a CR
    blockmasks m[chunkblocks + 1]; // the last one past the chunk, all 0
    long long before[chunkblocks + 1];
};

// The masks of the block that offset i of the piece lies in. When a chunk
// follows the one before it, linebase moves on by the line feeds of that
// one.
static inline const blockmasks *masksat(blocks *b, size_t i)
{
    size_t k = (i >> 6) - b->first;
    if (k < b->count)
        return &b->m[k];
    b->linebase += b->before[b->count];
    b->first = i >> 6 & ~(size_t)(chunkblocks - 1);
    size_t from = b->first << 6;
    size_t bytes = b->n - from < (size_t)chunkblocks * 64 ? b->n - from : (size_t)chunkblocks * 64;
    // The bytes two chunks ahead are asked of the memory now, while this
    // chunk's tokens are walked: offsets past the piece are never formed.
    size_t ahead = from + 2 * (size_t)chunkblocks * 64;
    for (size_t at = ahead; at < b->n && at < ahead + (size_t)chunkblocks * 64; at += 64)
        __builtin_prefetch(b->piece + at);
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
    b->before[0] = 0;
    for (size_t at = 0; at < b->count; at++)
        b->before[at + 1] = b->before[at] + b->m[at].linecount;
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

// The line feeds before offset x of the piece in the chunk that is here; x
// lies in it or at its end.
static inline long long linesbefore(const blocks *b, size_t x)
{
    size_t k = (x >> 6) - b->first;
    unsigned at = x & 63;
    long long n = b->before[k];
    if (at != 0)
        n += bitcount(b->m[k].lines & ((1ull << at) - 1));
    return n;
}

// The line at offset x of the piece, which lies in the chunk that is here,
// at its end, or, where a string that went on into it is left to the steps
// of the plain loop, before it.
static long long lineat(const blocks *b, size_t x)
{
    size_t start = b->first << 6;
    if (x >= start)
        return b->linebase + linesbefore(b, x);
    long long line = b->linebase;
    for (; x < start; x++) {
        unsigned char c = b->piece[x];
        bool cr = x > 0 ? b->piece[x - 1] == '\r' : b->crbefore;
        line -= c == '\n' ? !cr : c == '\r';
    }
    return line;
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

// The bits of a block above bit at, at from 0 to 63.
static inline unsigned long long above(size_t at)
{
    return ~1ull << at;
}

// No offset: the token loop is not in a string.
static const size_t nowhere = ~(size_t)0;

// What the token loop carries from block to block, as the masks tell it
// when every string is taken to end at the next quote: a backslash in a
// string, which could make that wrong, sends the loop back to the string's
// opening quote before it takes anything after it.
struct tokencarry {
    bool instring;              // the last block read ends in a string
    bool inword;                // it ends in a number or a word
    unsigned long long notpath; // its bytes of strings' text that are not
                                // path characters
    unsigned long long strange; // its bytes of strings' text that are
                                // backslashes or control characters
    size_t bad;                 // the first backslash or control character
                                // met in a string, or nowhere
};

// Reads the block at offset base of the piece, its bytes from offset from
// to the end of the piece, and gives its tokens: the quotes, the
// punctuation outside strings and the first byte of each number or word.
static inline __attribute__((always_inline)) unsigned long long tokenload(blocks *f, size_t base, size_t from, tokencarry *k)
{
    const blockmasks *m = masksat(f, base);
    unsigned long long keep = ~0ull << (from - base);
    if (f->n - base < 64)
        keep &= (1ull << (f->n - base)) - 1;
    unsigned long long quotes = m->quote & keep;
    // From each opening quote up to the byte before its closing one: the
    // running XOR of the block's quotes, turned over where the block starts
    // in a string, or where an odd number of quotes stand before from.
    bool flip = k->instring;
    if (from > base)
        flip ^= (m->inquote >> (from - base - 1) & 1) != 0;
    unsigned long long inside = (m->inquote ^ (flip ? ~0ull : 0)) & keep;
    unsigned long long text = inside & ~quotes;
    unsigned long long word = ~(m->white | m->punct | m->quote | inside) & keep;
    unsigned long long strange = m->strange & text;
    if (strange != 0 && k->bad == nowhere)
        k->bad = base + (size_t)__builtin_ctzll(strange);
    unsigned long long tokens = quotes | (m->punct & ~inside & keep)
        | (word & ~(word << 1 | (k->inword ? 1ull : 0)));
    k->notpath = ~m->path & text;
    k->strange = strange;
    k->instring = (inside >> 63) != 0;
    k->inword = (word >> 63) != 0;
    return tokens;
}

// Tells whether c can follow a number or a word: white space, punctuation
// or a quote, which the grammar then takes as the next token.
static inline bool wordend(unsigned char c)
{
    return white(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}'
        || c == '"';
}

// The next token of the piece after the ones taken, from tokens, the ones
// not yet taken of the block at base, moving on to the next blocks; n at
// the end of the piece.
static inline size_t nexttoken(blocks *f, tokencarry *k, size_t *base, unsigned long long *tokens)
{
    while (*tokens == 0) {
        *base += 64;
        if (*base >= f->n)
            return f->n;
        *tokens = tokenload(f, *base, *base, k);
    }
    size_t t = *base + (size_t)__builtin_ctzll(*tokens);
    *tokens &= *tokens - 1;
    return t;
}

// Tells whether the bytes from offset from to offset to of the piece, the
// text of a string that the masks end at to, hold no control character and
// only escapes that the game takes (see stringbyte), none of them of a
// quote: the masks' quotes are then the string's own, and the steps of the
// plain loop would find nothing in it.
static bool escapesonly(const unsigned char *p, size_t from, size_t to)
{
    static const char taken[] = "\\/bfnrt'\n";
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

// The closing quote of the string that opens at offset open, the next token;
// with look, its text must be path characters alone but for one byte at
// most, whose offset is put in *odd (left alone where there is none); with
// escapes, its text is not looked at, and may hold escapes. nowhere where
// the string cannot be taken whole here: it goes on past the piece, or
// holds a control character, a backslash (but escapes that escapesonly
// takes) or, with look, two bytes that are not path characters. The string
// may go on into the next chunk of masks.
static inline __attribute__((always_inline)) size_t closequote(blocks *f, tokencarry *k, size_t *base, unsigned long long *tokens,
                                size_t open, bool look, bool escapes, size_t *odd)
{
    while (*tokens == 0) {
        size_t next = *base + 64;
        if (next >= f->n)
            return nowhere;
        unsigned long long early = k->notpath & (open >= *base ? above(open - *base) : ~0ull);
        if (look && early != 0) {
            // Mostly one byte, the colon of a namespace.
            if (*odd != nowhere || (early & (early - 1)) != 0)
                return nowhere;
            *odd = *base + (size_t)__builtin_ctzll(early);
        }
        *base = next;
        *tokens = tokenload(f, next, next, k);
    }
    size_t t = *base + (size_t)__builtin_ctzll(*tokens);
    *tokens &= *tokens - 1;
    if (k->bad < t) {
        if (!escapes || !escapesonly(f->piece, k->bad, t))
            return nowhere;
        // The next backslash or control character in a string, past this one.
        unsigned long long later = k->strange & above(t - *base);
        k->bad = later != 0 ? *base + (size_t)__builtin_ctzll(later) : nowhere;
    }
    // Most blocks hold no string text outside the name set: no range work.
    if (look && k->notpath != 0) {
        unsigned long long here = k->notpath & ((1ull << (t - *base)) - 1);
        if (open >= *base)
            here &= above(open - *base);
        if (here != 0) {
            if (*odd != nowhere || (here & (here - 1)) != 0)
                return nowhere;
            *odd = *base + (size_t)__builtin_ctzll(here);
        }
    }
    return t;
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
static __attribute__((noinline)) void keynull(listscan *s, lastkey *key, long long line)
{
    key->waiting = false;
    ruletwice(s, key->hash, key->text, keptof(key->length), key->length > (size_t)textmax,
              key->line, valuenull, line);
}

// The same, out of the way of the token loop, where a problem is found
// after the key: the key is handed over by value, so that the loop keeps
// its own in registers.
static __attribute__((noinline)) void keyfound(listscan *s, lastkey key)
{
    keytwice(s, &key);
}

static inline void keyflush(listscan *s, lastkey *key)
{
    keyfound(s, *key);
    key->waiting = false;
}

// Acts on what rules.h gave for the token at offset t, as ruleat does: a
// problem after the key whose look-up waits, whose own problem stands
// before it.
static inline __attribute__((always_inline)) void hotat(listscan *s, const blocks *f, lastkey *key, int what, size_t t,
                         const char *text, size_t length)
{
    if (!(what & noteline) && key->waiting)
        keyflush(s, key);
    ruleat(s, what, lineat(f, t), text, keptof(length), length > (size_t)textmax);
}

// Acts on what rules.h gave where a container closed, as ruleclosed does.
static inline __attribute__((always_inline)) void hotclosed(listscan *s, lastkey *key, int what)
{
    if (key->waiting)
        keyflush(s, key);
    ruleclosed(s, what);
}

// The first 4 bytes of a word, as memcpy reads them.
static inline unsigned wordof(const char *word)
{
    unsigned w;
    memcpy(&w, word, 4);
    return w;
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
    if (at == '-' || digitbyte(at))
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

// The string value whose opening quote is at offset t, the next token,
// taken whole and handed to rules.h, at level gdepth: the offset past its
// closing quote, or nowhere where the steps of the plain loop must take it,
// and nothing was handed on.
static inline __attribute__((always_inline)) size_t hotstring(
    listscan *s, blocks *f, tokencarry *carry, size_t *base, unsigned long long *tokens,
    rulestate *r, long long gdepth, long long depth, size_t t, lastkey *key)
{
    size_t odd = nowhere;
    bool sound = soundvalue(r, gdepth);
    size_t end = closequote(f, carry, base, tokens, t, depth == 1 || sound,
                            depth != 1 && !textvalue(r, gdepth), &odd);
    if (end == nowhere
        || (odd != nowhere && !(sound && nameloads(s, f->piece + t + 1, end - t - 1, odd - t - 1))))
        return nowhere;
    int what = rulevalue(s, r, gdepth, stringvalue);
    if (what != 0)
        hotat(s, f, key, what, t, key->text, key->length);
    if (r->check != nocheck) {
        const char *text = reinterpret_cast<const char *>(f->piece) + t + 1;
        size_t k = end - t - 1;
        // Path characters, and a namespace's colon, where it is a sound
        // name: it plays nothing that the entry named as the name plays,
        // which the plain loop reads.
        what = rulestring(s, r, gdepth, text, keptof(k), k > (size_t)textmax,
                          endsogg(text + k, (long long)k), playsnone);
        if (what != 0)
            hotat(s, f, key, what, t, text, k);
    }
    return end + 1;
}

// The number or word whose first byte is at offset t, the next token, taken
// whole and handed to rules.h, at level gdepth: false where the steps of the
// plain loop must take it, and nothing was handed on.
static inline __attribute__((always_inline)) bool hotscalar(listscan *s, blocks *f, rulestate *r,
                                                            long long gdepth, size_t t,
                                                            lastkey *key)
{
    const unsigned char *p = f->piece;
    bool simple = false;
    size_t end = scalarend(p, t, f->n, &simple);
    if (end == 0)
        return false;
    unsigned char at = p[t];
    int kind = at == '-' || digitbyte(at) ? numbervalue : (at | 0x20) == 'n' ? nullvalue : boolvalue;
    if (gdepth == 1 && kind == nullvalue && key->waiting)
        keynull(s, key, lineat(f, t));
    int what = rulevalue(s, r, gdepth, kind);
    if (what != 0)
        hotat(s, f, key, what, t, key->text, key->length);
    if (r->check != nocheck) {
        what = rulenumbertext(r, p + t, end - t, simple);
        if (what != 0)
            hotat(s, f, key, what, t, reinterpret_cast<const char *>(p) + t, end - t);
    }
    return true;
}

// The fast path, while the JSON holds and nothing but the next token is
// awaited: the grammar's state in local variables, what is expected next
// and whether in an object or an array told by where the code stands (the
// kind of container is looked up only where one closes), and a token at a
// time, taken from the masks: white space is never looked at, a string is
// taken whole, and punctuation, numbers, words, objects and arrays as the
// grammar takes them, each handed to rules.h as the steps of the plain loop
// hand it. It returns where it stopped: at the end of the piece, or at a
// byte that must take the steps of the plain loop (the opening quote of a
// string it cannot take whole, anything the grammar refuses, the brace that
// closes the object, the byte after a string that equals the name). What it
// does for each byte is what those steps would do.
static __attribute__((noinline)) size_t hotrun(listscan *s, blocks *f, size_t i)
{
    const unsigned char *p = f->piece;
    const char *c = reinterpret_cast<const char *>(p);
    size_t n = f->n;
    int expect = s->expect;
    long long gdepth = s->gdepth, depth = s->depth;
    rulestate r = s->walk;
    // A key the steps of the plain loop read, whose look-up waits.
    lastkey key = {s->text, s->cut ? (size_t)textmax + 1 : (size_t)s->kept, s->keywaithash,
                   s->keyline, s->keywait};
    s->keywait = false;
    tokencarry carry;
    carry.instring = false;
    carry.inword = false;
    carry.bad = nowhere;
    size_t base = i & ~(size_t)63;
    unsigned long long tokens = tokenload(f, base, i, &carry);
    f->linebase = s->line - linesbefore(f, i);
    size_t t = n; // the token at hand
    unsigned char at = 0;
    int what = 0;
    // Where the sound object that rules.h asked the line of begins, while
    // that line is not yet worked out: most are never needed.
    size_t elementat = nowhere;
    switch (expect) {
    case xkeyorclose:
        goto keyorclose;
    case xkey:
        goto key;
    case xcolon:
        goto colon;
    case xvalue:
        if (objectat(s, gdepth - 1))
            goto objectvalue;
        goto arrayvalue;
    case xvalueorclose:
        goto valueorclose;
    case xnext:
        if (objectat(s, gdepth - 1))
            goto objectnext;
        goto arraynext;
    default:
        goto out;
    }

keyorclose:
    expect = xkeyorclose;
    t = nexttoken(f, &carry, &base, &tokens);
    if (t == n)
        goto out;
    at = p[t];
    if (at == '}')
        goto closeobject;
    if (at != '"')
        goto out;
    goto keystring;

key:
    expect = xkey;
    t = nexttoken(f, &carry, &base, &tokens);
    if (t == n || p[t] != '"')
        goto out;

keystring: {
    size_t odd = nowhere;
    size_t end = closequote(f, &carry, &base, &tokens, t, depth == 1, false, &odd);
    if (end == nowhere || odd != nowhere)
        goto out;
    const char *text = c + t + 1;
    size_t k = end - t - 1;
    expect = xcolon;
    if (gdepth == 1) {
        if (key.waiting)
            keytwice(s, &key);
        key.hash = keyhash(mix(0, p + t + 1, k), (long long)k);
        key.text = text;
        key.length = k;
        key.line = f->linebase + linesbefore(f, end);
        __builtin_prefetch(&s->marks[key.hash & (keyslots - 8)]);
        key.waiting = true;
        bool named = isname(s, text, k);
        ruletopkey(s, named);
        t = end + 1;
        if (named) {
            s->candidate = true;
            goto out;
        }
    } else {
        rulekey(s, &r, gdepth, text, k);
        t = end + 1;
    }
}

colon:
    expect = xcolon;
    t = nexttoken(f, &carry, &base, &tokens);
    if (t == n || p[t] != ':')
        goto out;

objectvalue:
    // A member's value, after its colon.
    expect = xvalue;
    t = nexttoken(f, &carry, &base, &tokens);
    if (t == n)
        goto out;
    at = p[t];
    if (at == '"') {
        size_t past = hotstring(s, f, &carry, &base, &tokens, &r, gdepth, depth, t, &key);
        if (past == nowhere)
            goto out;
        expect = xnext;
        size_t open = t;
        t = past;
        if (depth == 1 && isname(s, c + open + 1, past - open - 2)) {
            s->candidate = true;
            goto out;
        }
        goto objectnext;
    }
    if (at == '{')
        goto openobject;
    if (at == '[')
        goto openarray;
    if (!hotscalar(s, f, &r, gdepth, t, &key))
        goto out;

objectnext:
    expect = xnext;
    t = nexttoken(f, &carry, &base, &tokens);
    if (t == n)
        goto out;
    at = p[t];
    if (at == ',')
        goto key;
    if (at != '}')
        goto out;

closeobject:
    if (depth == 1)
        goto out;
    what = ruleclose(s, &r, gdepth);
    if (what != 0) {
        if (elementat != nowhere)
            ruleat(s, noteline, lineat(f, elementat), nullptr, 0, false);
        hotclosed(s, &key, what);
    }
    gdepth--;
    depth--;
    if (objectat(s, gdepth - 1))
        goto objectnext;
    goto arraynext;

valueorclose:
    expect = xvalueorclose;
    t = nexttoken(f, &carry, &base, &tokens);
    if (t == n)
        goto out;
    at = p[t];
    if (at == ']')
        goto closearray;
    goto arrayvaluestart;

arrayvalue:
    // An element, after a comma.
    expect = xvalue;
    t = nexttoken(f, &carry, &base, &tokens);
    if (t == n)
        goto out;
    at = p[t];

arrayvaluestart:
    if (at == '"') {
        size_t past = hotstring(s, f, &carry, &base, &tokens, &r, gdepth, depth, t, &key);
        if (past == nowhere)
            goto out;
        expect = xnext;
        size_t open = t;
        t = past;
        if (depth == 1 && isname(s, c + open + 1, past - open - 2)) {
            s->candidate = true;
            goto out;
        }
        goto arraynext;
    }
    if (at == '{')
        goto openobject;
    if (at == '[')
        goto openarray;
    if (!hotscalar(s, f, &r, gdepth, t, &key))
        goto out;

arraynext:
    expect = xnext;
    t = nexttoken(f, &carry, &base, &tokens);
    if (t == n)
        goto out;
    at = p[t];
    if (at == ',')
        goto arrayvalue;
    if (at != ']')
        goto out;

closearray:
    what = ruleclose(s, &r, gdepth);
    if (what != 0)
        hotclosed(s, &key, what);
    gdepth--;
    if (objectat(s, gdepth - 1))
        goto objectnext;
    goto arraynext;

openobject:
    if (gdepth == levels)
        goto out;
    what = rulevalue(s, &r, gdepth, objectvalue);
    if (what == noteline)
        elementat = t;
    else if (what != 0)
        hotat(s, f, &key, what, t, key.text, key.length);
    setlevel(s, gdepth++, true);
    depth++;
    goto keyorclose;

openarray:
    if (gdepth == levels)
        goto out;
    what = rulevalue(s, &r, gdepth, arrayvalue);
    if (what != 0)
        hotat(s, f, &key, what, t, key.text, key.length);
    setlevel(s, gdepth++, false);
    goto valueorclose;

out:
    // A top-level key whose value is still to come waits for it.
    if (key.waiting && gdepth == 1 && (expect == xcolon || expect == xvalue)) {
        s->keywait = true;
        s->keywaithash = key.hash;
        s->keyline = key.line;
    } else if (key.waiting)
        keytwice(s, &key);
    if (elementat != nowhere && r.inelement)
        ruleat(s, noteline, lineat(f, elementat), nullptr, 0, false);
    // A top-level key whose value the steps of the plain loop or the next
    // piece will read: its text is kept, as those steps keep it.
    if (gdepth == 1 && (expect == xcolon || expect == xvalue) && key.text != s->text) {
        s->kept = keptof(key.length);
        s->cut = key.length > (size_t)textmax;
        memcpy(s->text, key.text, s->kept);
    }
    s->expect = expect;
    s->gdepth = gdepth;
    s->depth = depth;
    s->walk = r;
    s->line = lineat(f, t);
    return t;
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
    f.linebase = 0;
    f.crbefore = s->cr;
    f.before[0] = 0;
    size_t i = 0;
    while (i < n) {
        if (hot(s)) {
            i = hotrun(s, &f, i);
            if (i == n)
                break;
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
            step(s, p[i++]);
        }
    }
    if (n > 0)
        s->cr = p[n - 1] == '\r';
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
