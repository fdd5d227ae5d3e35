// End-to-end tests of addsound's arguments: sound files named on the
// command line (as Windows names those dropped on the program), a folder to
// work in, and the options. Each case runs with its paths as given from
// the pack's parent folder, as full paths, and under Wine as Windows paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <vector>

#include "layout.h"
#include "run.h"
#include "tool.h"

namespace {

using namespace says;
using tool::session;

const std::string fresh = "Start a new list: make sounds.json here, holding {}.\n";
const std::string ns = "pack/assets/ns/";
const std::string glock = "pack/assets/gl\xC3\xB6" "ck/";
const std::string nslist = ns + "sounds.json";

// The lists of the scratch pack, each beside its folder sounds.
const std::vector<std::string> lists = {ns, "pack/assets/other/",
                                        "pack/assets/other/sounds/loud/", glock};

// A resource pack of several namespaces, a folder sounds without a list
// beside it, and a sound file outside any folder sounds.
void makepack(const scratch &folder)
{
    std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    for (const std::string &list : lists) {
        std::filesystem::create_directories(folder.path(list + "sounds"));
        writefile(folder.path(list + "sounds.json"), "{}");
    }
    writefile(folder.path("pack/pack.mcmeta"), "{}");
    for (const std::string &file :
         {ns + "sounds/mob/fox/yip.ogg", ns + "sounds/bell.ogg", ns + "sounds/Roar.ogg",
          ns + "sounds/horn.OGG", ns + "sounds/notes.txt", ns + "sounds/ambient/sounds/drip.ogg",
          std::string("pack/assets/other/sounds/step.ogg"),
          std::string("pack/assets/other/sounds/loud/sounds/boom.ogg"), glock + "sounds/ding.ogg",
          std::string("loose/sounds/x.ogg"), std::string("outside/x.ogg"),
          ns + "sounds/mob/click.wav", std::string("outside/click.wav")}) {
        std::filesystem::create_directories(std::filesystem::path(folder.path(file)).parent_path());
        writefile(folder.path(file), mono);
    }
}

// The text of the list at list that began as {} and had names added in
// turn: in a namespace that the game loads, other than minecraft, each
// sound is written NS:NAME (every sound file of the pack stands in its
// list's own folder sounds).
std::string listwith(const std::string &list, const std::vector<std::string> &names)
{
    const std::string prefix = list == ns ? "ns:" : list == "pack/assets/other/" ? "other:" : "";
    std::string text = "{}";
    for (const std::string &name : names)
        text = block(name, text != "{}", prefix + name) + text.substr(1);
    return lineends(text);
}

// The ways a path may be given: as it stands from the folder the program
// starts in, in full, and on Windows in full with a drive and backslashes.
std::vector<std::string> forms()
{
    std::vector<std::string> all = {"as given", "in full"};
    if (onwindows())
        all.push_back("as Windows writes it");
    return all;
}

std::string inform(const std::string &form, const scratch &folder, const std::string &path)
{
    if (form == "as given")
        return path;
    std::string full = folder.path(path);
    if (form == "in full")
        return full;
    std::string windows = "Z:" + full;
    for (char &c : windows)
        if (c == '/')
            c = '\\';
    return windows;
}

// The full path of path in folder, as the program tells a folder's: on
// Windows with the drive.
std::string infull(const scratch &folder, const std::string &path)
{
    std::string full = std::filesystem::canonical(folder.dir).string() + "/" + path;
    return onwindows() ? "Z:" + full : full;
}

// The first line of the done message, for one of several files; the
// reminder after them; and the line of counts after files given at once,
// names those not added.
std::string addedline(const std::string &name, const std::string &list = "sounds.json")
{
    return "All done! " + name + " is now added into " + list + "\n";
}
const std::string remind = "Remember to refresh your Resource pack to use it.\n";
// After a file refused for its name: the name it could have.
std::string renameit(const std::string &name)
{
    return "Rename it " + name + ", then drop it again.\n";
}
std::string givenline(int added, int present, int other, const std::string &names = "",
                      const std::string &list = "sounds.json")
{
    return "Files given: " + std::to_string(added) + " added, " + std::to_string(present)
         + " already in " + list + ", " + std::to_string(other) + " not added"
         + (names.empty() ? "" : ": " + names) + ".\n";
}

// Each argument's outcome, with @ standing for the argument as given, or
// @N for argument N; the files of one list go in at the first of them.
struct filecase {
    const char *label;
    std::vector<std::string> args;
    std::vector<std::string> said;
    int status;
    std::vector<std::pair<std::string, std::vector<std::string>>> added; // list, names
};

TEST(Arguments, EachFileGoesToTheListBesideTheFolderSoundsAboveIt)
{
    const std::vector<filecase> cases = {
        // The done message names the list: it is not the working folder's.
        {"one file", {ns + "sounds/mob/fox/yip.ogg"}, {done("mob/fox/yip", nslist)}, 0,
         {{ns, {"mob/fox/yip"}}}},
        {"files in several namespaces",
         {ns + "sounds/bell.ogg", "pack/assets/other/sounds/step.ogg", ns + "sounds/mob/fox/yip.ogg"},
         {addedline("bell", ns + "sounds.json") + addedline("mob/fox/yip", ns + "sounds.json")
              + remind + givenline(2, 0, 0, "", ns + "sounds.json"),
          done("step", "pack/assets/other/sounds.json"), ""}, 0,
         {{ns, {"mob/fox/yip", "bell"}}, {"pack/assets/other/", {"step"}}}},
        // The namespace's own list, not one inside its folder sounds.
        {"a list inside another's sounds folder, and one refused",
         {"pack/assets/other/sounds/loud/sounds/boom.ogg", ns + "sounds/Roar.ogg",
          "pack/assets/other/sounds/step.ogg"},
         {addedline("loud/sounds/boom", "pack/assets/other/sounds.json")
              + addedline("step", "pack/assets/other/sounds.json") + remind
              + givenline(2, 0, 0, "", "pack/assets/other/sounds.json"),
          quoted("Roar", badchars) + dropagain, ""}, 2,
         {{"pack/assets/other/", {"step", "loud/sounds/boom"}}}},
        {"a folder sounds inside sounds, without a list beside it",
         {ns + "sounds/ambient/sounds/drip.ogg"}, {done("ambient/sounds/drip", nslist)}, 0,
         {{ns, {"ambient/sounds/drip"}}}},
        // The namespace's own folder sounds, even where a nearer one has a
        // list beside it.
        {"a folder sounds with a list inside the namespace's",
         {"pack/assets/other/sounds/loud/sounds/boom.ogg"},
         {done("loud/sounds/boom", "pack/assets/other/sounds.json")}, 0,
         {{"pack/assets/other/", {"loud/sounds/boom"}}}},
        // The game loads no namespace with a capital or a byte past ASCII.
        {"a folder named in UTF-8", {glock + "sounds/ding.ogg"},
         {done("ding", glock + "sounds.json") + badspace("gl\xC3\xB6" "ck")}, 3, {{glock, {"ding"}}}},
        {"a name given twice", {ns + "sounds/bell.ogg", ns + "sounds/bell.ogg"},
         {addedline("bell", nslist) + remind + givenline(1, 1, 0, "", nslist), ""}, 0,
         {{ns, {"bell"}}}},
        {"a capital in the file's name", {ns + "sounds/Roar.ogg", ns + "sounds/bell.ogg"},
         {quoted("Roar", badchars) + dropagain + addedline("bell", nslist) + remind
              + givenline(1, 0, 1, "@0", nslist), ""}, 2, {{ns, {"bell"}}}},
        // Where the file's name could be one, it is named.
        {".OGG", {ns + "sounds/horn.OGG"}, {notsoundfile("@") + renameit("horn.ogg")}, 2, {}},
        {"not an .ogg file", {ns + "sounds/notes.txt"}, {notogg("@")}, 2, {}},
        {"a WAV file in a folder under sounds", {ns + "sounds/mob/click.wav", ns + "sounds/bell.ogg"},
         {notogg("@"), done("bell", nslist)}, 2, {{ns, {"bell"}}}},
        {"a WAV file outside any folder sounds", {"outside/click.wav"}, {notsoundfile("@")}, 2, {}},
        {"outside any folder sounds", {"outside/x.ogg", ns + "sounds/bell.ogg"},
         {notsoundfile("@"), done("bell", nslist)}, 2, {{ns, {"bell"}}}},
        {"nothing there", {ns + "sounds/gone.ogg"}, {nofile("@")}, 2, {}},
        {"nothing there, nor its folder", {"pack/nowhere/sounds/x.ogg"}, {nofile("@")}, 2, {}},
        {"a folder among several", {ns, ns + "sounds/bell.ogg"},
         {notsoundfile("@"), done("bell", nslist)}, 2, {{ns, {"bell"}}}},
        {"a list among several", {ns + "sounds.json", ns + "sounds/bell.ogg"},
         {notsoundfile("@"), done("bell", nslist)}, 2, {{ns, {"bell"}}}},
        {"a folder sounds without a list beside it", {"loose/sounds/x.ogg"},
         {nolist("#loose", "@")}, 2, {}},
        // Windows names a device so, in any folder and with any extension:
        // it is no folder to work in.
        {"a device's name alone", {"nul"}, {onwindows() ? notsoundfile("@") : nofile("@")}, 2, {}},
        {"a device's name as a sound file alone", {ns + "sounds/com1.ogg"},
         {onwindows() ? devicefile("com1.ogg") : nofile("@")}, 2, {}},
        {"device names as sound files", {ns + "sounds/aux.ogg", ns + "sounds/CON.ogg"},
         {onwindows() ? devicefile("aux.ogg") : nofile("@"),
          onwindows() ? devicefile("CON.ogg") : nofile("@")}, 2, {}},
    };
    for (const filecase &c : cases) {
        for (const std::string &form : forms()) {
            SCOPED_TRACE(std::string(c.label) + ", " + form);
            scratch folder;
            makepack(folder);
            runoptions options;
            std::string want;
            for (size_t i = 0; i < c.args.size(); i++) {
                std::string arg = inform(form, folder, c.args[i]);
                options.arguments.push_back(arg);
                std::string said = c.said[i];
                for (size_t k = 0; k < c.args.size(); k++) {
                    size_t at = said.find("@" + std::to_string(k));
                    if (at != std::string::npos)
                        said.replace(at, 2, inform(form, folder, c.args[k]));
                }
                size_t at = said.find('@');
                if (at != std::string::npos)
                    said.replace(at, 1, arg);
                // # stands for the scratch folder in full, as the program
                // tells it.
                at = said.find('#');
                if (at != std::string::npos)
                    said.replace(at, 1, infull(folder, ""));
                want += said;
            }
            outcome got = runtool(folder.dir, "", options);
            EXPECT_EQ(got.out, lineends(want));
            EXPECT_EQ(got.status, c.status);
            for (const std::string &list : lists) {
                std::vector<std::string> names;
                for (const auto &added : c.added)
                    if (added.first == list)
                        names = added.second;
                EXPECT_TRUE(same(readfile(folder.path(list + "sounds.json")), listwith(list, names)))
                    << list;
            }
            EXPECT_FALSE(exists(folder.path("loose/sounds.json")));
        }
    }
}

TEST(Arguments, AFileIsAddedToTheListOfItsOwnPackOrRefused)
{
    // Packs kept in a folder named sounds, beside a list of its own: a
    // file's list is its namespace's, beside assets/NS/sounds; a folder
    // sounds above a pack's top is never taken. Where the list is missing,
    // the folder looked in is named.
    const std::string top = "sounds/mc/newpack/";
    const struct {
        const char *label;
        std::string arg;
        std::string list; // where bell is added, if anywhere
        std::string said; // @ the argument, # the scratch folder in full
    } cases[] = {
        {"a namespace's file", top + "assets/ns/sounds/bell.ogg", top + "assets/ns/",
         done("bell", top + "assets/ns/sounds.json")},
        {"a namespace's file, its list missing", top + "assets/gone/sounds/bell.ogg", "",
         nolist("#" + top + "assets/gone", "@")},
        {"a file under a folder sounds of the pack's top, its list missing",
         top + "sounds/bell.ogg", "", nolist("#" + top.substr(0, top.size() - 1), "@")},
        {"a file under a folder of the pack's top", top + "extra/bell.ogg", "",
         notsoundfile("@")},
    };
    for (const auto &c : cases) {
        for (const std::string &form : forms()) {
            SCOPED_TRACE(std::string(c.label) + ", " + form);
            scratch folder;
            std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
            std::filesystem::create_directories(folder.path(top + "assets/ns"));
            writefile(folder.path("sounds.json"), "{}");
            writefile(folder.path(top + "pack.mcmeta"), "{}");
            writefile(folder.path(top + "assets/ns/sounds.json"), "{}");
            for (const char *file : {"assets/ns/sounds/bell.ogg", "assets/gone/sounds/bell.ogg",
                                             "sounds/bell.ogg", "extra/bell.ogg"}) {
                std::filesystem::create_directories(
                    std::filesystem::path(folder.path(top + file)).parent_path());
                writefile(folder.path(top + file), mono);
            }
            runoptions options;
            std::string arg = inform(form, folder, c.arg);
            options.arguments = {arg};
            std::string want = c.said;
            for (size_t at; (at = want.find('@')) != std::string::npos;)
                want.replace(at, 1, arg);
            for (size_t at; (at = want.find('#')) != std::string::npos;)
                want.replace(at, 1, infull(folder, ""));
            outcome got = runtool(folder.dir, "", options);
            EXPECT_EQ(got.out, lineends(want));
            EXPECT_EQ(got.status, c.list.empty() ? 2 : 0);
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")), "{}"));
            EXPECT_FALSE(exists(folder.path("sounds.backup")));
            EXPECT_TRUE(same(readfile(folder.path(top + "assets/ns/sounds.json")),
                             c.list.empty() ? "{}" : lineends(block("bell", false, "ns:bell") + "}")));
        }
    }
}

TEST(Arguments, OnWindowsEachFolderIsTakenByItsOwnName)
{
    // Windows finds a file whatever the letters of its path, and by a
    // folder's short 8.3 name: the folders' own names tell the list, the
    // namespace and the name.
    if (!onwindows())
        GTEST_SKIP() << "folders found in other letters, and short names, are Windows'";
    scratch folder;
    makepack(folder);
    const std::string longer = "pack/assets/longnamespace1/";
    std::filesystem::create_directories(folder.path(longer + "sounds"));
    writefile(folder.path(longer + "sounds.json"), "{}");
    writefile(folder.path(longer + "sounds/bell.ogg"),
              readfile(std::string(SOUNDFILES) + "/mono.ogg"));
    runoptions ask;
    ask.program = "winepath";
    ask.arguments = {"-s", inform("as Windows writes it", folder, longer + "sounds")};
    std::string shortname = runtool(folder.dir, "", ask).out;
    while (!shortname.empty() && (shortname.back() == '\n' || shortname.back() == '\r'))
        shortname.pop_back();
    ASSERT_EQ(shortname.find("longnamespace1"), std::string::npos) << shortname;
    runoptions options;
    options.arguments = {ns + "SOUNDS/bell.ogg", "PACK/ASSETS/NS/sounds/MOB/FOX/YIP.OGG",
                         ns + "sounds/roar.ogg", shortname + "\\bell.ogg"};
    outcome got = runtool(folder.dir, "", options);
    // The three files of ns go in together, at the first of them.
    EXPECT_EQ(got.out, lineends(quoted("Roar", badchars) + dropagain
                                + addedline("bell", ns + "sounds.json")
                                + addedline("mob/fox/yip", ns + "sounds.json") + remind
                                + givenline(2, 0, 1, ns + "sounds/roar.ogg", ns + "sounds.json")
                                + done("bell", longer + "sounds.json")));
    EXPECT_EQ(got.status, 2);
    EXPECT_TRUE(same(readfile(folder.path(ns + "sounds.json")),
                     listwith(ns, {"mob/fox/yip", "bell"})));
    EXPECT_TRUE(same(readfile(folder.path(longer + "sounds.json")),
                     lineends(block("bell", false, "longnamespace1:bell") + "}")));
}

TEST(Arguments, ADotDotIsTakenAsTheSystemTakesIt)
{
    // Through a link, .. leads above the folder the link leads to; from a
    // working folder reached through a link, above that folder itself.
    // Windows takes .. off a path's text; under Wine, whose folders are
    // Unix folders, the Windows program takes it as the system does. But
    // a file whose list that leads to is not under the folder the path
    // names before sounds, the pack pointed at, is refused.
    scratch folder;
    std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    for (std::string pack : {"packA/assets/a/", "packB/assets/b/", "real/pk/assets/ns/", "elsewhere/"}) {
        std::filesystem::create_directories(folder.path(pack + "sounds/sub"));
        writefile(folder.path(pack + "sounds.json"), "{}");
        writefile(folder.path(pack + "sounds/bell.ogg"), mono);
    }
    writefile(folder.path("packA/assets/a/sounds/sub/horn.ogg"), mono);
    // A link into another pack's folder sounds, one out of every pack, and
    // one inside the pack.
    std::filesystem::create_directory_symlink(folder.path("packB/assets/b/sounds/sub"),
                                              folder.path("packA/assets/a/sounds/lnk"));
    std::filesystem::create_directory_symlink(folder.path("elsewhere/sounds/sub"),
                                              folder.path("packA/assets/a/sounds/out"));
    std::filesystem::create_directories(folder.path("elsewhere/sub"));
    std::filesystem::create_directory_symlink(folder.path("elsewhere/sub"),
                                              folder.path("packA/assets/a/sounds/away"));
    std::filesystem::create_directory_symlink(folder.path("packA/assets/a/sounds/sub"),
                                              folder.path("packA/assets/a/sounds/in"));
    std::filesystem::create_directories(folder.path("real/work"));
    std::filesystem::create_directory_symlink(folder.path("real/work"), folder.path("work"));
    const std::string outside = " outside the folder it names before sounds (a link before a .. "
                                "leads elsewhere). Give the file's own path. Nothing was added.\n";
    runoptions options;
    outcome got;
    // Added by the first way of giving the path, there already for the
    // others.
    for (const std::string &form : forms()) {
        SCOPED_TRACE(form);
        const struct {
            std::string path;
            std::string said; // @ the argument, # the scratch folder in full
        } cases[] = {
            {"packA/assets/a/sounds/lnk/../bell.ogg",
             "@ leads to the list #packB/assets/b/sounds.json," + outside},
            {"packA/assets/a/sounds/away/../sounds/bell.ogg",
             "@ leads to the list #elsewhere/sounds.json," + outside},
            {"packA/assets/a/sounds/out/../bell.ogg",
             "@ leads to the list #elsewhere/sounds.json," + outside},
            {"packA/assets/a/sounds/in/../sub/horn.ogg",
             form == forms()[0] ? done("sub/horn", "packA/assets/a/sounds.json")
                                : "sub/horn is already in packA/assets/a/sounds.json. Nothing was "
                                  "added.\n"},
        };
        for (const auto &c : cases) {
            std::string arg = inform(form, folder, c.path);
            options.arguments = {arg};
            got = runtool(folder.dir, "", options);
            std::string want = c.said;
            for (size_t at; (at = want.find('@')) != std::string::npos;)
                want.replace(at, 1, arg);
            for (size_t at; (at = want.find('#')) != std::string::npos;)
                want.replace(at, 1, infull(folder, ""));
            EXPECT_EQ(got.out, lineends(want));
        }
    }
    EXPECT_TRUE(same(readfile(folder.path("packA/assets/a/sounds.json")),
                     lineends(block("sub/horn", false, "a:sub/horn") + "}")));
    EXPECT_TRUE(same(readfile(folder.path("packB/assets/b/sounds.json")), "{}"));
    EXPECT_TRUE(same(readfile(folder.path("elsewhere/sounds.json")), "{}"));
    EXPECT_FALSE(exists(folder.path("elsewhere/sounds.backup")));
    options.arguments = {"../pk/assets/ns/sounds/bell.ogg"};
    got = runtool(folder.path("work"), "", options);
    // Named from the working folder as the system has it.
    EXPECT_EQ(got.out, lineends(done("bell", "../pk/assets/ns/sounds.json")));
    EXPECT_TRUE(same(readfile(folder.path("real/pk/assets/ns/sounds.json")),
                     lineends(block("bell", false, "ns:bell") + "}")));
}

TEST(Arguments, FilesForSeveralListsNameEachListButTheWorkingFoldersOwn)
{
    // From the list's own folder, and from its folder sounds: the path
    // leads there from the working folder.
    const struct {
        std::string dir;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {ns, {"sounds/bell.ogg", "../other/sounds/step.ogg", "sounds/mob/fox/yip.ogg"},
         addedline("bell") + addedline("mob/fox/yip") + remind + givenline(2, 0, 0)
             + done("step", "../other/sounds.json")},
        {ns + "sounds/mob", {"fox/yip.ogg", "../../../other/sounds/step.ogg"},
         done("mob/fox/yip", "../../sounds.json") + done("step", "../../../other/sounds.json")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dir);
        scratch folder;
        makepack(folder);
        runoptions options;
        options.arguments = c.args;
        outcome got = runtool(folder.path(c.dir), "", options);
        EXPECT_EQ(got.out, lineends(c.out));
        EXPECT_EQ(got.status, 0);
    }
}

TEST(Arguments, EveryPathIsTakenFromTheFolderTheProgramStartedIn)
{
    // Each file is added in its list's folder: the next one's path is
    // still taken from where the program started. A name is shown safely.
    scratch folder;
    makepack(folder);
    writefile(folder.path(ns + "sounds/mob/a\xE2\x80\xAE" "txt.ogg"), "");
    runoptions options;
    options.arguments = {"fox/yip.ogg", "../bell.ogg", "fox/yip.ogg", "a\xE2\x80\xAE" "txt.ogg",
                         "a\xE2\x80\xAE" "gone.ogg"};
    outcome got = runtool(folder.path(ns + "sounds/mob"), "", options);
    // The list is named from the folder the program started in.
    const std::string up = "../../sounds.json";
    EXPECT_EQ(got.out, lineends(quoted("mob/a\\u202etxt", badchars)
                                + renameit("mob/a_txt.ogg under sounds") + addedline("bell", up)
                                + addedline("mob/fox/yip", up) + remind
                                + givenline(2, 1, 1, "a\\u202etxt.ogg", up)
                                + nofile("a\\u202egone.ogg")));
    EXPECT_EQ(got.status, 2);
    EXPECT_TRUE(same(readfile(folder.path(ns + "sounds.json")), listwith(ns, {"mob/fox/yip", "bell"})));
}

// The line after the files of a folder of sounds, FOLDER as given, with
// the names of those not added.
std::string droppedline(const std::string &folder, int added, int present, int other,
                        const std::string &names = "", const std::string &list = "sounds.json")
{
    return folder + ": " + std::to_string(added) + " added, " + std::to_string(present)
         + " already in " + list + ", " + std::to_string(other) + " not added"
         + (names.empty() ? "" : ": " + names) + ".\n";
}

TEST(Arguments, AFolderOfSoundsHasEachOggFileAddedInNameOrder)
{
    for (const std::string &form : forms()) {
        SCOPED_TRACE(form);
        scratch folder;
        makepack(folder);
        // A folder inside sounds, then the folder sounds itself: the name
        // already in is passed over, a refused one gets its line.
        runoptions options;
        std::string mob = inform(form, folder, ns + "sounds/mob");
        options.arguments = {mob};
        outcome got = runtool(folder.dir, "", options);
        // The WAV file beside the sounds is counted, not added.
        const std::string wav = "1 file not in Ogg Vorbis was passed over: convert it to .ogg: "
                                "click.wav.\n";
        EXPECT_EQ(got.out, lineends(done("mob/fox/yip", nslist)
                                    + droppedline(mob, 1, 0, 0, "", nslist) + wav));
        EXPECT_EQ(got.status, 0);
        // A link to a folder is not walked: one to the folder itself, one
        // out of the pack. A file in other letters is told, not added.
        std::filesystem::create_directory_symlink(".", folder.path(ns + "sounds/loop"));
        std::filesystem::create_directory_symlink(folder.path("outside"),
                                                  folder.path(ns + "sounds/out"));
        std::string sounds = inform(form, folder, ns + "sounds");
        std::string separator = sounds.find('\\') != std::string::npos ? "\\" : "/";
        options.arguments = {sounds};
        got = runtool(folder.dir, "", options);
        const std::string horn = sounds + separator + "horn.OGG";
        EXPECT_EQ(got.out, lineends(quoted("Roar", badchars) + dropagain
                                    + horn + " is not a sound file in a folder named sounds "
                                      "(NAME.ogg, ending in .ogg exactly). Nothing was added.\n"
                                    + renameit("horn.ogg")
                                    + addedline("ambient/sounds/drip", nslist)
                                    + addedline("bell", nslist) + remind
                                    + droppedline(sounds, 2, 1, 2,
                                                  sounds + separator + "Roar.ogg and " + horn,
                                                  nslist)
                                    + wav));
        EXPECT_EQ(got.status, 2);
        EXPECT_TRUE(same(readfile(folder.path(ns + "sounds.json")),
                         listwith(ns, {"mob/fox/yip", "bell", "ambient/sounds/drip"})));
        // Beside other arguments too; each file goes to its namespace's
        // list, which each done message names, as the files of a folder
        // may go into any.
        options.arguments = {inform(form, folder, "pack/assets/other/sounds/step.ogg"),
                             inform(form, folder, "pack/assets/other/sounds/loud/sounds")};
        got = runtool(folder.dir, "", options);
        const std::string other = "pack/assets/other/sounds.json";
        EXPECT_EQ(got.out, lineends(done("step", other) + done("loud/sounds/boom", other)
                                    + droppedline(options.arguments[1], 1, 0, 0, "", other)));
        EXPECT_EQ(got.status, 0);
        EXPECT_TRUE(same(readfile(folder.path("pack/assets/other/sounds.json")),
                         listwith("pack/assets/other/", {"step", "loud/sounds/boom"})));
    }
}

TEST(Arguments, AFolderOfSoundsIsWalkedAsFarDownAsANameCanGo)
{
    // A file 34 folders down (a name of 72 bytes), one 49 folders down (99
    // bytes): added. The folder 50 down, where no name fits, is named.
    std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    auto down = [](const std::string &folder, int count) {
        std::string path;
        for (int i = 0; i < count; i++)
            path += folder + "/";
        return path;
    };
    const std::string d34 = down("d", 34) + "long", e49 = down("e", 49) + "x";
    for (const std::string &form : forms()) {
        SCOPED_TRACE(form);
        scratch folder;
        std::filesystem::create_directories(folder.path(ns + "sounds/" + down("e", 50)));
        std::filesystem::create_directories(folder.path(ns + "sounds/" + down("d", 34)));
        writefile(folder.path(ns + "sounds.json"), "{}");
        for (const std::string &file : {d34, e49, down("e", 50) + "y"})
            writefile(folder.path(ns + "sounds/" + file + ".ogg"), mono);
        runoptions options;
        std::string sounds = inform(form, folder, ns + "sounds");
        std::string separator = sounds.find('\\') != std::string::npos ? "\\" : "/";
        std::string fifty = down("e", 50);
        for (char &c : fifty)
            c = c == '/' ? separator[0] : c;
        options.arguments = {sounds};
        outcome got = runtool(folder.dir, "", options);
        const std::string fiftyfolder = sounds + separator + fifty;
        EXPECT_EQ(got.out, lineends(fiftyfolder
                                    + " is too far down: a sound's name, with its folders under "
                                      "sounds, may be at most 99 characters. Move its sounds up. "
                                      "Nothing in it was added.\n"
                                    + addedline(d34, nslist) + addedline(e49, nslist) + remind
                                    + droppedline(sounds, 2, 0, 1, fiftyfolder, nslist)));
        EXPECT_EQ(got.status, 2);
        EXPECT_TRUE(same(readfile(folder.path(ns + "sounds.json")), listwith(ns, {e49, d34})));
    }
}

TEST(Arguments, AFileOfADroppedFolderThatIsNotAddedGetsItsOwnReason)
{
    // Windows opens a device for aux.ogg and the like, in any folder; a
    // FIFO is no sound file anywhere. Each gets the line it gets given
    // alone. Natively the device names are files like any; under Wine a
    // FIFO is left to the native run.
    std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    const std::vector<std::string> devices = {"aux", "com1", "con", "nul"};
    for (const std::string &form : forms()) {
        SCOPED_TRACE(form);
        scratch folder;
        std::filesystem::create_directories(folder.path(ns + "sounds"));
        writefile(folder.path(ns + "sounds.json"), "{}");
        for (const std::string &device : devices)
            writefile(folder.path(ns + "sounds/" + device + ".ogg"), mono);
        if (!onwindows()) {
            ASSERT_EQ(mkfifo(folder.path(ns + "sounds/x.ogg").c_str(), 0644), 0);
        }
        std::string sounds = inform(form, folder, ns + "sounds");
        std::string separator = sounds.find('\\') != std::string::npos ? "\\" : "/";
        const std::string notfile = " is not a regular file (a FIFO, a device, or a link that "
                                    "leads nowhere): give the sound file itself. Nothing was "
                                    "added.\n";
        // The lines of those not added as they come; then those added, in
        // one insertion.
        std::string want, names, after;
        std::vector<std::string> added;
        for (const std::string &device : devices) {
            if (onwindows()) {
                want += devicefile(device + ".ogg");
                names += (names.empty() ? "" : device == "nul" ? " and " : ", ") + sounds
                       + separator + device + ".ogg";
            } else {
                // Natively added, with the warning that Windows could not
                // unpack it.
                want += "Warning: " + device + " is a name that Windows takes for a device: no "
                        "file or folder so named can be unpacked there. Rename it in the pack "
                        "and in sounds.json.\n";
                after += addedline(device, nslist);
                added.insert(added.begin(), device);
            }
        }
        if (!onwindows()) {
            want += sounds + separator + "x.ogg" + notfile;
            names = sounds + separator + "x.ogg";
            after += remind;
        }
        runoptions options;
        options.arguments = {sounds};
        outcome got = runtool(folder.dir, "", options);
        // Where no file is held, no list is known to name.
        EXPECT_EQ(got.out, lineends(want + after + droppedline(sounds, onwindows() ? 0 : 4, 0,
                                                              onwindows() ? 4 : 1, names,
                                                              onwindows() ? "sounds.json"
                                                                          : nslist)));
        EXPECT_EQ(got.status, 2);
        EXPECT_TRUE(same(readfile(folder.path(ns + "sounds.json")), listwith(ns, added)));
        // The FIFO given alone.
        if (onwindows())
            continue;
        std::string fifo = inform(form, folder, ns + "sounds/x.ogg");
        options.arguments = {fifo};
        got = runtool(folder.dir, "", options);
        EXPECT_EQ(got.out, lineends(fifo + notfile));
        EXPECT_EQ(got.status, 2);
    }
}

TEST(Arguments, AFolderOfSoundsTellsItsLongFilesAndNamesWindowsTakesForDevices)
{
    // Told at each file's look, before the files go in: the note that a
    // long one is better streamed; natively, the warning where a part of a
    // name is one that Windows takes for a device, which the Windows
    // program never takes as a name.
    scratch folder;
    std::filesystem::create_directories(folder.path(ns + "sounds/music"));
    writefile(folder.path(ns + "sounds.json"), "{}");
    writefile(folder.path(ns + "sounds/music/theme.ogg"),
              readfile(std::string(SOUNDFILES) + "/long.ogg"));
    if (!onwindows()) {
        std::filesystem::create_directories(folder.path(ns + "sounds/aux"));
        writefile(folder.path(ns + "sounds/aux/x.ogg"),
                  readfile(std::string(SOUNDFILES) + "/mono.ogg"));
    }
    runoptions options;
    options.arguments = {ns + "sounds"};
    outcome got = runtool(folder.dir, "", options);
    const std::string device = "Warning: aux/x holds aux, which Windows takes for a device: no "
                               "file or folder so named can be unpacked there. Rename it in the "
                               "pack and in sounds.json.\n";
    const std::string note = "Note: sounds/music/theme.ogg is 12 seconds long: for music or "
                             "ambience, write its sound as {\"name\": \"ns:music/theme\", "
                             "\"stream\": true}, so that the game reads it piece by piece as it "
                             "plays.\n";
    if (onwindows())
        EXPECT_EQ(got.out, lineends(note + addedline("music/theme", nslist) + remind
                                    + droppedline(ns + "sounds", 1, 0, 0, "", nslist)));
    else
        EXPECT_EQ(got.out, device + note + addedline("aux/x", nslist)
                               + addedline("music/theme", nslist) + remind
                               + droppedline(ns + "sounds", 2, 0, 0, "", nslist));
    EXPECT_EQ(got.status, onwindows() ? 0 : 3);
}

TEST(Arguments, APacksFolderWithOneListHasThePromptRunBesideIt)
{
    std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    for (const std::string &form : forms()) {
        for (const std::string &given : {std::string("solo"), std::string("solo/assets")}) {
            SCOPED_TRACE(given + ", " + form);
            scratch folder;
            std::filesystem::create_directories(folder.path("solo/assets/mine/sounds"));
            std::filesystem::create_directories(folder.path("solo/assets/minecraft/sounds"));
            writefile(folder.path("solo/pack.mcmeta"), "{}");
            writefile(folder.path("solo/assets/mine/sounds.json"), "{}");
            writefile(folder.path("solo/assets/mine/sounds/bell.ogg"), mono);
            runoptions options;
            options.arguments = {inform(form, folder, given)};
            outcome got = runtool(folder.dir, "bell\n", options);
            std::string path = given == "solo" ? "assets/mine/sounds.json" : "mine/sounds.json";
            EXPECT_EQ(got.out, lineends("Note: the list is " + path + ".\n") + session({done("bell")}));
            EXPECT_EQ(got.status, 0);
            EXPECT_TRUE(same(readfile(folder.path("solo/assets/mine/sounds.json")),
                             lineends(block("bell", false, "mine:bell") + "}")));
        }
    }
}

TEST(Arguments, APacksFolderWithSeveralListsNamesThemAndWritesNothing)
{
    for (const std::string &form : forms()) {
        SCOPED_TRACE(form);
        scratch folder;
        makepack(folder);
        runoptions options;
        options.arguments = {inform(form, folder, "pack")};
        outcome got = runtool(folder.dir, "bell\n", options);
        EXPECT_EQ(got.out, lineends(options.arguments[0] + " holds 3 lists: assets/gl\xC3\xB6"
                                    "ck/sounds.json, assets/ns/sounds.json and "
                                    "assets/other/sounds.json. Give the folder of one of them. "
                                    "Nothing was added.\n"));
        EXPECT_EQ(got.status, 2);
        for (const std::string &list : lists)
            EXPECT_TRUE(same(readfile(folder.path(list + "sounds.json")), listwith(list, {})));
    }
}

TEST(Arguments, AFolderOrItsListAloneIsWorkedInWithThePrompt)
{
    const struct {
        const char *label;
        std::string arg;
        std::string said; // the outcome of bell
        std::string list; // where bell is added, if anywhere
    } cases[] = {
        {"a namespace's folder", ns, done("bell"), ns},
        {"its list", ns + "sounds.json", done("bell"), ns},
        {"a folder named in UTF-8", glock, done("bell") + notinpack("bell") + badspace("gl\xC3\xB6" "ck"),
         glock},
        {"a folder sounds without a list beside it", "loose", notfound + fresh, ""},
    };
    for (const auto &c : cases) {
        for (const std::string &form : forms()) {
            SCOPED_TRACE(std::string(c.label) + ", " + form);
            scratch folder;
            makepack(folder);
            runoptions options;
            options.arguments = {inform(form, folder, c.arg)};
            outcome got = runtool(folder.dir, "bell\n", options);
            EXPECT_EQ(got.out, session({c.said}));
            EXPECT_EQ(got.status, c.list.empty() ? 2 : c.list == glock ? 3 : 0);
            for (const std::string &list : lists)
                EXPECT_TRUE(same(readfile(folder.path(list + "sounds.json")),
                                 listwith(list, list == c.list ? std::vector<std::string>{"bell"}
                                                               : std::vector<std::string>{})));
        }
    }
}

TEST(Arguments, OptionsAreDoneAndAnyOtherIsRefusedWithTheUsage)
{
    const std::string bell = ns + "sounds/bell.ogg";
    const std::string version = std::string("addsound ") + ADDSOUND_VERSION + "\n";
    const struct {
        const char *label;
        std::vector<std::string> args;
        std::string out, errors;
        int status;
    } cases[] = {
        {"--help", {"--help"}, usage, "", 0},
        {"-h", {"-h"}, usage, "", 0},
        {"--help before a file", {"--help", bell}, usage, "", 0},
        {"--version", {"--version"}, version, "", 0},
        {"an option not known", {"-x"}, "", unknown("-x") + usage, 2},
        {"--help in capitals", {"--Help"}, "", unknown("--Help") + usage, 2},
        {"- alone", {"-"}, "", unknown("-") + usage, 2},
        {"an option not known after a file", {bell, "--nope"}, "", unknown("--nope") + usage, 2},
        {"an option not known beside --help", {"--help", "-x"}, "", unknown("-x") + usage, 2},
        {"the first of two not known", {"-y", "-x"}, "", unknown("-y") + usage, 2},
        // Windows' own programs take /? for help; elsewhere it is a path.
        {"/?", {"/?"}, onwindows() ? usage : nofile("/?"), "", onwindows() ? 0 : 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        makepack(folder);
        runoptions options;
        options.arguments = c.args;
        options.errors = folder.path("errors");
        outcome got = runtool(folder.dir, "bell\n", options);
        EXPECT_EQ(got.out, lineends(c.out));
        EXPECT_EQ(readfile(folder.path("errors")), lineends(c.errors));
        EXPECT_EQ(got.status, c.status);
        EXPECT_TRUE(same(readfile(folder.path(ns + "sounds.json")), "{}"));
    }
}

TEST(Arguments, AConsoleThatCannotBeWrittenEndsTheFilesWithStatus1)
{
    scratch folder;
    makepack(folder);
    runoptions options;
    options.arguments = {ns + "sounds/bell.ogg", "pack/assets/other/sounds/step.ogg"};
    options.closedoutput = true;
    outcome got = runtool(folder.dir, "", options);
    EXPECT_EQ(got.status, 1);
    // The first list's file was added before its message failed; the
    // second list was not tried.
    EXPECT_TRUE(same(readfile(folder.path(ns + "sounds.json")), listwith(ns, {"bell"})));
    EXPECT_TRUE(same(readfile(folder.path("pack/assets/other/sounds.json")),
                     listwith("pack/assets/other/", {})));
}

TEST(Arguments, AWindowOpenedForTheProgramWaitsForEnterBeforeItCloses)
{
    // Under Wine the terminal is a console that the program alone uses, as
    // the window that Windows opens for files dropped on it: the messages
    // stay until Enter is pressed. Natively, and wherever the input is
    // piped (the other tests), nothing waits.
    scratch folder;
    makepack(folder);
    std::vector<keystrokes> steps;
    if (onwindows())
        steps.push_back({"Press Enter to close.", "\r"});
    outcome got = runterminal(folder.dir, steps, {ns + "sounds/bell.ogg", "outside/x.ogg"});
    EXPECT_NE(got.out.find(done("bell", nslist)), std::string::npos) << got.out;
    EXPECT_NE(got.out.find(notsoundfile("outside/x.ogg")), std::string::npos) << got.out;
    EXPECT_EQ(got.out.find("Press Enter to close.") != std::string::npos, onwindows()) << got.out;
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.signal, 0);
    EXPECT_TRUE(same(readfile(folder.path(ns + "sounds.json")), listwith(ns, {"bell"})));
}

} // namespace
