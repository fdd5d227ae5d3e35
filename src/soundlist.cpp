// Sound list update: inserts entries at the head of sounds.json, or sounds
// inside an entry already in it. The list is never loaded into memory. In a
// checking half its text after the opening brace is read once, scanned and
// copied into a new file; in a rewriting half that file, flushed to the
// disk, replaces sounds.backup, and only then is the list written anew over
// itself: what stood before its brace, the new entries (which bring a brace
// of their own), and the text read back from the backup, with the sounds
// added inside an entry where they go.
#include "soundlist.h"

#include "rules.h"
#include "spots.h"
#include "system.h"
#include "told.h"

#include <cstring>

static const char listname[] = "sounds.json";
static const char backupname[] = "sounds.backup";
// The new backup, until it is complete and takes the old one's name.
static const char newname[] = "sounds.backup.new";
// The file of the new entries of a call, where they outgrow memory, or of
// the text an undo puts back (see makescratch).
static const char entriesname[] = "sounds.entries";

// An entry's text: its key, then, as the entry block has it, "replace"
// where asked, the "sounds" array with one sound a line, and the closing
// bracket and brace alone on their lines. The call writes { in front of the
// first and a comma after each but, for an object that had no member, the
// last. A new entry of one sound holds five line feeds with its brace.
static const char entryhead[] = "\n  \"%s\": {\n%s    \"sounds\": [";
static const char replaceline[] = "    \"replace\": true,\n";
static const char entrysound[] = "%s\n       \"%s\"";
static const char entrytail[] = "\n]\n}";

// At most this much white space may stand before the opening brace, after
// an optional byte-order mark.
static const int leadmax = 5000;
static const char bom[] = "\xEF\xBB\xBF";

// The list and the backup are read and written in pieces of this size,
// straight between the files and piece: their streams have no buffers.
static const size_t piecesize = 256 * 1024;
static char piece[piecesize];
// A piece with CR LF line ends, where text files have them.
static char crlfpiece[64 * 1024];
// The system is asked to start writing each file to the disk every so often.
static const long long writeahead = 8 << 20;

static listscan scan;
static spotwalk spot;
// The walk waits for the scan to meet the key of the entry that sounds go
// into (see copylines); the line the list's brace stands on.
static bool spotwaits;
static long long spotfirstline;

// The entries of the call: their text, in memory while it fits, else all of
// it in the file sounds.entries beside the list; where each begins, its
// line feeds, and whether it is written.
static char store[64 * 1024];
static long long stored;   // bytes of entries in all
static long long flushed;  // of them, written into entries
// What was read back of that file last: from where, how much; and whether
// the file's place was moved from its end.
static char readback[64 * 1024];
static long long readat = -1;
static size_t readn;
static bool moved;
static FILE *entries;
static bool storefailed;
static long long entrybegin[entriesmax + 1];
static int entrylines[entriesmax];
static bool entrykept[entriesmax];
static bool entryplayed[entriesmax]; // left out as its files are played
static bool filesgiven;  // the call is of files given (batchfiles)
static int entrysounds[entriesmax];
static int nentries;
static char firstkey[namemax + 1]; // the key of the first
static int nsounds;      // of the entry begun last
static bool entryopen;   // its text is not closed yet
// The sounds a call adds to an entry already in the list.
static bool appending;
static char appendkey[namemax + 1];
static char appendtext[64 * 1024];
static size_t appendused;
static const char *appendsounds[soundsmax];
static int nappend;
// The keys of the call's entries, by a hash of their text: the index of the
// entry, from 1, and the hash, in one word; 0 for an empty slot. Half full
// at most.
static const unsigned keyslotsmax = 2 * entriesmax;
static unsigned long long keyslot[keyslotsmax];
static int keysused;
// The slots taken by the first keys, emptied one by one where no more were
// taken: a table emptied whole is a megabyte of memory touched.
static const int keysnoted = 64;
static unsigned keynoted[keysnoted];

// A file written as text, and how far.
struct textfile {
    FILE *fp;
    bool cr;           // the last byte written was a CR
    long long written; // bytes written
    long long started; // bytes the system was asked to start writing
    bool hold;         // the first byte is held back, a NUL byte in its place
    char first;        // the byte held back
};

// The files of one call.
struct call {
    const char *ns;     // the list's namespace, "" where none is known
    FILE *list;
    bool writable;
    filestamp stamp;    // the list's, once locked
    long long read;     // bytes read of the list
    char lead[sizeof bom - 1 + leadmax];
    int nlead;          // bytes before the brace
    const char *lineend; // the line end of the list's first line
    textfile backup;    // the new backup; fp null where none was made
    bool made;          // newname stands for it
    bool scanned;       // the list was scanned to its end
    listid folder;      // the list's folder, for what the run has told of it
    unsigned readno;    // the number of this read of it
    bool changed;       // another program changed it since a read was told
    filestamp left;     // the list's stamp as this call leaves it
    bool first;         // no earlier read of it has been told
    bool undo;          // the list is to hold the stored text, not entries
    bool look;          // the list is only read
    bool cut;           // undo: the list is cut, and no new backup is made
    FILE *old;          // undo: the backup put back, as it was read
    int written;        // entries written
    long long headlines; // line feeds written in front of the old text
    bool edit;          // sounds go into an entry of the list
    long long editat;   // where, in the text after the brace
    long long editline; // on which line of the list as read
    long long editlines; // and how many line feeds they bring
    long long firstline; // the line the brace stands on
    int already;        // soundthere: which sound given stands there
};

// Closes fp; false if what it held could not be written or closing failed.
static bool closefile(FILE *fp)
{
    bool ok = fflush(fp) == 0;
    if (fclose(fp) != 0)
        ok = false;
    return ok;
}

static bool writeall(FILE *fp, const char *p, size_t n)
{
    return n == 0 || fwrite(p, 1, n, fp) == n;
}

// Writes the n bytes at p to f, the first byte of the file held back where
// f says so, and asks the system to start writing them to the disk every so
// often.
static bool emitnow(textfile *f, const char *p, size_t n)
{
    if (n > 0 && f->hold && f->written == 0) {
        f->first = p[0];
        if (!writeall(f->fp, "", 1))
            return false;
        f->written = 1;
        p++;
        n--;
    }
    bool ok = writeall(f->fp, p, n);
    f->written += (long long)n;
    if (f->written - f->started >= writeahead) {
        startwrite(f->fp, f->started, f->written - f->started);
        f->started = f->written;
    }
    return ok;
}

// The new entries are written a few bytes at a time: while gathering, what
// is written gathers here and goes out in pieces of this size (a drop of
// thousands of files would else be thousands of writes).
static char gathered[256 * 1024];
static size_t ngathered;
static bool gathering;

// Writes what has gathered to f.
static bool flushgathered(textfile *f)
{
    size_t n = ngathered;
    ngathered = 0;
    return emitnow(f, gathered, n);
}

// Writes the n bytes at p to f, or gathers them.
static bool emit(textfile *f, const char *p, size_t n)
{
    if (!gathering)
        return emitnow(f, p, n);
    while (n > 0) {
        if (ngathered == sizeof gathered && !flushgathered(f))
            return false;
        size_t m = sizeof gathered - ngathered < n ? sizeof gathered - ngathered : n;
        memcpy(gathered + ngathered, p, m);
        ngathered += m;
        p += m;
        n -= m;
    }
    return true;
}

// Writes the n bytes at p to f. Where text files end lines with CR LF, a
// line feed that no CR comes before goes out as CR LF (and one that has one
// stays as it is), as Windows' text streams write a text that they read.
static bool putlines(textfile *f, const char *p, size_t n)
{
    if (!crlftext)
        return emit(f, p, n);
    size_t m = 0;
    for (size_t i = 0; i < n; i++) {
        if (p[i] == '\n' && !f->cr)
            crlfpiece[m++] = '\r';
        crlfpiece[m++] = p[i];
        f->cr = p[i] == '\r';
        if (m >= sizeof crlfpiece - 1) {
            if (!emit(f, crlfpiece, m))
                return false;
            m = 0;
        }
    }
    return emit(f, crlfpiece, m);
}

// Appends the n bytes at p to the call's entries: they are gathered in
// store, and where they outgrow it, written on into a file of their own
// beside the list, made for them.
static bool storetext(const char *p, size_t n)
{
    while (!storefailed && n > 0) {
        size_t room = sizeof store - (size_t)(stored - flushed);
        if (room == 0) {
            if ((entries == nullptr && makescratch(entriesname, &entries) != sysok)
                || (moved && fseek(entries, 0, SEEK_END) != 0)
                || !writeall(entries, store, sizeof store)) {
                storefailed = true;
                return false;
            }
            flushed = stored;
            moved = false;
            continue;
        }
        size_t m = n < room ? n : room;
        memcpy(store + (stored - flushed), p, m);
        stored += (long long)m;
        p += m;
        n -= m;
    }
    return !storefailed;
}

// Reads n bytes of the call's entries from offset at into out. What is
// read of the file is kept, so that the entries read one after another
// take one read a piece.
static bool storeread(long long at, char *out, size_t n)
{
    if (at < 0 || at + (long long)n > stored)
        return false;
    if (n > 0 && at < flushed) {
        size_t m = at + (long long)n <= flushed ? n : (size_t)(flushed - at);
        if (at < readat || at + (long long)m > readat + (long long)readn) {
            bool whole = m > sizeof readback;
            size_t want = whole ? m : flushed - at < (long long)sizeof readback
                                                 ? (size_t)(flushed - at) : sizeof readback;
            moved = true;
            if (fseek(entries, (long)at, SEEK_SET) != 0
                || fread(whole ? out : readback, 1, want, entries) != want)
                return false;
            readat = whole ? -1 : at;
            readn = whole ? 0 : want;
        }
        if (readat >= 0 && at >= readat)
            memcpy(out, readback + (at - readat), m);
        out += m;
        at += (long long)m;
        n -= m;
    }
    memcpy(out, store + (at - flushed), n);
    return true;
}

// The hash of the n bytes at key, never 0 in its low 32 bits.
static unsigned keyof(const char *key, int n)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < n; i++)
        h = (h ^ (unsigned char)key[i]) * 16777619u;
    return h == 0 ? 1 : h;
}

// Tells whether entry i's key is the n bytes at key.
static bool keyis(int i, const char *key, int n)
{
    // The key stands after a line feed, two blanks and a quote.
    char text[namemax + 2];
    long long end = entrybegin[i + 1];
    if (n > namemax || entrybegin[i] + 4 + n + 1 > end)
        return false;
    return storeread(entrybegin[i] + 4, text, (size_t)n + 1) && memcmp(text, key, n) == 0
        && text[n] == '"';
}

// The slot of key in the table of keys: the one that holds it, or the empty
// one where it would go; *index gets the entry's index, or -1.
static unsigned keyslotof(const char *key, int n, int *index)
{
    unsigned h = keyof(key, n);
    for (unsigned at = h % keyslotsmax;; at = (at + 1) % keyslotsmax) {
        unsigned long long v = keyslot[at];
        *index = (int)(v & 0xFFFFFFFFu) - 1;
        if (v == 0)
            return at;
        if ((unsigned)(v >> 32) == h && keyis(*index, key, n))
            return at;
    }
}

// Closes the text of the entry begun last.
static bool closeentry()
{
    if (!entryopen)
        return true;
    entryopen = false;
    entrylines[nentries - 1] += 2;
    bool ok = storetext(entrytail, sizeof entrytail - 1);
    entrybegin[nentries] = stored;
    return ok;
}

void batchstart()
{
    if (entries != nullptr)
        fclose(entries); // gone with its closing
    entries = nullptr;
    storefailed = false;
    stored = 0;
    flushed = 0;
    readat = -1;
    readn = 0;
    moved = false;
    if (keysused > keysnoted)
        memset(keyslot, 0, sizeof keyslot);
    else
        for (int i = 0; i < keysused; i++)
            keyslot[keynoted[i]] = 0;
    keysused = 0;
    nentries = 0;
    nsounds = 0;
    entryopen = false;
    entrybegin[0] = 0;
    appending = false;
    appendused = 0;
    nappend = 0;
    filesgiven = false;
}

void batchfiles()
{
    filesgiven = true;
}

// Puts the key of entry i, n bytes at key, into the table of keys.
static void keyput(const char *key, int n, int i)
{
    int index;
    unsigned at = keyslotof(key, n, &index);
    keyslot[at] = (unsigned long long)keyof(key, n) << 32 | (unsigned)(i + 1);
    if (keysused < keysnoted)
        keynoted[keysused] = at;
    keysused++;
}

batchresult batchentry(const char *key, bool replace)
{
    int n = (int)strlen(key);
    if (!closeentry())
        return batchfailed;
    if (nentries == entriesmax || n > namemax)
        return batchfull;
    // The table of keys is taken from the second entry on: each key put
    // into it touches a page of its own, which a call of one need not.
    if (nentries == 1)
        keyput(firstkey, (int)strlen(firstkey), 0);
    int index;
    if (nentries > 0 && keyslot[keyslotof(key, n, &index)] != 0)
        return batchtwice;
    char head[sizeof entryhead + namemax + sizeof replaceline];
    int m = snprintf(head, sizeof head, entryhead, key, replace ? replaceline : "");
    entrybegin[nentries] = stored;
    if (!storetext(head, (size_t)m))
        return batchfailed;
    if (nentries == 0)
        memcpy(firstkey, key, (size_t)n + 1);
    else
        keyput(key, n, nentries);
    entrylines[nentries] = replace ? 3 : 2;
    entrysounds[nentries] = 0;
    entrykept[nentries] = true;
    entryplayed[nentries] = false;
    nentries++;
    nsounds = 0;
    entryopen = true;
    entrybegin[nentries] = stored;
    return batchok;
}

void batchappend(const char *key)
{
    appending = true;
    snprintf(appendkey, sizeof appendkey, "%s", key);
    batchentry(appendkey, false);
}

batchresult batchsound(const char *sound)
{
    if (!entryopen)
        return batchfailed;
    if (nsounds == soundsmax)
        return batchfull;
    size_t n = strlen(sound);
    if (appending) {
        if (appendused + n + 1 > sizeof appendtext)
            return batchfull;
        memcpy(appendtext + appendused, sound, n + 1);
        appendsounds[nappend++] = appendtext + appendused;
        appendused += n + 1;
    }
    char line[sizeof entrysound + soundmax + 2];
    int m = snprintf(line, sizeof line, entrysound, nsounds == 0 ? "" : ",", sound);
    if (!storetext(line, (size_t)m))
        return batchfailed;
    nsounds++;
    entrylines[nentries - 1]++;
    entrysounds[nentries - 1] = nsounds;
    entrybegin[nentries] = stored;
    return batchok;
}

int batchcount()
{
    return nentries;
}

bool batchwritten(int i)
{
    return i >= 0 && i < nentries && entrykept[i];
}

bool batchplayed(int i)
{
    return i >= 0 && i < nentries && entryplayed[i];
}

int batchkey(int i, char *key)
{
    key[0] = '\0';
    if (i < 0 || i >= nentries)
        return 0;
    if (i == 0)
        snprintf(key, namemax + 1, "%s", firstkey);
    else {
        // The key stands after a line feed, two blanks and a quote.
        long long n = entrybegin[i + 1] - entrybegin[i] - 4;
        if (n > namemax + 1)
            n = namemax + 1;
        if (n <= 0 || !storeread(entrybegin[i] + 4, key, (size_t)n))
            return 0;
        key[n - 1] = '\0';
        char *quote = strchr(key, '"');
        if (quote != nullptr)
            *quote = '\0';
    }
    return entrysounds[i];
}

// A top-level key of the list, as the walk over it finds it: an entry of
// the call with that key is left out.
static void keyfound(const char *text, int n, bool cut, long long, void *)
{
    if (cut || keysused == 0)
        return;
    int index;
    unsigned at = keyslotof(text, n, &index);
    if (keyslot[at] != 0 && index >= 0)
        entrykept[index] = false;
}

// What copylines did.
enum copied { copiedall, readfailed, writefailed, copystopped };

// Copies the n bytes at p, then what is left of from, to to (if given) as
// text, each piece scanned first, and walked, where scan and walk are
// given; a scan ends at a stop that would end the program. Adds the bytes
// read from from to *read. Where limit is not negative, copies no more than
// limit bytes of from in all.
static copied copylines(FILE *from, textfile *to, listscan *scan, spotwalk *walk,
                        const char *p, size_t n, long long *read, long long limit = -1)
{
    for (;;) {
        long long base = scan != nullptr ? scan->length : 0;
        if (scan != nullptr)
            scanpiece(scan, p, n);
        // The walk for the entry of sounds added waits for the scan to meet
        // its key, and takes up the text from its colon.
        if (walk != nullptr && spotwaits && scan != nullptr && scan->presentat >= 0) {
            spotwaits = false;
            long long skip = scan->presentat + 1 - base;
            spotseed(walk, scan->presentat + 1, scan->presentline - spotfirstline);
            spotpiece(walk, p + skip, n - (size_t)skip);
        } else if (walk != nullptr && !spotwaits)
            spotpiece(walk, p, n);
        if (to != nullptr && !putlines(to, p, n))
            return writefailed;
        if (scan != nullptr && stopping())
            return copystopped;
        size_t want = piecesize;
        if (limit >= 0 && limit - *read < (long long)want)
            want = (size_t)(limit - *read);
        if (want == 0)
            return copiedall;
        n = fread(piece, 1, want, from);
        if (n == 0)
            return ferror(from) ? readfailed : copiedall;
        p = piece;
        *read += (long long)n;
    }
}

// The outcome for a list of white space alone, or of nothing: one emptied
// and cut where an earlier text may be in sounds.backup, else a new list
// never begun. sounds.backup is only looked up, never opened.
static addresult nolist()
{
    return fileat(backupname) || folderat(backupname) ? badend : emptylist;
}

// Reads the list's first piece and what stands before its opening brace: an
// optional byte-order mark, then up to leadmax white-space characters, kept
// in c->lead. Returns added once the brace is found, with *at the offset of
// the byte after it in piece and *got the bytes in piece.
static addresult readlead(call *c, long long *lines, size_t *at, size_t *got)
{
    size_t n = fread(piece, 1, piecesize, c->list);
    if (ferror(c->list))
        return unreadable;
    c->read = (long long)n;
    size_t i = 0;
    while (i < 3 && i < n && piece[i] == bom[i])
        i++;
    if (n == 0)
        return nolist();
    if (i == n && i < 3)
        return badend; // the start of a mark: cut before the brace
    if (i > 0 && i < 3)
        return badstart;
    memcpy(c->lead, piece, i);
    c->nlead = (int)i;
    long long white = 0;
    *lines = 1;
    // A line ends at a line feed, a CR LF or a CR alone.
    bool cr = false;
    for (;;) {
        for (; i < n; i++) {
            char b = piece[i];
            if (b != ' ' && b != '\t' && b != '\n' && b != '\r')
                break;
            if (white++ < leadmax)
                c->lead[c->nlead++] = b;
            *lines += b == '\n' ? !cr : b == '\r';
            cr = b == '\r';
        }
        if (i < n)
            break;
        // A piece of white space alone: the rest will tell.
        n = fread(piece, 1, piecesize, c->list);
        if (ferror(c->list))
            return unreadable;
        if (n == 0)
            return nolist();
        c->read += (long long)n;
        i = 0;
    }
    if (piece[i] == '\0')
        return nulbytes;
    if (piece[i] != '{' || white > leadmax)
        return badstart;
    *at = i + 1;
    *got = n;
    return added;
}

// The line end that ends the list's first line: the first CR LF, LF or CR
// alone in the lead, else in the n bytes at p after the brace (the rest of
// the first piece read). A list with no line end there counts as one of
// line feeds alone; a CR at the piece's very end, as a CR alone.
static const char *firstend(const call *c, const char *p, size_t n)
{
    for (int pass = 0; pass < 2; pass++) {
        const char *at = pass == 0 ? c->lead : p;
        const char *end = pass == 0 ? c->lead + c->nlead : p + n;
        for (; at < end; at++) {
            if (*at == '\n')
                return "\n";
            if (*at == '\r')
                return at + 1 < end && at[1] == '\n' ? "\r\n" : "\r";
        }
    }
    return "\n";
}

// Tells whether the name sounds.json leads to the file that was read.
static bool stillnamed(const call *c)
{
    filestamp named;
    return stampat(listname, &named) == sysok
        && memcmp(named.id, c->stamp.id, sizeof named.id) == 0;
}

// Tells whether the list is still the file that was read, unchanged, under
// its name: added if so, else the outcome for it.
static addresult samelist(const call *c)
{
    // A list saved by renaming a new file over it changes the old one's
    // stamp too: that is told as the replacement it is.
    if (!stillnamed(c))
        return replaced;
    filestamp now;
    if (stampof(c->list, &now) != sysok || memcmp(&now, &c->stamp, sizeof now) != 0)
        return unreadable;
    return added;
}

static bool eachsound(int i, bool (*each)(const char *sound));
static bool playedone(const char *sound);

// Once the list is read: what the call writes into it, or why nothing.
// Sounds added to an entry that stands go inside it; entries whose key
// stands are left out.
static addresult towrite(call *c)
{
    if (appending && scan.present) {
        const arrayspot *a = &spot.array;
        if (scan.broken)
            return notjson;
        if (!a->entry || a->kind == 0)
            return nosounds;
        if (a->kind == 2)
            return notarray;
        if (a->already >= 0) {
            c->already = a->already;
            return soundthere;
        }
        c->edit = true;
        // Where text files end lines with CR LF, the backup that the list is
        // written from has a CR before each line feed that had none.
        c->editat = a->lastend + (crlftext ? a->endfeeds : 0);
        c->editline = c->firstline + a->endlines;
        c->editlines = a->elements > 0 && a->multiline ? nappend : 0;
        entrykept[0] = false;
    } else if (nentries == 1 && scan.present)
        return present;
    // Files given that a list of the pack plays already, where what the
    // lists play was followed; an entry whose key stands too, so that an
    // event of variants written by an earlier drop counts as played.
    if (filesgiven && c->ns[0] != '\0')
        for (int i = 0; i < nentries; i++)
            if (eachsound(i, playedone)) {
                entrykept[i] = false;
                entryplayed[i] = true;
            }
    if (nentries == 1 && entryplayed[0])
        return present;
    c->written = 0;
    c->headlines = 0;
    for (int i = 0; i < nentries; i++)
        if (entrykept[i]) {
            c->written++;
            c->headlines += entrylines[i];
        }
    return c->written > 0 || c->edit ? added : present;
}

// The checking half: reads the list once, scanning its text after the brace
// while copying it into the new backup (on a list that can be written), and
// walking it where the call needs to know where its entries stand. Only
// that new file is made; added means that it is complete and on the disk,
// and what the call writes is known.
static addresult check(call *c)
{
    long long firstline;
    size_t at, got;
    addresult result = readlead(c, &firstline, &at, &got);
    // Undoing a list cut short puts sounds.backup back as it is.
    if (c->undo && (result == nulbytes || result == emptylist || result == badend)) {
        c->cut = true;
        return c->writable ? added : unwritable;
    }
    if (c->undo && result == badstart)
        return listunfit;
    if (result != added)
        return result;
    // The scan looks for the one key the call writes, or for none.
    static char key[namemax + 1];
    key[0] = '\0';
    if (appending)
        snprintf(key, sizeof key, "%s", appendkey);
    else if (nentries == 1 && !c->undo)
        snprintf(key, sizeof key, "%s", firstkey);
    // (A key may be empty: a file .ogg is named so.)
    bool one = appending || (nentries == 1 && !c->undo);
    scanstart(&scan, one ? key : nullptr, one ? (int)strlen(key) : -1, c->ns, firstline);
    spotstart(&spot, appending ? appendkey : nullptr, appending ? (int)strlen(appendkey) : 0,
              appendsounds, nappend, nentries > 1 ? keyfound : nullptr, nullptr);
    c->lineend = firstend(c, piece + at, got - at);
    c->firstline = firstline;
    // Where text files end lines with CR LF, the walk counts from the start
    // the line feeds to which the backup adds a CR.
    spotwaits = appending && !crlftext;
    spotfirstline = firstline;
    scan.tellonce = c->readno != 0;
    scan.read = c->readno;
    scan.list = c->folder;
    scan.firstread = c->first;
    // The sounds of the entries are followed to their files at the first
    // read of the list that is told, and again where another program
    // changed the list since: then only what is new is told.
    if (c->first || c->changed)
        followstart(&scan, c->ns);
    if (c->writable && !c->look) {
        // Renaming over a folder fails; renaming over the list's own name,
        // which sounds.json may lead to by a link, would take it away.
        // And the new copy's name is cleared before it is made: where that
        // name is the list's own file, the list would go with it.
        if (folderat(backupname) || sameentry(backupname, c->list)
            || sameentry(newname, c->list)
            || makefile(newname, c->list, &c->backup.fp) != sysok)
            return nobackup;
        c->made = true;
    }
    switch (copylines(c->list, c->backup.fp != nullptr ? &c->backup : nullptr, &scan,
                      c->undo ? nullptr : &spot, piece + at, got - at, &c->read)) {
    case copiedall:
        break;
    case readfailed:
        return unreadable;
    case writefailed:
        return nobackup;
    case copystopped:
        return stopped;
    }
    c->scanned = true;
    // Undoing a list that begins with its brace but is not whole puts
    // sounds.backup back as it is, as for one cut before its brace: that
    // text is not kept. One with text after its object is kept whole.
    if (c->undo && ((crlftext && scan.ctrlz) || scan.nul || !scan.closed)) {
        c->cut = true;
        return c->writable ? added : unwritable;
    }
    if (crlftext && scan.ctrlz)
        return cutshort;
    if (scan.nul)
        return nulbytes;
    if (!scan.closed)
        return badend;
    if (scan.afterline != 0 && !c->undo)
        return textafter;
    if (c->look)
        return added;
    if (!c->undo) {
        result = towrite(c);
        if (result != added)
            return result;
    }
    if (c->writable && syncfile(c->backup.fp) != sysok)
        return nobackup;
    // What was read is all the list held, and nothing wrote to it meanwhile,
    // the flush of the new copy, which takes a while, included: the copy
    // replaces sounds.backup right after this.
    addresult same = samelist(c);
    if (same != added)
        return same;
    if (c->read != c->stamp.size)
        return unreadable;
    return c->writable ? added : unwritable;
}

// Writes the n bytes at p to f, each line feed as the line end lineend.
static bool putended(textfile *f, const char *p, size_t n, const char *lineend)
{
    if (lineend[0] == '\n' && lineend[1] == '\0')
        return putlines(f, p, n);
    char out[4096];
    size_t m = 0;
    for (size_t i = 0; i < n; i++) {
        if (m + 2 >= sizeof out) {
            if (!putlines(f, out, m))
                return false;
            m = 0;
        }
        if (p[i] != '\n')
            out[m++] = p[i];
        else
            for (const char *e = lineend; *e != '\0'; e++)
                out[m++] = *e;
    }
    return putlines(f, out, m);
}

// Writes the call's stored text from offset from to offset to into f, each
// line feed as the line end lineend (with lineend null, as it is).
static bool putstored(textfile *f, long long from, long long to, const char *lineend)
{
    while (from < to) {
        size_t n = to - from < (long long)piecesize ? (size_t)(to - from) : piecesize;
        if (!storeread(from, piece, n)
            || !(lineend != nullptr ? putended(f, piece, n, lineend) : putlines(f, piece, n)))
            return false;
        from += (long long)n;
    }
    return true;
}

// Writes the sounds appended into the entry's array, after its last
// element: in the array's own layout, one a line with its last element's
// indentation, or on its line after the same comma and blanks.
static bool putedit(const call *c, textfile *f)
{
    const arrayspot *a = &spot.array;
    char sep[sizeof a->indent + 8];
    int n = 0;
    if (a->elements > 0 && a->multiline) {
        sep[n++] = ',';
        const char *end = a->lineend[0] != '\0' ? a->lineend : c->lineend;
        for (; *end != '\0'; end++)
            sep[n++] = *end;
        memcpy(sep + n, a->indent, a->nindent);
        n += a->nindent;
    } else if (a->elements > 1 && a->nsep > 0) {
        memcpy(sep, a->sep, a->nsep);
        n = a->nsep;
    } else
        n = snprintf(sep, sizeof sep, ", ");
    for (int i = 0; i < nappend; i++) {
        char sound[soundmax + 3];
        int m = snprintf(sound, sizeof sound, "\"%s\"", appendsounds[i]);
        // The first of an empty array stands right after its [.
        bool first = i == 0 && a->elements == 0;
        if ((!first && !putlines(f, sep, n)) || !putlines(f, sound, m))
            return false;
    }
    return true;
}

// The one writer of the list: writes the lead, then the call's new entries
// behind a brace of their own, or the list's own opening brace (restore, or
// none written), then all of the backup's text, with the sounds appended
// inside it where they go; for an undo, {, then the text put back. Its
// first byte becomes a NUL byte on the disk first; then the rest is written
// behind it, the list cut to its new length and flushed; and only then is
// the first byte written and flushed. So a power cut at any moment,
// whatever the disk kept of what was not yet flushed, leaves the old list,
// the new one, or one that holds a NUL byte and that the next call refuses
// as cut, its old text whole in sounds.backup. True if all of the new text
// is on the disk.
static bool writelist(call *c, bool restore)
{
    if (fseek(c->list, 0, SEEK_SET) != 0 || !writeall(c->list, "", 1)
        || syncfile(c->list) != sysok || fseek(c->list, 0, SEEK_SET) != 0)
        return false;
    textfile list = {c->list, false, 0, 0, true, 0};
    if (!putlines(&list, c->lead, c->nlead))
        return false;
    bool entriesfirst = !restore && !c->undo && c->written > 0;
    if (!entriesfirst && !putlines(&list, "{", 1))
        return false;
    if (c->undo && !restore)
        return putstored(&list, 0, stored, nullptr) && cutfile(c->list, list.written) == sysok
            && syncfile(c->list) == sysok && fseek(c->list, 0, SEEK_SET) == 0
            && writeall(c->list, &list.first, 1) && syncfile(c->list) == sysok;
    // The entries take the line ends of the list's first line; where text
    // files end lines with CR LF, putlines makes every line feed so anyway.
    gathering = true;
    bool ok = true;
    for (int i = 0, n = 0; ok && entriesfirst && i < nentries; i++)
        if (entrykept[i])
            ok = putlines(&list, n++ == 0 ? "{" : ",", 1)
              && putstored(&list, entrybegin[i], entrybegin[i + 1], c->lineend);
    if (ok && entriesfirst && !scan.empty)
        ok = putlines(&list, ",", 1);
    gathering = false;
    if (!flushgathered(&list) || !ok)
        return false;
    long long read = 0;
    bool edit = c->edit && !restore;
    return fseek(c->backup.fp, 0, SEEK_SET) == 0
        && copylines(c->backup.fp, &list, nullptr, nullptr, nullptr, 0, &read,
                     edit ? c->editat : -1) == copiedall
        && (!edit || (read == c->editat && putedit(c, &list)
                      && copylines(c->backup.fp, &list, nullptr, nullptr, nullptr, 0, &read)
                             == copiedall))
        && read == c->backup.written && cutfile(c->list, list.written) == sysok
        && syncfile(c->list) == sysok && fseek(c->list, 0, SEEK_SET) == 0
        && writeall(c->list, &list.first, 1) && syncfile(c->list) == sysok;
}

// The rewriting half, once the new backup is complete: it becomes
// sounds.backup, then the list is written anew from it, or, if that fails,
// put back as it was.
static addresult rewrite(call *c)
{
    // The last moment to end the call with nothing changed: a stop that
    // comes from here on is held until the list is whole.
    if (stopping())
        return stopped;
    if (!c->cut) {
        if (replacefile(c->backup.fp, newname, backupname) != sysok)
            return nobackup;
        c->made = false;
        // Another program may have put something else under the new name
        // meanwhile; the list is written from this program's own copy,
        // which must then be what sounds.backup holds, on the disk.
        if (!sameentry(backupname, c->backup.fp) || syncfolder() != sysok)
            return nobackup;
    }
    addresult same = samelist(c);
    if (same != added)
        return same;
    if (writelist(c, false))
        return added;
    // A list cut short has nothing of its own to put back: what was to be
    // written is still whole in sounds.backup.
    if (c->cut)
        return inbackup;
    return writelist(c, true) ? restored : inbackup;
}

// The list's folder, known by the folder itself, whatever it is named or
// moved to meanwhile; by its full path where that cannot be told, and 0
// where neither can be had.
static listid folderid()
{
    static char path[3 * 4096 + 1];
    filestamp folder;
    if (stampat(".", &folder) == sysok && (folder.id[0] | folder.id[1] | folder.id[2]) != 0)
        return keyhash(mix(0, reinterpret_cast<const unsigned char *>(folder.id), sizeof folder.id),
                       (long long)sizeof folder.id);
    if (!fullname(".", path, sizeof path))
        return 0;
    size_t n = strlen(path);
    return keyhash(mix(0, reinterpret_cast<const unsigned char *>(path), n), (long long)n);
}

// Fills report with what the scan found, where the list was read to its end
// and what it found still stands in sounds.json: true if so. The lines are
// those of the list as the call leaves it.
static bool tell(const call *c, addresult result, listreport *report)
{
    if (!c->scanned || c->undo)
        return false;
    switch (result) {
    case added:
    case present:
    case badend:
    case textafter:
    case nulbytes:
    case cutshort:
    case nobackup:
    case unwritable:
    case restored:
    case notjson:
    case nosounds:
    case notarray:
    case soundthere:
        break;
    default:
        return false;
    }
    toldall(c->readno, c->folder, &c->left);
    bool moved = result == added && !c->look;
    long long down = moved ? c->headlines : 0;
    long long inside = moved && c->edit ? c->editlines : 0;
    report->afterline = scan.afterline + down + inside;
    report->problems = scan.problems;
    report->kept = scan.inshown < problemsshown ? scan.inshown : problemsshown;
    report->presentplays = scan.presentplays;
    report->appended = moved && c->edit;
    report->already = c->already;
    for (int i = 0; i < problemsshown; i++) {
        report->shown[i] = scan.shown[i];
        report->shown[i].line += down + (scan.shown[i].line > c->editline ? inside : 0);
    }
    return true;
}

// Calls each with every sound of entry i of the call, until it returns
// false; returns false then. In an entry's text the sounds stand one a
// line, after seven blanks, in quotes.
static bool eachsound(int i, bool (*each)(const char *sound))
{
    static const char mark[] = "\n       \"";
    char sound[soundmax + 1];
    {
        int matched = 0;
        int n = -1; // bytes of the sound read, -1 outside one
        for (long long at = entrybegin[i]; at < entrybegin[i + 1];) {
            size_t m = entrybegin[i + 1] - at < (long long)piecesize ? (size_t)(entrybegin[i + 1] - at)
                                                                   : piecesize;
            if (!storeread(at, piece, m))
                return false;
            for (size_t k = 0; k < m; k++) {
                char b = piece[k];
                if (n >= 0 && b == '"') {
                    sound[n] = '\0';
                    if (!each(sound))
                        return false;
                    n = -1;
                } else if (n >= 0) {
                    if (n < soundmax)
                        sound[n++] = b;
                } else {
                    matched = b == mark[matched] ? matched + 1 : b == '\n' ? 1 : 0;
                    if (matched == (int)sizeof mark - 1) {
                        n = 0;
                        matched = 0;
                    }
                }
            }
            at += (long long)m;
        }
    }
    return true;
}

// The list's folder that the call wrote into.
static listid writtento;

// Hands a sound the call wrote to the following of the list's sounds, and
// to what the run has told of the list.
static bool followone(const char *sound)
{
    followadded(sound);
    toldwritten(writtento, sound);
    return true;
}

// Hands each sound that the call wrote to the following of the list's
// sounds, as one that an entry now leads to, and to what the run has told
// of the list, folder.
static void followwritten(listid folder)
{
    writtento = folder;
    for (int i = 0; i < nentries; i++)
        if (entrykept[i])
            eachsound(i, followone);
    for (int i = 0; i < nappend && spot.array.entry; i++)
        followone(appendsounds[i]);
}

// Tells whether the file a sound plays is played already.
static bool playedone(const char *sound)
{
    return soundplayed(sound);
}

// What batchsoundof looks for: the sounds left to pass over, and where the
// one sought goes.
static int soundsleft;
static char *soundsought;

// For eachsound: keeps the sound sought, and stops there.
static bool keepsought(const char *sound)
{
    if (soundsleft-- > 0)
        return true;
    snprintf(soundsought, soundmax + 1, "%s", sound);
    return false;
}

bool batchsoundof(int i, int k, char *sound)
{
    sound[0] = '\0';
    if (i < 0 || i >= nentries || k < 0 || k >= entrysounds[i])
        return false;
    soundsleft = k;
    soundsought = sound;
    eachsound(i, keepsought);
    return sound[0] != '\0';
}

// Reads sounds.backup, which an undo puts back, into the call's store,
// scanning it: it must hold a list's text after its brace, whole.
static addresult takeback(call *c)
{
    bool writable;
    switch (openlist(backupname, &c->old, &writable)) {
    case sysok:
        break;
    case sysabsent:
    case sysnotfile:
        return nobackupfile;
    default:
        return unreadable;
    }
    scanstart(&scan, nullptr, -1, "", 1);
    for (;;) {
        size_t n = fread(piece, 1, piecesize, c->old);
        if (n == 0 && ferror(c->old))
            return unreadable;
        if (n == 0)
            break;
        scanpiece(&scan, piece, n);
        if (!storetext(piece, n))
            return noentries;
        if (stopping())
            return stopped;
    }
    // All of it is held now; on Windows a file still open could not be
    // replaced by the new backup.
    fclose(c->old); // only read
    c->old = nullptr;
    if (scan.nul || !scan.closed || scan.afterline != 0 || (crlftext && scan.ctrlz))
        return backupunfit;
    return added;
}

// Clears report for a new call.
static void clearreport(listreport *report)
{
    report->afterline = 0;
    report->problems = 0;
    report->kept = 0;
    report->presentplays = playsnone;
    report->followed = {};
    report->space = spacenone;
    report->ns[0] = '\0';
    report->assets[0] = '\0';
    report->written = {};
    report->appended = false;
    report->already = -1;
    report->swapped = false;
}

// Runs the call on the list opened as c->list: takes the lock, reads and
// checks the list, rewrites it, lets everything go, and tells what it
// found.
static addresult runcall(call *c, listreport *report)
{
    c->folder = folderid();
    if (!c->undo)
        c->readno = toldstart(c->folder, &c->first);
    sysresult lock = locklist(c->list, c->writable && !c->look);
    if (lock == sysfailed) {
        closefile(c->list); // read-only so far
        return lockfailed;
    }
    holdstops();
    addresult result;
    // Another program may have put a new list in place while this one
    // waited for the lock.
    if (stampof(c->list, &c->stamp) != sysok)
        result = unreadable;
    else if (!stillnamed(c))
        result = replaced;
    else {
        c->changed = !c->undo && toldchanged(c->folder, &c->stamp);
        result = c->undo ? takeback(c) : added;
        if (result == added)
            result = check(c);
    }
    if (result == added && !c->look)
        result = rewrite(c);
    if (c->made)
        removefile(c->backup.fp, newname);
    if (c->backup.fp != nullptr)
        closefile(c->backup.fp); // flushed to the disk, or not needed
    if (c->old != nullptr)
        fclose(c->old); // only read
    // As this call leaves the list, for a later call to tell whether another
    // program changed it since; where that cannot be told, it counts as
    // changed. The lock goes first: a suspend held until now must not keep
    // other programs waiting for as long as this one is stopped.
    if (stampof(c->list, &c->left) != sysok)
        c->left = {};
    if (lock == sysok)
        unlocklist(c->list);
    if (!closefile(c->list) && result == added)
        result = inbackup;
    // The entry went into a file that another program has since put a new
    // list in place of. Where the folder itself has been moved since (Wine
    // keeps the working directory by its path), its name leads elsewhere:
    // the entry is in the list, which went with its folder.
    if (result == added && !stillnamed(c) && infolder() == sysok)
        result = replaced;
    report->swapped = c->undo && !c->cut;
    bool told = tell(c, result, report);
    releasestops();
    // The sounds folder is read through outside the stretch in which stops
    // are held.
    if (told) {
        if (result == added && !c->look)
            followwritten(c->folder);
        followend(&scan, &report->followed);
        // The line of the first long sound, as the problems' in tell.
        bool moved = result == added && !c->look;
        long long line = report->followed.longline;
        report->followed.longline += (moved ? c->headlines : 0)
                                   + (moved && c->edit && line > c->editline ? c->editlines : 0);
    }
    return result;
}

addresult addbatch(listreport *report)
{
    clearreport(report);
    bool closed = closeentry();
    addresult result = nentries == 0 || !closed || storefailed ? noentries : added;
    // Every name goes into the list of the folder the program was started
    // in, or into none. Where the path leads nowhere now, or cannot be
    // asked, opening the list tells why.
    if (result == added && infolder() == sysnotfile)
        result = foldermoved;
    call c = {};
    c.lineend = "\n";
    c.already = -1;
    sysresult opened = result == added ? openlist(listname, &c.list, &c.writable) : sysok;
    if (opened == sysabsent || opened == sysdenied)
        result = notfound;
    else if (opened != sysok)
        result = unreadable;
    if (result != added)
        return result;
    report->space = listspace(report->ns, report->assets);
    c.ns = report->space == spacegood ? report->ns : "";
    return runcall(&c, report);
}

// addentry and addfile: files tells whether the name is a file's given.
static addresult addone(const char *name, listreport *report, bool files)
{
    int length = 0;
    while (length <= namemax && name[length] != '\0')
        length++;
    if (checkname(name, length) != nameok) {
        clearreport(report);
        return badname;
    }
    // The namespace and the files are looked at before the lock is waited
    // for, so that none of it holds another program up.
    char ns[spacemax + 1], assets[spacemax + 1];
    const char *own = listspace(ns, assets) == spacegood ? ns : "";
    char sound[soundmax + 1];
    const char *key = eventname(name);
    soundway way = key != name ? typedsound(own, name, (int)(key - name) - 1, sound)
                               : newsound(own, name, sound);
    batchstart();
    batchentry(key, false);
    batchsound(sound);
    if (files)
        batchfiles();
    addresult result = addbatch(report);
    report->written = way;
    return result;
}

addresult addentry(const char *name, listreport *report)
{
    return addone(name, report, false);
}

addresult addfile(const char *name, listreport *report)
{
    return addone(name, report, true);
}

addresult looklist(listreport *report)
{
    clearreport(report);
    batchstart();
    if (infolder() == sysnotfile)
        return foldermoved;
    call c = {};
    c.lineend = "\n";
    c.already = -1;
    c.look = true;
    switch (openlist(listname, &c.list, &c.writable)) {
    case sysok:
        break;
    case sysabsent:
    case sysdenied:
        return notfound;
    default:
        return unreadable;
    }
    report->space = listspace(report->ns, report->assets);
    c.ns = report->space == spacegood ? report->ns : "";
    return runcall(&c, report);
}

addresult undolist(listreport *report)
{
    clearreport(report);
    batchstart();
    if (infolder() == sysnotfile)
        return foldermoved;
    call c = {};
    c.lineend = "\n";
    c.already = -1;
    c.undo = true;
    c.ns = "";
    switch (openlist(listname, &c.list, &c.writable)) {
    case sysok:
        break;
    case sysabsent:
    case sysdenied:
        return notfound;
    default:
        return unreadable;
    }
    return runcall(&c, report);
}

bool readplays(const char *path)
{
    FILE *list;
    bool writable;
    if (openlist(path, &list, &writable) != sysok)
        return false;
    sysresult lock = locklist(list, false);
    call c = {};
    c.list = list;
    long long firstline;
    size_t at, got;
    bool read = lock != sysfailed && readlead(&c, &firstline, &at, &got) == added;
    if (read) {
        // The list's own scan is not running: it serves.
        scanstart(&scan, nullptr, -1, "", firstline);
        playedfollow(&scan);
        read = copylines(list, nullptr, &scan, nullptr, piece + at, got - at, &c.read)
            == copiedall;
    }
    if (lock == sysok)
        unlocklist(list);
    fclose(list); // only read
    return read;
}

bool listkeys(keycheck check, void *arg)
{
    FILE *list;
    bool writable;
    if (openlist(listname, &list, &writable) != sysok)
        return false;
    call c = {};
    c.list = list;
    long long firstline;
    size_t at, got;
    bool read = readlead(&c, &firstline, &at, &got) == added;
    if (read) {
        static spotwalk keys;
        spotstart(&keys, nullptr, 0, nullptr, 0, check, arg);
        read = copylines(list, nullptr, nullptr, &keys, piece + at, got - at, &c.read)
            == copiedall;
    }
    fclose(list); // only read
    return read;
}
