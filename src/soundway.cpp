// Where a name's sound leads: see soundway.h. A sound without a namespace
// is the namespace minecraft's, whatever folder the list stands in.
#include "soundway.h"

#include <cstdio>
#include <cstring>

#include "names.h"
#include "rules.h"
#include "soundfile.h"
#include "system.h"

static const char ownfolder[] = "sounds";
static const char gamefolder[] = "../minecraft/sounds";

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

// The sounds of the list being followed: its namespace, how many were
// followed, and the paths under its own sounds folder that they lead to,
// by a hash of their text in small letters (0 for none), as the game finds
// a file in another letter case where the system does: a file that a
// sound leads to but for case is told apart by the sound's own line.
static char followns[spacemax + 1];
static bool ownthere; // the folder sounds stands beside the list
static int followed;
static bool followpast;
// The sounds in quotes whose files the game plays, and are long: how many,
// and the first.
static int longs;
static char longsound[soundmax + 1];
static long long longline;
static int longlength;
static bool nametold; // the sound the name's own line tells was met
static const unsigned ledslots = 2 * followmax;
static unsigned led[ledslots];
static bool ledused;

// The hash of a path under sounds, in small letters; never 0.
static unsigned ledhash(const char *path, int n)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < n; i++) {
        unsigned char c = (unsigned char)path[i];
        h = (h ^ (c >= 'A' && c <= 'Z' ? c | 0x20 : c)) * 16777619u;
    }
    return h == 0 ? 1 : h;
}

// Remembers a path under sounds that a sound leads to, or tells whether
// one was (look).
static bool ledto(const char *path, int n, bool look)
{
    unsigned h = ledhash(path, n);
    for (unsigned at = h % ledslots;; at = (at + 1) % ledslots) {
        if (led[at] == h)
            return true;
        if (led[at] == 0) {
            if (!look) {
                led[at] = h;
                ledused = true;
            }
            return false;
        }
    }
}

// The file that the sound's file is looked for beside, and what was found.
static void followsound(listscan *s, const char *text, int kept, long long line)
{
    if (followed == followmax) {
        followpast = true;
        return;
    }
    followed++;
    const char *colon = static_cast<const char *>(memchr(text, ':', kept));
    int nslength = colon != nullptr ? (int)(colon - text) : 0;
    const char *path = colon != nullptr ? colon + 1 : text;
    int n = kept - (int)(path - text);
    char name[namemax + 1];
    if (n > namemax)
        return;
    memcpy(name, path, n);
    name[n] = '\0';
    // A name the game cannot load is told as such already.
    if (checkname(name, n) != nameok || memchr(text, '/', nslength) != nullptr)
        return;
    char ns[spacemax + 1];
    memcpy(ns, text, nslength);
    ns[nslength] = '\0';
    if (!spacename(ns))
        return;
    bool game = nslength == 0 || strcmp(ns, "minecraft") == 0;
    // Where it leads, as for the sound of an entry that holds a name.
    soundway way = oldsound(followns, game ? playsgame : strcmp(ns, followns) == 0 ? playsown
                                                                              : playsnone);
    if (way.folder == ownfolder && !way.ingame)
        ledto(name, n, false);
    // The sound of the entry named as the name that its own line tells (the
    // first that plays the name) is not told twice.
    if (s->rules.present && s->presentplays != playsnone && !nametold) {
        nametold = true;
        return;
    }
    char folder[wheremax + 1];
    if (way.folder == gamefolder) {
        // A file of the list's own folder that the sound does not lead to.
        char own[sizeof ownfolder + namemax + sizeof ".ogg"];
        char there[sizeof gamefolder + namemax + sizeof ".ogg"];
        snprintf(own, sizeof own, "%s/%s.ogg", ownfolder, name);
        snprintf(there, sizeof there, "%s/%s.ogg", gamefolder, name);
        if (fileat(own) && !fileat(there)) {
            reportsound(s, gamesound, 0, line, text, kept);
            return;
        }
    }
    if (way.folder != nullptr)
        snprintf(folder, sizeof folder, "%s", way.folder);
    else {
        // Another namespace of this pack; one whose folder is not here may
        // be another pack's.
        char top[sizeof "../" + spacemax];
        snprintf(top, sizeof top, "../%s", ns);
        if (snprintf(folder, sizeof folder, "%s/sounds", top) >= (int)sizeof folder || !folderat(top))
            return;
    }
    soundreport found;
    found.kind = otherkind;
    found.channels = 0;
    found.foundlength = 0;
    bool there = strcmp(folder, ownfolder) == 0 ? ownthere : folderat(folder);
    soundverdict verdict = !there ? soundmissing : checksound(folder, name, &found);
    // A sound object's name comes from the copy that the rules keep of it
    // until the object closes; its "stream" is not read, so only a sound in
    // quotes, which never streams, is told long.
    bool inquotes = text != s->rules.nametext;
    if ((verdict == soundquiet || verdict == soundstereo) && inquotes
        && found.seconds > longseconds && longs++ == 0) {
        snprintf(longsound, sizeof longsound, "%.*s", kept, text);
        longline = line;
        longlength = found.seconds;
    }
    // A sound of minecraft's that the pack has no file for may be the
    // game's own.
    if (verdict == soundquiet || verdict == soundstereo
        || (way.ingame && (verdict == soundmissing || verdict == soundelse)))
        return;
    problem *p = reportsound(s, badfile, verdict, line, text, kept);
    if (p == nullptr)
        return;
    p->detail = verdict == soundchannels ? found.channels : (int)found.kind;
    snprintf(p->where, sizeof p->where, "%s", folder);
    p->foundlength = 0;
    if (verdict == soundcase || verdict == soundelse) {
        p->foundlength = found.foundlength < foundmax ? found.foundlength : foundmax;
        memcpy(p->found, found.found, p->foundlength);
    }
}

void followstart(listscan *s, const char *ns)
{
    if (ns[0] == '\0')
        return;
    snprintf(followns, sizeof followns, "%s", ns);
    followed = 0;
    followpast = false;
    longs = 0;
    nametold = false;
    ownthere = folderat(ownfolder);
    if (ledused)
        memset(led, 0, sizeof led);
    ledused = false;
    s->follow = followsound;
}

// The look through the sounds folder: the path of the folder being read,
// from the list's folder, and what was found.
static char walked[3 * 4096 + 1];
static int walkdepth;

// Keeps name, a path under sounds, among the first three in byte order.
static void keepname(followreport *report, const char *name)
{
    int at = report->shown;
    while (at > 0 && strcmp(report->names[at - 1], name) > 0)
        at--;
    if (at == 3)
        return;
    int last = report->shown < 3 ? report->shown : 2;
    for (int i = last; i > at; i--)
        memcpy(report->names[i], report->names[i - 1], sizeof report->names[i]);
    snprintf(report->names[at], sizeof report->names[at], "%s", name);
    if (report->shown < 3)
        report->shown++;
}

// Looks at one entry of the folder walked: a folder is walked in turn, a
// file NAME.ogg counted where no sound leads to it.
static bool walkentry(const char *entry, bool isfolder, void *arg)
{
    followreport *report = static_cast<followreport *>(arg);
    size_t n = strlen(walked), length = strlen(entry);
    if (n + 1 + length >= sizeof walked)
        return true;
    walked[n] = '/';
    memcpy(walked + n + 1, entry, length + 1);
    // Past a depth that no pack needs, folders are not walked: a link may
    // lead to a folder above.
    if (isfolder && walkdepth < 32) {
        walkdepth++;
        listfolder(walked, walkentry, arg);
        walkdepth--;
    } else if (!isfolder && length > 4 && strcmp(entry + length - 4, ".ogg") == 0) {
        const char *under = walked + sizeof ownfolder;
        if (!ledto(under, (int)strlen(under) - 4, true)) {
            report->unled++;
            keepname(report, under);
        }
    }
    walked[n] = '\0';
    return true;
}

void followend(const listscan *s, const char *added, followreport *report)
{
    *report = {};
    // The notes are told once, at the first read told; a later read follows
    // the sounds again only for the problems new in a changed list.
    if (s->follow != followsound || !s->firstread)
        return;
    if (added != nullptr)
        ledto(added, (int)strlen(added), false);
    report->followed = true;
    report->past = followpast;
    report->longs = longs;
    memcpy(report->longsound, longsound, sizeof longsound);
    report->longline = longline;
    report->longseconds = longlength;
    // Where the list was not read as a whole, or not all its sounds were
    // followed, a file may be led to by a sound not seen: none is named.
    if (s->broken || !s->closed || followpast || !ownspace(followns) || !folderat(ownfolder))
        return;
    snprintf(walked, sizeof walked, "%s", ownfolder);
    walkdepth = 0;
    listfolder(walked, walkentry, report);
}
