// The scan of the sound list against the model, and its fast path against
// its plain loop: random and hostile lists, cut into pieces at random places
// and at the edges of the fast path's blocks, must give every way of
// scanning the model's answers.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "lists.h"
#include "model.h"
#include "scan.h"

namespace {

using namespace lists;

// Two scans at once: each is large (its table of keys).
listscan first, second;

// The seed of the random lists: SCANSEED where it is set, so that other
// lists can be tried without a change here.
unsigned seed()
{
    const char *given = getenv("SCANSEED");
    return given != nullptr ? (unsigned)strtoul(given, nullptr, 10) : 20261212u;
}

TEST(Scan, EveryWayGivesTheModelsAnswersOnRandomAndHostileLists)
{
    std::mt19937 rng(seed());
    const std::string name = "bell";
    int tried = 0;
    for (int round = 0; round < 6000; round++) {
        std::string text = makelist(rng, name);
        // Now and then shifted along, so that every byte meets every place
        // in a block.
        text = std::string(rng() % 33, ' ') + text;
        const char *ns = round % 3 == 0 ? "" : round % 3 == 1 ? "mypack" : "minecraft";
        modelanswer want = model(text, name, 1, ns);
        std::vector<size_t> cuts = makecuts(rng, text.size());
        for (scanway way : ways()) {
            scanin(&first, way, text, name, cuts, ns);
            ASSERT_TRUE(agrees(first, want, text)) << wayname(way) << ", round " << round;
        }
        tried++;
    }
    std::cout << tried << " lists, scanned " << ways().size() << " ways\n";
}

// A string of the given text that ends at offset end of a list, after
// filler, with the brace that closes the object after it. A line feed
// stands first, so that a line counted from the wrong place shows.
std::string ending(size_t end, const std::string &key, const std::string &value)
{
    std::string head = "\n\"" + key + "\": \"";
    std::string filler(end > head.size() + value.size() ? end - head.size() - value.size() : 0, 'x');
    return head + filler + value + "\", \"bell\": 1}";
}

// The same, the string being a field of an entry that the game does not
// read.
std::string inentry(size_t end, const std::string &value)
{
    std::string head = "\n\"k\": {\"x\": \"";
    std::string filler(end > head.size() + value.size() ? end - head.size() - value.size() : 0, 'x');
    return head + filler + value + "\"}, \"bell\": 1}";
}

// The sounds a scan handed on to be followed: text, line, and whether in
// the entry named as the name.
std::vector<std::string> followed;

void recordfollow(listscan *s, const char *text, int kept, long long line)
{
    followed.push_back(std::string(text, kept) + "@" + std::to_string(line)
                       + (s->rules.present ? "*" : ""));
}

// Scans text the way asked for, cut at cuts, its sounds followed: what was
// handed on.
std::vector<std::string> followin(scanway way, const std::string &text,
                                  const std::vector<size_t> &cuts)
{
    followed.clear();
    scanstart(&first, "bell", 4, "mypack", 1);
    first.follow = recordfollow;
    size_t from = 0;
    for (size_t cut : cuts) {
        if (cut <= from || cut >= text.size())
            continue;
        scanwith(&first, way, text.data() + from, cut - from);
        from = cut;
    }
    scanwith(&first, way, text.data() + from, text.size() - from);
    return followed;
}

TEST(Scan, EachFileSoundIsHandedOnToBeFollowedOnceByEveryWay)
{
    // File sounds in quotes and as objects (by the line of their name, the
    // last name counting); not events, names ending with .ogg, numbers, or
    // what stands elsewhere.
    const std::string text =
        "\n  \"a\": {\"sounds\": [\"x\", {\"name\": \"y\", \"type\": \"event\"},\n"
        "    {\"volume\": 1,\n     \"name\": \"ns:z\"}, \"w.ogg\", {\"name\": 5}, {\"name\": \"q\",\n"
        "     \"name\": \"r\", \"type\": \"file\"}]},\n"
        "  \"bell\": {\"sounds\": [\"bell\"], \"subtitle\": \"s\"},\n"
        "  \"k\": {\"x\": [\"v\"], \"sounds\": [[\"u\"], \"t\"]}\n}\n";
    const std::vector<std::string> want = {"x@2", "ns:z@4", "r@5", "bell@6*", "t@7"};
    for (scanway way : ways())
        EXPECT_EQ(followin(way, text, {}), want) << wayname(way);
    // On random lists, cut at random, every way hands on the same.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 2000; round++) {
        std::string list = std::string(rng() % 33, ' ') + makelist(rng, "bell");
        std::vector<size_t> cuts = makecuts(rng, list.size());
        std::vector<std::string> plain = followin(plainway, list, {});
        for (scanway way : ways())
            ASSERT_EQ(followin(way, list, cuts), plain) << wayname(way) << ", round " << round;
    }
}

TEST(Scan, EscapesAndBracesAtEveryEdgeOfABlockOrAPiece)
{
    // Runs of backslashes of every length, quotes and braces, with their
    // last byte at each offset around the edges of 16- and 32-byte blocks,
    // of the chunks of 32 blocks whose masks the fast path makes at once,
    // of the 16 KiB batches it indexes, and of the program's 256 KiB pieces.
    const std::vector<std::string> tails = {
        "\\\"}{", "\\\\", "\\\\\\\"", "\\\\\\\\", "}\\\"{", "\\u0041", "\\ud83d\\ude00", "\xC3\xA9",
        std::string("\0", 1), "\x1a", "\\\\\\\\\\\\\\\"\\\\",
    };
    std::vector<size_t> ends;
    for (size_t edge : {size_t(16), size_t(32), size_t(64), size_t(96), size_t(2048), size_t(4096),
                        size_t(16384), size_t(65536), size_t(262144)})
        for (size_t d = edge - 5; d <= edge + 5; d++)
            ends.push_back(d);
    int tried = 0;
    for (const std::string &tail : tails)
        for (size_t end : ends)
            for (int where : {0, 1, 2}) {
                // A top-level key's text, a value of the list's own, and a
                // value below an entry, whose text is not looked at.
                std::string text = where == 0 ? ending(end, std::string(end > 30 ? end - 30 : 1, 'k') + tail, "v")
                                 : where == 1 ? ending(end, "k", tail)
                                              : inentry(end, tail);
                modelanswer want = model(text, "bell", 1);
                for (scanway way : ways()) {
                    scanin(&first, way, text, "bell", {});
                    ASSERT_TRUE(agrees(first, want, text)) << wayname(way) << " end " << end;
                    scanin(&second, way, text, "bell", {end - 1, end, end + 1});
                    ASSERT_TRUE(agrees(second, want, text)) << wayname(way) << " cut at " << end;
                }
                tried++;
            }
    std::cout << tried << " lists\n";
}

TEST(Scan, EscapesInASubtitleAtEveryEdgeOfABlock)
{
    // A subtitle's text, which the fast path passes over escapes and all,
    // with escapes good and bad, quotes escaped and control characters,
    // ending at each offset around the edges of blocks, chunks and batches,
    // and a second escaped one after it in the same block.
    const std::vector<std::string> tails = {
        "\\n", "\\\\", "\\u00e9", "\\ud83d\\ude00", "\\'", "\\/", "\\\"", "\\\\\\\"x",
        "\\x", "\\u12", "\\u12g4", "\\\n", "\t", std::string("\0", 1), "\x1a", "\\", "a\\u0041b",
    };
    int tried = 0;
    for (const std::string &tail : tails)
        for (size_t edge : {size_t(64), size_t(128), size_t(2048), size_t(16384)})
            for (size_t end = edge - 8; end <= edge + 8; end++) {
                std::string head = "\n\"k\": {\"sounds\": [], \"subtitle\": \"";
                std::string filler(end > head.size() + tail.size() ? end - head.size() - tail.size() : 0, 's');
                std::string text = head + filler + tail + "\", \"replace\": \"\\u0041\\n\"},\n"
                                 + "\"j\": {\"subtitle\": \"a\\tb\"}, \"bell\": {}}";
                modelanswer want = model(text, "bell", 1);
                for (scanway way : ways()) {
                    scanin(&first, way, text, "bell", {});
                    ASSERT_TRUE(agrees(first, want, text)) << wayname(way) << " end " << end;
                }
                tried++;
            }
    std::cout << tried << " lists\n";
}

TEST(Scan, NamespacedSoundNamesAtEveryEdgeOfABlock)
{
    // Sound names with a namespace, and names with a colon that the game
    // cannot load, in a string and in an object, their colon at each offset
    // around the edges of the fast path's blocks, chunks and batches.
    const std::vector<std::string> names = {
        "mypack:block/a", "minecraft:x.y", "ns:", ":a", "a/b:c", "a:b:c", "ns:B", "N:b", "ns:a.ogg",
    };
    int tried = 0;
    for (const std::string &name : names)
        for (size_t edge : {size_t(64), size_t(128), size_t(2048), size_t(16384)})
            for (size_t d = edge - 12; d <= edge + 12; d++)
                for (bool object : {false, true}) {
                    std::string head = object ? "\n\"k\": {\"sounds\": [{\"name\": \""
                                              : "\n\"k\": {\"sounds\": [\"";
                    size_t colon = name.find(':');
                    std::string filler(d > head.size() + colon ? d - head.size() - colon : 0, 'x');
                    std::string text = head + filler + name + (object ? "\"}]},\n" : "\"]},\n")
                                     + "\"bell\": {}}";
                    modelanswer want = model(text, "bell", 1, "mypack");
                    for (scanway way : ways()) {
                        scanin(&first, way, text, "bell", {}, "mypack");
                        ASSERT_TRUE(agrees(first, want, text)) << wayname(way) << " " << name << " at " << d;
                    }
                    tried++;
                }
    std::cout << tried << " lists\n";
}

TEST(Scan, DenseListsEndTheirBatchesEarlyAndLoseNothing)
{
    // Tokens packed closer than the fast path's index of a batch can hold
    // (short names in "sounds", and numbers, words, empty objects and arrays
    // and escaped quotes in a field the game does not read), then problems
    // on later lines: each way, whole and cut in pieces, as the model.
    std::mt19937 rng(seed());
    const std::string items[] = {"1", "{}", "[]", "\"\\\"\"", "true", "-2e5"};
    std::string sounds, other;
    for (int i = 0; i < 40000; i++) {
        const char *comma = i == 0 ? "" : i % 97 == 0 ? ",\n" : ",";
        sounds += comma + std::string("\"a\"");
        other += comma + items[i % 6];
    }
    std::string text = "\n\"dense\": {\"sounds\": [" + sounds + "], \"x\": [" + other
                     + "], \"subtitle\": \"s\\\"t\"},\n\"q\": {\"sounds\": [\"B\", {\"name\": "
                       "\"ns:a.ogg\", \"volume\": 0}]},\n\"bell\": {}}";
    modelanswer want = model(text, "bell", 1, "ns");
    ASSERT_EQ(want.problems.size(), 3u);
    for (scanway way : ways()) {
        scanin(&first, way, text, "bell", {}, "ns");
        ASSERT_TRUE(agrees(first, want, text)) << wayname(way);
        scanin(&second, way, text, "bell", makecuts(rng, text.size()), "ns");
        ASSERT_TRUE(agrees(second, want, text)) << wayname(way) << ", cut";
    }
}

TEST(Scan, AKeyAcrossThePiecesIsFoundAsOne)
{
    // The name as a key, cut at each of its bytes, escaped or not.
    for (const std::string &key : {std::string("ambient/cave/cave1"), std::string("ambient\\/cave\\u002fcave1")}) {
        std::string text = "\n  \"a\": {},\n  \"" + key + "\": {\"sounds\": []}\n}\n";
        size_t at = text.find(key);
        for (size_t cut = at - 1; cut <= at + key.size() + 1; cut++)
            for (scanway way : ways()) {
                scanin(&first, way, text, "ambient/cave/cave1", {cut});
                EXPECT_TRUE(first.present) << key << " cut at " << cut << ", " << wayname(way);
                EXPECT_EQ(first.problems, 0);
            }
    }
}

TEST(Scan, ListsNestedPastTheStackAreCheckedNoFurtherButStillMeasured)
{
    const long long deep = 70000;
    std::string text = "\"a\": {\"x\": " + std::string(deep, '[') + std::string(deep, ']') + "}, \"Q\": {}}";
    for (scanway way : ways()) {
        scanin(&first, way, text, "bell", {});
        EXPECT_TRUE(first.closed) << wayname(way);
        EXPECT_EQ(first.problems, 0) << wayname(way);
    }
    // One level less is checked to the end.
    text = "\"a\": {\"x\": " + std::string(65533, '[') + std::string(65533, ']') + "}, \"Q\": {}}";
    for (scanway way : ways()) {
        scanin(&first, way, text, "bell", {});
        EXPECT_EQ(first.problems, 1) << wayname(way);
    }
}

TEST(Scan, KeysPastTheRememberedOnesAreLookedUpButNotRemembered)
{
    std::string text;
    for (int i = 0; i < keysremembered + 10; i++)
        text += "\"k" + std::to_string(i) + "\": {},";
    text += "\"k5\": {}, \"k" + std::to_string(keysremembered + 3) + "\": {}}";
    for (scanway way : ways()) {
        scanin(&first, way, text, "bell", {});
        ASSERT_EQ(first.problems, 1) << wayname(way);
        EXPECT_EQ(std::string(first.shown[0].text, first.shown[0].length), "k5");
    }
    // Every remembered key is found again with the table full, wherever
    // its group stands (the last group's keys go on in the first).
    text.resize(text.size() - 1);
    for (int i = keysremembered + 9; i >= 0; i--)
        text += ", \"k" + std::to_string(i) + "\": {}";
    text += "}";
    for (scanway way : ways()) {
        scanin(&first, way, text, "bell", {});
        EXPECT_EQ(first.problems, 1 + keysremembered) << wayname(way); // k5 twice before
    }
}

TEST(Scan, EntriesGivenAsNullAndAValueLaterAreTakenBack)
{
    // n entries given as null before three problems, each then given a
    // value: the problems after them move up, counted and shown exactly
    // while the takebacks are few enough; past that, counted exactly.
    for (int n : {1, problemskept - problemsshown, problemskept - problemsshown + 1, 40}) {
        std::string text;
        for (int i = 0; i < n; i++)
            text += "\"k" + std::to_string(i) + "\": null,\n";
        text += "\"A\": {},\n\"j\": 1,\n\"B\": Null,\n";
        for (int i = 0; i < n; i++)
            text += "\"k" + std::to_string(i) + "\": {},\n";
        text += "\"C\": {}}";
        modelanswer want = model(text, "bell", 1);
        ASSERT_EQ(want.problems.size(), 5u);
        for (scanway way : ways()) {
            scanin(&first, way, text, "bell", {});
            ASSERT_TRUE(agrees(first, want, text)) << wayname(way) << ", " << n;
            if (n <= problemskept - problemsshown) {
                EXPECT_EQ(first.shown[0].kind, badkey);
                EXPECT_EQ(first.shown[1].kind, notobject);
                EXPECT_EQ(first.shown[2].kind, badkey);
            }
        }
    }
}

} // namespace
