// Sound list update: adds sound entries at the head of the sound list
// sounds.json in the working directory, or sounds inside an entry already
// in it, by way of sounds.backup; or puts the list's previous text back.
#ifndef SOUNDLIST_H
#define SOUNDLIST_H

#include "names.h"
#include "scan.h"
#include "soundway.h"
#include "spots.h"

// What became of one call of addentry.
enum addresult {
    added,      // the entry stands at the head of sounds.json, on the disk
    notfound,   // sounds.json is not there or cannot be opened for reading
    badname,    // the name is not one checkname takes; no file touched
    noentries,  // the new entries could not be held in a file beside the
                // list (sounds.entries); no file touched
    present,    // the name is a key of the list already
    badstart,   // sounds.json does not begin with {
    badend,     // sounds.json ends before the brace that closes its object,
                // as a list cut short does
    textafter,  // sounds.json has text after the brace that closes it
    emptylist,  // sounds.json holds white space alone, or nothing, and no
                // sounds.backup stands beside it: a list never begun
    nulbytes,   // sounds.json holds NUL bytes, as one cut by a power cut may
    unreadable, // sounds.json is not a regular file, reading it failed, or
                // another program changed it while it was read
    cutshort,   // on Windows: sounds.json holds a Ctrl-Z, where Windows ends
                // a text file
    nobackup,   // the new sounds.backup could not be made, written, flushed
                // or named; sounds.json was not changed
    unwritable, // sounds.json cannot be written; it was not changed
    restored,   // rewriting sounds.json failed; its old text was put back
    inbackup,   // putting it back failed too; sounds.backup holds the old
                // text less its opening brace
    replaced,   // another program put a new sounds.json in place of the
                // one the entry went into; the name is not in the new one
    lockfailed, // sounds.json could not be locked; nothing was changed
    foldermoved, // the working directory's path leads to another folder
                 // than the one the program started in (see infolder); no
                 // file touched
    stopped,    // a stop came before the list was touched; nothing was
                // changed, and the program ends by it
    notjson,    // sounds added inside an entry, but the list is not valid
                // JSON: nothing was changed
    nosounds,   // sounds added inside an entry that has no "sounds"
    notarray,   // or whose "sounds" is not an array
    soundthere, // a sound given stands in that array already
    nobackupfile, // undo: there is no sounds.backup, or it is no file
    backupunfit,  // undo: sounds.backup does not hold a list's text after
                  // its opening brace (cut, NUL bytes, text after it)
    listunfit,    // undo: sounds.json holds a text that does not begin
                  // with {, which undoing would lose; nothing was changed
};

// What a call found in the list, for the prompt loop to show after the
// outcome. Lines count from 1 in sounds.json as the call leaves it.
struct listreport {
    long long afterline; // textafter: the line of what stands after the object
    int problems;        // what the game would refuse the list for
    int kept;            // how many of the first of them are in shown (fewer
                         // than problemsshown only where there are fewer, or
                         // past the scan's limit of entries taken back)
    problem shown[problemsshown];
    int presentplays;    // present: where the entry's sound of the name leads
    spacekind space;     // the list's namespace, where the list was found
    char ns[spacemax + 1]; // its folder's name
    char assets[spacemax + 1]; // the name of the folder above it, where that
                               // is assets in other letter case, else ""
    soundway written;    // added: where the sound written for the name leads
    followreport followed; // the sounds of the list's entries, followed at
                           // the first read of the list that is told
    bool appended;       // the sounds went into the entry already in the list
    int already;         // soundthere: which sound given stands there
    bool swapped;        // undo: sounds.backup now holds the text undone
};

// The most entries one call adds, and the most sounds one entry takes.
const int entriesmax = 65536;
const int soundsmax = 4096;

// How an entry was taken into the call.
enum batchresult {
    batchok,
    batchtwice,  // the call has an entry of that key already
    batchfull,   // the call holds entriesmax entries, or the entry soundsmax
                 // sounds
    batchfailed, // the file beside the list that holds them could not be
                 // written
};

// Starts the entries of a new call: none yet. A call of many holds them in
// a file of its own beside the list (see makescratch), until the next call
// starts.
void batchstart();

// Begins a new entry of the call, for key (a name checkname takes, without
// a namespace), with "replace": true where replace tells; its sounds follow
// with batchsound, at least one.
batchresult batchentry(const char *key, bool replace);

// Adds sound (as the game reads it: NAME, or NS:NAME) to the entry begun
// last, or to the sounds that batchappend asked for.
batchresult batchsound(const char *sound);

// The call adds its sounds (given next, with batchsound) to the entry key
// already in the list, at the end of its "sounds" array, in the array's own
// layout; where key is no key of the list, they go into a new entry for it
// at the head, without "replace".
void batchappend(const char *key);

// Writes everything the call holds into sounds.json in one insertion: the
// new entries in front of the members, in the order begun, or the sounds
// appended inside their entry. Entries whose key stands in the list already
// are left out (batchwritten tells which); a call of one entry, or of
// sounds appended, is refused as present, soundthere and the like instead.
// As addentry below, in all else: it reads the list once, makes the new
// sounds.backup first, holds every stop, and prints nothing.
addresult addbatch(listreport *report);

// The call is of files given: an entry whose every sound plays a file that
// a list of the pack plays already (soundway.h's set of those played) is
// left out, as one already in.
void batchfiles();

// How many entries the call holds.
int batchcount();

// After addbatch: whether entry i of the call (from 0) was written, and
// where it was not, whether that is because its files are played already
// (else its key stands in the list).
bool batchwritten(int i);
bool batchplayed(int i);

// The key of entry i of the call into key (namemax + 1 bytes), and how
// many sounds it has; 0 where there is no such entry.
int batchkey(int i, char *key);

// The sound k (from 0) of entry i of the call, as written (NAME, or
// NS:NAME), into sound (soundmax + 1 bytes); false where there is none.
bool batchsoundof(int i, int k, char *sound);

// Puts the entry block for name in front of the members of sounds.json, its
// sound the one that leads the game to the name's file from the list's
// namespace (see soundway.h), or, for a name typed NS:NAME, the entry NAME
// with that sound as typed, unless the name is not one the game can load,
// the working directory is no longer the folder kept for it (see infolder),
// or the list is not one that can be read as a whole object, or holds the
// name as a key already. While the list is read, its text after the opening
// brace goes into a new file, which, once flushed to the disk, replaces
// sounds.backup: the list is written only after that. One call at a time
// per list, across processes: a call waits for another's to end. A stop
// that comes while the list is read ends the call with nothing changed; one
// that comes later is held until the list is whole again. Where the run
// tells each problem once (told.h), the problems told by an earlier read of
// the list are not counted, and at its first read that is told each file
// sound of its entries is followed to its file as the list is read, then
// its sounds folder looked through (soundway.h's followstart). Fills
// report; prints nothing.
addresult addentry(const char *name, listreport *report);

// Reads sounds.json in the working directory as the first name of a run
// would, telling in report all that a name's call would tell of it (its
// problems, every entry's sounds followed to their files, the files no
// entry plays), and writes nothing: no sounds.backup is made, and the lock
// taken for reading is let go. Returns added where the list was read whole
// as a list, else why not, as addentry would.
addresult looklist(listreport *report);

// Hands each top-level key of sounds.json in the working directory to check
// (see spots.h), reading the list whole, writing nothing. False where it
// cannot be read as a list.
bool listkeys(keycheck check, void *arg);

// Reads the list at path (another list of the pack, from the working
// directory) whole, handing the file each of its sounds plays to
// soundway.h's set of those played: nothing else is told of it, and
// nothing written. False where it cannot be read.
bool readplays(const char *path);

// As addentry, for the name of a sound file given: where a list of the
// pack plays that file already (see batchfiles), it counts as present.
addresult addfile(const char *name, listreport *report);

// Puts back the list's text from before the last insertion: {, then the
// text of sounds.backup, which must be a list's text after its opening
// brace, written over the list as an insertion is. Where the list begins
// with its brace, its text after it becomes the new sounds.backup first
// (undoing again puts it back); where it is cut (empty, or beginning with a
// NUL byte), sounds.backup stays as it is.
addresult undolist(listreport *report);

#endif
