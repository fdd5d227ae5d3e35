// End-to-end tests of addsound: the built program is run in a scratch folder
// with its input piped in, and its console text and both files are checked
// byte for byte. The same cases run against the Windows build under Wine.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "layout.h"
#include "run.h"
#include "tool.h"

namespace {

using namespace says;
using namespace tool;

// The new backup that a call is making in dir: sounds.backup.new, or the
// Windows program's, made under a name of its own beside that name
// (sounds.backup.new.XXXXXXXX); "" where there is none.
std::string newbackup(const std::string &dir)
{
    if (exists(dir + "/sounds.backup.new"))
        return dir + "/sounds.backup.new";
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(dir, error))
        if (entry.path().filename().string().rfind("sounds.backup.new.", 0) == 0)
            return entry.path();
    return "";
}

// The text after a list's brace, one member whose string holds piece at
// offset at of that text: where the list is read in pieces of 256 KiB, a
// backslash at a piece's end escapes the first character of the next.
std::string straddle(size_t at, const std::string &piece)
{
    std::string head = "\n  \"k\": {\"x\": \"";
    return head + std::string(at - head.size(), 'x') + piece + "\"}\n}\n";
}

struct layout {
    const char *label;
    std::string before; // what stands in front of the opening brace
    std::string after;  // what follows it
    bool empty;         // the object has no member
    bool json;          // the list is valid JSON
    std::string ends = "\n"; // the line end of its first line: so ends each
                              // line of the entry
};

TEST_F(Tool, EntryGoesInFrontOfTheListAndTheRestIsKept)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<layout> cases = {
        {"three lines", "", "\n" + member + "}\n", false, true},
        {"no line end at the end", "", "\n" + member + "}", false, true},
        {"CR LF line ends", "", "\r\n  \"a\": {\"sounds\": [\"a\"]}\r\n}\r\n", false, true, "\r\n"},
        {"CR LF in front", "\r\n", "\n" + member + "}\n", false, true, "\r\n"},
        {"a first line of LF, then CR LF", "", "\n  \"a\": {},\r\n  \"b\": {}\r\n}\r\n", false,
         true},
        {"a CR LF after members on the brace's line", "", " \"a\": {},\r\n  \"b\": {}\n}\n", false,
         true, "\r\n"},
        {"a lone CR, then CR LF", "", "\r  \"a\": {}\r\n}\r\n", false, true, "\r"},
        {"a lone CR in front", " \r", "\n" + member + "}\n", false, true, "\r"},
        {"empty object, CR LF", "", "\r\n}\r\n", true, true, "\r\n"},
        {"a CR alone as the last byte", "", "}\r", true, true, "\r"},
        {"members on the brace's line", "", " \"a\": {\"sounds\": [\"a\"]}, \"b\": {\"sounds\": []}}", false, true},
        {"byte-order mark", bom, "\n" + member + "}\n", false, true},
        {"white space in front", " \t\n\r\n", "\n" + member + "}\n", false, true},
        {"mark and white space", bom + "\n\n", "\n" + member + "}\n", false, true},
        {"5000 blanks in front", std::string(5000, ' '), "\n" + member + "}\n", false, true},
        {"a mark and 5000 blanks", bom + std::string(5000, '\n'), "\n" + member + "}\n", false, true},
        {"braces and quotes in strings", "", "\n  \"a\": {\"x\": \"{\\\"}\\\\\"},\n  \"b\": {\"x\": [\"}}\"]}\n}\n", false, true},
        {"escape across a piece of the read", "", straddle(262143, "\\\"}{"), false, true},
        {"escape at a piece's end", "", straddle(262142, "\\\"}{"), false, true},
        {"quote after a piece's end", "", straddle(262144, "\\\"}{"), false, true},
        {"empty object", "", "}", true, true},
        {"empty object with white space", "", " \n\t\n}\n", true, true},
        {"empty object after a mark", bom + "\n", "}\n", true, true},
        {"line of 4999", "", "\n" + longmember(4999) + member + "}\n", false, true},
        {"line of 5000", "", "\n" + longmember(5000) + member + "}\n", false, true},
        {"line of 5001", "", "\n" + longmember(5001) + member + "}\n", false, true},
        {"line of 20000", "", "\n" + longmember(20000) + member + "}\n", false, true},
    };
    for (const layout &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        std::string old = c.before + "{" + c.after;
        writefile(folder.path("sounds.json"), old);
        outcome got = runtool(folder.dir, "bell\n");
        EXPECT_EQ(got.out, session({done("bell")}));
        EXPECT_EQ(got.status, 0);
        std::string now = readfile(folder.path("sounds.json"));
        std::string entry = block("bell", !c.empty);
        EXPECT_TRUE(same(now, lineends(c.before + withends(entry, c.ends) + c.after)));
        EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), lineends(c.after)));
        if (!c.json)
            continue;
        // A real parser sees the new entry first, then the old members.
        auto parsed = nlohmann::ordered_json::parse(now, nullptr, false, false);
        std::string body = old.substr(c.before.size());
        auto before = nlohmann::ordered_json::parse(body);
        ASSERT_FALSE(parsed.is_discarded()) << now;
        ASSERT_EQ(parsed.size(), before.size() + 1);
        EXPECT_EQ(parsed.begin().key(), "bell");
        EXPECT_EQ(parsed.begin().value(), nlohmann::ordered_json::parse(R"({"sounds": ["bell"]})"));
        parsed.erase("bell");
        EXPECT_EQ(parsed, before);
    }
}

TEST_F(Tool, EachWordOfALineIsACycle)
{
    std::string rest = "\n" + member + "}\n";
    putlist("{" + rest);
    outcome got = run("one two\n");
    EXPECT_EQ(got.out, session({done("one"), done("two")}));
    std::string parked = block("one").substr(1) + rest;
    EXPECT_TRUE(same(list(), lineends(block("two") + parked)));
    EXPECT_TRUE(same(backup(), lineends(parked)));
}

TEST_F(Tool, EmptyLinesArePassedOver)
{
    putlist("{}");
    outcome got = run("\n\n \t \n\tbell\n\n");
    EXPECT_EQ(got.out, session({done("bell")}));
    EXPECT_TRUE(same(list(), lineends(block("bell", false) + "}")));
}

TEST_F(Tool, ALineThatBeginsWithAHashIsPassedOver)
{
    // A file of names may carry comments: a line whose first character,
    // blanks aside, is #. Elsewhere a # is a character of a word, refused.
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"# my sounds\nbell\n", {done("bell")}},
        {"#bell\n \t# horn and bell\nhorn\n", {done("horn")}},
        {"#\n\n#\r\nbell\r\n# a last line without its end", {done("bell")}},
        {"# one line\rbell\r", {done("bell")}},
        {bom + "# after a byte-order mark\nbell\n", {done("bell")}},
        {"bell #horn\n", {done("bell"), quoted("#horn", badchars)}},
        {"bell\v#horn\n", {done("bell"), quoted("#horn", badchars)}},
        {"a#b\n", {quoted("a#b", badchars)}},
        {"# a comment ends at its line's end\nbell # \n", {done("bell"), quoted("#", badchars)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.first));
        scratch folder;
        writefile(folder.path("sounds.json"), "{}");
        outcome got = runtool(folder.dir, c.first);
        EXPECT_EQ(got.out, session(c.second));
        bool refused = false;
        for (const std::string &said : c.second)
            refused = refused || said[0] == '"';
        EXPECT_EQ(got.status, refused ? 2 : 0);
    }
}

TEST_F(Tool, EndOfInputClosesThePromptAndEnds)
{
    putlist("{}");
    outcome got = run("");
    EXPECT_EQ(got.out, session({}));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(same(list(), "{}"));
    EXPECT_FALSE(hasbackup());
}

struct naming {
    const char *label;
    std::string word;
    std::string refusal; // the reason, or empty when the name is added
    std::string shown = ""; // the name as the refusal shows it, if not as typed
};

TEST_F(Tool, NamesTheGameCannotLoadAreRefusedEachWithItsReason)
{
    const std::string n40 = std::string(40, 'n') + "...";
    const std::vector<naming> cases = {
        {"99 characters", std::string(99, 'n'), ""},
        {"every character allowed", "ambient/cave-01/drip_2.x", ""},
        {"digits alone", "0123", ""},
        {"ogg inside", "a.ogg/b.ogx", ""},
        {"100 characters", std::string(100, 'n'), toolong, n40},
        {"too long, with a backslash", std::string(99, 'n') + "\\", toolong, n40},
        {"backslash", "mob\\fox\\yip", backslash},
        {"backslash before a capital", "Mob\\fox", backslash},
        {"capital", "Bell", badchars + typesmall("bell")},
        // A namespace typed in front: each part checked.
        {"two colons", "mypack:mob:bell", twocolons},
        {"a colon alone", ":", emptyspace},
        {"an empty namespace", ":bell", emptyspace},
        {"a capital in the namespace", "MyPack:bell", spacecase + typesmall("mypack:bell")},
        {"a / in the namespace", "my/pack:bell", spacechars},
        {"a backslash in the namespace", "my\\pack:bell", spacechars},
        {"a capital and a blank-like byte in the namespace", "My\x01Pack:bell", spacechars,
         "My\\u0001Pack:bell"},
        // No pack holds such a namespace folder; as a path it leads out of
        // assets.
        {"the namespace ..", "..:bell", dotspace},
        {"the namespace .", ".:bell", dotspace},
        {"an empty name after the namespace", "mypack:", emptyname},
        {"a capital after the namespace", "mypack:Bell", badchars + typesmall("mypack:bell")},
        {"capitals that small would not make a name", "Bell.ogg", badchars},
        {"a capital and a blank-like byte", "Bell\x01", badchars, "Bell\\u0001"},
        {".ogg after the namespace", "mypack:bell.ogg", withogg},
        {"a / in front after the namespace", "mypack:/bell", badfolder},
        {"double quote", "say\"hi", badchars},
        {"UTF-8 letter", "glocke_l\xC3\xA4uten", badchars},
        {"code page 437", "glocke_l\x84uten", badchars, "glocke_l\xEF\xBF\xBDuten"},
        {"control character", "bell\x01", badchars, "bell\\u0001"},
        {"escape sequence", "\x1b[31mred", badchars, "\\u001b[31mred"},
        {"DEL", "a\x7f", badchars, "a\\u007f"},
        {"NUL", std::string("abc\0def", 7), badchars, "abc\\u0000def"},
        {"C1 control", "a\xC2\x9B" "31m", badchars, "a\\u009b31m"},
        {"right-to-left override", "bell\xE2\x80\xAEggo.x", badchars, "bell\\u202eggo.x"},
        {"zero-width space and joiner", "a\xE2\x80\x8B" "b\xE2\x80\x8D", badchars,
         "a\\u200bb\\u200d"},
        {"line separator", "a\xE2\x80\xA8" "b", badchars, "a\\u2028b"},
        {"isolate and byte-order mark", "\xE2\x81\xA6" "a\xEF\xBB\xBF", badchars,
         "\\u2066a\\ufeff"},
        {"soft hyphen", "be\xC2\xADll", badchars, "be\\u00adll"},
        {"a tag character", "a\xF3\xA0\x81\x81", badchars, "a\\udb40\\udc41"},
        {"an emoji stays", "a\xF0\x9F\x98\x80", badchars},
        {"too long, cut before a letter of two bytes", std::string(39, 'n') + "\xC3\xA4" +
         std::string(60, 'n'), toolong, std::string(39, 'n') + "..."},
        {"too long, a letter of two bytes whole", std::string(38, 'n') + "\xC3\xA4" +
         std::string(60, 'n'), toolong, std::string(38, 'n') + "\xC3\xA4..."},
        {"too long, with an override", "\xE2\x80\xAE" + std::string(99, 'n'), toolong,
         "\\u202e" + std::string(37, 'n') + "..."},
        {"printf conversions", "100%s%n", badchars},
        {"braces", "{}", badchars},
        {"ends with .ogg", "mob/fox.ogg", withogg},
        {".ogg alone", ".ogg", withogg},
        {".OGG", "bell.OGG", badchars},
        // The game finds the file by a path that no pack can hold.
        {"a / in front", "/bell", badfolder},
        {"an empty folder", "mob//bell", badfolder},
        {"a . folder in front", "./bell", badfolder},
        {"a .. folder", "mob/../bell", badfolder},
        {"a . folder", "mob/./bell", badfolder},
        {"a .. name after a folder", "mob/..", ""},
        {"/ alone", "/", badfolder},
        {"a / too long", "/" + std::string(99, 'n'), toolong, "/" + std::string(39, 'n') + "..."},
        {"an empty folder with .ogg", "mob//bell.ogg", withogg},
        {"dots in a folder's name", "mob/.fox/..x/bell", ""},
        {"a / at the end", "mob/", badfolder},
        {"a / at the end of a folder", "mob/fox/", badfolder},
        {".. alone", "..", ""},
        {"a . name", "mob/.", ""},
    };
    const std::string old = "{\n" + member + "}\n";
    for (const naming &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        writefile(folder.path("sounds.json"), old);
        outcome got = runtool(folder.dir, c.word + "\n");
        std::string list = readfile(folder.path("sounds.json"));
        EXPECT_EQ(got.status, c.refusal.empty() ? 0 : 2);
        if (c.refusal.empty()) {
            EXPECT_EQ(got.out, session({done(c.word)}));
            EXPECT_TRUE(same(list, lineends(block(c.word) + old.substr(1))));
        } else {
            EXPECT_EQ(got.out, session({quoted(c.shown.empty() ? c.word : c.shown, c.refusal)}));
            EXPECT_TRUE(same(list, old));
            EXPECT_FALSE(exists(folder.path("sounds.backup")));
        }
    }
}

TEST_F(Tool, AByteOrderMarkIsDroppedOnlyAtTheStartOfInput)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {bom + "bell\n", {done("bell")}},
        {bom + "\nbell horn\n", {done("bell"), done("horn")}},
        {bom, {}},
        {"\xEF\xBB" "bell\n", {quoted("\xEF\xBF\xBD\xEF\xBF\xBD" "bell", badchars)}},
        {"bell " + bom + "horn\n", {done("bell"), quoted("\\ufeffhorn", badchars)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.first));
        scratch folder;
        writefile(folder.path("sounds.json"), "{}");
        outcome got = runtool(folder.dir, c.first);
        EXPECT_EQ(got.out, session(c.second));
    }
}

struct keyed {
    const char *label;
    std::string list;
    std::string name;
    bool present; // the name stands as a key of the object
};

TEST_F(Tool, ANameThatIsAKeyAlreadyIsRefusedAndNothingChanges)
{
    // Keys at the object's own level, escapes decoded; not strings deeper
    // down, nor values.
    const std::string edge(262144 - 20, 'x');
    const std::vector<keyed> cases = {
        {"a key", "{\n  \"a\": {},\n  \"bell\": {\"sounds\": [\"bell\"]}\n}\n", "bell", true},
        {"the first key", "{\"bell\":{}}", "bell", true},
        {"escaped", "{\n  \"b\\u0065ll\": {}\n}\n", "bell", true},
        {"an escaped slash", "{\n  \"mob\\/fox\": {}\n}\n", "mob/fox", true},
        {"white space before the colon", "{\"bell\"\r\n  :\t{}}", "bell", true},
        {"a mark, a lead and CR LF", "\xEF\xBB\xBF\r\n{\r\n  \"bell\": {}\r\n}\r\n", "bell", true},
        {"across a read of 256 KiB", "{\"long\": {\"x\": \"" + edge + "\"}, \"ambient/cave/drip\": {}}", "ambient/cave/drip", true},
        {"a key one level down", "{\n  \"a\": {\"bell\": 1}\n}\n", "bell", false},
        {"a sound", "{\n  \"a\": {\"sounds\": [\"bell\"]}\n}\n", "bell", false},
        {"a value", "{\n  \"a\": \"bell\"\n}\n", "bell", false},
        {"a longer key", "{\n  \"bells\": 1\n}\n", "bell", false},
        {"a shorter key", "{\n  \"bel\": 1\n}\n", "bell", false},
        {"another case", "{\n  \"Bell\": 1\n}\n", "bell", false},
    };
    for (const keyed &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        writefile(folder.path("sounds.json"), c.list);
        writefile(folder.path("sounds.backup"), "earlier");
        outcome got = runtool(folder.dir, c.name + "\n");
        std::string list = readfile(folder.path("sounds.json"));
        if (c.present) {
            EXPECT_EQ(got.out, session({present(c.name)}));
            EXPECT_TRUE(same(list, c.list));
            EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), "earlier"));
        } else {
            // Added, whatever the list's own problems.
            EXPECT_EQ(got.out.rfind(lineends(prompt + done(c.name)), 0), 0u) << got.out;
            EXPECT_NE(list, c.list);
        }
        EXPECT_EQ(newbackup(folder.dir), "");
    }
}

TEST_F(Tool, TheSameNameTwiceOnALineIsAddedOnce)
{
    putlist("{\n" + member + "}\n");
    outcome got = run("horn horn\n");
    EXPECT_EQ(got.out, session({done("horn"), present("horn")}));
    EXPECT_TRUE(same(list(), lineends(block("horn") + "\n" + member + "}\n")));
}

TEST_F(Tool, ALongWordIsRefusedWholeAndTheNextOneTaken)
{
    putlist("{}");
    outcome got = run(std::string(250, 'w') + " bell\n" + std::string(100, 'v'));
    EXPECT_EQ(got.out, session({quoted(std::string(40, 'w') + "...", toolong), done("bell"),
                                quoted(std::string(40, 'v') + "...", toolong)}));
    EXPECT_TRUE(same(list(), lineends(block("bell", false) + "}")));
}

TEST_F(Tool, AWordOfGigabytesIsRefusedWholeToo)
{
    // Counted past 2^31 bytes, a word's length once went below zero; past
    // 2^32 it came round to its first bytes, which were added.
    if (onwindows())
        GTEST_SKIP() << "the word reader is the same; 2 GiB through Wine takes minutes";
    putlist("{}");
    std::string input = folder.path("input");
    writefile(input, "www");
    ASSERT_EQ(truncate(input.c_str(), 3 + (1ll << 31)), 0); // NUL bytes, kept sparse
    std::ofstream(input, std::ios::app) << " bell\n";
    runoptions options;
    options.inputfile = input;
    outcome got = run("", options);
    std::string nuls;
    for (int i = 0; i < 37; i++)
        nuls += "\\u0000";
    EXPECT_EQ(got.out, session({quoted("www" + nuls + "...", toolong), done("bell")}));
    EXPECT_TRUE(same(list(), block("bell", false) + "}"));
}

TEST_F(Tool, WithoutAListEveryWordIsNotFoundAndNothingIsMade)
{
    outcome got = run("bell horn\n");
    const std::string nopack = "There is no pack here: start addsound in your pack's folder "
                               "assets/NAMESPACE/, where its sounds.json is (or make one there, "
                               "holding {}).\n";
    EXPECT_EQ(got.out, session({notfound + nopack, notfound + nopack}));
    EXPECT_EQ(got.status, 2);
    EXPECT_FALSE(exists(folder.path("sounds.json")));
    EXPECT_FALSE(hasbackup());
}

struct place {
    const char *label;
    std::vector<std::string> folders; // made in the working directory
    std::vector<std::string> files;   // made empty there
    std::string in;                   // where the program starts, if not there
    std::string hint;                 // the line after "File not found."
};

TEST_F(Tool, WithoutAListTheFolderTellsWhereToGo)
{
    const std::string top = "This is a resource pack's top folder: sounds.json belongs in "
                            "assets/NAMESPACE/, beside its sounds folder.\n";
    const std::string fresh = "Start a new list: make sounds.json here, holding {}.\n";
    const std::string above = "The list is in the folder above: start addsound there.\n";
    const std::string text =
        "There is sounds.json.txt here: rename it sounds.json (Windows may hide the .txt).\n";
    auto at = [](const std::string &ns) {
        return "The list is at assets/" + ns + "/sounds.json: start addsound in that folder.\n";
    };
    // Where the list is, or belongs, seen from a folder inside the pack.
    auto up = [](const std::string &path) {
        return "The list is at " + path + "sounds.json: start addsound in that folder.\n";
    };
    auto newup = [](const std::string &path) {
        return "Start a new list: make " + path + "sounds.json, holding {}, and start addsound "
               "in that folder.\n";
    };
    const std::string assets = "This is a resource pack's folder assets: sounds.json belongs "
                               "in NAMESPACE/ here, beside its sounds folder.\n";
    const std::string nopack = "There is no pack here: start addsound in your pack's folder "
                               "assets/NAMESPACE/, where its sounds.json is (or make one there, "
                               "holding {}).\n";
    const std::vector<place> cases = {
        {"nothing around", {}, {}, "", nopack},
        {"an empty folder", {"empty"}, {}, "empty", nopack},
        {"in assets", {"pack/assets/a/sounds", "pack/assets/b", "pack/assets/c"},
         {"pack/pack.mcmeta", "pack/assets/b/sounds.json", "pack/assets/c/sounds.json"},
         "pack/assets", "The lists are at b/sounds.json and c/sounds.json: start addsound in the "
                        "folder of the one to add to.\n"},
        {"in assets, one list", {"pack/assets/a/sounds", "pack/assets/b"},
         {"pack/pack.mcmeta", "pack/assets/b/sounds.json"}, "pack/assets", up("b/")},
        {"in assets without a list", {"pack/assets/a/sounds"}, {}, "pack/assets", assets},
        {"in a namespace's folder without a list or sounds", {"assets/a"}, {}, "assets/a", fresh},
        {"in a folder of the sounds folder", {"assets/a/sounds/mob"}, {"assets/a/sounds.json"},
         "assets/a/sounds/mob", up("../../")},
        {"two folders down", {"assets/a/sounds/mob/fox"}, {"assets/a/sounds.json"},
         "assets/a/sounds/mob/fox", up("../../../")},
        {"in a folder of the sounds folder without a list", {"assets/a/sounds/mob"}, {},
         "assets/a/sounds/mob", newup("../../")},
        {"under a sounds folder outside assets", {"loose/sounds/mob"}, {"loose/sounds.json"},
         "loose/sounds/mob", up("../../")},
        {"in another folder of a namespace", {"assets/a/lang"}, {"assets/a/sounds.json"},
         "assets/a/lang", up("../")},
        {"in another folder of a namespace without a list", {"assets/a/lang"}, {},
         "assets/a/lang", newup("../")},
        {"a folder sounds above the pack's top folder is not its", {"sounds/pack/docs"},
         {"sounds.json", "sounds/pack/pack.mcmeta"}, "sounds/pack/docs", nopack},
        {"a pack's top folder", {"assets/minecraft/sounds"}, {"pack.mcmeta"}, "", top},
        {"pack.mcmeta alone", {}, {"pack.mcmeta"}, "", top},
        {"assets alone", {"assets"}, {}, "", top},
        {"the list in a namespace", {"assets/minecraft/sounds", "assets/mypack/sounds"},
         {"pack.mcmeta", "assets/mypack/sounds.json"}, "", at("mypack")},
        // Several lists: each named, in byte order, the first five.
        {"several lists", {"assets/b", "assets/a", "assets/c", "assets/B"},
         {"assets/b/sounds.json", "assets/c/sounds.json", "assets/B/sounds.json"}, "",
         "The lists are at assets/B/sounds.json, assets/b/sounds.json and assets/c/sounds.json: "
         "start addsound in the folder of the one to add to.\n"},
        {"more lists than are named", {"assets/a", "assets/b", "assets/c", "assets/d", "assets/e",
                                       "assets/f"},
         {"assets/a/sounds.json", "assets/b/sounds.json", "assets/c/sounds.json",
          "assets/d/sounds.json", "assets/e/sounds.json", "assets/f/sounds.json"}, "",
         "The lists are at assets/a/sounds.json, assets/b/sounds.json, assets/c/sounds.json, "
         "assets/d/sounds.json, assets/e/sounds.json and 1 more: start addsound in the folder "
         "of the one to add to.\n"},
        {"a folder named sounds.json is no list", {"assets/a/sounds.json"}, {}, "", top},
        {"a pack before a sounds folder", {"assets", "sounds"}, {}, "", top},
        {"a sounds folder", {"sounds"}, {}, "", fresh},
        {"a file named sounds", {}, {"sounds"}, "", nopack},
        {"a namespace with a format character", {"assets/a\xE2\x80\xAE" "b/sounds"},
         {"pack.mcmeta", "assets/a\xE2\x80\xAE" "b/sounds.json"}, "", at("a\\u202eb")},
        {"in the sounds folder", {"sounds"}, {"sounds.json"}, "sounds", above},
        {"in a sounds folder without a list above", {"sounds"}, {}, "sounds", newup("../")},
        // The list under another name, before anything else.
        {"the list saved as sounds.json.txt", {}, {"sounds.json.txt"}, "", text},
        {"sounds.json.txt beside a sounds folder", {"sounds"}, {"sounds.json.txt"}, "", text},
        {"sounds.json.txt in a pack's top folder", {"assets/a/sounds"},
         {"pack.mcmeta", "sounds.json.txt"}, "", text},
        {"a folder named sounds.json.txt", {"sounds", "sounds.json.txt"}, {}, "", fresh},
    };
    for (const place &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        for (const std::string &f : c.folders)
            std::filesystem::create_directories(folder.path(f));
        for (const std::string &f : c.files)
            writefile(folder.path(f), "");
        std::string dir = c.in.empty() ? folder.dir : folder.path(c.in);
        outcome got = runtool(dir, "bell\n");
        EXPECT_EQ(got.out, session({notfound + c.hint}));
        EXPECT_EQ(got.status, 2);
        EXPECT_FALSE(exists(dir + "/sounds.json"));
        EXPECT_FALSE(exists(dir + "/sounds.backup"));
    }
}

TEST_F(Tool, AListNamedInOtherLetterCaseIsToldToBeRenamed)
{
    // Linux finds no list: the hint names the file. Windows opens it
    // whatever its letter case, and a game that reads the pack zipped
    // would not: the call goes on, and a warning follows its message. A
    // name refused before the list is read gets none.
    for (std::string name : {"Sounds.json", "SOUNDS.JSON", "sounds.Json"}) {
        SCOPED_TRACE(name);
        scratch folder;
        ASSERT_EQ(mkdir(folder.path("sounds").c_str(), 0755), 0);
        writefile(folder.path(name), "{}");
        outcome got = runtool(folder.dir, "bell Bell\n");
        std::string refusal = quoted("Bell", badchars) + typesmall("bell");
        if (onwindows()) {
            EXPECT_EQ(got.out, session({done("bell") + "Warning: the list is named " + name
                                        + ": rename it sounds.json. In a zipped pack the "
                                          "game finds only sounds.json.\n" + notinpack("bell"),
                                        refusal}));
            EXPECT_TRUE(same(readfile(folder.path(name)), lineends(block("bell", false) + "}")));
        } else {
            EXPECT_EQ(got.out, session({notfound + "There is " + name + " here: rename it "
                                        "sounds.json, in small letters.\n", refusal}));
            EXPECT_TRUE(same(readfile(folder.path(name)), "{}"));
        }
        EXPECT_EQ(got.status, 2);
    }
}

TEST_F(Tool, AListThatIsALinkLeadingNowhereGetsNoHintToMakeOne)
{
    // Making sounds.json here, as the hint beside a sounds folder says,
    // would write through the link, outside the pack. (Wine shows Windows
    // programs no entry at all for a link that leads nowhere.)
    if (onwindows())
        GTEST_SKIP() << "Wine hides a link that leads nowhere";
    std::filesystem::create_directories(folder.path("sounds"));
    std::filesystem::create_directories(folder.path("outside"));
    for (std::string to : {folder.path("outside/list"), std::string("outside/gone/list")}) {
        SCOPED_TRACE(to);
        std::filesystem::remove(folder.path("sounds.json"));
        ASSERT_EQ(symlink(to.c_str(), folder.path("sounds.json").c_str()), 0);
        outcome got = run("bell\n");
        EXPECT_EQ(got.out, session({notfound + "sounds.json is a link to a file that is not "
                                               "there.\n"}));
        EXPECT_EQ(got.status, 2);
        EXPECT_FALSE(exists(folder.path("outside/list")));
        EXPECT_FALSE(exists(folder.path("sounds.backup")));
    }
}

TEST_F(Tool, AListThatCannotBeReadIsToldToStandThere)
{
    // It stands where it should: the folder is the right one, and the line
    // after "File not found." says so.
    if (onwindows())
        GTEST_SKIP() << "a list kept from a user by its permission bits";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as another user";
    std::filesystem::create_directories(folder.path("sounds"));
    putlist("{}");
    ASSERT_EQ(chmod(folder.path("sounds.json").c_str(), 0), 0);
    // A copy of the program that anybody may run, in a folder anybody may
    // look into.
    runoptions options;
    asnobody(folder.dir, &options);
    ASSERT_EQ(chmod(folder.dir.c_str(), 0755), 0);
    outcome got = run("bell\n", options);
    EXPECT_EQ(got.out, session({notfound + unopened}));
    EXPECT_EQ(got.status, 2);
}

TEST_F(Tool, AnEmptyListIsToldHowToStartOne)
{
    // A new text document renamed: no cut list, as no sounds.backup stands
    // beside it. With one there, it may be a cut list, and the message says
    // where the text may be (see the cut-list test).
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string &text : {std::string(), std::string(" \r\n\t\n"), bom, bom + "\n",
                                     std::string(300000, ' ')}) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 8)));
        expectunchanged(text, "bell\n", session({emptylist}));
    }
    // The start of a mark is no white space: a list cut before its brace,
    // with no sounds.backup to name.
    expectunchanged("\xEF\xBB", "bell\n", session({badendalone}));
}

struct scripted {
    const char *label;
    std::string list; // empty for none
    std::string input;
    int status;
};

TEST_F(Tool, TheExitStatusTellsAScriptWhetherEveryNameIsInTheList)
{
    const std::vector<scripted> cases = {
        {"no input", "{}", "", 0},
        {"every name added", "{}", "bell horn\n", 0},
        {"added, then in the list", "{}", "bell bell\n", 0},
        {"already in the list", "{\"bell\": {}}", "bell\n", 0},
        {"one name refused among added ones", "{}", "bell Horn drum\n", 2},
        {"a refused name first", "{}", "/bell horn\n", 2},
        {"no list", "", "bell\n", 2},
        {"a list refused", "{}x", "bell\n", 2},
        {"an empty list", " ", "bell\n", 2},
    };
    for (const scripted &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        if (!c.list.empty())
            writefile(folder.path("sounds.json"), c.list);
        EXPECT_EQ(runtool(folder.dir, c.input).status, c.status);
    }
    // Output that fails wins over a refused name.
    putlist("{}");
    runoptions options;
    options.closedoutput = true;
    EXPECT_EQ(run("Bell\n", options).status, 1);
}

TEST_F(Tool, AListThatDoesNotBeginWithABraceIsLeftAlone)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<std::string> lists = {
        "x{}", "[]", "\n x {}", "\xEF\xBB{}", bom + bom + "{}", "\xEF{}",
        std::string(5001, ' ') + "{}",
    };
    for (const std::string &text : lists) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 12)));
        expectunchanged(text, "bell\n", session({badstart}));
    }
}

// What an earlier call left in sounds.backup, which a refusal must keep.
const std::string kept = "\n  \"kept\": {\"sounds\": [\"kept\"]}\n}\n";

TEST_F(Tool, ACtrlZIsCarriedOverOrTheListIsLeftAlone)
{
    // Windows ends a text file at a Ctrl-Z; the list must not be cut there.
    // Elsewhere the byte is carried like any other (and the game, which
    // reads JSON, refuses it: a warning says where).
    for (const std::string &ends : {std::string("\n"), std::string("\r\n")}) {
        SCOPED_TRACE(testing::PrintToString(ends));
        scratch folder;
        std::string rest = ends + "  \"a\": {},\x1a" + ends + "  \"b\": {}" + ends + "}" + ends;
        writefile(folder.path("sounds.json"), "{" + rest);
        writefile(folder.path("sounds.backup"), kept);
        outcome got = runtool(folder.dir, "bell\n");
        std::string list = readfile(folder.path("sounds.json"));
        if (onwindows()) {
            EXPECT_EQ(got.out, session({ctrlzmessage + badjson(2)}));
            EXPECT_TRUE(same(list, "{" + rest));
            EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), kept));
        } else {
            EXPECT_EQ(got.out, session({done("bell") + badjson(7)}));
            EXPECT_TRUE(same(list, (ends == "\n" ? block("bell") : crlf(block("bell"))) + rest));
        }
    }
}

struct refused {
    std::string list;
    std::string said; // the message and the warnings after it
};

TEST_F(Tool, AListCutShortOrWithMoreAfterItsObjectIsRefusedAndTheBackupKept)
{
    // A list cut short by a failed rewrite, a hard stop or a power cut: its
    // whole text is in sounds.backup, which must not be overwritten with the
    // cut one. So is one with text after its object: a cut of a longer one
    // may end with a brace.
    const std::vector<refused> cases = {
        {"", badend}, // emptied by another program, or a power cut
        {"  \n", badend},
        {std::string(6000, ' '), badend}, // white space alone, of any length
        {"\xEF\xBB\xBF", badend},
        {"\xEF\xBB", badend},
        {"\xEF\xBB\xBF\n\n", badend},
        {"{", badend},
        {"{\n  \"a\": {\"sounds\": [\"a\"]},\n  \"b\": {\"sou", badend},
        {"{\n" + member, badend},
        {"{\n  \"a\": {\"sounds\": [\"a\"]},\n  \"b\": {\"sounds\": [\"b\"]}\n", badend},
        {"{\n  \"a}\": {\"x\": \"{\\\"}\"\n", badend + badkey("a}", 2)},
        {"{\n  \"a\": {\"x\": \"}", badend},
        {"\xEF\xBB\xBF{\n  \"a\": {}\n", badend},
        // An object where a key should stand: the braces do not close.
        {"{\n  \"a\": {\"sounds\": [\"a\"]},\n  {\n  \"b\": 1\n}\n", badend + badjson(3)},
        {"{}x", textafter(1)},
        {"{} \n\t\r\n]", textafter(3)},
        {"{\"a\": {}}{\"b\": {}}", textafter(1)},
        {"{\"a\": {}}\n{}\n", textafter(2)}, // would pass for a whole list
        {"{\n  \"a\": {}\n}\n}\n", textafter(4)},
        {"{\"a\": {}} x", textafter(1)},
        {"{\"a\": {\"x\": \"}\"}} \"}\"", textafter(1)},
        {"{\n  \"a\": [}\n, \"b\": 1}", textafter(3) + notobject("a", 2) + badjson(2)},
        {"{}\x1a", onwindows() ? ctrlzmessage : textafter(1)},
        // What a power cut leaves where a write was lost: NUL bytes.
        {std::string("\0\0\0\0\0\0", 6), nulbytes},
        {std::string("{}\0", 3), nulbytes},
        // NUL bytes inside a string are text to the game, as other control
        // characters are.
        {"{\n  \"a\": \"xx" + std::string(20, '\0') + "x\"\n}\n", nulbytes + notobject("a", 2)},
        {std::string("{\n  \"a\": 1\0\n}", 14), nulbytes + notobject("a", 2) + badjson(2)},
    };
    for (const refused &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.list.substr(0, 60)));
        scratch folder;
        writefile(folder.path("sounds.json"), c.list);
        writefile(folder.path("sounds.backup"), kept);
        outcome got = runtool(folder.dir, "bell\n");
        EXPECT_EQ(got.out, session({c.said}));
        EXPECT_TRUE(same(readfile(folder.path("sounds.json")), c.list));
        EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), kept));
        EXPECT_EQ(newbackup(folder.dir), "");
    }
}

TEST_F(Tool, ACutListsMessageNamesSoundsBackupOnlyWhereItStands)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\n" + member, badendalone},
        {std::string("{}\0", 3), nulbytesalone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.first));
        scratch folder;
        writefile(folder.path("sounds.json"), c.first);
        outcome got = runtool(folder.dir, "bell\n");
        EXPECT_EQ(got.out, session({c.second}));
        EXPECT_EQ(got.status, 2);
        EXPECT_TRUE(same(readfile(folder.path("sounds.json")), c.first));
        EXPECT_FALSE(exists(folder.path("sounds.backup")));
    }
}

TEST_F(Tool, WhatTheGameRefusesTheListForIsPointedOutByLine)
{
    // "Across" begins three bytes before the end of the first read.
    const std::string edge(262144 - warnedhead.size() - 20, 'x');
    const std::vector<warned> cases = {
        {"a clean list", "", ""},
        {"a key twice", "  \"a\": {\"sounds\": [\"b\"]},\n", twice("a", 8)},
        {"a key three times", "  \"a\": {},\n  \"a\": {},\n", twice("a", 8) + twice("a", 9)},
        // Keys once told apart by 49 bits of their hashes, which these two
        // share.
        {"two keys alike in most bits of their hashes", "  \"yqdntdmf\": {},\n  \"sofzgyid\": {},\n", ""},
        {"a key twice, once escaped", "  \"\\u0061\": {},\n", twice("a", 8)},
        {"a capital", "  \"customsounds.sendServer\": {\"sounds\": [\"x\"]},\n",
         badkey("customsounds.sendServer", 8)},
        {"a colon in a key", "  \"ns:x\": {\"sounds\": [\"x\"]},\n", badkey("ns:x", 8)},
        {"a namespaced sound name", "  \"b\": {\"sounds\": [\"minecraft:block/x\", \"my_pack.2:y\"]},\n", ""},
        {"an event sound name", "  \"c\": {\"sounds\": [{\"name\": \"minecraft:entity.x.y\", \"type\": \"event\"}]},\n", ""},
        {"a bad name in an object", "  \"d\": {\"sounds\": [{\"volume\": 0.5, \"name\": \"Sound/X\"}]},\n",
         badtext("Sound/X", 8)},
        {"a bad sound name", "  \"d\": {\"sounds\": [\"ok\", \"a/b:c\"]},\n", badtext("a/b:c", 8)},
        {"sound names in Japanese", "  \"e\": {\"sounds\": [\"station/\xE3\x81\x88\xE3\x81\x8D\"]},\n",
         badtext("station/\xE3\x81\x88\xE3\x81\x8D", 8)},
        {"values are free", "  \"f\": {\"sounds\": [], \"subtitle\": \"Sub Title!\", \"category\": \"X\"},\n", ""},
        {"a comma missing", "  \"g\": {}\n", badjson(9)},
        {"a comma too many", "  \"g\": {},\n  \"h\": {},,\n", badjson(9)},
        {"a comment", "  // a comment\n", badjson(8)},
        {"a bad escape", "  \"f\": {\"x\": \"\\x\"},\n", badjson(8)},
        {"a word that is not JSON", "  \"f\": yes,\n", badjson(8)},
        {"bytes that are not UTF-8", "  \"g\xFF\": {},\n", badkey("g\xEF\xBF\xBD", 8)},
        {"a control character shown safely", "  \"\\u001b[31m\": {},\n", badkey("\\u001b[31m", 8)},
        {"format characters shown safely", "  \"\xE2\x80\xAEX\xF3\xA0\x81\x81\": {},\n",
         badkey("\\u202eX\\udb40\\udc41", 8)},
        {"four problems", "  \"A\": {},\n  \"B\": {},\n  \"a\": {},\n  \"C\": {},\n",
         badkey("A", 8) + badkey("B", 9) + twice("a", 10) + badkey("C", 11)},
        {"twelve problems: ten shown",
         "  \"A\": {},\n  \"B\": {},\n  \"C\": {},\n  \"D\": {},\n  \"E\": {},\n  \"F\": {},\n"
         "  \"G\": {},\n  \"H\": {},\n  \"I\": {},\n  \"J\": {},\n  \"K\": {},\n  \"L\": {},\n",
         badkey("A", 8) + badkey("B", 9) + badkey("C", 10) + badkey("D", 11) + badkey("E", 12)
             + badkey("F", 13) + badkey("G", 14) + badkey("H", 15) + badkey("I", 16)
             + badkey("J", 17) + more(2)},
        {"a syntax error, then a bad key", "  \"f\": {} 2,\n  \"B\": {},\n", badjson(8)},
        {"across a read of 256 KiB", "  \"long\": {\"x\": \"" + edge.substr(6) + "\"},\n  \"Across\": {},\n",
         badkey("Across", 9)},
    };
    expectwarned(cases);
}

TEST_F(Tool, ARefusedNameStillShowsTheListsProblems)
{
    putlist("{\n  \"bell\": {},\n  \"X\": {}\n}\n");
    outcome got = run("bell\n");
    EXPECT_EQ(got.out, session({present("bell") + badkey("X", 3)}));
}

TEST_F(Tool, ABackupThatCannotBeMadeLeavesTheListAlone)
{
    const std::string old = "{\n" + member + "}\n";
    putlist(old);
    ASSERT_EQ(mkdir(folder.path("sounds.backup").c_str(), 0755), 0);
    outcome got = run("bell\n");
    EXPECT_EQ(got.out, session({nobackup}));
    EXPECT_TRUE(same(list(), old));
}

TEST_F(Tool, ProgramsRunAtOnceEachAddEveryNameOnce)
{
    // A script adding a folder of sounds in parallel, or two windows. Beside
    // the Windows program, half the programs are the native one, which
    // locks the list in another way: given many more names, they are still
    // at work while Wine starts the others.
    const bool mixed = onwindows() && !nativepath().empty();
    const int programs = 4;
    auto native = [&](int p) { return mixed && p % 2 == 0; };
    std::vector<int> names(programs);
    for (int p = 0; p < programs; p++)
        names[p] = native(p) ? 400 : onwindows() ? 15 : 40;
    const int members = 3000;
    std::string old = "{\n";
    for (int i = 0; i < members; i++)
        old += "  \"old" + std::to_string(i) + "\": {\"sounds\": [\"old/" + std::to_string(i)
             + "\"]}" + (i + 1 < members ? ",\n" : "\n");
    old += "}\n";
    putlist(old);
    std::vector<outcome> outcomes(programs);
    std::vector<std::thread> threads;
    for (int p = 0; p < programs; p++)
        threads.emplace_back([&, p] {
            std::string input;
            for (int n = 0; n < names[p]; n++)
                input += "p" + std::to_string(p) + "_" + std::to_string(n) + "\n";
            runoptions options;
            options.native = native(p);
            outcomes[p] = runtool(folder.dir, input, options);
        });
    for (std::thread &t : threads)
        t.join();
    int added = 0;
    for (int p = 0; p < programs; p++) {
        std::string expected;
        for (int n = 0; n < names[p]; n++)
            expected += done("p" + std::to_string(p) + "_" + std::to_string(n));
        expected += "\n";
        std::string got = outcomes[p].out;
        for (size_t at; (at = got.find(native(p) ? prompt : lineends(prompt))) != std::string::npos;)
            got.erase(at, prompt.size());
        EXPECT_EQ(got, native(p) ? expected : lineends(expected)) << "program " << p;
        added += names[p];
    }
    // Valid JSON: every new name once, each program's in the reverse of its
    // order, then the old members in theirs.
    auto parsed = nlohmann::ordered_json::parse(list(), nullptr, false, false);
    ASSERT_FALSE(parsed.is_discarded()) << "the list is not valid JSON";
    ASSERT_EQ(parsed.size(), size_t(added + members));
    std::vector<int> next(names);
    int at = 0;
    for (auto &item : parsed.items()) {
        const std::string &key = item.key();
        if (at++ < added) {
            ASSERT_EQ(key[0], 'p') << key;
            int p = std::stoi(key.substr(1));
            EXPECT_EQ(key, "p" + std::to_string(p) + "_" + std::to_string(--next[p]));
            EXPECT_EQ(item.value(), nlohmann::ordered_json::parse("{\"sounds\": [\"" + key + "\"]}"));
        } else {
            EXPECT_EQ(key, "old" + std::to_string(at - 1 - added));
        }
    }
}

// When to send a Ctrl-C during a call, in the folder dir: once the new
// backup has been made (the list is being read and copied into it), or once
// the list has been written to (it is being rewritten). seen tells whether
// that moment came.
struct ctrlc {
    std::string dir;
    bool rewriting;
    bool seen = false;
};

// Sends SIGINT to the program at the moment arg names; Wine turns it into
// the console's Ctrl-C event.
void interruptat(int pid, void *arg)
{
    ctrlc *c = static_cast<ctrlc *>(arg);
    waitdefaults(pid);
    const std::string list = c->dir + "/sounds.json";
    struct stat before, now;
    if (stat(list.c_str(), &before) != 0)
        return;
    for (auto start = std::chrono::steady_clock::now();
         !c->seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
        if (c->rewriting)
            c->seen = stat(list.c_str(), &now) == 0
                && (now.st_size != before.st_size || now.st_mtim.tv_sec != before.st_mtim.tv_sec
                    || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
        else
            c->seen = !newbackup(c->dir).empty();
    }
    kill(pid, SIGINT);
}

TEST_F(Tool, ACtrlCDuringAnInsertionOnWindowsWaitsForTheFiles)
{
    if (!onwindows())
        GTEST_SKIP() << "the native program's stops have tests of their own";
    // A Ctrl-C while the list is read ends the call with nothing changed;
    // one while it is rewritten is held until the list is whole. Either way
    // the program ends as Windows' own handling of the event ends it, and
    // never says the name was added.
    const std::string old = biglist(32 << 20);
    const std::string added = lineends(block("bell") + old.substr(1));
    for (bool rewriting : {false, true}) {
        for (int attempt = 0; attempt < 3; attempt++) {
            SCOPED_TRACE(testing::Message() << (rewriting ? "rewritten" : "read")
                                            << ", attempt " << attempt);
            scratch folder;
            writefile(folder.path("sounds.json"), old);
            ctrlc when = {folder.dir, rewriting};
            outcome got = runtool(folder.dir, "bell\n", {}, interruptat, &when);
            ASSERT_TRUE(when.seen) << "the call never came to that point";
            EXPECT_EQ(got.signal, 0);
            EXPECT_EQ(got.status, 0xC000013A & 0xFF);
            EXPECT_EQ(got.out.find("All done!"), std::string::npos);
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")), rewriting ? added : old));
            EXPECT_EQ(newbackup(folder.dir), "");
            if (rewriting)
                EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), lineends(old.substr(1))));
            else
                EXPECT_FALSE(exists(folder.path("sounds.backup")));
        }
    }
}

// The prompt as a terminal shows it: Wine's console draws the blank at its
// end as a move of the cursor.
const std::string promptshown = prompt.substr(0, prompt.size() - 1);

// What the program said between one prompt on a terminal and the next:
// what follows the line typed, as the terminal echoed it (Wine's console
// echoes a surrogate pair as two replacement characters).
std::vector<std::string> answers(const std::string &screen)
{
    std::vector<std::string> said;
    for (size_t at = screen.find(promptshown); at != std::string::npos;) {
        at += promptshown.size();
        size_t next = screen.find(promptshown, at);
        std::string text = screen.substr(at, next == std::string::npos ? std::string::npos : next - at);
        size_t echoed = text.find('\n');
        said.push_back(echoed == std::string::npos ? "" : text.substr(echoed + 1));
        at = next;
    }
    return said;
}

TEST_F(Tool, NamesTypedAtAConsoleArriveWholeAsUTF8)
{
    // A person typing at a console window. Under Wine the Windows program
    // gets a console on the terminal, whose code page stays 437 there, so
    // every name comes through ReadConsoleW and every message goes out
    // through WriteConsoleW. Names at the edge of the length limit tell
    // whether a character arrived as its UTF-8 bytes, no more and no fewer:
    // o with two dots is two bytes, a face outside the Basic Multilingual
    // Plane (a surrogate pair in UTF-16) four.
    const std::string o = "\xC3\xB6", face = "\xF0\x9F\x98\x80";
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"bell", done("bell")},
        {"gl" + o + "cke", quoted("gl" + o + "cke", badchars)},
        {std::string(97, 'x') + o, quoted(std::string(97, 'x') + o, badchars)}, // 99 bytes
        {std::string(98, 'x') + o, quoted(std::string(40, 'x') + "...", toolong)}, // 100
        // Wine's console on a terminal shows each half of a UTF-16 pair
        // written to it as U+FFFD; through a pipe the face comes out whole.
        {std::string(95, 'x') + face,
         quoted(std::string(95, 'x') + (onwindows() ? "\xEF\xBF\xBD\xEF\xBF\xBD" : face),
                badchars)},
        {std::string(96, 'x') + face, quoted(std::string(40, 'x') + "...", toolong)},
        {"horn", done("horn")},
    };
    const std::string old = "{\n" + member + "}\n";
    putlist(old);
    std::vector<keystrokes> steps;
    for (const auto &line : lines)
        steps.push_back({promptshown, line.first + "\r"});
    // Ctrl-C ends the session: Wine's terminal console drops a Ctrl-Z.
    steps.push_back({promptshown, "\x03"});
    outcome got = runterminal(folder.dir, steps);
    std::vector<std::string> shown = answers(got.out);
    ASSERT_EQ(shown.size(), lines.size() + 1) << got.out;
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(shown[i], lines[i].second) << lines[i].first;
    EXPECT_TRUE(same(list(), lineends(block("horn") + block("bell").substr(1) + old.substr(1))));
    EXPECT_TRUE(same(backup(), lineends(block("bell").substr(1) + old.substr(1))));
}

TEST_F(Tool, ACommentTypedAtTheConsoleIsPassedOver)
{
    // As an empty line is: the prompt waits on for a name.
    putlist("{}");
    std::vector<keystrokes> steps = {
        {promptshown, "# my sounds\r"},
        {"# my sounds", "bell\r"},
        {promptshown, "\x03"},
    };
    outcome got = runterminal(folder.dir, steps);
    std::vector<std::string> shown = answers(got.out);
    ASSERT_EQ(shown.size(), 2u) << got.out;
    EXPECT_EQ(shown[0], "bell\n" + done("bell"));
    EXPECT_TRUE(same(list(), lineends(block("bell", false) + "}")));
}

TEST_F(Tool, AConsoleWindowsMessagesBreakBetweenWordsToFitItsWidth)
{
    // A window, or a terminal, 70 columns wide: a line holds at most 69
    // characters, so that the console's own wrap never cuts a word. The
    // Windows program and the native one alike break each message between
    // words there, from the column the cursor stands in: after the line
    // typed, which the terminal echoed with its line end, at the line's
    // start; after the prompt, where a second word of the line is read,
    // after it. Through pipes (every other test) the text goes out
    // unchanged.
    std::filesystem::create_directory(folder.path("sounds"));
    putlist("{}");
    const std::string missing = "Warning: there is no sounds/bell.ogg in this pack, so the "
                                "game plays\nnothing for bell unless it has a sound of that "
                                "name itself.\n";
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"Bell", "\"Bell\": Name may hold only a-z, 0-9 and / . _ - characters. Nothing\n"
                 "was added.\n" + typesmall("bell")},
        {"bell", done("bell") + missing},
    };
    std::vector<keystrokes> steps;
    for (const auto &line : lines)
        steps.push_back({promptshown, line.first + "\r"});
    // Two words on a line: the second one's answer begins after the prompt,
    // in column 62, where "All" fits and "done!" does not.
    steps.push_back({promptshown, "X y\r"});
    steps.push_back({"y is now added", ""});
    steps.push_back({promptshown, "\x03"});
    outcome got = runterminal(folder.dir, steps, {}, 70);
    std::vector<std::string> shown = answers(got.out);
    ASSERT_GE(shown.size(), lines.size()) << got.out;
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(shown[i], lines[i].second) << lines[i].first;
    EXPECT_NE(got.out.find("All\ndone! y is now added into sounds.json\n"), std::string::npos)
        << got.out;
}

TEST_F(Tool, NoLineOfAConsoleWindowBeginsWithTheBlankItsBreakFellOn)
{
    // A word wider than the window is cut by the console: the refused name
    // in quotes, 60 characters, ends at the edge of a window 30 wide, and
    // the blank after it would begin the next line. In windows 1 and 2
    // wide, every word is cut so. Wine's console shows each line of the
    // window on a line of the terminal; natively the terminal wraps a line
    // itself, with no line end in what it shows.
    putlist("{}");
    const std::string name = "B" + std::string(56, 'x');
    for (int width : {30, 2, 1}) {
        SCOPED_TRACE(width);
        std::vector<keystrokes> steps = {{":", name + "\r"},
                                         {"b" + std::string(56, 'x') + ".", "\x03", true}};
        outcome got = runterminal(folder.dir, steps, {}, width);
        std::istringstream lines(got.out);
        std::string squeezed;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.empty() || line[0] != ' ') << testing::PrintToString(got.out);
            for (char c : line)
                if (c != ' ')
                    squeezed += c;
        }
        // Every word comes through, whole.
        std::string said;
        for (char c : quoted(name, badchars) + typesmall("b" + std::string(56, 'x')))
            if (c != ' ' && c != '\n')
                said += c;
        EXPECT_NE(squeezed.find(said), std::string::npos) << testing::PrintToString(got.out);
    }
}

TEST_F(Tool, ACtrlCAtTheConsolePromptEndsTheProgramAsAnInterrupt)
{
    // Not as the end of input, which ends it with status 0: as Windows'
    // own handling of Ctrl-C does, with STATUS_CONTROL_C_EXIT, of which a
    // Linux parent sees the low byte; the native program by SIGINT. Whether
    // or not a call has been made before, and whatever is half typed.
    struct {
        const char *label;
        std::string before; // names typed and added first
        std::string half;   // typed before the Ctrl-C, without its Enter
    } cases[] = {
        {"at the first prompt", "", ""},
        {"with a name half typed", "", "bel"},
        {"after a name was added", "bell", ""},
        {"after a name, with one half typed", "bell", "hor"},
    };
    const std::string old = "{\n" + member + "}\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        writefile(folder.path("sounds.json"), old);
        std::vector<keystrokes> steps;
        if (!c.before.empty())
            steps.push_back({promptshown, c.before + "\r"});
        if (!c.half.empty())
            steps.push_back({promptshown, c.half});
        steps.push_back({c.half.empty() ? promptshown : c.half, "\x03"});
        outcome got = runterminal(folder.dir, steps);
        if (onwindows()) {
            EXPECT_EQ(got.signal, 0);
            EXPECT_EQ(got.status, 0xC000013A & 0xFF) << got.out;
        } else {
            EXPECT_EQ(got.signal, SIGINT) << got.out;
        }
        std::set<std::string> files;
        for (const auto &entry : std::filesystem::directory_iterator(folder.dir))
            files.insert(entry.path().filename().string());
        if (c.before.empty()) {
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")), old));
            EXPECT_EQ(files, std::set<std::string>({"sounds.json"}));
        } else {
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")), lineends(block("bell") + old.substr(1))));
            EXPECT_EQ(files, std::set<std::string>({"sounds.json", "sounds.backup"}));
        }
    }
}

// Faults below are made the Linux way and are left to the native build.
#define NATIVEONLY() \
    if (onwindows()) GTEST_SKIP() << "made with a Linux device or limit"

// A file planted in the pack's folder in place of one of the two files, or
// of the new backup, as a hard stop may leave it.
struct planted {
    const char *label;
    void (*plant)(const scratch &folder); // after the list is written
    std::string message; // empty: the name is added, sounds.backup replaced
    bool windows;        // Wine can make the case
    int wine = 0;        // under Wine, which removes no leftover: 0 as
                         // elsewhere, else the name is added and the
                         // sounds.backup.new planted stays, told (1) or not,
                         // where Wine lists no such entry (2)
};

// The line on one leftover, sounds.backup.new, under Wine.
const std::string leftovernote = "Note: sounds.backup.new, left by a call that was stopped, "
                                 "stands beside the list: remove it.\n";

void linkbackupout(const scratch &folder)
{
    ASSERT_EQ(symlink(folder.path("outside/target").c_str(), folder.path("sounds.backup").c_str()), 0);
}
void linkbackupnull(const scratch &folder)
{
    ASSERT_EQ(symlink("/dev/null", folder.path("sounds.backup").c_str()), 0);
}
void linkbackupnowhere(const scratch &folder)
{
    ASSERT_EQ(symlink(folder.path("outside/new").c_str(), folder.path("sounds.backup").c_str()), 0);
}
void hardlinkbackup(const scratch &folder)
{
    ASSERT_EQ(link(folder.path("sounds.json").c_str(), folder.path("sounds.backup").c_str()), 0);
}
void hardlinkbackupout(const scratch &folder)
{
    ASSERT_EQ(link(folder.path("outside/target").c_str(), folder.path("sounds.backup").c_str()), 0);
}
void listtobackup(const scratch &folder)
{
    ASSERT_EQ(rename(folder.path("sounds.json").c_str(), folder.path("sounds.backup").c_str()), 0);
    ASSERT_EQ(symlink("sounds.backup", folder.path("sounds.json").c_str()), 0);
}
void fifobackup(const scratch &folder)
{
    ASSERT_EQ(mkfifo(folder.path("sounds.backup").c_str(), 0644), 0);
}
void fifolist(const scratch &folder)
{
    ASSERT_EQ(unlink(folder.path("sounds.json").c_str()), 0);
    ASSERT_EQ(mkfifo(folder.path("sounds.json").c_str(), 0644), 0);
}
void looplist(const scratch &folder)
{
    ASSERT_EQ(unlink(folder.path("sounds.json").c_str()), 0);
    ASSERT_EQ(symlink("sounds.json", folder.path("sounds.json").c_str()), 0);
}
void devicelist(const scratch &folder)
{
    ASSERT_EQ(unlink(folder.path("sounds.json").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", folder.path("sounds.json").c_str()), 0);
}
void folderbackup(const scratch &folder)
{
    ASSERT_EQ(mkdir(folder.path("sounds.backup").c_str(), 0755), 0);
}
void linknewout(const scratch &folder)
{
    ASSERT_EQ(symlink(folder.path("outside/target").c_str(), folder.path("sounds.backup.new").c_str()), 0);
}
void linknewnowhere(const scratch &folder)
{
    ASSERT_EQ(symlink(folder.path("outside/new").c_str(), folder.path("sounds.backup.new").c_str()), 0);
}
void linknewnull(const scratch &folder)
{
    ASSERT_EQ(symlink("/dev/null", folder.path("sounds.backup.new").c_str()), 0);
}
void hardlinknewout(const scratch &folder)
{
    ASSERT_EQ(link(folder.path("outside/target").c_str(), folder.path("sounds.backup.new").c_str()), 0);
}
void listtonew(const scratch &folder)
{
    ASSERT_EQ(rename(folder.path("sounds.json").c_str(), folder.path("sounds.backup.new").c_str()), 0);
    ASSERT_EQ(symlink("sounds.backup.new", folder.path("sounds.json").c_str()), 0);
}
void hardlinknew(const scratch &folder)
{
    ASSERT_EQ(link(folder.path("sounds.json").c_str(), folder.path("sounds.backup.new").c_str()), 0);
}
void leftnew(const scratch &folder)
{
    writefile(folder.path("sounds.backup.new"), "half a copy");
}
void fifonew(const scratch &folder)
{
    ASSERT_EQ(mkfifo(folder.path("sounds.backup.new").c_str(), 0644), 0);
}
void foldernew(const scratch &folder)
{
    ASSERT_EQ(mkdir(folder.path("sounds.backup.new").c_str(), 0755), 0);
}

TEST_F(Tool, PlantedFilesAreReplacedOrRefusedAndNothingOutsideIsWritten)
{
    const std::vector<planted> cases = {
        {"backup links to a file outside", linkbackupout, "", true},
        // Wine follows the link to the device both to rename over it and
        // to remove it, and refuses each (Windows renames over the link
        // itself): the call is refused, and nothing is written through it.
        {"backup links to /dev/null", linkbackupnull, onwindows() ? nobackup : "", true},
        {"backup links to a file not yet there", linkbackupnowhere, "", true},
        {"backup is a hard link of a file outside", hardlinkbackupout, "", true},
        {"backup is a FIFO", fifobackup, "", false},
        {"backup is a hard link of the list", hardlinkbackup, nobackup, true},
        {"list links to the backup", listtobackup, nobackup, true},
        {"backup is a folder", folderbackup, nobackup, true},
        {"list is a FIFO", fifolist, unreadable, false},
        {"list is a link to itself", looplist, unreadable, false},
        {"list is a device", devicelist, unreadable, false},
        {"a new backup left as a link outside", linknewout, "", true, 1},
        {"a new backup left as a hard link outside", hardlinknewout, "", true, 1},
        // Replaced, not followed: no file is made where it leads.
        {"a new backup left as a link to a file not yet there", linknewnowhere, "", true, 2},
        {"a new backup left as a link to /dev/null", linknewnull, "", true, 1},
        {"a new backup left half written", leftnew, "", true, 1},
        {"a new backup left as a FIFO", fifonew, "", false},
        {"a new backup left as a folder", foldernew, nobackup, true, 2},
        // The new copy's name is cleared before it is made: here that would
        // take the list with it.
        {"list links to the new backup's name", listtonew, nobackup, true},
        {"a new backup left as a hard link of the list", hardlinknew, nobackup, true},
    };
    const std::string old = "{\n" + member + "}\n";
    const std::string target = "echo 'a start-up file'\n";
    for (const planted &c : cases) {
        SCOPED_TRACE(c.label);
        if (onwindows() && !c.windows)
            continue;
        scratch folder;
        ASSERT_EQ(mkdir(folder.path("outside").c_str(), 0755), 0);
        writefile(folder.path("outside/target"), target);
        writefile(folder.path("sounds.json"), old);
        c.plant(folder);
        // The test's own timeout ends a run that waits on a FIFO.
        outcome got = runtool(folder.dir, "bell\n");
        if (onwindows() && c.wine != 0) {
            EXPECT_EQ(got.out, session({done("bell") + (c.wine == 1 ? leftovernote : "")}));
            EXPECT_EQ(got.status, 0);
            EXPECT_TRUE(same(readfile(folder.path("outside/target")), target));
            EXPECT_FALSE(exists(folder.path("outside/new")));
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")), lineends(block("bell") + old.substr(1))));
            EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), lineends(old.substr(1))));
            struct stat left;
            EXPECT_EQ(lstat(folder.path("sounds.backup.new").c_str(), &left), 0);
            continue;
        }
        EXPECT_EQ(got.out, session({c.message.empty() ? done("bell") : c.message}));
        EXPECT_EQ(got.status, c.message.empty() ? 0 : 2);
        EXPECT_TRUE(same(readfile(folder.path("outside/target")), target));
        EXPECT_FALSE(exists(folder.path("outside/new")));
        struct stat st;
        if (c.message.empty()) {
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")), lineends(block("bell") + old.substr(1))));
            ASSERT_EQ(lstat(folder.path("sounds.backup").c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), lineends(old.substr(1))));
            EXPECT_EQ(newbackup(folder.dir), "");
        } else if (stat(folder.path("sounds.json").c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")), old));
        }
    }
}

TEST_F(Tool, ALinkedBackupIsReplacedNotWrittenWhateverItsTargetIsCalled)
{
    // The Windows program once compared paths the way Windows compares names
    // (letter case, and ß against ss, alike), and took a link to a file
    // whose path differed only so for the backup itself. No path is compared
    // now: whatever the link leads to is left alone.
    const std::string ss = "Stra\xC3\x9F" "e";
    struct {
        const char *label;
        std::string pack;   // the pack's folder
        std::string target; // where sounds.backup leads, from the scratch folder
    } cases[] = {
        {"the same path", "Pack", "Pack/sounds.backup.real"},
        {"the folder in other letters", "Pack", "pack/sounds.backup"},
        {"the name in other letters", "Pack", "Pack/Sounds.Backup"},
        {"ss for \xC3\x9F", ss, "Strasse/sounds.backup"},
        {"\xC3\x9F for ss", "Strasse", ss + "/sounds.backup"},
        {"a folder named outside the code page", "\xE9\x9F\xB3\xE5\xA3\xB0 pack \xF0\x9F\x98\x80",
         "\xE9\x9F\xB3\xE5\xA3\xB0 pack \xF0\x9F\x98\x80/target"},
    };
    const std::string old = "{\n" + member + "}\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        std::string pack = folder.path(c.pack), target = folder.path(c.target);
        mkdir(pack.c_str(), 0755);
        mkdir(target.substr(0, target.rfind('/')).c_str(), 0755);
        writefile(pack + "/sounds.json", old);
        writefile(target, "precious");
        ASSERT_EQ(symlink(target.c_str(), (pack + "/sounds.backup").c_str()), 0);
        outcome got = runtool(pack, "bell\n");
        EXPECT_EQ(got.out, session({done("bell")}));
        EXPECT_TRUE(same(readfile(target), "precious"));
        EXPECT_TRUE(same(readfile(pack + "/sounds.backup"), lineends(old.substr(1))));
    }
}

TEST_F(Tool, AListLinkedFromElsewhereIsFollowed)
{
    // The user's own choice: the list lives elsewhere, the pack links to it.
    ASSERT_EQ(mkdir(folder.path("elsewhere").c_str(), 0755), 0);
    const std::string old = "{\n" + member + "}\n";
    writefile(folder.path("elsewhere/sounds.json"), old);
    ASSERT_EQ(symlink("elsewhere/sounds.json", folder.path("sounds.json").c_str()), 0);
    outcome got = run("bell\n");
    EXPECT_EQ(got.out, session({done("bell")}));
    EXPECT_TRUE(same(readfile(folder.path("elsewhere/sounds.json")), lineends(block("bell") + old.substr(1))));
    EXPECT_TRUE(same(backup(), lineends(old.substr(1))));
}

TEST_F(Tool, TheBackupIsNoWiderThanTheList)
{
    NATIVEONLY();
    struct { mode_t list; int backup; } cases[] = {
        {0600, -1},   // no backup yet
        {0640, 0644}, // an older, wider backup
        {0644, 0600},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.list << " " << c.backup);
        scratch folder;
        writefile(folder.path("sounds.json"), "{}");
        ASSERT_EQ(chmod(folder.path("sounds.json").c_str(), c.list), 0);
        if (c.backup >= 0) {
            writefile(folder.path("sounds.backup"), kept);
            ASSERT_EQ(chmod(folder.path("sounds.backup").c_str(), c.backup), 0);
        }
        mode_t old = umask(0);
        outcome got = runtool(folder.dir, "bell\n");
        umask(old);
        EXPECT_EQ(got.out, session({done("bell")}));
        struct stat st;
        ASSERT_EQ(stat(folder.path("sounds.backup").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.list);
    }
}

TEST_F(Tool, TheBackupKeepsTheListsGroupOrGivesNoGroupAccess)
{
    // Someone else's list, shared with a group: added to by a member of
    // that group, the backup keeps the group; by a user outside it, who
    // may write the list as anybody may, the backup's group (the user's
    // own) gets none of the list's group access.
    NATIVEONLY();
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the list to another user";
    struct {
        const char *label;
        gid_t group;    // the list's
        mode_t list;
        gid_t backupgroup;
        mode_t backup;
    } cases[] = {
        {"a member of the list's group", 4242, 0660, 4242, 0660},
        {"a user outside it", 4243, 0666, 65534, 0606},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        ASSERT_EQ(chmod(folder.dir.c_str(), 0777), 0);
        runoptions options;
        options.group = 4242;
        asnobody(folder.dir, &options);
        writefile(folder.path("sounds.json"), "{}");
        ASSERT_EQ(chown(folder.path("sounds.json").c_str(), 0, c.group), 0);
        ASSERT_EQ(chmod(folder.path("sounds.json").c_str(), c.list), 0);
        outcome got = runtool(folder.dir, "bell\n", options);
        EXPECT_EQ(got.out, session({done("bell")}));
        struct stat st;
        ASSERT_EQ(stat(folder.path("sounds.backup").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, c.backupgroup);
        EXPECT_EQ(st.st_mode & 07777, c.backup);
    }
}

// An access list as the system keeps it in the file's attribute
// system.posix_acl_access: the owner may read and write, the user with the
// id user may read, the owning group nothing, and nobody else anything.
std::string accesslist(unsigned user)
{
    std::string acl;
    auto add = [&](unsigned value, int bytes) {
        for (int i = 0; i < bytes; i++)
            acl += (char)(value >> (8 * i) & 0xFF);
    };
    add(2, 4); // the version
    const unsigned none = 0xFFFFFFFF;
    struct { unsigned tag, perm, id; } entries[] = {
        {0x01, 6, none}, {0x02, 6, user}, {0x04, 0, none}, {0x10, 6, none}, {0x20, 0, none},
    };
    for (const auto &e : entries) {
        add(e.tag, 2);
        add(e.perm, 2);
        add(e.id, 4);
    }
    return acl;
}

TEST_F(Tool, TheBackupOfAListWithAnAccessListIsNoWider)
{
    // The list's group bits are then its access list's mask, not what its
    // group may do: the access list is copied whole, or, where its entry
    // for the owning group would go to another group, the copy is the
    // user's alone.
    NATIVEONLY();
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the list to another user";
    const char *name = "system.posix_acl_access";
    struct {
        const char *label;
        bool asnobody;  // else as the list's owner, root
        bool copied;    // the access list, else none and the owner's bits alone
        mode_t backup;
    } cases[] = {
        {"its owner", false, true, 0660},
        {"a user outside its group", true, false, 0600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        ASSERT_EQ(chmod(folder.dir.c_str(), 0777), 0);
        std::string list = folder.path("sounds.json");
        writefile(list, "{}");
        ASSERT_EQ(chown(list.c_str(), 0, 4242), 0);
        const std::string acl = accesslist(65534);
        if (setxattr(list.c_str(), name, acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "no access lists here: " << strerror(errno);
        runoptions options;
        if (c.asnobody) {
            asnobody(folder.dir, &options);
        }
        outcome got = runtool(folder.dir, "bell\n", options);
        EXPECT_EQ(got.out, session({done("bell")}));
        std::string backup = folder.path("sounds.backup");
        struct stat st;
        ASSERT_EQ(stat(backup.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.backup);
        char got_acl[256];
        ssize_t n = getxattr(backup.c_str(), name, got_acl, sizeof got_acl);
        if (c.copied) {
            EXPECT_EQ(std::string(got_acl, n > 0 ? n : 0), acl);
        } else {
            EXPECT_LT(n, 0);
        }
    }
}

// Mounts a tmpfs of size bytes on dir, seen by this test process and the
// programs it starts alone. False where that cannot be done here.
bool smalldisk(const std::string &dir, size_t size)
{
    if (unshare(CLONE_NEWNS) != 0) {
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        writefile("/proc/self/setgroups", "deny");
        writefile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writefile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    std::string options = "size=" + std::to_string(size);
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Fills what is left of the disk that holds path, but for spare pages.
void fill(const std::string &path, int spare = 0)
{
    std::string room = path + ".spare";
    if (spare > 0)
        writefile(room, std::string(4096 * spare, 's'));
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    static const char page[4096] = {};
    while (fwrite(page, 1, sizeof page, fp) == sizeof page) {
    }
    fclose(fp);
    fp = fopen(path.c_str(), "ab"); // the last bytes that fit
    while (fp != nullptr && fwrite(page, 1, 1, fp) == 1 && fflush(fp) == 0) {
    }
    if (fp != nullptr)
        fclose(fp);
    if (spare > 0) {
        ASSERT_EQ(unlink(room.c_str()), 0);
    }
}

TEST_F(Tool, AFullDiskLeavesTheListWhole)
{
    NATIVEONLY();
    scratch disk;
    if (!smalldisk(disk.dir, 4 << 20))
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    // A list of one whole page: the new backup takes a page, the rewrite a
    // page more than the list had.
    const std::string page = longmember(4096 - 2 - member.size() - 2);
    const std::string old = "{\n" + page + member + "}\n";
    ASSERT_EQ(old.size(), 4096u);
    struct {
        const char *label;
        int spare;     // pages left free
        std::string message;
    } cases[] = {
        {"no room for the new backup", 0, nobackup},
        {"room for the backup, not for the rewrite", 1, restored},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = disk.path(std::to_string(c.spare));
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        writefile(dir + "/sounds.json", old);
        if (c.spare == 0)
            writefile(dir + "/sounds.backup", kept); // an earlier call's copy
        fill(dir + "/filler", c.spare);
        outcome got = runtool(dir, "bell\n");
        EXPECT_EQ(got.out, session({c.message}));
        EXPECT_TRUE(same(readfile(dir + "/sounds.json"), old));
        EXPECT_TRUE(same(readfile(dir + "/sounds.backup"), c.spare == 0 ? kept : old.substr(1)));
        EXPECT_EQ(newbackup(dir), "");
        ASSERT_EQ(unlink((dir + "/filler").c_str()), 0);
    }
}

// The strace lines of a run.
std::vector<std::string> tracelines(const std::string &log)
{
    std::vector<std::string> lines;
    std::istringstream in(readfile(log));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The first line (or with last, the last one) that holds both texts, or -1.
int findline(const std::vector<std::string> &lines, const std::string &a,
             const std::string &b, bool last = false)
{
    int found = -1;
    for (int i = 0; i < (int)lines.size(); i++)
        if (lines[i].find(a) != std::string::npos && lines[i].find(b) != std::string::npos) {
            found = i;
            if (!last)
                break;
        }
    return found;
}

TEST_F(Tool, WhatIsWrittenIsOnTheDiskBeforeTheNextStep)
{
    NATIVEONLY();
    if (!exists("/usr/bin/strace"))
        GTEST_SKIP() << "needs strace";
    scratch logs;
    // Large enough that each file is written in many pieces.
    const std::string old = biglist(1 << 20);
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "a first backup" : "an existing backup");
        putlist(old);
        runoptions options;
        options.strace = logs.path(first ? "new" : "old");
        outcome got = run("bell\n", options);
        ASSERT_EQ(got.out, session({done("bell")}));
        auto lines = tracelines(options.strace);
        const std::string list = "/sounds.json>", made = "/sounds.backup.new>";
        int lastbackupwrite = findline(lines, "write(", made, true);
        int backupsynced = findline(lines, "fsync(", made, true);
        int renamed = findline(lines, "rename(", "\"sounds.backup.new\", \"sounds.backup\"");
        int foldersynced = findline(lines, "fsync(", folder.dir + ">", true);
        int poisoned = findline(lines, "write(", list);
        int cut = findline(lines, "ftruncate(", list, true);
        int firstbyte = findline(lines, "write(", list, true);
        int said = findline(lines, "write(1", "All done!");
        std::vector<int> synced;
        for (int i = 0; i < (int)lines.size(); i++)
            if (lines[i].find("fsync(") != std::string::npos && lines[i].find(list) != std::string::npos)
                synced.push_back(i);
        ASSERT_GE(lastbackupwrite, 0);
        ASSERT_EQ(synced.size(), 3u);
        // The new backup is written whole and on the disk before it takes
        // the name sounds.backup, and that name before the list is touched.
        EXPECT_LT(lastbackupwrite, backupsynced);
        EXPECT_LT(backupsynced, renamed);
        EXPECT_LT(renamed, foldersynced);
        EXPECT_LT(foldersynced, poisoned);
        // The list's first byte becomes a NUL byte on the disk before the
        // rest is written; all the rest, cut to its length, is on the disk
        // before the first byte is written; that, before the done message.
        EXPECT_NE(lines[poisoned].find("\"\\0\", 1)"), std::string::npos) << lines[poisoned];
        EXPECT_LT(poisoned, synced[0]);
        EXPECT_LT(synced[0], findline(lines, "write(", list + ", \"\\n  \\\"bell"));
        EXPECT_LT(cut, synced[1]);
        EXPECT_LT(synced[1], firstbyte);
        EXPECT_NE(lines[firstbyte].find("\"{\", 1)"), std::string::npos) << lines[firstbyte];
        EXPECT_LT(firstbyte, synced[2]);
        EXPECT_LT(synced[2], said);
        // Neither file is ever emptied by an opening, and sounds.backup is
        // never opened for writing: it is only ever replaced.
        EXPECT_EQ(findline(lines, "sounds.json", "O_TRUNC"), -1);
        EXPECT_EQ(findline(lines, "sounds.backup", "O_TRUNC"), -1);
        EXPECT_EQ(findline(lines, "\"sounds.backup\"", "O_RDWR"), -1);
        EXPECT_EQ(findline(lines, "\"sounds.backup\"", "O_WRONLY"), -1);
    }
}

TEST_F(Tool, AConsoleThatCannotBeWrittenStopsItBeforeAnyChange)
{
    NATIVEONLY();
    const std::string old = "{\n" + member + "}\n";
    putlist(old);
    runoptions options;
    options.output = "/dev/full";
    outcome got = run("bell\n", options);
    EXPECT_EQ(got.status, 1);
    EXPECT_TRUE(same(list(), old));
    EXPECT_FALSE(hasbackup());
}

TEST_F(Tool, AListThatIsAFolderIsNotChanged)
{
    ASSERT_EQ(mkdir(folder.path("sounds.json").c_str(), 0755), 0);
    outcome got = run("bell\n");
    EXPECT_EQ(got.out, session({unreadable}));
    EXPECT_TRUE(exists(folder.path("sounds.json")));
    EXPECT_FALSE(hasbackup());
}

TEST_F(Tool, AListThatCannotBeWrittenIsNotChangedNorItsBackup)
{
    NATIVEONLY();
    // A copy of the program that nobody may run, in a folder nobody may
    // write in, with a list that nobody may write.
    runoptions options;
    asnobody(folder.dir, &options);
    ASSERT_EQ(chmod(folder.dir.c_str(), 0777), 0);
    const std::string old = "{\n" + member + "}\n";
    putlist(old);
    ASSERT_EQ(chmod(folder.path("sounds.json").c_str(), 0444), 0);
    writefile(folder.path("sounds.backup"), kept);
    ASSERT_EQ(chmod(folder.path("sounds.backup").c_str(), 0666), 0);
    outcome got = run("bell\n", options);
    EXPECT_EQ(got.out, session({unwritable}));
    EXPECT_TRUE(same(list(), old));
    EXPECT_TRUE(same(backup(), kept));
    EXPECT_EQ(newbackup(folder.dir), "");
}

// holdfile.exe, which the tests build beside the Windows program.
static std::string holdfile()
{
    std::string program = toolpath();
    return program.substr(0, program.find_last_of('/') + 1) + "holdfile.exe";
}

// Runs the program under test with input in dir while holder (holdfile.exe
// and its arguments) holds the list there; *held tells whether it held it
// within a minute.
static outcome runwhileheld(const std::string &dir, const runoptions &holder,
                            const std::string &input, bool *held)
{
    std::thread holding([&] { runtool(dir, "", holder); });
    for (auto start = std::chrono::steady_clock::now();
         !exists(dir + "/holding") && std::chrono::steady_clock::now() - start < std::chrono::seconds(60);)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    *held = exists(dir + "/holding");
    outcome got = runtool(dir, input);
    writefile(dir + "/go", "");
    holding.join();
    return got;
}

TEST_F(Tool, AListAnotherWindowsProgramHoldsForReadingIsReadNotWritten)
{
    // A viewer holds the list open, sharing reads but not writes: the list
    // is read and checked, and the user told it cannot be written.
    if (!onwindows())
        GTEST_SKIP() << "Windows' sharing of open files";
    runoptions holder;
    holder.program = holdfile();
    if (!exists(holder.program))
        GTEST_SKIP() << "holdfile.exe is built beside the Windows program";
    const std::string old = "{\n  \"X\": {},\n" + member + "}\n";
    putlist(old);
    writefile(folder.path("sounds.backup"), kept);
    bool held = false;
    outcome got = runwhileheld(folder.dir, holder, "bell\n", &held);
    ASSERT_TRUE(held) << "the other program could not open the list";
    EXPECT_EQ(got.out, session({unwritable + badkey("X", 2)}));
    EXPECT_TRUE(same(list(), old));
    EXPECT_TRUE(same(backup(), kept));
    EXPECT_EQ(newbackup(folder.dir), "");
}

TEST_F(Tool, AListAnotherWindowsProgramKeepsToItselfIsToldToStandThere)
{
    // A program holds the list sharing nothing, past the few seconds the
    // program waits: the list cannot be opened, and the line after "File
    // not found." says that it stands here.
    if (!onwindows())
        GTEST_SKIP() << "Windows' sharing of open files";
    runoptions holder;
    holder.program = holdfile();
    holder.arguments = {"alone"};
    if (!exists(holder.program))
        GTEST_SKIP() << "holdfile.exe is built beside the Windows program";
    const std::string old = "{\n" + member + "}\n";
    putlist(old);
    bool held = false;
    outcome got = runwhileheld(folder.dir, holder, "bell\n", &held);
    ASSERT_TRUE(held) << "the other program could not open the list";
    EXPECT_EQ(got.out, session({notfound + unopened}));
    EXPECT_EQ(got.status, 2);
    EXPECT_TRUE(same(list(), old));
    EXPECT_FALSE(exists(folder.path("sounds.backup")));
}

TEST_F(Tool, ARewriteCutShortPutsTheOldTextBack)
{
    NATIVEONLY();
    // The limit raises SIGXFSZ, which must not end the program mid-write.
    const std::string old = "\xEF\xBB\xBF\n{\n" + longmember(30000) + member + "}\n";
    putlist(old);
    runoptions options;
    options.filesize = old.size() + 10; // the old text fits, the new one not
    outcome got = run("bell\n", options);
    EXPECT_EQ(got.out, session({restored}));
    EXPECT_EQ(got.status, 2);
    EXPECT_TRUE(same(list(), old));
}

TEST_F(Tool, ARewriteThatCannotBePutBackLeavesTheTextInTheBackupForGood)
{
    NATIVEONLY();
    // Put back, the list would lack its last byte, its closing brace: it
    // keeps the NUL byte that its first byte was while it was written.
    const std::string old = "{\n" + longmember(30000) + "  \"z\": 1\n}";
    putlist(old);
    runoptions options;
    options.filesize = old.size() - 1; // just the backup fits
    // The second word, and a second run, find the list cut and keep the copy.
    outcome got = run("bell horn\n", options);
    EXPECT_EQ(got.out, session({inbackup, nulbytes}));
    EXPECT_TRUE(same(backup(), old.substr(1)));
    got = run("horn\n");
    EXPECT_EQ(got.out, session({nulbytes}));
    EXPECT_TRUE(same(backup(), old.substr(1)));
    // What the README tells a user to do gives the list back.
    EXPECT_TRUE(same("{" + backup(), old));
}

TEST_F(Tool, AClosedOutputEndsTheProgramWithStatusOne)
{
    putlist("{}");
    runoptions options;
    options.closedoutput = true;
    outcome got = run("bell\n", options);
    EXPECT_EQ(got.signal, 0);
    EXPECT_EQ(got.status, 1);
    EXPECT_TRUE(same(list(), "{}"));
}

TEST_F(Tool, AWordThatAFailedReadCutShortIsNotAdded)
{
    NATIVEONLY();
    putlist("{}");
    runoptions options;
    options.failinginput = true;
    // "horn" has no white space after it: reading on fails.
    outcome got = run("bell horn", options);
    EXPECT_EQ(got.out, prompt + done("bell") + prompt + "\n");
    EXPECT_EQ(got.status, 1);
    EXPECT_TRUE(same(list(), block("bell", false) + "}"));
}

TEST_F(Tool, ACtrlZInPipedInputIsAByteLikeAnyOther)
{
    // Windows' text streams end input at a Ctrl-Z: the names after it
    // would be lost.
    putlist("{}");
    outcome got = run("\x1a bell\nhorn\n");
    EXPECT_EQ(got.out, session({quoted("\\u001a", badchars), done("bell"), done("horn")}));
}

TEST_F(Tool, AListThatIsADeviceIsNeverOpened)
{
    NATIVEONLY();
    if (!exists("/usr/bin/strace"))
        GTEST_SKIP() << "needs strace";
    ASSERT_EQ(symlink("/dev/zero", folder.path("sounds.json").c_str()), 0);
    scratch logs;
    runoptions options;
    options.strace = logs.path("trace");
    outcome got = run("bell\n", options);
    EXPECT_EQ(got.out, session({unreadable}));
    // Looked up, into a descriptor that opens nothing, but never opened.
    for (const std::string &line : tracelines(options.strace))
        if (line.find("open") != std::string::npos && line.find("O_PATH") == std::string::npos
            && (line.find("sounds.json") != std::string::npos
                || line.find("/proc/self/fd/") != std::string::npos))
            ADD_FAILURE() << line;
}

TEST_F(Tool, AListUnderAnotherProgramsLeaseIsWaitedFor)
{
    // A file server holding the list under a read lease (an oplock or a
    // delegation) is asked to let it go, and the call waits for it, a few
    // seconds at most; one that keeps it lets the list be read, not written.
    NATIVEONLY();
    struct {
        const char *label;
        int keptfor; // milliseconds
        bool added;
    } cases[] = {
        {"let go at once", 500, true},
        {"kept", 5000, false},
    };
    const std::string old = "{\n  \"X\": {},\n" + member + "}\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        writefile(folder.path("sounds.json"), old);
        int held = open(folder.path("sounds.json").c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        signal(SIGIO, SIG_IGN); // the signal that asks the holder to let go
        if (fcntl(held, F_SETLEASE, F_RDLCK) != 0) {
            close(held);
            GTEST_SKIP() << "no lease can be taken here: " << strerror(errno);
        }
        std::thread server([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.keptfor));
            fcntl(held, F_SETLEASE, F_UNLCK);
            close(held);
        });
        outcome got = runtool(folder.dir, "bell\n");
        server.join();
        signal(SIGIO, SIG_DFL);
        std::string now = readfile(folder.path("sounds.json"));
        if (c.added) {
            EXPECT_EQ(got.out, session({done("bell") + badkey("X", 7)}));
            EXPECT_TRUE(same(now, block("bell") + old.substr(1)));
        } else {
            EXPECT_EQ(got.out, session({unwritable + badkey("X", 2)}));
            EXPECT_TRUE(same(now, old));
        }
    }
}

// A FIFO that takes the list's name while the program, held by strace,
// is about to open the list.
struct swapping {
    std::string dir;
    bool swapped = false;
    std::string to = "sounds.json"; // the name the FIFO takes, in dir
};

// Waits until the program under strace (a child of pid) stands still at
// the entry of openat, as strace holds it there, and renames the FIFO over
// the list.
void swapwhenheld(int pid, void *arg)
{
    swapping *s = static_cast<swapping *>(arg);
    waitdefaults(pid);
    std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    int still = 0;
    for (auto start = std::chrono::steady_clock::now();
         still < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string child = readfile(children);
        child = child.substr(0, child.find(' '));
        std::string call = child.empty() ? "" : readfile("/proc/" + child + "/syscall");
        still = call.compare(0, 4, "257 ") == 0 ? still + 1 : 0; // openat
    }
    s->swapped = still == 3
        && rename((s->dir + "/fifo").c_str(), (s->dir + "/" + s->to).c_str()) == 0;
}

TEST_F(Tool, AFifoPutInPlaceOfTheListAsItIsOpenedIsNeverOpened)
{
    // Between a look at the list's name and its opening, another program
    // puts a FIFO there: it is never opened, so whoever waits at its other
    // end waits on.
    NATIVEONLY();
    if (!exists("/usr/bin/strace"))
        GTEST_SKIP() << "needs strace";
    struct utsname machine;
    if (uname(&machine) != 0 || strcmp(machine.machine, "x86_64") != 0)
        GTEST_SKIP() << "openat is told by its x86-64 number";
    const std::string old = "{\n" + member + "}\n";
    // Which of the program's openat calls opens the list for writing.
    scratch dry, logs;
    writefile(dry.path("sounds.json"), old);
    runoptions traced;
    traced.strace = logs.path("dry");
    runtool(dry.dir, "bell\n", traced);
    int nth = 0, count = 0;
    for (const std::string &line : tracelines(traced.strace)) {
        if (line.find("openat(") == std::string::npos)
            continue;
        count++;
        if (line.find("O_RDWR") != std::string::npos
            && (line.find("\"sounds.json\"") != std::string::npos
                || line.find("\"/proc/self/fd/") != std::string::npos)) {
            nth = count;
            break;
        }
    }
    ASSERT_GT(nth, 0);
    putlist(old);
    ASSERT_EQ(mkfifo(folder.path("fifo").c_str(), 0644), 0);
    std::atomic<bool> woken{false};
    std::thread waiting([&] {
        int fd = open(folder.path("fifo").c_str(), O_RDONLY);
        woken = true;
        if (fd >= 0)
            close(fd);
    });
    runoptions held;
    held.strace = logs.path("held");
    held.inject = "openat:delay_enter=2000000:when=" + std::to_string(nth);
    swapping s = {folder.dir};
    outcome got = runtool(folder.dir, "bell\n", held, swapwhenheld, &s);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bool opened = woken;
    // Lets the waiting end go.
    int end = open(folder.path("sounds.json").c_str(), O_WRONLY | O_NONBLOCK);
    if (end < 0)
        end = open(folder.path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
    waiting.join();
    if (end >= 0)
        close(end);
    ASSERT_TRUE(s.swapped) << "the program was never seen held at the open";
    EXPECT_FALSE(opened) << "the FIFO was opened";
    EXPECT_TRUE(got.out == session({replaced}) || got.out == session({unreadable})) << got.out;
}

// The lines of /proc/locks about the list (file: its device and inode),
// seen from the start of a call until it has written the list (size bytes)
// and let its locks go.
struct lockwatch {
    std::string list;
    std::string file; // as /proc/locks names it: device and inode
    long long size;
    std::set<std::string> seen;
    int most = 0; // the most lines at once
    bool over = false;
};

void watchlocks(int, void *arg)
{
    lockwatch *w = static_cast<lockwatch *>(arg);
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
        // The kernel writes /proc/locks a part at a time: where other
        // programs take and drop locks meanwhile, a lock may come twice in
        // one reading, under its one number or under two. Two write locks
        // on one range cannot both be held, so a lock is told by what
        // follows its number.
        std::istringstream in(readfile("/proc/locks"));
        std::set<std::string> now;
        for (std::string line; std::getline(in, line);) {
            if (line.find(" " + w->file + " ") == std::string::npos)
                continue;
            now.insert(line.substr(line.find(' ') + 1));
            w->seen.insert(line.substr(line.find(' ') + 1));
        }
        w->most = std::max(w->most, (int)now.size());
        struct stat st;
        if (now.empty() && !w->seen.empty() && stat(w->list.c_str(), &st) == 0
            && st.st_size == w->size) {
            w->over = true;
            return;
        }
    }
}

TEST_F(Tool, OneLockIsTakenOnTheListAndLetGoAfterTheCall)
{
    NATIVEONLY();
    // One lock, the same one the Windows program takes under Wine: a second
    // one of another kind waits for the first on a network file system.
    const std::string old = biglist(32 << 20);
    putlist(old);
    struct stat st;
    ASSERT_EQ(stat(folder.path("sounds.json").c_str(), &st), 0);
    char file[64];
    snprintf(file, sizeof file, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
             (unsigned long long)st.st_ino);
    lockwatch w = {folder.path("sounds.json"), file,
                   (long long)(old.size() + block("bell").size() - 1), {}, 0, false};
    outcome got = runtool(folder.dir, "bell\n", {}, watchlocks, &w);
    EXPECT_EQ(got.out, session({done("bell")}));
    EXPECT_TRUE(w.over) << "the lock was not let go after the call";
    EXPECT_EQ(w.most, 1);
    ASSERT_EQ(w.seen.size(), 1u);
    std::string lock = *w.seen.begin();
    EXPECT_EQ(lock.rfind("OFDLCK ADVISORY  WRITE", 0), 0u) << lock;
    EXPECT_NE(lock.find(" 9223372032559808512 9223372032559808512"), std::string::npos) << lock;
}

TEST_F(Tool, BackupsPlantedWhileNamesAreAddedAreNeverWrittenThrough)
{
    // Another program keeps putting hard links and links to a file outside
    // the pack in place of sounds.backup and of the new backup, between any
    // two steps of every call.
    ASSERT_EQ(mkdir(folder.path("outside").c_str(), 0755), 0);
    const std::string target = folder.path("outside/target"), precious = "precious\n";
    writefile(target, precious);
    std::string old = "{\n";
    for (int i = 0; i < 300; i++)
        old += "  \"old" + std::to_string(i) + "\": {\"sounds\": [\"old/" + std::to_string(i) + "\"]},\n";
    old += "  \"last\": {\"sounds\": [\"last\"]}\n}\n";
    putlist(old);
    std::atomic<bool> stop(false);
    std::thread planter([&] {
        std::string a = folder.path("a"), b = folder.path("b"), c = folder.path("c"),
                    d = folder.path("d");
        for (int round = 0; !stop; round++) {
            if (link(target.c_str(), a.c_str()) == 0)
                rename(a.c_str(), folder.path("sounds.backup").c_str());
            if (symlink(target.c_str(), b.c_str()) == 0)
                rename(b.c_str(), folder.path("sounds.backup").c_str());
            // Now and then the new backup too, which refuses that call: a
            // hard link, or a link, whose target Wine would rename or remove
            // by the link's name. Seldom enough that Wine's slower calls are
            // not all refused.
            if (round % 100 == 0 && link(target.c_str(), c.c_str()) == 0)
                rename(c.c_str(), folder.path("sounds.backup.new").c_str());
            if (round % 100 == 50 && symlink(target.c_str(), d.c_str()) == 0)
                rename(d.c_str(), folder.path("sounds.backup.new").c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int names = onwindows() ? 15 : 60;
    std::string input;
    for (int n = 0; n < names; n++)
        input += "n" + std::to_string(n) + "\n";
    outcome got = run(input);
    stop = true;
    planter.join();
    EXPECT_TRUE(same(readfile(target), precious));
    // Each name was added, or refused with the list unchanged; the list
    // holds exactly those added, then the old members. Under load every
    // one of them may be refused: the list is then as it was, line ends and
    // all.
    std::string expected = old.substr(1);
    int added = 0;
    for (int n = 0; n < names; n++) {
        std::string name = "n" + std::to_string(n);
        if (got.out.find(lineends(done(name))) != std::string::npos) {
            expected = block(name).substr(1) + expected;
            added++;
        } else {
            EXPECT_NE(got.out.find(lineends(prompt + nobackup)), std::string::npos) << name;
        }
    }
    EXPECT_TRUE(same(list(), added > 0 ? lineends("{" + expected) : old));
    std::cout << added << " of " << names << " names added while backups were planted\n";
}

// A Wine prefix of its own, dir/prefix, with the drives given (letter,
// folder) and no other, not even Z: for the root of the Unix file system:
// the registry of the tests' own prefix, and its Windows folder through a
// link in the folder of drive C. Its server goes once the prefix does.
struct ownprefix {
    std::string path;
    ownprefix(const std::string &dir, const std::vector<std::pair<char, std::string>> &drives)
        : path(dir + "/prefix")
    {
        const std::string own = prefixpath();
        std::filesystem::create_directories(path + "/dosdevices");
        for (const char *file : {"system.reg", "user.reg", "userdef.reg", ".update-timestamp"})
            writefile(path + "/" + file, readfile(own + "/" + file));
        for (const auto &drive : drives) {
            std::string letter = std::string(1, drive.first) + ":";
            EXPECT_EQ(symlink(drive.second.c_str(), (path + "/dosdevices/" + letter).c_str()), 0);
            if (drive.first == 'c') {
                EXPECT_EQ(symlink((own + "/drive_c/windows").c_str(),
                                  (drive.second + "/windows").c_str()), 0);
            }
        }
    }
    ~ownprefix()
    {
        // A server lingers a few seconds after its last program.
        for (int wait = 0; wait < 300 && wineserver(path) != 0; wait++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
};

// Another program watches the pack's folder and, as soon as a new backup of
// the program's own appears, flips its name back and forth, as fast as it
// can, between that file (a second name of it, kept aside) and a link to a
// file outside the pack. Under Wine, whose server stores the path that a
// file's name resolves to a few steps after it opens the file, a rename
// through the handle once moved that outside file into the pack, where the
// next rename destroyed it.
TEST_F(Tool, ANewBackupFlippedWithALinkOutsideNeverBringsTheOutsideFileIn)
{
    const int runs = 8, names = onwindows() ? 15 : 60;
    const std::string precious = "precious\n";
    const std::string old = "{\n" + member + "}\n";
    std::string input;
    for (int n = 0; n < names; n++)
        input += "n" + std::to_string(n) + "\n";
    int added = 0;
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The pack, and beside it a folder outside. Under Wine every other
        // run is in a prefix without the drive Z:, the pack at C:\X\pack and
        // the file outside at /X/pack/sounds.backup.new, on no drive: the
        // path Wine keeps for it is the one it keeps for the pack's new
        // backup.
        scratch folder;
        const bool nodrive = onwindows() && run % 2 == 1;
        const std::string base = std::filesystem::canonical(folder.dir);
        const std::string dir = nodrive ? base + "/drive" + base + "/pack" : base + "/pack";
        const std::string target = nodrive ? base + "/pack/sounds.backup.new"
                                           : base + "/outside/target";
        std::filesystem::create_directories(dir);
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::optional<ownprefix> prefix;
        runoptions options;
        if (nodrive) {
            prefix.emplace(base, std::vector<std::pair<char, std::string>>{{'c', base + "/drive"}});
            options.wineprefix = prefix->path;
        }
        writefile(target, precious);
        struct stat before;
        ASSERT_EQ(lstat(target.c_str(), &before), 0);
        writefile(dir + "/sounds.json", old);
        std::atomic<bool> stop(false);
        std::thread flipper([&] {
            std::string name = dir + "/sounds.backup.new", kept = dir + "/kept",
                        spare = dir + "/spare", planted = dir + "/planted";
            ino_t mine = 0;
            while (!stop) {
                struct stat st, second;
                if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_ino != mine
                    && link(name.c_str(), spare.c_str()) == 0
                    && rename(spare.c_str(), kept.c_str()) == 0 && lstat(kept.c_str(), &second) == 0)
                    mine = second.st_ino;
                if (mine == 0)
                    continue;
                if (symlink(target.c_str(), planted.c_str()) == 0)
                    rename(planted.c_str(), name.c_str());
                if (link(kept.c_str(), spare.c_str()) == 0)
                    rename(spare.c_str(), name.c_str());
            }
        });
        outcome got = runtool(dir, input, options);
        stop = true;
        flipper.join();
        struct stat after;
        bool there = lstat(target.c_str(), &after) == 0 && S_ISREG(after.st_mode)
            && after.st_ino == before.st_ino;
        EXPECT_TRUE(there) << "the file outside left its folder";
        EXPECT_TRUE(there && same(readfile(target), precious));
        // Each name was added, or refused with the list unchanged.
        std::vector<std::string> outcomes;
        std::string expected = old.substr(1);
        int here = 0;
        for (int n = 0; n < names; n++) {
            std::string name = "n" + std::to_string(n);
            bool in = got.out.find(lineends(prompt + done(name))) != std::string::npos;
            outcomes.push_back(in ? done(name) : nobackup);
            if (in) {
                expected = block(name).substr(1) + expected;
                here++;
            }
        }
        EXPECT_EQ(got.out, session(outcomes));
        EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                         here > 0 ? lineends("{" + expected) : old));
        added += here;
    }
    std::cout << added << " of " << runs * names << " names added while new backups were flipped\n";
}

// A moment of a call under Wine: the server is held while it resolves a
// name of the pack's folder to the path it stores for a file it opened
// (reading each folder of the path as a link, the pack's folder right
// before the name), and a link may be put under a name of the pack then.
struct moment {
    const char *label;
    bool leftover;     // a new backup is left from before: the call makes its
                       // new one under a temporary name and renames that
    const char *name;  // the name being resolved ("" the temporary one)
    int nth;           // its nth resolution in the call
    const char *plant; // the name the link takes ("" the temporary one), or
                       // null: nothing is planted, and the name is added
    int to;            // where the link leads: 0 a file outside the pack, 1
                       // the list, 2 a file of the planted name in a folder
                       // named like the pack in capitals
};

// Runs strace attached to the running server, its log of the server's
// readlink calls (or those named in calls) in log, with more of its
// options. Returns its pid once it traces the server, or 0 where it cannot.
pid_t traceserver(int server, const std::string &log, std::vector<std::string> more,
                  const std::string &calls = "readlink")
{
    // No signal lines: a server busy with other programs gets signals, and
    // its log must hold the calls alone.
    std::vector<std::string> args = {"/usr/bin/strace", "-qq", "-p", std::to_string(server),
                                     "-o", log, "-e", "trace=" + calls, "-e", "signal=none"};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, 2) < 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const std::string tracer = "TracerPid:\t" + std::to_string(pid) + "\n";
    for (int tries = 0; tries < 1000; tries++) {
        std::ifstream in("/proc/" + std::to_string(server) + "/status");
        std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (status.find(tracer) != std::string::npos)
            return pid;
        int ended;
        if (waitpid(pid, &ended, WNOHANG) == pid)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 0;
}

// Ends strace, which lets the server go on from where it was held.
void untrace(pid_t strace)
{
    kill(strace, SIGTERM);
    waitpid(strace, nullptr, 0);
}

// Finds the running server of prefix ("" the tests' own) and runs strace
// attached to it, as traceserver does: strace's pid, the server in *server.
// A server found as a program started may have been one that was ending:
// another is found then, a few times. 0 where none lasts, or where strace
// cannot trace one that runs (*traceable false: the test is skipped).
pid_t traceprefix(const std::string &prefix, int *server, bool *traceable,
                  const std::string &log, const std::vector<std::string> &more,
                  const std::string &calls = "readlink")
{
    *traceable = true;
    for (int tries = 0; tries < 5; tries++) {
        *server = 0;
        for (int wait = 0; wait < 3000 && (*server = wineserver(prefix)) == 0; wait++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (*server == 0)
            return 0;
        pid_t strace = traceserver(*server, log, more, calls);
        if (strace != 0)
            return strace;
        if (kill(*server, 0) == 0) {
            *traceable = false;
            return 0;
        }
    }
    return 0;
}

// What the server resolved in the folder dir, in turn, from strace's log:
// "." for the folder itself, else the name in it.
std::vector<std::string> resolvedin(const std::string &log, const std::string &dir)
{
    std::vector<std::string> names;
    for (const std::string &line : tracelines(log)) {
        size_t at = line.find("readlink(\"");
        if (at == std::string::npos)
            continue;
        at += 10;
        std::string path = line.substr(at, line.find('"', at) - at);
        if (path == dir)
            names.push_back(".");
        else if (path.compare(0, dir.size() + 1, dir + "/") == 0)
            names.push_back(path.substr(dir.size() + 1));
    }
    return names;
}

// Tells which of the folder's own resolutions comes right before moment m's,
// among the resolutions of a call, or 0.
int heldat(const std::vector<std::string> &names, const moment &m)
{
    int seen = 0, folder = 0;
    for (size_t i = 0; i < names.size(); i++) {
        if (names[i] == ".") {
            folder++;
            continue;
        }
        bool match = *m.name != '\0' ? names[i] == m.name
                                     : names[i].rfind("sounds.backup.new.", 0) == 0;
        if (match && ++seen == m.nth)
            return i > 0 && names[i - 1] == "." ? folder : 0;
    }
    return 0;
}

// The server held by strace at its nth resolution of the folder dir, and
// the link put there then.
struct holding {
    std::string dir;
    std::string log;
    int nth;
    const char *plant;
    std::string to;
    pid_t strace;
    bool held = false;
    // Where given, the link leads to a file of the planted name in this
    // folder, made then with these bytes (to, before: what it is).
    std::string tofolder = "";
    std::string bytes = "";
    struct stat before = {};
    // Where given, the folder dir is moved away and a link to this one put
    // in its place, in place of a planted link.
    std::string other = "";
};

// Waits until strace's log shows that the server has entered its nth
// readlink of the folder (strace writes the call's beginning, then holds
// it), puts the link in place, and ends strace.
void plantwhenheld(int, void *arg)
{
    holding *h = static_cast<holding *>(arg);
    for (auto start = std::chrono::steady_clock::now();
         !h->held && std::chrono::steady_clock::now() - start < std::chrono::seconds(30);) {
        std::string log = readfile(h->log);
        size_t at = 0;
        int lines = 0;
        for (size_t end; lines < h->nth - 1 && (end = log.find('\n', at)) != std::string::npos;
             lines++)
            at = end + 1;
        h->held = lines == h->nth - 1 && log.size() > at && log.find('\n', at) == std::string::npos;
        if (!h->held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (h->held && !h->other.empty()) {
        EXPECT_EQ(rename(h->dir.c_str(), (h->dir + "-moved").c_str()), 0);
        EXPECT_EQ(symlink(h->other.c_str(), h->dir.c_str()), 0);
    } else if (h->held && h->plant != nullptr) {
        std::string name = h->plant;
        for (const auto &entry : std::filesystem::directory_iterator(h->dir))
            if (name.empty() && entry.path().filename().string().rfind("sounds.backup.new.", 0) == 0)
                name = entry.path().filename();
        EXPECT_FALSE(name.empty()) << "no temporary file";
        if (!h->tofolder.empty()) {
            h->to = h->tofolder + "/" + name;
            writefile(h->to, h->bytes);
            EXPECT_EQ(lstat(h->to.c_str(), &h->before), 0);
        }
        std::string link = h->dir + "/link";
        EXPECT_EQ(symlink(h->to.c_str(), link.c_str()), 0);
        EXPECT_EQ(rename(link.c_str(), (h->dir + "/" + name).c_str()), 0);
    }
    untrace(h->strace);
    h->strace = 0;
}

// Runs the program in h->dir with bell typed, the server held by strace at
// its nth call of calls (of readlink: of the folder itself), and h's link
// put in place, or the folder swapped, then.
outcome runheld(int server, holding *h, const runoptions &options = {},
                const std::string &calls = "readlink")
{
    std::vector<std::string> more = {"-e", "inject=" + calls + ":delay_enter=30s:when="
                                               + std::to_string(h->nth)};
    if (calls == "readlink")
        more.insert(more.begin(), {"-P", h->dir});
    h->strace = traceserver(server, h->log, more, calls);
    EXPECT_NE(h->strace, 0);
    if (h->strace == 0)
        return {};
    outcome got = runtool(h->dir, "bell\n", options, plantwhenheld, h);
    EXPECT_TRUE(h->held) << "the server was never seen held there";
    return got;
}

// Keeps a copy of the program waiting at its prompt, so that the server
// runs between calls, until it goes.
struct keeper {
    scratch idle;
    std::atomic<bool> over{false};
    std::thread thread;
    keeper(const runoptions &options = {})
    {
        thread = std::thread([this, options] {
            runtool(idle.dir, "", options, [](int, void *arg) {
                while (!*static_cast<std::atomic<bool> *>(arg))
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }, &over);
        });
    }
    ~keeper()
    {
        over = true;
        thread.join();
    }
};

TEST_F(Tool, ALinkPutUnderAPackNameWhileWineStoresItsPathBringsNoFileIn)
{
    if (!onwindows())
        GTEST_SKIP() << "the path a server stores for an open file is Wine's";
    if (!exists("/usr/bin/strace"))
        GTEST_SKIP() << "needs strace";
    // The Windows program makes its new backup under a name of its own
    // ("" here), and leaves a leftover under the plain name as it stands
    // (Wine would remove it by its path), telling it.
    const std::vector<moment> moments = {
        {"once the new backup is written and flushed", false, "sounds.json", 3, "", 0},
        {"as the new backup is made", false, "", 1, "", 0},
        {"as the new backup is opened to be renamed", false, "", 2, "", 0},
        {"the same, a link to the list", false, "", 2, "", 1},
        // Names in other letters are other names on Linux: letter case
        // counts in the path that Wine keeps.
        {"the same, a link into a folder named like the pack in other letters", false, "", 2,
         "", 2},
        {"the same, nothing planted", false, "", 2, nullptr, 0},
        {"as the new backup has taken the name sounds.backup", false, "sounds.backup", 1,
         "sounds.backup", 0},
        {"as the new backup is made, after a leftover", true, "", 1, "", 0},
        {"the same, nothing planted", true, "", 1, nullptr, 0},
        {"as the new backup is opened to be renamed, after a leftover", true, "", 2, "", 0},
    };
    const std::string old = "{\n" + member + "}\n";
    const std::string precious = "echo 'a start-up file'\n";
    keeper running;
    scratch logs;
    // Which of the server's resolutions each kind of call makes, from a call
    // that is not held: the name is added. A server found as the keeper
    // started may have been one that was ending: the call then went to
    // another, and it is found again.
    int server = 0;
    std::vector<std::string> resolved[2];
    for (int leftover = 0, tries = 0; leftover < 2 && tries < 5; tries++) {
        scratch dry;
        writefile(dry.path("sounds.json"), old);
        if (leftover)
            writefile(dry.path("sounds.backup.new"), "half a copy");
        bool traceable;
        pid_t strace = traceprefix("", &server, &traceable, logs.path("dry"), {});
        if (!traceable)
            GTEST_SKIP() << "strace cannot trace the wineserver here";
        ASSERT_NE(strace, 0) << "no lasting wineserver found for the prefix";
        outcome got = runtool(dry.dir, "bell\n");
        untrace(strace);
        EXPECT_EQ(got.out, session({done("bell") + (leftover ? leftovernote : "")}));
        resolved[leftover] = resolvedin(logs.path("dry"), std::filesystem::canonical(dry.dir));
        if (!resolved[leftover].empty())
            leftover++;
    }
    for (const moment &m : moments) {
        SCOPED_TRACE(m.label);
        int nth = heldat(resolved[m.leftover], m);
        ASSERT_GT(nth, 0) << "the server never resolved that name so: "
                          << testing::PrintToString(resolved[m.leftover]);
        // The pack, and beside it a folder outside and one named PACK.
        scratch folder;
        const std::string base = std::filesystem::canonical(folder.dir), dir = base + "/pack";
        for (const char *name : {"pack", "outside", "PACK"})
            ASSERT_EQ(mkdir((base + "/" + name).c_str(), 0755), 0);
        const std::string list = dir + "/sounds.json";
        writefile(list, old);
        if (m.leftover)
            writefile(dir + "/sounds.backup.new", "half a copy");
        // A file in the folder named like the pack is made as the link is
        // planted, under the name it takes.
        holding h = {dir, logs.path("held"), nth, m.plant,
                     m.to == 0 ? base + "/outside/target" : list, 0};
        if (m.to == 0)
            writefile(h.to, precious);
        if (m.to == 2) {
            h.tofolder = base + "/PACK";
            h.bytes = precious;
        } else {
            ASSERT_EQ(lstat(h.to.c_str(), &h.before), 0);
        }
        const std::string bytes = m.to == 2 ? precious : readfile(h.to);
        outcome got = runheld(server, &h);
        const std::string target = h.to;
        const struct stat before = h.before;
        // What the link led to is where it was, with its bytes.
        struct stat after;
        bool there = lstat(target.c_str(), &after) == 0 && S_ISREG(after.st_mode)
            && after.st_ino == before.st_ino;
        EXPECT_TRUE(there) << "the file the link led to left its place";
        if (!there)
            continue;
        // The leftover is told after a name that went in.
        const std::string note = m.leftover ? leftovernote : "";
        if (m.plant != nullptr) {
            EXPECT_EQ(got.out, session({nobackup}));
            EXPECT_TRUE(same(readfile(target), bytes));
            EXPECT_TRUE(same(readfile(list), old));
        } else {
            EXPECT_EQ(got.out, session({done("bell") + note}));
            EXPECT_TRUE(same(readfile(target), bytes));
            EXPECT_TRUE(same(readfile(list), lineends(block("bell") + old.substr(1))));
        }
    }
}

TEST_F(Tool, AFullDiskUnderWineLeavesTheListWhole)
{
    // Wine's server sets a file's size by writing a byte at its new end,
    // which a full disk refuses, even where the file shrinks: the list is
    // put back all the same. The prefix's own server runs where the small
    // disk is mounted.
    if (!onwindows())
        GTEST_SKIP() << "the native program has a test of its own";
    scratch root, disk;
    if (!smalldisk(disk.dir, 4 << 20))
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    const std::string base = std::filesystem::canonical(root.dir);
    ASSERT_EQ(mkdir((base + "/c").c_str(), 0755), 0);
    ownprefix prefix(base, {{'c', base + "/c"}});
    runoptions options;
    options.wineprefix = prefix.path;
    // A list of one whole page with CR LF line ends, as Windows writes
    // them: put back, it takes the same room.
    const std::string page = longmember(4096 - 2 - member.size() - 2 - 4);
    const std::string old = lineends("{\n" + page + member + "}\n");
    ASSERT_EQ(old.size(), 4096u);
    std::string dir = disk.path("pack");
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    writefile(dir + "/sounds.json", old);
    fill(dir + "/filler", 1);
    outcome got = runtool(dir, "bell\n", options);
    EXPECT_EQ(got.out, session({restored}));
    EXPECT_TRUE(same(readfile(dir + "/sounds.json"), old));
    EXPECT_TRUE(same(readfile(dir + "/sounds.backup"), old.substr(1)));
    EXPECT_EQ(newbackup(dir), "");
    ASSERT_EQ(unlink((dir + "/filler").c_str()), 0);
}

// Under Wine, the line on the two leftovers of a call stopped, as the pack
// of a test holds them.
const std::string leftoversnote = "Note: 2 files left by calls that were stopped stand beside "
                                  "the list, such as sounds.backup.new: remove them.\n";

TEST_F(Tool, APackFolderSwappedForALinkDuringACallUnderWineTouchesNoOtherFolder)
{
    // Wine keeps the working directory as a path. The pack's folder is
    // moved away and a link to another pack's folder put in its place while
    // the server is held at each of its resolutions of the folder in a call
    // in turn: the call works in the folder it holds, or is refused, and
    // the other folder, which holds leftovers of its own of the same names,
    // is never touched.
    if (!onwindows())
        GTEST_SKIP() << "the native program holds its folder itself";
    if (!exists("/usr/bin/strace"))
        GTEST_SKIP() << "needs strace";
    const std::string old = "{\n" + member + "}\n", others = "{\n  \"b\": {}\n}\n";
    const std::map<std::string, std::string> otherfiles = {
        {"sounds.json", others},
        {"sounds.backup", "the other pack's backup"},
        {"sounds.backup.new", "the other pack's leftover"},
        {"sounds.backup.new.0000abcd", "the other pack's leftover of its own"},
    };
    // The pack, with leftovers of both kinds.
    auto makepack = [&](const std::string &dir) {
        std::filesystem::create_directories(dir);
        writefile(dir + "/sounds.json", old);
        writefile(dir + "/sounds.backup.new", "half a copy");
        writefile(dir + "/sounds.backup.new.0000abcd", "half a copy of its own");
    };
    // A prefix of its own: its server serves this test's programs alone,
    // so that the first rename it makes is the call's.
    scratch root, logs;
    const std::string base = std::filesystem::canonical(root.dir);
    ASSERT_EQ(mkdir((base + "/c").c_str(), 0755), 0);
    ownprefix prefix(base, {{'c', base + "/c"}, {'z', "/"}});
    runoptions options;
    options.wineprefix = prefix.path;
    keeper running(options);
    int server = 0;
    // How often a run resolves the folder without a name (as the program
    // starts and takes its folder), and with one.
    int folders[2] = {0, 0};
    for (int names = 0, tries = 0; names < 2 && tries < 10; tries++) {
        scratch dry;
        makepack(dry.dir);
        bool traceable;
        pid_t strace = traceprefix(prefix.path, &server, &traceable, logs.path("dry"), {});
        if (!traceable)
            GTEST_SKIP() << "strace cannot trace the wineserver here";
        ASSERT_NE(strace, 0) << "no lasting wineserver found for the prefix";
        outcome got = runtool(dry.dir, names ? "bell\n" : "", options);
        untrace(strace);
        EXPECT_EQ(got.out, session(names ? std::vector<std::string>{done("bell") + leftoversnote}
                                         : std::vector<std::string>{}));
        for (const std::string &name : resolvedin(logs.path("dry"),
                                                  std::filesystem::canonical(dry.dir)))
            folders[names] += name == ".";
        if (folders[names] > 0)
            names++;
    }
    ASSERT_GT(folders[1], folders[0]);
    // Each of the call's resolutions, then the new backup's rename itself,
    // the server's first.
    std::vector<std::pair<std::string, int>> holds;
    for (int nth = folders[0] + 1; nth <= folders[1]; nth++)
        holds.push_back({"readlink", nth});
    holds.push_back({"rename", 1});
    for (const auto &[calls, nth] : holds) {
        SCOPED_TRACE("held at the server's " + calls + " " + std::to_string(nth) + " of "
                     + std::to_string(folders[1]));
        scratch folder;
        const std::string base = std::filesystem::canonical(folder.dir);
        const std::string dir = base + "/pack", other = base + "/other";
        makepack(dir);
        ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
        for (const auto &[name, text] : otherfiles)
            writefile(other + "/" + name, text);
        holding h = {dir, logs.path("held"), nth, nullptr, "", 0};
        h.other = other;
        outcome got = runheld(server, &h, options, calls);
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(other))
            names.insert(entry.path().filename());
        EXPECT_EQ(names.size(), otherfiles.size()) << testing::PrintToString(names);
        for (const auto &[name, text] : otherfiles)
            EXPECT_TRUE(exists(other + "/" + name) && same(readfile(other + "/" + name), text))
                << name;
        // The pack's own folder holds the name, or its list as it was.
        const std::string list = readfile(dir + "-moved/sounds.json");
        if (got.out == session({done("bell") + leftoversnote})) {
            EXPECT_TRUE(same(list, lineends(block("bell") + old.substr(1))));
            EXPECT_TRUE(same(readfile(dir + "-moved/sounds.backup"), lineends(old.substr(1))));
        } else {
            EXPECT_TRUE(same(list, old)) << got.out;
        }
    }
}

TEST_F(Tool, NoRemovalUnderWineReachesAnotherFolderPutInThePacksPlace)
{
    // Wine removes a file by the path it keeps for it. The pack's folder is
    // moved away and a link to another pack's folder put in its place while
    // the server is held at each of its removals in the pack during a call
    // in turn: with leftovers of both kinds in the pack, and with none. The
    // other folder, which holds leftovers of the same names, is never
    // touched; what the pack's call leaves stays in the pack.
    if (!onwindows())
        GTEST_SKIP() << "the native program removes a name in the folder it holds";
    if (!exists("/usr/bin/strace"))
        GTEST_SKIP() << "needs strace";
    const std::string old = "{\n" + member + "}\n", others = "{\n  \"b\": {}\n}\n";
    const std::map<std::string, std::string> otherfiles = {
        {"sounds.json", others},
        {"sounds.backup", "the other pack's backup"},
        {"sounds.backup.new", "the other pack's leftover"},
        {"sounds.backup.new.0000abcd", "the other pack's leftover of its own"},
    };
    auto makepack = [&](const std::string &dir, bool leftovers) {
        std::filesystem::create_directories(dir);
        writefile(dir + "/sounds.json", old);
        if (leftovers) {
            writefile(dir + "/sounds.backup.new", "half a copy");
            writefile(dir + "/sounds.backup.new.0000abcd", "half a copy of its own");
        }
    };
    scratch root, logs;
    const std::string base = std::filesystem::canonical(root.dir);
    ASSERT_EQ(mkdir((base + "/c").c_str(), 0755), 0);
    ownprefix prefix(base, {{'c', base + "/c"}, {'z', "/"}});
    runoptions options;
    options.wineprefix = prefix.path;
    keeper running(options);
    const std::string calls = "unlink,unlinkat";
    int server = 0;
    for (bool leftovers : {true, false}) {
        SCOPED_TRACE(leftovers ? "leftovers in the pack" : "no leftover");
        // Which of the server's removals are in the pack's folder, from a
        // call that is not held: one whose new backup's rename was seen.
        // The leftovers stay, and are told.
        std::vector<int> inpack;
        bool seen = false;
        for (int tries = 0; !seen && tries < 5; tries++) {
            scratch dry;
            makepack(dry.dir, leftovers);
            bool traceable;
            pid_t strace = traceprefix(prefix.path, &server, &traceable, logs.path("dry"), {},
                                       calls + ",rename,renameat,renameat2");
            if (!traceable)
                GTEST_SKIP() << "strace cannot trace the wineserver here";
            ASSERT_NE(strace, 0) << "no lasting wineserver found for the prefix";
            outcome got = runtool(dry.dir, "bell\n", options);
            untrace(strace);
            EXPECT_EQ(got.out, session({done("bell") + (leftovers ? leftoversnote : "")}));
            const std::string dir = std::filesystem::canonical(dry.dir).string() + "/";
            int nth = 0;
            inpack.clear();
            for (const std::string &line : tracelines(logs.path("dry"))) {
                seen = seen || (line.find("rename") != std::string::npos
                                && line.find("\"" + dir + "sounds.backup\"") != std::string::npos);
                if (line.find("unlink") != std::string::npos) {
                    nth++;
                    if (line.find("\"" + dir) != std::string::npos)
                        inpack.push_back(nth);
                }
            }
        }
        ASSERT_TRUE(seen) << "the server was never seen renaming the new backup";
        // A call removes nothing in the pack but a file under a name of its
        // own; none is held here.
        for (int nth : inpack) {
            SCOPED_TRACE("held at the server's removal " + std::to_string(nth));
            scratch folder;
            const std::string fbase = std::filesystem::canonical(folder.dir);
            const std::string dir = fbase + "/pack", other = fbase + "/other";
            makepack(dir, leftovers);
            ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
            for (const auto &[name, text] : otherfiles)
                writefile(other + "/" + name, text);
            holding h = {dir, logs.path("held"), nth, nullptr, "", 0};
            h.other = other;
            outcome got = runheld(server, &h, options, calls);
            std::set<std::string> names;
            for (const auto &entry : std::filesystem::directory_iterator(other))
                names.insert(entry.path().filename());
            EXPECT_EQ(names.size(), otherfiles.size()) << testing::PrintToString(names);
            for (const auto &[name, text] : otherfiles)
                EXPECT_TRUE(exists(other + "/" + name) && same(readfile(other + "/" + name), text))
                    << name;
        }
    }
}

TEST_F(Tool, AFileOnNoDriveIsNeverTakenForThePacksOwn)
{
    // In a prefix without the drive Z:, Wine keeps the path of a file on
    // no drive from the root of the Unix file system, and of the pack's
    // files from the root of drive C: a file outside at /X/pack/NAME
    // reads as the pack's C:\X\pack\NAME. A link to it is put under a
    // name of the pack as the server stores the path of a file it opened.
    if (!onwindows())
        GTEST_SKIP() << "drives are Wine's";
    if (!exists("/usr/bin/strace"))
        GTEST_SKIP() << "needs strace";
    const std::vector<moment> moments = {
        {"once the new backup is written and flushed", false, "sounds.json", 3, "", 0},
        {"as the new backup is made", false, "", 1, "", 0},
        {"as the new backup is opened to be renamed", false, "", 2, "", 0},
        {"the same, nothing planted", false, "", 2, nullptr, 0},
        {"as the new backup has taken the name sounds.backup", false, "sounds.backup", 1,
         "sounds.backup", 0},
    };
    const std::string old = "{\n" + member + "}\n";
    const std::string precious = "echo 'a start-up file'\n";
    scratch root, logs;
    const std::string base = std::filesystem::canonical(root.dir), drive = base + "/drive";
    const std::string dir = drive + base + "/pack", outside = base + "/pack";
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(outside);
    ownprefix prefix(base, {{'c', drive}});
    runoptions options;
    options.wineprefix = prefix.path;
    keeper running(options);
    // Which of the server's resolutions the call makes, from one not held.
    // A server found as the keeper started may have been one that was
    // ending: the call then went to another, and it is found again.
    int server = 0;
    std::vector<std::string> resolved;
    outcome got;
    for (int tries = 0; resolved.empty() && tries < 5; tries++) {
        writefile(dir + "/sounds.json", old);
        bool traceable;
        pid_t strace = traceprefix(prefix.path, &server, &traceable, logs.path("dry"), {});
        if (!traceable)
            GTEST_SKIP() << "strace cannot trace the wineserver here";
        ASSERT_NE(strace, 0) << "no lasting wineserver found for the prefix";
        got = runtool(dir, "bell\n", options);
        untrace(strace);
        ASSERT_EQ(got.out, session({done("bell")}));
        resolved = resolvedin(logs.path("dry"), dir);
    }
    for (const moment &m : moments) {
        SCOPED_TRACE(m.label);
        int nth = heldat(resolved, m);
        ASSERT_GT(nth, 0) << testing::PrintToString(resolved);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        writefile(dir + "/sounds.json", old);
        // The file outside takes the planted name, made as it is planted
        // where that is the new backup's own.
        holding h = {dir, logs.path("held"), nth, m.plant,
                     outside + "/" + (*m.name != '\0' ? m.name : "sounds.backup.new.00000000"),
                     0};
        if (*m.name == '\0' && m.plant != nullptr) {
            h.tofolder = outside;
            h.bytes = precious;
        } else {
            writefile(h.to, precious);
            ASSERT_EQ(lstat(h.to.c_str(), &h.before), 0);
        }
        got = runheld(server, &h, options);
        const std::string target = h.to;
        const struct stat before = h.before;
        struct stat after;
        bool there = lstat(target.c_str(), &after) == 0 && S_ISREG(after.st_mode)
            && after.st_ino == before.st_ino;
        EXPECT_TRUE(there) << "the file outside left its place";
        if (!there)
            continue;
        EXPECT_TRUE(same(readfile(target), precious));
        if (m.plant != nullptr) {
            EXPECT_EQ(got.out, session({nobackup}));
            EXPECT_TRUE(same(readfile(dir + "/sounds.json"), old));
        } else {
            EXPECT_EQ(got.out, session({done("bell")}));
            EXPECT_TRUE(same(readfile(dir + "/sounds.json"), lineends(block("bell") + old.substr(1))));
        }
    }
}

TEST_F(Tool, APackAtTheRootOfADriveOrOnNoDriveTakesNames)
{
    // The folder kept and the names checked against it, where the pack's
    // folder is the root of a drive, and where it is on none.
    if (!onwindows())
        GTEST_SKIP() << "drives are Wine's";
    const std::string old = "{\n" + member + "}\n";
    scratch root;
    const std::string base = std::filesystem::canonical(root.dir);
    for (const char *name : {"c", "d", "nodrive"})
        ASSERT_EQ(mkdir((base + "/" + name).c_str(), 0755), 0);
    ownprefix prefix(base, {{'c', base + "/c"}, {'d', base + "/d"}});
    runoptions options;
    options.wineprefix = prefix.path;
    for (const char *pack : {"d", "nodrive"}) {
        SCOPED_TRACE(pack);
        const std::string dir = base + "/" + pack;
        writefile(dir + "/sounds.json", old);
        outcome got = runtool(dir, "bell\nhorn\n", options);
        EXPECT_EQ(got.out, session({done("bell"), done("horn")}));
        EXPECT_TRUE(same(readfile(dir + "/sounds.json"),
                         lineends(block("horn") + block("bell").substr(1) + old.substr(1))));
    }
}

// Waits until strace's log shows the server entered the call it holds,
// renames the FIFO over the sound file, and ends strace.
void swapwhenserverheld(int, void *arg)
{
    holding *h = static_cast<holding *>(arg);
    for (auto start = std::chrono::steady_clock::now();
         !h->held && std::chrono::steady_clock::now() - start < std::chrono::seconds(30);
         std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        // The call's beginning stands as the log's last, unfinished line.
        std::string log = readfile(h->log);
        size_t last = log.rfind('\n');
        last = last == std::string::npos ? 0 : last + 1;
        h->held = log.size() > last && log.find("openat(", last) != std::string::npos;
    }
    if (h->held) {
        EXPECT_EQ(rename((h->dir + "/fifo").c_str(), (h->dir + "/" + h->plant).c_str()), 0);
    }
    untrace(h->strace);
    h->strace = 0;
}

// How another program changes the list during a call, and when.
struct editing {
    const char *label;
    bool whenwritten; // once the list is being written, else while it is read
    bool copied;      // and only once the new copy is complete
    int how;          // 0 saved by renaming a new file over it, 1 changed in
                      // place, 2 replaced by a link to a file outside
    std::string dir;
    std::string edited; // what it then holds
    std::string told;   // what the user is told
    int watched = -1;   // the old list, open
    off_t listsize = 0;  // its size
    size_t copysize = 0; // the size of a complete new copy of it, less one
                         // (worked out before the call: for a long list that
                         // takes longer than the call under Wine)
    bool during = false; // the change came while the call was at that point
};

// Waits for the point of the call, stops the program there, changes the
// list, and lets the program go on: the change comes at that point however
// busy the machine is.
void edit(int pid, void *arg)
{
    editing *e = static_cast<editing *>(arg);
    waitdefaults(pid);
    std::string list = e->dir + "/sounds.json";
    // The list's first byte is a NUL byte while it is written.
    const size_t copysize = e->copysize;
    auto reached = [&] {
        char first = 1;
        struct stat st;
        if (e->whenwritten)
            return pread(e->watched, &first, 1, 0) == 1 && first == '\0';
        std::string made = newbackup(e->dir);
        if (e->copied)
            return !made.empty() && stat(made.c_str(), &st) == 0
                && (size_t)st.st_size == copysize;
        return !made.empty();
    };
    // A new copy seen with some of the list in it, then gone, or the list
    // written whole with the name in it: the point has passed, and the
    // caller tries again at once. (Under Wine an empty file stands under
    // the new copy's name for a moment before the copy is begun under a
    // name of its own.)
    auto written = [&] {
        struct stat st;
        char first = 0;
        return stat(list.c_str(), &st) == 0 && st.st_size != e->listsize
            && pread(e->watched, &first, 1, 0) == 1 && first != '\0';
    };
    bool seen = false;
    for (auto start = std::chrono::steady_clock::now();
         !reached() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
        std::string made = newbackup(e->dir);
        struct stat st;
        if ((seen && made.empty() && !e->whenwritten) || written())
            break;
        seen |= !made.empty() && stat(made.c_str(), &st) == 0 && st.st_size > 0;
    }
    kill(pid, SIGSTOP);
    EXPECT_TRUE(waitstopped(pid));
    e->during = reached();
    if (e->how == 0)
        rename((e->dir + "/edited").c_str(), list.c_str());
    else if (e->how == 1) {
        int fd = open(list.c_str(), O_WRONLY);
        EXPECT_EQ(pwrite(fd, e->edited.data() + 20, 1, 20), 1);
        close(fd);
    } else {
        std::string link = e->dir + "/link";
        EXPECT_EQ(symlink((e->dir + "/outside").c_str(), link.c_str()), 0);
        rename(link.c_str(), list.c_str());
    }
    kill(pid, SIGCONT);
}

TEST_F(Tool, AListAnotherProgramSavesDuringTheCallKeepsItsEditAndNoFalseDone)
{
    // An editor saves the list while a name is being added: the user is
    // told that the entry did not go in, and why, and the edit is never
    // lost.
    const std::string old = biglist(16 << 20);
    std::string edited = old;
    edited[20] = edited[20] == 'y' ? 'z' : 'y'; // an edit of the same length
    editing cases[] = {
        {"saved while the list is read", false, false, 0, "", edited, replaced},
        {"saved while the list is written", true, false, 0, "", edited, replaced},
        {"changed in place while the list is read", false, false, 1, "", edited, unreadable},
        // While the copy is flushed, just before it replaces the backup.
        {"changed in place once the copy is complete", false, true, 1, "", edited, unreadable},
        {"made a link outside while the list is read", false, false, 2, "", "{\"outside\": 1}\n", replaced},
    };
    for (editing &c : cases) {
        SCOPED_TRACE(c.label);
        c.listsize = (off_t)old.size();
        c.copysize = lineends(c.edited).size() - 1;
        // The watched point may pass before the program can be stopped
        // there (the flush of a complete copy takes a few milliseconds
        // here): then it is tried again.
        for (int attempt = 0; attempt < 20 && !c.during; attempt++) {
            scratch folder;
            c.dir = folder.dir;
            writefile(folder.path("sounds.json"), old);
            writefile(folder.path("edited"), c.edited);
            writefile(folder.path("outside"), "{\"outside\": 1}\n");
            writefile(folder.path("sounds.backup"), kept); // an earlier call's copy
            c.watched = open(folder.path("sounds.json").c_str(), O_RDONLY);
            outcome got = runtool(folder.dir, "bell\n", {}, edit, &c);
            close(c.watched);
            if (!c.during)
                continue;
            std::string now = readfile(folder.path("sounds.json"));
            EXPECT_EQ(got.out.find("All done!"), std::string::npos);
            EXPECT_EQ(got.out, session({c.told}));
            EXPECT_TRUE(same(now, c.edited));
            EXPECT_TRUE(same(readfile(folder.path("outside")), "{\"outside\": 1}\n"));
            EXPECT_EQ(newbackup(folder.dir), "");
            // A list changed before it was written to leaves the earlier
            // copy as it was.
            if (!c.whenwritten) {
                EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), kept));
            }
        }
        EXPECT_TRUE(c.during) << "the program was never stopped at that point";
    }
}

} // namespace

namespace {

// An audio file that tests/sounds/make.sh made.
std::string audio(const std::string &name)
{
    return readfile(std::string(SOUNDFILES) + "/" + name);
}

// Puts bytes under the pack's sounds folder as path, making the folders on
// the way.
void putsound(const scratch &folder, const std::string &path, const std::string &bytes)
{
    std::filesystem::path file = folder.path("sounds/" + path);
    std::filesystem::create_directories(file.parent_path());
    writefile(file.string(), bytes);
}

struct soundcase {
    const char *label;
    std::string name; // as typed
    std::vector<std::pair<std::string, std::string>> files; // under sounds/: path, bytes
    std::string line; // what is said of the name's file, if anything
};

TEST_F(Tool, WhatTheGameWillMakeOfEachNamesSoundFileIsSaidAfterTheMessage)
{
    const std::string mono = audio("mono.ogg");
    const std::string another = "data of another kind";
    const std::vector<soundcase> cases = {
        {"mono Ogg Vorbis", "mono", {{"mono.ogg", mono}}, ""},
        {"stereo", "stereo", {{"stereo.ogg", audio("stereo.ogg")}}, says::stereo("stereo")},
        {"six channels", "six", {{"six.ogg", audio("six.ogg")}}, channels("six", 6)},
        {"Ogg Opus", "opus", {{"opus.ogg", audio("opus.ogg")}}, notvorbis("opus", "Ogg Opus audio")},
        {"Ogg FLAC", "oggflac", {{"oggflac.ogg", audio("oggflac.ogg")}},
         notvorbis("oggflac", "Ogg FLAC audio")},
        {"a WAV renamed", "wave", {{"wave.ogg", audio("wave.wav")}}, notvorbis("wave", "WAV audio")},
        {"a FLAC renamed", "flac", {{"flac.ogg", audio("flac.flac")}}, notvorbis("flac", "FLAC audio")},
        {"an MP3 renamed", "frames", {{"frames.ogg", audio("frames.mp3")}},
         notvorbis("frames", "MP3 audio")},
        {"an MP3 with a tag renamed", "id3", {{"id3.ogg", audio("id3.mp3")}}, notvorbis("id3", "MP3 audio")},
        {"an editor's project", "project", {{"project.ogg", "<?xml version=\"1.0\"?>\n<project/>\n"}},
         notvorbis("project", another)},
        {"an Ogg page cut before its packet", "cut", {{"cut.ogg", mono.substr(0, 32)}},
         notvorbis("cut", another)},
        {"empty", "empty", {{"empty.ogg", ""}}, emptysound("empty")},
        {"no file", "gone", {}, notinpack("gone")},
        {"a capital", "bell", {{"Bell.ogg", mono}}, casediffers("Bell.ogg", "bell")},
        {"a capital extension", "horn", {{"horn.OGG", mono}}, casediffers("horn.OGG", "horn")},
        {"in a folder", "block/step", {{"block/step.ogg", mono}}, ""},
        {"stereo in a folder", "block/wind", {{"block/wind.ogg", audio("stereo.ogg")}},
         says::stereo("block/wind")},
        {"a capital in a folder", "mob/roar", {{"mob/Roar.ogg", mono}}, casediffers("mob/Roar.ogg", "mob/roar")},
        // Windows finds a file whatever the letters of its folders; the
        // game in a zipped pack does not.
        {"a capital in the folder", "bird/tweet", {{"Bird/tweet.ogg", mono}},
         onwindows() ? casediffers("Bird/tweet.ogg", "bird/tweet") : notinpack("bird/tweet")},
        {"capitals in the folder and the file", "cat/mew", {{"Cat/Mew.ogg", mono}},
         onwindows() ? casediffers("Cat/Mew.ogg", "cat/mew") : notinpack("cat/mew")},
        {"capitals in folders and the file", "deep/er/drop", {{"deep/ER/Drop.ogg", mono}},
         onwindows() ? casediffers("deep/ER/Drop.ogg", "deep/er/drop") : notinpack("deep/er/drop")},
        {"another name in a folder of other letters", "fox/yip", {{"Fox/yip.wav", mono}},
         onwindows() ? otherfile("fox/yip", "Fox/yip.wav") : notinpack("fox/yip")},
        {"capitals in the file in a folder of other letters", "fox/bark", {{"Fox/BARK.ogg", mono}},
         onwindows() ? casediffers("Fox/BARK.ogg", "fox/bark") : notinpack("fox/bark")},
        {"letter case comes before other names", "drip", {{"drip.mp3", mono}, {"DRIP.ogg", mono}},
         casediffers("DRIP.ogg", "drip")},
        {"other names, the first in byte order", "yip",
         {{"yip.wav", mono}, {"yip.ogg.ogg", mono}, {"Yip.MP3", mono}}, otherfile("yip", "Yip.MP3")},
        {"another name with a format character", "odd", {{"odd.\xE2\x80\xAEmp3", mono}},
         otherfile("odd", "odd.\\u202emp3")},
        {"another name in a folder", "mob/howl", {{"mob/howl.mp3", mono}}, otherfile("mob/howl", "mob/howl.mp3")},
        {"names that only begin alike", "tap", {{"tapping.ogg", mono}, {"tap", mono}, {"tap_2.ogg", mono}},
         notinpack("tap")},
        {"a folder of the name", "room", {{"room.ogg/x", mono}}, unreadablesound("room")},
        {"folders of like names", "hall", {{"hall.wav/x", mono}, {"HALL.OGG/x", mono}},
         onwindows() ? unreadablesound("hall") : notinpack("hall")},
        {"no folder of the name's", "cave/drip", {}, notinpack("cave/drip")},
        {"no folders of the name's", "a/b/c", {}, notinpack("a/b/c")},
        {"a file in place of a folder", "note/x", {{"note", mono}}, notinpack("note/x")},
    };
    // Each line stands between the call's message and the list's own
    // warning, the key X, which the first name of a run alone is told.
    putlist("{\n  \"X\": {}\n}\n");
    std::string input;
    std::vector<std::string> first, again;
    int count = (int)cases.size();
    for (int i = 0; i < count; i++) {
        const soundcase &c = cases[i];
        for (const auto &file : c.files)
            putsound(folder, file.first, file.second);
        input += c.name + "\n";
        // The list's own, told once in a run.
        first.push_back(done(c.name) + c.line + (i == 0 ? badkey("X", 7) : ""));
        again.push_back(present(c.name) + c.line + (i == 0 ? badkey("X", 2 + 5 * count) : ""));
    }
    outcome got = run(input);
    EXPECT_TRUE(same(got.out, session(first)));
    EXPECT_EQ(got.status, 3);
    // Names already in the list get the same lines.
    std::string added = list();
    got = run(input);
    EXPECT_TRUE(same(got.out, session(again)));
    EXPECT_TRUE(same(list(), added));
    for (const soundcase &c : cases) {
        for (const auto &file : c.files) {
            EXPECT_TRUE(same(readfile(folder.path("sounds/" + file.first)), file.second));
        }
    }
}

TEST_F(Tool, WithoutAFolderSoundsNothingIsSaidOfTheFiles)
{
    struct {
        const char *label;
        void (*make)(const scratch &folder);
        bool folder; // the case has a folder sounds: the file is looked at
    } cases[] = {
        {"nothing named sounds", [](const scratch &) {}, false},
        {"a file named sounds", [](const scratch &f) { writefile(f.path("sounds"), "x"); }, false},
        {"a link named sounds that leads nowhere",
         [](const scratch &f) { ASSERT_EQ(symlink("nowhere", f.path("sounds").c_str()), 0); }, false},
        {"a link to a folder elsewhere",
         [](const scratch &f) {
             ASSERT_EQ(mkdir(f.path("elsewhere").c_str(), 0755), 0);
             writefile(f.path("elsewhere/bell.ogg"), audio("stereo.ogg"));
             ASSERT_EQ(symlink(f.path("elsewhere").c_str(), f.path("sounds").c_str()), 0);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        scratch folder;
        writefile(folder.path("sounds.json"), "{}");
        writefile(folder.path("horn.ogg"), ""); // beside the list: not where the game looks
        c.make(folder);
        outcome got = runtool(folder.dir, "bell horn\n");
        if (c.folder)
            EXPECT_EQ(got.out, session({done("bell") + says::stereo("bell"),
                                        done("horn") + notinpack("horn")}));
        else
            EXPECT_EQ(got.out, session({done("bell"), done("horn")}));
        EXPECT_EQ(got.status, c.folder ? 3 : 0);
    }
}

TEST_F(Tool, AFileFoundUnderAnotherNameIsShownSafely)
{
    if (onwindows())
        GTEST_SKIP() << "Windows names hold no control character nor bytes that are not UTF-8";
    putlist("{}");
    putsound(folder, "bell.\x1b[31m", "");
    putsound(folder, "horn.\xff\xfe", "");
    putsound(folder, "yip.\xc3\xa4\x7f", "");
    outcome got = run("bell horn yip\n");
    EXPECT_EQ(got.out, session({done("bell") + otherfile("bell", "bell.\\u001b[31m"),
                                done("horn") + otherfile("horn", "horn.\xef\xbf\xbd\xef\xbf\xbd"),
                                done("yip") + otherfile("yip", "yip.\xc3\xa4\\u007f")}));
}

// A FIFO's writer, waiting in its open of the FIFO at path until a reader
// opens it, then writing head. It stands in that open once made, and is let
// go (the FIFO opened by the test, under path or else under moved, where it
// may have been renamed) and joined when released or gone, however the test
// ends.
struct fifowriter {
    std::string path, moved;
    std::atomic<bool> waiting{false};
    std::atomic<bool> released{false};
    std::atomic<bool> opened{false}; // by someone else than the test
    std::thread thread;
    fifowriter(const std::string &fifo, const std::string &renamed = "",
               const std::string &head = "")
        : path(fifo), moved(renamed)
    {
        thread = std::thread([this, head] {
            waiting = true;
            int fd = open(path.c_str(), O_WRONLY);
            opened = !released;
            if (fd >= 0) {
                // The reader may have let the FIFO go already: the write then
                // fails, and nothing can be read in any case.
                ssize_t written = write(fd, head.data(), head.size());
                (void)written;
                close(fd);
            }
        });
        while (!waiting)
            std::this_thread::yield();
    }
    void release()
    {
        if (released.exchange(true))
            return;
        int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader < 0 && !moved.empty())
            reader = open(moved.c_str(), O_RDONLY | O_NONBLOCK);
        thread.join();
        if (reader >= 0)
            close(reader);
    }
    ~fifowriter() { release(); }
};

TEST_F(Tool, AFifoOrADeviceUnderTheSoundsNameIsNeverOpened)
{
    // A FIFO would wake its writer if opened, or block a reader that waits
    // for one; a device may do something when opened.
    putlist("{}");
    ASSERT_EQ(mkdir(folder.path("sounds").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(folder.path("sounds/fifo.ogg").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(folder.path("sounds/lonely.ogg").c_str(), 0644), 0); // no writer
    ASSERT_EQ(symlink("/dev/zero", folder.path("sounds/zero.ogg").c_str()), 0);
    fifowriter w(folder.path("sounds/fifo.ogg"));
    // The writer stands in its open before the program starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    scratch logs;
    runoptions options;
    if (!onwindows() && exists("/usr/bin/strace"))
        options.strace = logs.path("trace");
    outcome got = run("fifo lonely zero\n", options);
    w.release();
    EXPECT_EQ(got.out, session({done("fifo") + unreadablesound("fifo"),
                                done("lonely") + unreadablesound("lonely"),
                                done("zero") + unreadablesound("zero")}));
    EXPECT_FALSE(w.opened) << "the FIFO was opened";
    if (options.strace.empty())
        return;
    // Looked up into descriptors that open nothing, but never opened.
    for (const std::string &line : tracelines(options.strace))
        if (line.find("open") != std::string::npos && line.find("O_PATH") == std::string::npos
            && (line.find(".ogg") != std::string::npos || line.find("/dev/zero") != std::string::npos))
            ADD_FAILURE() << line;
}

TEST_F(Tool, AFifoPutInPlaceOfASoundFileAfterItsLookIsNeverRead)
{
    // Between the look at sounds/bell.ogg and its opening, another program
    // renames a FIFO over it, whose writer waits with an Ogg Vorbis head.
    // Natively the file looked at is opened, whatever stands under its name
    // now, and the FIFO never is; under Wine the server opens what the name
    // leads to (never waiting), and the program, told that it is no file,
    // reads nothing.
    if (!exists("/usr/bin/strace"))
        GTEST_SKIP() << "needs strace";
    struct utsname machine;
    if (!onwindows() && (uname(&machine) != 0 || strcmp(machine.machine, "x86_64") != 0))
        GTEST_SKIP() << "openat is told by its x86-64 number";
    putlist("{}");
    putsound(folder, "bell.ogg", audio("stereo.ogg"));
    const std::string sounds = std::filesystem::canonical(folder.path("sounds"));
    ASSERT_EQ(mkfifo((sounds + "/fifo").c_str(), 0644), 0);
    fifowriter w(sounds + "/fifo", sounds + "/bell.ogg", audio("stereo.ogg").substr(0, 512));
    scratch logs;
    outcome got;
    bool swapped = false;
    if (onwindows()) {
        // A prefix, and so a server, of its own: strace counts the server's
        // every openat for the one it holds, and other programs' calls
        // must not be among them.
        scratch root;
        const std::string base = std::filesystem::canonical(root.dir);
        std::filesystem::create_directories(base + "/c");
        ownprefix prefix(base, {{'c', base + "/c"}, {'z', "/"}});
        runoptions options;
        options.wineprefix = prefix.path;
        keeper running(options);
        // The server's one opening of the sound file in the call.
        const std::string opened = prefix.path + "/dosdevices/z:" + sounds + "/bell.ogg";
        holding h = {sounds, logs.path("held"), 1, "bell.ogg", "", 0};
        int server;
        bool traceable;
        h.strace = traceprefix(prefix.path, &server, &traceable, h.log,
                               {"-P", opened, "-e", "inject=openat:delay_enter=30s:when=1"},
                               "openat");
        if (!traceable)
            GTEST_SKIP() << "strace cannot trace the wineserver here";
        ASSERT_NE(h.strace, 0) << "no lasting wineserver found for the prefix";
        got = runtool(folder.dir, "bell\n", options, swapwhenserverheld, &h);
        swapped = h.held;
    } else {
        // Which of the program's openat calls opens the sound file, after
        // its look-up.
        scratch dry;
        writefile(dry.path("sounds.json"), "{}");
        putsound(dry, "bell.ogg", audio("stereo.ogg"));
        runoptions traced;
        traced.strace = logs.path("dry");
        runtool(dry.dir, "bell\n", traced);
        int nth = 0, count = 0;
        bool looked = false;
        for (const std::string &line : tracelines(traced.strace)) {
            if (line.find("openat(") == std::string::npos)
                continue;
            count++;
            if (line.find("sounds/bell.ogg") != std::string::npos && line.find("O_PATH") != std::string::npos)
                looked = true;
            else if (looked && line.find("\"/proc/self/fd/") != std::string::npos) {
                nth = count;
                break;
            }
        }
        ASSERT_GT(nth, 0);
        runoptions held;
        held.strace = logs.path("held");
        held.inject = "openat:delay_enter=2000000:when=" + std::to_string(nth);
        swapping s = {sounds, false, "bell.ogg"};
        got = runtool(folder.dir, "bell\n", held, swapwhenheld, &s);
        swapped = s.swapped;
    }
    w.release();
    EXPECT_TRUE(swapped) << "the program was never seen held at the open";
    if (onwindows()) {
        EXPECT_EQ(got.out, session({done("bell") + unreadablesound("bell")}));
    } else {
        EXPECT_EQ(got.out, session({done("bell") + says::stereo("bell")}));
        EXPECT_FALSE(w.opened) << "the FIFO was opened";
    }
}

TEST_F(Tool, AFileOfProcOrSysIsNeverRead)
{
    // Reading a file that the kernel makes up may do something: each read
    // of /proc/kmsg uses up the kernel's log. Those of /proc seem empty,
    // those of /sys seem 4096 bytes long.
    putlist("{}");
    ASSERT_EQ(mkdir(folder.path("sounds").c_str(), 0755), 0);
    const std::vector<std::pair<std::string, std::string>> links = {
        {"version", "/proc/version"}, {"self", "/proc/self/status"}, {"seqnum", "/sys/kernel/uevent_seqnum"}};
    std::string input;
    std::vector<std::string> outcomes;
    for (const auto &l : links) {
        ASSERT_TRUE(exists(l.second)) << l.second;
        ASSERT_EQ(symlink(l.second.c_str(), folder.path("sounds/" + l.first + ".ogg").c_str()), 0);
        input += l.first + "\n";
        outcomes.push_back(done(l.first) + unreadablesound(l.first));
    }
    // An empty file is told so all the same.
    putsound(folder, "empty.ogg", "");
    input += "empty\n";
    outcomes.push_back(done("empty") + emptysound("empty"));
    scratch logs;
    runoptions options;
    if (!onwindows() && exists("/usr/bin/strace"))
        options.strace = logs.path("trace");
    outcome got = run(input, options);
    EXPECT_EQ(got.out, session(outcomes));
    if (options.strace.empty())
        return;
    // Looked up into descriptors that open nothing, but never opened.
    for (const std::string &line : tracelines(options.strace))
        if (line.find("open") != std::string::npos && line.find("O_PATH") == std::string::npos
            && (line.find("/proc/version") != std::string::npos
                || line.find("/proc/self/status") != std::string::npos
                || line.find("/sys/") != std::string::npos
                || line.find("version.ogg") != std::string::npos
                || line.find("self.ogg") != std::string::npos
                || line.find("seqnum.ogg") != std::string::npos))
            ADD_FAILURE() << line;
}

TEST_F(Tool, ALeftoverNewBackupInOtherLettersStopsNoName)
{
    // Under Wine a name in other letters is the same file, which stays
    // there (told once in a run), and stops no name; natively it is another
    // file's name.
    const std::string old = "{\n" + member + "}\n";
    putlist(old);
    writefile(folder.path("SOUNDS.BACKUP.NEW"), "half a copy");
    const std::string note = onwindows() ? "Note: SOUNDS.BACKUP.NEW, left by a call that was "
                                           "stopped, stands beside the list: remove it.\n"
                                         : "";
    outcome got = run("bell\nhorn\n");
    EXPECT_EQ(got.out, session({done("bell") + note, done("horn")}));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(same(list(), lineends(block("horn") + block("bell").substr(1) + old.substr(1))));
    // And so in a later run.
    got = run("yip\n");
    EXPECT_EQ(got.out, session({done("yip") + note}));
    EXPECT_TRUE(same(backup(), lineends(block("horn").substr(1) + block("bell").substr(1)
                                        + old.substr(1))));
}

TEST_F(Tool, NewBackupsLeftByEarlierCallsAreRemovedOrUnderWineTold)
{
    // A call stopped hard leaves its new backup: sounds.backup.new, or the
    // Windows program's sounds.backup.new.XXXXXXXX. The next call removes
    // them; a link under such a name that leads out of the folder is left,
    // with what it leads to. Under Wine, which removes a file by a path
    // that another program can make lead into another folder, they stay,
    // and a line tells them.
    const std::string old = "{\n" + member + "}\n";
    putlist(old);
    ASSERT_EQ(mkdir(folder.path("outside").c_str(), 0755), 0);
    writefile(folder.path("outside/target"), "a start-up file");
    writefile(folder.path("sounds.backup.new"), "half a copy");
    writefile(folder.path("sounds.backup.new.0a1b2c3d"), "half a copy of its own");
    ASSERT_EQ(symlink(folder.path("outside/target").c_str(),
                      folder.path("sounds.backup.new.0000beef").c_str()), 0);
    outcome got = run("bell\n");
    EXPECT_EQ(got.out, session({done("bell") + (onwindows() ? "Note: 3 files left by calls that "
                                                "were stopped stand beside the list, such as "
                                                "sounds.backup.new: remove them.\n" : "")}));
    EXPECT_EQ(exists(folder.path("sounds.backup.new")), onwindows());
    // The native program makes no such names, and leaves them alone.
    EXPECT_TRUE(exists(folder.path("sounds.backup.new.0a1b2c3d")));
    EXPECT_TRUE(exists(folder.path("sounds.backup.new.0000beef")));
    EXPECT_TRUE(same(readfile(folder.path("outside/target")), "a start-up file"));
    EXPECT_TRUE(same(list(), lineends(block("bell") + old.substr(1))));
}

// Waits until the list in dir holds the text name (the call that adds it
// is over: the program waits at its prompt), then renames dir, puts a link
// to another pack's folder in its place where other is given, and returns.
struct moving {
    std::string dir;
    std::string other;
    std::string name;
    bool moved = false;
};

void movewhenadded(int, void *arg)
{
    moving *m = static_cast<moving *>(arg);
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60);
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        // Its first byte is a NUL byte while it is written.
        std::string text = readfile(m->dir + "/sounds.json");
        if (text.find("\"" + m->name + "\"") == std::string::npos || text[0] == '\0')
            continue;
        m->moved = rename(m->dir.c_str(), (m->dir + "-moved").c_str()) == 0
            && (m->other.empty() || symlink(m->other.c_str(), m->dir.c_str()) == 0);
        return;
    }
}

TEST_F(Tool, APackFolderRenamedWhileTheProgramRunsGetsNoNameElsewhere)
{
    // Wine keeps the working directory by its path, the kernel by the
    // folder itself: natively the next name goes into the folder the
    // program started in, wherever it went. Under Wine it goes nowhere:
    // where a link to a second pack's folder takes the first one's place,
    // that folder is not the program's; where nothing does, there is no
    // list.
    const std::string old = "{\n" + member + "}\n";
    for (bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "a link in its place" : "nothing in its place");
        scratch folder;
        const std::string dir = folder.path("pack"), other = folder.path("other");
        for (const std::string &d : {dir, other}) {
            ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
            writefile(d + "/sounds.json", old);
        }
        moving m = {dir, linked ? other : "", "bell"};
        runoptions options;
        options.later = "horn\n";
        outcome got = runtool(dir, "bell\n", options, movewhenadded, &m);
        ASSERT_TRUE(m.moved);
        EXPECT_TRUE(same(readfile(other + "/sounds.json"), old));
        EXPECT_FALSE(exists(other + "/sounds.backup"));
        const std::string moved = readfile(dir + "-moved/sounds.json");
        if (onwindows()) {
            EXPECT_EQ(got.out, session({done("bell"), linked ? foldermoved : notfound}));
            EXPECT_EQ(got.status, 2);
            EXPECT_TRUE(same(moved, lineends(block("bell") + old.substr(1))));
        } else {
            EXPECT_EQ(got.out, session({done("bell"), done("horn")}));
            EXPECT_EQ(got.status, 0);
            EXPECT_TRUE(same(moved, block("horn") + block("bell").substr(1) + old.substr(1)));
        }
    }
}

TEST_F(Tool, APackFolderReachedThroughALinkIsKeptAsItIs)
{
    // Started in a folder whose path holds a link, and is long: the folder
    // is the one it was, and names are added. (Wine starts no program in a
    // folder whose path is longer than MAX_PATH.)
    const std::string old = "{\n" + member + "}\n";
    std::string deep = folder.path("real");
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    for (int i = 0; i < (onwindows() ? 3 : 30); i++) {
        deep += "/" + std::string(60, 'a' + i % 26);
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    ASSERT_EQ(symlink(deep.c_str(), folder.path("link").c_str()), 0);
    writefile(deep + "/sounds.json", old);
    outcome got = runtool(folder.path("link"), "bell\nhorn\n");
    EXPECT_EQ(got.out, session({done("bell"), done("horn")}));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(same(readfile(deep + "/sounds.json"),
                     lineends(block("horn") + block("bell").substr(1) + old.substr(1))));
}

TEST_F(Tool, ASoundFileThatCannotBeReadIsToldSo)
{
    NATIVEONLY();
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as another user";
    // A copy of the program that anybody may run, in a folder anybody may
    // write in, with a list that anybody may write.
    runoptions options;
    asnobody(folder.dir, &options);
    ASSERT_EQ(chmod(folder.dir.c_str(), 0777), 0);
    putlist("{}");
    ASSERT_EQ(chmod(folder.path("sounds.json").c_str(), 0666), 0);
    putsound(folder, "secret.ogg", audio("stereo.ogg"));
    ASSERT_EQ(chmod(folder.path("sounds/secret.ogg").c_str(), 0), 0);
    putsound(folder, "locked/bell.ogg", audio("stereo.ogg"));
    ASSERT_EQ(chmod(folder.path("sounds/locked").c_str(), 0700), 0);
    outcome got = run("secret locked/bell\n", options);
    EXPECT_EQ(got.out, session({done("secret") + unreadablesound("secret"),
                                done("locked/bell") + unreadablesound("locked/bell")}));
}

} // namespace
