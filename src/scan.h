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
#include "rulestate.h"

// The scan of one list: its answers, and all it carries from one piece of the
// text to the next. Fixed in size, whatever the length of the list. What
// the rules layer keeps (rulestate.h's listrules: the problems found and
// kept to show, what the entry named as the name plays) is a part of it.
struct listscan : listrules {
    // The answers, complete once the last piece has been scanned.
    long long length;     // bytes scanned
    bool empty;           // the object has no member
    bool closed;          // the brace that closes the object was met
    long long afterline;  // the line of the first character other than
                          // white space after that brace, or 0
    bool nul;             // a NUL byte stands somewhere in the list
    bool ctrlz;           // a Ctrl-Z (0x1A) stands somewhere in the list
    bool present;         // the name stands as a key of the object
    long long presentat;  // the offset of the colon after it, where it was
                          // first met, in the text scanned, or -1
    long long presentline; // and the line that colon stands on
    long long partat;     // where the part of the piece the fast path
                          // scans begins in the piece

    // Where each file sound of each entry is followed to its file: called
    // with the sound's text (kept bytes, never cut) and its line, as the
    // scan meets it (rules.present tells whether in the entry named as the
    // name), but for those that end with .ogg. Null where they are not
    // followed.
    void (*follow)(listscan *s, const char *text, int kept, long long line);

    // What the scan carries from piece to piece.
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
    sse2plusway, // the same, with the bit count, the carry-less multiply and
                 // SSSE3's table look-up, which most processors without AVX2
                 // have beside SSE2
    avx2way, // 32 bytes at a time, where the processor has AVX2 (and the
             // bit count, the carry-less multiply and the bit instructions
             // of BMI1 that come with it)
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
// instructions. It holds the offset in the piece of each token outside
// strings, a string's opening quote standing for the string
// (its closing quote is not there), and, for each block of 64 bytes, bit
// masks of its quotes that open or close strings (a quote after an odd run
// of backslashes is text), of those quotes together with the text of
// strings that is not made of path characters (what stops a name), of the
// text that is a backslash or a control character, or that a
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

// What stands past a batch's last token in its index, where an offset
// would: no piece is so long (the fast path takes longer ones in parts).
const unsigned notoken = ~0u;

struct tokenindex {
    // Carried from batch to batch.
    bool instring;
    bool inword;
    bool escaped;  // the next byte is escaped by a backslash
    bool crbefore; // the byte before the batch is a CR
    // The batch.
    unsigned length;  // bytes indexed
    unsigned blocks;  // blocks of 64 bytes, the last perhaps shorter
    unsigned base;    // the offset of the batch's first byte in the piece
    unsigned count;   // tokens; tokens[count] is notoken
    bool odd;         // some string's text holds a control character, or an
                      // escape that is not one of \" \\ \/ \b \f \n \r \t \'
                      // and a backslash before a line feed (a \u escape, or
                      // one the game refuses)
    // Past the last block, two words of each are 0.
    unsigned long long quote[batchblocks + 2];
    unsigned long long stop[batchblocks + 2];
    unsigned long long strangebits[batchblocks + 2];
    unsigned long long oddbits[batchblocks + 2]; // those bytes
    unsigned long long lines[batchblocks + 2];
    unsigned linesbefore[batchblocks + 1];
    unsigned tokens[tokensmax + 64 + 16]; // their offsets in the piece;
                                          // the first stage writes up to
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
