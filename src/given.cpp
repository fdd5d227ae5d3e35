// What the user gives: the options and arguments of the command line (sound
// files, folders of sounds, a pack's folder, --check, --undo) and the words
// typed or piped at the prompt, each sent to the list it belongs in: the
// files given at once, or found in a folder given, into each list in one
// insertion; a word as words.cpp makes it, or, the path of a sound file,
// as a file given.
#include "given.h"

#include <cstdio>
#include <cstring>

#include "dropfolder.h"
#include "findlist.h"
#include "names.h"
#include "pack.h"
#include "placefile.h"
#include "soundfile.h"
#include "soundlist.h"
#include "soundway.h"
#include "system.h"
#include "texts.h"
#include "words.h"

// For sound files given: the path of the list the name goes into from the
// folder the program started in, as the done message names it; "" for that
// folder's own list.
static char listpath[3 * 4096 + 16];
// The folder the program started in, as fullname gives it, and whether it
// is known, so that each done message names its list where that is not
// this folder's.
static char start[3 * 4096 + 1];
static bool several;

// Whether the names come from files given as arguments, which are added
// whether or not an entry leads to them.
static bool fromfiles = false;

// The words of a session, for its last line: how many added, how many
// not, and the first of those not.
static int wordsadded;
static int wordsother;
static namedtext wordsnot[namedmax];

// Counts a word of the session, added or not (status 0 or 3 with added).
static void countword(const char *word, int n, bool added)
{
    if (added) {
        wordsadded++;
        return;
    }
    if (wordsother < namedmax)
        snprintf(wordsnot[wordsother], sizeof wordsnot[0], "%.*s",
                 n < namedlength ? n : namedlength, word);
    wordsother++;
}

// ---- Drops: the sound files given at once, or found in a folder given

static void placelist(const char *start);
static int tellplaced(placeresult place, const char *path, bool notogg);

// The names of a drop's files that go into one list, held to be grouped
// into events of variants, then written in one insertion; and the look at
// each file, for its line.
static const int heldmax = 4096;
static char held[heldmax][namemax + 1];
static int nheld;

// How the files of one drop into one list went, for its lines.
struct dropcount {
    int added;
    int present;
    int other;
    int status;
    int shown;                   // of those not added, named in names
    namedtext names[namedmax];
    int audio;                   // files of other kinds of audio, passed over
    int audioshown;
    namedtext audios[namedmax];
    bool nolist;                 // a file was told to have no list beside its
                                 // folder sounds, as the rest then have not
    char list[3 * 4096 + 1];     // the full path of the list's folder, "" before
                                 // the first file held
    char root[3 * 4096 + 1];     // the full path of the folder sounds the files
                                 // of a folder given are named under, "" before
                                 // the first of them was placed
    const char *given;           // the folder as given, null for files
    char base[3 * 4096 + 1];     // and as fullname gives it, "" if unknown
};

// Counts a file of the drop that is not added, by its path as given, with
// the status its lines led to.
static void notadded(dropcount *count, const char *path, int status)
{
    if (count->shown < namedmax)
        snprintf(count->names[count->shown++], sizeof count->names[0], "%.*s", namedlength,
                 path);
    count->other++;
    count->status = worse(count->status, status == 0 || status == 3 ? 2 : status);
}

// The name an event of variants takes: name less the number at its end, and
// a _ or - before that number, into stem (namemax + 1 bytes). False where
// the name does not end with a number.
static bool stemof(const char *name, char *stem)
{
    size_t n = strlen(name);
    size_t end = n;
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
        end--;
    if (end == n || end == 0)
        return false;
    if (name[end - 1] == '_' || name[end - 1] == '-')
        end--;
    if (end == 0 || name[end - 1] == '/')
        return false;
    memcpy(stem, name, end);
    stem[end] = '\0';
    return true;
}

// The length of the name an event of variants takes from the held name
// (see stemof), or 0 where it ends with no number.
static int stemlength(const char *name)
{
    char stem[namemax + 1];
    return stemof(name, stem) ? (int)strlen(stem) : 0;
}

// Where the group of held names that begins at i ends: after the names
// that take the same event's name as it, or after it alone.
static int groupend(int i)
{
    int n = stemlength(held[i]);
    int j = i + 1;
    while (n > 0 && j < nheld && stemlength(held[j]) == n && memcmp(held[j], held[i], n) == 0)
        j++;
    return j;
}

// The groups of held names that would be events, by their first name, in
// order, and whether their event's name is a key of the list; and a table
// of them by a hash of that name, 0 for an empty slot, else the group's
// place plus one.
static int stems[heldmax];
static bool stemkey[heldmax];
static int nstems;
static const unsigned stemslots = 2 * heldmax;
static int stemslot[stemslots];

// The slot of the n bytes at name among the groups' names: the one that
// holds it, or the empty one where it would go.
static unsigned stemslotof(const char *name, int n)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < n; i++)
        h = (h ^ (unsigned char)name[i]) * 16777619u;
    for (unsigned at = h % stemslots;; at = (at + 1) % stemslots) {
        int k = stemslot[at] - 1;
        if (k < 0 || (stemlength(held[stems[k]]) == n && memcmp(held[stems[k]], name, n) == 0))
            return at;
    }
}

// Takes the group that begins at held name i as an event.
static void stemadd(int i)
{
    if (nstems == 0)
        memset(stemslot, 0, sizeof stemslot);
    stems[nstems] = i;
    stemkey[nstems] = false;
    stemslot[stemslotof(held[i], stemlength(held[i]))] = nstems + 1;
    nstems++;
}

// A top-level key of the list: the group whose event's name it is goes in
// as files of their own.
static void stemseen(const char *text, int n, bool cut, long long, void *)
{
    int k = cut ? -1 : stemslot[stemslotof(text, n)] - 1;
    if (k >= 0)
        stemkey[k] = true;
}

// Compares two held names in natural order, and names that it takes as
// equal (bark01, bark1) byte by byte, so that a name held twice stands
// beside itself.
static int heldorder(const char *a, const char *b)
{
    int c = natural(a, b);
    return c != 0 ? c : strcmp(a, b);
}

// Takes the held names into the drop's insertion, in natural order: two or
// more that differ only by the number at their end as one event named
// without it, its sounds in that order, where no file of that name stands;
// every other as an entry of its own. A file given twice goes in once.
static void takeheld(dropcount *count)
{
    sortnames(held, nheld, heldorder);
    int kept = 0;
    for (int i = 0; i < nheld; i++) {
        if (kept > 0 && strcmp(held[kept - 1], held[i]) == 0) {
            count->present++;
            continue;
        }
        if (kept != i)
            memcpy(held[kept], held[i], sizeof held[0]);
        kept++;
    }
    nheld = kept;
    // The events of variants the held names make, where no file of the
    // event's name stands; one whose name is a key of the list already has
    // its files go in each as its own.
    nstems = 0;
    for (int i = 0; i < nheld;) {
        int j = groupend(i);
        char file[sizeof "sounds/" + namemax + sizeof ".ogg"];
        snprintf(file, sizeof file, "sounds/%.*s.ogg", stemlength(held[i]), held[i]);
        if (j - i >= 2 && !entryat(file))
            stemadd(i);
        i = j;
    }
    if (nstems > 0)
        listkeys(stemseen, nullptr);
    char ns[spacemax + 1];
    const char *own = ownspace(ns);
    char sound[soundmax + 1];
    for (int i = 0, next = 0; i < nheld;) {
        int j = groupend(i);
        bool event = next < nstems && stems[next] == i;
        if (event)
            next++;
        if (event && !stemkey[next - 1]) {
            char stem[namemax + 1];
            snprintf(stem, sizeof stem, "%.*s", stemlength(held[i]), held[i]);
            if (batchentry(stem, false) == batchok) {
                for (int k = i; k < j; k++) {
                    newsound(own, held[k], sound);
                    if (batchsound(sound) != batchok)
                        notadded(count, held[k], 2);
                }
                i = j;
                continue;
            }
        }
        for (int k = i; k < j; k++) {
            newsound(own, held[k], sound);
            batchresult taken = batchentry(held[k], false);
            // A file given twice goes in once.
            if (taken == batchtwice)
                count->present++;
            else if (taken != batchok || batchsound(sound) != batchok)
                notadded(count, held[k], 2);
        }
        i = j;
    }
    nheld = 0;
}

// Begins a drop into a list.
static void dropbegin(dropcount *count, const char *given)
{
    *count = {};
    count->given = given;
    if (given == nullptr || !fullname(".", count->base, sizeof count->base))
        count->base[0] = '\0';
    batchstart();
    nheld = 0;
}

// Tells whether the file's path ends with .ogg, in any letters.
static bool oggpath(const char *path)
{
    size_t n = strlen(path);
    return n > 4 && path[n - 4] == '.' && (path[n - 3] | 0x20) == 'o'
        && (path[n - 2] | 0x20) == 'g' && (path[n - 1] | 0x20) == 'g';
}

// Where the file at path ends with .ogg in other letters (.OGG): the line
// that names what to rename it. Returns the status: 2, or 1 where the
// console cannot be written.
static int tellogg(const char *path)
{
    size_t n = strlen(path);
    if (!oggpath(path) || strcmp(path + n - 4, ".ogg") == 0)
        return 2;
    const char *last = path + n;
    while (last > path && last[-1] != '/' && last[-1] != '\\')
        last--;
    return tellrename(last, (int)strlen(last), true) ? 2 : 1;
}

// One sound file of a drop, named nfile (n bytes) under the folder sounds
// of the working directory's list, path as a line shows it: looked at, and
// held for the drop's insertion where the game can play it. False where
// the console cannot be written.
static bool dropfile(dropcount *count, const char *path, const char *nfile, int n)
{
    static soundreport sound;
    namefault fault = checkname(nfile, n);
    if (fault != nameok) {
        nameoutcome o = {};
        o.name = nfile;
        o.n = n;
        o.fault = fault;
        o.fromfiles = true;
        int status = tellname(&o);
        notadded(count, path, status);
        return status != 1;
    }
    soundway own = {"sounds", false};
    soundverdict verdict = checksound("sounds", nfile, &sound);
    if (verdict == soundempty || verdict == soundnotvorbis || verdict == soundchannels
        || verdict == soundunread) {
        bool told = tellunplayable(path, verdict, &sound);
        notadded(count, path, told ? 2 : 1);
        return told;
    }
    if (verdict == soundstereo && !tellsound(own, verdict, &sound, nfile))
        return false;
    // The file stands in the list's own folder: its sound is written in
    // the list's namespace, where that is not minecraft.
    char ns[spacemax + 1], written[soundmax + 1];
    const char *space = ownspace(ns);
    bool plain = space[0] == '\0' || strcmp(space, "minecraft") == 0;
    snprintf(written, sizeof written, "%s%s%s", plain ? "" : space, plain ? "" : ":", nfile);
    if (!telllong(own, verdict, &sound, nfile, written) || !telldevice(nfile))
        return false;
    if (count->list[0] == '\0' && !fullname(".", count->list, sizeof count->list))
        count->list[0] = '\0';
    if (nheld == heldmax)
        takeheld(count);
    memcpy(held[nheld], nfile, (size_t)n);
    held[nheld][n] = '\0';
    nheld++;
    return true;
}

// Ends a drop: writes what it holds in one insertion into the list, then
// tells each entry written, the count of the drop, and the list's lines.
// Returns the drop's status.
static int dropend(dropcount *count)
{
    static listreport report;
    static char placename[spacesroom];
    static char real[3 * 260 + 1];
    if (count->list[0] != '\0' && enterfolder(count->list) != sysok)
        count->list[0] = '\0';
    // Where the list is not the one of the folder the program started in,
    // each line names it.
    listpath[0] = '\0';
    if (several && count->list[0] != '\0')
        placelist(start);
    takeheld(count);
    nameoutcome o = {};
    report = {};
    o.report = &report;
    o.list = listpath;
    o.fromfiles = true;
    o.result = added;
    bool any = batchcount() > 0;
    char key[namemax + 1];
    if (any) {
        packlook();
        batchfiles();
        o.result = addbatch(&report);
        lookaround(&o, placename, sizeof placename, real, sizeof real);
    }
    bool ok = true;
    if (any && o.result != added && o.result != present) {
        // Nothing was written: the outcome, and every file counts as not
        // added.
        o.name = "";
        o.n = 0;
        ok = telloutcome(&o) != 1;
        // Each file by its name, as the sound written for it tells it.
        for (int i = 0, sounds; (sounds = batchkey(i, key)) > 0; i++)
            for (int k = 0; k < sounds; k++) {
                char sound[soundmax + 1];
                const char *colon = batchsoundof(i, k, sound) ? strchr(sound, ':') : nullptr;
                notadded(count, colon != nullptr ? colon + 1 : sound[0] != '\0' ? sound : key, 2);
            }
    } else if (any) {
        for (int i = 0, sounds; ok && (sounds = batchkey(i, key)) > 0; i++) {
            if (batchwritten(i)) {
                count->added += sounds;
                ok = telladded(key, sounds > 1 ? sounds : 0, listpath);
            } else if (sounds > 1 && !batchplayed(i))
                notadded(count, key, 2);
            else
                count->present += sounds;
        }
        if (ok && count->added > 0)
            ok = tellremind();
    }
    if (ok && (count->given != nullptr || count->added + count->present + count->other > 1))
        ok = telldropped(count->given, listpath, count->added, count->present, count->other,
                         count->names, count->shown);
    if (ok && count->audio > 0)
        ok = tellotheraudio(count->audio, count->audios, count->audioshown);
    int status = ok ? count->status : 1;
    if (ok && any && (o.result == added || o.result == present))
        status = worse(status, telllist(&o));
    return status;
}

// One argument, as the command line holds it (up to three UTF-8 bytes for
// each of Windows' 32768 UTF-16 units).
static char arg[3 * 32768 + 1];

// The file at the full path, found in the folder of count, as a path from
// that folder as given, into out (size bytes), as a line names it.
static void givenpath(const dropcount *count, const char *path, char *out, size_t size)
{
    size_t b = strlen(count->base);
    size_t g = strlen(count->given);
    if (b == 0 || strncmp(path, count->base, b) != 0 || path[b] != '/') {
        snprintf(out, size, "%s", path);
        return;
    }
    // A folder given with a separator at its end has one already.
    bool ends = g > 0 && (count->given[g - 1] == '/' || count->given[g - 1] == '\\');
    int n = snprintf(out, size, "%s%s", count->given, path + b + (ends ? 1 : 0));
    // With the separator of the folder as given, where that is \.
    if (strchr(count->given, '\\') != nullptr && strchr(count->given, '/') == nullptr)
        for (size_t i = g; i < (size_t)n && i < size; i++)
            if (out[i] == '/')
                out[i] = '\\';
}

static int tellplaced(placeresult place, const char *path, bool notogg);

// Tells whether the file at the full path stands under the folder sounds
// of the drop (count->root) and in no folder named sounds below it, its name
// ending with .ogg exactly and no device's: its path there, less .ogg, is
// then its name, into nfile (namemax + 1 bytes), *n its length.
static bool undersounds(const dropcount *count, const char *path, char *nfile, int *n)
{
    size_t root = strlen(count->root);
    if (root == 0 || strncmp(path, count->root, root) != 0 || path[root] != '/')
        return false;
    const char *rest = path + root + 1;
    size_t length = strlen(rest);
    if (length <= 4 || length - 4 > (size_t)namemax || strcmp(rest + length - 4, ".ogg") != 0
        || devicename(path))
        return false;
    for (const char *part = rest; (part = strchr(part, '/')) != nullptr; part++) {
        const char *start = part;
        while (start > rest && start[-1] != '/')
            start--;
        static const char sounds[] = "sounds";
        if (part - start == 6) {
            int i = 0;
            while (i < 6 && (start[i] | 0x20) == sounds[i])
                i++;
            if (i == 6)
                return false;
        }
    }
    *n = (int)(length - 4);
    memcpy(nfile, rest, *n);
    nfile[*n] = '\0';
    return true;
}

// A file of a folder of sounds given, at the full path, in the dropcount at
// arg: a sound file is looked at and held for the folder's insertion;
// another kind of audio is counted; anything else is told. False, to stop,
// where the console cannot be written.
static bool addogg(const char *path, void *arg)
{
    dropcount *count = static_cast<dropcount *>(arg);
    static char given[2 * (3 * 4096 + 1)];
    givenpath(count, path, given, sizeof given);
    // A folder too far down for a name, given with a / at its end.
    size_t length = strlen(path);
    if (length > 0 && path[length - 1] == '/') {
        bool told = tellargument(argdeep, given, nullptr);
        notadded(count, given, told ? 2 : 1);
        return told;
    }
    if (!oggpath(path)) {
        const char *last = strrchr(given, '/');
        const char *back = strrchr(given, '\\');
        last = back != nullptr && (last == nullptr || back > last) ? back : last;
        last = last != nullptr ? last + 1 : given;
        if (count->audioshown < namedmax)
            snprintf(count->audios[count->audioshown++], sizeof count->audios[0], "%.*s",
                     namedlength, last);
        count->audio++;
        return true;
    }
    char nfile[namemax + 1];
    int n = 0;
    static char here[3 * 4096 + 1];
    // Under the folder sounds that an earlier file's place showed, a file
    // is named by its path there, as placefile would name it.
    if (undersounds(count, path, nfile, &n) && fileat(path)
        && ((fullname(".", here, sizeof here) && strcmp(here, count->list) == 0)
            || enterfolder(count->list) == sysok))
        return dropfile(count, given, nfile, n);
    placeresult place = placefile(path, false, nfile, sizeof nfile, &n);
    if (place == placedsound && count->root[0] == '\0') {
        // The folder sounds: the file's full path less its name's.
        size_t length = strlen(path);
        if (length > (size_t)n + 5 && path[length - n - 5] == '/'
            && memcmp(path + length - n - 4, nfile, n) == 0
            && snprintf(count->root, sizeof count->root, "%.*s", (int)(length - n - 5), path)
                   >= (int)sizeof count->root)
            count->root[0] = '\0';
    }
    // A file whose list is not the one of the drop's files before it goes
    // into its own on its own.
    if (place == placedsound && count->list[0] != '\0'
        && (!fullname(".", here, sizeof here) || strcmp(here, count->list) != 0)) {
        addresult result;
        int got = addname(nfile, n, true, listpath, fromfiles, &result);
        if (got != 0 && got != 3)
            notadded(count, given, got);
        else if (result == present)
            count->present++;
        else
            count->added++;
        return got != 1;
    }
    if (place == placedsound)
        return dropfile(count, given, nfile, n);
    // Told as a file given is; a folder of sounds with no list beside it
    // once, not for each of its files.
    bool told = (place == placednolist && count->nolist) || tellplaced(place, given, false) != 1;
    count->nolist = count->nolist || place == placednolist;
    notadded(count, given, told ? 2 : 1);
    return told;
}

// A folder given as an argument, the working directory now: a folder of
// sounds has its .ogg files added in one insertion, and a line for them
// all; a pack's folder with one list has the prompt run beside that list,
// or, with several, names them. Returns the exit status, or -1 where the
// prompt loop is to run; alone tells whether it was the only argument.
static int addfolder(bool alone)
{
    static packlists lists;
    dropkind kind = dropfolder(&lists);
    if (kind == dropsounds) {
        static dropcount count;
        dropbegin(&count, arg);
        eachogg(addogg, &count);
        return count.status == 1 ? 1 : dropend(&count);
    }
    if (!alone)
        return tellargument(argnotsound, arg, nullptr) ? 2 : 1;
    if (kind == droppack)
        return telllistis(lists.paths[0]) ? -1 : 1;
    if (kind == dropprompt)
        return -1;
    return tellseverallists(arg, &lists) ? 2 : 1;
}

// Tells whether the full path full (as fullname gives it) names a file
// whose name does not end with .ogg, in any letters, in a folder named
// sounds or in one under it: a sound of another kind, or a file of another
// name. Enters the folder the file stands in to look at it.
static bool notoggfile(const char *full)
{
    static char folder[3 * 4096 + 1];
    size_t n = strlen(full);
    const char *last = strrchr(full, '/');
    // .OGG is told as a name that does not end with .ogg exactly.
    if (last == nullptr || last[1] == '\0'
        || (n >= 4 && full[n - 4] == '.' && (full[n - 3] | 0x20) == 'o'
            && (full[n - 2] | 0x20) == 'g' && (full[n - 1] | 0x20) == 'g'))
        return false;
    // The first /sounds/ in the path, the one nearest its root.
    const char *sounds = strstr(full, "/sounds/");
    if (sounds == nullptr || sounds + 7 > last || (size_t)(last - full) + 2 > sizeof folder)
        return false;
    memcpy(folder, full, (size_t)(last - full) + 1);
    folder[last - full + 1] = '\0';
    return enterfolder(folder) == sysok && fileat(last + 1);
}

// Puts into listpath the path of the working directory's sounds.json from
// the folder start (a full path, as fullname gives): "" where the working
// directory is start, else the folders from start down to it, after ../
// for each folder of start above it; its full path where they share no
// folder, as on two Windows drives.
static void placelist(const char *start)
{
    static char here[3 * 4096 + 1];
    listpath[0] = '\0';
    if (!fullname(".", here, sizeof here) || strcmp(here, start) == 0)
        return;
    // The folders both paths begin with, up to the last / they share, or to
    // the end of the one that the other goes on below.
    size_t i = 0;
    size_t common = 0;
    for (; start[i] != '\0' && start[i] == here[i]; i++)
        if (start[i] == '/')
            common = i + 1;
    const char *up = start + common;
    const char *below = here + common;
    if (start[i] == '\0' && here[i] == '/') {
        up = start + i;
        below = here + i + 1;
    } else if (here[i] == '\0' && start[i] == '/') {
        up = start + i + 1;
        below = here + i;
    } else if (common == 0) {
        snprintf(listpath, sizeof listpath, "%s/sounds.json", here);
        return;
    }
    size_t n = 0;
    while (*up != '\0') {
        size_t length = strcspn(up, "/");
        if (length > 0 && n + 3 < sizeof listpath) {
            memcpy(listpath + n, "../", 3);
            n += 3;
        }
        up += length;
        up += strspn(up, "/");
    }
    snprintf(listpath + n, sizeof listpath - n, "%s%ssounds.json", below,
             below[0] != '\0' ? "/" : "");
}

// The line for a path given (an argument, or a word at the prompt) that is
// no sound file to add, as placefile placed it. Returns the status: 2, or 1
// where the console cannot be written.
static int tellplaced(placeresult place, const char *path, bool notogg)
{
    static char there[3 * 4096 + 1];
    bool told;
    if (place == notthere)
        told = tellargument(argmissing, path, nullptr);
    else if (place == placeddevice) {
        const char *last = path + strlen(path);
        while (last > path && last[-1] != '/' && last[-1] != '\\' && last[-1] != ':')
            last--;
        told = tellargument(argdevice, path, last);
    } else if (place == placednotfile)
        told = tellargument(argnotfile, path, nullptr);
    else if (place == placedoutside && fullname(".", there, sizeof there))
        told = tellargument(argoutside, path, there);
    else if (place == placednolist && fullname(".", there, sizeof there))
        told = tellargument(argnolist, path, there);
    else
        told = tellargument(notogg ? argnotogg : argnotsound, path, nullptr)
            && (notogg || tellogg(path) == 2);
    return told ? 2 : 1;
}

// Places argument i from the folder start (a file given is placed from
// where the program started): enters the folder it belongs to, and for a
// sound file puts its name into nfile (namemax + 1 bytes), its length into
// *n. *notogg tells whether a file that is not placed is one of another
// kind in a folder of sounds.
static placeresult placearg(int i, bool fromstart, char *nfile, int *n, bool *notogg)
{
    static char argfull[3 * 4096 + 1];
    *notogg = false;
    if (!argument(i, arg, sizeof arg)) {
        strcpy(arg, "...");
        return notthere;
    }
    if (fromstart && enterfolder(start) != sysok)
        return notthere;
    bool full = fullname(arg, argfull, sizeof argfull);
    placeresult place = placefile(arg, true, nfile, namemax + 1, n);
    *notogg = place == placedother && full && notoggfile(argfull);
    return place;
}

// The most arguments whose files are gathered by list; any past them go
// into their lists one at a time. argdone tells which of them are done.
static const int argsgathered = 65536;
static bool argdone[argsgathered];

// Adds each sound file named on the command line, or dropped on the
// program, to the list its folder sounds stands beside; where one argument
// alone is a folder, or a sounds.json, enters that folder instead. The
// files of one list go into it in one insertion. Returns the exit status,
// as the prompt loop's, or -1 where the folder was entered for the prompt
// loop.
int addfiles(int count)
{
    static char here[3 * 4096 + 1];
    static dropcount drop;
    bool back = fullname(".", start, sizeof start);
    several = back;
    fromfiles = true;
    char nfile[namemax + 1];
    int n = 0;
    bool notogg;
    if (count == 2) {
        placeresult place = placearg(1, false, nfile, &n, &notogg);
        listpath[0] = '\0';
        if (place == placedsound && several)
            placelist(start);
        addresult result;
        int status = place == placedfolder ? addfolder(true)
                   : place == placedsound ? addname(nfile, n, false, listpath, fromfiles, &result)
                   : tellplaced(place, arg, notogg);
        return status < 0 ? -1 : holdwindow() ? status : 1;
    }
    // In the order given: what is not a sound file is told as it comes,
    // each folder of sounds is a drop of its own, and the first sound file
    // of a list has every sound file given for that list go into it with
    // it, in one insertion.
    int status = 0;
    for (int i = 1; i < count && status != 1; i++) {
        bool gathered = i < argsgathered;
        if (gathered && argdone[i])
            continue;
        placeresult place = placearg(i, back, nfile, &n, &notogg);
        listpath[0] = '\0';
        if (place == placedsound && several)
            placelist(start);
        if (place != placedsound || !gathered) {
            addresult result;
            int got = place == placedfolder ? addfolder(false)
                    : place == placedsound ? addname(nfile, n, false, listpath, fromfiles, &result)
                    : tellplaced(place, arg, notogg);
            status = worse(status, got);
            continue;
        }
        if (!fullname(".", here, sizeof here))
            here[0] = '\0';
        dropbegin(&drop, nullptr);
        for (int j = i; j < count && j < argsgathered && status != 1; j++) {
            static char there[3 * 4096 + 1];
            if (j > i && argdone[j])
                continue;
            placeresult other = j == i ? place : placearg(j, back, nfile, &n, &notogg);
            if (other != placedsound || !fullname(".", there, sizeof there)
                || strcmp(there, here) != 0)
                continue;
            argdone[j] = true;
            if (!dropfile(&drop, arg, nfile, n))
                status = 1;
        }
        if (status != 1)
            status = worse(status, dropend(&drop));
    }
    listpath[0] = '\0';
    return status != 1 && holdwindow() ? status : 1;
}

// ---- Words typed or piped at the prompt

// Tells whether the word of n bytes is the path of a sound file, typed,
// pasted or dragged at the prompt, rather than a name: in quotes, with a
// drive, a backslash or a / in front, or ending with .ogg where such a
// file stands. No name holds a quote or a backslash.
static bool pathword(const char *word, int n, bool quoted)
{
    if (quoted)
        return true;
    if (n > wordmax || n < 3)
        return false;
    bool drive = ((word[0] | 0x20) >= 'a' && (word[0] | 0x20) <= 'z') && word[1] == ':'
        && (word[2] == '\\' || word[2] == '/');
    bool ogg = oggpath(word);
    return drive || (word[0] == '\\' && word[1] == '\\')
        || (ogg && (memchr(word, '\\', n) != nullptr || word[0] == '/'))
        || (ogg && memchr(word, '/', n) != nullptr && fileat(word));
}

// Adds the sound file at path, typed at the prompt, to its list, as a file
// given is added: the done message names the list where it is not the
// prompt's. The prompt's folder is entered again after. Returns the status.
static int addpath(const char *path, addresult *result)
{
    static char here[3 * 4096 + 1];
    static char full[3 * 4096 + 1];
    *result = badname;
    bool back = fullname(".", here, sizeof here);
    char nfile[namemax + 1];
    int n = 0;
    bool known = fullname(path, full, sizeof full);
    placeresult place = placefile(path, false, nfile, sizeof nfile, &n);
    int status;
    if (place == placedsound) {
        if (back)
            placelist(here);
        status = addname(nfile, n, false, listpath, fromfiles, result);
        listpath[0] = '\0';
    } else
        status = tellplaced(place, path, place == placedother && known && notoggfile(full));
    if (back)
        enterfolder(here);
    return status;
}

// Tells whether the name typed is a path from the list's folder into its
// folder sounds (sounds/bell, where sounds/bell.ogg stands and no
// sounds/sounds/bell.ogg): the name is then the rest.
static bool fromsounds(const char *name, int n)
{
    char file[2 * sizeof "sounds/" + namemax + sizeof ".ogg"];
    if (n <= 7 || n > namemax || strncmp(name, "sounds/", 7) != 0)
        return false;
    snprintf(file, sizeof file, "%.*s.ogg", n, name);
    if (!fileat(file))
        return false;
    snprintf(file, sizeof file, "sounds/%.*s.ogg", n, name);
    return !fileat(file);
}

int addword(const char *word, int n, bool quoted)
{
    addresult result = badname;
    int status;
    if (pathword(word, n, quoted))
        status = addpath(word, &result);
    else if (n <= wordmax && strchr(word, '=') != nullptr)
        status = addevent(word, n, listpath, fromfiles, &result);
    else if (fromsounds(word, n))
        status = tellfromsounds(word, word + 7) ? 2 : 1;
    else
        status = addname(word, n > namemax ? namemax + 1 : n, false, listpath, fromfiles, &result);
    countword(word, n, result == added);
    return status;
}

bool endwords()
{
    if (!typedsession() || wordsadded + wordsother == 0)
        return true;
    return tellcount(wordsadded, wordsother, wordsnot,
                     wordsother < namedmax ? wordsother : namedmax);
}

// ---- Options

// Undoes the last change of the list in the working directory, or in the
// folder given, and tells what it did. Returns the exit status.
static int undo(const char *folder)
{
    static listreport report;
    static packlists lists;
    if (folder != nullptr) {
        char nfile[namemax + 1];
        int n;
        placeresult place = placefile(folder, true, nfile, sizeof nfile, &n);
        if (place != placedfolder)
            return tellplaced(place, folder, false);
        dropkind kind = dropfolder(&lists);
        if (kind == dropseveral)
            return tellseverallists(folder, &lists) ? 2 : 1;
        if (kind == droppack && !telllistis(lists.paths[0]))
            return 1;
    }
    addresult result = undolist(&report);
    nameoutcome o = {};
    o.name = "";
    o.report = &report;
    o.list = "";
    o.result = result;
    static char placename[spacesroom];
    static char real[3 * 260 + 1];
    lookaround(&o, placename, sizeof placename, real, sizeof real);
    if (result == added)
        return tellundone(report.swapped) ? 0 : 1;
    return telloutcome(&o) == 1 ? 1 : 2;
}

// Checks the list in the working directory, named list in what is told.
static int checkone(const char *list)
{
    static listreport report;
    static char placename[spacesroom];
    static char real[3 * 260 + 1];
    packlook();
    nameoutcome o = {};
    o.name = "";
    o.report = &report;
    o.list = "";
    o.result = looklist(&report);
    lookaround(&o, placename, sizeof placename, real, sizeof real);
    return tellchecked(&o, list);
}

// The lists of a pack's folder assets checked, one by one: the path of the
// folder assets, and the status so far.
struct checking {
    char assets[3 * 4096 + 1];
    const char *prefix; // what a list's path is named from: "assets/" or ""
    int status;
    int lists;
    char last[3 * 260 + 1]; // the entry checked last, "" before the first
    char next[3 * 260 + 1]; // the first after it, in byte order, "" for none
};

// Keeps the entry of assets that comes next after the last one checked.
static bool nextentry(const char *entry, bool, void *arg)
{
    checking *c = static_cast<checking *>(arg);
    if (strlen(entry) < sizeof c->next && strcmp(entry, c->last) > 0
        && (c->next[0] == '\0' || strcmp(entry, c->next) < 0))
        snprintf(c->next, sizeof c->next, "%s", entry);
    return true;
}

// Checks the lists of the folder assets (read as folder) in byte order of
// their namespaces: the folder is read again for each, as checking one may
// change the working directory.
static void checkentries(checking *c, const char *folder)
{
    static char path[3 * 4096 + 3 * 260 + 32];
    static char name[3 * 260 + 32];
    c->last[0] = '\0';
    for (;;) {
        c->next[0] = '\0';
        if (enterfolder(c->assets) != sysok || listfolder(folder, nextentry, c) != sysok
            || c->next[0] == '\0')
            return;
        memcpy(c->last, c->next, sizeof c->last);
        snprintf(path, sizeof path, "%s/%s", c->assets, c->last);
        snprintf(name, sizeof name, "%s%s/sounds.json", c->prefix, c->last);
        if (enterfolder(path) != sysok || !fileat("sounds.json"))
            continue;
        c->lists++;
        c->status = worse(c->status, checkone(name));
        if (c->status == 1)
            return;
    }
}

// Checks the lists of the working directory, or of the folder given: its
// own list, or each list of a pack's top folder or its folder assets, and
// tells what a first name would tell of each. Writes nothing. Returns the
// exit status: 0 where nothing but notes was told, 3 where a warning was, 2
// where a list cannot be read as one, or none is there.
static int check(const char *folder)
{
    static checking c;
    if (folder != nullptr) {
        char nfile[namemax + 1];
        int n;
        placeresult place = placefile(folder, true, nfile, sizeof nfile, &n);
        if (place != placedfolder)
            return tellplaced(place, folder, false);
    }
    if (fileat("sounds.json"))
        return checkone("sounds.json");
    char above[3 * 260 + 1], here[3 * 260 + 1];
    bool inassets = foldernames(above, here, sizeof here, false) && strcmp(here, "assets") == 0;
    c = {};
    c.prefix = inassets ? "" : "assets/";
    if ((inassets || folderat("assets"))
        && fullname(inassets ? "." : "assets", c.assets, sizeof c.assets)) {
        // Windows reads no folder named "." (nor ends a path with one).
        checkentries(&c, "../assets");
        if (c.lists > 0)
            return c.status;
    }
    // No list here: as a name would be answered.
    static listreport report;
    static char placename[spacesroom];
    static char real[3 * 260 + 1];
    nameoutcome o = {};
    o.name = "";
    o.report = &report;
    o.list = "";
    o.result = notfound;
    lookaround(&o, placename, sizeof placename, real, sizeof real);
    return telloutcome(&o) == 1 ? 1 : 2;
}

int options(int count)
{
    bool help = false;
    bool version = false;
    bool undoing = false;
    bool checking = false;
    int folder = 0;
    int other = 0;
    for (int i = 1; i < count; i++) {
        if (!argument(i, arg, sizeof arg))
            continue;
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0
            || (slashhelp && strcmp(arg, "/?") == 0))
            help = true;
        else if (strcmp(arg, "--version") == 0)
            version = true;
        else if (strcmp(arg, "--undo") == 0)
            undoing = true;
        else if (strcmp(arg, "--check") == 0)
            checking = true;
        else if (arg[0] == '-' && other == 0)
            other = i;
        else if (folder == 0)
            folder = i;
        else if ((undoing || checking) && other == 0)
            other = i;
    }
    if (other > 0) {
        argument(other, arg, sizeof arg);
        return tellunknown(arg);
    }
    if (help)
        return tellusage() ? 0 : 1;
    if (version)
        return tellversion() ? 0 : 1;
    if (undoing || checking) {
        static char given[sizeof arg];
        bool named = folder > 0 && argument(folder, given, sizeof given);
        int status = checking ? check(named ? given : nullptr) : undo(named ? given : nullptr);
        return status != 1 && holdwindow() ? status : 1;
    }
    return -1;
}
