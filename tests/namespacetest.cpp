// End-to-end tests of where a name's sound leads: the list's namespace, told
// by its folder assets/NS, decides the sound written for a new name and the
// file the sound file line looks at; an entry already in the list is
// followed to the sound it plays; a name ending with / is refused; and the
// exit status tells a script that a warning was written.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "layout.h"
#include "run.h"
#include "tool.h"

namespace {

using namespace says;
using namespace tool;

// An audio file that tests/sounds/make.sh made.
std::string audio(const std::string &name)
{
    return readfile(std::string(SOUNDFILES) + "/" + name);
}

// Puts bytes under the scratch folder as path, making the folders on the
// way; a path that ends with / is a folder alone.
void put(const scratch &folder, const std::string &path, const std::string &bytes)
{
    std::filesystem::path file = folder.path(path);
    if (path.back() == '/') {
        std::filesystem::create_directories(file);
        return;
    }
    std::filesystem::create_directories(file.parent_path());
    writefile(file.string(), bytes);
}

const std::string old = "{\n" + member + "}\n";

// A path of count folders named d, with a / after each.
std::string deep(int count)
{
    std::string path;
    for (int i = 0; i < count; i++)
        path += "d/";
    return path;
}

struct spacecase {
    const char *label;
    std::string listdir; // the list's folder, under the scratch folder
    std::vector<std::pair<std::string, std::string>> files; // path, bytes
    std::string name;    // as typed
    std::string sound;   // as written in the new entry
    std::string lines;   // after the done message
    int status;
};

TEST_F(Tool, TheListsNamespaceDecidesTheSoundWrittenAndTheFileLookedAt)
{
    const std::string mono = audio("mono.ogg");
    const std::string two = audio("stereo.ogg");
    const std::string game = "../minecraft/sounds";
    const std::vector<spacecase> cases = {
        {"own file", "assets/mypack", {{"assets/mypack/sounds/bell.ogg", mono}},
         "bell", "mypack:bell", "", 0},
        {"own file, stereo", "assets/mypack", {{"assets/mypack/sounds/bell.ogg", two}},
         "bell", "mypack:bell", says::stereo("bell"), 0},
        {"a file only in minecraft", "assets/mypack", {{"assets/minecraft/sounds/bell.ogg", mono}},
         "bell", "bell", "", 0},
        {"a file only in minecraft, stereo", "assets/mypack",
         {{"assets/minecraft/sounds/bell.ogg", two}}, "bell", "bell", says::stereo("bell", game), 0},
        {"in folders, only in minecraft", "assets/mypack",
         {{"assets/mypack/sounds/", ""}, {"assets/minecraft/sounds/mob/fox.ogg", two}},
         "mob/fox", "mob/fox", says::stereo("mob/fox", game), 0},
        {"both: the own file wins", "assets/mypack",
         {{"assets/mypack/sounds/bell.ogg", mono}, {"assets/minecraft/sounds/bell.ogg", two}},
         "bell", "mypack:bell", "", 0},
        {"an own file but for letter case stands there too", "assets/mypack",
         {{"assets/mypack/sounds/Bell.ogg", mono}, {"assets/minecraft/sounds/bell.ogg", mono}},
         "bell", "mypack:bell", casediffers("Bell.ogg", "bell"), 3},
        {"an own file of another kind does not", "assets/mypack",
         {{"assets/mypack/sounds/bell.wav", mono}, {"assets/minecraft/sounds/bell.ogg", two}},
         "bell", "bell", says::stereo("bell", game), 0},
        {"a folder in minecraft is no file", "assets/mypack",
         {{"assets/mypack/sounds/", ""}, {"assets/minecraft/sounds/bell.ogg/", ""}},
         "bell", "mypack:bell", nosound("bell"), 3},
        {"neither", "assets/mypack", {{"assets/mypack/sounds/", ""}, {"assets/minecraft/sounds/", ""}},
         "bell", "mypack:bell", nosound("bell"), 3},
        {"neither, and no own folder sounds", "assets/mypack",
         {{"assets/minecraft/sounds/", ""}}, "bell", "mypack:bell", "", 0},
        {"every character a namespace may hold", "assets/my_pack.2-x",
         {{"assets/my_pack.2-x/sounds/bell.ogg", mono}}, "bell", "my_pack.2-x:bell", "", 0},
        {"in minecraft", "assets/minecraft", {{"assets/minecraft/sounds/bell.ogg", two}},
         "bell", "bell", says::stereo("bell"), 0},
        // A name typed in minecraft's own list whose file is nowhere is
        // most often one of the game's events.
        {"in minecraft, no file", "assets/minecraft", {{"assets/minecraft/sounds/", ""}},
         "bell", "bell", notinpack("bell") + eventhint, 3},
        {"in minecraft, no folder sounds", "assets/minecraft", {}, "bell", "bell", "", 0},
        {"no assets folder", "pack/mypack", {{"pack/mypack/sounds/", ""}},
         "bell", "bell", notinpack("bell"), 3},
        {"no assets folder, a file", "pack/mypack", {{"pack/mypack/sounds/bell.ogg", mono}},
         "bell", "bell", "", 0},
        {"a folder assets itself", "assets", {{"assets/sounds/", ""}},
         "bell", "bell", notinpack("bell"), 3},
        {"a capital in the namespace", "assets/MyPack",
         {{"assets/MyPack/sounds/", ""}, {"assets/minecraft/sounds/bell.ogg", mono}},
         "bell", "bell", notinpack("bell") + badspace("MyPack"), 3},
        {"a capital in the namespace, a file", "assets/MyPack",
         {{"assets/MyPack/sounds/bell.ogg", two}}, "bell", "bell",
         says::stereo("bell") + badspace("MyPack"), 3},
        {"a blank in the namespace", "assets/my pack", {}, "bell", "bell", badspace("my pack"), 3},
        // Windows finds Assets as assets: its namespace is the game's there.
        {"assets in capitals", "Assets/mypack", {{"Assets/mypack/sounds/bell.ogg", mono}},
         "bell", "mypack:bell", assetscase("Assets"), 3},
        {"assets in capitals, a file only in minecraft", "ASSETS/mypack",
         {{"ASSETS/minecraft/sounds/bell.ogg", mono}}, "bell", "bell", assetscase("ASSETS"), 3},
        {"assets in capitals, a capital in the namespace", "aSSets/MyPack", {}, "bell", "bell",
         assetscase("aSSets") + badspace("MyPack"), 3},
        // A namespace typed in front: the key is the name after it, the
        // sound the name as typed, and the line looks where that leads.
        {"typed, its own", "assets/mypack", {{"assets/mypack/sounds/bell.ogg", two}},
         "mypack:bell", "mypack:bell", says::stereo("bell"), 0},
        {"typed, its own, a file only in minecraft", "assets/mypack",
         {{"assets/mypack/sounds/", ""}, {"assets/minecraft/sounds/bell.ogg", mono}},
         "mypack:bell", "mypack:bell", nosound("bell"), 3},
        {"typed minecraft, the game's own sound", "assets/mypack", {},
         "minecraft:block/note/bell", "minecraft:block/note/bell",
         otherpack("minecraft", "block/note/bell"), 0},
        {"typed minecraft, a file in the pack", "assets/mypack",
         {{"assets/minecraft/sounds/block/note/bell.ogg", two}}, "minecraft:block/note/bell",
         "minecraft:block/note/bell", says::stereo("block/note/bell", game), 0},
        {"typed minecraft, no file in the pack", "assets/mypack",
         {{"assets/minecraft/sounds/", ""}}, "minecraft:bell", "minecraft:bell",
         notinpack("bell", game), 3},
        {"typed another namespace", "assets/mypack", {{"assets/other/sounds/horn.ogg", two}},
         "other:horn", "other:horn", says::stereo("horn", "../other/sounds"), 0},
        {"typed another namespace, no file", "assets/mypack", {{"assets/other/sounds/", ""}},
         "other:horn", "other:horn", nosound("horn", "../other/sounds"), 3},
        {"typed minecraft in minecraft", "assets/minecraft",
         {{"assets/minecraft/sounds/bell.ogg", two}}, "minecraft:bell", "minecraft:bell",
         says::stereo("bell"), 0},
        // Windows takes a folder of dots alone as . or ..: nothing is
        // looked at, wherever it would lead.
        {"typed a namespace of three dots", "assets/mypack",
         {{"assets/sounds/bell.ogg", audio("six.ogg")}, {"sounds/bell.ogg", audio("six.ogg")}},
         "...:bell", "...:bell", "", 0},
        {"typed, no assets folder", "pack/mypack", {{"pack/mypack/sounds/", ""}},
         "mypack:bell", "mypack:bell", nosound("bell", "../mypack/sounds"), 3},
        {"typed, a capital in the list's namespace", "assets/MyPack", {}, "other:bell",
         "other:bell", otherpack("other", "bell") + badspace("MyPack"), 3},
    };
    for (const spacecase &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        for (const auto &file : c.files)
            put(folder, file.first, file.second);
        put(folder, c.listdir + "/sounds.json", old);
        outcome got = runtool(folder.path(c.listdir), c.name + "\n");
        const std::string key = c.name.substr(c.name.find(':') + 1);
        EXPECT_EQ(got.out, session({done(key) + c.lines}));
        EXPECT_EQ(got.status, c.status);
        EXPECT_TRUE(same(readfile(folder.path(c.listdir + "/sounds.json")),
                         lineends(block(key, true, c.sound) + old.substr(1))));
        for (const auto &file : c.files) {
            if (file.first.back() != '/') {
                EXPECT_TRUE(same(readfile(folder.path(file.first)), file.second));
            }
        }
    }
}

TEST_F(Tool, AFileInMinecraftIsFoundAsTheSystemFindsFiles)
{
    // Windows finds ../minecraft/sounds/Bell.ogg as bell.ogg: plain bell
    // leads there, and the line tells the letters apart. Elsewhere no file
    // stands as bell.ogg, and the own namespace's sound is written.
    put(folder, "assets/mypack/sounds/", "");
    put(folder, "assets/minecraft/sounds/Bell.ogg", audio("mono.ogg"));
    put(folder, "assets/mypack/sounds.json", old);
    outcome got = runtool(folder.path("assets/mypack"), "bell\n");
    if (onwindows()) {
        EXPECT_EQ(got.out, session({done("bell") + casediffers("Bell.ogg", "bell",
                                                                "../minecraft/sounds")}));
        EXPECT_TRUE(same(readfile(folder.path("assets/mypack/sounds.json")),
                         lineends(block("bell") + old.substr(1))));
    } else {
        EXPECT_EQ(got.out, session({done("bell") + nosound("bell")}));
        EXPECT_TRUE(same(readfile(folder.path("assets/mypack/sounds.json")),
                         lineends(block("bell", true, "mypack:bell") + old.substr(1))));
    }
    EXPECT_EQ(got.status, 3);
}

TEST_F(Tool, OnlyTheNewEntrysSoundCarriesTheNamespace)
{
    // An entry already in, written plain before, is left as it is.
    put(folder, "assets/minecraft/sounds/", "");
    put(folder, "assets/mypack/sounds/bell.ogg", audio("mono.ogg"));
    put(folder, "assets/mypack/sounds/horn.ogg", audio("mono.ogg"));
    const std::string list = "{\n  \"bell\": {\"sounds\": [\"bell\"]},\n" + member + "}\n";
    put(folder, "assets/mypack/sounds.json", list);
    outcome got = runtool(folder.path("assets/mypack"), "horn bell\n");
    // bell's entry plays minecraft's bell, which is not in the pack.
    // The first name follows bell's entry: it leads past the pack's own file.
    EXPECT_EQ(got.out, session({done("horn") + playsgame("bell", 7, "mypack")
                                    + unled(1, "bell.ogg"),
                                present("bell") + notinpack("bell", "../minecraft/sounds")}));
    EXPECT_EQ(got.status, 3);
    EXPECT_TRUE(same(readfile(folder.path("assets/mypack/sounds.json")),
                     lineends(block("horn", true, "mypack:horn") + list.substr(1))));
}

TEST_F(Tool, TheNamespaceWarningStandsAfterTheSoundLineAndBeforeTheListsOwn)
{
    put(folder, "assets/My-Pack/sounds/bell.ogg", audio("stereo.ogg"));
    const std::string list = "{\n  \"X\": {},\n  \"horn\": {\"sounds\": [\"horn\"]}\n}\n";
    put(folder, "assets/My-Pack/sounds.json", list);
    // Added, already in, then refused before the list is looked for: a
    // refused name gets no word on the folder.
    outcome got = runtool(folder.path("assets/My-Pack"), "bell horn Bell\n");
    EXPECT_EQ(got.out, session({done("bell") + says::stereo("bell") + badspace("My-Pack")
                                    + badkey("X", 7),
                                present("horn") + notinpack("horn") + badspace("My-Pack"),
                                quoted("Bell", badchars) + typesmall("bell")}));
    EXPECT_EQ(got.status, 2);
    EXPECT_TRUE(same(readfile(folder.path("assets/My-Pack/sounds.json")),
                     lineends(block("bell") + list.substr(1))));
}

TEST_F(Tool, ATypedNamespaceNamesTheSoundAndTheNameAfterItTheEntry)
{
    put(folder, "assets/mypack/sounds.json", old);
    outcome got = runtool(folder.path("assets/mypack"), "mypack:bell minecraft:bell bell\n");
    EXPECT_EQ(got.out, session({done("bell"), present("bell"), present("bell")}));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(same(readfile(folder.path("assets/mypack/sounds.json")),
                     lineends(block("bell", true, "mypack:bell") + old.substr(1))));
}

struct smallcase {
    const char *label;
    std::vector<std::string> files; // under assets/, each a file
    std::string name;               // as typed, refused for its capitals
    std::string hint;               // the line after the refusal
};

TEST_F(Tool, ANameInCapitalsIsToldToRenameItsFileOnlyWhereThatStandsInOtherLetters)
{
    // Where its sound would lead, in assets/mypack: the file and each of
    // its folders in any letters. Where no file stands, or one in small
    // letters, the name is to be typed so.
    const std::vector<smallcase> cases = {
        {"the file in small letters, the name in the list", {"mypack/sounds/bell.ogg"},
         "mypack:Bell", typesmall("mypack:bell")},
        {"no file", {"mypack/sounds/bell.ogg"}, "Bad", typesmall("bad")},
        {"no folder", {"mypack/sounds/bell.ogg"}, "Mob/Fox", typesmall("mob/fox")},
        {"the file in folders of the same letters", {"mypack/sounds/Mob/Fox.ogg"}, "Mob/Fox",
         renamefile("mob/fox")},
        {"the file in small letters in its folder", {"mypack/sounds/mob/fox.ogg"}, "Mob/Fox",
         typesmall("mob/fox")},
        {"a folder in other letters", {"mypack/sounds/Mob/fox.ogg"}, "MOB/fox",
         renamefile("mob/fox")},
        {"the file in other letters than typed", {"mypack/sounds/ROAR.ogg"}, "Roar",
         renamefile("roar")},
        {"ending in .OGG", {"mypack/sounds/roar.OGG"}, "Roar", renamefile("roar")},
        {"a file of another kind", {"mypack/sounds/Roar.wav"}, "Roar", typesmall("roar")},
        {"the game's folder", {"minecraft/sounds/Drip.ogg"}, "Drip", renamefile("drip")},
        {"another namespace", {"other/sounds/Horn.ogg"}, "other:Horn", renamefile("other:horn")},
        {"another namespace's folder", {"Other/sounds/horn.ogg"}, "Other:horn",
         renamefile("other:horn")},
        {"another namespace with no such file", {"other/sounds/horn.ogg"}, "Other:horn",
         typesmall("other:horn")},
        {"a folder in place of the file", {"mypack/sounds/Roar.ogg/x"}, "Roar", typesmall("roar")},
    };
    const std::string list = "{\n  \"bell\": {\"sounds\": [\"mypack:bell\"]}\n}\n";
    for (const smallcase &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        for (const std::string &file : c.files)
            put(folder, "assets/" + file, audio("mono.ogg"));
        put(folder, "assets/mypack/sounds.json", list);
        outcome got = runtool(folder.path("assets/mypack"), c.name + "\n");
        // Capitals before the colon are the namespace's.
        bool space = c.name.find(':') != std::string::npos && c.name[0] == 'O';
        std::string reason = space ? says::spacecase : badchars;
        EXPECT_EQ(got.out, session({quoted(c.name, reason) + c.hint}));
        EXPECT_EQ(got.status, 2);
        EXPECT_TRUE(same(readfile(folder.path("assets/mypack/sounds.json")), list));
    }
}

TEST_F(Tool, ANameTypedInANamespaceThePackHasNoFolderOfSoundsForIsSaidToBeElsewhere)
{
    // The pack holds assets/mypack with its list and assets/other with its
    // sounds: a namespace with no folder here may be another pack's, or the
    // game's. A note: status 0.
    put(folder, "assets/mypack/sounds/", "");
    put(folder, "assets/other/sounds/thing.ogg", audio("mono.ogg"));
    put(folder, "assets/mypack/sounds.json", old);
    outcome got = runtool(folder.path("assets/mypack"),
                          "far:thing other:thing far:a/thing minecraft:bell far:thing\n");
    EXPECT_EQ(got.out, session({done("thing") + otherpack("far", "thing"), present("thing"),
                                done("a/thing") + otherpack("far", "a/thing"),
                                done("bell") + otherpack("minecraft", "bell"), present("thing")}));
    EXPECT_EQ(got.status, 0);
    // A namespace whose folder of sounds stands, without the file, is this
    // pack's: the file is missing. Outside a pack's assets nothing tells.
    got = runtool(folder.path("assets/mypack"), "other:none\n");
    EXPECT_EQ(got.out, session({done("none") + nosound("none", "../other/sounds")}));
    put(folder, "loose/sounds.json", old);
    got = runtool(folder.path("loose"), "far:thing\n");
    EXPECT_EQ(got.out, session({done("thing")}));
    EXPECT_EQ(got.status, 0);
}

TEST_F(Tool, ANameThatHoldsAWindowsDeviceNameIsAddedWithAWarningOnEverySystem)
{
    // A list outside any pack, no folder sounds: the device line alone.
    putlist(old);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"con", "con"}, {"aux", "aux"}, {"nul", "nul"}, {"prn", "prn"}, {"com1", "com1"},
        {"lpt9", "lpt9"}, {"con.x", "con.x"}, {"mob/con/bell", "con"}, {"mob/aux.1/bell", "aux.1"},
        {"aux:bell", "aux"}, {"mypack:nul/x", "nul"},
        {"com0", ""}, {"lpt", ""}, {"console", ""}, {"mycon", ""}, {"x.con", ""},
        {"mob/com10", ""},
    };
    std::string input;
    std::vector<std::string> said;
    for (const auto &c : cases) {
        input += c.first + "\n";
        std::string key = c.first.substr(c.first.find(':') + 1);
        said.push_back(done(key) + (c.second.empty() ? "" : devicename(c.first, c.second)));
    }
    outcome got = run(input);
    EXPECT_EQ(got.out, session(said));
    EXPECT_EQ(got.status, 3);
    // Typed again, the name in the list is warned about all the same.
    got = run("con\n");
    EXPECT_EQ(got.out, session({present("con") + devicename("con", "con")}));
    EXPECT_EQ(got.status, 3);
}

TEST_F(Tool, ALongSoundAddedOrFollowedIsToldToStream)
{
    // Files of twelve seconds, one of a tenth. Of the entries already in,
    // only sounds in quotes are told: an object may stream already.
    const std::string longfile = audio("long.ogg");
    for (const char *name : {"music/theme", "a", "b", "c", "d"})
        put(folder, std::string("assets/mypack/sounds/") + name + ".ogg", longfile);
    put(folder, "assets/mypack/sounds/short.ogg", audio("mono.ogg"));
    put(folder, "assets/minecraft/sounds/wind.ogg", longfile);
    const std::string list = "{\n"
                             "  \"x\": {\"sounds\": [{\"name\": \"mypack:b\"}, \"mypack:a\",\n"
                             "    {\"name\": \"mypack:c\", \"stream\": true}]},\n"
                             "  \"y\": {\"sounds\": [\"mypack:d\"]}\n"
                             "}\n";
    put(folder, "assets/mypack/sounds.json", list);
    outcome got = runtool(folder.path("assets/mypack"), "music/theme short wind x\n");
    EXPECT_EQ(got.out, session({done("music/theme")
                                    + longsound("sounds/music/theme.ogg", 12, "mypack:music/theme")
                                    + longfollowed(2, "mypack:a", 7, 12)
                                    + unled(1, "short.ogg"),
                                done("short"),
                                done("wind") + longsound("../minecraft/sounds/wind.ogg", 12, "wind"),
                                present("x")}));
    EXPECT_EQ(got.status, 0);
    // One alone; a file given, and a name typed with its namespace.
    put(folder, "assets/other/sounds.json", "{\n  \"y\": {\"sounds\": [\"other:d\"]}\n}\n");
    put(folder, "assets/other/sounds/d.ogg", longfile);
    put(folder, "assets/other/sounds/e.ogg", longfile);
    runoptions options;
    options.arguments = {"assets/other/sounds/e.ogg"};
    got = runtool(folder.dir, "", options);
    // The lines name the list: it is not the working folder's.
    const std::string other = "assets/other/sounds.json";
    std::string followed = longfollowed(1, "other:d", 7, 12);
    followed.replace(followed.find("in sounds.json"), 14, "in " + other);
    EXPECT_EQ(got.out, lineends(done("e", other) + longsound("sounds/e.ogg", 12, "other:e")
                                + followed));
    got = runtool(folder.path("assets/other"), "mypack:d\n");
    EXPECT_EQ(got.out, session({done("d") + longsound("../mypack/sounds/d.ogg", 12, "mypack:d")
                                + longfollowed(2, "other:e", 9, 12)}));
}

TEST_F(Tool, TheReadmesQuickStartGivesTheEntryItShows)
{
    // The block the README shows, as the file holds it, indented in its
    // list: the program writes it so for bell in assets/mypack.
    const std::string readme = readfile(README);
    const std::string fence = "   ```\n";
    size_t from = readme.find(fence, readme.find("## Quick start"));
    ASSERT_NE(from, std::string::npos);
    from += fence.size();
    size_t to = readme.find(fence, from);
    ASSERT_NE(to, std::string::npos);
    std::string shown;
    for (size_t at = from; at < to;) {
        size_t end = readme.find('\n', at) + 1;
        shown += readme.substr(at + 3, end - at - 3);
        at = end;
    }
    EXPECT_EQ(shown, block("bell", true, "mypack:bell") + "\n");
    put(folder, "assets/mypack/sounds/bell.ogg", audio("mono.ogg"));
    put(folder, "assets/mypack/sounds.json", old);
    outcome got = runtool(folder.path("assets/mypack"), "bell\n");
    EXPECT_EQ(got.out, session({done("bell")}));
    EXPECT_TRUE(same(readfile(folder.path("assets/mypack/sounds.json")),
                     lineends(shown + old.substr(2))));
}

struct presentcase {
    const char *label;
    std::string entry; // the value of the key bell
    std::string line;  // the sound file line after "already in"
    bool scanned;      // needs the scan that follows the entry's sounds
    bool unled = false; // no sound leads to the pack's own sounds/bell.ogg
};

// An entry bell already in assets/mypack/sounds.json, its own file stereo
// and minecraft's of six channels, so that each line tells which it looked at.
void runpresent(const std::vector<presentcase> &cases, bool scanned)
{
    for (const presentcase &c : cases) {
        if (c.scanned != scanned)
            continue;
        SCOPED_TRACE(c.label);
        scratch folder;
        put(folder, "assets/mypack/sounds/bell.ogg", audio("stereo.ogg"));
        put(folder, "assets/minecraft/sounds/bell.ogg", audio("six.ogg"));
        const std::string list = "{\n  \"bell\": " + c.entry + "\n}\n";
        put(folder, "assets/mypack/sounds.json", list);
        outcome got = runtool(folder.path("assets/mypack"), "bell\n");
        EXPECT_EQ(got.out, session({present("bell") + c.line
                                    + (c.unled ? unled(1, "bell.ogg") : "")}));
        EXPECT_EQ(got.status, c.line.find("Warning:") != std::string::npos ? 3 : 0);
        EXPECT_TRUE(same(readfile(folder.path("assets/mypack/sounds.json")), list));
    }
}

const std::string six = channels("bell", 6, "../minecraft/sounds");
const std::vector<presentcase> presentcases = {
    {"plain", "{\"sounds\": [\"bell\"]}", six, false, true},
    {"in minecraft", "{\"sounds\": [\"minecraft:bell\"]}", six, false, true},
    {"a file object", "{\"sounds\": [{\"name\": \"bell\", \"type\": \"file\"}]}", six, false, true},
    {"plain first", "{\"sounds\": [\"bell\", \"mypack:bell\"]}", six, false},
    {"in the own namespace", "{\"sounds\": [\"mypack:bell\"]}", says::stereo("bell"), true},
    {"an object in the own namespace", "{\"sounds\": [{\"volume\": 0.5, \"name\": \"mypack:bell\"}]}",
     says::stereo("bell"), true},
    // The entry's other sounds are followed as any: the last plays
    // minecraft's file of six channels.
    {"the first that is the name decides",
     "{\"sounds\": [\"horn\", {\"name\": \"bell\", \"type\": \"event\"}, \"mypack:bell\", \"bell\"]}",
     says::stereo("bell")
         + leadsto("bell", 2, "../minecraft/sounds/bell.ogg",
                   "which has 6 channels, so the game plays nothing for it: it plays only mono "
                   "and stereo sounds."),
     true},
    {"another sound", "{\"sounds\": [\"horn\"]}", "", true, true},
    {"another namespace", "{\"sounds\": [\"other:bell\"]}", "", true, true},
    {"an event", "{\"sounds\": [{\"name\": \"bell\", \"type\": \"event\"}]}", "", true, true},
    {"no sounds", "{\"subtitle\": \"bell\"}", "", true, true},
    {"no sounds in the list", "{\"sounds\": []}", "", true, true},
    // Of "sounds" standing twice, the game reads the last.
    {"the last sounds in the own namespace", "{\"sounds\": [\"bell\"], \"sounds\": [\"mypack:bell\"]}",
     says::stereo("bell"), true},
    {"the last sounds another", "{\"sounds\": [\"mypack:bell\"], \"sounds\": [\"horn\"]}", "", true},
};

TEST_F(Tool, AnEntryAlreadyInIsFollowedToTheFileItsSoundPlays)
{
    runpresent(presentcases, false);
}

TEST_F(Tool, AnEntryAlreadyInWhoseSoundsAreNotTheNameGetsTheirLineOrNone)
{
    runpresent(presentcases, true);
}

struct followcase {
    const char *label;
    std::string entry; // the value of the key k, on line 2, then 7
    std::vector<std::pair<std::string, std::string>> files; // under assets/, path, bytes
    std::string lines; // after the name's own message
};

TEST_F(Tool, EachSoundOfTheEntriesAlreadyInIsFollowedToItsFileAtTheFirstName)
{
    const std::string mono = audio("mono.ogg");
    const std::string rename = "Rename it: in a zipped pack, and outside Windows, the game tells "
                               "capitals apart.";
    const std::vector<followcase> cases = {
        {"a bare name, the file the pack's own", "{\"sounds\": [\"bell\"]}",
         {{"mypack/sounds/bell.ogg", mono}},
         playsgame("bell", 7, "mypack") + unled(1, "bell.ogg")},
        {"minecraft's, the file the pack's own", "{\"sounds\": [\"minecraft:bell\"]}",
         {{"mypack/sounds/bell.ogg", mono}},
         playsgame("minecraft:bell", 7, "mypack") + unled(1, "bell.ogg")},
        {"a bare name, the file in minecraft too", "{\"sounds\": [\"bell\"]}",
         {{"mypack/sounds/bell.ogg", mono}, {"minecraft/sounds/bell.ogg", mono}},
         unled(1, "bell.ogg")},
        {"a bare name, no file: the game's own", "{\"sounds\": [\"bell\"]}", {}, ""},
        {"a bare name, minecraft's file empty", "{\"sounds\": [\"bell\"]}",
         {{"minecraft/sounds/bell.ogg", ""}},
         leadsto("bell", 7, "../minecraft/sounds/bell.ogg",
                 "which is empty, so the game plays nothing for it.")},
        {"the own namespace, the file there", "{\"sounds\": [\"mypack:bell\"]}",
         {{"mypack/sounds/bell.ogg", mono}}, ""},
        {"the own namespace, stereo", "{\"sounds\": [\"mypack:bell\"]}",
         {{"mypack/sounds/bell.ogg", audio("stereo.ogg")}}, ""},
        {"the own namespace, no file", "{\"sounds\": [\"mypack:gone\"]}", {},
         leadsto("mypack:gone", 7, "sounds/gone.ogg")},
        {"the own namespace, no folders", "{\"sounds\": [\"mypack:a/b\"]}", {},
         leadsto("mypack:a/b", 7, "sounds/a/b.ogg")},
        {"the own namespace, other letters", "{\"sounds\": [\"mypack:bell\"]}",
         {{"mypack/sounds/Bell.ogg", mono}},
         leadsto("mypack:bell", 7, "sounds/bell.ogg", "but the file is sounds/Bell.ogg. " + rename)},
        {"the own namespace, empty", "{\"sounds\": [\"mypack:bell\"]}",
         {{"mypack/sounds/bell.ogg", ""}},
         leadsto("mypack:bell", 7, "sounds/bell.ogg",
                 "which is empty, so the game plays nothing for it.")},
        {"the own namespace, Opus", "{\"sounds\": [\"mypack:bell\"]}",
         {{"mypack/sounds/bell.ogg", audio("opus.ogg")}},
         leadsto("mypack:bell", 7, "sounds/bell.ogg",
                 "which holds Ogg Opus audio, not Ogg Vorbis, so the game plays nothing for it.")},
        {"the own namespace, six channels", "{\"sounds\": [\"mypack:bell\"]}",
         {{"mypack/sounds/bell.ogg", audio("six.ogg")}},
         leadsto("mypack:bell", 7, "sounds/bell.ogg",
                 "which has 6 channels, so the game plays nothing for it: it plays only mono "
                 "and stereo sounds.")},
        {"the own namespace, another kind of file", "{\"sounds\": [\"mypack:bell\"]}",
         {{"mypack/sounds/bell.wav", audio("wave.wav")}},
         leadsto("mypack:bell", 7, "sounds/bell.ogg",
                 "which is not there, but sounds/bell.wav is. The game plays only Ogg Vorbis "
                 "files, named as the sound with .ogg after it.")},
        {"an object", "{\"sounds\": [{\"volume\": 0.5, \"name\": \"mypack:gone\"}]}", {},
         leadsto("mypack:gone", 7, "sounds/gone.ogg")},
        // An event sound leads to no file; one naming an event that the
        // pack's list of its namespace does not define adds nothing.
        {"an event", "{\"sounds\": [{\"name\": \"mypack:gone\", \"type\": \"event\"}]}", {},
         "Warning: the event sound \"mypack:gone\" in sounds.json (line 7) names no event that "
         "assets/mypack/sounds.json defines, so it adds nothing.\n"},
        {"another namespace of the pack, no file", "{\"sounds\": [\"other:x\"]}",
         {{"other/sounds/", ""}}, leadsto("other:x", 7, "../other/sounds/x.ogg")},
        {"another namespace of the pack, the file", "{\"sounds\": [\"other:x\"]}",
         {{"other/sounds/x.ogg", mono}}, ""},
        {"a namespace of another pack", "{\"sounds\": [\"elsewhere:x\"]}", {}, ""},
        {"ending with .ogg, told as such alone", "{\"sounds\": [\"mypack:gone.ogg\"]}", {},
         oggname("mypack:gone.ogg", 7)},
        {"a name the game cannot load, told as such alone", "{\"sounds\": [\"mypack:Gone\"]}", {},
         badtext("mypack:Gone", 7)},
        // A hash of the paths finds which to compare, and never decides.
        {"a file whose path hashes as a followed sound's", "{\"sounds\": [\"mypack:kdqwhlnt\"]}",
         {{"mypack/sounds/kdqwhlnt.ogg", mono}, {"mypack/sounds/umadbkcj.ogg", mono}},
         unled(1, "umadbkcj.ogg")},
        // Past 32 folders down too; but not a file whose sound, mypack:PATH,
        // would be too long to be followed (100 bytes at most).
        {"a file 34 folders down", "{\"sounds\": []}",
         {{"mypack/sounds/" + deep(34) + "long.ogg", mono}}, unled(1, deep(34) + "long.ogg")},
        {"a file whose sound would be too long to follow", "{\"sounds\": []}",
         {{"mypack/sounds/" + std::string(93, 'f') + ".ogg", mono},
          {"mypack/sounds/" + std::string(94, 'f') + ".ogg", mono}},
         unled(1, std::string(93, 'f') + ".ogg")},
        {"files that no sound leads to, named in byte order",
         "{\"sounds\": [\"mypack:b\"]}",
         {{"mypack/sounds/b.ogg", mono}, {"mypack/sounds/d.ogg", mono},
          {"mypack/sounds/a/c.ogg", mono}, {"mypack/sounds/c.ogg", mono},
          {"mypack/sounds/e.ogg", mono}, {"mypack/sounds/e.wav", mono}},
         unled(4, "a/c.ogg, c.ogg, d.ogg and 1 more")},
    };
    for (const followcase &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        put(folder, "assets/mypack/sounds/new.ogg", mono);
        put(folder, "assets/minecraft/sounds/", "");
        for (const auto &file : c.files)
            put(folder, "assets/" + file.first, file.second);
        const std::string list = "{\n  \"k\": " + c.entry + "\n}\n";
        put(folder, "assets/mypack/sounds.json", list);
        // Told at the first name alone.
        outcome got = runtool(folder.path("assets/mypack"), "new\nk\n");
        EXPECT_EQ(got.out, session({done("new") + c.lines, present("k")}));
        EXPECT_EQ(got.status, c.lines.find("Warning:") != std::string::npos ? 3 : 0);
        EXPECT_TRUE(same(readfile(folder.path("assets/mypack/sounds.json")),
                         lineends(block("new", true, "mypack:new") + list.substr(1))));
    }
}

TEST_F(Tool, OnlyTheSoundTheNamesOwnLineTellsIsLeftOutAndNoFileIsNamedUnledFromAListNotReadWhole)
{
    const std::string mono = audio("mono.ogg");
    put(folder, "assets/mypack/sounds/loose.ogg", mono);
    // The entry named as the name: its line tells its first sound of that
    // name; the entry's other sounds are followed all the same.
    put(folder, "assets/mypack/sounds.json",
        "{\n  \"bell\": {\"sounds\": [\"mypack:bell\", \"mypack:gone\", \"mypack:loose\"]}\n}\n");
    outcome got = runtool(folder.path("assets/mypack"), "bell\n");
    EXPECT_EQ(got.out, session({present("bell") + nosound("bell")
                                + leadsto("mypack:gone", 2, "sounds/gone.ogg")}));
    EXPECT_EQ(got.status, 3);
    // Its first sound too long to be followed (minecraft's, whose folder is
    // not here, so that its own line says nothing): the next is followed.
    const std::string longname(95, 'l');
    put(folder, "assets/mypack/sounds.json", "{\n  \"" + longname + "\": {\"sounds\": [\"minecraft:"
                                                 + longname + "\", \"mypack:gone\"]}\n}\n");
    got = runtool(folder.path("assets/mypack"), longname + "\n");
    EXPECT_EQ(got.out, session({present(longname) + leadsto("mypack:gone", 2, "sounds/gone.ogg")
                                + unled(1, "loose.ogg")}));
    EXPECT_EQ(got.status, 3);
    // A list that is not valid JSON is not read on past its fault: a file
    // that an entry after it leads to is not named as led to by none.
    const std::string list = "{\n  \"x\": {\"sounds\": []}\n  \"a\": {\"sounds\": [\"mypack:loose\"]}\n}\n";
    put(folder, "assets/mypack/sounds.json", list);
    got = runtool(folder.path("assets/mypack"), "loose\n");
    EXPECT_EQ(got.out, session({done("loose") + badjson(8)}));
    EXPECT_EQ(got.status, 3);
}

TEST_F(Tool, ASoundInTheNamespaceDotOrDotDotIsToldAndNotFollowedOutOfAssets)
{
    // From assets/mypack, ..:bell would lead to pack/sounds/bell.ogg and
    // .:bell to assets/sounds/bell.ogg: files of six channels stand there,
    // which are never looked at. No pack holds such a namespace, so the game
    // plays nothing for them. Three dots are a folder's name, of another
    // pack here.
    const std::string six = audio("six.ogg");
    put(folder, "pack/sounds/bell.ogg", six);
    put(folder, "pack/assets/sounds/bell.ogg", six);
    put(folder, "pack/assets/mypack/sounds/new.ogg", audio("mono.ogg"));
    const std::string list = "{\n  \"k\": {\"sounds\": [\"..:bell\", \".:bell\", \"...:bell\"]}\n}\n";
    put(folder, "pack/assets/mypack/sounds.json", list);
    outcome got = runtool(folder.path("pack/assets/mypack"), "new\n");
    EXPECT_EQ(got.out, session({done("new") + dotsound("..:bell", 7, "..")
                                + dotsound(".:bell", 7, ".")}));
    EXPECT_EQ(got.status, 3);
    EXPECT_TRUE(same(readfile(folder.path("pack/assets/mypack/sounds.json")),
                     lineends(block("new", true, "mypack:new") + list.substr(1))));
}

TEST_F(Tool, AListChangedByAnotherProgramHasItsNewSoundsFollowedAtTheNextName)
{
    const std::string mono = audio("mono.ogg");
    put(folder, "assets/mypack/sounds/new.ogg", mono);
    put(folder, "assets/mypack/sounds/later.ogg", mono);
    put(folder, "assets/mypack/sounds.json", "{\n  \"k\": {\"sounds\": [\"mypack:gone\"]}\n}\n");
    // Another program adds an entry whose sounds lead to no file, one of
    // them to the one told already.
    laterentry edit = {folder.path("assets/mypack/sounds.json"), "\"new\": {",
                       "\"b\": {\"sounds\": [\"mypack:gone2\", \"mypack:gone\"]}"};
    runoptions options;
    options.later = "later\nthird\n";
    outcome got = runtool(folder.path("assets/mypack"), "new\n", options, addslater, &edit);
    // The second "mypack:gone" is a problem of its own; the first was told.
    // An unchanged list is not followed again at the third name.
    EXPECT_EQ(got.out, session({done("new") + leadsto("mypack:gone", 7, "sounds/gone.ogg")
                                    + unled(1, "later.ogg"),
                                done("later") + leadsto("mypack:gone2", 13, "sounds/gone2.ogg")
                                    + leadsto("mypack:gone", 13, "sounds/gone.ogg"),
                                done("third") + nosound("third")}));
    EXPECT_EQ(got.status, 3);
}

TEST_F(Tool, TheSoundsThisRunWroteAreNotToldAgainAfterAnotherProgramsEdit)
{
    // The files of gone and bell are missing: their own lines say so.
    // Another program then adds an entry whose sound, mypack:gone, leads
    // nowhere too, and the next name has the list's sounds followed again:
    // that one is told, once, as new; those this run wrote are not.
    const std::string mono = audio("mono.ogg");
    put(folder, "assets/mypack/sounds/horn.ogg", mono);
    put(folder, "assets/mypack/sounds.json", "{\n" + member + "}\n");
    laterentry edit = {folder.path("assets/mypack/sounds.json"), "\"bell\": {",
                       "\"b\": {\"sounds\": [\"mypack:gone\"]}"};
    runoptions options;
    options.later = "horn\n";
    outcome got = runtool(folder.path("assets/mypack"), "gone\nmypack:bell\n", options,
                          addslater, &edit);
    EXPECT_EQ(got.out, session({done("gone") + nosound("gone") + unled(1, "horn.ogg"),
                                done("bell") + nosound("bell"),
                                done("horn") + leadsto("mypack:gone", 18, "sounds/gone.ogg")}));
    EXPECT_EQ(got.status, 3);
}

// Waits until the list at list holds the name (the call that adds it is
// over: the program waits at its prompt), then renames the folder dir.
struct renaming {
    std::string list;
    std::string name;
    std::string dir;
    bool renamed = false;
};

void renamewhenadded(int, void *arg)
{
    renaming *r = static_cast<renaming *>(arg);
    for (int i = 0; i < 3000; i++) {
        // Its first byte is a NUL byte while it is written.
        std::string text = readfile(r->list);
        if (text.find("\"" + r->name + "\"") != std::string::npos && text[0] != '\0') {
            r->renamed = std::rename(r->dir.c_str(), (r->dir + "-renamed").c_str()) == 0;
            return;
        }
        usleep(20000);
    }
}

TEST_F(Tool, APackFolderRenamedWhileTheProgramRunsHasItsProblemsToldOnce)
{
    // The kernel keeps the working folder itself: names go on into it
    // wherever it went, and the run knows it as the list it told.
    if (onwindows())
        GTEST_SKIP() << "under Wine a renamed folder takes no more names (tooltest's "
                        "APackFolderRenamedWhileTheProgramRunsGetsNoNameElsewhere)";
    put(folder, "pack/assets/mypack/sounds/horn.ogg", audio("mono.ogg"));
    put(folder, "pack/assets/mypack/sounds/loose.ogg", audio("mono.ogg"));
    put(folder, "pack/assets/mypack/sounds.json", "{\n  \"k\": {\"sounds\": [\"mypack:gone\"]}\n}\n");
    renaming r = {folder.path("pack/assets/mypack/sounds.json"), "bell", folder.path("pack")};
    runoptions options;
    options.later = "horn\n";
    outcome got = runtool(folder.path("pack/assets/mypack"), "bell\n", options, renamewhenadded, &r);
    ASSERT_TRUE(r.renamed);
    EXPECT_EQ(got.out, session({done("bell") + nosound("bell")
                                    + leadsto("mypack:gone", 7, "sounds/gone.ogg")
                                    + unled(2, "horn.ogg and loose.ogg"),
                                done("horn")}));
    EXPECT_EQ(got.status, 3);
}

TEST_F(Tool, PastTheSoundsFollowedTheRestAreSaidNotToBe)
{
    // One sound more than are followed, none with its file.
    std::string list = "{\n";
    const int count = 65537;
    for (int i = 0; i < count; i++)
        list += "  \"k" + std::to_string(i) + "\": {\"sounds\": [\"mypack:gone\"]}"
              + (i + 1 < count ? ",\n" : "\n}\n");
    put(folder, "assets/mypack/sounds.json", list);
    outcome got = runtool(folder.path("assets/mypack"), "new\n");
    std::string want = done("new");
    for (int i = 0; i < 10; i++)
        want += leadsto("mypack:gone", 7 + i, "sounds/gone.ogg");
    want += more(65536 - 10)
          + "Note: sounds.json holds more than 65536 sounds: those after the first 65536 were "
            "not followed to their files.\n";
    EXPECT_EQ(got.out, session({want}));
    EXPECT_EQ(got.status, 3);
}

TEST_F(Tool, AFolderIsReadOnceForTheLikeNamesOfAllTheMissingFilesOfTheSoundsFollowed)
{
    // Twenty sounds whose files are missing: each gets its line, with the
    // file of a like name where one stands, the first in byte order.
    const std::string mono = audio("mono.ogg");
    for (const char *file : {"a.ogg", "Gone3.ogg", "gone5.wav", "gone5.mp3", "gone7.ogg.ogg",
                             "new.ogg"})
        put(folder, std::string("assets/mypack/sounds/") + file, mono);
    std::string list = "{\n";
    const int count = 20;
    for (int i = 0; i < count; i++)
        list += "  \"k" + std::to_string(i) + "\": {\"sounds\": [\"mypack:gone" + std::to_string(i)
              + "\"]}" + (i + 1 < count ? ",\n" : "\n}\n");
    put(folder, "assets/mypack/sounds.json", list);
    scratch logs;
    runoptions options;
    if (!onwindows() && exists("/usr/bin/strace"))
        options.strace = logs.path("trace");
    outcome got = runtool(folder.path("assets/mypack"), "new\n", options);
    std::string want = done("new");
    for (int i = 0; i < 10; i++) {
        std::string sound = "mypack:gone" + std::to_string(i);
        std::string path = "sounds/gone" + std::to_string(i) + ".ogg";
        want += i == 3 ? leadsto(sound, 7 + i, path, "but the file is sounds/Gone3.ogg. Rename it: "
                                 "in a zipped pack, and outside Windows, the game tells capitals "
                                 "apart.")
              : i == 5 || i == 7
                  ? leadsto(sound, 7 + i, path, "which is not there, but sounds/"
                            + (i == 5 ? std::string("gone5.mp3") : std::string("gone7.ogg.ogg"))
                            + " is. The game plays only Ogg Vorbis files, named as the sound with "
                              ".ogg after it.")
                  : leadsto(sound, 7 + i, path);
    }
    // Windows finds Gone3.ogg for gone3.ogg, and its line tells so too.
    EXPECT_EQ(got.out, session({want + more(count - 10) + unled(2, "a.ogg and gone7.ogg.ogg")}));
    EXPECT_EQ(got.status, 3);
    if (options.strace.empty())
        return;
    // The folder sounds is read twice: once for the like names, once for
    // the note on the files no sound leads to.
    std::istringstream trace(readfile(options.strace));
    int reads = 0;
    for (std::string line; std::getline(trace, line);)
        reads += line.find("O_DIRECTORY") != std::string::npos
              && line.find("/assets/mypack/sounds>") != std::string::npos;
    EXPECT_EQ(reads, 2);
}

TEST_F(Tool, WhereThePathsOfTheSoundsFillTheirArenaNoFileIsNamedAsInNoEntry)
{
    // The paths that sounds lead to are kept in an arena of 1 MiB: these
    // 11,100 of 93 bytes fill it. A file led to by a path not kept could be
    // named as in none: no file is named, as past the sounds followed.
    put(folder, "assets/mypack/sounds/loose.ogg", audio("mono.ogg"));
    put(folder, "assets/mypack/sounds/new.ogg", audio("mono.ogg"));
    std::string list = "{\n";
    const int count = 11100;
    auto sound = [](int i) {
        std::string number = std::to_string(i);
        return "mypack:" + std::string(93 - number.size(), 'p') + number;
    };
    for (int i = 0; i < count; i++)
        list += "  \"k" + std::to_string(i) + "\": {\"sounds\": [\"" + sound(i) + "\"]}"
              + (i + 1 < count ? ",\n" : "\n}\n");
    put(folder, "assets/mypack/sounds.json", list);
    outcome got = runtool(folder.path("assets/mypack"), "new\n");
    std::string want = done("new");
    for (int i = 0; i < 10; i++)
        want += leadsto(sound(i), 7 + i, "sounds/" + sound(i).substr(7) + ".ogg");
    EXPECT_EQ(got.out, session({want + more(count - 10)}));
    EXPECT_EQ(got.status, 3);
}

TEST_F(Tool, ASoundNameGivenAsANumberIsTakenAsItsText)
{
    // The game takes a number as a sound's "name" by its text: 5 plays
    // minecraft's sounds/5.ogg, and 1E5 holds a capital it cannot load.
    put(folder, "assets/minecraft/sounds/5.ogg", audio("six.ogg"));
    const std::string list = "{\n  \"5\": {\"sounds\": [{\"name\": 5}]},\n"
                             "  \"6\": {\"sounds\": [{\"name\": 1E5}, {\"name\": 1e+5}, {\"name\": 1e5}]}\n}\n";
    put(folder, "assets/minecraft/sounds.json", list);
    outcome got = runtool(folder.path("assets/minecraft"), "5\n");
    EXPECT_EQ(got.out, session({present("5") + channels("5", 6) + badtext("1E5", 3)
                                + badtext("1e+5", 3)}));
    EXPECT_EQ(got.status, 3);
    EXPECT_TRUE(same(readfile(folder.path("assets/minecraft/sounds.json")), list));
}

TEST_F(Tool, ANameEndingWithASlashIsRefused)
{
    putlist(old);
    outcome got = run("mob/fox/ mob/ /\n");
    EXPECT_EQ(got.out, session({quoted("mob/fox/", badfolder), quoted("mob/", badfolder),
                                quoted("/", badfolder)}));
    EXPECT_EQ(got.status, 2);
    EXPECT_TRUE(same(list(), old));
    EXPECT_FALSE(hasbackup());
}

struct statuscase {
    const char *label;
    std::string list;  // empty: no list
    std::string sound; // sounds/bell.ogg, where not empty
    std::string input;
    int status;
};

TEST_F(Tool, AWarningEndsARunWhereEveryNameIsInTheListWithStatusThree)
{
    const std::string mono = audio("mono.ogg");
    const std::string two = audio("stereo.ogg");
    const std::vector<statuscase> cases = {
        {"no word at all", old, mono, "bell\n", 0},
        {"a note is no warning", old, two, "bell\n", 0},
        {"a warning on the sound file", old, "", "bell\n", 3},
        {"a warning on the list", "{\"X\": {}}", mono, "bell\n", 3},
        {"already in, with a warning on the list", "{\"X\": {}, \"bell\": {}}", mono, "bell\n", 3},
        {"a warning, then a refused name", old, "", "bell Horn\n", 2},
        {"a refused name, then a warning", old, "", "Horn bell\n", 2},
        {"no list", "", "", "bell\n", 2},
    };
    for (const statuscase &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        put(folder, c.sound.empty() ? "sounds/" : "sounds/bell.ogg", c.sound);
        if (!c.list.empty())
            writefile(folder.path("sounds.json"), c.list);
        EXPECT_EQ(runtool(folder.dir, c.input).status, c.status);
    }
    // Output that fails wins over everything.
    putlist("{\"X\": {}}");
    runoptions options;
    options.closedoutput = true;
    EXPECT_EQ(run("bell Horn\n", options).status, 1);
}

} // namespace

// The text with its @ made the folder given.
std::string listnamed(std::string text, const std::string &folder)
{
    size_t at = text.find('@');
    if (at != std::string::npos)
        text.replace(at, 1, folder);
    return text;
}

TEST(Namespace, ANamespaceFolderReachedThroughALinkIsNamedAsThePackNamesIt)
{
    // assets/mypack leads to a folder kept elsewhere under another name:
    // the game, reading the pack, knows the namespace as mypack. The file,
    // and the folder for the prompt, are given through the pack's path, and
    // through a link to the namespace's folder.
    const struct {
        const char *label;
        std::string arg;
        std::string input;
        std::string said;
    } cases[] = {
        // The done message names the list, @ its folder as given.
        {"a sound file", "pack/assets/mypack/sounds/bell.ogg", "", done("bell", "@/sounds.json")},
        {"the folder, then the prompt", "pack/assets/mypack", "bell\n", session({done("bell")})},
        {"the list, then the prompt", "pack/assets/mypack/sounds.json", "bell\n",
         session({done("bell")})},
    };
    for (const auto &c : cases) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (full ? ", in full" : ", as given"));
            // And a link outside the pack that leads to its namespace's
            // folder: the folders the pack's path names tell the namespace.
            {
                scratch folder;
                put(folder, "pack/assets/mypack/sounds/bell.ogg", audio("mono.ogg"));
                put(folder, "pack/assets/mypack/sounds.json", old);
                std::filesystem::create_directory_symlink("pack/assets/mypack",
                                                          folder.path("shortcut"));
                std::string arg = "shortcut" + c.arg.substr(std::string("pack/assets/mypack").size());
                runoptions options;
                options.arguments = {full ? folder.path(arg) : arg};
                outcome got = runtool(folder.dir, c.input, options);
                EXPECT_EQ(got.out, lineends(listnamed(c.said, "shortcut")));
                EXPECT_EQ(got.status, 0);
                EXPECT_TRUE(same(readfile(folder.path("pack/assets/mypack/sounds.json")),
                                 lineends(block("bell", true, "mypack:bell") + old.substr(1))));
            }
            scratch folder;
            put(folder, "shared/sounds/bell.ogg", audio("mono.ogg"));
            put(folder, "shared/sounds.json", old);
            put(folder, "pack/assets/", "");
            std::filesystem::create_directory_symlink("../../shared", folder.path("pack/assets/mypack"));
            runoptions options;
            options.arguments = {full ? folder.path(c.arg) : c.arg};
            outcome got = runtool(folder.dir, c.input, options);
            EXPECT_EQ(got.out, lineends(listnamed(c.said, "pack/assets/mypack")));
            EXPECT_EQ(got.status, 0);
            EXPECT_TRUE(same(readfile(folder.path("shared/sounds.json")),
                             lineends(block("bell", true, "mypack:bell") + old.substr(1))));
        }
    }
}

TEST(Namespace, FoldersTypedInOtherLettersAreNamedAsTheyAre)
{
    // Windows finds a folder whatever the letters it is typed in; the game
    // goes by the letters the folders have.
    if (!onwindows())
        GTEST_SKIP() << "Linux finds no folder typed in other letters";
    const struct {
        const char *label;
        std::string listdir; // as the folders are named
        std::string typed;
        std::string sound;
        std::string lines;
    } cases[] = {
        {"a capital in the namespace", "pack/assets/MyPack", "pack/assets/mypack", "bell",
         badspace("MyPack")},
        {"assets in capitals", "pack/Assets/mypack", "pack/assets/mypack", "mypack:bell",
         assetscase("Assets")},
        {"typed in capitals, named in small letters", "pack/assets/mypack", "pack/ASSETS/MYPACK",
         "mypack:bell", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        put(folder, c.listdir + "/sounds/bell.ogg", audio("mono.ogg"));
        put(folder, c.listdir + "/sounds.json", old);
        runoptions options;
        options.arguments = {c.typed};
        outcome got = runtool(folder.dir, "bell\n", options);
        EXPECT_EQ(got.out, session({done("bell") + c.lines}));
        EXPECT_EQ(got.status, c.lines.empty() ? 0 : 3);
        EXPECT_TRUE(same(readfile(folder.path(c.listdir + "/sounds.json")),
                         lineends(block("bell", true, c.sound) + old.substr(1))));
    }
}

TEST(Namespace, TheGamesFolderIsLookedForInThePackAsItsNamespaceWasReached)
{
    // assets/ns is a link to a folder outside the pack, beside which a
    // folder minecraft has the sound: that one is not the pack's, and the
    // new sound keeps its namespace. The pack's own assets/minecraft is
    // where the game looks.
    for (bool inpack : {false, true}) {
        SCOPED_TRACE(inpack ? "the pack's own minecraft has it" : "only one outside has it");
        scratch folder;
        put(folder, "shared/nsreal/sounds.json", old);
        put(folder, "shared/minecraft/sounds/bell.ogg", audio("mono.ogg"));
        put(folder, "pack/assets/", "");
        if (inpack)
            put(folder, "pack/assets/minecraft/sounds/bell.ogg", audio("mono.ogg"));
        std::filesystem::create_directory_symlink("../../shared/nsreal",
                                                  folder.path("pack/assets/ns"));
        // The folder given as the argument is the path it was reached by.
        runoptions options;
        options.arguments = {"pack/assets/ns"};
        outcome got = runtool(folder.dir, "bell\n", options);
        // The namespace has no folder sounds: nothing is said of the file.
        EXPECT_EQ(got.out, session({done("bell")}));
        EXPECT_TRUE(same(readfile(folder.path("shared/nsreal/sounds.json")),
                         lineends(block("bell", true, inpack ? "bell" : "ns:bell")
                                  + old.substr(1))));
    }
}
