// The texts the user reads: every message, warning and note, their
// wording, how a name or a path shows in them (cut, escaped), the breaking
// of lines to the console's width, and the exit status they lead to. The
// prompt loop and what the command line gives call these with what
// happened; nothing else in the program prints.
#ifndef TEXTS_H
#define TEXTS_H

#include "dropfolder.h"
#include "events.h"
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

// How many names a line of counts names, and the longest kept of each.
const int namedmax = 10;
const int namedlength = 200;
typedef char namedtext[namedlength + 1];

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
    bool othercase;       // a name refused for its capitals: its sound
                          // file stands in other letters than the name's
                          // in small letters, to be renamed
    bool backup;          // sounds.backup stands beside a list cut short
    listplace place;      // notfound: what the folder shows instead
    const char *placename; // and the names it found (see findlist)
    int placelists;       // and how many lists it found
    bool event;           // the name is an event's, which no file stands for
    const char *realname; // the list's own name where the system found it
                          // under another (in other letter case), else null
    int leftovers;        // new backups that stopped calls left beside the
    const char *leftover; // list, where the system leaves them (the first)
    const eventreport *events; // the event sounds and subtitles that the pack
                          // does not define or translate, where looked up
    soundway way;         // added or present: where the entry's sound of the
                          // name leads (folder null: nowhere to look)
    soundverdict verdict; // and what the look at that file found
    const soundreport *sound;
    bool otherpack;       // added NS:NAME, NS another namespace than the
                          // list's, that has no folder in this pack
};

// Tells the user how a name went: the outcome, where the list is when it is
// not here, the sound file's line and the list's warnings. Returns 0 when
// the name is in the list, 3 when so but a warning has been written (in
// this call or an earlier one), 2 when it is not in the list, 1 when the
// console cannot be written.
int tellname(const nameoutcome *o);

// The parts of tellname, for a call of several sounds or names: the
// outcome's own lines (no sound line, no warnings of the list) and their
// status; one line on the file a sound leads to (way, as the look found
// it: verdict, sound), told for the name; the list's lines after the call
// (its namespace, its warnings, the files no entry plays), and the status
// of the whole.
int telloutcome(const nameoutcome *o);
bool tellsound(soundway way, soundverdict verdict, const soundreport *sound, const char *name);
int telllist(const nameoutcome *o);

// After the sound file line of a sound added (written, as the entry holds
// it) for the name, whose file at way the look found so (verdict, sound):
// where the game plays it and it is long, the note to have the game
// stream it. And for a name added or found in the list: the warning where
// a part of it is a name that Windows takes for a device. False if the
// console cannot be written.
bool telllong(soundway way, soundverdict verdict, const soundreport *sound, const char *name,
              const char *written);
bool telldevice(const char *name);

// Why a word that asks for an event (EVENT=SOUND,... or EVENT+=SOUND,...)
// is refused before the list is written.
enum eventfault {
    eventspace,   // EVENT has a namespace other than the list's (detail)
    eventnospace, // EVENT has a namespace, and the list's is not known
    eventempty,   // nothing after = or +=, or an empty SOUND between commas
    eventnoevent, // nothing before = or +=
    eventtwice,   // a SOUND given twice (part)
    eventnomatch, // no file matches the SOUND with * (part; detail: the
                  // folder looked in)
    eventmany,    // more files match than one word takes
    eventpresent, // EVENT= where EVENT is a key of the list already
    eventplays,   // EVENT+= where the entry plays a SOUND given already (part)
};

// The line for a refused event word: word as given, part the SOUND meant,
// detail as above. False if the console cannot be written.
bool tellevent(eventfault fault, const char *event, const char *part, const char *detail);

// The two lines after sounds went into the entry EVENT already in the list
// (count of them, the first named, list as in nameoutcome). False if the
// console cannot be written.
bool tellappended(const char *event, const char *first, int count, const char *list);

// The first line of the done message alone, for one name of several (with
// the number of sounds an event of variants got, or 0), and the reminder
// to refresh, once after them. False if the console cannot be written.
bool telladded(const char *key, int sounds, const char *list);
bool tellremind();

// A file of a drop that is not added as the game would play nothing for it
// (verdict, as checksound found it: sound tells kind and channels), path
// as given. False if the console cannot be written.
bool tellunplayable(const char *path, soundverdict verdict, const soundreport *sound);

// The line of a drop's names: how many were added, already in, not added,
// and the first of those not added (shown of them; count in all), where
// folder is the folder as given, or null for files given, and list the
// list's path as in nameoutcome. False if the console cannot be written.
bool telldropped(const char *folder, const char *list, int added, int present, int other,
                 const namedtext *names, int shown);

// The files of a dropped folder in other kinds of audio, passed over: how
// many, and the first shown of them. False if the console cannot be written.
bool tellotheraudio(int count, const namedtext *names, int shown);

// At the end of a session typed at a console: how many words were added,
// how many not, and the first shown of those not. False if the console
// cannot be written.
bool tellcount(int added, int other, const namedtext *words, int shown);

// A name typed as a path into the folder sounds (sounds/bell): the line
// that says to type the rest (name). False if the console cannot be
// written.
bool tellfromsounds(const char *word, const char *name);

// What a check found of one list, named list (its path from the folder
// given): a line naming it, then what a name's call would tell of it, or
// that nothing was found. Returns 0 where nothing but notes was told, 3
// where a warning was, 2 where the list cannot be read as a list, 1 where
// the console cannot be written.
int tellchecked(const nameoutcome *o, const char *list);

// After a file given or dropped was refused for its name (a sound's name
// under sounds, n bytes, or with file a file's last part, .ogg in other
// letters at its end): the name it could have, where there is one. False if
// the console cannot be written.
bool tellrename(const char *name, int n, bool file);

// What an undo put back (swapped: the text undone is now in
// sounds.backup). False if the console cannot be written.
bool tellundone(bool swapped);

// What a file argument stands for, where it is not added as a sound.
enum argfault {
    argmissing, // nothing stands under the path
    argdevice,  // NAME.ogg, NAME a device's name on Windows
    argnolist,  // a sound file, but no list stands beside its folder sounds
    argnotogg,  // a file of another kind in a folder of sounds
    argnotsound, // anything else
    argnotfile, // NAME.ogg that is not a regular file
    argoutside, // a sound file whose list is outside the folder the path
                // names before sounds: detail is the list's folder
    argdeep,    // a folder found in a folder given, so far down in it that
                // no name of a sound in it fits (ARG ends with /)
};

// The line for a file argument arg that is not added: for argdevice,
// detail is its last part, for argnolist the folder the list is missing
// in. False if the console cannot be written.
bool tellargument(argfault fault, const char *arg, const char *detail);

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
