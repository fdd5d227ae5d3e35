// A folder dropped on the program: see dropfolder.h. Only names are looked
// at; no file is opened.
#include "dropfolder.h"

#include "names.h"
#include "system.h"

#include <cstdio>
#include <cstring>

// The names of the folder being read, taken a batch at a time: those that
// come after the last one taken, in byte order, each in arena, batchat
// holding where, in their order. A folder of thousands of files is read
// again for each batch.
static const int batchmax = 2048;
static const int entrylength = 3 * 260 + 1;
static char arena[256 * 1024];
static char moved[sizeof arena];
static size_t arenaused;
static int batchat[batchmax];
static bool batchfolder[batchmax];
static int nbatch;
static const char *batchafter; // null for the first batch

// Name i of the batch.
static const char *batchname(int i)
{
    return arena + batchat[i];
}

// Moves the batch's names to the start of the arena, in their order, where
// the arena holds names let go.
static void compact()
{
    size_t used = 0;
    for (int i = 0; i < nbatch; i++) {
        size_t n = strlen(batchname(i)) + 1;
        memcpy(moved + used, batchname(i), n);
        batchat[i] = (int)used;
        used += n;
    }
    memcpy(arena, moved, used);
    arenaused = used;
}

// Keeps entry in the batch where it is among the batchmax first after
// batchafter.
static bool collect(const char *entry, bool folder, void *)
{
    size_t n = strlen(entry);
    if (n >= (size_t)entrylength || (batchafter != nullptr && strcmp(entry, batchafter) <= 0))
        return true;
    int low = 0, high = nbatch;
    while (low < high) {
        int mid = (low + high) / 2;
        if (strcmp(batchname(mid), entry) > 0)
            high = mid;
        else
            low = mid + 1;
    }
    int at = low;
    if (at == batchmax)
        return true;
    if (arenaused + n + 1 > sizeof arena)
        compact();
    // Where the names kept fill the arena, the last ones go.
    while (arenaused + n + 1 > sizeof arena && nbatch > at) {
        nbatch--;
        compact();
    }
    if (arenaused + n + 1 > sizeof arena)
        return true;
    if (nbatch == batchmax)
        nbatch--;
    memmove(batchat + at + 1, batchat + at, (size_t)(nbatch - at) * sizeof batchat[0]);
    memmove(batchfolder + at + 1, batchfolder + at, (size_t)(nbatch - at) * sizeof batchfolder[0]);
    memcpy(arena + arenaused, entry, n + 1);
    batchat[at] = (int)arenaused;
    batchfolder[at] = folder;
    arenaused += n + 1;
    nbatch++;
    return true;
}

// The full path of the folder above the one walked through, and the path
// under it of the folder being read (as each may change the working
// directory, that folder is entered again to read names from there:
// Windows reads folders by paths taken from the working directory).
static char root[3 * 4096 + 1];
static char walked[sizeof root];
static char file[2 * sizeof root];

// Tells whether the name of length bytes ends with .ogg in any letters (a
// file .OGG is given too, and told why it is not added), or names audio of
// another kind, which is counted as passed over.
static bool oggending(const char *name, size_t length)
{
    static const char *const endings[] = {".ogg", ".wav", ".mp3", ".flac", ".opus", ".m4a",
                                          ".aac", ".aif", ".aiff", ".wma"};
    for (const char *ending : endings) {
        size_t n = strlen(ending);
        if (length <= n)
            continue;
        size_t i = 0;
        while (i < n && (name[length - n + i] | 0x20) == ending[i])
            i++;
        if (i == n)
            return true;
    }
    return false;
}

// Where the path under the folder given begins in walked.
static size_t walkstart;

// Walks the folder at walked: false where each asked to stop. A folder
// whose path under the folder given is too long for a name to hold it and a
// file after it (namemax) is not walked, but given to each, with a / at its
// end: nothing in it could be added.
static bool walk(bool (*each)(const char *path, void *arg), void *arg)
{
    char last[entrylength];
    bool any = false;
    for (;;) {
        nbatch = 0;
        arenaused = 0;
        batchafter = any ? last : nullptr;
        if (enterfolder(root) != sysok || listfolder(walked, collect, nullptr) != sysok
            || nbatch == 0)
            return true;
        int taken = nbatch;
        bool again = false;
        for (int i = 0; i < taken && !again; i++) {
            memcpy(last, batchname(i), strlen(batchname(i)) + 1);
            any = true;
            bool folder = batchfolder[i];
            size_t n = strlen(walked), length = strlen(last);
            if (n + 1 + length >= sizeof walked)
                continue;
            walked[n] = '/';
            memcpy(walked + n + 1, last, length + 1);
            bool go = true;
            // A link is no folder here: none leads the walk above itself.
            if (folder && n + 1 + length - walkstart > (size_t)namemax - 2) {
                snprintf(file, sizeof file, "%s/%s/", root, walked);
                go = each(file, arg);
            } else if (folder) {
                go = walk(each, arg);
                again = true; // the batch is gone: read on after this one
            } else if (!folder && oggending(last, length)) {
                snprintf(file, sizeof file, "%s/%s", root, walked);
                go = each(file, arg);
            }
            walked[n] = '\0';
            if (!go)
                return false;
        }
        if (!again && taken < batchmax)
            return true;
    }
}

void eachogg(bool (*each)(const char *path, void *arg), void *arg)
{
    // The folder is read by its name from the folder above it.
    if (!fullname(".", root, sizeof root))
        return;
    char *slash = strrchr(root, '/');
    if (slash == nullptr || slash[1] == '\0')
        return;
    snprintf(walked, sizeof walked, "%s", slash + 1);
    walkstart = strlen(walked) + 1;
    slash[slash == root || slash[-1] == ':' ? 1 : 0] = '\0';
    walk(each, arg);
}

// Where lists are looked for, and what was found.
struct listsearch {
    const char *prefix; // assets/ or ""
    packlists *lists;
    char first[entrylength]; // the NS of the first list
};

// Counts entry where PREFIX/ENTRY/sounds.json is a file, and keeps its path
// among the first in byte order.
static bool countlist(const char *entry, bool, void *arg)
{
    listsearch *search = static_cast<listsearch *>(arg);
    packlists *lists = search->lists;
    char path[sizeof lists->paths[0]];
    int m = snprintf(path, sizeof path, "%s%s/sounds.json", search->prefix, entry);
    if (m <= 0 || m >= (int)sizeof path || !fileat(path))
        return true;
    if (lists->count == 0 || strcmp(entry, search->first) < 0)
        snprintf(search->first, sizeof search->first, "%s", entry);
    int shown = lists->count < listsnamed ? lists->count : listsnamed;
    lists->count++;
    int at = shown;
    while (at > 0 && strcmp(lists->paths[at - 1], path) > 0)
        at--;
    if (at == listsnamed)
        return true;
    int last = shown < listsnamed ? shown : listsnamed - 1;
    for (int i = last; i > at; i--)
        memcpy(lists->paths[i], lists->paths[i - 1], sizeof lists->paths[i]);
    memcpy(lists->paths[at], path, (size_t)m + 1);
    return true;
}

// Tells whether the working directory's full path has a folder named
// sounds in it.
static bool insounds()
{
    if (!fullname(".", root, sizeof root))
        return false;
    size_t n = strlen(root);
    return strstr(root, "/sounds/") != nullptr || (n >= 7 && strcmp(root + n - 7, "/sounds") == 0);
}

dropkind dropfolder(packlists *lists)
{
    lists->count = 0;
    if (fileat("sounds.json"))
        return dropprompt;
    char above[entrylength], here[entrylength];
    bool named = foldernames(above, here, sizeof here, false) && strcmp(here, "assets") == 0;
    if (named || folderat("assets")) {
        static listsearch search;
        search.prefix = named ? "" : "assets/";
        search.lists = lists;
        // Windows reads no folder named "." (nor ends a path with one).
        listfolder(named ? "../assets" : "assets", countlist, &search);
        if (lists->count == 1) {
            char folder[entrylength + 8];
            snprintf(folder, sizeof folder, "%s%s", search.prefix, search.first);
            return fullname(folder, root, sizeof root) && enterfolder(root) == sysok
                ? droppack : dropprompt;
        }
        if (lists->count > 1)
            return dropseveral;
    }
    return insounds() ? dropsounds : dropprompt;
}
