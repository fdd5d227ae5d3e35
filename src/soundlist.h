// Sound list update: adds one sound entry at the head of the sound list
// sounds.json in the working directory, by way of sounds.backup.
#ifndef SOUNDLIST_H
#define SOUNDLIST_H

#include "names.h"
#include "scan.h"
#include "soundway.h"

// What became of one call of addentry.
enum addresult {
    added,      // the entry stands at the head of sounds.json, on the disk
    notfound,   // sounds.json is not there or cannot be opened for reading
    badname,    // the name is not one checkname takes; no file touched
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
};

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

#endif
