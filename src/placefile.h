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
    notthere,     // nothing stands under the path
    placedother,  // anything else (a folder where folder is false)
};

// Looks at what stands under path, from the working directory, and enters
// the folder it belongs to. folder tells whether a folder, or a file named
// sounds.json, is taken. For placedsound, name (size bytes) gets the path
// of the file under that sounds folder, without .ogg, and *length its
// length, or size for a longer one (cut there, unterminated). The list of
// a sound file is sounds.json beside the nearest folder above it named
// exactly sounds that has one, else beside the nearest folder named sounds.
// Opens no file and changes nothing but the working directory, which may
// have changed for any result.
placeresult placefile(const char *path, bool folder, char *name, int size, int *length);

#endif
