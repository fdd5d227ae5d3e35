// Sound list update: inserts an entry at the head of sounds.json. The list is
// never loaded into memory. In a checking half its text after the opening
// brace is read once, scanned and copied into a new file; in a rewriting half
// that file, flushed to the disk, replaces sounds.backup, and only then is the
// list written anew over itself: what stood before its brace, the entry block
// (which brings a brace of its own), and the text read back from the backup.
#include "soundlist.h"

#include "rules.h"
#include "system.h"
#include "told.h"

#include <cstring>

static const char listname[] = "sounds.json";
static const char backupname[] = "sounds.backup";
// The new backup, until it is complete and takes the old one's name.
static const char newname[] = "sounds.backup.new";

// The entry block: the name, the sound written for it, then "," or, for an
// object that had no member, nothing. It holds five line feeds, so the old
// text's lines stand five further down after it.
static const char entry[] =
    "{\n  \"%s\": {\n    \"sounds\": [\n       \"%s\"\n]\n}%s";
static const int entrylines = 5;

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
    const char *sound;  // the sound written for the name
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
static bool emit(textfile *f, const char *p, size_t n)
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

// What copylines did.
enum copied { copiedall, readfailed, writefailed, copystopped };

// Copies the n bytes at p, then what is left of from, to to (if given) as
// text, each piece scanned first where scan is given; a scan ends at a
// stop that would end the program. Adds the bytes read from from to *read.
static copied copylines(FILE *from, textfile *to, listscan *scan,
                        const char *p, size_t n, long long *read)
{
    for (;;) {
        if (scan != nullptr)
            scanpiece(scan, p, n);
        if (to != nullptr && !putlines(to, p, n))
            return writefailed;
        if (scan != nullptr && stopping())
            return copystopped;
        n = fread(piece, 1, piecesize, from);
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

// The checking half: reads the list once, scanning its text after the brace
// while copying it into the new backup (on a list that can be written). Only
// that new file is made; added means that it is complete and on the disk.
static addresult check(call *c, const char *name, int length)
{
    long long firstline;
    size_t at, got;
    addresult result = readlead(c, &firstline, &at, &got);
    if (result != added)
        return result;
    const char *key = eventname(name);
    scanstart(&scan, key, length - (int)(key - name), c->ns, firstline);
    c->lineend = firstend(c, piece + at, got - at);
    scan.tellonce = c->readno != 0;
    scan.read = c->readno;
    scan.list = c->folder;
    scan.firstread = c->first;
    // The sounds of the entries are followed to their files at the first
    // read of the list that is told, and again where another program
    // changed the list since: then only what is new is told.
    if (c->first || c->changed)
        followstart(&scan, c->ns);
    if (c->writable) {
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
    switch (copylines(c->list, c->backup.fp != nullptr ? &c->backup : nullptr,
                      &scan, piece + at, got - at, &c->read)) {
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
    if (crlftext && scan.ctrlz)
        return cutshort;
    if (scan.nul)
        return nulbytes;
    if (!scan.closed)
        return badend;
    if (scan.afterline != 0)
        return textafter;
    if (scan.present)
        return present;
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

// The one writer of the list: writes the lead, the entry block for name (or,
// with name null, the list's own opening brace), and all of the backup's text
// over the list. Its first byte becomes a NUL byte on the disk first; then
// the rest is written behind it, the list cut to its new length and flushed;
// and only then is the first byte written and flushed. So a power cut at any
// moment, whatever the disk kept of what was not yet flushed, leaves the old
// list, the new one, or one that holds a NUL byte and that the next call
// refuses as cut, its old text whole in sounds.backup. True if all of the new
// text is on the disk.
static bool writelist(call *c, const char *name, bool empty)
{
    if (fseek(c->list, 0, SEEK_SET) != 0 || !writeall(c->list, "", 1)
        || syncfile(c->list) != sysok || fseek(c->list, 0, SEEK_SET) != 0)
        return false;
    textfile list = {c->list, false, 0, 0, true, 0};
    char block[sizeof entry + namemax + soundmax];
    char head[sizeof c->lead + 2 * sizeof block];
    int n = c->nlead;
    memcpy(head, c->lead, n);
    // The entry takes the line ends of the list's first line; where text
    // files end lines with CR LF, putlines makes every line feed so anyway.
    if (name != nullptr) {
        snprintf(block, sizeof block, entry, eventname(name), c->sound, empty ? "" : ",");
        for (const char *b = block; *b != '\0'; b++)
            if (*b != '\n')
                head[n++] = *b;
            else
                for (const char *e = c->lineend; *e != '\0'; e++)
                    head[n++] = *e;
    } else
        head[n++] = '{';
    long long read = 0;
    return putlines(&list, head, n) && fseek(c->backup.fp, 0, SEEK_SET) == 0
        && copylines(c->backup.fp, &list, nullptr, nullptr, 0, &read) == copiedall
        && read == c->backup.written && cutfile(c->list, list.written) == sysok
        && syncfile(c->list) == sysok && fseek(c->list, 0, SEEK_SET) == 0
        && writeall(c->list, &list.first, 1) && syncfile(c->list) == sysok;
}

// The rewriting half, once the new backup is complete: it becomes
// sounds.backup, then the list is written anew from it, or, if that fails,
// put back as it was.
static addresult rewrite(call *c, const char *name)
{
    // The last moment to end the call with nothing changed: a stop that
    // comes from here on is held until the list is whole.
    if (stopping())
        return stopped;
    if (replacefile(c->backup.fp, newname, backupname) != sysok)
        return nobackup;
    c->made = false;
    // Another program may have put something else under the new name
    // meanwhile; the list is written from this program's own copy, which
    // must then be what sounds.backup holds, on the disk.
    if (!sameentry(backupname, c->backup.fp) || syncfolder() != sysok)
        return nobackup;
    addresult same = samelist(c);
    if (same != added)
        return same;
    if (writelist(c, name, scan.empty))
        return added;
    return writelist(c, nullptr, false) ? restored : inbackup;
}

// The list's folder, known by its full path; 0 where that cannot be had.
static listid folderid()
{
    static char path[3 * 4096 + 1];
    if (!fullname(".", path, sizeof path))
        return 0;
    size_t n = strlen(path);
    return keyhash(mix(0, reinterpret_cast<const unsigned char *>(path), n), (long long)n);
}

// Fills report with what the scan found, where the list was read to its end
// and what it found still stands in sounds.json: true if so.
static bool tell(const call *c, addresult result, listreport *report)
{
    if (!c->scanned)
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
        break;
    default:
        return false;
    }
    toldall(c->readno, c->folder, &c->left);
    long long down = result == added ? entrylines : 0;
    report->afterline = scan.afterline + down;
    report->problems = scan.problems;
    report->kept = scan.inshown < problemsshown ? scan.inshown : problemsshown;
    report->presentplays = scan.presentplays;
    for (int i = 0; i < problemsshown; i++) {
        report->shown[i] = scan.shown[i];
        report->shown[i].line += down;
    }
    return true;
}

addresult addentry(const char *name, listreport *report)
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
    int length = 0;
    while (length <= namemax && name[length] != '\0')
        length++;
    if (checkname(name, length) != nameok)
        return badname;
    addresult result;
    // Every name goes into the list of the folder the program was started
    // in, or into none. Where the path leads nowhere now, or cannot be
    // asked, opening the list tells why.
    if (infolder() == sysnotfile)
        return foldermoved;

    call c = {};
    c.lineend = "\n";
    switch (openlist(listname, &c.list, &c.writable)) {
    case sysok:
        break;
    case sysabsent:
    case sysdenied:
        return notfound;
    default:
        return unreadable;
    }
    // The namespace and the files are looked at before the lock is waited
    // for, so that none of it holds another program up.
    report->space = listspace(report->ns, report->assets);
    c.ns = report->space == spacegood ? report->ns : "";
    char sound[soundmax + 1];
    const char *key = eventname(name);
    report->written = key != name ? typedsound(c.ns, name, (int)(key - name) - 1, sound)
                                  : newsound(c.ns, name, sound);
    c.sound = sound;
    c.folder = folderid();
    c.readno = toldstart(c.folder, &c.first);
    sysresult lock = locklist(c.list, c.writable);
    if (lock == sysfailed) {
        closefile(c.list); // read-only so far
        return lockfailed;
    }
    holdstops();
    // Another program may have put a new list in place while this one
    // waited for the lock.
    if (stampof(c.list, &c.stamp) != sysok)
        result = unreadable;
    else if (!stillnamed(&c))
        result = replaced;
    else {
        c.changed = toldchanged(c.folder, &c.stamp);
        result = check(&c, name, length);
    }
    if (result == added)
        result = rewrite(&c, name);
    if (c.made)
        removefile(c.backup.fp, newname);
    if (c.backup.fp != nullptr)
        closefile(c.backup.fp); // flushed to the disk, or not needed
    // The lock goes first: a suspend held until now must not keep other
    // programs waiting for as long as this one is stopped.
    // As this call leaves the list, for a later call to tell whether another
    // program changed it since; where that cannot be told, it counts as
    // changed.
    if (stampof(c.list, &c.left) != sysok)
        c.left = {};
    if (lock == sysok)
        unlocklist(c.list);
    if (!closefile(c.list) && result == added)
        result = inbackup;
    // The entry went into a file that another program has since put a new
    // list in place of. Where the folder itself has been moved since (Wine
    // keeps the working directory by its path), its name leads elsewhere:
    // the entry is in the list, which went with its folder.
    if (result == added && !stillnamed(&c) && infolder() == sysok)
        result = replaced;
    bool told = tell(&c, result, report);
    releasestops();
    // The sounds folder is read through outside the stretch in which stops
    // are held.
    if (told)
        followend(&scan, result == added && !report->written.ingame
                             && strcmp(report->written.folder, "sounds") == 0
                             ? eventname(name) : nullptr,
                  &report->followed);
    // Its line, as the problems', in the list as the call leaves it.
    if (result == added)
        report->followed.longline += entrylines;
    return result;
}
