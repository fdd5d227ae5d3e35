// Where the list is: for a working directory without sounds.json, what the
// folder shows of where the pack's list stands, or should stand.
#ifndef FINDLIST_H
#define FINDLIST_H

#include <cstddef>

// What the working directory shows when it holds no sounds.json.
enum listplace {
    nowhere,    // nothing that tells, or a sounds.json stands there after all
    innamespace, // a pack's top folder whose assets/NS/ holds the list
    toppack,    // a pack's top folder (pack.mcmeta, or a folder assets)
                // without a list in any assets/NS/
    newlist,    // a folder sounds stands here, but no list beside it
    folderabove, // this is a folder named sounds, and the list is above it
};

// Looks at the working directory, reading nothing but names: for
// innamespace, ns (size bytes) gets the first NS in byte order for which
// assets/NS/sounds.json is a file. Opens no file and changes nothing.
listplace findlist(char *ns, size_t size);

#endif
