// Where a path given to the program belongs: a sound file dropped on it or
// named on its command line is added to the list beside the folder sounds
// of its namespace (assets/NS/sounds) above it, or else beside the nearest
// folder named sounds within its pack, under its path from there; a folder
// is worked in. Only names are looked at: no file is opened.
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

// Tells whether the folder in front of /sounds/ at from is assets/NS
// (assets in any letters, as Windows finds it).
static bool inassets(size_t from)
{
    size_t ns = from;
    while (ns > 0 && full[ns - 1] != '/')
        ns--;
    if (ns == from || ns < 8 || full[ns - 1] != '/')
        return false;
    const char *assets = full + ns - 8;
    static const char want[] = "/assets";
    for (int i = 0; i < 7; i++)
        if ((assets[i] | (i > 0 ? 0x20 : 0)) != want[i])
            return false;
    return true;
}

// The folder that path names before its first part named sounds, in any
// letters, as fullname gives it, into pointed; where path names none, the
// working directory's path up to its last such part, or the working
// directory itself. False where it cannot be told.
static bool pointedat(const char *path, char *pointed, size_t size)
{
    static char before[3 * 32768 + 1];
    for (size_t from = 0, i = 0;; i++) {
        char c = path[i];
        if (c != '/' && c != '\\' && c != '\0')
            continue;
        static const char sounds[] = "sounds";
        bool named = i - from == 6;
        for (size_t k = 0; named && k < 6; k++)
            named = (path[from + k] | 0x20) == sounds[k];
        if (named) {
            // Its separators at its end go, but for a root's alone.
            size_t n = from;
            while (n > 1 && (path[n - 1] == '/' || path[n - 1] == '\\') && path[n - 2] != ':')
                n--;
            if (n >= sizeof before)
                return false;
            memcpy(before, path, n);
            before[n] = '\0';
            return fullname(n > 0 ? before : ".", pointed, size);
        }
        if (c == '\0')
            break;
        from = i + 1;
    }
    if (!fullname(".", pointed, size))
        return false;
    for (size_t i = strlen(pointed); i >= 7; i--) {
        bool named = pointed[i - 7] == '/' && (pointed[i] == '/' || pointed[i] == '\0');
        for (size_t k = 0; named && k < 6; k++)
            named = (pointed[i - 6 + k] | 0x20) == "sounds"[k];
        if (named) {
            pointed[i - 7 > 0 ? i - 7 : 1] = '\0';
            break;
        }
    }
    return true;
}

// Tells whether the folder at the first n bytes of full is the folder
// pointed, or one under it.
static bool under(const char *pointed, size_t n)
{
    size_t p = strlen(pointed);
    if (p > 0 && pointed[p - 1] == '/')
        return p <= n + 1 && memcmp(full, pointed, p - 1) == 0;
    return p <= n && memcmp(full, pointed, p) == 0 && (p == n || full[p] == '/');
}

// Tells whether the folder in front of the / at end is a pack's top: it
// holds pack.mcmeta or assets.
static bool packtop(size_t end)
{
    return enterfirst(end + 1) == sysok && (entryat("pack.mcmeta") || entryat("assets"));
}

placeresult placefile(const char *path, bool takefolder, char *name, int size, int *length)
{
    size_t given = strlen(path);
    if (given > 4 && strcmp(path + given - 4, ".ogg") == 0 && devicename(path))
        return placeddevice;
    static char pointed[sizeof full];
    bool known = pointedat(path, pointed, sizeof pointed);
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
    if (baselength <= 4 || strcmp(base + baselength - 4, ".ogg") != 0)
        return placedother;
    if (!fileat(base))
        return placednotfile;
    // The folder sounds that stands directly in assets/NS/, the nearest
    // to the file; where there is none, the nearest folder named sounds
    // above it, but none above a folder of a pack's top (one that holds
    // pack.mcmeta or assets): the list beside another pack's folder, or
    // one outside every pack, is never taken.
    static const char mark[] = "/sounds/";
    const long marklength = sizeof mark - 1;
    long nearest = -1;
    long chosen = -1;
    for (long from = (long)last - marklength; from >= 0 && chosen < 0; from--) {
        if (memcmp(full + from, mark, marklength) != 0)
            continue;
        if (nearest < 0)
            nearest = from;
        if (inassets((size_t)from))
            chosen = from;
    }
    if (chosen < 0 && nearest >= 0) {
        for (long from = (long)last - 1; from > nearest + marklength - 1 && chosen < 0; from--)
            if (full[from] == '/' && packtop((size_t)from))
                chosen = -2;
        if (chosen == -1)
            chosen = nearest;
    }
    if (chosen < 0)
        return placedother;
    if (enterfirst((size_t)chosen + 1) != sysok)
        return placedother;
    if (!known || !under(pointed, (size_t)chosen))
        return placedoutside;
    if (!fileat("sounds.json"))
        return placednolist;
    const char *start = full + chosen + marklength;
    size_t namelength = n - 4 - (size_t)(start - full);
    *length = namelength < (size_t)size ? (int)namelength : size;
    memcpy(name, start, (size_t)*length);
    if (*length < size)
        name[*length] = '\0';
    return placedsound;
}
