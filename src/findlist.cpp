// Where the list is: tells a user who started the program where there is no
// sounds.json where to start it instead, from the names that stand around
// the working directory, or that the list stands here under another name.
// Only names are looked at: no file is opened.
#include "findlist.h"

#include "system.h"

#include <cstdio>
#include <cstring>

// What firstnamespace has found so far.
struct namespaces {
    char *ns;
    size_t size;
    bool any;
};

// Keeps entry in the namespaces at arg where it comes before the one kept
// and assets/ENTRY/sounds.json is a file (ENTRY may be a link to a folder).
static bool earlier(const char *entry, bool, void *arg)
{
    namespaces *found = static_cast<namespaces *>(arg);
    static char path[4096];
    size_t n = strlen(entry);
    if (n >= found->size || (found->any && strcmp(entry, found->ns) >= 0))
        return true;
    int m = snprintf(path, sizeof path, "assets/%s/sounds.json", entry);
    if (m > 0 && m < (int)sizeof path && fileat(path)) {
        memcpy(found->ns, entry, n + 1);
        found->any = true;
    }
    return true;
}

// The first entry of assets/ in byte order under which sounds.json is a
// file, into ns; false if there is none.
static bool firstnamespace(char *ns, size_t size)
{
    namespaces found = {ns, size, false};
    listfolder("assets", earlier, &found);
    return found.any;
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

listplace findlist(char *name, size_t size)
{
    // Anything under the name, a link leading nowhere too: making the list
    // there would write through it, or fail.
    if (linkat("sounds.json") && !fileat("sounds.json") && !folderat("sounds.json"))
        return brokenlink;
    if (entryat("sounds.json") || fileat("sounds.json") || folderat("sounds.json"))
        return nowhere; // there, but not to be read: the folder is right
    if (fileat("sounds.json.txt"))
        return textlist;
    othername other = {name, size, false};
    listfolder(".", othercaselist, &other);
    if (other.any)
        return othercase;
    if (fileat("pack.mcmeta") || folderat("assets"))
        return firstnamespace(name, size) ? innamespace : toppack;
    if (folderat("sounds"))
        return newlist;
    // A folder's name: up to three UTF-8 bytes for each of Windows' 260
    // UTF-16 units.
    char above[3 * 260 + 1], here[sizeof above];
    if (foldernames(above, here, sizeof here, false) && soundsnamed(here)
        && fileat("../sounds.json"))
        return folderabove;
    return nowhere;
}

bool listnamed(char *real, int size)
{
    return realname("sounds.json", real, size) == sysok && strcmp(real, "sounds.json") != 0;
}
