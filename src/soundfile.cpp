// The sound file behind a name: see soundfile.h.
#include "soundfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system.h"

// Tells whether the n bytes at head begin with the text what.
static bool begins(const unsigned char *head, int n, const char *what)
{
    int length = (int)strlen(what);
    return n >= length && memcmp(head, what, (size_t)length) == 0;
}

// An Ogg page: "OggS", a header of 27 bytes whose last byte counts the
// segments, a table of that many segment lengths, then the segments. The
// first packet is the first run of segments up to one shorter than 255
// bytes (or the whole page, where it goes on in the next one).
soundkind headkind(const unsigned char *head, int n, int *channels)
{
    *channels = 0;
    if (n == 0)
        return emptyfile;
    if (begins(head, n, "OggS")) {
        if (n < 27 || n < 27 + head[26])
            return otherkind;
        int segments = head[26];
        int length = 0;
        for (int i = 0; i < segments; i++) {
            length += head[27 + i];
            if (head[27 + i] < 255)
                break;
        }
        const unsigned char *packet = head + 27 + segments;
        int have = n - 27 - segments;
        if (have > length)
            have = length;
        if (have >= 12 && begins(packet, have, "\x01vorbis")) {
            *channels = packet[11];
            return oggvorbis;
        }
        if (begins(packet, have, "OpusHead"))
            return oggopus;
        if (begins(packet, have, "\x7f" "FLAC"))
            return oggflac;
        if (begins(packet, have, "Speex   "))
            return oggspeex;
        return otherkind;
    }
    if (n >= 12 && begins(head, n, "RIFF") && memcmp(head + 8, "WAVE", 4) == 0)
        return wavaudio;
    if (begins(head, n, "fLaC"))
        return flacaudio;
    if (begins(head, n, "ID3") || (n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0))
        return mp3audio;
    return otherkind;
}

// The n bytes at p as a number whose lowest byte comes first.
static unsigned long long little(const unsigned char *p, int n)
{
    unsigned long long v = 0;
    for (int i = n - 1; i >= 0; i--)
        v = v << 8 | p[i];
    return v;
}

// An Ogg page's header: "OggS", version 0, flags, the granule position (8
// bytes), the stream's serial number (4), the page's sequence number (4),
// its checksum (4), the count of segments, then their lengths. The last
// page is the last "OggS" whose page ends with the bytes; one found inside
// the data of a page would not.
int oggseconds(const unsigned char *head, int n, const unsigned char *tail, int tn)
{
    if (tn == 0) {
        tail = head;
        tn = n;
    }
    if (n < 28 || n < 27 + head[26] || head[26] == 0 || head[27] < 16)
        return 0;
    int segments = head[26];
    const unsigned char *packet = head + 27 + segments;
    int have = n - 27 - segments;
    if (have < 16 || !begins(packet, have, "\x01vorbis"))
        return 0;
    unsigned long long rate = little(packet + 12, 4);
    for (int at = tn - 27; at >= 0; at--) {
        const unsigned char *page = tail + at;
        if (memcmp(page, "OggS", 4) != 0 || page[4] != 0 || at + 27 + page[26] > tn)
            continue;
        long long end = at + 27 + page[26];
        for (int i = 0; i < page[26]; i++)
            end += page[27 + i];
        if (end != tn)
            continue;
        unsigned long long granule = little(page + 6, 8);
        // A page that finishes no packet has the position -1.
        if (rate == 0 || granule >= 1ull << 62 || little(page + 14, 4) != little(head + 14, 4))
            return 0;
        unsigned long long seconds = (granule + rate / 2) / rate;
        return seconds > 1u << 30 ? 1 << 30 : (int)seconds;
    }
    return 0;
}

// Tells whether the entry name begins with the n bytes at part, letter
// case ignored (part holds no capital).
static bool beginsfolded(const char *name, const char *part, int n)
{
    for (int i = 0; i < n; i++) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != part[i])
            return false;
    }
    return true;
}

// What the entries of the folder of a missing sounds/NAME.ogg hold, the
// first in byte order of each kind.
struct around {
    const char *last; // the name's last part, LAST, with ".ogg" after it
    int length;       // of LAST
    bool same;        // an entry of the very name stands there
    char cased[entrymax + 1];
    char dotted[entrymax + 1];
};

// Sorts one entry of the folder into what it is for a missing
// sounds/NAME.ogg: the name itself, LAST.ogg but for letter case, or a
// name that begins with LAST. (folders left out).
static bool sortentry(const char *entry, bool folder, void *arg)
{
    around *a = static_cast<around *>(arg);
    size_t length = strlen(entry);
    if (folder || length > (size_t)entrymax || !beginsfolded(entry, a->last, a->length + 1))
        return true;
    char *kept = nullptr;
    if (strcmp(entry, a->last) == 0)
        a->same = true;
    else if (beginsfolded(entry, a->last, a->length + 4) && entry[a->length + 4] == '\0')
        kept = a->cased;
    else
        kept = a->dotted;
    if (kept != nullptr && (kept[0] == '\0' || strcmp(entry, kept) < 0))
        memcpy(kept, entry, length + 1);
    return true;
}

// The folders read in this round of looks, and the names of each that
// could be like a missing file's (a file with a dot after its first byte:
// LAST. and more), in the arena, each ended by a NUL byte; the index holds
// their places, each folder's run sorted by their bytes in small letters,
// then by the bytes themselves.
static char likenames[likebytes];
static int likeused;
static const int likemax = 1 << 16;
static int likeindex[likemax];
static int likecount;
struct likefolder {
    char path[foldermax + 1 + namemax + sizeof ".ogg"];
    sysresult read; // how reading it went; sysok where its names are kept
    bool kept;      // its names fitted, from first on in the index
    int first;
    int count;
};
static const int likefolders = 256;
static likefolder liked[likefolders];
static int nliked;
static int likeplain; // folders read for one look alone in this round
static bool likefull; // the folder being read does not fit

// Lets the folders read go, to read others in their place.
static void likeforget()
{
    nliked = 0;
    likeused = 0;
    likecount = 0;
}

void likeround()
{
    likeforget();
    likeplain = 0;
}

// Keeps one entry of the folder being read, where it could be like a
// missing file's name.
static bool keepentry(const char *entry, bool folder, void *)
{
    size_t length = strlen(entry);
    if (folder || length > (size_t)entrymax || length < 2 || strchr(entry + 1, '.') == nullptr)
        return true;
    if (likeused + (int)length + 1 > likebytes || likecount == likemax) {
        likefull = true;
        return false;
    }
    memcpy(likenames + likeused, entry, length + 1);
    likeindex[likecount++] = likeused;
    likeused += (int)length + 1;
    return true;
}

// Compares the first n bytes of a and b, letter case aside, as far as both
// go.
static int foldedcompare(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        x = x >= 'A' && x <= 'Z' ? x | 0x20 : x;
        y = y >= 'A' && y <= 'Z' ? y | 0x20 : y;
        if (x != y || x == 0)
            return x - y;
    }
    return 0;
}

// The order of the index: names in small letters, then their own bytes.
static int likeorder(const void *a, const void *b)
{
    const char *x = likenames + *static_cast<const int *>(a);
    const char *y = likenames + *static_cast<const int *>(b);
    int order = foldedcompare(x, y, (size_t)-1);
    return order != 0 ? order : strcmp(x, y);
}

// The folder within as read in this round, read now where it was not: null
// where no room is left for it.
static likefolder *likeread(const char *within)
{
    for (int i = 0; i < nliked; i++)
        if (strcmp(liked[i].path, within) == 0)
            return &liked[i];
    // Once the arena or the table is full, the folders read go for the next
    // ones; a folder whose names alone do not fit is read for each look.
    for (int pass = 0; pass < 2; pass++) {
        if (nliked == likefolders)
            likeforget();
        likefolder *f = &liked[nliked];
        snprintf(f->path, sizeof f->path, "%s", within);
        f->first = likecount;
        int used = likeused;
        likefull = false;
        f->read = listfolder(within, keepentry, nullptr);
        f->kept = !likefull;
        if (likefull) {
            likeused = used;
            likecount = f->first;
            if (f->first > 0 && pass == 0) {
                likeforget();
                continue;
            }
        }
        f->count = likecount - f->first;
        qsort(likeindex + f->first, (size_t)f->count, sizeof likeindex[0], likeorder);
        nliked++;
        return f;
    }
    return nullptr;
}

// Sorts the names of the folder within like the missing file's into a, as
// listfolder with sortentry does: from the names read in this round where
// they were kept. False where the folder cannot be read, or is read no more
// in this round.
static bool likenamed(const char *within, around *a)
{
    likefolder *f = likeread(within);
    if (f == nullptr || f->read != sysok)
        return false;
    if (!f->kept) {
        if (likeplain == likereads)
            return false;
        likeplain++;
        return listfolder(within, sortentry, a) == sysok;
    }
    // The names that begin with LAST. in small letters stand together.
    const char *prefix = a->last;
    size_t m = (size_t)a->length + 1;
    int low = f->first, high = f->first + f->count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (foldedcompare(likenames + likeindex[middle], prefix, m) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    for (int i = low; i < f->first + f->count && i - low < likescan; i++) {
        const char *entry = likenames + likeindex[i];
        if (foldedcompare(entry, prefix, m) != 0)
            break;
        sortentry(entry, false, a);
    }
    return true;
}

// FOUND for the file found as FOLDER/NAME.ogg at path, where NAME.ogg
// begins at offset under: each part of NAME.ogg as its folder holds it (see
// realname), which may differ from the name in letter case, its folders
// included. False where a part cannot be asked for.
static bool foundparts(const char *path, int under, soundreport *report)
{
    const char *start = path + under;
    int at = 0;
    for (const char *end = start;; end++) {
        if (*end != '/' && *end != '\0')
            continue;
        char part[foldermax + 1 + namemax + sizeof ".ogg"];
        char real[entrymax + 1];
        snprintf(part, sizeof part, "%.*s", (int)(end - path), path);
        if (realname(part, real, sizeof real) != sysok)
            return false;
        int n = snprintf(report->found + at, sizeof report->found - at, "%s%s", real,
                         *end == '/' ? "/" : "");
        if (n < 0 || n >= (int)sizeof report->found - at)
            return false;
        at += n;
        if (*end == '\0')
            break;
    }
    report->foundlength = at;
    return true;
}

// FOUND: the name's folders under folder, with their letters as they stand
// where those can be told, then the entry.
static void putfound(soundreport *report, const char *folder, const char *name, int folders,
                     const char *entry)
{
    char path[foldermax + 1 + namemax];
    int under = snprintf(path, sizeof path, "%s/", folder);
    snprintf(path + under, sizeof path - under, "%.*s", folders > 0 ? folders - 1 : 0, name);
    int at;
    if (folders > 0 && foundparts(path, under, report))
        at = report->foundlength;
    else
        at = snprintf(report->found, sizeof report->found, "%.*s", folders > 0 ? folders - 1 : 0,
                      name);
    int n = snprintf(report->found + at, sizeof report->found - at, "%s%s",
                     folders > 0 ? "/" : "", entry);
    report->foundlength = n < (int)sizeof report->found - at ? at + n
                                                           : (int)sizeof report->found - 1;
}

soundverdict checksound(const char *folder, const char *name, soundreport *report, bool kept)
{
    *report = {};
    int under = (int)strlen(folder) + 1; // where the path under folder begins
    if (under > foldermax + 1 || !folderat(folder))
        return soundquiet;
    char path[foldermax + 1 + namemax + sizeof ".ogg"];
    snprintf(path, sizeof path, "%s/%s.ogg", folder, name);
    const char *slash = strrchr(name, '/');
    int folders = slash != nullptr ? (int)(slash - name) + 1 : 0;
    unsigned char head[headmax];
    static unsigned char tail[tailmax];
    int n = 0;
    int tn = 0;
    sysresult got = readhead(path, head, headmax, &n, tail, tailmax, &tn);
    if (got == sysabsent) {
        // The folder and the name's folders, without the / after the last.
        char within[sizeof path];
        snprintf(within, sizeof within, "%s%s%.*s", folder, folders > 0 ? "/" : "",
                 folders > 0 ? folders - 1 : 0, name);
        around a = {};
        a.last = path + under + folders;
        a.length = (int)strlen(a.last) - 4;
        // A name that ends with / has no last part to look for: every
        // hidden file would begin with its dot.
        if (a.length == 0
            || (kept ? !likenamed(within, &a) : listfolder(within, sortentry, &a) != sysok))
            return soundmissing;
        // Not found a moment ago, yet the folder holds it: put there since,
        // or something that cannot be looked up. It was not read.
        if (a.same)
            return soundunread;
        if (a.cased[0] != '\0') {
            putfound(report, folder, name, folders, a.cased);
            return soundcase;
        }
        if (a.dotted[0] != '\0') {
            putfound(report, folder, name, folders, a.dotted);
            return soundelse;
        }
        return soundmissing;
    }
    // Where letter case is ignored, the file found may be named so but
    // for case, in its folders too (a folder found so is told as not a
    // file).
    if (got != sysnotfile && foundparts(path, under, report)
        && strcmp(report->found, path + under) != 0)
        return soundcase;
    *report = {};
    if (got == sysremote)
        return soundquiet;
    if (got != sysok)
        return soundunread;
    report->kind = headkind(head, n, &report->channels);
    if (report->kind == emptyfile)
        return soundempty;
    if (report->kind != oggvorbis)
        return soundnotvorbis;
    report->seconds = oggseconds(head, n, tail, tn);
    if (report->channels == 2)
        return soundstereo;
    return report->channels == 1 ? soundquiet : soundchannels;
}
