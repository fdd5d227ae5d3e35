// What addsound writes and says, as the tests and the fuzz target expect it:
// the entry block for a new sound, and the console's prompt, messages and
// warnings, those on a name's sound file included.
#ifndef LAYOUT_H
#define LAYOUT_H

#include <string>
#include <vector>

// The text that stands for a new sound, with or without its closing comma;
// its sound is the name itself unless another is given (NS:NAME).
inline std::string block(const std::string &name, bool comma = true,
                         const std::string &sound = "")
{
    return "{\n  \"" + name + "\": {\n    \"sounds\": [\n       \""
         + (sound.empty() ? name : sound) + "\"\n]\n}" + (comma ? "," : "");
}

// An entry as one insertion writes it for an event, or for the files of a
// drop: its key line, a line "replace": true where asked, then its sounds
// one a line; without the brace in front or the comma after it.
inline std::string entrytext(const std::string &key, const std::vector<std::string> &sounds,
                             bool replace = false)
{
    std::string text = "\n  \"" + key + "\": {\n" + (replace ? "    \"replace\": true,\n" : "")
                     + "    \"sounds\": [";
    for (size_t i = 0; i < sounds.size(); i++)
        text += std::string(i > 0 ? "," : "") + "\n       \"" + sounds[i] + "\"";
    return text + "\n]\n}";
}

// The list old (its text from its brace on) with the entries written in
// front of its members in one insertion: a comma after each but the last,
// and after the last too where the object had members.
inline std::string inserted(const std::vector<std::string> &entries, const std::string &old)
{
    std::string text = "{";
    for (size_t i = 0; i < entries.size(); i++)
        text += (i > 0 ? "," : "") + entries[i];
    size_t first = old.find_first_not_of(" \t\r\n", 1);
    bool empty = first != std::string::npos && old[first] == '}';
    return text + (empty ? "" : ",") + old.substr(1);
}

// text with each line feed made ends: CR LF, or a CR alone, as a list
// whose first line ends so gets the block.
inline std::string withends(const std::string &text, const std::string &ends)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? ends : std::string(1, c);
    return out;
}

// text with each line feed made CR LF.
inline std::string crlf(const std::string &text)
{
    return withends(text, "\r\n");
}

inline std::string done(const std::string &name, const std::string &list = "sounds.json")
{
    return "All done! " + name + " is now added into " + list + "\n"
           "Remember to refresh your Resource pack to use it.\n";
}

// The done message after sounds went into the entry KEY already in the
// list: the one sound named, or how many.
inline std::string appended(const std::string &key, const std::vector<std::string> &sounds,
                            const std::string &list = "sounds.json")
{
    std::string what = sounds.size() == 1 ? sounds[0] + " is"
                                          : std::to_string(sounds.size()) + " sounds are";
    return "All done! " + what + " now added to " + key + " in " + list + "\n"
           "Remember to refresh your Resource pack to use it.\n";
}

// The console's texts, by the program's outcomes.
namespace says {

// After a bare name typed in minecraft's own list whose file is nowhere.
inline const std::string eventhint =
    "To give one of the game's events a sound of your own, type EVENT=SOUND, such as "
    "entity.cow.ambient=custom/moo for sounds/custom/moo.ogg.\n";

inline const std::string prompt =
    "Insert your audio file name you want to add into sounds.json: ";

// What --help shows, and an option that is not known on standard error.
inline const std::string usage =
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

// The two refusals of a file argument; arg as it was given.
inline std::string nofile(const std::string &arg)
{
    return "No file or folder " + arg + ". Nothing was added.\n";
}

// A sound file argument whose name, name, Windows takes for a device.
inline std::string devicefile(const std::string &name)
{
    return name + " is a device name on Windows: rename the file.\n";
}

// folder: the list's folder in full, as the program tells it.
inline std::string nolist(const std::string &folder, const std::string &arg)
{
    return "There is no sounds.json in " + folder + ", beside the folder sounds that " + arg
        + " is in. Nothing was added.\n";
}

// A file in a folder named sounds, or under one, whose name does not end
// with .ogg in any letters.
inline std::string notogg(const std::string &arg)
{
    return arg + " is not an .ogg file: the game plays only Ogg Vorbis. Convert it, then add "
                 "the .ogg. Nothing was added.\n";
}

// The option not known in front of the usage, on standard error.
inline std::string unknown(const std::string &option)
{
    return "Unknown option " + option + ".\n";
}

// After the refusal of a name with capitals that could be added in small
// letters, as name: where its sound file stands in other letters, the
// file is to be renamed; else the name typed so. A file given is renamed,
// then given again.
inline std::string renamefile(const std::string &name)
{
    return "Rename the file (and its folders) in small letters, then type " + name + ".\n";
}

inline std::string typesmall(const std::string &name)
{
    return "Type it in small letters: " + name + ".\n";
}

inline const std::string dropagain =
    "Rename the file (and its folders) in small letters, then drop it again.\n";

inline std::string notsoundfile(const std::string &arg)
{
    return arg + " is not a sound file in a folder named sounds (NAME.ogg, ending in .ogg "
                 "exactly). Nothing was added.\n";
}

// A name refused as one the game cannot load: the name as shown (control and
// format characters as escapes, bytes that are not UTF-8 as U+FFFD, the
// first 40 bytes of a name too long and "..."), then the reason, one of
// those below.
inline std::string quoted(const std::string &shown, const std::string &reason)
{
    return "\"" + shown + "\": " + reason;
}

inline const std::string toolong =
    "Name too long: at most 99 characters. Nothing was added.\n";
inline const std::string backslash =
    "Name must not contain a backslash: separate folders with /. Nothing was added.\n";
inline const std::string badchars =
    "Name may hold only a-z, 0-9 and / . _ - characters. Nothing was added.\n";
inline const std::string withogg = "Name must be given without .ogg. Nothing was added.\n";
inline const std::string badfolder =
    "Name must not begin or end with /, nor have an empty, . or .. folder. Nothing was "
    "added.\n";
// The refusals of a name typed NS:NAME that NAME alone does not have.
inline const std::string twocolons =
    "Name may hold one colon only, between the namespace and the name. Nothing was added.\n";
inline const std::string emptyspace =
    "Namespace before the colon is empty: type NAMESPACE:NAME, or the name alone. Nothing "
    "was added.\n";
inline const std::string spacechars =
    "Namespace may hold only a-z, 0-9 and _ . - characters. Nothing was added.\n";
inline const std::string spacecase =
    "Namespace must be in small letters: the game loads no other. Nothing was added.\n";
inline const std::string dotspace =
    "Namespace . or .. is no folder the game loads: type the name of a folder under assets, or "
    "the name alone. Nothing was added.\n";
inline const std::string emptyname =
    "Name after the colon is empty: type NAMESPACE:NAME, or the name alone. Nothing was "
    "added.\n";
inline const std::string emptylist =
    "sounds.json is empty. Write {} in it to start a new list. Nothing was added.\n";
inline const std::string badstart =
    "sounds.json does not begin with {. Nothing was added.\n";
inline const std::string notfound = "File not found. Check path.\n";
inline const std::string unopened = "sounds.json is here, but could not be opened: close a program that "
                                    "keeps it to itself, or check that you may read it.\n";
inline const std::string badend =
    "sounds.json does not end with }. Nothing was added. If it was cut short, "
    "its previous text, less its opening brace, may be in sounds.backup.\n";
// The same where no sounds.backup stands beside the list.
inline const std::string badendalone =
    "sounds.json does not end with }. Nothing was added. Put the missing } at its end.\n";
inline const std::string nulbytesalone =
    "sounds.json holds NUL bytes, as a list cut short by a power cut does. "
    "Nothing was added.\n";
inline const std::string nulbytes =
    "sounds.json holds NUL bytes, as a list cut short by a power cut does. "
    "Nothing was added. Its previous text, less its opening brace, may be in "
    "sounds.backup.\n";
inline const std::string nobackup =
    "Could not write sounds.backup. sounds.json was not changed.\n";
inline const std::string ctrlzmessage =
    "Could not read sounds.json to its end: it holds a Ctrl-Z character. "
    "Nothing was added.\n";
inline const std::string unreadable = "Could not read sounds.json. Nothing was added.\n";
inline const std::string unwritable =
    "Could not write sounds.json. sounds.json was not changed.\n";
inline const std::string restored =
    "Could not write sounds.json. Its previous text was put back.\n";
inline const std::string inbackup =
    "Could not write sounds.json. Its previous text, less its opening brace, "
    "is in sounds.backup.\n";
inline const std::string replaced =
    "Another program replaced sounds.json while the name was being added, so "
    "it was not added. Type it again.\n";
inline const std::string foldermoved =
    "The folder sounds.json was in was moved or renamed while addsound ran. "
    "Nothing was added.\n";

inline std::string present(const std::string &name)
{
    return name + " is already in sounds.json. Nothing was added.\n";
}

inline std::string textafter(int line)
{
    return "sounds.json has text after the } that closes it (line " + std::to_string(line)
         + "). Nothing was added.\n";
}

// The warnings that follow an outcome.
inline std::string twice(const std::string &key, int line)
{
    return "Warning: \"" + key + "\" stands twice in sounds.json (line " + std::to_string(line)
         + "). The game refuses the whole file.\n";
}

inline std::string badtext(const std::string &text, int line)
{
    return "Warning: \"" + text + "\" in sounds.json (line " + std::to_string(line)
         + ") holds characters the game cannot load. The game refuses the whole file.\n";
}

// A top-level key the game cannot load: it loads the entries before it
// alone.
inline std::string badkey(const std::string &key, int line)
{
    return "Warning: \"" + key + "\" in sounds.json (line " + std::to_string(line)
         + ") holds characters the game cannot load. The game loads no entry from this one on.\n";
}

inline std::string badjson(int line)
{
    return "Warning: sounds.json is not valid JSON at line " + std::to_string(line)
         + ". The game refuses the whole file.\n";
}

// What the game refuses a value of the wrong kind for, and the sound name
// that plays nothing.
inline std::string notobject(const std::string &key, int line)
{
    return "Warning: the entry \"" + key + "\" in sounds.json (line " + std::to_string(line)
         + ") is not an object. The game refuses the whole file.\n";
}

// An entry given as null, its key given no other value: the game loads the
// entries before it alone.
inline std::string nullentry(const std::string &key, int line)
{
    return "Warning: the entry \"" + key + "\" in sounds.json (line " + std::to_string(line)
         + ") is not an object. The game loads no entry from this one on.\n";
}

// A field whose exponent the game's reading of a whole number cannot hold.
inline std::string bigexponent(const std::string &field, int line)
{
    return "Warning: \"" + field + "\" in sounds.json (line " + std::to_string(line)
         + ") has an exponent the game cannot read. The game refuses the whole file.\n";
}

inline std::string notlist(int line)
{
    return "Warning: \"sounds\" in sounds.json (line " + std::to_string(line)
         + ") is not a list in [ ]. The game refuses the whole file.\n";
}

inline std::string notsound(int line)
{
    return "Warning: a sound in sounds.json (line " + std::to_string(line)
         + ") is neither a name in quotes nor an object. The game refuses the whole file.\n";
}

inline std::string noname(int line)
{
    return "Warning: a sound in sounds.json (line " + std::to_string(line)
         + ") has no \"name\". The game refuses the whole file.\n";
}

// A field's value: "must be a number", "must be more than 0", ...
inline std::string badfield(const std::string &field, int line, const std::string &must)
{
    return "Warning: \"" + field + "\" in sounds.json (line " + std::to_string(line) + ") " + must
         + ". The game refuses the whole file.\n";
}

inline std::string oggname(const std::string &name, int line)
{
    return "Warning: the sound \"" + name + "\" in sounds.json (line " + std::to_string(line)
         + ") ends with .ogg, so the game plays nothing for it.\n";
}

// A sound of an entry already in the list, followed to its file: a sound
// without a namespace that plays minecraft's file, not the list's own.
inline std::string playsgame(const std::string &sound, int line, const std::string &ns)
{
    std::string name = sound.substr(sound.find(':') + 1);
    return "Warning: the sound \"" + sound + "\" in sounds.json (line " + std::to_string(line)
         + ") plays minecraft's " + name + ", not sounds/" + name + ".ogg: write \"" + ns + ":"
         + name + "\" to play that file.\n";
}

// The file at path that such a sound leads to, and the rest of the line:
// "which is not there, so the game plays nothing for it." by default.
inline std::string leadsto(const std::string &sound, int line, const std::string &path,
                           const std::string &rest = "which is not there, so the game plays "
                                                     "nothing for it.")
{
    return "Warning: the sound \"" + sound + "\" in sounds.json (line " + std::to_string(line)
         + ") leads to " + path + ", " + rest + "\n";
}

// A sound of an entry already in the list whose namespace, ns, is . or ..
inline std::string dotsound(const std::string &sound, int line, const std::string &ns)
{
    return "Warning: the sound \"" + sound + "\" in sounds.json (line " + std::to_string(line)
         + ") has the namespace " + ns + ", which is no folder a pack can hold, so the game "
           "plays nothing for it.\n";
}

// The sound files in the list's own sounds folder that no entry leads to:
// count of them, the first three in byte order named.
inline std::string unled(int count, const std::string &names)
{
    return "Note: " + std::to_string(count) + (count == 1 ? " sound file in sounds/ is" : " sound files in sounds/ are")
         + " in no entry: " + names + ". Drop the sounds folder on addsound to add "
         + (count == 1 ? "it" : "them") + ".\n";
}

// A long sound file: one added, at path, its sound written as sound; and
// the sounds in quotes of the entries already in that play long files, the
// first of count at line.
inline std::string longsound(const std::string &path, int seconds, const std::string &sound)
{
    return "Note: " + path + " is " + std::to_string(seconds) + " seconds long: for music or "
           "ambience, write its sound as {\"name\": \"" + sound + "\", \"stream\": true}, so "
           "that the game reads it piece by piece as it plays.\n";
}

inline std::string longfollowed(int count, const std::string &sound, int line, int seconds)
{
    std::string head = count == 1
        ? "Note: the sound \"" + sound + "\" in sounds.json (line " + std::to_string(line)
              + ") plays a file of " + std::to_string(seconds) + " seconds: "
        : "Note: " + std::to_string(count) + " sounds in sounds.json play files of more than 10 "
              "seconds, the first \"" + sound + "\" (line " + std::to_string(line) + ", "
              + std::to_string(seconds) + " seconds): ";
    return head + "for music or ambience, write " + (count == 1 ? "it" : "each")
         + " as {\"name\": \"" + sound + "\", \"stream\": true}, so that the game reads it "
           "piece by piece as it plays.\n";
}

inline std::string more(int count)
{
    return "Warning: and " + std::to_string(count) + " more such problem"
         + (count == 1 ? "" : "s") + " in sounds.json.\n";
}

// The line on the sound file behind a name, after the call's own message
// and before the list's warnings. in is the folder that the entry's sound
// leads to: sounds, or ../minecraft/sounds for a sound in minecraft seen
// from another namespace.
inline std::string casediffers(const std::string &found, const std::string &name,
                               const std::string &in = "sounds")
{
    return "Warning: the file is " + in + "/" + found + ", not " + in + "/" + name
         + ".ogg. Rename it: in a zipped pack, and outside Windows, the game tells "
           "capitals apart.\n";
}

inline std::string otherfile(const std::string &name, const std::string &found,
                             const std::string &in = "sounds")
{
    return "Warning: there is no " + in + "/" + name + ".ogg, but there is " + in + "/"
         + found + ". The game plays only Ogg Vorbis files, named as the sound with .ogg "
           "after it.\n";
}

// A file missing in the list's own namespace (other than minecraft), or in
// another one typed in front of the name (in ../NS/sounds).
inline std::string nosound(const std::string &name, const std::string &in = "sounds")
{
    return "Warning: there is no " + in + "/" + name + ".ogg, so the game plays nothing for "
         + name + ".\n";
}

// A file missing for a sound in minecraft, or with no namespace known: the
// game may have it.
inline std::string notinpack(const std::string &name, const std::string &in = "sounds")
{
    return "Warning: there is no " + in + "/" + name + ".ogg in this pack, so the game "
           "plays nothing for " + name + " unless it has a sound of that name itself.\n";
}

inline std::string unreadablesound(const std::string &name, const std::string &in = "sounds")
{
    return "Warning: " + in + "/" + name + ".ogg cannot be read, so the game plays nothing for "
         + name + ".\n";
}

inline std::string emptysound(const std::string &name, const std::string &in = "sounds")
{
    return "Warning: " + in + "/" + name + ".ogg is empty, so the game plays nothing for "
         + name + ".\n";
}

inline std::string notvorbis(const std::string &name, const std::string &kind,
                             const std::string &in = "sounds")
{
    return "Warning: " + in + "/" + name + ".ogg holds " + kind
         + ", not Ogg Vorbis, so the game plays nothing for " + name + ".\n";
}

inline std::string channels(const std::string &name, int count, const std::string &in = "sounds")
{
    return "Warning: " + in + "/" + name + ".ogg has " + std::to_string(count)
         + " channels, so the game plays nothing for " + name
         + ": it plays only mono and stereo sounds.\n";
}

inline std::string stereo(const std::string &name, const std::string &in = "sounds")
{
    return "Note: " + in + "/" + name + ".ogg is stereo, so the game plays it equally loud "
           "wherever the player is. Make it mono for a sound that should come from a "
           "place.\n";
}

// A name typed NS:NAME whose namespace has no folder of sounds in the pack.
inline std::string otherpack(const std::string &ns, const std::string &name)
{
    return "Note: this pack holds no assets/" + ns + "/sounds/" + name + ".ogg, so " + ns + ":"
         + name + " plays only if another pack or the game has it.\n";
}

// A name that holds part, a name that Windows takes for a device.
inline std::string devicename(const std::string &name, const std::string &part)
{
    const std::string after = ": no file or folder so named can be unpacked there. Rename it in "
                              "the pack and in sounds.json.\n";
    if (name == part)
        return "Warning: " + name + " is a name that Windows takes for a device" + after;
    return "Warning: " + name + " holds " + part + ", which Windows takes for a device" + after;
}

// The list stands in a folder assets/NS that the game does not load.
inline std::string badspace(const std::string &ns)
{
    return "Warning: the game loads no folder assets/" + ns
         + ": a namespace may hold only a-z, 0-9 and _ . - characters.\n";
}

// The list stands in a folder NS in a folder assets named in other letter
// case.
inline std::string assetscase(const std::string &real)
{
    return "Warning: the folder assets is named " + real + ": rename it assets. In a zipped "
           "pack, and outside Windows, the game finds only assets.\n";
}

// The refusals of a word that asks for an event: word as typed, key the
// event's entry.
inline std::string eventpresent(const std::string &key)
{
    return key + " is already in sounds.json: type " + key + "+=SOUND to add sounds to it. "
                 "Nothing was added.\n";
}

inline std::string alreadyplays(const std::string &key, const std::string &sound)
{
    return key + " already plays " + sound + ". Nothing was added.\n";
}

inline std::string nosoundslist(const std::string &key)
{
    return key + " in sounds.json has no \"sounds\" list to add to. Nothing was added.\n";
}

inline std::string soundsnotlist(const std::string &key)
{
    return "\"sounds\" of " + key + " in sounds.json is not a list in [ ]. Nothing was added.\n";
}

inline std::string notjsoninside(const std::string &key)
{
    return "sounds.json is not valid JSON, so no sound was added inside " + key
         + ": mend the list first (see its warnings). Nothing was added.\n";
}

inline std::string giventwice(const std::string &word, const std::string &sound)
{
    return "\"" + word + "\": the sound " + sound + " is given twice: give each sound once. "
                          "Nothing was added.\n";
}

inline std::string otherspace(const std::string &event, const std::string &ns)
{
    return event + " is an event of " + ns + ": give it its sounds in assets/" + ns
         + "/sounds.json. Nothing was added.\n";
}

inline std::string nospaceknown(const std::string &event, const std::string &ns)
{
    return event + ": the namespace of this list is not known (it stands in no folder "
                   "assets/NAMESPACE): give the event without " + ns + ":. Nothing was added.\n";
}

inline std::string noevent(const std::string &word)
{
    return "\"" + word + "\": give the event before = or +=: EVENT=SOUND. Nothing was added.\n";
}

inline std::string nosoundgiven(const std::string &word)
{
    return "\"" + word + "\": give each sound after = or +=, separated by commas: "
                          "EVENT=SOUND,SOUND. Nothing was added.\n";
}

inline std::string nomatch(const std::string &word, const std::string &folder,
                           const std::string &pattern)
{
    return "\"" + word + "\": no .ogg file in " + folder + " matches " + pattern
         + ". Nothing was added.\n";
}

// A name typed from the list's folder into its folder sounds.
inline std::string fromsounds(const std::string &word, const std::string &name)
{
    return "\"" + word + "\": a name is given from inside the folder sounds: type " + name
         + ". Nothing was added.\n";
}

// The last line of a session typed at a console: names, those not added
// as "a, b and c", or the first ten "and N more".
inline std::string counted(int added, int other, const std::string &names = "")
{
    return std::to_string(added) + " added, " + std::to_string(other) + " not added"
         + (names.empty() ? "" : ": " + names) + ".\n";
}

// The lines of a drop: one for each entry written (with its number of
// sounds, for an event of variants), the reminder once, and the count of
// the drop (FOLDER as given, or "Files given").
inline std::string addedinto(const std::string &key, int sounds = 1,
                             const std::string &list = "sounds.json")
{
    return "All done! " + key + " is now added into " + list
         + (sounds > 1 ? ", with " + std::to_string(sounds) + " sounds" : "") + "\n";
}

inline const std::string remindonce = "Remember to refresh your Resource pack to use it.\n";

inline std::string dropcount(const std::string &folder, int added, int present, int other,
                             const std::string &names = "",
                             const std::string &list = "sounds.json")
{
    return folder + ": " + std::to_string(added) + " added, " + std::to_string(present)
         + " already in " + list + ", " + std::to_string(other) + " not added"
         + (names.empty() ? "" : ": " + names) + ".\n";
}

// The files of a dropped folder in other kinds of audio.
inline std::string otheraudio(int count, const std::string &names)
{
    return std::to_string(count) + (count == 1 ? " file" : " files") + " not in Ogg Vorbis "
         + (count == 1 ? "was" : "were") + " passed over: convert " + (count == 1 ? "it" : "them")
         + " to .ogg: " + names + ".\n";
}

// A file of a drop that the game would play nothing for, path as shown.
inline std::string emptyfile(const std::string &path)
{
    return path + " is empty, so the game would play nothing for it. Nothing was added.\n";
}

inline std::string notvorbisfile(const std::string &path, const std::string &kind)
{
    return path + " holds " + kind + ", not Ogg Vorbis, so the game would play nothing for "
                  "it: convert it to Ogg Vorbis. Nothing was added.\n";
}

inline std::string channelsfile(const std::string &path, int count)
{
    return path + " has " + std::to_string(count) + " channels, so the game would play "
                  "nothing for it: make it mono or stereo. Nothing was added.\n";
}

// What --undo says.
inline const std::string undone =
    "Put back sounds.json as it was before the last change. Its text before this undo is "
    "now in sounds.backup: undo again to have it back.\n"
    "Remember to refresh your Resource pack to use it.\n";
inline const std::string undonecut =
    "Put back sounds.json from sounds.backup, as it was before the change it was cut short "
    "in.\nRemember to refresh your Resource pack to use it.\n";
inline const std::string noundo =
    "There is no sounds.backup here: nothing to undo. sounds.json was not changed.\n";
inline const std::string backupunfit =
    "sounds.backup does not hold the whole text of a list, so it was not put back. "
    "sounds.json was not changed.\n";
inline const std::string listunfit =
    "sounds.json does not begin with {, and undoing would lose its text. sounds.json was not "
    "changed.\n";

} // namespace says

#endif
