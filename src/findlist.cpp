// Where the list is: tells a user who started the program where there is no
// sounds.json where to start it instead, from the names that stand around
// the working directory, or that the list stands here under another name.
// Only names are looked at: no file is opened.
#include "findlist.h"

#include "system.h"

#include <cstdio>
#include <cstring>

// What firstnamespaces has found so far in the folder assets: the first
// namespaces in byte order that hold a list, and how many do.
struct namespaces {
    const char *assets;
    char kept[spacesnamed][3 * 260 + 1];
    int count;
};

// Keeps entry in the namespaces at arg, among the first in byte order,
// where ASSETS/ENTRY/sounds.json is a file (ENTRY may be a link to a
// folder).
static bool earlier(const char *entry, bool, void *arg)
{
    namespaces *found = static_cast<namespaces *>(arg);
    static char path[4096];
    size_t n = strlen(entry);
    if (n >= sizeof found->kept[0])
        return true;
    // The working directory's own entries go by their names alone.
    bool here = strcmp(found->assets, ".") == 0;
    int m = snprintf(path, sizeof path, "%s%s%s/sounds.json", here ? "" : found->assets,
                     here ? "" : "/", entry);
    if (m <= 0 || m >= (int)sizeof path || !fileat(path))
        return true;
    int shown = found->count < spacesnamed ? found->count : spacesnamed;
    found->count++;
    int at = shown;
    while (at > 0 && strcmp(found->kept[at - 1], entry) > 0)
        at--;
    if (at == spacesnamed)
        return true;
    int last = shown < spacesnamed ? shown : spacesnamed - 1;
    for (int i = last; i > at; i--)
        memcpy(found->kept[i], found->kept[i - 1], sizeof found->kept[i]);
    memcpy(found->kept[at], entry, n + 1);
    return true;
}

// The namespaces of the folder assets (that path) under which sounds.json
// is a file: the first of them in byte order into names (size bytes), each
// ended by a NUL byte, and how many there are in all into *count; false if
// there is none.
static bool firstnamespaces(const char *assets, char *names, size_t size, int *count)
{
    static namespaces found;
    found.assets = assets;
    found.count = 0;
    listfolder(assets, earlier, &found);
    *count = found.count;
    size_t at = 0;
    for (int i = 0; i < found.count && i < spacesnamed; i++) {
        size_t n = strlen(found.kept[i]) + 1;
        if (at + n + 1 > size)
            break;
        memcpy(names + at, found.kept[i], n);
        at += n;
    }
    if (size > at)
        names[at] = '\0';
    return found.count > 0;
}

// Tells whether name is sounds, letters in either case, as a folder that
// Windows finds under that name.
static bool soundsnamed(const char *name)
{
    const char *want = "sounds";
    for (; *want != '\0'; name++, want++)
        if ((*name | 0x20) != *want)
            return false;
    return *name == '\0';
}

// Tells whether name is assets, letters in either case, as a folder that
// Windows finds under that name.
static bool assetsnamed(const char *name)
{
    const char *want = "assets";
    for (; *want != '\0'; name++, want++)
        if ((*name | 0x20) != *want)
            return false;
    return *name == '\0';
}

// The list's folder, levels folders above the working directory, as a path
// from it into up (size bytes): listup where sounds.json stands there,
// else newlistup.
static listplace listin(int levels, char *up, size_t size)
{
    if ((size_t)(3 * levels) + sizeof "sounds.json" > size)
        return nowhere;
    for (int i = 0; i < levels; i++)
        memcpy(up + 3 * i, "../", 3);
    strcpy(up + 3 * levels, "sounds.json");
    bool there = fileat(up);
    up[3 * levels] = '\0';
    return there ? listup : newlistup;
}

// Tells whether the folder levels above the working directory is a pack's
// top folder: it holds pack.mcmeta or a folder assets.
static bool packtop(int levels)
{
    char path[3 * 64 + sizeof "pack.mcmeta"];
    int n = 0;
    for (int i = 0; i < levels && i < 64; i++)
        n += snprintf(path + n, sizeof path - n, "../");
    snprintf(path + n, sizeof path - n, "pack.mcmeta");
    if (fileat(path))
        return true;
    snprintf(path + n, sizeof path - n, "assets");
    return folderat(path);
}

// Where the working directory is a pack's folder assets, or stands inside
// one, or inside a folder named sounds: from the names of the folders
// above it, nearest first, up to the pack's top folder, where the list is
// or belongs (see findlist); into name (size bytes) the namespace or the
// path, and into *lists how many lists a folder assets holds. nowhere
// where no folder tells.
static listplace listabove(char *name, size_t size, int *lists)
{
    static char full[3 * 4096 + 1];
    if (!fullname(".", full, sizeof full))
        return nowhere;
    size_t end = strlen(full);
    for (int levels = 0; levels < 64; levels++) {
        // The folder that many levels above, its name full[start, end).
        size_t start = end;
        while (start > 0 && full[start - 1] != '/')
            start--;
        if (start == end)
            return nowhere;
        full[end] = '\0';
        const char *folder = full + start;
        if (levels == 0 && assetsnamed(folder))
            return firstnamespaces(".", name, size, lists) ? inassets : assetsnone;
        // The list stands beside a folder sounds, as a namespace's does.
        if (soundsnamed(folder)) {
            listplace place = listin(levels + 1, name, size);
            return levels == 0 && place == listup ? folderabove : place;
        }
        // In a namespace's folder, assets/NS, the list stands in NS.
        if (levels > 0 && assetsnamed(folder))
            return levels == 1 ? newlist : listin(levels - 1, name, size);
        // A folder sounds above the pack's top folder is none of the pack's.
        if (start == 0 || (levels > 0 && packtop(levels)))
            return nowhere;
        end = start - 1;
    }
    return nowhere;
}

// Tells whether name is sounds.json in other letter case.
static bool othercased(const char *name)
{
    const char *want = "sounds.json";
    if (strcmp(name, want) == 0)
        return false;
    for (; *want != '\0'; name++, want++) {
        char c = *name >= 'A' && *name <= 'Z' ? (char)(*name - 'A' + 'a') : *name;
        if (c != *want)
            return false;
    }
    return *name == '\0';
}

// What othercaselist has found so far.
struct othername {
    char *name;
    size_t size;
    bool any;
};

// Keeps entry in the othername at arg where it is the first file named
// sounds.json in other letter case.
static bool othercaselist(const char *entry, bool folder, void *arg)
{
    othername *found = static_cast<othername *>(arg);
    size_t n = strlen(entry);
    if (folder || !othercased(entry) || n >= found->size || !fileat(entry))
        return true;
    memcpy(found->name, entry, n + 1);
    found->any = true;
    return false;
}

listplace findlist(char *name, size_t size, int *lists)
{
    *lists = 0;
    // Anything under the name, a link leading nowhere too: making the list
    // there would write through it, or fail.
    if (linkat("sounds.json") && !fileat("sounds.json") && !folderat("sounds.json"))
        return brokenlink;
    // There, but not to be read (kept by another program to itself, or
    // not the user's to read): the folder is right.
    if (fileat("sounds.json"))
        return unopened;
    if (entryat("sounds.json") || folderat("sounds.json"))
        return nowhere;
    if (fileat("sounds.json.txt"))
        return textlist;
    othername other = {name, size, false};
    listfolder(".", othercaselist, &other);
    if (other.any)
        return othercase;
    if (fileat("pack.mcmeta") || folderat("assets"))
        return firstnamespaces("assets", name, size, lists) ? innamespace : toppack;
    if (folderat("sounds"))
        return newlist;
    listplace above = listabove(name, size, lists);
    if (above != nowhere)
        return above;
    // A folder that still stands, but tells of no pack; under Wine, one
    // renamed away while the program ran does not.
    return folderat(".") ? nopack : nowhere;
}

bool listnamed(char *real, int size)
{
    return realname("sounds.json", real, size) == sysok && strcmp(real, "sounds.json") != 0;
}
