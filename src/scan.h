// The scan of the sound list: reads the text after the list's opening brace,
// piece by piece as it is copied, and tells what the list holds. Its
// structure (where the object closes, what stands after it, NUL bytes), the
// name about to be added standing as a key already and what that entry
// plays, and what the game would refuse the whole file for or stop loading
// it at (JSON that is not valid, as the game's reader takes JSON, and what
// rules.h tells of the entries). One plain loop reads a byte at a time and
// is the reference; a fast path indexes the tokens of a batch of the text
// with the processor's vector instructions, then walks that index, jumping
// over white space and string text, and must give the very same answers.
// Both hand the tokens to rules.h.
#ifndef SCAN_H
#define SCAN_H

#include <cstddef>

#include "names.h"

// How many bytes of a key or sound name a problem keeps to show.
const int textmax = 100;

// How many problems are shown; the others are only counted.
const int problemsshown = 10;

// How many of the first problems the scan keeps, more than it shows: an
// entry given as null is told where it stands, and taken back where its key
// stands again with a value (as the game takes it), so that a later one
// moves up. What is shown is exact while fewer than problemskept -
// problemsshown of the kept ones are taken back.
const int problemskept = 16;

// What the game refuses a list for, or plays nothing for. text is the
// KEY, FIELD or NAME the problem shows, where it shows one.
enum problemkind {
    twice,       // a top-level key stands again, but after null (KEY)
    badtext,     // a sound name holds characters the game cannot load
                 // (NAME)
    badsyntax,   // the text is not valid JSON from this character on
    notobject,   // a top-level value is not an object (KEY)
    notlist,     // an entry's "sounds" is not an array ("sounds")
    notsound,    // an element of "sounds" is neither a string nor an object
    noname,      // a sound object has no "name"
    notnumber,   // a sound's number field is not a number (FIELD)
    notpositive, // "volume" or "pitch" is not more than 0 (FIELD)
    smallweight, // "weight" as the game reads it, the low 32 bits of its
                 // integer part as a signed int, is less than 1 ("weight")
    notbool,     // "replace", "stream" or "preload" is an array, an object
                 // or null (FIELD)
    nottext,     // "subtitle" or a sound's "name" is an array, an object or
                 // null (FIELD)
    badtype,     // a sound's "type" is not "file" or "event" ("type")
    oggname,     // a file sound's name ends with .ogg: it plays nothing
                 // (NAME)
    badkey,      // a top-level key holds characters the game cannot load:
                 // it loads the entries before it alone (KEY)
    nullentry,   // a top-level value is null, and its key stands nowhere
                 // else with a value: the game loads the entries before it
                 // alone (KEY)
    bigexponent, // "weight" or "attenuation_distance" has an exponent that
                 // the game's reading of a whole number cannot hold (FIELD)
    badfile,     // a file sound followed to its file, in the list's own
                 // namespace or another of the pack, finds none there, or
                 // one that the game does not play (NAME; what, where and
                 // found tell)
    gamesound,   // a sound without a namespace in a list outside minecraft
                 // leads to minecraft's file, though the list's own sounds
                 // folder holds it (NAME)
};

// The longest folder that a followed sound's file is looked for in, and
// the longest name of the file found there instead, in bytes.
const int wheremax = 40;
const int foundmax = 880;

// Tells whether the game, for a problem of kind, loads the entries before
// it and no more, rather than refusing the whole file (or, for oggname,
// playing nothing for one sound).
inline bool stopsthere(int kind)
{
    return kind == badkey || kind == nullentry;
}

struct problem {
    problemkind kind;
    long long line;   // counted from 1 in the list as read
    int length;       // bytes kept in text, escapes decoded
    bool cut;         // the text was longer than textmax
    char text[textmax];
    // For badfile: what was found (soundfile.h's soundverdict), the count
    // of channels or the kind of audio, the folder looked in (sounds,
    // ../minecraft/sounds, ../NS/sounds), and the file's name as the folder
    // holds it, where another stands in its place.
    int what;
    int detail;
    char where[wheremax + 1];
    int foundlength;
    char found[foundmax];
};

// The fields of entries and sound objects that the game reads, the first
// (0) standing for none: their names are in rules.h.
const int fieldsread = 12;

// Where the walk through the list stands, as the game reads it (rules.h).
struct rulestate {
    int field;       // the field named by the last key of an entry or a
                     // sound object, whose value is awaited
    int check;       // what is checked of the string or number being read
    int checkfield;  // the field that number is for
    bool insounds;   // in the "sounds" array of an entry
    bool inelement;  // in an object that is an element of it
};

// The digits of a number kept from its beginning, beside its last 32, to
// tell its integer part's low 32 bits wherever its exponent moves the point.
const int weightkept = 128;

// A number being read whose value the game checks.
struct numberread {
    bool negative;
    bool nonzero;         // a digit other than 0 came
    int part;             // 0 the integer part, 1 the fraction, 2 the exponent
    long long lead;       // digits before the point from the first that is
                          // not 0; or, before one came, minus the zeros
                          // after the point
    bool expnegative;
    long long exponent;   // up to a bound far past any float
    int fraction;         // digits after the point
    int tieat;            // digits compared with those of 2^-150
    int order;            // how they compare so far: -1, 0 or 1
    long long digits;     // digits from the first that is not 0, the
                          // exponent aside
    unsigned char first[weightkept]; // the first weightkept of them
    unsigned char last[32];          // the last 32, digit i at i % 32
};

// What rules.h keeps of the current entry and sound object.
struct soundrules {
    bool present;         // the entry is the one named as the name
    bool hasname;         // the sound object has a "name"
    bool ogg;             // its name ends with .ogg
    int typeword;         // its "type": 0 none, 1 "file", 2 "event", 3 other
    int plays;            // what its name plays, in the entry named as the
                          // name
    long long elementline;
    long long nameline;
    int namekept;
    bool namecut;
    bool named;           // its name, kept, is to be followed
    char nametext[textmax];
    // What a sound name in that entry plays, as its bytes come.
    bool pcolon;          // its namespace ended
    int pname;            // bytes of the name matched, -1 if not
    int pns;              // bytes of the list's namespace matched, -1 if not
    int pgame;            // bytes of minecraft matched, -1 if not
    int prefix;           // bytes before the colon
    // The problems of the current entry's or sound object's fields, held
    // until it closes: of a field that stands twice, the game reads the
    // last, so a later one takes the place of an earlier one's problem.
    unsigned heldmask;                    // bit f: field f has one
    unsigned char heldkind[fieldsread];   // a problemkind
    long long heldline[fieldsread];
    long long heldorder[fieldsread];
    int heldkept;                         // a name's characters: its text
    bool heldcut;
    char heldtext[textmax];
    // The problems of the entry's "sounds" are counted as they come; where
    // another "sounds" follows, those counted since this one began go.
    int soundsmark;       // problems counted before it began, top-level
                          // keys that stand twice aside; -1 before the
                          // entry has one
    long long soundsorder; // and found before it began, held ones too
};

// Top-level keys that the check for keys that stand twice remembers, and
// the slots of the table that holds them, in groups of 8: full, it is 2/3
// taken, so that a key that is new still mostly reads one group of marks,
// and the table takes 768 KiB, most of the program's memory.
const int keysremembered = 65536;
const int keygroups = keysremembered / 8 * 3 / 2;
const int keyslots = 8 * keygroups;

// Where the sound of an entry that holds the name leads, for the look at its
// file: the first of the entry's file sounds that is the name itself decides.
enum {
    playsnone, // none of its sounds is the name itself as a file sound
    playsown,  // NS:NAME, in the list's own namespace (neither "" nor
               // minecraft): sounds/NAME.ogg beside the list
    playsgame, // NAME or minecraft:NAME, in the namespace minecraft
};

// The scan of one list: its answers, and all it carries from one piece of the
// text to the next. Fixed in size, whatever the length of the list.
struct listscan {
    // The answers, complete once the last piece has been scanned.
    long long length;     // bytes scanned
    bool empty;           // the object has no member
    bool closed;          // the brace that closes the object was met
    long long afterline;  // the line of the first character other than
                          // white space after that brace, or 0
    bool nul;             // a NUL byte stands somewhere in the list
    bool ctrlz;           // a Ctrl-Z (0x1A) stands somewhere in the list
    bool present;         // the name stands as a key of the object
    int presentplays;     // what that entry plays (playsnone...), as far as
                          // the JSON holds
    int problems;         // problems found, each at most once
    int inshown;          // how many of them are kept in shown
    int nfatal;           // and of the first group
    // The first problemskept of them that make the game refuse the whole
    // file or stop loading it, then the first problemskept of those of
    // single sounds (oggname, badfile, gamesound), each group in the order
    // they stand in the list (a sound object's missing "name" after any
    // problem inside it).
    problem shown[2 * problemskept];

    // What the scan carries from piece to piece.
    int twices;           // top-level keys that stand twice, counted
    long long order;      // problems found, held ones too: each takes the
                          // next number, and the first ones of each group
                          // in that order are kept
    long long shownorder[2 * problemskept]; // the number of each one kept
    long long firstlet[2]; // for each group, the number of the first problem
                           // that was let go for want of room and still
                           // counts; all kept ones of the group come before it
    unsigned long long shownkey[2 * problemskept]; // the key hash of a null
                                                   // entry kept
    const char *name;     // the name about to be added
    int namelength;
    // Where a run tells each problem of a list once (told.h): the problems
    // told by an earlier read of the list are not counted.
    bool tellonce;
    unsigned read;        // the number of this read
    unsigned long long list; // the list's folder
    bool firstread;       // no earlier read of it has been told
    // Where each file sound of each entry is followed to its file: called
    // with the sound's text (kept bytes, never cut) and its line, as the
    // scan meets it (rules.present tells whether in the entry named as the
    // name), but for those that end with .ogg. Null where they are not
    // followed.
    void (*follow)(listscan *s, const char *text, int kept, long long line);
    const char *ns;       // the list's namespace, "" where none is known
    int nslength;
    long long line;       // the line of the next byte; a line ends at a
                          // line feed, a CR LF or a CR alone
    bool cr;              // the byte before it is a CR
    // The object's structure: braces outside strings, as a cut list is told.
    long long depth;
    bool instring;
    bool escaped;         // the next byte is escaped by a backslash
    bool seen;            // a byte other than white space after the brace
    bool candidate;       // a string at depth 1 that equals the name ended,
                          // and only white space has followed it
    // The JSON grammar, until it is broken.
    bool broken;
    int expect;           // what may come next between tokens
    int number;           // where in a number, or 0
    int numberlength;     // the bytes of that number so far
    int literal;          // which of true, false, null (in any letter
                          // case), or -1
    int literalat;
    long long gdepth;     // objects and arrays open
    unsigned long long stack[1024]; // one bit for each: 1 an object, 0 an
                                    // array
    rulestate walk;       // what the game makes of where the grammar is
    soundrules rules;
    numberread num;
    long long valueline;  // where the value being read began
    // A top-level key read whole whose look-up in the table of keys waits
    // for its value to begin: whether it stands twice depends on whether
    // its earlier value was null.
    bool keywait;
    unsigned long long keywaithash;
    long long keyline;
    // The current string, where its decoded text is looked at.
    int hexleft;          // hex digits of a \u escape still to come
    unsigned codepoint;
    unsigned high;        // a high surrogate waiting for its low one
    int role;             // what is done with its text
    const char *target;   // the text it is compared with, or null
    int targetlength;
    int matched;          // bytes that matched target so far, -1 if not
    bool bad;             // a character the game cannot load
    bool colon;           // a sound name's namespace ended
    bool slash;           // a / before any colon
    long long textlength; // a sound name's bytes in all
    char tail[4];         // and its last 4
    long long stringline;
    int kept;             // bytes kept in text
    bool cut;
    char text[textmax];
    unsigned long long hash; // of the decoded text, 32 bytes at a time
    long long hashed;
    int pending;
    unsigned char chunk[32];
    int keys;             // keys remembered in slots, by their hashes:
    unsigned char marks[keyslots]; // for each slot, 0 where it is empty,
                                   // else 7 bits of the hash: a key that is
                                   // new is mostly told by these alone
    unsigned char slots[7 * keyslots]; // and 55 more bits of it, 7 bytes to
                                       // a slot, with whether every value
                                       // of the key so far was null
};

// Starts a scan for the text after a list's opening brace, which stands on
// line firstline. name is the name about to be added (namelength bytes; or
// null, with a length of -1, where no key is looked for), ns
// the list's namespace, "" where none is known.
void scanstart(listscan *s, const char *name, int namelength, const char *ns,
               long long firstline);

// Scans the next n bytes of the text with the fastest way this processor
// has.
void scanpiece(listscan *s, const char *piece, size_t n);

// The ways the text can be scanned: the plain loop, and the fast path with
// the vector instructions it needs.
enum scanway {
    plainway,
    sse2way, // 16 bytes at a time, on every x86 processor this runs on
    sse2plusway, // the same, with the bit count and the carry-less multiply
                 // that most processors without AVX2 have beside SSE2
    avx2way, // 32 bytes at a time, where the processor has AVX2 (and the
             // bit count and the carry-less multiply that come with it)
};

// The fastest way this processor has.
scanway bestway();

// Scans the next n bytes of the text the way asked for; a way that this
// processor lacks is taken as the plain loop. Every way gives the same
// answers for the same text, however it is cut into pieces.
void scanwith(listscan *s, scanway way, const char *piece, size_t n);

// Where the fast path leaves the JSON to the plain loop's steps (it is
// broken, or a string holds what the index does not take), it reads the
// piece in blocks of 64 bytes, a chunk of them at a time, to jump over runs
// of bytes: one call compares all the bytes of a chunk at once and gives,
// for each block, bit masks (bit k for the block's byte k) of the kinds of
// bytes that runs are told by, and how many line ends the block holds.
struct blockmasks {
    unsigned long long white;   // JSON white space
    unsigned long long lines;   // line ends: CRs, and line feeds that no CR
                                // of the block comes before
    unsigned long long quote;   // "
    unsigned long long punct;   // , : [ ] { }
    unsigned long long path;    // a-z 0-9 / . _ -
    unsigned long long strange; // \ and control characters
    unsigned linecount;         // the bits set in lines
};

// The most blocks one call fills.
const int chunkblocks = 32;

// Fills m[0], m[1]... for the n bytes at p, at most 64 * chunkblocks, 64
// bytes to a block; bytes past n in the last block count as NUL bytes, which
// go on with no run.
typedef void (*blockfinder)(const char *p, size_t n, blockmasks *m);

// The fast path's first stage: the index of a batch of the text, up to
// batchmax bytes from where it begins, made with the processor's vector
// instructions. It holds the offset, from the batch's first byte, of each
// token outside strings, a string's opening quote standing for the string
// (its closing quote is not there), and, for each block of 64 bytes, bit
// masks of its quotes that open or close strings (a quote after an odd run
// of backslashes is text), of the text of strings that is not made of path
// characters, that is a backslash or a control character, or that a
// backslash escapes other than as the game takes at once, and of its line
// ends, with the line ends before it. What it carries from one batch
// to the next (whether the text is in a string, in a number or a word,
// after a backslash, after a CR) lets a batch go on from where the one
// before ended. A batch of 16 KiB keeps the index's own memory near 28 KiB
// (larger ones were no faster).
const int batchmax = 16 * 1024;
const int batchblocks = batchmax / 64;
// The tokens a batch holds: it ends early, at a block, where the next block
// could overflow them.
const int tokensmax = 4096;

struct tokenindex {
    // Carried from batch to batch.
    bool instring;
    bool inword;
    bool escaped;  // the next byte is escaped by a backslash
    bool crbefore; // the byte before the batch is a CR
    // The batch.
    unsigned length;  // bytes indexed
    unsigned blocks;  // blocks of 64 bytes, the last perhaps shorter
    unsigned count;   // tokens; tokens[count] is length
    bool odd;         // some string's text holds a control character, or an
                      // escape that is not one of \" \\ \/ \b \f \n \r \t \'
                      // and a backslash before a line feed (a \u escape, or
                      // one the game refuses)
    // Past the last block, two words of each are 0.
    unsigned long long quote[batchblocks + 2];
    unsigned long long notpath[batchblocks + 2];
    unsigned long long strangebits[batchblocks + 2];
    unsigned long long oddbits[batchblocks + 2]; // those bytes
    unsigned long long lines[batchblocks + 2];
    unsigned linesbefore[batchblocks + 1];
    unsigned tokens[tokensmax + 64 + 16]; // the first stage writes up to
                                          // 16 past the last
};

// Indexes the next batch, from p, n bytes being left in the piece, going on
// from what x carries.
typedef void (*tokenindexer)(const char *p, size_t n, tokenindex *x);

// The indexer of a way other than the plain loop, or none.
tokenindexer indexerof(scanway way);

// The block finder of a way other than the plain loop. Defined where the
// processor's vector instructions are; elsewhere there is none and bestway
// is the plain loop.
blockfinder finderof(scanway way);

#endif
