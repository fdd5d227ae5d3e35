// Where the list is: for a working directory without sounds.json, what the
// folder shows of where the pack's list stands, or should stand.
#ifndef FINDLIST_H
#define FINDLIST_H

#include <cstddef>

// What the working directory shows when it holds no sounds.json.
enum listplace {
    nowhere,    // nothing that tells, or something other than a file stands
                // under the name sounds.json after all
    unopened,   // a file sounds.json stands here, but could not be opened
    brokenlink, // sounds.json is a link that leads nowhere, or to itself
    textlist,   // a file sounds.json.txt stands here, as an editor names it
    othercase,  // a file whose name is sounds.json in other letter case
    innamespace, // a pack's top folder whose assets/NS/ holds the list
    toppack,    // a pack's top folder (pack.mcmeta, or a folder assets)
                // without a list in any assets/NS/
    newlist,    // a folder sounds stands here, but no list beside it; or
                // this is a namespace's folder, assets/NS
    folderabove, // this is a folder named sounds, and the list is above it
    inassets,   // this is a pack's folder assets, whose NS/ holds the list
    assetsnone, // the same without a list in any NS/
    listup,     // this is a folder inside a folder named sounds, or inside
                // a namespace's folder, and the list stands in that
                // namespace's folder, or beside that folder sounds, above
    newlistup,  // the same, but no list stands there
    nopack,     // nothing here or above tells of a pack
};

// The most lists named where a pack's folder holds several, and the room
// their names take.
const int spacesnamed = 5;
const int spacesroom = spacesnamed * (3 * 260 + 1) + 1;

// Looks at the working directory, and the folders above it, reading
// nothing but names: for innamespace and inassets, name (size bytes) gets
// the first NS in byte order for which assets/NS/sounds.json (NS/sounds.json)
// is a file, up to spacesnamed of them, each ended by a NUL byte, and *lists
// how many there are; for othercase, the file's name as the folder holds it; for
// listup and newlistup, the path of the list's folder from the working
// directory (../../). Opens no file and changes nothing.
listplace findlist(char *name, size_t size, int *lists);

// Tells whether the list that the system opens as sounds.json in the
// working directory has another name in its folder, as Windows finds a
// file whatever the letter case of its name; real (size bytes) gets that
// name. Opens no file.
bool listnamed(char *real, int size);

#endif
