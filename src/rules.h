// What the game makes of a sound list's JSON: the one place that knows it.
// The scan (the plain loop and the fast path alike) finds the tokens and
// hands them here as it meets them: the keys and values at each level, the
// text of the strings it keeps, numbers, and where objects and arrays close.
// This layer tells which top-level value is an entry, which of its fields
// are read, which array holds its sounds and which object is a sound; it
// counts the problems the game refuses the whole file for (characters of
// sound names, top-level keys that stand twice but after null, values of the
// wrong kind), those it stops loading the entries at (characters of keys,
// entries that are null) and the sound names that play nothing, and tells
// what the entry named as the name about to be added plays. It works on
// what rulestate.h declares, and knows nothing else of the scan. Inline, for
// the fast path's speed; what is seldom needed is in rules.cpp.
#ifndef RULES_H
#define RULES_H

#include <cstddef>
#include <cstring>

#include "rulestate.h"

// The number of the first problem let go before any was.
const long long nolet = 0x7FFFFFFFFFFFFFFFll;

// Counts a problem, and keeps it to show if it is among the first of its
// group found (see listrules' shown), with the text that goes with it
// (length bytes kept, cut if it was longer). A problem of a field, held
// until its entry or sound object closes, counts as found where it was held.
void report(listrules *s, problemkind kind, long long line, const char *text, int length,
            bool cut);

// Counts a problem of a followed file sound, of kind and what (see
// problem), as report does: the problem kept to show, for the caller to
// fill in, or null.
problem *reportsound(listrules *s, problemkind kind, int what, long long line, const char *text,
                     int length);

// One word of 8 bytes of a key's text mixed into its hash h.
inline unsigned long long mixword(unsigned long long h, unsigned long long w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ h >> 29;
}

// The hash of a key's text mixes 8 bytes at a time, the last ones filled
// out with zeros, then its length: one multiply and one shift for each 8.
// However the text comes in, in one run or in pieces kept 32 bytes at a
// time, the hash is the same. Where n is 8 or more, the last ones are read
// as the last 8 bytes, shifted down: the same word on a processor that keeps
// the low byte first, as every one with the fast path does.
inline unsigned long long mix(unsigned long long h, const unsigned char *p, size_t n)
{
    unsigned long long w = 0;
    if (n < 8) {
        if (n == 0)
            return h;
        for (size_t k = 0; k < n; k++)
            w |= (unsigned long long)p[k] << (8 * k);
        return mixword(h, w);
    }
    size_t i = 0;
    for (; n - i > 8; i += 8) {
        memcpy(&w, p + i, 8);
        h = mixword(h, w);
    }
    // The last 1 to 8 bytes, as the last 8 of the text shifted down.
    memcpy(&w, p + n - 8, 8);
    return mixword(h, w >> (8 * (8 - (n - i))));
}

// The hash of a top-level key: the hash of its text mixed with its length.
// It tells where the key is looked for in the table of keys.
inline unsigned long long keyhash(unsigned long long h, long long length)
{
    h ^= (unsigned long long)length;
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 29;
    return h;
}

// The first slot of the group of the table of keys where a key hash is
// looked for first, told by its low 32 bits.
inline unsigned keygroup(unsigned long long h)
{
    return (unsigned)((h & 0xFFFFFFFFull) * keygroups >> 32) * 8;
}

// The mark of a key hash in the table of keys, its top 7 bits: never 0.
inline unsigned char markof(unsigned long long h)
{
    return (unsigned char)(h >> 57 | 0x80);
}

// What a slot of the table of keys holds of a key hash beside its mark:
// the 55 bits below those, in 7 bytes, the lowest bit left for whether
// every value of the key so far was null (nullbit).
inline unsigned long long slotof(unsigned long long h)
{
    return h >> 1 & 0xFFFFFFFFFFFFFEull;
}

const unsigned long long nullbit = 1;

// What slot at of the table of keys holds, as slotof gives it.
inline unsigned long long slotat(const listrules *s, unsigned at)
{
    unsigned long long v = 0;
    memcpy(&v, s->slots + 7 * at, 7);
    if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        v = __builtin_bswap64(v);
    return v;
}

// Keeps the 7 bytes of a key hash that slotof gives in slot at, the lowest
// first.
inline void slotput(listrules *s, unsigned at, unsigned long long v)
{
    if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        v = __builtin_bswap64(v);
    memcpy(s->slots + 7 * at, &v, 7);
}

// The 8 marks of the table of keys from slot at, a multiple of 8, the first
// in the low byte.
inline unsigned long long marksat(const listrules *s, unsigned at)
{
    unsigned long long v;
    memcpy(&v, s->marks + at, 8);
    if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        v = __builtin_bswap64(v);
    return v;
}

// The bytes of v that are 0, each told by its top bit. Above the lowest
// such byte, a byte of 1 may be told as well: the lowest is always right.
inline unsigned long long zerobytes(unsigned long long v)
{
    return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}

// What remember tells of a key.
enum { keynew, keyagain, keyafternull };

// Remembers a top-level key by its key hash, and whether its value is null
// (isnull): keynew if it was not there, keyafternull if it was and every
// value it had was null, else keyagain. A key that was there with null
// values alone is marked as one no longer where its value now is not.
// 62 bits of the hash are kept and compared: two keys that differ are taken
// as one about once in 2^62 pairs. The marks are looked at 8 slots at a
// time, compared all at once; a slot's 7 bytes are looked at only where its
// mark agrees, so that a key that is new mostly reads one group of marks,
// an eighth of the table's memory. A key goes in the first empty slot from
// its group on, and none is ever taken out: a group with an empty slot ends
// the look-up.
inline __attribute__((always_inline)) int remember(listrules *s, unsigned long long h, bool isnull)
{
    unsigned char mark = markof(h);
    unsigned long long marks = 0x0101010101010101ull * mark;
    for (unsigned at = keygroup(h);; at = at + 8 == keyslots ? 0 : at + 8) {
        unsigned long long group = marksat(s, at);
        for (unsigned long long same = zerobytes(group ^ marks); same != 0; same &= same - 1) {
            unsigned slot = at + (unsigned)__builtin_ctzll(same) / 8;
            if (s->marks[slot] != mark)
                continue;
            unsigned long long v = slotat(s, slot);
            if ((v & ~nullbit) != slotof(h))
                continue;
            if (!(v & nullbit))
                return keyagain;
            if (!isnull)
                slotput(s, slot, v & ~nullbit);
            return keyafternull;
        }
        unsigned long long empty = zerobytes(group);
        if (empty != 0) {
            if (s->keys < keysremembered) {
                unsigned slot = at + (unsigned)__builtin_ctzll(empty) / 8;
                slotput(s, slot, slotof(h) | (isnull ? nullbit : 0));
                s->marks[slot] = mark;
                s->keys++;
            }
            return keynew;
        }
    }
}

// The characters of a top-level key, the next n decoded bytes of it at p
// (paths: all of them a-z 0-9 / . _ -): s->bad where the game cannot load
// one.
inline void keychars(listrules *s, const unsigned char *p, size_t n, bool paths)
{
    if (!paths)
        for (size_t i = 0; i < n; i++)
            if (!pathbyte(p[i]))
                s->bad = true;
}

// The characters of a sound name, [namespace:]path with no / in the
// namespace, the next n decoded bytes of it at p, as keychars: s->colon and
// s->slash tell where the name stands.
inline void namechars(listrules *s, const unsigned char *p, size_t n, bool paths)
{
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

// What is known of the value of a top-level key when it is looked up.
enum { valuenotnull, valuenull, valueunknown };

// Counts an entry given as null, its key (kept bytes, cut if longer) of
// hash h, on line, and keeps it to show among the first.
void nullat(listrules *s, unsigned long long h, long long line, const char *text, int kept,
            bool cut);

// Takes back the entry given as null of the key of hash h: the key stands
// again with a value, which the game takes in its place.
void takeback(listrules *s, unsigned long long h);

// A top-level key with the key hash h, whose text (kept bytes, cut if
// longer) begins on line, its value being value (valuenotnull...), which
// begins on valueline: reported if it stands twice, but where its values
// before were null alone, as the game takes them; an entry that is null,
// where the key is new, is reported, and taken back where a value follows.
inline __attribute__((always_inline)) void ruletwice(listrules *s, unsigned long long h,
                                                     const char *text, int kept, bool cut,
                                                     long long line, int value,
                                                     long long valueline)
{
    int found = remember(s, h, value != valuenotnull);
    if (found == keyagain) {
        s->twices++;
        report(s, twice, line, text, kept, cut);
    } else if (found == keynew) {
        if (value == valuenull)
            nullat(s, h, valueline, text, kept, cut);
    } else if (value == valuenotnull)
        takeback(s, h);
}

// A top-level key: the entry that follows it is the one named as the name
// about to be added, or not.
inline __attribute__((always_inline)) void ruletopkey(listrules *s, bool isname)
{
    s->rules.present = isname;
}

// What a key at level (the objects and arrays open, the list's own object
// being 1) names, as far as the game reads it.
enum fieldname {
    nofield,
    soundsfield,   // an entry's "sounds"
    replacefield,  // an entry's "replace"
    subtitlefield, // an entry's "subtitle"
    namefield,     // a sound's "name"
    typefield,     // a sound's "type"
    volumefield,   // a sound's "volume"
    pitchfield,    // a sound's "pitch"
    weightfield,   // a sound's "weight"
    distancefield, // a sound's "attenuation_distance"
    streamfield,   // a sound's "stream"
    preloadfield,  // a sound's "preload"
};

// The text of each field, as its key and its problems show it.
inline constexpr const char *fieldwords[] = {
    "", "sounds", "replace", "subtitle", "name", "type", "volume", "pitch", "weight",
    "attenuation_distance", "stream", "preload",
};

// Tells whether the text of a key at level is looked at, as a field of an
// entry or of a sound.
inline __attribute__((always_inline)) bool fieldlevel(const rulestate *r, long long level)
{
    return level == 2 || (level == 4 && r->inelement);
}

// The first 8 bytes of a key's text of k bytes and its closing quote, as
// one word, the first in the low byte, the bytes after the quote 0: what a
// field is told by.
inline unsigned long long keyword(const char *text, size_t k)
{
    unsigned long long w = 0;
    for (size_t i = 0; i < k && i < 8; i++)
        w |= (unsigned long long)(unsigned char)text[i] << (8 * i);
    if (k < 8)
        w |= (unsigned long long)'"' << (8 * k);
    return w;
}

// The same, where the piece holds 8 bytes from text, the key's closing
// quote among them or after them: one load, the bytes after the quote left
// as they come (only a field's own bytes are compared, fieldmaskof).
inline unsigned long long keyword8(const char *text)
{
    unsigned long long w;
    memcpy(&w, text, 8);
    if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
        w = __builtin_bswap64(w);
    return w;
}

// The length of a field's name.
inline constexpr size_t fieldlength(const char *f)
{
    size_t n = 0;
    while (f[n] != 0)
        n++;
    return n;
}

// The word of a field's name, with its closing quote where it is shorter
// than 8 bytes.
inline constexpr unsigned long long fieldwordof(const char *f)
{
    unsigned long long w = 0;
    size_t n = fieldlength(f);
    for (size_t i = 0; i < 8 && i <= n; i++)
        w |= (unsigned long long)(unsigned char)(i < n ? f[i] : '"') << (8 * i);
    return w;
}

// The bytes of a key's word that are compared with that word.
inline constexpr unsigned long long fieldmaskof(const char *f)
{
    size_t n = fieldlength(f);
    return n >= 7 ? ~0ull : ~(~0ull << (8 * (n + 1)));
}

inline constexpr unsigned long long fieldwordsof[fieldsread] = {
    fieldwordof(fieldwords[0]), fieldwordof(fieldwords[1]), fieldwordof(fieldwords[2]),
    fieldwordof(fieldwords[3]), fieldwordof(fieldwords[4]), fieldwordof(fieldwords[5]),
    fieldwordof(fieldwords[6]), fieldwordof(fieldwords[7]), fieldwordof(fieldwords[8]),
    fieldwordof(fieldwords[9]), fieldwordof(fieldwords[10]), fieldwordof(fieldwords[11]),
};

inline constexpr unsigned long long fieldmasks[fieldsread] = {
    fieldmaskof(fieldwords[0]), fieldmaskof(fieldwords[1]), fieldmaskof(fieldwords[2]),
    fieldmaskof(fieldwords[3]), fieldmaskof(fieldwords[4]), fieldmaskof(fieldwords[5]),
    fieldmaskof(fieldwords[6]), fieldmaskof(fieldwords[7]), fieldmaskof(fieldwords[8]),
    fieldmaskof(fieldwords[9]), fieldmaskof(fieldwords[10]), fieldmaskof(fieldwords[11]),
};

inline constexpr size_t fieldlengths[fieldsread] = {
    fieldlength(fieldwords[0]), fieldlength(fieldwords[1]), fieldlength(fieldwords[2]),
    fieldlength(fieldwords[3]), fieldlength(fieldwords[4]), fieldlength(fieldwords[5]),
    fieldlength(fieldwords[6]), fieldlength(fieldwords[7]), fieldlength(fieldwords[8]),
    fieldlength(fieldwords[9]), fieldlength(fieldwords[10]), fieldlength(fieldwords[11]),
};

// Tells whether a key of k bytes, whose word (keyword) is w and whose text
// is text, is the field f: one compare of its word, and one of its length
// (a decoded key may hold a quote). Its bytes past 8 are compared only
// where it has more (one field does).
inline __attribute__((always_inline)) bool fieldis(unsigned long long w, size_t k,
                                                   const char *text, int f)
{
    if (fieldlengths[f] < 7)
        return (w & fieldmasks[f]) == fieldwordsof[f] && k == fieldlengths[f];
    return w == fieldwordsof[f] && k == fieldlengths[f]
        && (k <= 8 || memcmp(text + 8, fieldwords[distancefield] + 8, k - 8) == 0);
}
static_assert(fieldlength(fieldwords[distancefield]) > 8, "the one field of more than 8 bytes");

// The field of a key at level 2 (an entry's) or 4 (a sound object's), of k
// bytes of text whose word is w; nofield if the game does not read it. The
// fields that lists mostly hold are asked first.
inline __attribute__((always_inline)) int fieldword(long long level, unsigned long long w,
                                                    size_t k, const char *text)
{
    if (level == 2)
        return fieldis(w, k, text, soundsfield) ? soundsfield
            : fieldis(w, k, text, subtitlefield) ? subtitlefield
            : fieldis(w, k, text, replacefield) ? replacefield : nofield;
    return fieldis(w, k, text, namefield) ? namefield
        : fieldis(w, k, text, volumefield) ? volumefield
        : fieldis(w, k, text, pitchfield) ? pitchfield
        : fieldis(w, k, text, weightfield) ? weightfield
        : fieldis(w, k, text, typefield) ? typefield
        : fieldis(w, k, text, streamfield) ? streamfield
        : fieldis(w, k, text, preloadfield) ? preloadfield
        : fieldis(w, k, text, distancefield) ? distancefield : nofield;
}

// Tells whether a key whose first 8 bytes are the word w (keyword8) and
// whose 9th is c is the field f, told by those bytes alone: its name and its
// closing quote (the 9th byte for a name of 8), which no backslash comes
// before. False for the one field of more than 8 bytes.
inline __attribute__((always_inline)) bool fieldhead(unsigned long long w, char c, int f)
{
    if (fieldlengths[f] < 8)
        return (w & fieldmasks[f]) == fieldwordsof[f];
    return fieldlengths[f] == 8 && w == fieldwordsof[f] && c == '"';
}

// The field that a key at level 2 or 4 names, told by its first 8 bytes
// read as one word w and its 9th byte c, where they hold its name and its
// closing quote; nofield where they do not tell it (the key may still be
// a field: it is then read whole, fieldword). The fields that lists mostly
// hold are asked first.
inline __attribute__((always_inline)) int fieldknown(long long level, unsigned long long w, char c)
{
    if (level == 2)
        return fieldhead(w, c, soundsfield) ? soundsfield
            : fieldhead(w, c, subtitlefield) ? subtitlefield
            : fieldhead(w, c, replacefield) ? replacefield : nofield;
    return fieldhead(w, c, namefield) ? namefield
        : fieldhead(w, c, volumefield) ? volumefield
        : fieldhead(w, c, pitchfield) ? pitchfield
        : fieldhead(w, c, weightfield) ? weightfield
        : fieldhead(w, c, typefield) ? typefield
        : fieldhead(w, c, streamfield) ? streamfield
        : fieldhead(w, c, preloadfield) ? preloadfield : nofield;
}

// The field of the k bytes of text, a key at level 2 or 4, as fieldword.
inline int fieldof(long long level, const char *text, size_t k)
{
    return fieldword(level, keyword(text, k), k, text);
}

// A key at level 2 or 4 names field f: the value after it is that field's.
inline __attribute__((always_inline)) void rulefield(listrules *s, rulestate *r, int f)
{
    r->field = f;
    if (f == namefield)
        s->rules.hasname = true;
}

// A key at level is read, its text (k bytes) whole: the value after it is
// that field's.
inline void rulekey(listrules *s, rulestate *r, long long level, const char *text, size_t k)
{
    if (fieldlevel(r, level))
        rulefield(s, r, fieldof(level, text, k));
}

// What a value begins with.
enum valuekind { stringvalue, numbervalue, boolvalue, nullvalue, objectvalue, arrayvalue };

// What is done with a string or a number value once it is read whole.
enum valuecheck {
    nocheck,
    soundcheck,    // a sound name: its characters, .ogg, what it plays
    typecheck,     // a sound's "type": "file" or "event"
    positivecheck, // a number more than 0 as a 32-bit float
    weightcheck,   // a number whose integer part is 1 or more, and whose
                   // exponent the game can hold
    distancecheck, // a number whose exponent the game can hold
    namecheck,     // a sound object's "name" given as a number, which the
                   // game takes as its text: its characters, what it plays
};

// What is checked of a number given for field f once it is read whole.
inline constexpr int numbercheckof(int f)
{
    return f == volumefield || f == pitchfield ? positivecheck
        : f == weightfield ? weightcheck
        : f == distancefield ? distancecheck
        : f == namefield ? namecheck : nocheck;
}

// Tells whether a string given for field f is a sound name, and whether its
// text is looked at at all: a sound name, or a "type".
inline constexpr bool soundfield(int f)
{
    return f == namefield;
}

inline constexpr bool textfield(int f)
{
    return f == namefield || f == typefield;
}

// Tells whether a value at level is a sound name where it is a string: an
// element of an entry's "sounds", or the "name" of a sound object (a field
// that only a sound object's key names).
inline __attribute__((always_inline)) bool soundvalue(const rulestate *r, long long level)
{
    return soundfield(r->field) || (level == 3 && r->insounds);
}

// Tells whether the text of a string value at level is looked at: a sound
// name, or a sound's "type".
inline __attribute__((always_inline)) bool textvalue(const rulestate *r, long long level)
{
    return textfield(r->field) || (level == 3 && r->insounds);
}

// What rulevalue and the checks at the end of a value ask of the scan: to
// report a problem at the line where the value begins, or to note that line
// (the beginning of a sound object). The field the problem goes with is
// kept in the low 4 bits, the problem's kind in the 5 above. Where an entry
// or a sound object closes, ruleclose may ask for the problems of its
// fields, held until then (heldentry, heldsound). A file sound is to be
// followed to its file (followit), or a sound object's name is kept for
// that until the object closes (notename).
enum { noteline = 1 << 9, heldentry = 1 << 10, heldsound = 1 << 11, notename = 1 << 12,
       followit = 1 << 13 };
static_assert(gamesound < 32, "a kind in 5 bits");

// The fields of an entry, and of a sound object, whose problems are held,
// as bits of soundrules' heldmask.
enum {
    entrybits = 1 << replacefield | 1 << subtitlefield,
    soundbits = (1 << (preloadfield + 1)) - (1 << namefield),
};
static_assert(preloadfield + 1 == fieldsread, "a bit and a place for each field");

// Another "sounds" of the entry begins: the problems counted since the one
// before began go, but for top-level keys that stand twice, and what the
// entry named as the name plays is read anew.
void soundsagain(listrules *s);

static_assert(fieldsread == 12, "a rule for each field, in rulevalue");

// The rule of field f, of an entry or a sound object, where its value, of
// kind, begins: tells how it is checked once read whole (r->check), and for
// what it is wrong at once, as rulevalue. Where a field stands twice, the
// game reads the last: its problem, held, goes.
template <int f>
inline __attribute__((always_inline)) int fieldrule(listrules *s, rulestate *r, int kind)
{
    r->field = nofield;
    r->check = nocheck;
    if constexpr (f == nofield)
        return 0; // a field the game does not read
    s->rules.heldmask &= ~(1u << f);
    bool list = kind == arrayvalue || kind == objectvalue || kind == nullvalue;
    if constexpr (f == soundsfield) {
        if (s->rules.soundsmark >= 0)
            soundsagain(s);
        s->rules.soundsmark = s->problems - s->twices;
        s->rules.soundsorder = s->order;
        r->insounds = kind == arrayvalue;
        return kind != arrayvalue ? notlist << 4 | soundsfield : 0;
    } else if constexpr (f == replacefield || f == streamfield || f == preloadfield) {
        return list ? notbool << 4 | f : 0;
    } else if constexpr (f == subtitlefield) {
        return list ? nottext << 4 | f : 0;
    } else if constexpr (f == namefield) {
        s->rules.ogg = false;
        s->rules.named = false;
        s->rules.plays = playsnone;
        r->check = kind == stringvalue ? soundcheck : kind == numbervalue ? namecheck : nocheck;
        return list ? nottext << 4 | f : 0;
    } else if constexpr (f == typefield) {
        s->rules.typeword = 3;
        if (kind != stringvalue)
            return badtype << 4 | f;
        r->check = typecheck;
        return 0;
    } else {
        if (kind != numbervalue)
            return notnumber << 4 | f;
        r->check = numbercheckof(f);
        r->checkfield = f;
        return 0;
    }
}

// A value of kind begins at level: tells how it is checked once read whole
// (r->check), and for what it is wrong at once. Gives 0, or what the scan
// hands to ruleat with the line where the value begins. Arrays and objects
// that the game reads go in (r->insounds, r->inelement).
inline __attribute__((always_inline)) int rulevalue(listrules *s, rulestate *r, long long level, int kind)
{
    // Only the keys of entries and of sound objects name fields.
    if (r->field != nofield)
        switch (r->field) {
        case soundsfield:
            return fieldrule<soundsfield>(s, r, kind);
        case replacefield:
            return fieldrule<replacefield>(s, r, kind);
        case subtitlefield:
            return fieldrule<subtitlefield>(s, r, kind);
        case namefield:
            return fieldrule<namefield>(s, r, kind);
        case typefield:
            return fieldrule<typefield>(s, r, kind);
        case volumefield:
            return fieldrule<volumefield>(s, r, kind);
        case pitchfield:
            return fieldrule<pitchfield>(s, r, kind);
        case weightfield:
            return fieldrule<weightfield>(s, r, kind);
        case distancefield:
            return fieldrule<distancefield>(s, r, kind);
        case streamfield:
            return fieldrule<streamfield>(s, r, kind);
        case preloadfield:
            return fieldrule<preloadfield>(s, r, kind);
        default:
            break;
        }
    r->check = nocheck;
    if (level == 3 && r->insounds) {
        if (kind == stringvalue) {
            r->check = soundcheck;
            return 0;
        }
        if (kind != objectvalue)
            return notsound << 4;
        r->inelement = true;
        s->rules.hasname = false;
        s->rules.ogg = false;
        s->rules.named = false;
        s->rules.typeword = 0;
        s->rules.plays = playsnone;
        return noteline;
    }
    if (level == 1) {
        // A null one is told where its key is looked up.
        s->rules.soundsmark = -1;
        return kind != objectvalue && kind != nullvalue ? notobject << 4 : 0;
    }
    return 0;
}

// Acts on what rulevalue or a check gave, the value beginning on line, but
// for the beginning of a sound object and a file sound to be followed
// (followit alone, which the scan hands on to its follow hook with the
// sound's text and line); text (kept bytes, cut if longer) is the top-level
// key for a value that is not an object, the sound name for one that ends
// with .ogg or whose object's name is to be followed.
void rulereport(listrules *s, int what, long long line, const char *text, int kept, bool cut);

// Acts on what rulevalue or a check gave, as rulereport does.
inline __attribute__((always_inline)) void ruleat(listrules *s, int what, long long line, const char *text, int kept, bool cut)
{
    if (what == noteline)
        s->rules.elementline = line;
    else
        rulereport(s, what, line, text, kept, cut);
}

// Tells whether the n bytes of a sound name, the last of them at end, end
// with .ogg.
inline __attribute__((always_inline)) bool endsogg(const char *end, long long n)
{
    return n >= 4 && memcmp(end - 4, ".ogg", 4) == 0;
}

// A string given for field f, whose check fieldrule asked for (a "type",
// or a sound object's name), is read whole, as rulestring.
template <int f>
inline __attribute__((always_inline)) int fieldstring(listrules *s, rulestate *r, const char *text,
                                                      int kept, bool cut, bool ogg, int plays)
{
    r->check = nocheck;
    if constexpr (f == typefield) {
        bool file = !cut && kept == 4 && memcmp(text, "file", 4) == 0;
        bool event = !cut && kept == 5 && memcmp(text, "event", 5) == 0;
        s->rules.typeword = file ? 1 : event ? 2 : 3;
        return file || event ? 0 : badtype << 4 | typefield;
    } else if constexpr (f == namefield) {
        // A sound object's name: the last one counts, with the last "type",
        // when the object closes.
        s->rules.plays = plays;
        s->rules.ogg = ogg;
        if (ogg)
            return noteline | oggname << 4;
        return s->following && !cut ? notename : 0;
    }
    return 0;
}

// A string value that r->check asked for is read whole: its decoded text
// (kept bytes, cut if longer, of length bytes in all; ogg where it ends with
// .ogg; plays what it plays as a sound of the entry named as the name about
// to be added). Gives 0, or what the scan hands to ruleat.
inline __attribute__((always_inline)) int rulestring(listrules *s, rulestate *r, long long level,
                                                     const char *text, int kept, bool cut,
                                                     bool ogg, int plays)
{
    int check = r->check;
    if (check == typecheck)
        return fieldstring<typefield>(s, r, text, kept, cut, ogg, plays);
    if (check == soundcheck && level != 3)
        return fieldstring<namefield>(s, r, text, kept, cut, ogg, plays);
    r->check = nocheck;
    if (check != soundcheck)
        return 0;
    // A name in quotes alone is a file sound.
    if (s->rules.present && s->presentplays == playsnone)
        s->presentplays = plays;
    if (ogg)
        return oggname << 4;
    return s->following && !cut ? followit : 0;
}

// Starts a number.
inline void numberstart(numberread *m)
{
    // The digits kept are read only below m->digits.
    memset(m, 0, offsetof(numberread, first));
}

// The next byte of a valid JSON number.
// The digits of 2^-150, the least number that a 32-bit float does not round
// to 0 when it is exceeded: 0.7006...e-45, a tie that rounds to 0 itself.
inline constexpr char tiny[] = "7006492321624085354618647916449580656401309709382578858785341419448"
                                "95541342930300743319094181060791015625";

inline void numberbyte(numberread *m, unsigned char c)
{
    if (c == '-') {
        if (m->part == 2)
            m->expnegative = true;
        else
            m->negative = true;
        return;
    }
    if (c == '+')
        return;
    if (c == '.') {
        m->part = 1;
        return;
    }
    if (c == 'e' || c == 'E') {
        m->part = 2;
        return;
    }
    int d = c - '0';
    if (m->part == 1)
        m->fraction++;
    if (m->part == 2) {
        // Far past the exponents of any float, and far from overflow.
        if (m->exponent < 1000000000000000ll)
            m->exponent = m->exponent * 10 + d;
        return;
    }
    if (!m->nonzero) {
        if (d == 0) {
            if (m->part == 1)
                m->lead--;
            return;
        }
        m->nonzero = true;
    }
    if (m->part == 0)
        m->lead++;
    if (m->digits < weightkept)
        m->first[m->digits] = (unsigned char)d;
    m->last[m->digits % 32] = (unsigned char)d;
    m->digits++;
    if (m->order != 0)
        return;
    if (m->tieat < (int)sizeof tiny - 1) {
        int t = tiny[m->tieat++] - '0';
        m->order = d > t ? 1 : d < t ? -1 : 0;
    } else if (d != 0)
        m->order = 1;
}


// The integer part of the number read whole (its fraction dropped), taken
// to its low 32 bits as a signed int, as the game reads "weight": at tells
// where the point stands, as in rulenumber. 10^32 is a multiple of 2^32, so
// only the last 32 digits of the integer part count. A number of more than
// weightkept + 32 digits whose exponent moves the point into the middle of
// them is read as if those not kept were 0.
inline int intvalue(const numberread *m, long long at)
{
    unsigned v = 0;
    for (long long i = at > 32 ? at - 32 : 0; i < at; i++) {
        unsigned d = 0;
        if (i >= m->digits)
            d = 0;
        else if (i >= m->digits - 32)
            d = m->last[i % 32];
        else if (i < weightkept)
            d = m->first[i];
        v = v * 10 + d;
    }
    if (m->negative)
        v = 0u - v;
    return (int)v;
}

// Tells whether the game's reading of a whole number holds the number's
// exponent: it reads a number with one as a decimal of a 32-bit exponent
// (the power of 10), and of a 32-bit scale (the digits after the point,
// less that exponent).
inline bool exponentheld(const numberread *m)
{
    const long long low = -2147483648ll, high = 2147483647ll;
    long long e = m->expnegative ? -m->exponent : m->exponent;
    long long scale = m->fraction - e;
    return e >= low && e <= high && scale >= low && scale <= high;
}

// The number m, read whole, that check asked for, of field: gives 0, or
// what the scan hands to ruleat.
inline int numberverdict(int check, int field, const numberread *m)
{
    if ((check == weightcheck || check == distancecheck) && !exponentheld(m))
        return bigexponent << 4 | field;
    if (check == distancecheck)
        return 0;
    // The number is 0.DDD... times 10 to the power of at, DDD its digits from
    // the first that is not 0.
    long long at = m->lead + (m->expnegative ? -m->exponent : m->exponent);
    if (check == positivecheck) {
        bool positive = !m->negative && m->nonzero && (at > -45 || (at == -45 && m->order > 0));
        return positive ? 0 : notpositive << 4 | field;
    }
    if (check == weightcheck)
        return intvalue(m, at) >= 1 ? 0 : smallweight << 4 | weightfield;
    return 0;
}

// The number is read whole: gives 0, or what the scan hands to ruleat.
inline __attribute__((always_inline)) int rulenumber(rulestate *r, const numberread *m)
{
    int check = r->check;
    r->check = nocheck;
    return numberverdict(check, r->checkfield, m);
}

// Tells whether the byte c of a number's text is one that no sound name
// the game loads holds: of a number's bytes, E and +.
inline bool numbernotname(unsigned char c)
{
    return c == 'E' || c == '+';
}

// A sound object's "name" given as a number is read whole, bad where its
// text holds such a byte. Gives 0, or what the scan hands to ruleat with
// that text.
inline int rulenamenumber(bool bad)
{
    return bad ? badtext << 4 | namefield : 0;
}

// A number whose check is check (of r->checkfield), read whole, as
// rulenumbertext.
template <int check>
inline __attribute__((always_inline)) int numbertext(rulestate *r, const unsigned char *p, size_t n,
                                                     bool simple)
{
    r->check = nocheck;
    if constexpr (check == namecheck) {
        bool bad = false;
        for (size_t i = 0; i < n; i++)
            bad |= numbernotname(p[i]);
        return rulenamenumber(bad);
    }
    if (simple && check == positivecheck) {
        // At least 10^-31 where a digit is not 0, far above the least float:
        // past a leading 0 stands nothing, or a point.
        size_t i = p[0] == '0' ? 2 : 0;
        while (i < n && p[i] == '0')
            i++;
        return i < n ? 0 : notpositive << 4 | r->checkfield;
    }
    if (simple && check == distancecheck)
        return 0;
    if (simple && check == weightcheck) {
        // At most 32 digits before the point: their value wraps to 32 bits
        // as the game's does.
        unsigned v = 0;
        for (size_t i = 0; i < n && p[i] != '.'; i++)
            v = v * 10 + (unsigned)(p[i] - '0');
        return (int)v >= 1 ? 0 : smallweight << 4 | weightfield;
    }
    numberread m;
    numberstart(&m);
    for (size_t i = 0; i < n; i++)
        numberbyte(&m, p[i]);
    return numberverdict(check, r->checkfield, &m);
}

// A number that r->check asked for, read whole: the n bytes at p, at most
// 32; simple where it has neither a sign nor an exponent, as most have, and
// its digits tell at once.
inline __attribute__((always_inline)) int rulenumbertext(rulestate *r, const unsigned char *p, size_t n, bool simple)
{
    switch (r->check) {
    case namecheck:
        return numbertext<namecheck>(r, p, n, simple);
    case positivecheck:
        return numbertext<positivecheck>(r, p, n, simple);
    case weightcheck:
        return numbertext<weightcheck>(r, p, n, simple);
    case distancecheck:
        return numbertext<distancecheck>(r, p, n, simple);
    default:
        r->check = nocheck;
        return 0;
    }
}

// An object or an array at level closes. Gives 0, or what the scan hands to
// ruleat with the line the closing sound object began on, which is kept.
inline __attribute__((always_inline)) int ruleclose(listrules *s, rulestate *r, long long level)
{
    if (level == 2) {
        s->rules.present = false;
        return s->rules.heldmask & entrybits ? heldentry : 0;
    }
    if (level == 3)
        r->insounds = false;
    if (level != 4 || !r->inelement)
        return 0;
    r->inelement = false;
    int held = s->rules.heldmask & soundbits ? heldsound : 0;
    bool file = s->rules.typeword <= 1;
    if (!s->rules.hasname)
        return held | noname << 4;
    if (s->rules.present && file && s->presentplays == playsnone)
        s->presentplays = s->rules.plays;
    if (s->rules.ogg && file)
        return held | oggname << 4;
    if (file && s->rules.named)
        return held | followit;
    return held;
}

// Acts on what ruleclose gave: the problems held for the fields of what
// closed, field by field, then its own. True where the sound object that
// closed is a file sound to be followed: the scan hands its name
// (rules.nametext, namekept bytes) and its line (rules.nameline) on.
bool ruleclosed(listrules *s, int what);

// Holds a problem of kind for field, on line, in place of any that an
// earlier copy of that field had; text (kept bytes, cut if longer) is the
// sound name of a name's characters, which is shown in place of the field.
void hold(listrules *s, int field, problemkind kind, long long line, const char *text, int kept,
          bool cut);

// Tells what a sound name plays, as a sound of the entry named as the name
// about to be added: the byte c is the next of its decoded text. Only asked
// for in that entry.
void playsbyte(listrules *s, unsigned char c);

// What the sound name whose bytes playsbyte was given plays.
int playsof(const listrules *s);

// Starts that check for a sound name.
inline void playsstart(listrules *s)
{
    s->rules.pcolon = false;
    s->rules.pname = 0;
    s->rules.pns = 0;
    s->rules.pgame = 0;
    s->rules.prefix = 0;
}

#endif
