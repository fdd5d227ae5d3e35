// Prompt loop of addsound: asks for the names of audio files, one after
// another, adds an entry for each to sounds.json in the working directory,
// and tells the user how it went and what in the list the game would refuse.
#include <cstdio>
#include <cstring>

#include "findlist.h"
#include "soundfile.h"
#include "soundlist.h"
#include "system.h"

static const char prompt[] =
    "Insert your audio file name you want to add into sounds.json: ";
static const char donemessage[] =
    "All done! %s is now added into sounds.json\n"
    "Remember to refresh your Resource pack to use it.\n";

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
        return "Name must not begin with /, nor have an empty, . or .. folder. "
               "Nothing was added.";
    case badstart:
        return "sounds.json does not begin with {. Nothing was added.";
    case emptylist:
        return "sounds.json is empty. Write {} in it to start a new list. "
               "Nothing was added.";
    case badend:
        return "sounds.json does not end with }. Nothing was added. If it "
               "was cut short, its previous text, less its opening brace, "
               "may be in sounds.backup.";
    case nulbytes:
        return "sounds.json holds NUL bytes, as a list cut short by a power "
               "cut does. Nothing was added. Its previous text, less its "
               "opening brace, may be in sounds.backup.";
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
    }
    return "";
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

// Writes the n bytes of a key or sound name from the list into out (at
// least 6 * n + 4 bytes) so that they show safely on a console: UTF-8 as it
// is, a control character as a \u escape, a byte that is not UTF-8 as the
// replacement character, and "..." where the text was cut (a character cut
// in two there is left out).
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
        // The control characters: C0, DEL and C1 (U+0080 to U+009F).
        unsigned point = length == 2 ? (p[i] & 0x1F) << 6 | (p[i + 1] & 0x3F) : p[i];
        if (length == 0) {
            out[o++] = '\xEF'; // U+FFFD
            out[o++] = '\xBF';
            out[o++] = '\xBD';
            i++;
        } else if (length <= 2 && (point < 0x20 || (point >= 0x7F && point < 0xA0))) {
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

// Writes one line for each problem shown, then how many more there are.
static bool warn(const listreport *report)
{
    char text[6 * textmax + 4];
    char line[sizeof text + 160];
    const char *refused = "The game refuses the whole file.";
    for (int i = 0; i < report->problems && i < problemsshown; i++) {
        const problem *p = &report->shown[i];
        showtext(p->text, p->length, p->cut, text);
        // The problems of a field: its text is the field's name.
        const char *must = p->kind == notnumber ? "must be a number"
            : p->kind == notpositive ? "must be more than 0"
            : p->kind == smallweight ? "must be 1 or more"
            : p->kind == notbool ? "must be true or false"
            : p->kind == nottext ? "must be text in quotes"
            : p->kind == badtype ? "must be \"file\" or \"event\"" : nullptr;
        if (p->kind == twice)
            snprintf(line, sizeof line, "Warning: \"%s\" stands twice in sounds.json "
                     "(line %lld). %s\n", text, p->line, refused);
        else if (p->kind == badtext)
            snprintf(line, sizeof line, "Warning: \"%s\" in sounds.json (line %lld) "
                     "holds characters the game cannot load. %s\n", text, p->line, refused);
        else if (p->kind == notobject)
            snprintf(line, sizeof line, "Warning: the entry \"%s\" in sounds.json (line %lld) "
                     "is not an object. %s\n", text, p->line, refused);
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
        if (!writetext(line))
            return false;
    }
    if (report->problems > problemsshown) {
        snprintf(line, sizeof line, "Warning: and %d more such problems in "
                 "sounds.json.\n", report->problems - problemsshown);
        if (!writetext(line))
            return false;
    }
    return true;
}

// Writes the line that tells a user without a list in the working
// directory where to go, if the folder shows it.
static bool hint()
{
    char ns[256];
    char shown[6 * sizeof ns + 4];
    char line[sizeof shown + 80];
    switch (findlist(ns, sizeof ns)) {
    case nowhere:
        return true;
    case innamespace:
        showtext(ns, (int)strlen(ns), false, shown);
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
// there is something to say, on what the game will make of its sound file
// sounds/NAME.ogg. False if the console cannot be written.
static bool tellsound(addresult result, const char *name)
{
    if (result != added && result != present)
        return true;
    soundreport sound;
    soundverdict verdict = checksound(name, &sound);
    char found[6 * sizeof sound.found + 4];
    showtext(sound.found, sound.foundlength, false, found);
    char line[sizeof found + 3 * namemax + 200];
    switch (verdict) {
    case soundquiet:
        return true;
    case soundcase:
        snprintf(line, sizeof line, "Warning: the file is sounds/%s, not sounds/%s.ogg. "
                 "Rename it: in a zipped pack, and outside Windows, the game tells "
                 "capitals apart.\n", found, name);
        break;
    case soundelse:
        snprintf(line, sizeof line, "Warning: there is no sounds/%s.ogg, but there is "
                 "sounds/%s. The game plays only Ogg Vorbis files, named as the sound "
                 "with .ogg after it.\n", name, found);
        break;
    case soundmissing:
        snprintf(line, sizeof line, "Warning: there is no sounds/%s.ogg, so the game "
                 "plays nothing for %s.\n", name, name);
        break;
    case soundunread:
        snprintf(line, sizeof line, "Warning: sounds/%s.ogg cannot be read, so the game "
                 "plays nothing for %s.\n", name, name);
        break;
    case soundempty:
        snprintf(line, sizeof line, "Warning: sounds/%s.ogg is empty, so the game plays "
                 "nothing for %s.\n", name, name);
        break;
    case soundnotvorbis:
        snprintf(line, sizeof line, "Warning: sounds/%s.ogg holds %s, not Ogg Vorbis, so "
                 "the game plays nothing for %s.\n", name, kindname(sound.kind), name);
        break;
    case soundchannels:
        snprintf(line, sizeof line, "Warning: sounds/%s.ogg has %d channels, so the game "
                 "plays nothing for %s: it plays only mono and stereo sounds.\n", name,
                 sound.channels, name);
        break;
    case soundstereo:
        snprintf(line, sizeof line, "Note: sounds/%s.ogg is stereo, so the game plays it "
                 "equally loud wherever the player is. Make it mono for a sound that "
                 "should come from a place.\n", name);
        break;
    }
    return writetext(line);
}

// Runs cycles of prompt, name and outcome until standard input ends, then
// closes the last prompt with a line end. Exits with 0 when every name read
// was added or was in the list already, 2 when one was not added for any
// other reason, and 1 when standard output cannot be written or standard
// input cannot be read.
int main()
{
    char nfile[namemax + 1];
    char said[sizeof donemessage + 2 * namemax + 80];
    int status = 0;
    startconsole();
    for (;;) {
        if (!writetext(prompt))
            return 1;
        int n = readname(nfile);
        if (n < 0)
            return writetext("\n") && n == inputend ? status : 1;
        listreport report = {};
        addresult result = checkname(nfile, n);
        if (result == added)
            result = addentry(nfile, &report);
        if (result == added)
            snprintf(said, sizeof said, donemessage, nfile);
        else if (result == present)
            snprintf(said, sizeof said, "%s is already in sounds.json. Nothing "
                     "was added.\n", nfile);
        else if (result == textafter)
            snprintf(said, sizeof said, "sounds.json has text after the } that "
                     "closes it (line %lld). Nothing was added.\n", report.afterline);
        else
            snprintf(said, sizeof said, "%s\n", message(result));
        if (result != added && result != present)
            status = 2;
        if (!writetext(said) || (result == notfound && !hint())
            || !tellsound(result, nfile) || !warn(&report))
            return 1;
    }
}
