// Where the list is: tells a user who started the program where there is no
// sounds.json where to start it instead, from the names that stand around
// the working directory. Only names are looked at: no file is opened.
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

listplace findlist(char *ns, size_t size)
{
    if (fileat("sounds.json") || folderat("sounds.json"))
        return nowhere; // there, but not to be read: the folder is right
    if (fileat("pack.mcmeta") || folderat("assets"))
        return firstnamespace(ns, size) ? innamespace : toppack;
    if (folderat("sounds"))
        return newlist;
    char here[256];
    if (foldername(here, sizeof here) && soundsnamed(here) && fileat("../sounds.json"))
        return folderabove;
    return nowhere;
}
