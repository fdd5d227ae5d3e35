// Where a name's sound leads: see soundway.h. A sound without a namespace
// is the namespace minecraft's, whatever folder the list stands in.
#include "soundway.h"

#include <cstdio>
#include <cstring>

#include "names.h"
#include "rules.h"
#include "soundfile.h"
#include "system.h"
#include "told.h"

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

// Tells whether ns is a namespace of a pack: one other than minecraft.
static bool packspace(const char *ns)
{
    return ns[0] != '\0' && strcmp(ns, "minecraft") != 0;
}

soundway newsound(const char *ns, const char *name, char *sound)
{
    snprintf(sound, soundmax + 1, "%s", name);
    if (!packspace(ns))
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
    const char *own = packspace(ns) ? ns : "minecraft";
    bool game = nslength == 9 && memcmp(typed, "minecraft", 9) == 0;
    if ((int)strlen(own) == nslength && memcmp(typed, own, nslength) == 0)
        return {ownfolder, game};
    if (dotsonly(typed, nslength))
        return {nullptr, game};
    snprintf(folder, sizeof folder, "../%.*s/sounds", nslength, typed);
    return {folder, game};
}

soundway oldsound(const char *ns, int plays)
{
    if (plays == playsown)
        return {ownfolder, false};
    if (plays == playsgame)
        return {packspace(ns) ? gamefolder : ownfolder, true};
    return {nullptr, false};
}

// The set of the files that sounds lead to: the namespaces met, and in the
// arena, for each path, its namespace's place among them, its length and
// its bytes as given; each slot holds the place of one in the arena, plus
// one (0 for none).
static const int playedspaces = 16;
static char playedns[playedspaces][spacemax + 1];
static int nplayedns;
static unsigned char playedarena[playedbytes];
static int playedused;
static const unsigned playedslots = 2 * followmax;
static unsigned playedslot[playedslots];
static unsigned playedcount;
static bool playedlost;  // a path could not be kept
static bool playedheld;  // the set holds the other lists of the pack

void playedclear()
{
    if (playedcount > 0)
        memset(playedslot, 0, sizeof playedslot);
    playedcount = 0;
    playedused = 0;
    nplayedns = 0;
    playedlost = false;
    playedheld = false;
}

void playedhold()
{
    playedheld = true;
}

bool playedwhole()
{
    return !playedlost;
}

// The byte c in small letters.
static unsigned char small(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
}

// Finds the path of n bytes at path in the namespace numbered space: its
// slot, and whether it holds the path or is the empty one where it goes.
static unsigned playedslotof(int space, const char *path, int n, bool *found)
{
    unsigned h = 2166136261u ^ (unsigned)space;
    for (int i = 0; i < n; i++)
        h = (h ^ small((unsigned char)path[i])) * 16777619u;
    for (unsigned at = h % playedslots;; at = (at + 1) % playedslots) {
        *found = false;
        if (playedslot[at] == 0)
            return at;
        const unsigned char *kept = playedarena + playedslot[at] - 1;
        if (kept[0] != space || kept[1] != n)
            continue;
        int i = 0;
        while (i < n && small(kept[2 + i]) == small((unsigned char)path[i]))
            i++;
        if (i == n) {
            *found = true;
            return at;
        }
    }
}

// The number of the namespace ns among those met, -1 where it was not met
// and is not to be added (or cannot be).
static int playedspace(const char *ns, bool add)
{
    for (int i = 0; i < nplayedns; i++)
        if (strcmp(playedns[i], ns) == 0)
            return i;
    if (!add || nplayedns == playedspaces || strlen(ns) > (size_t)spacemax)
        return -1;
    snprintf(playedns[nplayedns], sizeof playedns[0], "%s", ns);
    return nplayedns++;
}

bool playedadd(const char *ns, const char *path, int n)
{
    int space = playedspace(ns, true);
    if (space < 0 || n < 0 || n > namemax) {
        playedlost = true;
        return false;
    }
    bool found;
    unsigned at = playedslotof(space, path, n, &found);
    if (found)
        return true;
    // Three quarters of the slots at most are taken, so that a look-up
    // ends soon.
    if (playedused + 2 + n > playedbytes || playedcount >= playedslots / 4 * 3) {
        playedlost = true;
        return false;
    }
    unsigned char *kept = playedarena + playedused;
    kept[0] = (unsigned char)space;
    kept[1] = (unsigned char)n;
    memcpy(kept + 2, path, n);
    playedslot[at] = (unsigned)playedused + 1;
    playedused += 2 + n;
    playedcount++;
    return true;
}

bool playedhas(const char *ns, const char *path, int n)
{
    int space = playedspace(ns, false);
    bool found = false;
    if (space >= 0 && n >= 0 && n <= namemax)
        playedslotof(space, path, n, &found);
    return found;
}

// The sounds of the list being followed: its namespace, how many were
// followed, and whether every path under its own sounds folder that they
// lead to was kept in the set of those played.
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
    // No pack holds a namespace . or ..: the game plays nothing for it, and
    // the folder that such a path names, outside assets, is not looked at.
    if (dotspace(ns, nslength)) {
        problem *p = reportsound(s, badfile, soundnospace, line, text, kept);
        if (p != nullptr) {
            p->detail = 0;
            p->where[0] = '\0';
            p->foundlength = 0;
        }
        return;
    }
    if (dotsonly(ns, nslength))
        return;
    bool game = nslength == 0 || strcmp(ns, "minecraft") == 0;
    // Where it leads, as for the sound of an entry that holds a name.
    soundway way = oldsound(followns, game ? playsgame : strcmp(ns, followns) == 0 ? playsown
                                                                              : playsnone);
    // Every file a sound leads to counts as played, the game's own
    // namespace's too, for the files of other lists of the pack.
    playedadd(game ? "minecraft" : ns, name, n);
    // A sound that this run wrote was told by its name's own line.
    if (s->tellonce && toldmine(s->read, s->list, text, kept))
        return;
    // The sound of the entry named as the name that its own line tells (the
    // first that plays the name) is not told twice. Where that one was too
    // long to be followed, the entry's sounds after it are followed as any.
    if (s->rules.present && !nametold) {
        bool plays = n == s->namelength && memcmp(name, s->name, n) == 0
            && (game || strcmp(ns, followns) == 0);
        if (plays || s->presentplays != playsnone)
            nametold = true;
        if (plays)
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
    soundverdict verdict = !there ? soundmissing : checksound(folder, name, &found, true);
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
    // Where the set holds the pack's other lists (see playedhold), what this
    // list plays goes beside them.
    if (!playedheld)
        playedclear();
    likeround();
    s->follow = followsound;
}

// The look through the sounds folder: the path of the folder being read,
// from the list's folder, and what was found.
static char walked[3 * 4096 + 1];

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
    // Only the files whose sound, NS:PATH, could have been followed (see
    // listscan's follow) are counted: a file whose sound is longer cannot be
    // told led to. A folder is walked while such a file can stand in it (a
    // link is no folder here: none leads the walk above itself).
    const char *under = walked + sizeof ownfolder;
    int most = textmax - (int)strlen(followns) - 1;
    if (most > namemax)
        most = namemax;
    int m = (int)strlen(under);
    if (isfolder && m + 2 <= most)
        listfolder(walked, walkentry, arg);
    else if (!isfolder && length > 4 && strcmp(entry + length - 4, ".ogg") == 0 && m - 4 <= most) {
        if (!playedhas(followns, under, m - 4)) {
            report->unled++;
            keepname(report, under);
        }
    }
    walked[n] = '\0';
    return true;
}

// The namespace and the path of the n bytes of a sound's text (NS:PATH, or
// PATH, minecraft's), into ns (spacemax + 1 bytes) and name (namemax + 1):
// false where the game could not load it.
static bool soundparts(const char *text, int kept, char *ns, char *name)
{
    const char *colon = static_cast<const char *>(memchr(text, ':', kept));
    int nslength = colon != nullptr ? (int)(colon - text) : 0;
    const char *path = colon != nullptr ? colon + 1 : text;
    int n = kept - (int)(path - text);
    if (n > namemax || nslength > spacemax)
        return false;
    memcpy(name, path, n);
    name[n] = '\0';
    memcpy(ns, text, nslength);
    ns[nslength] = '\0';
    if (nslength == 0)
        snprintf(ns, spacemax + 1, "minecraft");
    return checkname(name, n) == nameok && spacename(ns) && !dotspace(ns, (int)strlen(ns));
}

void followadded(const char *sound)
{
    char ns[spacemax + 1], name[namemax + 1];
    if (soundparts(sound, (int)strlen(sound), ns, name))
        playedadd(ns, name, (int)strlen(name));
}

// A sound of another list of the pack, as the scan met it: what it plays
// goes into the set.
static void playedsound(listscan *, const char *text, int kept, long long)
{
    char ns[spacemax + 1], name[namemax + 1];
    if (soundparts(text, kept, ns, name))
        playedadd(ns, name, (int)strlen(name));
}

void playedfollow(listscan *s)
{
    s->follow = playedsound;
}

bool soundplayed(const char *sound)
{
    char ns[spacemax + 1], name[namemax + 1];
    return soundparts(sound, (int)strlen(sound), ns, name)
        && playedhas(ns, name, (int)strlen(name));
}

void followend(const listscan *s, followreport *report)
{
    *report = {};
    // The notes are told once, at the first read told; a later read follows
    // the sounds again only for the problems new in a changed list.
    if (s->follow != followsound || !s->firstread)
        return;
    report->followed = true;
    report->past = followpast;
    report->longs = longs;
    memcpy(report->longsound, longsound, sizeof longsound);
    report->longline = longline;
    report->longseconds = longlength;
    // Where the list was not read as a whole, or not all its sounds were
    // followed, or the paths they lead to not all kept, a file may be led
    // to by a sound not seen: none is named.
    if (s->broken || !s->closed || followpast || playedlost || !packspace(followns)
        || !folderat(ownfolder))
        return;
    snprintf(walked, sizeof walked, "%s", ownfolder);
    listfolder(walked, walkentry, report);
}
