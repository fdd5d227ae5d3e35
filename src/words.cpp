// A word becomes what it asks for, in one place: a name, NS:NAME, or an
// event with its sounds (EVENT=SOUND,..., EVENT+=SOUND,..., a * taking the
// files that match), added to the list of the working directory, looked at
// as the game will, and handed to the texts; a file's name given goes the
// same way.
#include "words.h"

#include <cstdio>
#include <cstring>

#include "findlist.h"
#include "names.h"
#include "pack.h"
#include "soundfile.h"
#include "soundlist.h"
#include "soundway.h"
#include "system.h"

void lookaround(nameoutcome *o, char *placename, size_t size, char *real, int realsize)
{
    static eventreport events;
    addresult result = o->result;
    if (o->report != nullptr && o->report->followed.followed && o->report->space == spacegood) {
        checkevents(o->report->ns, &events);
        o->events = &events;
    }
    if (result == badend || result == nulbytes)
        o->backup = fileat("sounds.backup");
    placename[0] = '\0';
    if (result == notfound)
        o->place = findlist(placename, size, &o->placelists);
    o->placename = placename;
    if (result != notfound && result != badname && listnamed(real, realsize))
        o->realname = real;
    static char left[3 * 260 + 1];
    o->leftovers = leftovers(left, sizeof left);
    if (result != added && result != present)
        o->leftovers = 0;
    o->leftover = left;
}

// A look for a path whatever its letter case, one part at a time: the part
// looked for, in small letters, and the entry of its folder found for it,
// the one in those very letters first.
struct caseless {
    const char *part;
    size_t length;
    char found[entrymax + 1];
    bool any;
};

// Keeps entry in the caseless at arg where it is the part but for letter
// case; stops at the part itself.
static bool matchpart(const char *entry, bool, void *arg)
{
    caseless *c = static_cast<caseless *>(arg);
    if (strlen(entry) != c->length)
        return true;
    for (size_t i = 0; i < c->length; i++)
        if ((entry[i] >= 'A' && entry[i] <= 'Z' ? entry[i] + 32 : entry[i]) != c->part[i])
            return true;
    bool exact = memcmp(entry, c->part, c->length) == 0;
    if (!c->any || exact)
        memcpy(c->found, entry, c->length + 1);
    c->any = true;
    return !exact;
}

// What stands as path, a file's path from the working directory in small
// letters, whatever the letters of its folders and its name: 0 no file, 1
// the file in those very letters, 2 a file in others. A .. part is taken as
// it stands. Reads the folders' names alone.
static int caselessfile(const char *path)
{
    static char at[3 * 4096 + 1]; // the path found so far, with / at its end
    size_t n = 0;
    bool other = false;
    for (const char *part = path; *part != '\0';) {
        size_t length = strcspn(part, "/");
        caseless c = {part, length, "", false};
        if (length == 2 && part[0] == '.' && part[1] == '.')
            memcpy(c.found, "..", 3);
        else if (length > (size_t)entrymax || listfolder(n == 0 ? "." : at, matchpart, &c) != sysok
                 || !c.any)
            return 0;
        other = other || memcmp(c.found, part, length) != 0;
        part += length;
        if (n + length + 2 > sizeof at)
            return 0;
        memcpy(at + n, c.found, length);
        n += length;
        if (*part == '/')
            at[n++] = *part++;
        at[n] = '\0';
    }
    return n == 0 || !fileat(at) ? 0 : other ? 2 : 1;
}

// Tells whether the sound file of the name small, a name refused for its
// capitals in small letters, stands where its sound would lead in other
// letters than small's, its folders' included: the file to rename. Where
// the name in small letters stands as it is, or nothing does, there is
// nothing to rename. Reads the folders' names alone.
static bool othercasefile(const char *small)
{
    char ns[spacemax + 1], assets[spacemax + 1];
    const char *own = listspace(ns, assets) == spacegood ? ns : "";
    const char *key = eventname(small);
    char sound[soundmax + 1];
    // Where a new entry's sound leads, as the list's namespace makes it.
    const char *folders[2] = {"sounds", nullptr};
    if (key != small)
        folders[0] = typedsound(own, small, (int)(key - small - 1), sound).folder;
    else if (own[0] != '\0' && strcmp(own, "minecraft") != 0)
        folders[1] = "../minecraft/sounds";
    for (const char *folder : folders) {
        char path[foldermax + 1 + namemax + sizeof ".ogg"];
        if (folder == nullptr
            || snprintf(path, sizeof path, "%s/%s.ogg", folder, key) >= (int)sizeof path)
            continue;
        int found = caselessfile(path);
        if (found != 0)
            return found == 2;
    }
    return false;
}

int addname(const char *nfile, int n, bool quiet, const char *list, bool fromfiles,
            addresult *result)
{
    static listreport report;
    static soundreport sound;
    static char placename[spacesroom];
    // Up to three UTF-8 bytes for each UTF-16 unit of a Windows name.
    static char real[3 * 260 + 1];
    report = {};
    nameoutcome o = {};
    o.name = nfile;
    o.n = n;
    o.fault = checkname(nfile, n);
    if (o.fault == nameok)
        packlook();
    o.result = o.fault != nameok ? badname : fromfiles ? addfile(nfile, &report)
                                                       : addentry(nfile, &report);
    o.report = &report;
    o.list = list;
    o.quiet = quiet;
    o.fromfiles = fromfiles;
    *result = o.result;
    if (o.fault == nameok)
        lookaround(&o, placename, sizeof placename, real, sizeof real);
    else {
        char small[namemax + 1];
        // A file given stands in the letters of its name.
        o.othercase = !fromfiles && smallname(nfile, n, small) && othercasefile(small);
    }
    // The look at the sound file the entry's sound of the name leads to.
    if (o.result == added || o.result == present) {
        const char *key = eventname(nfile);
        o.way = o.result == added ? report.written
              : oldsound(report.space == spacegood ? report.ns : "", report.presentplays);
        if (o.way.folder != nullptr)
            o.verdict = checksound(o.way.folder, key, &sound);
        o.sound = &sound;
        // A sound typed in another namespace, one that has no folder in
        // this pack's assets, may be another pack's, or the game's.
        if (o.result == added && key != nfile && report.space != spacenone
            && o.way.folder != nullptr && strncmp(o.way.folder, "../", 3) == 0) {
            char top[3 + namemax + 1];
            snprintf(top, sizeof top, "../%.*s", (int)(key - 1 - nfile), nfile);
            o.otherpack = !folderat(top);
        }
    }
    return tellname(&o);
}

const char *ownspace(char *ns)
{
    char assets[spacemax + 1];
    return listspace(ns, assets) == spacegood ? ns : "";
}

// ---- Events: EVENT=SOUND,... and EVENT+=SOUND,...

// The most files a SOUND with * takes.
static const int matchmax = 1024;
static char matches[matchmax][namemax + 1];
static int nmatches;
static bool matchover;
static const char *matchstart; // the part of the name before *
static const char *matchend;   // and after it
// The first file in natural order that matched but cannot be a name (too
// long, or a blank or another character a name may not hold in any
// letters), as it stands; and why.
static char unfit[4096 + 1];
static namefault unfitfault;

int natural(const char *a, const char *b)
{
    while (*a != '\0' && *b != '\0') {
        bool da = *a >= '0' && *a <= '9';
        bool db = *b >= '0' && *b <= '9';
        if (da && db) {
            while (*a == '0' && a[1] >= '0' && a[1] <= '9')
                a++;
            while (*b == '0' && b[1] >= '0' && b[1] <= '9')
                b++;
            size_t na = strspn(a, "0123456789");
            size_t nb = strspn(b, "0123456789");
            if (na != nb)
                return na < nb ? -1 : 1;
            int c = strncmp(a, b, na);
            if (c != 0)
                return c;
            a += na;
            b += nb;
            continue;
        }
        if (*a != *b)
            return (unsigned char)*a < (unsigned char)*b ? -1 : 1;
        a++;
        b++;
    }
    return *a == *b ? 0 : *a == '\0' ? -1 : 1;
}

// Tells whether the n bytes at a, in small letters, are those at b.
static bool samesmall(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if ((a[i] >= 'A' && a[i] <= 'Z' ? a[i] - 'A' + 'a' : a[i]) != b[i])
            return false;
    return true;
}

// Keeps a file of the folder listed whose name, less .ogg, matches the
// pattern around its *, letters of either case alike (Windows, and the
// game in a folder pack there, finds Bark3.ogg for bark3): the name kept
// in small letters, once, as a name typed for it is. A file that matches
// but cannot be a name in any letters is kept aside in unfit.
static bool matchentry(const char *entry, bool folder, void *)
{
    size_t n = strlen(entry);
    size_t before = strlen(matchstart), after = strlen(matchend);
    if (folder || n < 4 || !samesmall(entry + n - 4, ".ogg", 4))
        return true;
    n -= 4;
    if (n < before + after || !samesmall(entry, matchstart, before)
        || !samesmall(entry + n - after, matchend, after))
        return true;
    char small[namemax + 1];
    namefault fault = toolong;
    if (n <= (size_t)namemax) {
        for (size_t i = 0; i < n; i++)
            small[i] = entry[i] >= 'A' && entry[i] <= 'Z' ? (char)(entry[i] - 'A' + 'a') : entry[i];
        small[n] = '\0';
        fault = memchr(entry, '/', n) != nullptr ? badchars : checkname(small, (int)n);
    }
    if (fault != nameok) {
        char held[sizeof unfit];
        snprintf(held, sizeof held, "%.*s", (int)n, entry);
        if (unfit[0] == '\0' || natural(held, unfit) < 0) {
            memcpy(unfit, held, sizeof held);
            unfitfault = fault;
        }
        return true;
    }
    for (int i = 0; i < nmatches; i++)
        if (strcmp(matches[i], small) == 0)
            return true;
    if (nmatches == matchmax) {
        matchover = true;
        return false;
    }
    memcpy(matches[nmatches], small, n + 1);
    nmatches++;
    return true;
}

// The files that the last part of pattern (a name with one * in its last
// part, typed bare or NS:NAME) matches in the folder it leads to from the
// list's namespace own, into matches, in natural order. The folder looked
// in goes into folder (size bytes).
static void matchfiles(const char *pattern, const char *own, char *folder, size_t size)
{
    static char start[namemax + 1];
    static char end[namemax + 1];
    const char *colon = strchr(pattern, ':');
    const char *name = colon != nullptr ? colon + 1 : pattern;
    const char *last = strrchr(name, '/');
    last = last != nullptr ? last + 1 : name;
    const char *star = strchr(last, '*');
    snprintf(start, sizeof start, "%.*s", (int)(star - last), last);
    snprintf(end, sizeof end, "%s", star + 1);
    matchstart = start;
    matchend = end;
    nmatches = 0;
    matchover = false;
    unfit[0] = '\0';
    // The folders the sound may lead to, as a name of the pattern's would.
    char sound[soundmax + 1];
    char under[namemax + 2];
    snprintf(under, sizeof under, "%.*s", (int)(last - name), name);
    const char *first = "sounds";
    const char *second = nullptr;
    if (colon != nullptr)
        first = typedsound(own, pattern, (int)(colon - pattern), sound).folder;
    else if (own[0] != '\0' && strcmp(own, "minecraft") != 0)
        second = "../minecraft/sounds";
    const char *folders[2] = {first, second};
    for (const char *in : folders) {
        if (in == nullptr || nmatches > 0)
            continue;
        snprintf(folder, size, "%s%s%.*s", in, under[0] != '\0' ? "/" : "",
                 under[0] != '\0' ? (int)strlen(under) - 1 : 0, under);
        listfolder(folder, matchentry, nullptr);
    }
    // Where none matched, the folder told is the first looked in, the one
    // of the sound's own namespace, not minecraft's looked in after it.
    if (nmatches == 0)
        snprintf(folder, size, "%s%s%.*s", first, under[0] != '\0' ? "/" : "",
                 under[0] != '\0' ? (int)strlen(under) - 1 : 0, under);
    sortnames(matches, nmatches, natural);
}

// Sorted by insertion: a word takes at most matchmax names, a drop's batch
// its held ones.
void sortnames(char (*names)[namemax + 1], int n, int (*order)(const char *, const char *))
{
    for (int i = 1; i < n; i++) {
        char one[namemax + 1];
        memcpy(one, names[i], sizeof one);
        int j = i;
        for (; j > 0 && order(names[j - 1], one) > 0; j--)
            memcpy(names[j], names[j - 1], sizeof one);
        memcpy(names[j], one, sizeof one);
    }
}

// Refuses a name, n bytes at name (more than namemax: too long), for
// fault, as a typed name is refused. Returns tellname's status.
static int refusename(const char *name, int n, namefault fault)
{
    nameoutcome o = {};
    o.name = name;
    o.n = n;
    o.fault = fault;
    return tellname(&o);
}

// The sounds of one event word, as written into the list: NUL-separated,
// to find one given twice.
static char soundtext[64 * 1024];
static size_t soundused;

// What one SOUND of an event word became.
struct eventsound {
    const char *typed;  // as typed, or the file a * took, with its namespace
    char sound[soundmax + 1]; // as written
    soundway way;
};

// Calls each with every SOUND of the sounds part of an event word (n bytes
// at list, separated by commas), a SOUND with * in its last part taken as
// each file it matches, in natural order. Stops at the first that each
// refuses (false), or at the first fault, which it tells; returns 0 where
// all went, else the status to end with.
static int eachsound(const char *word, const char *list, int n, const char *own,
                     bool (*each)(eventsound *s, void *arg), void *arg)
{
    static char part[4096 + 1];
    static char name[namemax + 2];
    static eventsound s;
    for (int at = 0; at <= n;) {
        int end = at;
        while (end < n && list[end] != ',')
            end++;
        int m = end - at;
        if (m == 0 || m >= (int)sizeof part)
            return tellevent(eventempty, word, nullptr, nullptr) ? 2 : 1;
        memcpy(part, list + at, m);
        part[m] = '\0';
        at = end + 1;
        const char *colon = strchr(part, ':');
        const char *last = strrchr(part, '/');
        const char *star = strchr(part, '*');
        if (star != nullptr) {
            // The pattern must be a name with its * as a letter, and have
            // it in its last part, once.
            char test[sizeof part];
            memcpy(test, part, (size_t)m + 1);
            test[star - part] = 'x';
            namefault fault = strchr(star + 1, '*') != nullptr || (last != nullptr && last > star)
                ? badchars : checkname(test, m);
            if (fault != nameok)
                return refusename(part, m, fault);
            static char folder[3 * 4096 + 1];
            matchfiles(part, own, folder, sizeof folder);
            if (matchover)
                return tellevent(eventmany, word, part, nullptr) ? 2 : 1;
            // The namespace and folders before the file's name.
            int dir = last != nullptr ? (int)(last - part) + 1
                                      : colon != nullptr ? (int)(colon - part) + 1 : 0;
            // A file matched that no name can stand for refuses the word,
            // as that name typed would.
            if (unfit[0] != '\0') {
                int u = snprintf(part + dir, sizeof part - (size_t)dir, "%s", unfit);
                bool longer = unfitfault == toolong || u < 0 || dir + u > namemax;
                return refusename(part, longer ? namemax + 1 : dir + u,
                                  longer ? toolong : unfitfault);
            }
            if (nmatches == 0)
                return tellevent(eventnomatch, word, part, folder) ? 2 : 1;
            for (int i = 0; i < nmatches; i++) {
                int m = snprintf(name, sizeof name, "%.*s%s", dir, part, matches[i]);
                s.typed = name;
                // A file matched whose name, with the folders before it,
                // is too long refuses the word, as that name typed would.
                bool longer = m < 0 || m > namemax;
                namefault fault = longer ? toolong : checkname(name, m);
                if (fault != nameok)
                    return refusename(name, longer ? namemax + 1 : m, fault);
                const char *key = eventname(name);
                s.way = key != name ? typedsound(own, name, (int)(key - name) - 1, s.sound)
                                    : newsound(own, name, s.sound);
                if (!each(&s, arg))
                    return 2;
            }
            continue;
        }
        namefault fault = checkname(part, m);
        if (fault != nameok)
            return refusename(part, m, fault);
        s.typed = part;
        const char *key = eventname(part);
        s.way = key != part ? typedsound(own, part, (int)(key - part) - 1, s.sound)
                            : newsound(own, part, s.sound);
        if (!each(&s, arg))
            return 2;
    }
    return 0;
}

// What the sounds of an event word are held for: the word, and a fault
// met.
struct eventcall {
    const char *word;
    int status;
};

// Takes one SOUND of an event word into the call, unless given twice.
static bool takesound(eventsound *s, void *arg)
{
    eventcall *call = static_cast<eventcall *>(arg);
    size_t n = strlen(s->sound);
    for (size_t at = 0; at < soundused; at += strlen(soundtext + at) + 1)
        if (strcmp(soundtext + at, s->sound) == 0) {
            call->status = tellevent(eventtwice, call->word, s->typed, nullptr) ? 2 : 1;
            return false;
        }
    batchresult taken = n + 1 <= sizeof soundtext - soundused ? batchsound(s->sound) : batchfull;
    if (taken != batchok) {
        call->status = tellevent(taken == batchfull ? eventmany : eventempty, call->word,
                                 s->typed, nullptr) ? 2 : 1;
        return false;
    }
    memcpy(soundtext + soundused, s->sound, n + 1);
    soundused += n + 1;
    return true;
}

// Tells the look at the file one SOUND of an event word leads to.
static bool looksound(eventsound *s, void *arg)
{
    static soundreport sound;
    int *status = static_cast<int *>(arg);
    if (s->way.folder == nullptr)
        return true;
    const char *name = eventname(s->typed);
    soundverdict verdict = checksound(s->way.folder, name, &sound);
    if (!tellsound(s->way, verdict, &sound, name)
        || !telllong(s->way, verdict, &sound, name, s->sound) || !telldevice(s->typed)) {
        *status = 1;
        return false;
    }
    return true;
}

int addevent(const char *word, int n, const char *listname, bool fromfiles, addresult *result)
{
    static listreport report;
    static char placename[spacesroom];
    static char real[3 * 260 + 1];
    static char event[namemax + 2];
    *result = badname;
    const char *equals = strchr(word, '=');
    bool append = equals > word && equals[-1] == '+';
    int length = (int)(equals - word) - (append ? 1 : 0);
    if (length == 0)
        return tellevent(eventnoevent, word, nullptr, nullptr) ? 2 : 1;
    snprintf(event, sizeof event, "%.*s", length > namemax ? namemax + 1 : length, word);
    nameoutcome o = {};
    o.name = event;
    o.n = length > namemax ? namemax + 1 : length;
    o.fault = checkkey(event, o.n);
    o.event = true;
    if (o.fault != nameok)
        return tellname(&o);
    char ns[spacemax + 1];
    const char *own = ownspace(ns);
    const char *key = eventname(event);
    if (key != event) {
        char typed[spacemax + 1];
        snprintf(typed, sizeof typed, "%.*s", (int)(key - event) - 1, event);
        if (own[0] == '\0')
            return tellevent(eventnospace, event, nullptr, typed) ? 2 : 1;
        if (strcmp(typed, own) != 0)
            return tellevent(eventspace, event, nullptr, typed) ? 2 : 1;
    }
    batchstart();
    if (append)
        batchappend(key);
    else
        batchentry(key, true);
    soundused = 0;
    eventcall call = {word, 0};
    // A NUL byte in the sounds stays in the SOUND it stands in, which is
    // refused for it.
    const char *list = equals + 1;
    int listn = n - (int)(list - word);
    int status = eachsound(word, list, listn, own, takesound, &call);
    if (status == 0)
        status = call.status;
    if (status != 0)
        return status;
    report = {};
    packlook();
    o.result = addbatch(&report);
    *result = o.result;
    o.report = &report;
    o.list = listname;
    o.fromfiles = fromfiles;
    o.name = key;
    o.n = (int)strlen(key);
    lookaround(&o, placename, sizeof placename, real, sizeof real);
    bool told = true;
    if (o.result == present)
        told = tellevent(eventpresent, key, nullptr, nullptr);
    else if (o.result == soundthere) {
        const char *there = soundtext;
        for (int i = 0; i < report.already; i++)
            there += strlen(there) + 1;
        told = tellevent(eventplays, key, there, nullptr);
    } else if (o.result == added && report.appended) {
        int count = 0;
        for (size_t at = 0; at < soundused; at += strlen(soundtext + at) + 1)
            count++;
        told = tellappended(key, soundtext, count, listname);
    } else
        told = telloutcome(&o) != 1;
    // A word refused once the list was read has the list's lines after it,
    // as a name has: the refusal may send the user to them.
    if (!told)
        return 1;
    if (o.result != added)
        return telllist(&o) == 1 ? 1 : 2;
    int look = 0;
    eachsound(word, list, listn, own, looksound, &look);
    return look == 1 ? 1 : telllist(&o);
}

