// Prompt loop of addsound: asks for the names of audio files, one after
// another, adds an entry for each to sounds.json in the working directory,
// and tells the user how it went and what in the list the game would refuse.
// Sound files named on the command line, or dropped on the program, are
// added the same way, each to the list beside the folder sounds above it.
#include <cstdio>
#include <cstring>

#include "dropfolder.h"
#include "findlist.h"
#include "placefile.h"
#include "soundfile.h"
#include "soundlist.h"
#include "soundway.h"
#include "system.h"
#include "told.h"

static const char prompt[] =
    "Insert your audio file name you want to add into sounds.json: ";
static const char donemessage[] =
    "All done! %s is now added into %s\n"
    "Remember to refresh your Resource pack to use it.\n";

// Where sound files given at once go into more than one list: the path of
// the list the name goes into from the folder the program started in, as
// the done message names it; "" for that folder's own list.
static char listpath[3 * 4096 + 16];
// The folder the program started in, as fullname gives it, and whether the
// files given go into several lists, so that each done message names its.
static char start[3 * 4096 + 1];
static bool several;

// Tells whether c ends a word.
static bool white(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'
        || c == '\r';
}

// Bytes read ahead of the word reader and given back, last in first out.
static int ahead[3];
static int nahead;

// The next byte of standard input, after those given back.
static int nextbyte()
{
    return nahead > 0 ? ahead[--nahead] : readbyte();
}

// Drops a UTF-8 byte-order mark from the very start of standard input, as
// an editor may save a file of names with one. Anything else is given back.
static void skipmark()
{
    static const int mark[3] = {0xEF, 0xBB, 0xBF};
    int got[3];
    int n = 0;
    while (n < 3 && (got[n] = readbyte()) == mark[n])
        n++;
    if (n == 3)
        return;
    for (int i = n; i >= 0; i--)
        ahead[nahead++] = got[i];
}

// Reads the next word from standard input into nfile (namemax + 1 bytes):
// white space before it is skipped, and the white-space character after it
// is taken too. Returns the word's length in bytes, NUL bytes included, or
// namemax + 1 for any longer word, however long; inputend at the end of
// input, or inputfailed if reading failed: a word that reading cut short is
// dropped.
static int readname(char *nfile)
{
    static bool started = false;
    if (!started)
        skipmark();
    started = true;
    int c = nextbyte();
    while (white(c))
        c = nextbyte();
    if (c < 0)
        return c;
    int n = 0;
    for (; c >= 0 && !white(c); c = nextbyte())
        if (n < namemax + 1)
            nfile[n++] = (char)c;
    if (c == inputfailed)
        return inputfailed;
    if (n <= namemax)
        nfile[n] = '\0';
    return n;
}

// Whether a warning was written, for the exit status.
static bool warned = false;

// Writes one or more lines for the user, and notes a warning among them.
// False on failure.
static bool say(const char *text)
{
    if (strncmp(text, "Warning:", 8) == 0)
        warned = true;
    return writetext(text);
}

// The message for an outcome other than added and present.
static const char *message(addresult result)
{
    switch (result) {
    case added:
    case present:
    case textafter:
    case stopped:
        break;
    case notfound:
        return "File not found. Check path.";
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
    case emptyname:
        return "Name after the colon is empty: type NAMESPACE:NAME, or the name "
               "alone. Nothing was added.";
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
    }
    return "";
}

// What follows the message of a list cut short: where its previous text
// may be, only where sounds.backup stands beside it, else what to do.
static const char *cuttail(addresult result)
{
    bool backup = fileat("sounds.backup");
    if (result == badend)
        return backup ? " If it was cut short, its previous text, less its opening "
                        "brace, may be in sounds.backup."
                      : " Put the missing } at its end.";
    if (result == nulbytes && backup)
        return " Its previous text, less its opening brace, may be in sounds.backup.";
    return "";
}

// After the refusal of a name that holds capitals: the line that says to
// rename its file, where the name in small letters could be added. False
// if the console cannot be written.
static bool tellsmall(addresult result, const char *nfile, int n)
{
    if ((result != badchars && result != spacecase) || n > namemax)
        return true;
    char small[namemax + 1];
    bool capitals = false;
    for (int i = 0; i < n; i++) {
        capitals = capitals || (nfile[i] >= 'A' && nfile[i] <= 'Z');
        small[i] = nfile[i] >= 'A' && nfile[i] <= 'Z' ? (char)(nfile[i] + 32) : nfile[i];
    }
    small[n] = '\0';
    if (!capitals || (int)strlen(small) != n || checkname(small, n) != added)
        return true;
    char line[sizeof small + 80];
    snprintf(line, sizeof line, "Rename the file (and its folders) in small letters, then "
             "type %s.\n", small);
    return writetext(line);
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

// The words for each kind of audio that the game does not play (below).
static const char *kindname(soundkind kind);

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
    default:
        snprintf(line, size, "leads to %s, which is not there, so the game plays nothing for "
                 "it.\n", path);
        break;
    }
}

// Whether the names come from files given as arguments, which are added
// whether or not an entry leads to them.
static bool fromfiles = false;

// After the list's warnings, at the first read of a list whose sounds were
// followed: the lines on the sounds not followed, and, for names typed, on
// the sound files that no entry leads to. False if the console cannot be
// written.
static bool tellfollowed(const followreport *report)
{
    char line[3 * (6 * unledmax + 4) + 200];
    if (report->past) {
        snprintf(line, sizeof line, "Note: sounds.json holds more than %d sounds: those after "
                 "the first %d were not followed to their files.\n", followmax, followmax);
        if (!say(line))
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
    return say(line);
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
        if (!say(line))
            return false;
    }
    if (report->problems > report->kept) {
        int more = report->problems - report->kept;
        snprintf(line, sizeof line, "Warning: and %d more such problem%s in "
                 "sounds.json.\n", more, more == 1 ? "" : "s");
        if (!say(line))
            return false;
    }
    return true;
}

// Writes the line that tells a user without a list in the working
// directory where to go, or what stands in its place, if the folder shows
// it.
static bool hint()
{
    char name[256];
    char shown[6 * sizeof name + 4];
    char line[sizeof shown + 80];
    switch (findlist(name, sizeof name)) {
    case nowhere:
        return true;
    case brokenlink:
        return writetext("sounds.json is a link to a file that is not there.\n");
    case textlist:
        return writetext("There is sounds.json.txt here: rename it sounds.json (Windows "
                         "may hide the .txt).\n");
    case othercase:
        showtext(name, (int)strlen(name), false, shown);
        snprintf(line, sizeof line, "There is %s here: rename it sounds.json, in small "
                 "letters.\n", shown);
        return writetext(line);
    case innamespace:
        showtext(name, (int)strlen(name), false, shown);
        snprintf(line, sizeof line, "The list is at assets/%s/sounds.json: start "
                 "addsound in that folder.\n", shown);
        return writetext(line);
    case toppack:
        return writetext("This is a resource pack's top folder: sounds.json belongs "
                         "in assets/NAMESPACE/, beside its sounds folder.\n");
    case newlist:
        return writetext("Start a new list: make sounds.json here, holding {}.\n");
    case folderabove:
        return writetext("The list is in the folder above: start addsound there.\n");
    }
    return true;
}

// Tells whether result is the refusal of a name that it was not checked
// against the list for.
static bool refused(addresult result)
{
    return result == toolong || result == backslash || result == badchars || result == withogg
        || result == badfolder || result == twocolons || result == emptyspace
        || result == spacechars || result == spacecase || result == emptyname;
}

// After a call that found the list: the warning where the system found it
// under another name, in other letter case, as Windows does. False if the
// console cannot be written.
static bool tellname(addresult result)
{
    // Up to three UTF-8 bytes for each UTF-16 unit of a Windows name.
    char real[3 * 260 + 1];
    if (result == notfound || refused(result) || !listnamed(real, sizeof real))
        return true;
    char shown[6 * sizeof real + 4];
    char line[sizeof shown + 120];
    showtext(real, (int)strlen(real), false, shown);
    snprintf(line, sizeof line, "Warning: the list is named %s: rename it sounds.json. In a "
             "zipped pack the game finds only sounds.json.\n", shown);
    return say(line);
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

// After a name was added, or found in the list already: one line, where
// there is something to say, on what the game will make of the sound file
// that the entry's sound leads to, FOLDER/NAME.ogg. False if the console
// cannot be written.
static bool tellsound(addresult result, const char *name, const listreport *report)
{
    if (result != added && result != present)
        return true;
    soundway way = result == added ? report->written
                 : oldsound(report->space == spacegood ? report->ns : "",
                            report->presentplays);
    if (way.folder == nullptr)
        return true;
    const char *in = way.folder;
    soundreport sound;
    soundverdict verdict = checksound(in, name, &sound);
    char found[6 * sizeof sound.found + 4];
    showtext(sound.found, sound.foundlength, false, found);
    char line[sizeof found + 3 * namemax + 3 * foldermax + 200];
    switch (verdict) {
    case soundquiet:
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
                 "the game plays nothing for %s.\n", in, name, kindname(sound.kind), name);
        break;
    case soundchannels:
        snprintf(line, sizeof line, "Warning: %s/%s.ogg has %d channels, so the game "
                 "plays nothing for %s: it plays only mono and stereo sounds.\n", in, name,
                 sound.channels, name);
        break;
    case soundstereo:
        snprintf(line, sizeof line, "Note: %s/%s.ogg is stereo, so the game plays it "
                 "equally loud wherever the player is. Make it mono for a sound that "
                 "should come from a place.\n", in, name);
        break;
    }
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

// The exit status of a run whose names had the statuses a and b: 1, the
// console failed, wins over 2, a name not added, and that over 3, a
// warning written, and 0.
static int worse(int a, int b)
{
    return a == 1 || b == 1 ? 1 : a == 2 || b == 2 ? 2 : a > b ? a : b;
}

// The outcome of the last name added.
static addresult lastresult;

// Adds the name of n bytes at nfile (n is namemax + 1 for any longer one)
// to sounds.json in the working directory and tells the user how it went:
// the outcome, where the list is when it is not here, the sound file's
// line and the list's warnings (quiet: nothing of its own for a name
// already in). Returns 0 when the name is in the list, 3
// when so but a warning has been written, 2 when it is not in the list, 1
// when the console cannot be written.
static int addname(const char *nfile, int n, bool quiet = false)
{
    // The name as typed, shown in front of a refusal: the first 40 bytes
    // of a name too long.
    char shown[6 * (namemax + 1) + 4];
    static char list[6 * sizeof listpath + 4];
    static char said[sizeof shown + sizeof donemessage + sizeof list + 2 * namemax + 200];
    listreport report = {};
    addresult result = checkname(nfile, n);
    if (result == added)
        result = addentry(nfile, &report);
    lastresult = result;
    // The entry's key: NAME of a name typed NS:NAME. A word too long is
    // not ended by a NUL byte, and is refused whole.
    const char *key = n <= namemax ? eventname(nfile) : nfile;
    if (result == added) {
        showtext(listpath, (int)strlen(listpath), false, list);
        snprintf(said, sizeof said, donemessage, key, list[0] != '\0' ? list : "sounds.json");
    } else if (result == present)
        snprintf(said, sizeof said, "%s is already in sounds.json. Nothing "
                 "was added.\n", key);
    else if (result == textafter)
        snprintf(said, sizeof said, "sounds.json has text after the } that "
                 "closes it (line %lld). Nothing was added.\n", report.afterline);
    else if (refused(result)) {
        showtext(nfile, n > namemax ? 40 : n, n > namemax, shown);
        snprintf(said, sizeof said, "\"%s\": %s\n", shown, message(result));
    } else
        snprintf(said, sizeof said, "%s%s\n", message(result), cuttail(result));
    // A name already in, passed over quietly, gets no line of its own.
    bool pass = quiet && result == present;
    if ((!pass && !writetext(said)) || !tellsmall(result, nfile, n)
        || (result == notfound && !hint()) || !tellname(result)
        || (!pass && !tellsound(result, key, &report)) || !tellspace(&report) || !warn(&report)
        || !tellfollowed(&report.followed))
        return 1;
    if (result != added && result != present)
        return 2;
    return warned ? 3 : 0;
}

// A window opened for the program alone (by a double-click, or by files or
// a folder dropped on it) closes as the program ends: keeps it open until
// Enter is pressed, so that its messages can be read. False if the console
// cannot be written.
static bool holdwindow()
{
    if (!ownwindow())
        return true;
    if (!writetext("Press Enter to close."))
        return false;
    int c;
    while ((c = readbyte()) >= 0 && c != '\n') {
    }
    return true;
}

static const char usage[] =
    "Usage: addsound               asks for sound names, one a line, and adds\n"
    "                              each to sounds.json in this folder\n"
    "       addsound FOLDER        the same, in FOLDER (or in the folder of a\n"
    "                              sounds.json given)\n"
    "       addsound FILE.ogg...   adds each sound file, under a folder named\n"
    "                              sounds, to the sounds.json beside that folder\n"
    "       addsound SOUNDS        adds each .ogg file under SOUNDS, a folder\n"
    "                              named sounds or one inside it\n"
    "       addsound --help        shows this text\n"
    "       addsound --version     shows the program's version\n";

// One argument, as the command line holds it (up to three UTF-8 bytes for
// each of Windows' 32768 UTF-16 units).
static char arg[3 * 32768 + 1];

// Tells on standard error that argument i is an option not known, then
// shows the usage. Returns the exit status: 2, or 1 if that fails.
static int unknownoption(int i)
{
    static char shown[6 * sizeof arg + 4];
    argument(i, arg, sizeof arg);
    showtext(arg, (int)strlen(arg), false, shown);
    return fprintf(stderr, "Unknown option %s.\n", shown) >= 0 && fputs(usage, stderr) != EOF
        && fflush(stderr) == 0 ? 2 : 1;
}

// Where an argument is an option: does what it asks, or, for one that is
// not known, shows the usage on standard error. Returns the exit status, or
// -1 where no argument is an option.
static int options(int count)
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
    if (other > 0)
        return unknownoption(other);
    if (help)
        return writetext(usage) ? 0 : 1;
    if (version)
        return writetext("addsound " ADDSOUND_VERSION "\n") ? 0 : 1;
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
// that folder as given, into out (size bytes).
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

// A path given, or found in a folder given, that is not added as a sound.
static const char notsoundfile[] =
    "%s is not a sound file in a folder named sounds (NAME.ogg, ending in .ogg exactly). "
    "Nothing was added.\n";

// Adds the sound file at the full path as if given as an argument, a name
// already in the list passed over quietly, and counts how it went in the
// dropcount at arg. False, to stop, where the console cannot be written.
static bool addogg(const char *path, void *arg)
{
    dropcount *count = static_cast<dropcount *>(arg);
    char nfile[namemax + 1];
    int n = 0;
    int got = 2;
    placeresult place = placefile(path, false, nfile, sizeof nfile, &n);
    // The done message names the file's list where the files given go into
    // several.
    listpath[0] = '\0';
    if (place == placedsound && several)
        placelist(start);
    if (place == placedsound)
        got = addname(nfile, n, true);
    else {
        static char given[2 * (3 * 4096 + 1)];
        static char shown[6 * sizeof given + 4];
        static char line[sizeof shown + 160];
        givenpath(count, path, given, sizeof given);
        showtext(given, (int)strlen(given), false, shown);
        snprintf(line, sizeof line, notsoundfile, shown);
        if (!writetext(line))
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
static int addfolder(const char *shown, bool alone)
{
    static packlists lists;
    static char line[6 * sizeof arg + 4 + sizeof lists.paths + 200];
    dropkind kind = dropfolder(&lists);
    if (kind == dropsounds) {
        static dropcount count;
        count = {0, 0, 0, 0, arg, ""};
        if (!fullname(".", count.base, sizeof count.base))
            count.base[0] = '\0';
        eachogg(addogg, &count);
        snprintf(line, sizeof line, "%s: %d added, %d already in sounds.json, %d not added.\n",
                 shown, count.added, count.present, count.other);
        return count.status == 1 || !writetext(line) ? 1 : count.status;
    }
    if (!alone) {
        snprintf(line, sizeof line, notsoundfile, shown);
        return writetext(line) ? 2 : 1;
    }
    if (kind == droppack) {
        snprintf(line, sizeof line, "Note: the list is %s.\n", lists.paths[0]);
        return writetext(line) ? -1 : 1;
    }
    if (kind == dropprompt)
        return -1;
    int at = snprintf(line, sizeof line, "%s holds %d lists: ", shown, lists.count);
    int named = lists.count < listsnamed ? lists.count : listsnamed;
    for (int i = 0; i < named; i++)
        at += snprintf(line + at, sizeof line - at, "%s%s", lists.paths[i],
                       i + 1 == lists.count ? "" : i + 2 == lists.count ? " and " : ", ");
    if (lists.count > named)
        at += snprintf(line + at, sizeof line - at, "and %d more", lists.count - named);
    snprintf(line + at, sizeof line - at, ". Give the folder of one of them. Nothing was "
             "added.\n");
    return writetext(line) ? 2 : 1;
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
static int addfiles(int count)
{
    static char shown[6 * sizeof arg + 4];
    static char there[sizeof start];
    static char shownthere[6 * sizeof there + 4];
    static char line[sizeof shown + sizeof shownthere + 160];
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
        showtext(arg, (int)strlen(arg), false, shown);
        if (place == placedsound && several)
            placelist(start);
        if (place == placedfolder) {
            got = addfolder(shown, count == 2);
            if (got < 0)
                return -1;
        } else if (place == placedsound)
            got = addname(nfile, n);
        else if (place == notthere)
            snprintf(line, sizeof line, "No file or folder %s. Nothing was added.\n", shown);
        else if (place == placeddevice) {
            const char *last = arg + strlen(arg);
            while (last > arg && last[-1] != '/' && last[-1] != '\\' && last[-1] != ':')
                last--;
            showtext(last, (int)strlen(last), false, shownthere);
            snprintf(line, sizeof line, "%s is a device name on Windows: rename the file.\n",
                     shownthere);
        } else if (place == placednolist && fullname(".", there, sizeof there)) {
            showtext(there, (int)strlen(there), false, shownthere);
            snprintf(line, sizeof line, "There is no sounds.json in %s, beside the folder "
                     "sounds that %s is in. Nothing was added.\n", shownthere, shown);
        } else if (notogg)
            snprintf(line, sizeof line, "%s is not an .ogg file: the game plays only Ogg "
                     "Vorbis. Convert it, then add the .ogg. Nothing was added.\n", shown);
        else
            snprintf(line, sizeof line, notsoundfile, shown);
        if (place != placedsound && place != placedfolder && !writetext(line))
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
int main(int argc, char **argv)
{
    char nfile[namemax + 1];
    startconsole();
    // Where the folder cannot be held, names go wherever its path leads, as
    // they would without the check.
    keepfolder();
    toldonce();
    int count = arguments(argc, argv);
    int status = count > 1 ? options(count) : -1;
    if (status < 0 && count > 1)
        status = addfiles(count);
    if (status >= 0)
        return status;
    status = 0;
    for (;;) {
        if (!writetext(prompt))
            return 1;
        int n = readname(nfile);
        if (n < 0)
            return writetext("\n") && n == inputend && holdwindow() ? status : 1;
        status = worse(status, addname(nfile, n));
        if (status == 1)
            return 1;
    }
}
