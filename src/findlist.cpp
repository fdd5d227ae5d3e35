// Where the list is: tells a user who started the program where there is no
// sounds.json where to start it instead, from the names that stand around
// the working directory. Only names are looked at: no file is opened.
#include "findlist.h"

#include "system.h"

#include <cstdio>
#include <cstring>

// The first entry of assets/ in byte order under which sounds.json is a
// file, into ns; false if there is none.
static bool firstnamespace(char *ns, size_t size)
{
    if (!openfolder("assets"))
        return false;
    static char entry[1024];
    static char path[sizeof entry + 32];
    bool any = false;
    while (nextentry(entry, sizeof entry)) {
        if (any && strcmp(entry, ns) >= 0)
            continue;
        snprintf(path, sizeof path, "assets/%s/sounds.json", entry);
        if (strlen(entry) < size && fileat(path)) {
            memcpy(ns, entry, strlen(entry) + 1);
            any = true;
        }
    }
    closefolder();
    return any;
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
