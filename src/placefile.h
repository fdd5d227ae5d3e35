// Where a path given to the program belongs: a folder to work in, or a
// sound file whose list stands beside the folder named sounds above it.
#ifndef PLACEFILE_H
#define PLACEFILE_H

// What a path given to the program stands for.
enum placeresult {
    placedfolder, // a folder, or a file named sounds.json: the working
                  // directory is that folder now
    placedsound,  // a file NAME.ogg under a folder named sounds: the
                  // working directory is the folder of its list now
    placeddevice, // NAME.ogg, NAME a device's name on this system
    placednotfile, // NAME.ogg that is not a regular file: a FIFO, a device,
                   // a link that leads nowhere
    placednolist, // such a file, but no list stands beside its folder
                  // sounds: the working directory is that list's folder
    placedoutside, // such a file, but its list's folder is not under the
                   // folder the path names before its part sounds (a link
                   // before a .. led elsewhere): the working directory is
                   // that list's folder
    notthere,     // nothing stands under the path
    placedother,  // anything else (a folder where folder is false)
};

// Looks at what stands under path, from the working directory, and enters
// the folder it belongs to. folder tells whether a folder, or a file named
// sounds.json, is taken. For placedsound, name (size bytes) gets the path
// of the file under that sounds folder, without .ogg, and *length its
// length, or size for a longer one (cut there, unterminated). The list of
// a sound file is sounds.json beside the folder named exactly sounds that
// stands directly in assets/NS/ above it (assets in any letters), the
// nearest such; where the path has none, beside the nearest folder named
// sounds above it, unless a folder between the two holds pack.mcmeta or
// assets. Any .. in path is taken as the system takes it; but the list's
// folder must be under the folder that path names before its first part
// named sounds (in any letters), the pack the user pointed at, or, where it
// names none, under the working directory's path up to its last such part
// (else the working directory itself).
// Opens no file and changes nothing but the working directory, which may
// have changed for any result.
placeresult placefile(const char *path, bool folder, char *name, int size, int *length);

#endif
