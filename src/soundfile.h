// The sound file behind a name: what kind of audio a file's first bytes
// hold, and what the game will make of FOLDER/NAME.ogg, the file that the
// name's sound leads to from the list's folder.
#ifndef SOUNDFILE_H
#define SOUNDFILE_H

#include "names.h"

// What a file's first bytes hold. The game decodes Ogg Vorbis alone.
enum soundkind {
    oggvorbis,
    oggopus,
    oggflac,
    oggspeex,
    wavaudio,
    flacaudio,
    mp3audio,
    emptyfile,
    otherkind, // anything else, an Ogg page too short for its first packet's
               // head included
};

// At most this many of a sound file's first bytes are read.
const int headmax = 4096;

// And at most this many of its last bytes: the longest Ogg page, a header
// of 27 bytes, 255 segment lengths and 255 segments of 255 bytes, so that
// the last page stands whole among them.
const int tailmax = 27 + 255 + 255 * 255;

// A sound file of more than this many seconds, rounded, is long: the game
// is better told to read it piece by piece as it plays ("stream": true),
// as music and ambience are.
const int longseconds = 10;

// The kind of audio that a file beginning with the n bytes at head holds
// (n is the file's length where it is shorter than headmax). For Ogg Vorbis
// *channels is its count of channels, else 0.
soundkind headkind(const unsigned char *head, int n, int *channels);

// The length in seconds, rounded, of the Ogg Vorbis sound whose first n
// bytes are head and whose last tn bytes (the whole file's last bytes) are
// tail; where tn is 0 the head holds the whole file. Told from its last
// page, which must end where the file does: the position of its last
// sample (the page's granule position) over the sample rate that the
// first packet gives. 0 where it cannot be told (the last page not whole
// among the bytes, of another stream, or finishing no packet).
int oggseconds(const unsigned char *head, int n, const unsigned char *tail, int tn);

// What the game will make of FOLDER/NAME.ogg: the first of these that
// applies.
enum soundverdict {
    soundquiet,    // nothing to say: mono Ogg Vorbis, a file not on this
                   // computer whose name is right, or no such FOLDER
    soundcase,     // no such file, but FOLDER/FOUND is one but for letter
                   // case (or Windows found it under that name, its
                   // folders' letters included)
    soundelse,     // no such file, but FOLDER/FOUND begins with LAST.
    soundmissing,  // no such file
    soundunread,   // not a regular file, or it cannot be opened or read
    soundempty,    // the file is empty
    soundnotvorbis, // the file holds audio of another kind (kind)
    soundchannels, // Ogg Vorbis of more than two channels, or none
    soundstereo,   // stereo Ogg Vorbis: the game plays it equally loud
                   // wherever the player is
    soundnospace,  // for a sound of the list followed alone: its namespace
                   // is . or .., which no pack holds, so the game finds no
                   // file for it; nothing was looked at
};

// A file name as a folder holds it: up to 255 bytes on Linux, up to three
// UTF-8 bytes for each of 260 UTF-16 units on Windows.
const int entrymax = 3 * 260;

// What checksound found, for the message.
struct soundreport {
    soundkind kind;
    int channels;
    int seconds;  // Ogg Vorbis: its length in seconds, rounded (see
                  // oggseconds), 0 where it cannot be told
    char found[namemax + entrymax + 1]; // FOUND, the path under FOLDER of
                                        // the file as the folder names it
    int foundlength;
};

// The longest FOLDER that checksound takes, in bytes: ../NS/sounds for the
// longest NS typed in front of a name.
const int foldermax = namemax + 10;

// Looks at FOLDER/NAME.ogg for the name, as the game will, where the folder
// (sounds, or ../minecraft/sounds, from the working directory; a link to one
// counts) stands. The file is only read: at most its first headmax bytes
// and its last tailmax, once opened, nothing that is not a regular file
// opened, nothing waited on, locked or written. Its folder is read only
// when the file is missing, for a file of a like name;
// with kept, only the first time in a round of looks (see likeround).
// Fills report; prints nothing.
soundverdict checksound(const char *folder, const char *name, soundreport *report,
                        bool kept = false);

// Starts a round of looks, such as those at the files of every sound of a
// list, in which checksound with kept reads each folder at most once for
// the names like a missing file's: the names that could be like one are
// kept, in a fixed arena of likebytes, until the next round. A folder whose
// names do not fit is read for each look, at most likereads times in a
// round; past that, and where more than likescan names begin like a
// missing file's, no more of them are looked through (the file is then
// told missing, or the first in byte order of those looked through named).
const int likebytes = 1 << 19;
const int likereads = 16;
const int likescan = 4096;
void likeround();

#endif
