// End-to-end tests of the words typed or piped at the prompt beside names:
// EVENT=SOUND,... and EVENT+=SOUND,... (tests/events.h holds their lists
// before and after, which the test of the game's reader reads too), the
// refusals of such words, which write nothing, the paths of sound files
// typed, pasted or dragged in, and the line that ends a session typed at a
// console.
#include <gtest/gtest.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "events.h"
#include "layout.h"
#include "run.h"
#include "tool.h"

namespace {

using namespace says;
using namespace events;
using tool::session;

// Makes the pack's sound files under folder/pack/assets.
void makefiles(const scratch &folder, const soundfiles &files)
{
    for (const auto &[path, kind] : files) {
        std::filesystem::path file = folder.path("pack/assets/" + path);
        std::filesystem::create_directories(file.parent_path());
        writefile(file.string(), kind.empty() ? "" : readfile(std::string(SOUNDFILES) + "/" + kind));
    }
}

// The names in a folder.
std::set<std::string> namesin(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(Events, EachWordMakesTheListItsCaseSays)
{
    for (const typedcase &c : typedcases()) {
        SCOPED_TRACE(c.label);
        scratch folder;
        makefiles(folder, c.files);
        const std::string dir = folder.path("pack/assets/" + c.list);
        std::filesystem::create_directories(dir);
        writefile(dir + "/sounds.json", c.before);
        outcome got = runtool(dir, c.words + "\n");
        EXPECT_EQ(got.out, session(c.said));
        EXPECT_EQ(got.status, c.status);
        EXPECT_TRUE(same(readfile(dir + "/sounds.json"), lineends(c.after)));
        // One insertion a word: the backup holds the list before the last.
        if (c.said.size() == 1) {
            EXPECT_TRUE(same(readfile(dir + "/sounds.backup"), lineends(c.before.substr(1))));
        }
        std::set<std::string> left = namesin(dir);
        left.erase("sounds");
        EXPECT_EQ(left, std::set<std::string>({"sounds.json", "sounds.backup"}));
    }
}

TEST(Events, ARefusedWordWritesNothing)
{
    for (const refusedcase &c : refusedcases()) {
        SCOPED_TRACE(c.label);
        scratch folder;
        makefiles(folder, c.files);
        const std::string dir = c.list.empty() ? folder.path("loose")
                                               : folder.path("pack/assets/" + c.list);
        std::filesystem::create_directories(dir);
        writefile(dir + "/sounds.json", c.before);
        outcome got = runtool(dir, c.word + "\n");
        EXPECT_EQ(got.out, session({c.said}));
        EXPECT_EQ(got.status, 2);
        EXPECT_TRUE(same(readfile(dir + "/sounds.json"), c.before));
        EXPECT_FALSE(exists(dir + "/sounds.backup"));
        std::set<std::string> left = namesin(dir);
        left.erase("sounds");
        EXPECT_EQ(left, std::set<std::string>({"sounds.json"}));
    }
}

TEST(Events, AStarTakesAsManyFilesAsAWordHolds)
{
    // 1,024 files matched, the most a * takes, all go in, in natural order,
    // beside the file the list had an entry for.
    scratch folder;
    const std::string dir = folder.path("pack/assets/mypack");
    std::filesystem::create_directories(dir + "/sounds/rain");
    const std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    std::vector<std::string> sounds;
    for (int i = 1; i <= 1024; i++) {
        writefile(dir + "/sounds/rain/drop" + std::to_string(i) + ".ogg", mono);
        sounds.push_back("mypack:rain/drop" + std::to_string(i));
    }
    writefile(dir + "/sounds.json", "{}");
    outcome got = runtool(dir, "rain=rain/drop*\n");
    EXPECT_EQ(got.out, session({done("rain")}));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                     lineends(inserted({entrytext("rain", sounds, true)}, "{}"))));
}

TEST(Events, AnEventOfMoreSoundsThanAWordTakesIsRefusedWhole)
{
    // A * takes at most 1,024 files: past them, nothing of the word is
    // written.
    scratch folder;
    const std::string dir = folder.path("pack/assets/mypack");
    std::filesystem::create_directories(dir + "/sounds/rain");
    const std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    for (int i = 1; i <= 1025; i++)
        writefile(dir + "/sounds/rain/drop" + std::to_string(i) + ".ogg", mono);
    writefile(dir + "/sounds.json", "{}");
    outcome got = runtool(dir, "rain=rain/drop*\n");
    EXPECT_EQ(got.out, session({"\"rain=rain/drop*\": more files match rain/drop* than one word "
                                "takes: give them in several words (EVENT+=SOUND for the rest). "
                                "Nothing was added.\n"}));
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(readfile(dir + "/sounds.json"), "{}");
    EXPECT_FALSE(exists(dir + "/sounds.backup"));
}

// A path typed at the prompt of the list in pack/assets/mypack, in the
// form given: from the list's folder, in full, or, under Wine, in full as
// Windows writes it; quoted where asked.
struct pathcase {
    const char *label;
    std::string path;   // under the scratch folder, or from the list's folder
    bool full;          // the path is given in full
    bool quotes;
    std::string said;   // @ for the path as typed
    std::string list;   // the list that takes the name, under the scratch folder
    std::string name;   // the name added, or "" for none
};

TEST(Events, APathTypedAtThePromptIsAddedAsAFileGiven)
{
    // The pack stands in a folder with a blank in its name.
    const std::string pack = "my pack/assets/";
    const std::vector<pathcase> cases = {
        {"a sound file of the list's own", pack + "mypack/sounds/bell.ogg", true, false,
         done("bell"), pack + "mypack/", "bell"},
        {"quoted", pack + "mypack/sounds/bell.ogg", true, true, done("bell"), pack + "mypack/",
         "bell"},
        {"a sound file of another list, which the done message names",
         pack + "other/sounds/step.ogg", true, false, done("step", "../other/sounds.json"),
         pack + "other/", "step"},
        {"from the list's folder", "sounds/bell.ogg", false, false, done("bell"),
         pack + "mypack/", "bell"},
        {"a file of another kind", pack + "mypack/sounds/click.ogg.wav", true, false,
         notogg("@"), "", ""},
        {"nothing there", pack + "mypack/sounds/gone.ogg", true, false, nofile("@"), "", ""},
        {"a name typed as a path into the folder sounds", "sounds/bell", false, false,
         fromsounds("sounds/bell", "bell"), "", ""},
    };
    std::vector<std::string> forms = {"as typed"};
    if (onwindows())
        forms.push_back("as Windows writes it");
    for (const std::string &form : forms) {
        for (const pathcase &c : cases) {
            SCOPED_TRACE(std::string(c.label) + ", " + form);
            scratch folder;
            makefiles(folder, {{"mypack/sounds/bell.ogg", mono},
                               {"mypack/sounds/click.ogg.wav", "wave.wav"},
                               {"other/sounds/step.ogg", mono}});
            std::filesystem::rename(folder.path("pack"), folder.path("my pack"));
            for (const std::string &ns : {std::string("mypack/"), std::string("other/")})
                writefile(folder.path(pack + ns + "sounds.json"), "{}");
            std::string path = c.full ? folder.path(c.path) : c.path;
            if (c.full && form != "as typed") {
                path = "Z:" + path;
                for (char &b : path)
                    b = b == '/' ? '\\' : b;
            }
            std::string said = c.said;
            size_t at = said.find('@');
            if (at != std::string::npos)
                said.replace(at, 1, path);
            // A path with a blank is given in quotes, or it would be two words.
            bool quotes = c.quotes || path.find(' ') != std::string::npos;
            outcome got = runtool(folder.path(pack + "mypack"),
                                  (quotes ? "\"" + path + "\"" : path) + "\n");
            EXPECT_EQ(got.out, session({said}));
            EXPECT_EQ(got.status, c.name.empty() ? 2 : 0);
            for (const std::string &ns : {std::string("mypack/"), std::string("other/")}) {
                std::string list = readfile(folder.path(pack + ns + "sounds.json"));
                if (pack + ns == c.list)
                    EXPECT_TRUE(same(list, lineends(inserted({entrytext(c.name, {ns.substr(0, ns.size() - 1) + ":" + c.name})}, "{}"))));
                else
                    EXPECT_EQ(list, "{}") << ns;
            }
        }
    }
}

TEST(Events, ASessionAtAConsoleEndsWithTheCountOfItsWords)
{
    // Typed at a terminal, the end of input gives one line: how many words
    // went in, how many not, and the first ten of those. Through pipes
    // (every other test) there is no such line.
    if (onwindows())
        GTEST_SKIP() << "Wine's console on a terminal drops a Ctrl-Z typed, so no end of input "
                        "reaches the program there (only Ctrl-C, which ends it at once)";
    scratch folder;
    makefiles(folder, {{"mypack/sounds/bell.ogg", mono}, {"mypack/sounds/moo.ogg", mono}});
    const std::string dir = folder.path("pack/assets/mypack");
    writefile(dir + "/sounds.json", "{}");
    const std::string promptshown = prompt.substr(0, prompt.size() - 1);
    std::vector<std::string> words = {"bell", "Bad", "ev=moo", "sounds/bell", "bell"};
    for (int i = 1; i <= 10; i++)
        words.push_back("no" + std::to_string(i) + ".ogg");
    std::vector<keystrokes> steps;
    for (const std::string &word : words)
        steps.push_back({promptshown, word + "\r"});
    // The end of input at the start of a line.
    steps.push_back({promptshown, "\x04"});
    outcome got = runterminal(dir, steps);
    const std::string count = counted(2, 13, "Bad, sounds/bell, bell, no1.ogg, no2.ogg, no3.ogg, "
                                             "no4.ogg, no5.ogg, no6.ogg, no7.ogg and 3 more");
    EXPECT_NE(got.out.find("\n" + count), std::string::npos) << got.out;
    EXPECT_EQ(got.status, 2) << got.out;
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                     lineends(inserted({entrytext("ev", {"mypack:moo"}, true),
                                        entrytext("bell", {"mypack:bell"})}, "{}"))));
}

} // namespace
