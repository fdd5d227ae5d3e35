// The pack the list stands in, as a whole: see pack.h.
#include "pack.h"

#include <cstdio>
#include <cstring>

#include "soundlist.h"
#include "soundway.h"
#include "system.h"

// The pack looked at last: the full path of its folder assets.
static char looked[3 * 4096 + 1];

// The namespace of the working directory, which is not read again.
static char own[spacemax + 1];

// Reads the list of the folder entry of assets, where there is one.
static bool readlist(const char *entry, bool, void *)
{
    char path[3 * 260 + 32];
    if (strcmp(entry, own) == 0
        || snprintf(path, sizeof path, "../%s/sounds.json", entry) >= (int)sizeof path)
        return true;
    if (fileat(path))
        readplays(path);
    return true;
}

void packlook()
{
    static char assets[3 * 4096 + 1];
    char named[spacemax + 1];
    if (listspace(own, named) == spacenone || !fullname("..", assets, sizeof assets)
        || strcmp(assets, looked) == 0)
        return;
    snprintf(looked, sizeof looked, "%s", assets);
    playedclear();
    listfolder("..", readlist, nullptr);
    playedhold();
}
