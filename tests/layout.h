// What addsound writes and says, as the tests and the fuzz target expect it:
// the entry block for a new sound, and the console's prompt, messages and
// warnings.
#ifndef LAYOUT_H
#define LAYOUT_H

#include <string>

// The text that stands for a new sound, with or without its closing comma.
inline std::string block(const std::string &name, bool comma = true)
{
    return "{\n  \"" + name + "\": {\n    \"sounds\": [\n       \"" + name
         + "\"\n]\n}" + (comma ? "," : "");
}

inline std::string done(const std::string &name)
{
    return "All done! " + name + " is now added into sounds.json\n"
           "Remember to refresh your Resource pack to use it.\n";
}

// The console's texts, by the program's outcomes.
namespace says {

inline const std::string prompt =
    "Insert your audio file name you want to add into sounds.json: ";

inline const std::string toolong =
    "Name too long: at most 99 characters. Nothing was added.\n";
inline const std::string backslash =
    "Name must not contain a backslash: separate folders with /. Nothing was added.\n";
inline const std::string badchars =
    "Name may hold only a-z, 0-9 and / . _ - characters. Nothing was added.\n";
inline const std::string withogg = "Name must be given without .ogg. Nothing was added.\n";
inline const std::string badfolder =
    "Name must not begin with /, nor have an empty, . or .. folder. Nothing was added.\n";
inline const std::string emptylist =
    "sounds.json is empty. Write {} in it to start a new list. Nothing was added.\n";
inline const std::string badstart =
    "sounds.json does not begin with {. Nothing was added.\n";
inline const std::string notfound = "File not found. Check path.\n";
inline const std::string badend =
    "sounds.json does not end with }. Nothing was added. If it was cut short, "
    "its previous text, less its opening brace, may be in sounds.backup.\n";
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

inline std::string badjson(int line)
{
    return "Warning: sounds.json is not valid JSON at line " + std::to_string(line)
         + ". The game refuses the whole file.\n";
}

inline std::string more(int count)
{
    return "Warning: and " + std::to_string(count) + " more such problems in sounds.json.\n";
}

} // namespace says

#endif
