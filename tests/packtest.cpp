// End-to-end tests of the pack as a whole: a sound file counts as played
// when any list of the pack plays it (for the note on the files no entry
// plays, and for a drop); an event sound is looked up in the list of its
// namespace, and a subtitle in the pack's lang files; --check tells what a
// first name would of each list and writes nothing; where names go into
// several lists, their warnings name the list.
#include <gtest/gtest.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "layout.h"
#include "run.h"
#include "tool.h"

namespace {

using namespace says;

// Puts bytes under folder as path, making the folders on the way.
void put(const scratch &folder, const std::string &path, const std::string &bytes)
{
    std::filesystem::path file = folder.path(path);
    std::filesystem::create_directories(file.parent_path());
    writefile(file.string(), bytes);
}

const std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");

// The names in a folder.
std::set<std::string> namesof(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::string eventsound(const std::string &sound, int line, const std::string &ns)
{
    return "Warning: the event sound \"" + sound + "\" in sounds.json (line "
         + std::to_string(line) + ") names no event that assets/" + ns
         + "/sounds.json defines, so it adds nothing.\n";
}

std::string subtitle(const std::string &key, int line)
{
    return "Warning: the subtitle \"" + key + "\" in sounds.json (line " + std::to_string(line)
         + ") is in no lang file of this pack, so the game shows \"" + key + "\" itself.\n";
}

TEST(Pack, AFileThatAnotherListOfThePackPlaysIsPlayed)
{
    // minecraft's list plays hockey:misc/no: that file is no unused one in
    // hockey's folder, and a drop of hockey's sounds counts it as in.
    scratch folder;
    put(folder, "pack/assets/minecraft/sounds.json",
        "{\n  \"entity.x\": {\"replace\": true, \"sounds\": [\"hockey:misc/no\"]}\n}\n");
    put(folder, "pack/assets/hockey/sounds.json", "{}");
    put(folder, "pack/assets/hockey/sounds/misc/no.ogg", mono);
    put(folder, "pack/assets/hockey/sounds/misc/yes.ogg", mono);
    const std::string dir = folder.path("pack/assets/hockey");
    outcome got = runtool(dir, "bell\n");
    EXPECT_EQ(got.out, tool::session({done("bell") + "Warning: there is no sounds/bell.ogg, so "
                                      "the game plays nothing for bell.\n"
                                      + unled(1, "misc/yes.ogg")}));
    writefile(dir + "/sounds.json", "{}");
    runoptions options;
    options.arguments = {"sounds"};
    got = runtool(dir, "", options);
    EXPECT_EQ(got.out, lineends(done("misc/yes")
                                + "sounds: 1 added, 1 already in sounds.json, 0 not added.\n"));
    EXPECT_EQ(got.status, 0);
}

TEST(Pack, EventSoundsAndSubtitlesAreLookedUpAcrossThePack)
{
    struct lookup {
        const char *label;
        std::string entry;   // the one entry of mypack's list, on its line 2
        std::string lines;   // told after the done message of a name added
    };
    const std::vector<lookup> cases = {
        {"an event of the list's own, defined",
         "\"a\": {\"sounds\": [{\"name\": \"mypack:b\", \"type\": \"event\"}]}, \"b\": {}", ""},
        {"an event of the list's own, not defined",
         "\"a\": {\"sounds\": [{\"type\": \"event\", \"name\": \"mypack:gone\"}]}",
         eventsound("mypack:gone", 7, "mypack")},
        {"an event of another list of the pack, defined",
         "\"a\": {\"sounds\": [{\"name\": \"other:there\", \"type\": \"event\"}]}", ""},
        {"an event of another list of the pack, not defined",
         "\"a\": {\"sounds\": [{\"name\": \"other:gone\", \"type\": \"event\"}]}",
         eventsound("other:gone", 7, "other")},
        // minecraft's may be the game's own; a namespace with no list in
        // the pack may be another pack's.
        {"an event of minecraft's", "\"a\": {\"sounds\": [{\"name\": \"x\", \"type\": \"event\"}]}",
         ""},
        {"an event of a namespace with no list",
         "\"a\": {\"sounds\": [{\"name\": \"far:x\", \"type\": \"event\"}]}", ""},
        {"a file sound is no event", "\"a\": {\"sounds\": [{\"name\": \"mypack:gone\", \"type\": "
         "\"file\"}]}", "Warning: the sound \"mypack:gone\" in sounds.json (line 7) leads to "
         "sounds/gone.ogg, which is not there, so the game plays nothing for it.\n"},
        {"a subtitle a lang file translates", "\"a\": {\"subtitle\": \"subtitles.mypack.a\"}", ""},
        {"a subtitle no lang file translates", "\"a\": {\"subtitle\": \"subtitles.mypack.b\"}",
         subtitle("subtitles.mypack.b", 7)},
        {"another namespace's subtitle", "\"a\": {\"subtitle\": \"subtitles.other.b\"}",
         subtitle("subtitles.other.b", 7)},
        // minecraft's are the game's, and another form is not the pack's.
        {"minecraft's subtitle", "\"a\": {\"subtitle\": \"subtitles.minecraft.b\"}", ""},
        {"a subtitle of another form", "\"a\": {\"subtitle\": \"my.subtitle\"}", ""},
    };
    for (const lookup &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        put(folder, "pack/assets/mypack/sounds.json", "{\n  " + c.entry + "\n}\n");
        put(folder, "pack/assets/mypack/sounds/new.ogg", mono);
        put(folder, "pack/assets/mypack/lang/en_us.json",
            "\xEF\xBB\xBF{\n  \"subtitles.mypack.a\": \"A\"\n}\n");
        put(folder, "pack/assets/other/sounds.json", "{\"there\": {\"sounds\": []}}");
        put(folder, "pack/assets/other/lang/de_de.json", "{\"subtitles.other.a\": \"A\"}");
        outcome got = runtool(folder.path("pack/assets/mypack"), "new\nnew2\n");
        // Told once, at the first name; the second name is told nothing of
        // them again.
        const std::string second = "All done! new2 is now added into sounds.json\nRemember to "
                                   "refresh your Resource pack to use it.\nWarning: there is no "
                                   "sounds/new2.ogg, so the game plays nothing for new2.\n";
        EXPECT_EQ(got.out, tool::session({done("new") + c.lines, second}));
    }
    // Without lang files, subtitles are not looked up.
    scratch folder;
    put(folder, "pack/assets/mypack/sounds.json",
        "{\n  \"a\": {\"subtitle\": \"subtitles.mypack.b\"}\n}\n");
    put(folder, "pack/assets/mypack/sounds/new.ogg", mono);
    outcome got = runtool(folder.path("pack/assets/mypack"), "new\n");
    EXPECT_EQ(got.out, tool::session({done("new")}));
}

TEST(Pack, ACheckTellsEachListAndWritesNothing)
{
    struct checked {
        const char *label;
        std::string minecraft; // the two lists, "" for none
        std::string mypack;
        std::string in;        // the folder given, from the scratch folder
        std::string out;
        int status;
    };
    const std::string clean = "{\n  \"a\": {\"sounds\": [\"mypack:a\"]}\n}\n";
    const std::string missing = "{\n  \"a\": {\"sounds\": [\"mypack:gone\"]}\n}\n";
    const std::string twice = "{\n  \"a\": {\"sounds\": []},\n  \"a\": {\"sounds\": []}\n}\n";
    const std::string cut = "{\n  \"a\": {\"sounds\": []},\n";
    const std::string none = "No problem found.\n";
    const std::vector<checked> cases = {
        {"a clean list", "", clean, "pack/assets/mypack", "sounds.json:\n" + none, 0},
        {"a clean pack, from its top folder", clean, clean, "pack",
         "assets/minecraft/sounds.json:\n" + none + "assets/mypack/sounds.json:\n" + none, 0},
        {"a pack from its folder assets", "", clean, "pack/assets",
         "mypack/sounds.json:\n" + none, 0},
        {"a sound's file missing, another in no entry", "", missing, "pack/assets/mypack",
         "sounds.json:\nWarning: the sound \"mypack:gone\" in sounds.json (line 2) leads to "
         "sounds/gone.ogg, which is not there, so the game plays nothing for it.\n"
         + unled(1, "a.ogg"), 3},
        {"a list the game refuses", "", twice, "pack/assets/mypack",
         "sounds.json:\nWarning: \"a\" stands twice in sounds.json (line 3). The game refuses "
         "the whole file.\n" + unled(1, "a.ogg"), 3},
        {"a list cut short, beside a clean one", clean, cut, "pack",
         "assets/minecraft/sounds.json:\n" + none + "assets/mypack/sounds.json:\n"
         "sounds.json does not end with }. Nothing was added. Put the missing } at its end.\n", 2},
        {"no list", "", "", "pack/assets/mypack",
         "File not found. Check path.\nStart a new list: make sounds.json here, holding {}.\n", 2},
    };
    for (const checked &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        put(folder, "pack/pack.mcmeta", "{}");
        put(folder, "pack/assets/mypack/sounds/a.ogg", mono);
        if (!c.minecraft.empty())
            put(folder, "pack/assets/minecraft/sounds.json", c.minecraft);
        if (!c.mypack.empty())
            put(folder, "pack/assets/mypack/sounds.json", c.mypack);
        else
            std::filesystem::create_directories(folder.path("pack/assets/mypack"));
        for (const bool given : {false, true}) {
            runoptions options;
            options.arguments = {"--check"};
            if (given)
                options.arguments.push_back(c.in);
            outcome got = runtool(given ? folder.dir : folder.path(c.in), "", options);
            EXPECT_EQ(got.out, lineends(c.out)) << (given ? "given" : "started there");
            EXPECT_EQ(got.status, c.status);
        }
        // Nothing written: no backup, no file left, the lists as they were.
        EXPECT_EQ(namesof(folder.path("pack/assets/mypack")),
                  c.mypack.empty() ? std::set<std::string>({"sounds"})
                                   : std::set<std::string>({"sounds", "sounds.json"}));
        if (!c.mypack.empty()) {
            EXPECT_EQ(readfile(folder.path("pack/assets/mypack/sounds.json")), c.mypack);
        }
    }
}

TEST(Pack, WhereNamesGoIntoSeveralListsTheirWarningsNameTheList)
{
    scratch folder;
    put(folder, "pack/assets/a/sounds.json", "{\n \"x\": {\"sounds\": [\"a:gone\"]}\n}\n");
    put(folder, "pack/assets/b/sounds.json", "{\"y\": 1}");
    put(folder, "pack/assets/a/sounds/s1.ogg", mono);
    put(folder, "pack/assets/b/sounds/s2.ogg", mono);
    runoptions options;
    options.arguments = {"pack/assets/a/sounds/s1.ogg", "pack/assets/b/sounds/s2.ogg"};
    outcome got = runtool(folder.dir, "", options);
    EXPECT_EQ(got.out, lineends(done("s1", "pack/assets/a/sounds.json")
                                + "Warning: the sound \"a:gone\" in pack/assets/a/sounds.json "
                                  "(line 7) leads to sounds/gone.ogg, which is not there, so the "
                                  "game plays nothing for it.\n"
                                + done("s2", "pack/assets/b/sounds.json")
                                + "Warning: the entry \"y\" in pack/assets/b/sounds.json (line "
                                  "6) is not an object. The game refuses the whole file.\n"));
    EXPECT_EQ(got.status, 3);
}

} // namespace
