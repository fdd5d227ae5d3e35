// The texts the user reads: see texts.h. Every line the program writes is
// worded here, and goes out through say, which breaks it to the console's
// width and notes a warning for the exit status.
#include "texts.h"

#include <cstdio>
#include <cstring>

#include "system.h"

static const char prompt[] =
    "Insert your audio file name you want to add into sounds.json: ";
static const char donemessage[] =
    "All done! %s is now added into %s\n"
    "Remember to refresh your Resource pack to use it.\n";

// What goes out, gathered, and written in one call where it fits.
static char pending[4096];
static size_t npending;

// Gathers the n bytes at p for the console. False if a write failed.
static bool emit(const char *p, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (npending == sizeof pending - 1) {
            pending[npending] = '\0';
            if (!writetext(pending))
                return false;
            npending = 0;
        }
        pending[npending++] = p[i];
    }
    return true;
}

// Lines break between words to fit the console window: column is where the
// next character goes, and a line holds at most linemax characters, one
// fewer than the window is wide, so that the console's own wrap, which
// cuts wherever the line is full, never comes. The blanks and the word
// being written are held until the blank or line end after the word shows
// where it goes; a line broken loses the blanks at its break, so that no
// line begins with them: where the program breaks it, and where a word
// longer than a line ended at the window's edge and the console's wrap
// broke it (broken). A character takes one column; a word is held up to
// wordunits UTF-16 units, as the console counts them.
static int column;
static int linemax;
static int linewidth;
static int blanks;
static bool broken;
static const int wordunits = 256;
static char word[4 * wordunits];
static size_t nword;
static int wordwidth;
static int nunits;

// Writes the blanks held, unless a line end takes their place where they
// would fill the line, or the line broke just before them.
static bool flushblanks()
{
    bool ok = true;
    if (column + blanks > linemax || (column == 0 && broken)) {
        if (column > 0) {
            ok = emit("\n", 1);
            column = 0;
            broken = true;
        }
    } else {
        for (int i = 0; ok && i < blanks; i++)
            ok = emit(" ", 1);
        column += blanks;
    }
    blanks = 0;
    return ok;
}

// Writes the blanks and the word held: the word on a new line where it does
// not fit on this one, unless it would not fit on any.
static bool flushword()
{
    if (nword == 0)
        return true;
    bool ok;
    if (column > 0 && column + blanks + wordwidth > linemax) {
        ok = emit("\n", 1);
        column = 0;
        blanks = 0;
        broken = true;
    } else {
        ok = flushblanks();
    }
    // The console wraps a word longer than a line where the window ends;
    // one that ends there leaves the cursor at the next line's start.
    column = (column + wordwidth) % linewidth;
    broken = column == 0;
    ok = ok && emit(word, nword);
    nword = 0;
    wordwidth = 0;
    nunits = 0;
    return ok;
}

// Takes the UTF-8 character of length bytes at p. Blanks before a line end
// are dropped.
static bool wrapchar(const char *p, int length)
{
    if (*p == '\n') {
        bool ok = flushword();
        blanks = 0;
        column = 0;
        broken = false;
        return ok && emit("\n", 1);
    }
    if (*p == ' ') {
        bool ok = flushword();
        blanks++;
        return ok;
    }
    int units = length == 4 ? 2 : 1;
    if (nunits + units > wordunits && !flushword())
        return false;
    memcpy(word + nword, p, length);
    nword += length;
    nunits += units;
    wordwidth++;
    return true;
}

// Writes text to standard output. On a console whose width is known, its
// lines are broken between words to fit the window, as wide as it is at
// each call, from where the cursor stands.
static bool put(const char *text)
{
    npending = 0;
    if (!consolewidth(&linewidth, &column)) {
        column = 0;
        linewidth = 1 << 30;
    }
    // A window one column wide holds a character a line all the same.
    linemax = linewidth > 1 ? linewidth - 1 : 1;
    blanks = 0;
    broken = false;
    nword = 0;
    wordwidth = 0;
    nunits = 0;
    for (const char *p = text; *p != '\0';) {
        unsigned char lead = (unsigned char)*p;
        int length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        int n = 1;
        while (n < length && ((unsigned char)p[n] & 0xC0) == 0x80)
            n++;
        if (!wrapchar(p, n))
            return false;
        p += n;
    }
    if (!flushword() || !flushblanks())
        return false;
    pending[npending] = '\0';
    return npending == 0 || writetext(pending);
}

// The longest argument, as the command line holds it (up to three UTF-8
// bytes for each of Windows' 32768 UTF-16 units), or path found in a
// folder given.
static const int argmax = 3 * 32768 + 1;
static char shownarg[6 * argmax + 4];
static char argline[sizeof shownarg + 6 * (3 * 4096 + 1) + 200];

// Whether a warning was written, for the exit status, and how many texts
// were.
static bool warned = false;
static long long texts;

// Writes one or more lines for the user, and notes a warning among them.
// False on failure.
static bool say(const char *text)
{
    if (strncmp(text, "Warning:", 8) == 0)
        warned = true;
    texts++;
    return put(text);
}

// Where the names of a run go into several lists: the list a name's lines
// are about, as the done message names it, "" for the working folder's own.
static const char *inlist = "";

// As say, with the list named in place of each sounds.json that stands for
// it (not one that ends a path of its own).
static bool sayin(const char *text)
{
    if (inlist[0] == '\0')
        return say(text);
    static char named[2 * (6 * (3 * 4096 + 16) + 4) + 64 * 1024];
    size_t n = 0;
    size_t m = strlen(inlist);
    for (const char *p = text; *p != '\0' && n + m + 1 < sizeof named;) {
        bool whole = strncmp(p, "sounds.json", 11) == 0
            && (p == text || (p[-1] != '/' && p[-1] != '.' && p[-1] != '_'));
        if (whole) {
            memcpy(named + n, inlist, m);
            n += m;
            p += 11;
        } else
            named[n++] = *p++;
    }
    named[n] = '\0';
    return say(named);
}

// The message for a name refused before the list was read.
static const char *faultmessage(namefault fault)
{
    switch (fault) {
    case nameok:
        break;
    case toolong:
        return "Name too long: at most 99 characters. Nothing was added.";
    case backslash:
        return "Name must not contain a backslash: separate folders with /. "
               "Nothing was added.";
    case badchars:
        return "Name may hold only a-z, 0-9 and / . _ - characters. "
               "Nothing was added.";
    case withogg:
        return "Name must be given without .ogg. Nothing was added.";
    case badfolder:
        return "Name must not begin or end with /, nor have an empty, . or .. "
               "folder. Nothing was added.";
    case twocolons:
        return "Name may hold one colon only, between the namespace and the "
               "name. Nothing was added.";
    case emptyspace:
        return "Namespace before the colon is empty: type NAMESPACE:NAME, or "
               "the name alone. Nothing was added.";
    case spacechars:
        return "Namespace may hold only a-z, 0-9 and _ . - characters. Nothing "
               "was added.";
    case spacecase:
        return "Namespace must be in small letters: the game loads no other. "
               "Nothing was added.";
    case dotsname:
        return "Namespace . or .. is no folder the game loads: type the name of a "
               "folder under assets, or the name alone. Nothing was added.";
    case emptyname:
        return "Name after the colon is empty: type NAMESPACE:NAME, or the name "
               "alone. Nothing was added.";
    }
    return "";
}

// The message for an outcome other than added and present.
static const char *message(addresult result)
{
    switch (result) {
    case added:
    case present:
    case textafter:
    case stopped:
    case badname:
        break;
    case notfound:
        return "File not found. Check path.";
    case badstart:
        return "sounds.json does not begin with {. Nothing was added.";
    case emptylist:
        return "sounds.json is empty. Write {} in it to start a new list. "
               "Nothing was added.";
    case badend:
        return "sounds.json does not end with }. Nothing was added.";
    case nulbytes:
        return "sounds.json holds NUL bytes, as a list cut short by a power "
               "cut does. Nothing was added.";
    case unreadable:
        return "Could not read sounds.json. Nothing was added.";
    case cutshort:
        return "Could not read sounds.json to its end: it holds a Ctrl-Z "
               "character. Nothing was added.";
    case nobackup:
        return "Could not write sounds.backup. sounds.json was not changed.";
    case unwritable:
        return "Could not write sounds.json. sounds.json was not changed.";
    case restored:
        return "Could not write sounds.json. Its previous text was put back.";
    case inbackup:
        return "Could not write sounds.json. Its previous text, less its "
               "opening brace, is in sounds.backup.";
    case replaced:
        return "Another program replaced sounds.json while the name was "
               "being added, so it was not added. Type it again.";
    case lockfailed:
        return "Could not lock sounds.json against other programs. Nothing "
               "was added.";
    case foldermoved:
        return "The folder sounds.json was in was moved or renamed while "
               "addsound ran. Nothing was added.";
    case noentries:
        return "Could not write the new entries into a file beside sounds.json. Nothing was "
               "added.";
    case notjson:
    case nosounds:
    case notarray:
    case soundthere:
        break;
    case nobackupfile:
        return "There is no sounds.backup here: nothing to undo. sounds.json was not changed.";
    case backupunfit:
        return "sounds.backup does not hold the whole text of a list, so it was not put back. "
               "sounds.json was not changed.";
    case listunfit:
        return "sounds.json does not begin with {, and undoing would lose its text. "
               "sounds.json was not changed.";
    }
    return "";
}

// What follows the message of a list cut short: where its previous text
// may be, only where sounds.backup stands beside it (backup), else what
// to do.
static const char *cuttail(addresult result, bool backup)
{
    if (result == badend)
        return backup ? " If it was cut short, its previous text, less its opening "
                        "brace, may be in sounds.backup."
                      : " Put the missing } at its end.";
    if (result == nulbytes && backup)
        return " Its previous text, less its opening brace, may be in sounds.backup.";
    return "";
}

// After the refusal of a name that holds capitals that in small letters
// could be added: the line that says to rename its file, where that stands
// in other letters (othercase; a file given always does), else to type the
// name in small letters. False if the console cannot be written.
static bool tellsmall(const char *nfile, int n, bool othercase, bool fromfiles)
{
    char small[namemax + 1];
    if (!smallname(nfile, n, small))
        return true;
    char line[sizeof small + 80];
    if (fromfiles)
        snprintf(line, sizeof line, "Rename the file (and its folders) in small letters, then "
                 "drop it again.\n");
    else if (othercase)
        snprintf(line, sizeof line, "Rename the file (and its folders) in small letters, then "
                 "type %s.\n", small);
    else
        snprintf(line, sizeof line, "Type it in small letters: %s.\n", small);
    return say(line);
}

// The length of the UTF-8 character at the start of the n bytes at p, or 0
// if they do not begin with one: no overlong form, no surrogate, nothing
// past U+10FFFF.
static int character(const unsigned char *p, int n)
{
    unsigned char c = p[0];
    int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2
             : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
    if (more < 0 || more >= n)
        return 0;
    unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    for (int k = 1; k <= more; k++) {
        if (p[k] < low || p[k] > high)
            return 0;
        low = 0x80;
        high = 0xBF;
    }
    return more + 1;
}

// Tells whether the character point is one that shows nothing of its own
// but changes how the text around it shows: a format character (Unicode's
// category Cf; U+202E turns the rest of the line around), or the line and
// paragraph separators.
static bool formatchar(unsigned point)
{
    static const unsigned ranges[][2] = {
        {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD},
        {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E},
        {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x2064}, {0x2066, 0x206F},
        {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const unsigned *range : ranges)
        if (point >= range[0] && point <= range[1])
            return true;
    return false;
}

// The character point of the UTF-8 character of length bytes at p.
static unsigned pointat(const unsigned char *p, int length)
{
    static const unsigned char lead[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    unsigned point = p[0] & lead[length];
    for (int k = 1; k < length; k++)
        point = point << 6 | (p[k] & 0x3F);
    return point;
}

// Writes the n bytes of a name from a file, a folder or the list into out
// (at least 6 * n + 4 bytes) so that they show safely on a console: UTF-8
// as it is, a control or format character as a \u escape (past U+FFFF as
// the two halves of its UTF-16 pair, as JSON writes it), a byte that is not
// UTF-8 as the replacement character, and "..." where the text was cut (a
// character cut in two there is left out).
static void showtext(const char *text, int n, bool cut, char *out)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    if (cut) {
        int last = n;
        while (last > 0 && (p[last - 1] & 0xC0) == 0x80 && n - last < 3)
            last--;
        if (last > 0 && p[last - 1] >= 0xC0 && character(p + last - 1, n - last + 1) == 0)
            n = last - 1;
    }
    int o = 0;
    for (int i = 0; i < n;) {
        int length = p[i] < 0x80 ? 1 : character(p + i, n - i);
        unsigned point = length > 0 ? pointat(p + i, length) : 0;
        if (length == 0) {
            out[o++] = '\xEF'; // U+FFFD
            out[o++] = '\xBF';
            out[o++] = '\xBD';
            i++;
        } else if (point < 0x20 || (point >= 0x7F && point < 0xA0)) {
            o += snprintf(out + o, 7, "\\u%04x", point);
            i += length;
        } else if (formatchar(point) && point > 0xFFFF) {
            unsigned rest = point - 0x10000;
            o += snprintf(out + o, 13, "\\u%04x\\u%04x", 0xD800 + (rest >> 10),
                          0xDC00 + (rest & 0x3FF));
            i += length;
        } else if (formatchar(point)) {
            o += snprintf(out + o, 7, "\\u%04x", point);
            i += length;
        } else {
            for (int k = 0; k < length; k++)
                out[o++] = text[i++];
        }
    }
    if (cut)
        for (int k = 0; k < 3; k++)
            out[o++] = '.';
    out[o] = '\0';
}

// The words for each kind of audio that the game does not play.
static const char *kindname(soundkind kind)
{
    switch (kind) {
    case oggopus:
        return "Ogg Opus audio";
    case oggflac:
        return "Ogg FLAC audio";
    case oggspeex:
        return "Ogg Speex audio";
    case wavaudio:
        return "WAV audio";
    case flacaudio:
        return "FLAC audio";
    case mp3audio:
        return "MP3 audio";
    case oggvorbis:
    case emptyfile:
    case otherkind:
        break;
    }
    return "data of another kind";
}

// The line for a problem of a file sound of the list, followed to its file
// (badfile or gamesound), into line (size bytes); ns is the list's
// namespace.
static void soundproblem(const problem *p, const char *ns, char *line, size_t size)
{
    char text[6 * textmax + 4];
    showtext(p->text, p->length, p->cut, text);
    const char *colon = static_cast<const char *>(memchr(p->text, ':', p->length));
    const char *name = colon != nullptr ? colon + 1 : p->text;
    int n = p->length - (int)(name - p->text);
    int at = snprintf(line, size, "Warning: the sound \"%s\" in sounds.json (line %lld) ", text,
                      p->line);
    line += at;
    size -= at;
    if (p->kind == gamesound) {
        snprintf(line, size, "plays minecraft's %.*s, not sounds/%.*s.ogg: write \"%s:%.*s\" to "
                 "play that file.\n", n, name, n, name, ns, n, name);
        return;
    }
    char path[wheremax + textmax + 8];
    snprintf(path, sizeof path, "%s/%.*s.ogg", p->where, n, name);
    char found[6 * foundmax + 4];
    showtext(p->found, p->foundlength, false, found);
    switch ((soundverdict)p->what) {
    case soundcase:
        snprintf(line, size, "leads to %s, but the file is %s/%s. Rename it: in a zipped pack, "
                 "and outside Windows, the game tells capitals apart.\n", path, p->where, found);
        break;
    case soundelse:
        snprintf(line, size, "leads to %s, which is not there, but %s/%s is. The game plays only "
                 "Ogg Vorbis files, named as the sound with .ogg after it.\n", path, p->where,
                 found);
        break;
    case soundunread:
        snprintf(line, size, "leads to %s, which cannot be read, so the game plays nothing for "
                 "it.\n", path);
        break;
    case soundempty:
        snprintf(line, size, "leads to %s, which is empty, so the game plays nothing for it.\n",
                 path);
        break;
    case soundnotvorbis:
        snprintf(line, size, "leads to %s, which holds %s, not Ogg Vorbis, so the game plays "
                 "nothing for it.\n", path, kindname((soundkind)p->detail));
        break;
    case soundchannels:
        snprintf(line, size, "leads to %s, which has %d channels, so the game plays nothing for "
                 "it: it plays only mono and stereo sounds.\n", path, p->detail);
        break;
    case soundnospace:
        snprintf(line, size, "has the namespace %.*s, which is no folder a pack can hold, so "
                 "the game plays nothing for it.\n", (int)(name - p->text) - 1, p->text);
        break;
    default:
        snprintf(line, size, "leads to %s, which is not there, so the game plays nothing for "
                 "it.\n", path);
        break;
    }
}

// After the list's warnings, at the first read of a list whose sounds were
// followed: the lines on the sounds not followed, and, for names typed, on
// the sound files that no entry leads to (not for names from files given).
// False if the console cannot be written.
static bool tellfollowed(const followreport *report, bool fromfiles)
{
    char line[3 * (6 * unledmax + 4) + 200];
    if (report->past) {
        snprintf(line, sizeof line, "Note: sounds.json holds more than %d sounds: those after "
                 "the first %d were not followed to their files.\n", followmax, followmax);
        if (!sayin(line))
            return false;
    }
    if (report->longs > 0) {
        int at;
        if (report->longs == 1)
            at = snprintf(line, sizeof line, "Note: the sound \"%s\" in sounds.json (line %lld) "
                          "plays a file of %d seconds: ", report->longsound, report->longline,
                          report->longseconds);
        else
            at = snprintf(line, sizeof line, "Note: %d sounds in sounds.json play files of more "
                          "than %d seconds, the first \"%s\" (line %lld, %d seconds): ",
                          report->longs, longseconds, report->longsound, report->longline,
                          report->longseconds);
        snprintf(line + at, sizeof line - at, "for music or ambience, write %s as {\"name\": "
                 "\"%s\", \"stream\": true}, so that the game reads it piece by piece as it "
                 "plays.\n", report->longs == 1 ? "it" : "each", report->longsound);
        if (!sayin(line))
            return false;
    }
    if (report->unled == 0 || fromfiles)
        return true;
    char names[3][6 * unledmax + 4];
    for (int i = 0; i < report->shown; i++)
        showtext(report->names[i], (int)strlen(report->names[i]), false, names[i]);
    int at = snprintf(line, sizeof line, "Note: %d sound file%s in sounds/ %s in no entry: ",
                      report->unled, report->unled == 1 ? "" : "s",
                      report->unled == 1 ? "is" : "are");
    if (report->unled == 1)
        at += snprintf(line + at, sizeof line - at, "%s", names[0]);
    else if (report->unled == 2)
        at += snprintf(line + at, sizeof line - at, "%s and %s", names[0], names[1]);
    else if (report->unled == 3)
        at += snprintf(line + at, sizeof line - at, "%s, %s and %s", names[0], names[1],
                       names[2]);
    else
        at += snprintf(line + at, sizeof line - at, "%s, %s, %s and %d more", names[0],
                       names[1], names[2], report->unled - 3);
    snprintf(line + at, sizeof line - at, ". Drop the sounds folder on addsound to add %s.\n",
             report->unled == 1 ? "it" : "them");
    return sayin(line);
}

// Writes one line for each problem shown, then how many more there are.
static bool warn(const listreport *report)
{
    char text[6 * textmax + 4];
    // A followed sound's line names the file found in its place.
    char line[sizeof text + 6 * foundmax + 400];
    const char *refused = "The game refuses the whole file.";
    const char *stops = "The game loads no entry from this one on.";
    for (int i = 0; i < report->kept; i++) {
        const problem *p = &report->shown[i];
        showtext(p->text, p->length, p->cut, text);
        // The problems of a field: its text is the field's name.
        const char *must = p->kind == notnumber ? "must be a number"
            : p->kind == notpositive ? "must be more than 0"
            : p->kind == smallweight ? "must be 1 or more"
            : p->kind == notbool ? "must be true or false"
            : p->kind == nottext ? "must be text in quotes"
            : p->kind == badtype ? "must be \"file\" or \"event\""
            : p->kind == bigexponent ? "has an exponent the game cannot read" : nullptr;
        if (p->kind == badfile || p->kind == gamesound)
            soundproblem(p, report->ns, line, sizeof line);
        else if (p->kind == twice)
            snprintf(line, sizeof line, "Warning: \"%s\" stands twice in sounds.json "
                     "(line %lld). %s\n", text, p->line, refused);
        else if (p->kind == badtext || p->kind == badkey)
            snprintf(line, sizeof line, "Warning: \"%s\" in sounds.json (line %lld) "
                     "holds characters the game cannot load. %s\n", text, p->line,
                     stopsthere(p->kind) ? stops : refused);
        else if (p->kind == notobject || p->kind == nullentry)
            snprintf(line, sizeof line, "Warning: the entry \"%s\" in sounds.json (line %lld) "
                     "is not an object. %s\n", text, p->line,
                     stopsthere(p->kind) ? stops : refused);
        else if (p->kind == notlist)
            snprintf(line, sizeof line, "Warning: \"sounds\" in sounds.json (line %lld) is not "
                     "a list in [ ]. %s\n", p->line, refused);
        else if (p->kind == notsound)
            snprintf(line, sizeof line, "Warning: a sound in sounds.json (line %lld) is neither "
                     "a name in quotes nor an object. %s\n", p->line, refused);
        else if (p->kind == noname)
            snprintf(line, sizeof line, "Warning: a sound in sounds.json (line %lld) has no "
                     "\"name\". %s\n", p->line, refused);
        else if (must != nullptr)
            snprintf(line, sizeof line, "Warning: \"%s\" in sounds.json (line %lld) %s. %s\n",
                     text, p->line, must, refused);
        else if (p->kind == oggname)
            snprintf(line, sizeof line, "Warning: the sound \"%s\" in sounds.json (line %lld) "
                     "ends with .ogg, so the game plays nothing for it.\n", text, p->line);
        else
            snprintf(line, sizeof line, "Warning: sounds.json is not valid JSON at "
                     "line %lld. %s\n", p->line, refused);
        if (!sayin(line))
            return false;
    }
    if (report->problems > report->kept) {
        int more = report->problems - report->kept;
        snprintf(line, sizeof line, "Warning: and %d more such problem%s in "
                 "sounds.json.\n", more, more == 1 ? "" : "s");
        if (!sayin(line))
            return false;
    }
    return true;
}

// Where a pack's folder holds several lists: the line that names them
// (the first of the count, at names, each ended by a NUL byte, under the
// folder prefix). False if the console cannot be written.
static bool telllists(const char *prefix, const char *names, int count)
{
    static char line[spacesroom * 6 + 300];
    static char one[6 * (3 * 260 + 1) + 4];
    int at = snprintf(line, sizeof line, "The lists are at ");
    int shown = 0;
    for (const char *p = names; *p != '\0' && shown < spacesnamed; p += strlen(p) + 1) {
        showtext(p, (int)strlen(p), false, one);
        const char *before = shown == 0 ? "" : shown + 1 == count ? " and " : ", ";
        at += snprintf(line + at, sizeof line - at, "%s%s%s/sounds.json", before, prefix, one);
        shown++;
    }
    if (count > shown)
        at += snprintf(line + at, sizeof line - at, " and %d more", count - shown);
    snprintf(line + at, sizeof line - at, ": start addsound in the folder of the one to add "
             "to.\n");
    return say(line);
}

// Writes the line that tells a user without a list in the working
// directory where to go, or what stands in its place (place, and the name
// found), if the folder shows it.
static bool hint(listplace place, const char *name, int lists)
{
    char shown[6 * 256 + 4];
    char line[sizeof shown + 80];
    switch (place) {
    case nowhere:
        return true;
    case brokenlink:
        return say("sounds.json is a link to a file that is not there.\n");
    case unopened:
        return say("sounds.json is here, but could not be opened: close a program that keeps "
                   "it to itself, or check that you may read it.\n");
    case textlist:
        return say("There is sounds.json.txt here: rename it sounds.json (Windows "
                         "may hide the .txt).\n");
    case othercase:
        showtext(name, (int)strlen(name), false, shown);
        snprintf(line, sizeof line, "There is %s here: rename it sounds.json, in small "
                 "letters.\n", shown);
        return say(line);
    case innamespace:
        if (lists > 1)
            return telllists("assets/", name, lists);
        showtext(name, (int)strlen(name), false, shown);
        snprintf(line, sizeof line, "The list is at assets/%s/sounds.json: start "
                 "addsound in that folder.\n", shown);
        return say(line);
    case toppack:
        return say("This is a resource pack's top folder: sounds.json belongs "
                         "in assets/NAMESPACE/, beside its sounds folder.\n");
    case newlist:
        return say("Start a new list: make sounds.json here, holding {}.\n");
    case folderabove:
        return say("The list is in the folder above: start addsound there.\n");
    case inassets:
        if (lists > 1)
            return telllists("", name, lists);
        showtext(name, (int)strlen(name), false, shown);
        snprintf(line, sizeof line, "The list is at %s/sounds.json: start addsound in that "
                 "folder.\n", shown);
        return say(line);
    case assetsnone:
        return say("This is a resource pack's folder assets: sounds.json belongs in "
                   "NAMESPACE/ here, beside its sounds folder.\n");
    case listup:
        snprintf(line, sizeof line, "The list is at %ssounds.json: start addsound in that "
                 "folder.\n", name);
        return say(line);
    case newlistup:
        snprintf(line, sizeof line, "Start a new list: make %ssounds.json, holding {}, and "
                 "start addsound in that folder.\n", name);
        return say(line);
    case nopack:
        return say("There is no pack here: start addsound in your pack's folder "
                   "assets/NAMESPACE/, where its sounds.json is (or make one there, holding "
                   "{}).\n");
    }
    return true;
}

// After a call that found the list: the warning where the system found it
// under another name, real, in other letter case, as Windows does. False if
// the console cannot be written.
static bool tellrealname(const char *real)
{
    if (real == nullptr)
        return true;
    // Up to three UTF-8 bytes for each UTF-16 unit of a Windows name.
    char shown[6 * (3 * 260 + 1) + 4];
    char line[sizeof shown + 120];
    showtext(real, (int)strlen(real), false, shown);
    snprintf(line, sizeof line, "Warning: the list is named %s: rename it sounds.json. In a "
             "zipped pack the game finds only sounds.json.\n", shown);
    return say(line);
}

// After a name was added, or found in the list already: one line, where
// there is something to say, on what the game will make of the sound file
// that the entry's sound leads to, FOLDER/NAME.ogg, as the look at it
// found (verdict, sound). False if the console cannot be written.
bool tellsound(soundway way, soundverdict verdict, const soundreport *sound, const char *name)
{
    if (way.folder == nullptr)
        return true;
    const char *in = way.folder;
    char found[6 * sizeof sound->found + 4];
    showtext(sound->found, sound->foundlength, false, found);
    char line[sizeof found + 3 * namemax + 3 * foldermax + 200];
    switch (verdict) {
    case soundquiet:
    case soundnospace:
        return true;
    case soundcase:
        snprintf(line, sizeof line, "Warning: the file is %s/%s, not %s/%s.ogg. "
                 "Rename it: in a zipped pack, and outside Windows, the game tells "
                 "capitals apart.\n", in, found, in, name);
        break;
    case soundelse:
        snprintf(line, sizeof line, "Warning: there is no %s/%s.ogg, but there is "
                 "%s/%s. The game plays only Ogg Vorbis files, named as the sound "
                 "with .ogg after it.\n", in, name, in, found);
        break;
    case soundmissing:
        if (way.ingame)
            snprintf(line, sizeof line, "Warning: there is no %s/%s.ogg in this pack, "
                     "so the game plays nothing for %s unless it has a sound of that "
                     "name itself.\n", in, name, name);
        else
            snprintf(line, sizeof line, "Warning: there is no %s/%s.ogg, so the game "
                     "plays nothing for %s.\n", in, name, name);
        break;
    case soundunread:
        snprintf(line, sizeof line, "Warning: %s/%s.ogg cannot be read, so the game "
                 "plays nothing for %s.\n", in, name, name);
        break;
    case soundempty:
        snprintf(line, sizeof line, "Warning: %s/%s.ogg is empty, so the game plays "
                 "nothing for %s.\n", in, name, name);
        break;
    case soundnotvorbis:
        snprintf(line, sizeof line, "Warning: %s/%s.ogg holds %s, not Ogg Vorbis, so "
                 "the game plays nothing for %s.\n", in, name, kindname(sound->kind), name);
        break;
    case soundchannels:
        snprintf(line, sizeof line, "Warning: %s/%s.ogg has %d channels, so the game "
                 "plays nothing for %s: it plays only mono and stereo sounds.\n", in, name,
                 sound->channels, name);
        break;
    case soundstereo:
        snprintf(line, sizeof line, "Note: %s/%s.ogg is stereo, so the game plays it "
                 "equally loud wherever the player is. Make it mono for a sound that "
                 "should come from a place.\n", in, name);
        break;
    }
    return say(line);
}

bool telllong(soundway way, soundverdict verdict, const soundreport *sound, const char *name,
              const char *written)
{
    if (way.folder == nullptr || sound == nullptr
        || (verdict != soundquiet && verdict != soundstereo) || sound->seconds <= longseconds)
        return true;
    char line[3 * foldermax + 3 * soundmax + 200];
    snprintf(line, sizeof line, "Note: %s/%s.ogg is %d seconds long: for music or ambience, "
             "write its sound as {\"name\": \"%s\", \"stream\": true}, so that the game "
             "reads it piece by piece as it plays.\n", way.folder, name, sound->seconds,
             written);
    return say(line);
}

bool telldevice(const char *name)
{
    int length = 0;
    const char *device = devicepart(name, &length);
    if (device == nullptr)
        return true;
    char line[3 * namemax + 200];
    const char *after = ": no file or folder so named can be unpacked there. Rename it in the "
                        "pack and in sounds.json.";
    if (device == name && name[length] == '\0')
        snprintf(line, sizeof line, "Warning: %s is a name that Windows takes for a device%s\n",
                 name, after);
    else
        snprintf(line, sizeof line, "Warning: %s holds %.*s, which Windows takes for a "
                 "device%s\n", name, length, device, after);
    return sayin(line);
}

// After a name typed NS:NAME was added where this pack has no folder of NS
// (otherpack): the line that says the file is not in the pack. False if
// the console cannot be written.
static bool tellotherpack(const char *name, bool otherpack)
{
    if (!otherpack)
        return true;
    char line[3 * namemax + 200];
    const char *key = eventname(name);
    snprintf(line, sizeof line, "Note: this pack holds no assets/%.*s/sounds/%s.ogg, so %s "
             "plays only if another pack or the game has it.\n", (int)(key - 1 - name), name,
             key, name);
    return say(line);
}

// Where the list was found in a folder assets/NS that the game does not
// load, or whose folder assets is named in other letter case: the lines
// that say so. False if the console cannot be written.
static bool tellspace(const listreport *report)
{
    char shown[6 * sizeof report->ns + 4];
    char line[sizeof shown + 160];
    if (report->assets[0] != '\0') {
        showtext(report->assets, (int)strlen(report->assets), false, shown);
        snprintf(line, sizeof line, "Warning: the folder assets is named %s: rename it assets. "
                 "In a zipped pack, and outside Windows, the game finds only assets.\n", shown);
        if (!say(line))
            return false;
    }
    if (report->space != spacebad)
        return true;
    showtext(report->ns, (int)strlen(report->ns), false, shown);
    snprintf(line, sizeof line, "Warning: the game loads no folder assets/%s: a namespace "
             "may hold only a-z, 0-9 and _ . - characters.\n", shown);
    return say(line);
}

int worse(int a, int b)
{
    return a == 1 || b == 1 ? 1 : a == 2 || b == 2 ? 2 : a > b ? a : b;
}


bool holdwindow()
{
    if (!ownwindow())
        return true;
    if (!say("Press Enter to close."))
        return false;
    int c;
    while ((c = readbyte()) >= 0 && c != '\n') {
    }
    return true;
}


static const char usage[] =
    "Usage: addsound               asks for sound names, each word one name (a\n"
    "                              line that begins with # is passed over), and\n"
    "                              adds each to sounds.json in this folder\n"
    "       addsound FOLDER        the same, in FOLDER (or in the folder of a\n"
    "                              sounds.json given)\n"
    "       addsound FILE.ogg...   adds each sound file, under a folder named\n"
    "                              sounds, to the sounds.json beside that folder\n"
    "       addsound SOUNDS        adds each .ogg file under SOUNDS, a folder\n"
    "                              named sounds or one inside it\n"
    "       addsound --check [FOLDER]  tells what the game will make of each\n"
    "                              list there, and changes nothing\n"
    "       addsound --undo [FOLDER]   puts back the list as it was before\n"
    "                              its last change, from sounds.backup\n"
    "       addsound --help        shows this text\n"
    "       addsound --version     shows the program's version\n"
    "At the prompt, EVENT=SOUND,... gives the event EVENT those sounds in\n"
    "place of the game's, and EVENT+=SOUND,... adds them to it.\n";


int telloutcome(const nameoutcome *o)
{
    // The name as given, shown in front of a refusal: the first 40 bytes
    // of a name too long.
    char shown[6 * (namemax + 1) + 4];
    static char list[6 * (3 * 4096 + 16) + 4];
    static char said[sizeof shown + sizeof donemessage + sizeof list + 2 * namemax + 200];
    const listreport *report = o->report;
    addresult result = o->result;
    // The entry's key: NAME of a name typed NS:NAME. A word too long is
    // not ended by a NUL byte, and is refused whole.
    const char *key = o->n <= namemax ? eventname(o->name) : o->name;
    if (o->fault != nameok) {
        showtext(o->name, o->n > namemax ? 40 : o->n, o->n > namemax, shown);
        snprintf(said, sizeof said, "\"%s\": %s\n", shown, faultmessage(o->fault));
        if (!say(said))
            return 1;
        char small[namemax + 1];
        bool hinted = o->event || tellsmall(o->name, o->n, o->othercase, o->fromfiles);
        // A file given whose name would take more than small letters.
        if (hinted && o->fromfiles && o->fault == badchars && !smallname(o->name, o->n, small))
            hinted = tellrename(o->name, o->n, false);
        return hinted ? 2 : 1;
    }
    showtext(o->list, (int)strlen(o->list), false, list);
    const char *named = list[0] != '\0' ? list : "sounds.json";
    inlist = list;
    if (result == added)
        snprintf(said, sizeof said, donemessage, key, named);
    else if (result == present)
        snprintf(said, sizeof said, "%s is already in %s. Nothing "
                 "was added.\n", key, named);
    else if (result == textafter)
        snprintf(said, sizeof said, "sounds.json has text after the } that "
                 "closes it (line %lld). Nothing was added.\n", report->afterline);
    else if (result == notjson)
        snprintf(said, sizeof said, "%s is not valid JSON, so no sound was added inside "
                 "%s: mend the list first (see its warnings). Nothing was added.\n", named, key);
    else if (result == nosounds)
        snprintf(said, sizeof said, "%s in %s has no \"sounds\" list to add to. Nothing was "
                 "added.\n", key, named);
    else if (result == notarray)
        snprintf(said, sizeof said, "\"sounds\" of %s in %s is not a list in [ ]. Nothing was "
                 "added.\n", key, named);
    else
        snprintf(said, sizeof said, "%s%s\n", message(result), cuttail(result, o->backup));
    // A name already in, passed over quietly, gets no line of its own.
    bool pass = o->quiet && result == present;
    bool told = (pass || sayin(said)) && (result != notfound || hint(o->place, o->placename, o->placelists))
        && tellrealname(o->realname);
    inlist = "";
    if (!told)
        return 1;
    return result == added || result == present ? 0 : 2;
}

// The lines on the event sounds that name no event the pack defines, and
// the subtitles no lang file of it translates. False if the console cannot
// be written.
static bool tellevents(const eventreport *report)
{
    if (report == nullptr)
        return true;
    static char text[6 * spottextmax + 4];
    static char ns[6 * (3 * 260 + 1) + 4];
    static char line[sizeof text * 2 + sizeof ns + 300];
    for (int i = 0; i < report->shown; i++) {
        const eventproblem *p = &report->found[i];
        showtext(p->text, (int)strlen(p->text), false, text);
        showtext(p->ns, (int)strlen(p->ns), false, ns);
        if (p->subtitle)
            snprintf(line, sizeof line, "Warning: the subtitle \"%s\" in sounds.json (line %lld) "
                     "is in no lang file of this pack, so the game shows \"%s\" itself.\n", text,
                     p->line, text);
        else
            snprintf(line, sizeof line, "Warning: the event sound \"%s\" in sounds.json (line "
                     "%lld) names no event that assets/%s/sounds.json defines, so it adds "
                     "nothing.\n", text, p->line, ns);
        if (!sayin(line))
            return false;
    }
    if (report->problems > report->shown) {
        int more = report->problems - report->shown;
        snprintf(line, sizeof line, "Warning: and %d more such event sound%s or subtitle%s in "
                 "sounds.json.\n", more, more == 1 ? "" : "s", more == 1 ? "" : "s");
        if (!sayin(line))
            return false;
    }
    if (report->past)
        return sayin("Note: sounds.json holds more event sounds and subtitles than are looked "
                   "up: those after the first 256 were not.\n");
    return true;
}

// The note on the new backups that stopped calls left beside the list,
// where the system leaves them in place: once in a run. False if the
// console cannot be written.
static bool tellleftovers(int count, const char *first)
{
    static bool told;
    if (count == 0 || told)
        return true;
    told = true;
    char shown[6 * (3 * 260 + 1) + 4];
    char line[sizeof shown + 200];
    showtext(first, (int)strlen(first), false, shown);
    if (count == 1)
        snprintf(line, sizeof line, "Note: %s, left by a call that was stopped, stands beside "
                 "the list: remove it.\n", shown);
    else
        snprintf(line, sizeof line, "Note: %d files left by calls that were stopped stand "
                 "beside the list, such as %s: remove them.\n", count, shown);
    return sayin(line);
}

int telllist(const nameoutcome *o)
{
    static char list[6 * (3 * 4096 + 16) + 4];
    const listreport *report = o->report;
    showtext(o->list != nullptr ? o->list : "", o->list != nullptr ? (int)strlen(o->list) : 0,
             false, list);
    inlist = list;
    bool told = tellspace(report) && warn(report) && tellevents(o->events)
        && tellfollowed(&report->followed, o->fromfiles)
        && tellleftovers(o->leftovers, o->leftover);
    inlist = "";
    if (!told)
        return 1;
    if (o->result != added && o->result != present)
        return 2;
    return warned ? 3 : 0;
}

// After a name was added: the note on its sound file where that is long,
// with the sound as written for it (NAME, NS:NAME in the list's namespace,
// or as typed). False if the console cannot be written.
static bool tellwrittenlong(const nameoutcome *o)
{
    if (o->result != added)
        return true;
    const char *key = eventname(o->name);
    char written[soundmax + 1];
    if (key != o->name || o->way.ingame)
        snprintf(written, sizeof written, "%s", o->name);
    else
        snprintf(written, sizeof written, "%s:%s", o->report->ns, key);
    return telllong(o->way, o->verdict, o->sound, key, written);
}

int tellname(const nameoutcome *o)
{
    int status = telloutcome(o);
    if (status == 1 || o->fault != nameok)
        return status;
    bool pass = o->quiet && o->result == present;
    if (!pass && (o->result == added || o->result == present)
        && (!tellsound(o->way, o->verdict, o->sound, eventname(o->name))
            || !tellwrittenlong(o) || !telldevice(o->name)
            || !tellotherpack(o->name, o->otherpack)))
        return 1;
    // A name typed in minecraft's own list whose file is nowhere: most
    // often one of the game's events, which takes a sound of the pack so.
    const listreport *r = o->report;
    if (o->result == added && o->verdict == soundmissing && o->way.ingame && !o->fromfiles
        && r->space == spacegood && strcmp(r->ns, "minecraft") == 0
        && strchr(o->name, ':') == nullptr
        && !say("To give one of the game's events a sound of your own, type EVENT=SOUND, such "
                "as entity.cow.ambient=custom/moo for sounds/custom/moo.ogg.\n"))
        return 1;
    return telllist(o);
}

bool tellevent(eventfault fault, const char *event, const char *part, const char *detail)
{
    static char line[6 * (4096 + 2 * (3 * 4096 + 1)) + 400];
    static char shown[6 * 4096 + 4];
    static char partshown[6 * 4096 + 4];
    static char detailshown[6 * (3 * 4096 + 1) + 4];
    showtext(event, (int)strlen(event), false, shown);
    showtext(part != nullptr ? part : "", part != nullptr ? (int)strlen(part) : 0, false,
             partshown);
    showtext(detail != nullptr ? detail : "", detail != nullptr ? (int)strlen(detail) : 0,
             false, detailshown);
    switch (fault) {
    case eventspace:
        snprintf(line, sizeof line, "%s is an event of %s: give it its sounds in "
                 "assets/%s/sounds.json. Nothing was added.\n", shown, detailshown,
                 detailshown);
        break;
    case eventnospace:
        snprintf(line, sizeof line, "%s: the namespace of this list is not known (it stands "
                 "in no folder assets/NAMESPACE): give the event without %s:. Nothing was "
                 "added.\n", shown, detailshown);
        break;
    case eventempty:
        snprintf(line, sizeof line, "\"%s\": give each sound after = or +=, separated by "
                 "commas: EVENT=SOUND,SOUND. Nothing was added.\n", shown);
        break;
    case eventnoevent:
        snprintf(line, sizeof line, "\"%s\": give the event before = or +=: EVENT=SOUND. "
                 "Nothing was added.\n", shown);
        break;
    case eventtwice:
        snprintf(line, sizeof line, "\"%s\": the sound %s is given twice: give each sound "
                 "once. Nothing was added.\n", shown, partshown);
        break;
    case eventnomatch:
        snprintf(line, sizeof line, "\"%s\": no .ogg file in %s matches %s. Nothing was "
                 "added.\n", shown, detailshown, partshown);
        break;
    case eventmany:
        snprintf(line, sizeof line, "\"%s\": more files match %s than one word takes: give "
                 "them in several words (EVENT+=SOUND for the rest). Nothing was added.\n",
                 shown, partshown);
        break;
    case eventpresent:
        snprintf(line, sizeof line, "%s is already in sounds.json: type %s+=SOUND to add "
                 "sounds to it. Nothing was added.\n", shown, shown);
        break;
    case eventplays:
        snprintf(line, sizeof line, "%s already plays %s. Nothing was added.\n", shown,
                 partshown);
        break;
    }
    return say(line);
}

bool tellappended(const char *event, const char *first, int count, const char *list)
{
    static char line[6 * (3 * 4096 + 16) + 2 * soundmax + 300];
    static char shown[6 * (3 * 4096 + 16) + 4];
    showtext(list, (int)strlen(list), false, shown);
    const char *named = shown[0] != '\0' ? shown : "sounds.json";
    if (count == 1)
        snprintf(line, sizeof line, "All done! %s is now added to %s in %s\n"
                 "Remember to refresh your Resource pack to use it.\n", first, event, named);
    else
        snprintf(line, sizeof line, "All done! %d sounds are now added to %s in %s\n"
                 "Remember to refresh your Resource pack to use it.\n", count, event, named);
    return say(line);
}

bool telladded(const char *key, int sounds, const char *list)
{
    static char line[6 * (3 * 4096 + 16) + namemax + 200];
    static char shown[6 * (3 * 4096 + 16) + 4];
    showtext(list, (int)strlen(list), false, shown);
    const char *named = shown[0] != '\0' ? shown : "sounds.json";
    if (sounds > 1)
        snprintf(line, sizeof line, "All done! %s is now added into %s, with %d sounds\n", key,
                 named, sounds);
    else
        snprintf(line, sizeof line, "All done! %s is now added into %s\n", key, named);
    return say(line);
}

bool tellremind()
{
    return say("Remember to refresh your Resource pack to use it.\n");
}

bool tellunplayable(const char *path, soundverdict verdict, const soundreport *sound)
{
    static char shown[6 * (3 * 32768 + 1) + 4];
    static char line[sizeof shown + 300];
    showtext(path, (int)strlen(path), false, shown);
    switch (verdict) {
    case soundempty:
        snprintf(line, sizeof line, "%s is empty, so the game would play nothing for it. "
                 "Nothing was added.\n", shown);
        break;
    case soundnotvorbis:
        snprintf(line, sizeof line, "%s holds %s, not Ogg Vorbis, so the game would play "
                 "nothing for it: convert it to Ogg Vorbis. Nothing was added.\n", shown,
                 kindname(sound->kind));
        break;
    case soundchannels:
        snprintf(line, sizeof line, "%s has %d channels, so the game would play nothing for it: "
                 "make it mono or stereo. Nothing was added.\n", shown, sound->channels);
        break;
    default:
        snprintf(line, sizeof line, "%s cannot be read. Nothing was added.\n", shown);
        break;
    }
    return say(line);
}

// Appends to line (size bytes, at bytes used) the names shown of count,
// as "a, b and c", or "a, b and N more" past those shown.
static int addnames(char *line, size_t size, int at, const namedtext *names, int shown,
                    int count)
{
    static char one[6 * namedlength + 4];
    for (int i = 0; i < shown && at < (int)size; i++) {
        showtext(names[i], (int)strlen(names[i]), false, one);
        const char *before = i == 0 ? "" : i + 1 == count ? " and " : ", ";
        at += snprintf(line + at, size - at, "%s%s", before, one);
    }
    if (count > shown && at < (int)size)
        at += snprintf(line + at, size - at, " and %d more", count - shown);
    return at;
}

bool telldropped(const char *folder, const char *list, int added, int present, int other,
                 const namedtext *names, int shown)
{
    static char line[sizeof shownarg + 6 * (3 * 4096 + 16) + namedmax * (6 * namedlength + 8)
                     + 200];
    static char listshown[6 * (3 * 4096 + 16) + 4];
    showtext(list, (int)strlen(list), false, listshown);
    const char *named = listshown[0] != '\0' ? listshown : "sounds.json";
    int at;
    if (folder != nullptr) {
        showtext(folder, (int)strlen(folder), false, shownarg);
        at = snprintf(line, sizeof line, "%s: %d added, %d already in %s, %d not added",
                      shownarg, added, present, named, other);
    } else
        at = snprintf(line, sizeof line, "Files given: %d added, %d already in %s, %d not added",
                      added, present, named, other);
    if (other > 0 && shown > 0) {
        at += snprintf(line + at, sizeof line - at, ": ");
        at = addnames(line, sizeof line, at, names, shown, other);
    }
    if (at < (int)sizeof line)
        snprintf(line + at, sizeof line - at, ".\n");
    return say(line);
}

bool tellotheraudio(int count, const namedtext *names, int shown)
{
    static char line[namedmax * (6 * namedlength + 8) + 200];
    int at = snprintf(line, sizeof line, "%d file%s not in Ogg Vorbis %s passed over: convert "
                      "%s to .ogg: ", count, count == 1 ? "" : "s", count == 1 ? "was" : "were",
                      count == 1 ? "it" : "them");
    at = addnames(line, sizeof line, at, names, shown, count);
    if (at < (int)sizeof line)
        snprintf(line + at, sizeof line - at, ".\n");
    return say(line);
}

bool tellcount(int added, int other, const namedtext *words, int shown)
{
    static char line[namedmax * (6 * namedlength + 8) + 200];
    int at = snprintf(line, sizeof line, "%d added, %d not added", added, other);
    if (other > 0 && shown > 0) {
        at += snprintf(line + at, sizeof line - at, ": ");
        at = addnames(line, sizeof line, at, words, shown, other);
    }
    if (at < (int)sizeof line)
        snprintf(line + at, sizeof line - at, ".\n");
    return say(line);
}

int tellchecked(const nameoutcome *o, const char *list)
{
    static char shown[6 * (3 * 4096 + 16) + 4];
    static char line[sizeof shown + 100];
    showtext(list, (int)strlen(list), false, shown);
    snprintf(line, sizeof line, "%s:\n", shown);
    if (!say(line))
        return 1;
    long long before = texts;
    bool waswarned = warned;
    warned = false;
    int told = o->result == added ? telllist(o) : telloutcome(o);
    bool listwarned = warned;
    warned = waswarned || listwarned;
    if (told != 1 && texts == before && !say("No problem found.\n"))
        told = 1;
    if (told == 1)
        return 1;
    return o->result != added ? 2 : listwarned ? 3 : 0;
}

bool tellrename(const char *name, int n, bool file)
{
    char stem[namemax + 1];
    char renamed[namemax + 1];
    // A file's name: its extension, in any letters, is .ogg.
    int m = file && n > 4 ? n - 4 : n;
    if (m > namemax)
        return true;
    memcpy(stem, name, m);
    stem[m] = '\0';
    bool changed = loadablename(stem, m, renamed);
    if (!changed && !(file && checkname(stem, m) == nameok))
        return true;
    if (!changed)
        memcpy(renamed, stem, (size_t)m + 1);
    char line[3 * namemax + 100];
    snprintf(line, sizeof line, "Rename it %s.ogg%s, then drop it again.\n", renamed,
             file ? "" : " under sounds");
    return say(line);
}

bool tellfromsounds(const char *word, const char *name)
{
    static char shown[6 * (namemax + 1) + 4];
    static char rest[6 * (namemax + 1) + 4];
    static char line[sizeof shown + sizeof rest + 200];
    showtext(word, (int)strlen(word), false, shown);
    showtext(name, (int)strlen(name), false, rest);
    snprintf(line, sizeof line, "\"%s\": a name is given from inside the folder sounds: type "
             "%s. Nothing was added.\n", shown, rest);
    return say(line);
}

bool tellundone(bool swapped)
{
    return say(swapped ? "Put back sounds.json as it was before the last change. Its text "
                         "before this undo is now in sounds.backup: undo again to have it "
                         "back.\nRemember to refresh your Resource pack to use it.\n"
                       : "Put back sounds.json from sounds.backup, as it was before the change "
                         "it was cut short in.\nRemember to refresh your Resource pack to use "
                         "it.\n");
}

bool tellprompt()
{
    return say(prompt);
}

bool tellend()
{
    return say("\n");
}

// A path given, or found in a folder given, that is not added as a sound.
static const char notsoundfile[] =
    "%s is not a sound file in a folder named sounds (NAME.ogg, ending in .ogg exactly). "
    "Nothing was added.\n";


bool tellargument(argfault fault, const char *arg, const char *detail)
{
    static char shownthere[6 * (3 * 4096 + 1) + 4];
    char *shown = shownarg;
    char *line = argline;
    size_t size = sizeof argline;
    showtext(arg, (int)strlen(arg), false, shown);
    if (detail != nullptr)
        showtext(detail, (int)strlen(detail), false, shownthere);
    switch (fault) {
    case argmissing:
        snprintf(line, size, "No file or folder %s. Nothing was added.\n", shown);
        break;
    case argdevice:
        snprintf(line, size, "%s is a device name on Windows: rename the file.\n",
                 shownthere);
        break;
    case argnolist:
        snprintf(line, size, "There is no sounds.json in %s, beside the folder "
                 "sounds that %s is in. Nothing was added.\n", shownthere, shown);
        break;
    case argnotogg:
        snprintf(line, size, "%s is not an .ogg file: the game plays only Ogg "
                 "Vorbis. Convert it, then add the .ogg. Nothing was added.\n", shown);
        break;
    case argnotsound:
        snprintf(line, size, notsoundfile, shown);
        break;
    case argnotfile:
        snprintf(line, size, "%s is not a regular file (a FIFO, a device, or a link that leads "
                 "nowhere): give the sound file itself. Nothing was added.\n", shown);
        break;
    case argoutside:
        snprintf(line, size, "%s leads to the list %s/sounds.json, outside the folder it names "
                 "before sounds (a link before a .. leads elsewhere). Give the file's own path. "
                 "Nothing was added.\n", shown, shownthere);
        break;
    case argdeep:
        snprintf(line, size, "%s is too far down: a sound's name, with its folders under "
                 "sounds, may be at most 99 characters. Move its sounds up. Nothing in it was "
                 "added.\n", shown);
        break;
    }
    return say(line);
}

bool telllistis(const char *path)
{
    char line[sizeof ((packlists *)nullptr)->paths[0] + 40];
    snprintf(line, sizeof line, "Note: the list is %s.\n", path);
    return say(line);
}

bool tellseverallists(const char *folder, const packlists *lists)
{
    char *shown = shownarg;
    static char line[sizeof shownarg + sizeof lists->paths + 200];
    showtext(folder, (int)strlen(folder), false, shown);
    int at = snprintf(line, sizeof line, "%s holds %d lists: ", shown, lists->count);
    int named = lists->count < listsnamed ? lists->count : listsnamed;
    for (int i = 0; i < named; i++)
        at += snprintf(line + at, sizeof line - at, "%s%s", lists->paths[i],
                       i + 1 == lists->count ? "" : i + 2 == lists->count ? " and " : ", ");
    if (lists->count > named)
        at += snprintf(line + at, sizeof line - at, "and %d more", lists->count - named);
    snprintf(line + at, sizeof line - at, ". Give the folder of one of them. Nothing was "
             "added.\n");
    return say(line);
}

int tellunknown(const char *arg)
{
    char *shown = shownarg;
    showtext(arg, (int)strlen(arg), false, shown);
    return fprintf(stderr, "Unknown option %s.\n", shown) >= 0 && fputs(usage, stderr) != EOF
        && fflush(stderr) == 0 ? 2 : 1;
}

bool tellusage()
{
    return say(usage);
}

bool tellversion()
{
    return say("addsound " ADDSOUND_VERSION "\n");
}
