// A folder dropped on the program, or named on its command line: a folder
// of sound files to add, a pack whose list is to be found, or a folder to
// run the prompt in.
#ifndef DROPFOLDER_H
#define DROPFOLDER_H

#include <cstddef>

// What the folder given, the working directory, stands for.
enum dropkind {
    dropprompt,  // a folder to run the prompt in: it holds sounds.json, or
                 // nothing below applies
    dropsounds,  // a folder named sounds, or one inside one: its .ogg files
                 // are to be added
    droppack,    // a pack's top folder, or its folder assets, with exactly
                 // one list in an assets/NS: the working directory is now
                 // that list's folder
    dropseveral, // the same, with more than one list
};

// The most lists a dropseveral names.
const int listsnamed = 5;

// The lists that a pack's folder holds, in byte order.
struct packlists {
    int count;
    char paths[listsnamed][3 * 260 + 32]; // the first, from the folder
                                          // given: assets/NS/sounds.json,
                                          // or NS/sounds.json for assets
};

// Looks at the working directory, the folder given, and tells what it
// stands for; for droppack and dropseveral fills lists, and for droppack
// enters the list's folder. Opens no file.
dropkind dropfolder(packlists *lists);

// Calls each with the full path of every file NAME.ogg under the working
// directory (.ogg in any letters), and of every file of another kind of
// audio (.wav, .mp3, .flac, .opus, .m4a, .aac, .aif, .aiff, .wma), in its
// folders too, in byte order of the names at each level
// (a folder's files where its name stands), until each returns false. A
// folder so far down that no name of a file in it fits into namemax bytes
// is not walked: each has its full path, ending with /.
// Keeps only a fixed number of names at a time: a folder is read again
// for each batch of them. The working directory may be changed by each.
void eachogg(bool (*each)(const char *path, void *arg), void *arg);

#endif
