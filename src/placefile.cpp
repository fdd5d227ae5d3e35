// Where a path given to the program belongs: a sound file dropped on it or
// named on its command line is added to the list beside the folder named
// sounds above it, under its path from there; a folder is worked in. Only
// names are looked at: no file is opened.
#include "placefile.h"

#include "system.h"

#include <cstring>

// A full path, in UTF-8: up to three bytes for each UTF-16 unit of a
// Windows path.
static char full[3 * 4096 + 1];
static char folder[sizeof full];

// Enters the first n bytes of full, a folder ending in /.
static sysresult enterfirst(size_t n)
{
    memcpy(folder, full, n);
    folder[n] = '\0';
    return enterfolder(folder);
}

// Tells whether the folder in front of /sounds/ at from holds a list.
static bool haslist(size_t from)
{
    return enterfirst(from + 1) == sysok && fileat("sounds.json");
}

placeresult placefile(const char *path, bool takefolder, char *name, int size, int *length)
{
    if (!fullname(path, full, sizeof full))
        return entryat(path) ? placedother : notthere;
    // Wine enters a device (NUL, COM1, nul.ogg as Windows names it) as a
    // folder: only a folder is one.
    if (enterfolder(full) == sysok && folderat("."))
        return takefolder ? placedfolder : placedother;
    // The last part, and the folder in front of it.
    size_t n = strlen(full);
    size_t last = n;
    while (last > 0 && full[last - 1] != '/')
        last--;
    if (last == 0 || last == n)
        return notthere;
    sysresult above = enterfirst(last);
    const char *base = full + last;
    if (above == sysabsent || (above == sysok && !entryat(base)))
        return notthere;
    if (above != sysok)
        return placedother;
    if (takefolder && strcmp(base, "sounds.json") == 0)
        return placedfolder;
    size_t baselength = n - last;
    if (!fileat(base) || baselength <= 4 || strcmp(base + baselength - 4, ".ogg") != 0)
        return placedother;
    // Each /sounds/ above the file, the nearest first: the first whose
    // folder holds a list, else the nearest.
    static const char mark[] = "/sounds/";
    const long marklength = sizeof mark - 1;
    long nearest = -1;
    long chosen = -1;
    for (long from = (long)last - marklength; from >= 0 && chosen < 0; from--) {
        if (memcmp(full + from, mark, marklength) != 0)
            continue;
        if (nearest < 0)
            nearest = from;
        if (haslist((size_t)from))
            chosen = from;
    }
    if (nearest < 0)
        return placedother;
    if (chosen < 0) {
        chosen = nearest;
        if (enterfirst((size_t)chosen + 1) != sysok)
            return placedother;
    }
    const char *start = full + chosen + marklength;
    size_t namelength = n - 4 - (size_t)(start - full);
    *length = namelength < (size_t)size ? (int)namelength : size;
    memcpy(name, start, (size_t)*length);
    if (*length < size)
        name[*length] = '\0';
    return placedsound;
}
