// End-to-end tests of drops: the files of a folder of sounds, or sound files
// given at once, go into each list in one insertion (one new sounds.backup,
// which holds the list as it was before the drop), variants of one name as
// one event; what the game would play nothing for is told and left out;
// then one reminder, the count that names what was not added, the other
// kinds of audio passed over, and the list's warnings with the lines it has
// after the drop. Nothing is left in the pack but the list and its backup.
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

// Makes the pack's sound files under folder/pack/assets.
void makesounds(const scratch &folder, const soundfiles &files)
{
    for (const auto &[path, kind] : files) {
        std::filesystem::path file = folder.path("pack/assets/" + path);
        std::filesystem::create_directories(file.parent_path());
        writefile(file.string(), kind.empty() ? "" : readfile(std::string(SOUNDFILES) + "/" + kind));
    }
}

// The names in a folder.
std::set<std::string> namesof(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The folder given to the program, from the list's folder dir: as given,
// in full, or in full as Windows writes it.
std::string givenas(const std::string &form, const std::string &dir, const std::string &path)
{
    if (form == "as given")
        return path;
    std::string full = std::filesystem::canonical(dir).string() + "/" + path;
    if (form == "in full")
        return full;
    std::string windows = "Z:" + full;
    for (char &c : windows)
        c = c == '/' ? '\\' : c;
    return windows;
}

std::vector<std::string> forms()
{
    std::vector<std::string> all = {"as given", "in full"};
    if (onwindows())
        all.push_back("as Windows writes it");
    return all;
}

TEST(Drops, AFolderOfVariantsGoesIntoItsListInOneInsertion)
{
    for (const std::string &form : forms()) {
        SCOPED_TRACE(form);
        scratch folder;
        makesounds(folder, dropfiles());
        const std::string dir = folder.path("pack/assets/mypack");
        writefile(dir + "/sounds.json", dropbefore);
        runoptions options;
        const std::string sounds = givenas(form, dir, "sounds");
        options.arguments = {sounds};
        // A file of the folder as a line names it: the folder as given, then
        // its path under it, with the folder's own separator.
        const std::string sep = sounds.find('\\') != std::string::npos ? "\\" : "/";
        auto file = [&](const std::string &path) {
            std::string shown = sounds + sep + path;
            for (char &c : shown)
                c = c == '/' && sep == "\\" ? '\\' : c;
            return shown;
        };
        const std::string loud = std::string(100, 'l');
        outcome got = runtool(dir, "", options);
        // The files in the order the folder is walked (byte order, a
        // folder where its name stands), each told as it comes; then each
        // entry, in natural order, the reminder, the count, the other audio.
        const std::string looked =
            notvorbisfile(file("flac.ogg"), "Ogg FLAC audio") + channelsfile(file("hum.ogg"), 6)
            + quoted(std::string(40, 'l') + "...", toolong)
            + notvorbisfile(file("mp3.ogg"), "MP3 audio") + emptyfile(file("none.ogg"))
            + notvorbisfile(file("quiet.ogg"), "Ogg Opus audio")
            + notvorbisfile(file("raw.ogg"), "WAV audio") + stereo("step/wood-2");
        const std::string notadded = file("flac.ogg") + ", " + file("hum.ogg") + ", "
                                   + file(loud + ".ogg") + ", " + file("mp3.ogg") + ", "
                                   + file("none.ogg") + ", " + file("quiet.ogg") + " and "
                                   + file("raw.ogg");
        const std::string other = otheraudio(3, "click.wav, theme.flac and theme.mp3");
        EXPECT_EQ(got.out, lineends(looked + addedinto("bell") + addedinto("bell1")
                                    + addedinto("bell2") + addedinto("mob/fox/bark", 3)
                                    + addedinto("mob/fox/yip") + addedinto("step/grass7")
                                    + addedinto("step/stone", 2) + addedinto("step/wood", 3)
                                    + remindonce + dropcount(sounds, 13, 1, 7, notadded) + other));
        EXPECT_EQ(got.status, 2);
        EXPECT_TRUE(same(readfile(dir + "/sounds.json"), lineends(dropafter())));
        // One insertion: the backup holds the list as it was before the drop.
        EXPECT_TRUE(same(readfile(dir + "/sounds.backup"), lineends(dropbefore.substr(1))));
        EXPECT_EQ(namesof(dir), std::set<std::string>({"sounds", "sounds.json", "sounds.backup"}));
        // Dropped again, every file that plays is in, events of variants
        // too: the count says so, and nothing is written.
        got = runtool(dir, "", options);
        EXPECT_EQ(got.out, lineends(looked + dropcount(sounds, 0, 14, 7, notadded) + other));
        EXPECT_TRUE(same(readfile(dir + "/sounds.json"), lineends(dropafter())));
        EXPECT_TRUE(same(readfile(dir + "/sounds.backup"), lineends(dropbefore.substr(1))));
    }
}

TEST(Drops, FilesGivenAtOnceGoIntoEachOfTheirListsInOneInsertion)
{
    // Files of two lists given in turn, one of them twice, and a path that
    // names nothing: each list takes its files at the first of them, in one
    // insertion, variants as one event; the done lines name the list where
    // it is not the working folder's own.
    scratch folder;
    makesounds(folder, {{"mypack/sounds/bell.ogg", mono},
                        {"mypack/sounds/mob/fox/yip.ogg", mono},
                        {"other/sounds/step1.ogg", mono},
                        {"other/sounds/step2.ogg", mono}});
    const std::string dir = folder.path("pack/assets/mypack");
    writefile(dir + "/sounds.json", "{}");
    writefile(folder.path("pack/assets/other/sounds.json"), "{\n}\n");
    runoptions options;
    options.arguments = {"../other/sounds/step2.ogg", "sounds/bell.ogg", "../other/sounds/step1.ogg",
                         "sounds/mob/fox/yip.ogg", "sounds/bell.ogg", "sounds/gone.ogg"};
    outcome got = runtool(dir, "", options);
    const std::string other = "../other/sounds.json";
    EXPECT_EQ(got.out, lineends(addedinto("step", 2, other) + remindonce
                                + "Files given: 2 added, 0 already in " + other + ", 0 not added.\n"
                                + addedinto("bell") + addedinto("mob/fox/yip") + remindonce
                                + "Files given: 2 added, 1 already in sounds.json, 0 not added.\n"
                                + nofile("sounds/gone.ogg")));
    EXPECT_EQ(got.status, 2);
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                     lineends(inserted({entrytext("bell", {"mypack:bell"}),
                                        entrytext("mob/fox/yip", {"mypack:mob/fox/yip"})}, "{}"))));
    EXPECT_TRUE(same(readfile(folder.path("pack/assets/other/sounds.json")),
                     lineends(inserted({entrytext("step", {"other:step1", "other:step2"})}, "{\n}\n"))));
    // One insertion each.
    EXPECT_EQ(readfile(dir + "/sounds.backup"), "}");
    EXPECT_EQ(readfile(folder.path("pack/assets/other/sounds.backup")), lineends("\n}\n"));
}

TEST(Drops, AVariantGivenTwiceGoesInOnce)
{
    // A file of variants given twice, by two paths, is one sound of their
    // event, and counted as in; a numbered file given twice alone is an
    // entry of its own, not an event of one file twice.
    scratch folder;
    makesounds(folder, {{"mypack/sounds/step1.ogg", mono},
                        {"mypack/sounds/step2.ogg", mono},
                        {"mypack/sounds/bark1.ogg", mono}});
    const std::string dir = folder.path("pack/assets/mypack");
    writefile(dir + "/sounds.json", "{}");
    runoptions options;
    options.arguments = {"sounds/step1.ogg", "sounds/step2.ogg", "sounds/./step1.ogg",
                         "sounds/bark1.ogg", "sounds/bark1.ogg"};
    outcome got = runtool(dir, "", options);
    EXPECT_EQ(got.out, lineends(addedinto("bark1") + addedinto("step", 2) + remindonce
                                + "Files given: 3 added, 2 already in sounds.json, 0 not added.\n"));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                     lineends(inserted({entrytext("bark1", {"mypack:bark1"}),
                                        entrytext("step", {"mypack:step1", "mypack:step2"})},
                                       "{}"))));
}

TEST(Drops, TheCountNamesTenNotAddedAndHowManyMore)
{
    // Files that play nothing alone: nothing is written, not even a backup.
    // Then one file that plays among them: it goes in.
    scratch folder;
    soundfiles files;
    for (int i = 1; i <= 12; i++)
        files.push_back({"mypack/sounds/e" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ogg", ""});
    makesounds(folder, files);
    const std::string dir = folder.path("pack/assets/mypack");
    writefile(dir + "/sounds.json", "{}");
    runoptions options;
    options.arguments = {"sounds"};
    std::string lines, names;
    for (int i = 1; i <= 12; i++) {
        std::string path = "sounds/e" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ogg";
        lines += emptyfile(path);
        if (i <= 10)
            names += (i > 1 ? ", " : "") + path;
    }
    outcome got = runtool(dir, "", options);
    EXPECT_EQ(got.out, lineends(lines + dropcount("sounds", 0, 0, 12, names + " and 2 more")));
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(readfile(dir + "/sounds.json"), "{}");
    EXPECT_FALSE(exists(dir + "/sounds.backup"));
    makesounds(folder, {{"mypack/sounds/f.ogg", mono}});
    got = runtool(dir, "", options);
    EXPECT_EQ(got.out, lineends(lines + addedinto("f") + remindonce
                                + dropcount("sounds", 1, 0, 12, names + " and 2 more")));
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                     lineends(inserted({entrytext("f", {"mypack:f"})}, "{}"))));
}

TEST(Drops, TheListsWarningsComeLastWithTheLinesOfTheListAfterTheDrop)
{
    // The entry "bad" stands on line 3; a drop of an entry of one sound (5
    // line feeds) and an event of two (6) moves it to line 14.
    scratch folder;
    makesounds(folder, {{"mypack/sounds/bell.ogg", mono}, {"mypack/sounds/x1.ogg", mono},
                        {"mypack/sounds/x2.ogg", mono}});
    const std::string dir = folder.path("pack/assets/mypack");
    const std::string before = "{\n  \"a\": {\"sounds\": [\"a\"]},\n  \"bad\": 5\n}\n";
    writefile(dir + "/sounds.json", before);
    runoptions options;
    options.arguments = {"sounds/x2.ogg", "sounds/x1.ogg", "sounds/bell.ogg"};
    outcome got = runtool(dir, "", options);
    EXPECT_EQ(got.out, lineends(addedinto("bell") + addedinto("x", 2) + remindonce
                                + "Files given: 3 added, 0 already in sounds.json, 0 not added.\n"
                                + notobject("bad", 14)));
    EXPECT_EQ(got.status, 3);
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                     lineends(inserted({entrytext("bell", {"mypack:bell"}),
                                        entrytext("x", {"mypack:x1", "mypack:x2"})}, before))));
}

TEST(Drops, AListThatRefusesTheDropCountsEveryFileNotAdded)
{
    scratch folder;
    makesounds(folder, {{"mypack/sounds/bell.ogg", mono}, {"mypack/sounds/x1.ogg", mono},
                        {"mypack/sounds/x2.ogg", mono}, {"mypack/sounds/raw.ogg", "wave.wav"}});
    const std::string dir = folder.path("pack/assets/mypack");
    const std::string cut = "{\"a\": {\"sounds\": [";
    writefile(dir + "/sounds.json", cut);
    runoptions options;
    options.arguments = {"sounds"};
    outcome got = runtool(dir, "", options);
    EXPECT_EQ(got.out, lineends(notvorbisfile("sounds/raw.ogg", "WAV audio") + badendalone
                                + dropcount("sounds", 0, 0, 4, "sounds/raw.ogg, bell, x1 and x2")));
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(readfile(dir + "/sounds.json"), cut);
    EXPECT_EQ(namesof(dir), std::set<std::string>({"sounds", "sounds.json"}));
}

TEST(Drops, AFolderOfSoundsWithNoListBesideItIsToldOnce)
{
    // Not each of its files as "not a sound file in a folder named sounds":
    // they are; the list is missing, which one line tells.
    scratch folder;
    makesounds(folder, {{"mypack/sounds/a.ogg", mono}, {"mypack/sounds/b.ogg", mono},
                        {"mypack/sounds/c.ogg", mono}});
    const std::string dir = folder.path("pack/assets/mypack");
    runoptions options;
    options.arguments = {"sounds"};
    outcome got = runtool(dir, "", options);
    std::string full = std::filesystem::canonical(dir).string();
    EXPECT_EQ(got.out, lineends(nolist(onwindows() ? "Z:" + full : full, "sounds/a.ogg")
                                + dropcount("sounds", 0, 0, 3,
                                            "sounds/a.ogg, sounds/b.ogg and sounds/c.ogg")));
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(namesof(dir), std::set<std::string>({"sounds"}));
}

TEST(Drops, ThousandsOfFilesGoInAtOnceAndLeaveNothingBehind)
{
    // Entries past what is held in memory (64 KiB of text) go through a
    // file of the program's own beside the list, gone once the drop is
    // done, natively as under Wine; the sound files are read and left as
    // they were.
    scratch folder;
    const std::string dir = folder.path("pack/assets/mypack");
    const std::string in = dir + "/sounds/a/long/way/down/to/the/sounds";
    std::filesystem::create_directories(in);
    const std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    // Under Wine each file takes tens of milliseconds to be found and
    // looked at: fewer there, as many bytes of entries as 64 KiB hold.
    const int count = onwindows() ? 400 : 3000;
    const std::string longname = "sound_of_a_very_long_name_made_longer_still_to_fill_its_entry_";
    for (int i = 0; i < count; i++)
        writefile(in + "/" + longname + std::to_string(i) + "_x.ogg", mono);
    const std::string before = "{\n  \"a\": {\"sounds\": [\"a\"]}\n}\n";
    writefile(dir + "/sounds.json", before);
    runoptions options;
    options.arguments = {"sounds"};
    outcome got = runtool(dir, "", options);
    const std::string end = lineends(remindonce + dropcount("sounds", count, 0, 0));
    ASSERT_GE(got.out.size(), end.size());
    EXPECT_EQ(got.out.substr(got.out.size() - end.size()), end);
    EXPECT_EQ(got.status, 0);
    std::string list = readfile(dir + "/sounds.json");
    size_t entriesfound = 0;
    for (size_t at = list.find(longname); at != std::string::npos; at = list.find(longname, at + 1))
        entriesfound++;
    EXPECT_EQ(entriesfound, 2 * (size_t)count); // its key, and its sound
    EXPECT_GT(list.size(), (size_t)64 << 10);
    const std::string tail = lineends(before.substr(1));
    EXPECT_TRUE(same(list.substr(list.size() - tail.size()), tail));
    EXPECT_TRUE(same(readfile(dir + "/sounds.backup"), lineends(before.substr(1))));
    EXPECT_EQ(namesof(dir), std::set<std::string>({"sounds", "sounds.json", "sounds.backup"}));
    EXPECT_EQ(namesof(in).size(), (size_t)count);
}

} // namespace

namespace {

TEST(Drops, VariantsWhoseEventIsAKeyAlreadyGoInEachAsItsOwn)
{
    // x is a key already, playing another file: x1 and x2 cannot become
    // the event x, and go in each as its own; y1 and y2 make the event y.
    scratch folder;
    makesounds(folder, {{"mypack/sounds/x1.ogg", mono}, {"mypack/sounds/x2.ogg", mono},
                        {"mypack/sounds/y1.ogg", mono}, {"mypack/sounds/y2.ogg", mono}});
    const std::string dir = folder.path("pack/assets/mypack");
    const std::string before = "{\n  \"x\": {\"sounds\": [\"minecraft:block/note/bell\"]}\n}\n";
    writefile(dir + "/sounds.json", before);
    runoptions options;
    options.arguments = {"sounds"};
    outcome got = runtool(dir, "", options);
    EXPECT_EQ(got.out, lineends(addedinto("x1") + addedinto("x2") + addedinto("y", 2) + remindonce
                                + dropcount("sounds", 4, 0, 0, "")));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                     lineends(inserted({entrytext("x1", {"mypack:x1"}),
                                        entrytext("x2", {"mypack:x2"}),
                                        entrytext("y", {"mypack:y1", "mypack:y2"})}, before))));
}

} // namespace
