// The state the game's rules work on as a sound list is read (rules.h): the
// problems found and those kept to show, where the walk through the list
// stands as the game reads it, what is kept of the current entry, sound
// object and number, and the table of top-level keys. The scan (scan.h)
// holds it and hands it to the rules layer, which needs nothing else of the
// scan. Fixed in size, whatever the length of the list.
#ifndef RULESTATE_H
#define RULESTATE_H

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

// What the rules layer keeps of a list as it is read, and its answers: the
// scan of a list (listscan, scan.h) is one, with the scan's own state
// beside it.
struct listrules {
    int presentplays;     // what the entry named as the name plays
                          // (playsnone...), as far as the JSON holds
    int problems;         // problems found, each at most once
    int inshown;          // how many of them are kept in shown
    int nfatal;           // and of the first group
    // The first problemskept of them that make the game refuse the whole
    // file or stop loading it, then the first problemskept of those of
    // single sounds (oggname, badfile, gamesound), each group in the order
    // they stand in the list (a sound object's missing "name" after any
    // problem inside it).
    problem shown[2 * problemskept];

    // What is carried from piece to piece.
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
    bool following;       // each file sound is followed to its file: its
                          // text is handed on (followit)
    const char *ns;       // the list's namespace, "" where none is known
    int nslength;
    soundrules rules;
    // The characters of the current key or sound name.
    bool bad;             // a character the game cannot load
    bool colon;           // a sound name's namespace ended
    bool slash;           // a / before any colon
    int keys;             // keys remembered in slots, by their hashes:
    unsigned char marks[keyslots]; // for each slot, 0 where it is empty,
                                   // else 7 bits of the hash: a key that is
                                   // new is mostly told by these alone
    unsigned char slots[7 * keyslots]; // and 55 more bits of it, 7 bytes to
                                       // a slot, with whether every value
                                       // of the key so far was null
};

#endif
