// End-to-end tests of addsound --undo [FOLDER]: the list's text from before
// the last insertion, in sounds.backup, is put back as an insertion writes
// the list, and the text undone takes its place in sounds.backup, so that a
// second undo puts it back; a list cut short has the backup put back and
// kept; a backup that is not the whole text of a list, or a list whose
// text would be lost, is refused with nothing changed.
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

// Lists only the entry names directly inside dir, not those in subfolders, as a set so order does
// not count; the tests compare it with the expected names to show no other file is left beside the
// list.
std::set<std::string> filesin(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Builds the argument list with --undo first and any extra arguments, such as a folder, after it,
// then runs the tool in dir with an empty second argument, where the insertions pass lines such as
// "bell\n".
outcome undo(const std::string &dir, const std::vector<std::string> &more = {})
{
    runoptions options;
    options.arguments = {"--undo"};
    options.arguments.insert(options.arguments.end(), more.begin(), more.end());
    return runtool(dir, "", options);
}

TEST(Undo, PutsBackTheListBeforeTheLastInsertionAndASecondUndoSwapsAgain)
{
    // The three UTF-8 byte-order-mark bytes, used as part of the lead in the second case.
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char *label;
        std::string lead; // before the brace
        // Line ending that withends gives the list's text in this case.
        std::string ends;
    } cases[] = {
        {"a plain list", "", "\n"},
        {"a byte-order mark and a blank line before the brace, CR LF", bom + "\r\n", "\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        // The list is the lead followed by the brace and one entry, a.
        const std::string old = c.lead + withends("{\n  \"a\": {\"sounds\": [\"a\"]}\n}\n", c.ends);
        writefile(folder.path("sounds.json"), old);
        outcome got = runtool(folder.dir, "bell\n");
        const std::string added = readfile(folder.path("sounds.json"));
        // The insertion keeps the lead, writes the new block and then the old text after its lead
        // and brace: substr(lead size + 1) drops 0 + 1 bytes in the plain case and 3 + 2 + 1 = 6
        // bytes in the byte-order-mark case.
        ASSERT_EQ(added, lineends(c.lead + withends(block("bell"), c.ends)
                                  + old.substr(c.lead.size() + 1)));
        got = undo(folder.dir);
        EXPECT_EQ(got.out, lineends(undone));
        EXPECT_EQ(got.status, 0);
        EXPECT_TRUE(same(readfile(folder.path("sounds.json")), lineends(old)));
        // The backup never holds the lead or the opening brace, so the text undone is cut the same
        // way before it is compared.
        EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), added.substr(c.lead.size() + 1)));
        // The second undo swaps the two texts back: the list is again the one after the insertion,
        // and the backup is the old text after its brace.
        got = undo(folder.dir);
        EXPECT_EQ(got.out, lineends(undone));
        EXPECT_TRUE(same(readfile(folder.path("sounds.json")), added));
        EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), lineends(old.substr(c.lead.size() + 1))));
        // Only the list and the backup remain, so neither undo leaves a file of its own behind.
        EXPECT_EQ(filesin(folder.dir), std::set<std::string>({"sounds.json", "sounds.backup"}));
    }
}

TEST(Undo, OneUndoTakesBackAWholeDropOrAnEditInsideAnEntry)
{
    scratch folder;
    // The list lies two folders below the pack's top folder, so each undo below has to be pointed
    // to it from a higher folder.
    const std::string dir = folder.path("pack/assets/mypack");
    const std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    std::filesystem::create_directories(dir + "/sounds");
    // Each of the three sound files is a copy of mono.ogg, so the run on the sounds folder has
    // real files to read.
    for (const char *name : {"bell", "x1", "x2"})
        writefile(dir + "/sounds/" + std::string(name) + ".ogg", mono);
    const std::string old = "{\n  \"a\": {\"sounds\": [\"a\"]}\n}\n";
    writefile(dir + "/sounds.json", old);
    runoptions options;
    options.arguments = {"sounds"};
    outcome got = runtool(dir, "", options);
    ASSERT_EQ(got.status, 0) << got.out;
    // Given the folder of the list, from the pack's top folder; then the
    // pack's top folder, which holds that one list.
    got = undo(folder.path("pack"), {"assets/mypack"});
    EXPECT_EQ(got.out, lineends(undone));
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"), lineends(old)));
    // An edit inside entry a: the expected text shows that "a+=x1" appends mypack:x1 to a's
    // sounds.
    got = runtool(dir, "a+=x1\n");
    ASSERT_EQ(got.status, 0) << got.out;
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                     lineends("{\n  \"a\": {\"sounds\": [\"a\", \"mypack:x1\"]}\n}\n")));
    // Given only the pack's folder from the scratch root, the tool prints a note naming the list's
    // path inside the pack before it undoes.
    got = undo(folder.dir, {"pack"});
    EXPECT_EQ(got.out, lineends("Note: the list is assets/mypack/sounds.json.\n" + undone));
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"), lineends(old)));
}

TEST(Undo, ACutListHasTheBackupPutBackAndKept)
{
    // The backup is a list's text after its opening brace, so the list put back is the lead, then
    // "{", then this text.
    const std::string backup = "\n  \"a\": {\"sounds\": [\"a\"]}\n}\n";
    const struct {
        const char *label;
        std::string list;
        // The lead is empty in every case but the white-space one, where the two newlines stay
        // before the brace.
        std::string lead = ""; // kept before the brace, as an insertion keeps it
    } cases[] = {
        {"empty", ""},
        {"white space alone", "\n\n", "\n\n"},
        {"begun with a NUL byte, as a rewrite cut short leaves it",
         std::string("\0\n  \"bell\": {\n", 14)},
        {"cut after its brace", "{\n  \"bell\": {\"sounds\": ["},
        {"holding a NUL byte after its brace", std::string("{\n  \"a\": {}\0\0}\n", 15)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        writefile(folder.path("sounds.json"), c.list);
        writefile(folder.path("sounds.backup"), backup);
        outcome got = undo(folder.dir);
        EXPECT_EQ(got.out, lineends(undonecut));
        EXPECT_EQ(got.status, 0);
        EXPECT_TRUE(same(readfile(folder.path("sounds.json")), lineends(c.lead + "{" + backup)));
        // The backup stays as it was, so the cut text never takes its place.
        EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), backup));
        EXPECT_EQ(filesin(folder.dir), std::set<std::string>({"sounds.json", "sounds.backup"}));
    }
}

TEST(Undo, AListWithTextAfterItsObjectIsUndoneAndKeptWhole)
{
    scratch folder;
    // The object closes after "b", and a stray "}\n" follows it.
    const std::string list = "{\"b\": {}}\n}\n";
    const std::string backup = "\"a\": {}}\n";
    writefile(folder.path("sounds.json"), list);
    writefile(folder.path("sounds.backup"), backup);
    outcome got = undo(folder.dir);
    EXPECT_EQ(got.out, lineends(undone));
    EXPECT_TRUE(same(readfile(folder.path("sounds.json")), lineends("{" + backup)));
    // The backup receives the whole list after its brace, the stray text after the object
    // included.
    EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), lineends(list.substr(1))));
    // That text is no list's: it is not put back.
    got = undo(folder.dir);
    // The backup now ends with text after its closing brace, so it is refused with status 2 and
    // the list is left as it is.
    EXPECT_EQ(got.out, lineends(backupunfit));
    EXPECT_EQ(got.status, 2);
    EXPECT_TRUE(same(readfile(folder.path("sounds.json")), lineends("{" + backup)));
}

TEST(Undo, ABackupThatIsNoListsTextOrAListThatWouldBeLostIsRefused)
{
    const std::string list = "{\n  \"a\": {\"sounds\": [\"a\"]}\n}\n";
    const struct {
        const char *label;
        std::string list;
        std::string backup; // "" for none; "/" for a folder
        std::string said;
    } cases[] = {
        {"no sounds.backup", list, "", noundo},
        {"sounds.backup a folder", list, "/", noundo},
        {"sounds.backup empty", list, "\n", backupunfit},
        {"sounds.backup cut short", list, "\n  \"b\": {\"sounds\": [", backupunfit},
        {"sounds.backup holding a NUL byte", list, std::string("\"b\": {}\0}", 9), backupunfit},
        {"sounds.backup with text after the brace that closes it", list, "\"b\": {}}\n{}",
         backupunfit},
        {"a list that does not begin with {", "[\"a\"]\n", "\"b\": {}}", listunfit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        writefile(folder.path("sounds.json"), c.list);
        // "/" makes sounds.backup a folder, so the undo finds something by that name that is not a
        // file.
        if (c.backup == "/")
            std::filesystem::create_directory(folder.path("sounds.backup"));
        else if (!c.backup.empty())
            writefile(folder.path("sounds.backup"), c.backup);
        outcome got = undo(folder.dir);
        EXPECT_EQ(got.out, lineends(c.said));
        EXPECT_EQ(got.status, 2);
        // Every refusal leaves the list byte for byte as it was written.
        EXPECT_TRUE(same(readfile(folder.path("sounds.json")), c.list));
        // The backup's text is compared only when it was written as a file.
        if (!c.backup.empty() && c.backup != "/") {
            EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), c.backup));
        }
        std::set<std::string> want = {"sounds.json"};
        // A backup folder is an entry too, so it is expected whenever either a file or a folder
        // was made.
        if (!c.backup.empty())
            want.insert("sounds.backup");
        EXPECT_EQ(filesin(folder.dir), want);
    }
}

TEST(Undo, ABackupOfMegabytesIsPutBackAndNothingIsLeft)
{
    // The text put back is held in a file of the program's own beside the
    // list, past 64 KiB: gone once the undo is done.
    scratch folder;
    // 1 << 20 is 1,048,576, far past the 64 KiB the comment above names.
    const std::string big = biglist(1 << 20);
    const std::string list = "{\n  \"a\": {\"sounds\": [\"a\"]}\n}\n";
    writefile(folder.path("sounds.json"), list);
    // The backup drops big's first character, its brace, as every backup does; the undo puts that
    // brace back.
    writefile(folder.path("sounds.backup"), big.substr(1));
    outcome got = undo(folder.dir);
    EXPECT_EQ(got.out, lineends(undone));
    EXPECT_TRUE(same(readfile(folder.path("sounds.json")), lineends(big)));
    EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), lineends(list.substr(1))));
    // The program's own file has gone, leaving only the list and the backup.
    EXPECT_EQ(filesin(folder.dir), std::set<std::string>({"sounds.json", "sounds.backup"}));
}

} // namespace
