// What the user gives: the options and arguments of the command line (sound
// files, folders of sounds, a pack's folder) and the words typed or piped
// at the prompt. Each name is sent to the list it goes into, and what
// became of it handed to the texts.
#include "given.h"

#include <cstdio>
#include <cstring>

#include "dropfolder.h"
#include "findlist.h"
#include "names.h"
#include "placefile.h"
#include "soundfile.h"
#include "soundlist.h"
#include "soundway.h"
#include "system.h"
#include "texts.h"

// Where sound files given at once go into more than one list: the path of
// the list the name goes into from the folder the program started in, as
// the done message names it; "" for that folder's own list.
static char listpath[3 * 4096 + 16];
// The folder the program started in, as fullname gives it, and whether the
// files given go into several lists, so that each done message names its.
static char start[3 * 4096 + 1];
static bool several;

// Whether the names come from files given as arguments, which are added
// whether or not an entry leads to them.
static bool fromfiles = false;

// The outcome of the last name added.
static addresult lastresult;

// Adds the name of n bytes at nfile (n is namemax + 1 for any longer one)
// to sounds.json in the working directory, looks at the file its sound
// leads to, and has the user told how it went (quiet: nothing of its own
// for a name already in). Returns tellname's status.
static int addname(const char *nfile, int n, bool quiet = false)
{
    static listreport report;
    static soundreport sound;
    char placename[256];
    // Up to three UTF-8 bytes for each UTF-16 unit of a Windows name.
    char real[3 * 260 + 1];
    report = {};
    nameoutcome o = {};
    o.name = nfile;
    o.n = n;
    o.fault = checkname(nfile, n);
    o.result = o.fault == nameok ? addentry(nfile, &report) : badname;
    o.report = &report;
    o.list = listpath;
    o.quiet = quiet;
    o.fromfiles = fromfiles;
    lastresult = o.result;
    addresult result = o.result;
    if (o.fault != nameok)
        return tellname(&o);
    if (result == badend || result == nulbytes)
        o.backup = fileat("sounds.backup");
    if (result == notfound)
        o.place = findlist(placename, sizeof placename);
    o.placename = placename;
    if (result != notfound && listnamed(real, sizeof real))
        o.realname = real;
    // The look at the sound file the entry's sound of the name leads to.
    if (result == added || result == present) {
        const char *key = eventname(nfile);
        o.way = result == added ? report.written
              : oldsound(report.space == spacegood ? report.ns : "", report.presentplays);
        if (o.way.folder != nullptr)
            o.verdict = checksound(o.way.folder, key, &sound);
        o.sound = &sound;
    }
    return tellname(&o);
}

int addword(const char *word, int n)
{
    return addname(word, n);
}

// One argument, as the command line holds it (up to three UTF-8 bytes for
// each of Windows' 32768 UTF-16 units).
static char arg[3 * 32768 + 1];

// Where an argument is an option: does what it asks, or, for one that is
// not known, shows the usage on standard error. Returns the exit status, or
// -1 where no argument is an option.
int options(int count)
{
    bool help = false;
    bool version = false;
    int other = 0;
    for (int i = 1; i < count; i++) {
        if (!argument(i, arg, sizeof arg))
            continue;
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0
            || (slashhelp && strcmp(arg, "/?") == 0))
            help = true;
        else if (strcmp(arg, "--version") == 0)
            version = true;
        else if (arg[0] == '-' && other == 0)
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
    return -1;
}

// How the files of a folder of sounds went, for its line.
struct dropcount {
    int added;
    int present;
    int other;
    int status;
    const char *given; // the folder as given
    char base[3 * 4096 + 1]; // and as fullname gives it, "" if unknown
};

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

static void placelist(const char *start);

// The last part of a path as given, after its last separator.
static const char *lastpart(const char *path)
{
    const char *last = path + strlen(path);
    while (last > path && last[-1] != '/' && last[-1] != '\\' && last[-1] != ':')
        last--;
    return last;
}

// Adds the sound file at the full path as if given as an argument, a name
// already in the list passed over quietly, and counts how it went in the
// dropcount at arg. False, to stop, where the console cannot be written.
static bool addogg(const char *path, void *arg)
{
    dropcount *count = static_cast<dropcount *>(arg);
    char nfile[namemax + 1];
    int n = 0;
    int got = 2;
    // A folder too far down for a name, given with a / at its end.
    size_t length = strlen(path);
    bool deep = length > 0 && path[length - 1] == '/';
    placeresult place = deep ? placedother : placefile(path, false, nfile, sizeof nfile, &n);
    // The done message names the file's list where the files given go into
    // several.
    listpath[0] = '\0';
    if (place == placedsound && several)
        placelist(start);
    if (place == placedsound)
        got = addname(nfile, n, true);
    else {
        static char given[2 * (3 * 4096 + 1)];
        givenpath(count, path, given, sizeof given);
        argfault fault = deep ? argdeep : place == placeddevice ? argdevice
                       : place == placednotfile ? argnotfile : argnotsound;
        if (!tellargument(fault, given, lastpart(given)))
            got = 1;
    }
    if (got != 0 && got != 3)
        count->other++;
    else if (lastresult == present)
        count->present++;
    else
        count->added++;
    count->status = worse(count->status, got);
    return count->status != 1;
}

// A folder given as an argument, the working directory now: a folder of
// sounds has its .ogg files added, and a line for them all; a pack's folder
// with one list has the prompt run beside that list, or, with several,
// names them. Returns the exit status, or -1 where the prompt loop is to
// run; alone tells whether it was the only argument.
static int addfolder(bool alone)
{
    static packlists lists;
    dropkind kind = dropfolder(&lists);
    if (kind == dropsounds) {
        static dropcount count;
        count = {0, 0, 0, 0, arg, ""};
        if (!fullname(".", count.base, sizeof count.base))
            count.base[0] = '\0';
        eachogg(addogg, &count);
        return count.status == 1 || !telldrop(arg, count.added, count.present, count.other)
            ? 1 : count.status;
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

// Tells whether the sound files of arguments 1 to count - 1 go into more
// than one list: each is placed in turn from the folder start. The working
// directory is left wherever the last one led.
static bool severallists(int count, const char *start)
{
    static char first[3 * 4096 + 1];
    static char here[sizeof first];
    first[0] = '\0';
    for (int i = 1; i < count; i++) {
        char nfile[namemax + 1];
        int n = 0;
        if (!argument(i, arg, sizeof arg) || enterfolder(start) != sysok)
            continue;
        placeresult place = placefile(arg, true, nfile, sizeof nfile, &n);
        // The files of a folder of sounds given beside others may go
        // anywhere: their lists are named.
        static packlists lists;
        if (place == placedfolder && dropfolder(&lists) == dropsounds)
            return true;
        if (place != placedsound || !fullname(".", here, sizeof here))
            continue;
        if (first[0] == '\0')
            memcpy(first, here, strlen(here) + 1);
        else if (strcmp(first, here) != 0)
            return true;
    }
    return false;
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

// Adds each sound file named on the command line, or dropped on the
// program, to the list its folder sounds stands beside; where one argument
// alone is a folder, or a sounds.json, enters that folder instead. Returns
// the exit status, as the prompt loop's, or -1 where the folder was
// entered for the prompt loop.
int addfiles(int count)
{
    static char there[sizeof start];
    static char argfull[3 * 4096 + 1];
    bool back = fullname(".", start, sizeof start);
    // The first file is placed from where the program started: after the
    // look at every list, that folder is entered again, as for the others.
    bool looked = count > 2 && back;
    several = looked && severallists(count, start);
    int status = 0;
    fromfiles = true;
    for (int i = 1; i < count; i++) {
        char nfile[namemax + 1];
        int n = 0;
        placeresult place = notthere;
        bool notogg = false;
        bool known = argument(i, arg, sizeof arg);
        if (!known)
            strcpy(arg, "...");
        else if ((i == 1 && !looked) || (back && enterfolder(start) == sysok)) {
            bool full = fullname(arg, argfull, sizeof argfull);
            place = placefile(arg, true, nfile, sizeof nfile, &n);
            notogg = place == placedother && full && notoggfile(argfull);
        }
        int got = 2;
        if (place == placedsound && several)
            placelist(start);
        bool told = true;
        if (place == placedfolder) {
            got = addfolder(count == 2);
            if (got < 0)
                return -1;
        } else if (place == placedsound)
            got = addname(nfile, n);
        else if (place == notthere)
            told = tellargument(argmissing, arg, nullptr);
        else if (place == placeddevice)
            told = tellargument(argdevice, arg, lastpart(arg));
        else if (place == placednotfile)
            told = tellargument(argnotfile, arg, nullptr);
        else if (place == placednolist && fullname(".", there, sizeof there))
            told = tellargument(argnolist, arg, there);
        else
            told = tellargument(notogg ? argnotogg : argnotsound, arg, nullptr);
        if (!told)
            got = 1;
        status = worse(status, got);
        if (status == 1)
            return 1;
    }
    return holdwindow() ? status : 1;
}

// Runs cycles of prompt, name and outcome until standard input ends, then
// closes the last prompt with a line end. Exits with 0 when every name read
// was added or was in the list already, 3 when so but a warning was written,
// 2 when one was not added for any other reason, and 1 when standard output
// cannot be written or standard input cannot be read. With arguments: an
// option, a folder to run in, or the sound files to add without a prompt.
