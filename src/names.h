// The names the game can load: what a key, a sound's path and a namespace
// may hold, and the checks of a name given to the program. Below everything
// that reads or writes a name: it reads no file and calls nothing.
#ifndef NAMES_H
#define NAMES_H

// The longest name that can be added, in bytes.
const int namemax = 99;

// Tells whether the game can load c in a key or a sound name's path:
// a-z 0-9 / . _ -.
bool pathbyte(unsigned char c);

// Tells whether the game loads a folder of this name as a namespace: only
// a-z 0-9 _ . - in it.
bool spacename(const char *ns);

// Tells whether the n bytes at ns are . or ..: no pack holds a namespace
// folder of that name (a folder lists neither), so the game plays no sound
// of it, and as a folder's name it leads out of assets.
bool dotspace(const char *ns, int n);

// Tells whether the n bytes at ns are dots alone (., .., ...): Windows takes
// a folder of such a name as . or .., whatever the count, so no file is
// looked for in it.
bool dotsonly(const char *ns, int n);

// Why a name given cannot be added, or nameok.
enum namefault {
    nameok,
    toolong,    // the name is longer than namemax bytes
    backslash,  // the name holds a backslash
    badchars,   // the name holds a byte other than a-z 0-9 / . _ -
    withogg,    // the name ends with .ogg, which the game adds itself
    badfolder,  // the name begins or ends with /, or has an empty, . or ..
                // folder, which the game cannot walk to find the sound's
                // file
    twocolons,  // NS:NAME typed with more than one colon
    emptyspace, // NS:NAME typed with nothing before the colon
    spacechars, // NS:NAME typed with NS holding a byte other than
                // a-z 0-9 _ . - and not only capitals A-Z beside those
    spacecase,  // NS:NAME typed with NS holding capitals, where the game
                // takes only small letters
    dotsname,   // NS:NAME typed with NS . or .., which name no folder of a
                // pack: a namespace the game loads no sound of, and a path
                // that leads out of the pack's assets
    emptyname,  // NS:NAME typed with nothing after the colon
};

// Tells whether the length bytes at name can be added as a name: nameok if
// so, else why not. A name the game can load holds only a-z 0-9 / . _ -,
// no .ogg at its end, and folders that a path can walk: none empty, . or ..,
// no / in front and none at the end. It may be typed NS:NAME, with its
// namespace in front: NS then holds only a-z 0-9 _ . -, is neither . nor
// .., and NAME is checked as a name.
namefault checkname(const char *name, int length);

// Tells whether the length bytes at name can be an entry's key, an event's
// path, as the game loads one: as checkname, but for the rules of a sound's
// file (no .ogg at its end, folders a path can walk), which an event need
// not keep. It may be typed NS:EVENT.
namefault checkkey(const char *name, int length);

// Where the name of length bytes was refused for its capitals (in it or in
// its namespace) and in small letters could be added: puts it so into
// small (namemax + 1 bytes) and tells true.
bool smallname(const char *name, int length, char *small);

// A name the game can load made of the length bytes at name, for a file to
// be renamed so: capitals in small letters, and each other character the
// game cannot load (a blank, a letter outside English, a control
// character) as _, into out (namemax + 1 bytes). False where that is no
// name the game can load either, or is name itself.
bool loadablename(const char *name, int length, char *out);

// The first part of the name (its namespace, a folder or its last part)
// that Windows takes for a device, so that no file or folder of that name
// can stand there: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in any
// letters, alone or before a dot. Its length goes into *length; null where
// there is none.
const char *devicepart(const char *name, int *length);

// The key of the entry for a name: NAME for one typed NS:NAME, else the
// name itself. Points into name.
const char *eventname(const char *name);

#endif
