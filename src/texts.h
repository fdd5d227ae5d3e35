// The texts the user reads: every message, warning and note, their
// wording, how a name or a path shows in them (cut, escaped), the breaking
// of lines to the console's width, and the exit status they lead to. The
// prompt loop and what the command line gives call these with what
// happened; nothing else in the program prints.
#ifndef TEXTS_H
#define TEXTS_H

#include "dropfolder.h"
#include "findlist.h"
#include "names.h"
#include "soundfile.h"
#include "soundlist.h"
#include "soundway.h"

// The exit status of a run whose names had the statuses a and b: 1, the
// console failed, wins over 2, a name not added, and that over 3, a
// warning written, and 0.
int worse(int a, int b);

// Shows the prompt. False if the console cannot be written.
bool tellprompt();

// At the end of input: closes the last prompt with a line end.
bool tellend();

// What became of one name given, typed or taken from a file's path, for
// tellname.
struct nameoutcome {
    const char *name;     // the name as given: n bytes, n namemax + 1 for
    int n;                // any longer one (then not ended by a NUL byte)
    namefault fault;      // nameok, or why it was refused before the list
    addresult result;     // where it was not refused: what addentry made of it
    const listreport *report; // what addentry found in the list
    const char *list;     // the list's path from the folder the program
                          // started in, "" for that folder's own
    bool quiet;           // a name already in gets no line of its own
    bool fromfiles;       // the names come from files given, which are
                          // added whether or not an entry leads to them
    bool backup;          // sounds.backup stands beside a list cut short
    listplace place;      // notfound: what the folder shows instead
    const char *placename; // and the name it found
    const char *realname; // the list's own name where the system found it
                          // under another (in other letter case), else null
    soundway way;         // added or present: where the entry's sound of the
                          // name leads (folder null: nowhere to look)
    soundverdict verdict; // and what the look at that file found
    const soundreport *sound;
};

// Tells the user how a name went: the outcome, where the list is when it is
// not here, the sound file's line and the list's warnings. Returns 0 when
// the name is in the list, 3 when so but a warning has been written (in
// this call or an earlier one), 2 when it is not in the list, 1 when the
// console cannot be written.
int tellname(const nameoutcome *o);

// What a file argument stands for, where it is not added as a sound.
enum argfault {
    argmissing, // nothing stands under the path
    argdevice,  // NAME.ogg, NAME a device's name on Windows
    argnolist,  // a sound file, but no list stands beside its folder sounds
    argnotogg,  // a file of another kind in a folder of sounds
    argnotsound, // anything else
    argnotfile, // NAME.ogg that is not a regular file
    argdeep,    // a folder found in a folder given, so far down in it that
                // no name of a sound in it fits (ARG ends with /)
};

// The line for a file argument arg that is not added: for argdevice,
// detail is its last part, for argnolist the folder the list is missing
// in. False if the console cannot be written.
bool tellargument(argfault fault, const char *arg, const char *detail);

// The line after the files of a folder of sounds, given as folder, were
// added. False if the console cannot be written.
bool telldrop(const char *folder, int added, int present, int other);

// The pack's folder given holds one list, at path: the prompt runs there.
bool telllistis(const char *path);

// The pack's folder given holds several lists: names them.
bool tellseverallists(const char *folder, const packlists *lists);

// Tells on standard error that the option arg is not known, then shows the
// usage. Returns the exit status: 2, or 1 if that fails.
int tellunknown(const char *arg);

// The usage, and the version. False if the console cannot be written.
bool tellusage();
bool tellversion();

// A window opened for the program alone (by a double-click, or by files or
// a folder dropped on it) closes as the program ends: keeps it open until
// Enter is pressed, so that its messages can be read. False if the console
// cannot be written.
bool holdwindow();

#endif
