// Where a name's sound leads: the list's namespace, told by the working
// directory, the sound written for a new name there, and the folder in
// which the game then looks for the sound's file.
#ifndef SOUNDWAY_H
#define SOUNDWAY_H

#include "scan.h"

// What the working directory tells of the list's namespace.
enum spacekind {
    spacenone, // it is no folder inside a folder named assets
    spacegood, // it is assets/NS, and the game loads NS
    spacebad,  // it is assets/NS, but NS holds a character other than
               // a-z 0-9 _ . -, and the game loads no such folder
};

// The longest NS kept, in bytes: a folder's name, as soundfile.h's entrymax.
const int spacemax = 3 * 260;

// The list's namespace: for spacegood and spacebad its folder's name NS
// goes into ns (spacemax + 1 bytes), else "". The path the folder was
// reached by counts first, then the one with its links followed. A folder assets in other
// letter case (Assets) counts as assets, as Windows finds it so; its name
// then goes into assets (spacemax + 1 bytes), else "". Asked anew at each
// call, as the working directory may change. Reads only the directory's
// path.
spacekind listspace(char *ns, char *assets);

// Where a sound leads from the list's folder: FOLDER/NAME.ogg.
struct soundway {
    const char *folder; // sounds, or ../minecraft/sounds; null: no sound
                        // of the entry is the name itself
    bool ingame;        // a sound in the namespace minecraft, where a file
                        // that is not in the pack may be the game's own
};

// The longest sound written for a name, NS:NAME, in bytes.
const int soundmax = spacemax + 1 + namemax;

// The sound to write for a new name in the namespace ns ("" where none is
// known), into sound (soundmax + 1 bytes), and where it leads:
// NS:NAME in a namespace other than minecraft, unless nothing stands as
// sounds/NAME.ogg (letter case aside) and ../minecraft/sounds/NAME.ogg is a
// file, which plain NAME already leads to. Looks at those files only.
soundway newsound(const char *ns, const char *name, char *sound);

// The sound to write for a name typed NS:NAME (its namespace the first
// nslength bytes of typed) in a list in the namespace ns ("" where none is
// known, taken as minecraft), into sound (soundmax + 1 bytes): the name as
// typed. It leads to sounds/NAME.ogg where NS is the list's own namespace,
// else to ../NS/sounds/NAME.ogg (nowhere to look for NS of dots alone); the
// folder named stays until the next call. Looks at no file.
soundway typedsound(const char *ns, const char *typed, int nslength, char *sound);

// Where the sound of an entry already in the list leads, as the scan told
// (plays, one of playsnone, playsown, playsgame), in the namespace ns.
soundway oldsound(const char *ns, int plays);

// At most this many sounds of a list are followed to their files.
const int followmax = 65536;

// The files that sounds lead to, assets/NS/sounds/PATH.ogg, as a set known
// by NS and PATH, letter case aside (where the system finds a file in
// other letters, the game does). The paths themselves are kept, in a fixed
// arena of playedbytes: a hash only finds which of them to compare. Nothing
// grows: past the arena, or past 3 * followmax / 2 paths or 16 namespaces, a
// path is not kept, and playedadd says so; from then on a path not in the
// set may still be played.
const int playedbytes = 1 << 20;

// Empties the set.
void playedclear();

// Puts NS and the n bytes at path (n at most namemax) into the set. False
// where it could not be kept.
bool playedadd(const char *ns, const char *path, int n);

// Tells whether NS and the n bytes at path are in the set.
bool playedhas(const char *ns, const char *path, int n);

// The set holds what the other lists of the pack play: a list followed
// from now on (followstart) adds to it, in place of starting it anew.
void playedhold();

// Tells whether every path put into the set since it was emptied was kept.
bool playedwhole();

// Has the scan s put the file each sound of its list plays into the set,
// and nothing more: for another list of the pack, read to know what it
// plays.
void playedfollow(listscan *s);

// Tells whether the set holds the file that sound (NS:NAME, or NAME,
// minecraft's) plays.
bool soundplayed(const char *sound);

// The longest name told of a sound file that no sound leads to, in bytes.
const int unledmax = 200;

// What following the sounds of a list found beside the problems: the .ogg
// files in its own sounds folder that no sound of any entry leads to.
struct followreport {
    bool followed;   // the list's sounds were followed
    bool past;       // more than followmax sounds: the rest were not
    int longs;       // sounds in quotes whose files, played, are long
    char longsound[soundmax + 1]; // the first of them, as the list holds it
    long long longline; // and its line
    int longseconds; // and its file's length in seconds
    int unled;       // .ogg files under sounds that no sound leads to
    int shown;       // of them, named in names: the first in byte order
    char names[3][unledmax + 1]; // their paths under sounds, cut to unledmax
};

// Has the scan s follow each file sound of each entry of the list (see
// listscan's follow), from the list's folder, where its namespace ns is
// known: each sound's file is looked at as a new name's is, and a problem
// counted for it where the game plays nothing for it, or another file than
// the one the list's own sounds folder holds. Looks at files only; never
// grows: past followmax sounds, the rest are counted as not followed.
void followstart(listscan *s, const char *ns);

// A sound that the call wrote into the list, NS:PATH or PATH, counts as
// one that an entry leads to, where it leads to the list's own sounds
// folder. Between the end of the scan that followstart set up and
// followend.
void followadded(const char *sound);

// Once the scan that followstart set up has ended: fills report, looking
// through the sounds folder for the files that no sound led to: only where
// the list was valid JSON to its closing brace and every sound in it was
// followed.
void followend(const listscan *s, followreport *report);

#endif
