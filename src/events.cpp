// Events and subtitles checked across the pack: see events.h. The list is
// walked once for its event sounds and subtitles; then each list they name
// once for its keys, and the pack's lang files for theirs.
#include "events.h"

#include <cstdio>
#include <cstring>

#include "names.h"
#include "system.h"

// The event sounds and subtitles looked up, in the list's order.
static const int refsmax = 256;
struct eventref {
    bool subtitle;
    bool found;
    bool looked;         // its namespace's list was walked
    long long lines;     // the line ends before it in the text after the brace
    int n;               // bytes of its key
    char text[spottextmax + 1];
    char ns[3 * 260 + 1];
    const char *key;     // the event's path, or the subtitle, in text
};
static eventref refs[refsmax];
static int nrefs;
static bool refspast;
static const char *ownns;

// Tells whether the namespace ns has a folder in the pack, and a list.
static bool spacefolder(const char *ns)
{
    char path[3 * 260 + 8];
    snprintf(path, sizeof path, "../%s", ns);
    return strcmp(ns, ownns) == 0 || folderat(path);
}

// The path of namespace ns's list from the working directory, into path
// (size bytes).
static void listof(const char *ns, char *path, size_t size)
{
    if (strcmp(ns, ownns) == 0)
        snprintf(path, size, "sounds.json");
    else
        snprintf(path, size, "../%s/sounds.json", ns);
}

// Keeps an event sound or a subtitle of the list that the pack may not
// define or translate.
static void keepref(int kind, const char *text, int n, bool cut, long long lines, void *)
{
    if (cut || n == 0)
        return;
    eventref r = {};
    memcpy(r.text, text, n);
    r.text[n] = '\0';
    r.lines = lines;
    r.subtitle = kind == refsubtitle;
    if (!r.subtitle) {
        // NS:EVENT, or EVENT of minecraft, which the game may define.
        const char *colon = strchr(r.text, ':');
        if (colon == nullptr || (colon - r.text) > 3 * 260)
            return;
        snprintf(r.ns, sizeof r.ns, "%.*s", (int)(colon - r.text), r.text);
        r.key = colon + 1;
        char path[3 * 260 + 32];
        listof(r.ns, path, sizeof path);
        if (strcmp(r.ns, "minecraft") == 0 || !spacename(r.ns) || dotspace(r.ns, (int)strlen(r.ns))
            || checkkey(r.key, (int)strlen(r.key)) != nameok || !fileat(path))
            return;
    } else {
        // subtitles.NS.*, NS a namespace of the pack other than minecraft.
        static const char form[] = "subtitles.";
        const size_t f = sizeof form - 1;
        const char *dot = n > (int)f && memcmp(r.text, form, f) == 0 ? strchr(r.text + f, '.')
                                                                       : nullptr;
        if (dot == nullptr || dot - r.text - (long)f > 3 * 260)
            return;
        snprintf(r.ns, sizeof r.ns, "%.*s", (int)(dot - r.text - f), r.text + f);
        r.key = r.text;
        if (r.ns[0] == '\0' || strcmp(r.ns, "minecraft") == 0 || !spacename(r.ns)
            || dotspace(r.ns, (int)strlen(r.ns)) || !spacefolder(r.ns))
            return;
    }
    if (nrefs == refsmax) {
        refspast = true;
        return;
    }
    r.n = (int)strlen(r.key);
    refs[nrefs] = r;
    refs[nrefs].key = refs[nrefs].text + (r.key - r.text);
    nrefs++;
}

// Walks the object that the file at path holds, from after its opening
// brace; *lines gets the line ends before the brace. False where it is not
// a regular file that begins (after a byte-order mark and white space) with
// one, or cannot be read.
static bool walkfile(const char *path, spotwalk *w, long long *lines)
{
    static char piece[64 * 1024];
    FILE *fp;
    bool writable;
    if (openlist(path, &fp, &writable) != sysok)
        return false;
    bool started = false;
    bool ok = true;
    bool cr = false;
    *lines = 0;
    for (bool first = true;; first = false) {
        size_t n = fread(piece, 1, sizeof piece, fp);
        if (n == 0) {
            ok = !ferror(fp);
            break;
        }
        size_t at = 0;
        if (first && n >= 3 && memcmp(piece, "\xEF\xBB\xBF", 3) == 0)
            at = 3;
        for (; !started && at < n; at++) {
            char b = piece[at];
            if (b == '{') {
                started = true;
            } else if (b == '\n' || b == '\r') {
                *lines += b == '\r' || !cr;
                cr = b == '\r';
            } else if (b != ' ' && b != '\t') {
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
        spotpiece(w, piece + at, n - at);
    }
    fclose(fp); // only read
    return ok && started;
}

// Whose keys the file walked holds: a namespace's list, or (null) a lang
// file's.
static const char *walkedns;

// A top-level key of the file walked: the event sounds of its namespace,
// or the subtitles, that it is.
static void keyseen(const char *text, int n, bool cut, long long, void *)
{
    if (cut)
        return;
    for (int i = 0; i < nrefs; i++) {
        eventref *r = &refs[i];
        bool meant = walkedns != nullptr ? !r->subtitle && strcmp(r->ns, walkedns) == 0
                                         : r->subtitle;
        if (meant && !r->found && r->n == n && memcmp(r->key, text, n) == 0)
            r->found = true;
    }
}

// Whether a lang file of the pack was walked.
static bool langs;
static char langfolder[3 * 260 + 16];

// A file of a folder lang: a JSON file walked for its keys.
static bool langfile(const char *entry, bool folder, void *)
{
    size_t n = strlen(entry);
    char path[2 * (3 * 260) + 32];
    if (folder || n <= 5 || strcmp(entry + n - 5, ".json") != 0
        || snprintf(path, sizeof path, "%s/%s", langfolder, entry) >= (int)sizeof path)
        return true;
    static spotwalk w;
    long long lines;
    spotstart(&w, nullptr, 0, nullptr, 0, keyseen, nullptr);
    if (walkfile(path, &w, &lines))
        langs = true;
    return true;
}

// A folder of assets: its folder lang, where it has one.
static bool langspace(const char *entry, bool, void *)
{
    snprintf(langfolder, sizeof langfolder, "../%s/lang", entry);
    if (folderat(langfolder))
        listfolder(langfolder, langfile, nullptr);
    return true;
}

void checkevents(const char *ns, eventreport *report)
{
    static spotwalk w;
    *report = {};
    nrefs = 0;
    refspast = false;
    ownns = ns;
    long long firstline;
    spotstart(&w, nullptr, 0, nullptr, 0, nullptr, nullptr);
    spotrefs(&w, keepref, nullptr);
    if (!walkfile("sounds.json", &w, &firstline) || nrefs == 0)
        return;
    // Each namespace's list once, for all the event sounds of it.
    for (int i = 0; i < nrefs; i++) {
        if (refs[i].subtitle || refs[i].looked)
            continue;
        char path[3 * 260 + 32];
        listof(refs[i].ns, path, sizeof path);
        walkedns = refs[i].ns;
        long long lines;
        spotstart(&w, nullptr, 0, nullptr, 0, keyseen, nullptr);
        bool read = walkfile(path, &w, &lines);
        for (int k = i; k < nrefs; k++)
            if (!refs[k].subtitle && strcmp(refs[k].ns, refs[i].ns) == 0) {
                refs[k].looked = true;
                // A list that cannot be read is not told about.
                refs[k].found = refs[k].found || !read;
            }
    }
    // The subtitles, where the pack has lang files.
    bool subtitles = false;
    for (int i = 0; i < nrefs; i++)
        subtitles = subtitles || refs[i].subtitle;
    langs = false;
    if (subtitles) {
        walkedns = nullptr;
        listfolder("..", langspace, nullptr);
    }
    for (int i = 0; i < nrefs; i++) {
        eventref *r = &refs[i];
        if (r->found || (r->subtitle && !langs))
            continue;
        if (report->shown < eventsshown) {
            eventproblem *p = &report->found[report->shown++];
            p->subtitle = r->subtitle;
            p->line = firstline + 1 + r->lines;
            snprintf(p->text, sizeof p->text, "%s", r->text);
            snprintf(p->ns, sizeof p->ns, "%s", r->ns);
        }
        report->problems++;
    }
    report->past = refspast;
}
