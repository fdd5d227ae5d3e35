// Where a name's sound leads: see soundway.h. A sound without a namespace
// is the namespace minecraft's, whatever folder the list stands in.
#include "soundway.h"

#include <cstdio>
#include <cstring>

#include "soundfile.h"
#include "system.h"

static const char ownfolder[] = "sounds";
static const char gamefolder[] = "../minecraft/sounds";

// Tells whether the game loads a folder of this name as a namespace.
static bool spacename(const char *ns)
{
    for (; *ns != '\0'; ns++) {
        unsigned char c = (unsigned char)*ns;
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
              || c == '-'))
            return false;
    }
    return true;
}

// Tells whether name is assets, letters in either case.
static bool assetsnamed(const char *name)
{
    const char *want = "assets";
    for (; *want != '\0'; name++, want++)
        if ((*name | 0x20) != *want)
            return false;
    return *name == '\0';
}

// The folder was reached by a path whose folders the pack names (its
// namespace's folder a link), or through a link to it from outside the
// pack: the path as reached is asked first, then with its links followed.
spacekind listspace(char *ns, char *assets)
{
    char above[spacemax + 1];
    ns[0] = '\0';
    assets[0] = '\0';
    bool inassets = false;
    for (int resolved = 0; resolved < 2 && !inassets; resolved++)
        inassets = foldernames(above, ns, spacemax + 1, resolved == 1) && assetsnamed(above)
                && ns[0] != '\0';
    if (!inassets) {
        ns[0] = '\0';
        return spacenone;
    }
    if (strcmp(above, "assets") != 0)
        memcpy(assets, above, strlen(above) + 1);
    return spacename(ns) ? spacegood : spacebad;
}

// Tells whether ns is a namespace other than minecraft.
static bool ownspace(const char *ns)
{
    return ns[0] != '\0' && strcmp(ns, "minecraft") != 0;
}

soundway newsound(const char *ns, const char *name, char *sound)
{
    snprintf(sound, soundmax + 1, "%s", name);
    if (!ownspace(ns))
        return {ownfolder, true};
    // What the look at the file finds under another name but for letter
    // case stands there too; another kind of file does not.
    soundreport report;
    soundverdict verdict = checksound(ownfolder, name, &report);
    bool stands = folderat(ownfolder) && verdict != soundmissing && verdict != soundelse;
    char game[sizeof gamefolder + namemax + sizeof ".ogg"];
    snprintf(game, sizeof game, "%s/%s.ogg", gamefolder, name);
    if (!stands && fileat(game))
        return {gamefolder, true};
    snprintf(sound, soundmax + 1, "%s:%s", ns, name);
    return {ownfolder, false};
}

soundway typedsound(const char *ns, const char *typed, int nslength, char *sound)
{
    static char folder[foldermax + 1];
    snprintf(sound, soundmax + 1, "%s", typed);
    const char *own = ownspace(ns) ? ns : "minecraft";
    bool game = nslength == 9 && memcmp(typed, "minecraft", 9) == 0;
    if ((int)strlen(own) == nslength && memcmp(typed, own, nslength) == 0)
        return {ownfolder, game};
    snprintf(folder, sizeof folder, "../%.*s/sounds", nslength, typed);
    return {folder, game};
}

soundway oldsound(const char *ns, int plays)
{
    if (plays == playsown)
        return {ownfolder, false};
    if (plays == playsgame)
        return {ownspace(ns) ? gamefolder : ownfolder, true};
    return {nullptr, false};
}
