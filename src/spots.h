// Where the list's entries stand: a walk over the list's text after its
// opening brace, as it is read, that hands each top-level key to a check
// of the caller's, and, in the entry of one key, finds where its "sounds"
// array ends and how that array is laid out, so that sounds can be written
// into it. It keeps nothing of the text but a few bytes of each string and
// of the line it stands on. Whether the text is valid JSON is the scan's to
// tell: where it is not, what this finds means nothing.
#ifndef SPOTS_H
#define SPOTS_H

#include <cstddef>

// The bytes of a string kept: a key or a sound name longer than this is
// never one that can be added.
const int spottextmax = 100;

// The most sounds whose standing in the array is looked for.
const int spotsoundsmax = 4096;

// The "sounds" of the entry looked for, as the game reads it: the last one
// in the entry.
struct arrayspot {
    bool entry;         // the key stands, its value an object
    int kind;           // its "sounds": 0 none, 1 an array, 2 another value
    long long open;     // the offset of the array's [
    long long close;    // and of its ]
    long long lastend;  // the offset just after its last element, or after
                        // the [ where it has none
    long long endlines; // the line ends before that offset
    long long endfeeds; // and the line feeds among them with no CR before
    int elements;
    bool multiline;     // a line end stands between the last element and
                        // the [ or , before it
    char indent[256];   // the blanks and tabs that begin its line, where
    int nindent;        // only they stand before it (the first 256)
    char lineend[3];    // the line end before the last element, or ""
    char sep[16];       // what stands between its last two elements, where
    int nsep;           // that is a comma and blanks on one line; else -1
    int already;        // the first of the sounds looked for that the array
                        // holds already, or -1
};

// Called with each top-level key of the list: its text (escapes decoded,
// up to spottextmax bytes, cut tells whether there was more), and the
// offset of its opening quote in the text after the brace.
typedef void (*keycheck)(const char *text, int n, bool cut, long long offset, void *arg);

// What else the walk may hand on: an event sound of any entry (a sound
// object whose "type" is "event": its "name"), and the "subtitle" of any
// entry.
enum { refevent, refsubtitle };

// Called with each of those: its kind, its text (as for keycheck), and the
// line ends before it in the text after the brace.
typedef void (*refcheck)(int kind, const char *text, int n, bool cut, long long lines,
                         void *arg);

// The walk, and all it carries from one piece of the text to the next.
struct spotwalk {
    // What the caller asks for.
    const char *key;    // the entry looked for, or null
    int keylength;
    const char *const *sounds; // the sounds looked for in its array
    int nsounds;
    keycheck check;     // where each top-level key goes, or null
    void *arg;
    // What it found.
    arrayspot array;
    // Where the walk stands.
    long long at;       // the offset of the next byte
    long long lines;    // the line ends before it: a line feed, a CR LF or
                        // a CR alone
    long long feeds;    // the line feeds before it with no CR before them
    bool crbefore;      // the byte before it is a CR
    int depth;          // objects and arrays open
    unsigned long long objects; // bit d - 1: the level d is an object
    bool keynext;       // in an object, a key comes next
    bool instring;
    bool escaped;
    int hexleft;        // hex digits of a \u escape still to come
    unsigned code;
    bool inword;        // in a number or a literal
    int role;           // what is done with the string being read
    char text[spottextmax];
    int kept;
    bool cut;
    bool odd;           // it holds a character no name can hold
    long long stringat; // the offset of its opening quote
    // Where it stands towards the entry looked for.
    bool keymatched;    // the last top-level key was the one looked for
    bool inentry;       // in its object
    bool soundskey;     // the last key of the entry was "sounds"
    bool inarray;       // in its "sounds" array
    bool namekey;       // the last key of a sound object was "name"
    bool elementopen;   // an element of the array has begun
    long long elementend;
    bool done;          // past the entry, and no key to check: nothing more
    // The line being read: whether only blanks stand on it so far, which,
    // and the line end before it.
    bool blankline;
    char blanks[256];
    int nblanks;
    char lastend[3];
    bool cr;
    bool newline;       // a line end since the last [ or , of the array
    char between[16];   // what stands since the last element ended
    int nbetween;
    // Where the walk stands in any entry, for the event sounds and
    // subtitles handed on.
    refcheck refs;
    void *refarg;
    int collect;        // what is done with the string being read, for them
    long long stringlines; // the line ends before it
    int anyfield;       // the last key of an entry: 0 another, 1 "sounds",
                        // 2 "subtitle"
    bool anysounds;     // in an entry's "sounds" array
    int anykey;         // the last key of a sound object there: 0 another,
                        // 1 "type", 2 "name"
    bool anyevent;      // its "type" is "event"
    bool anynamed;      // its "name", kept:
    char anyname[spottextmax];
    int anykept;
    bool anycut;
    long long anylines;
};

// Starts a walk over the text after the opening brace: key (keylength
// bytes, or null) names the entry whose "sounds" array is looked for, and
// sounds (nsounds of them) the sounds looked for in it; check, where given,
// is called with each top-level key.
void spotstart(spotwalk *w, const char *key, int keylength, const char *const *sounds,
               int nsounds, keycheck check, void *arg);

// Has the walk begun by spotstart hand each event sound and subtitle of
// every entry to refs.
void spotrefs(spotwalk *w, refcheck refs, void *arg);

// Has the walk begun by spotstart, for the entry of a key, take up the
// text at offset at, the colon after that key's first standing as a
// top-level key (as the scan met it), with lines line ends before it: the
// text before it is not walked.
void spotseed(spotwalk *w, long long at, long long lines);

// Walks the next n bytes of the text.
void spotpiece(spotwalk *w, const char *p, size_t n);

#endif
