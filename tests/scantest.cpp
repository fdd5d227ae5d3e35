// The scan of the sound list against the model, and its fast path against
// its plain loop: random and hostile lists, cut into pieces at random places
// and at the edges of the fast path's blocks, must give every way of
// scanning the model's answers.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "model.h"
#include "scan.h"

namespace {

// Two scans at once: each is large (its table of keys).
listscan first, second;

const char *wayname(scanway way)
{
    return way == plainway ? "plain" : way == sse2way ? "SSE2" : "AVX2";
}

// The ways this processor has.
std::vector<scanway> ways()
{
    std::vector<scanway> all = {plainway};
    if (bestway() >= sse2way)
        all.push_back(sse2way);
    if (bestway() >= avx2way)
        all.push_back(avx2way);
    return all;
}

// Scans text the given way, cut at the offsets in cuts (ascending).
void scanin(listscan *s, scanway way, const std::string &text, const std::string &name,
            const std::vector<size_t> &cuts, const char *ns = "")
{
    scanstart(s, name.data(), (int)name.size(), ns, 1);
    size_t from = 0;
    for (size_t cut : cuts) {
        if (cut <= from || cut >= text.size())
            continue;
        scanwith(s, way, text.data() + from, cut - from);
        from = cut;
    }
    scanwith(s, way, text.data() + from, text.size() - from);
}

// The scan's answers side by side with the model's.
testing::AssertionResult agrees(const listscan &s, const modelanswer &m, const std::string &text)
{
    std::ostringstream why;
    if (s.length != (long long)text.size())
        why << "length " << s.length << "; ";
    if (s.empty != m.empty)
        why << "empty " << s.empty << "; ";
    if (s.closed != m.closed)
        why << "closed " << s.closed << "; ";
    if (s.afterline != m.afterline)
        why << "afterline " << s.afterline << " not " << m.afterline << "; ";
    if (s.nul != m.nul || s.ctrlz != m.ctrlz)
        why << "nul/ctrlz; ";
    if (s.present != m.present)
        why << "present " << s.present << "; ";
    if (s.presentplays != m.presentplays)
        why << "presentplays " << s.presentplays << " not " << m.presentplays << "; ";
    if (s.problems != (int)m.problems.size())
        why << s.problems << " problems not " << m.problems.size() << "; ";
    // Those of single sounds (names ending with .ogg) are shown after all others.
    std::vector<modelproblem> order = m.problems;
    std::stable_partition(order.begin(), order.end(),
                          [](const modelproblem &p) { return p.kind != oggname; });
    for (int i = 0; i < problemsshown && i < s.problems && i < (int)order.size(); i++) {
        const problem &p = s.shown[i];
        modelproblem got = {p.kind, p.line, std::string(p.text, p.length), p.cut};
        if (!(got == order[i]))
            why << "problem " << i << ": kind " << p.kind << " line " << p.line << " text "
                << testing::PrintToString(got.text) << " not kind " << order[i].kind
                << " line " << order[i].line << " text "
                << testing::PrintToString(order[i].text) << "; ";
    }
    if (why.str().empty())
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << why.str() << "in "
        << testing::PrintToString(text.substr(0, 300));
}

// Pieces of text that make lists hard to scan.
const std::vector<std::string> keys = {
    "a", "bell", "block.stone.break", "ambient/cave/cave1", "Bell", "a:b", "x y", "",
    "bel\\u006c", "\\/bell", "b\\\"q", "\\\\", "\\\\\\\\\\\"", "caf\xC3\xA9", "\xFF\xFE",
    "\\u00e9", "\\ud83d\\ude00", "\\ud800", "\\udc00x", "\\ud800\\u0041", "tab\\t",
    "\\u0000", std::string(40, 'k'), std::string(120, 'q'), "ns:x", "a/b:c",
    "\\u0062ell", "bel\\l", "be\\u00",
};
const std::vector<std::string> sounds = {
    "\"bell\"", "\"mypack:bell\"", "\"minecraft:bell\"", "\"x.ogg\"", "\"bell.ogg\"", "42", "null",
    "\"a/b\"", "\"ns:a/b\"", "\"minecraft:block.x\"", "\"Bad\"", "\"a/b:c\"", "\"\"",
    "\"x\\u0041\"", "{\"name\": \"ok/x\", \"volume\": 0.5}", "{\"name\": \"NO\"}",
    "{\"type\": \"event\", \"name\": \"minecraft:x.y\"}", "{\"name\": 1}",
    "{\"nam\\u0065\": \"Q\"}", "{\"x\": {\"name\": \"Q\"}}", "[\"Q\"]", "\"\\u30ab\"",
};
const std::vector<std::string> values = {
    "0", "-0", "1.5e+10", "-12.25E-3", "true", "false", "null", "\"v\"", "[]", "{}",
    "[1, [2, {\"a\": [3]}]]", "\"}{\"", "{\"sounds\": \"x\"}", "\"Q\"",
};
const std::vector<std::string> mutations = {
    "\"", "\\", "{", "}", "[", "]", ":", ",", std::string(1, '\0'), "\x1a", "\n", "x",
    "0", "01", "-", "1.", "1e", "tru", "/*c*/", "//c\n", "\\u12", "\\x", "\t", "\xC3",
    "\\\\\\", "}}", "{\"", "\"\\\"", "\x1f", "\x7f", "\x20",
};

// The fields of a sound object and of an entry, each with values that the
// game takes, takes silently or refuses the whole file for.
const std::vector<std::string> soundfields = {
    "\"name\": \"a/b\"", "\"name\": \"a/b.ogg\"", "\"name\": \"ns:bell.ogg\"", "\"name\": 5",
    "\"name\": null", "\"name\": [\"x\"]", "\"name\": {}", "\"name\": \"bell\"",
    "\"name\": \"minecraft:bell\"", "\"name\": \"mypack:bell\"", "\"name\": \":bell\"",
    "\"name\": \"b\\u0065ll\"", "\"name\": \"x.og\\u0067\"",
    "\"name\": 1E5", "\"name\": 1e+5", "\"name\": -2.5e-3", "\"name\": 0",
    "\"type\": \"file\"", "\"type\": \"event\"", "\"type\": \"sound\"", "\"type\": \"File\"",
    "\"type\": 1", "\"type\": null", "\"type\": \"fil\\u0065\"", "\"type\": \"" + std::string(120, 'f') + "\"",
    "\"volume\": 1", "\"volume\": 0", "\"volume\": -0", "\"volume\": 0.0", "\"volume\": 1e-50",
    "\"volume\": 1e-45", "\"volume\": 7e-46", "\"volume\": 7.1e-46", "\"volume\": 1e400",
    "\"volume\": -1", "\"volume\": \"1\"", "\"volume\": true", "\"volume\": null",
    "\"pitch\": 0.00000000000000000000000000000000000000000000070064923216240853546186479164495806564"
    "01309709382578858785341419448955413429303007433190941810607910156250",
    "\"pitch\": 7.0064923216240853546186479164495806564013097093825788587853414194489554134293"
    "03007433190941810607910156251e-46",
    "\"pitch\": 700649232162408535461864791644958065640130970938257885878534141944895541342930"
    "300743319094181060791015625e-150",
    "\"pitch\": 0.5", "\"pitch\": [1]", "\"pitch\": 2E+0",
    "\"weight\": 1", "\"weight\": 0.5", "\"weight\": 1.0", "\"weight\": 0.99e1", "\"weight\": 10e-1",
    "\"weight\": 9e-1", "\"weight\": -3", "\"weight\": -0", "\"weight\": 1e400", "\"weight\": 1e-400",
    "\"weight\": 0.1e1", "\"weight\": 00", "\"weight\": \"2\"",
    "\"weight\": 4294967296", "\"weight\": 4294967297", "\"weight\": 2147483648",
    "\"weight\": 2147483647", "\"weight\": -4294967295", "\"weight\": -2147483648.5",
    "\"weight\": 42949672.97e2", "\"weight\": 429496729700e-2", "\"weight\": 1e32",
    "\"weight\": 18446744073709551617.9", "\"weight\": 123456789012345678901234567890123456789",
    "\"weight\": 1" + std::string(200, '0') + "1e-100", "\"weight\": 0." + std::string(180, '7') + "e100",
    "\"weight\": 0." + std::string(180, '7') + "e190",
    "\"attenuation_distance\": 8", "\"attenuation_distance\": -2.5", "\"attenuation_distance\": \"8\"",
    "\"stream\": true", "\"stream\": \"true\"", "\"stream\": 1", "\"stream\": null",
    "\"preload\": []", "\"preload\": {}", "\"preload\": false", "\"volum\\u0065\": 0",
    "\"other\": [1, {\"name\": null}]", "\"volume\": 1.", "\"weight\": 1e",
};
const std::vector<std::string> entryfields = {
    "\"subtitle\": \"Sub.Title\"", "\"subtitle\": 3", "\"subtitle\": null", "\"subtitle\": []",
    "\"replace\": true", "\"replace\": \"yes\"", "\"replace\": {}", "\"replace\": null",
    "\"sounds\": null", "\"sounds\": \"a\"", "\"sounds\": {}", "\"sounds\": [42, true, null, [\"a\"]]",
    "\"category\": [null]", "\"sound\\u0073\": 1", "\"sounds\": [\"a.ogg\", \"bell\", \"mypack:bell\"]",
};

std::string white(std::mt19937 &rng)
{
    static const char chars[] = " \t\n\r";
    std::string s;
    int n = std::uniform_int_distribution<int>(0, 10)(rng) == 0
        ? std::uniform_int_distribution<int>(0, 90)(rng)
        : std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < n; i++)
        s += chars[rng() % (i % 7 == 0 ? 4 : 1)];
    return s;
}

template <typename T> const T &pick(std::mt19937 &rng, const std::vector<T> &from)
{
    return from[rng() % from.size()];
}

// A sound object of fields picked at random, names and types among them,
// now and then none.
std::string soundobject(std::mt19937 &rng)
{
    std::string text = "{";
    int n = rng() % 4;
    for (int i = 0; i < n; i++)
        text += (i ? "," : "") + white(rng) + pick(rng, soundfields);
    return text + white(rng) + "}";
}

// A list after its brace, shaped like the game's, then spoilt a little.
std::string makelist(std::mt19937 &rng, const std::string &name)
{
    std::string text, lastkey;
    // Now and then long enough to cross the chunks of blocks that the fast
    // path makes its masks for at once.
    int members = rng() % 16 == 0 ? std::uniform_int_distribution<int>(50, 150)(rng)
                                  : std::uniform_int_distribution<int>(0, 12)(rng);
    for (int m = 0; m < members; m++) {
        int roll = rng() % 10;
        std::string key = roll == 0 ? name : roll == 1 && !lastkey.empty() ? lastkey : pick(rng, keys);
        lastkey = key;
        text += white(rng) + "\"" + key + "\"" + white(rng) + ":" + white(rng);
        if (rng() % 4 == 0)
            text += pick(rng, values);
        else {
            text += "{" + white(rng);
            // A field before "sounds" now and then, which it may stand twice
            // with.
            if (rng() % 4 == 0)
                text += pick(rng, entryfields) + "," + white(rng);
            text += "\"sounds\"" + white(rng) + ":" + white(rng) + "[";
            int n = rng() % 5;
            for (int i = 0; i < n; i++)
                text += (i ? "," : "") + white(rng)
                    + (rng() % 3 == 0 ? soundobject(rng) : pick(rng, sounds)) + white(rng);
            text += "]";
            if (rng() % 3 == 0)
                text += ", \"subtitle\": \"Sub.Title\", \"replace\": true";
            if (rng() % 3 == 0)
                text += "," + white(rng) + pick(rng, entryfields);
            text += white(rng) + "}";
        }
        if (m + 1 < members)
            text += ",";
    }
    text += white(rng) + "}" + (rng() % 2 ? "\n" : "");
    int spoil = rng() % 4;
    for (int i = 0; i < spoil; i++) {
        size_t at = rng() % (text.size() + 1);
        switch (rng() % 3) {
        case 0:
            text.insert(at, pick(rng, mutations));
            break;
        case 1:
            text.erase(at, 1 + rng() % 3);
            break;
        case 2:
            text.resize(at); // cut short
            break;
        }
    }
    return text;
}

// Offsets at which to cut a text: random, and around the ends of blocks.
std::vector<size_t> makecuts(std::mt19937 &rng, size_t size)
{
    std::vector<size_t> cuts;
    switch (rng() % 4) {
    case 0:
        break; // one piece
    case 1:
        for (size_t at = 1; at < size; at += 1 + rng() % 40)
            cuts.push_back(at);
        break;
    case 2:
        for (size_t at = 15 + rng() % 3; at < size; at += 16 * (1 + rng() % 3))
            cuts.push_back(at);
        break;
    case 3:
        for (size_t at = 1; at < size; at++)
            cuts.push_back(at); // a byte at a time
        break;
    }
    return cuts;
}

TEST(Scan, EveryWayGivesTheModelsAnswersOnRandomAndHostileLists)
{
    std::mt19937 rng(20261212);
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
    // and of the program's 256 KiB pieces.
    const std::vector<std::string> tails = {
        "\\\"}{", "\\\\", "\\\\\\\"", "\\\\\\\\", "}\\\"{", "\\u0041", "\\ud83d\\ude00", "\xC3\xA9",
        std::string("\0", 1), "\x1a", "\\\\\\\\\\\\\\\"\\\\",
    };
    std::vector<size_t> ends;
    for (size_t edge : {size_t(16), size_t(32), size_t(64), size_t(96), size_t(2048), size_t(4096),
                        size_t(262144)})
        for (size_t d = edge - 5; d <= edge + 5; d++)
            ends.push_back(d);
    int tried = 0;
    for (const std::string &tail : tails)
        for (size_t end : ends)
            for (bool key : {false, true}) {
                std::string text = key ? ending(end, std::string(end > 30 ? end - 30 : 1, 'k') + tail, "v")
                                       : ending(end, "k", tail);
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
}

} // namespace
