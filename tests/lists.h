// The random and hostile sound lists that the scan's tests are made of, and
// how a scan is held against the model: shared by the scan's comparison test
// and the test against the game's own reader.
#ifndef LISTS_H
#define LISTS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model.h"
#include "scan.h"

namespace lists {

// Gives the printable name of a scan way for test messages; any way that is not plain, SSE2 or
// SSE2+ is printed as AVX2.
inline const char *wayname(scanway way)
{
    return way == plainway ? "plain"
         : way == sse2way  ? "SSE2"
         : way == sse2plusway ? "SSE2+" : "AVX2";
}

// The ways this processor has.
inline std::vector<scanway> ways()
{
    // The plain way is always listed; the others are added by comparing with bestway(), which
    // relies on the ways being ordered plain < SSE2 < SSE2+ < AVX2. Only ways this processor can
    // run are returned.
    std::vector<scanway> all = {plainway};
    if (bestway() >= sse2way)
        all.push_back(sse2way);
    if (bestway() >= sse2plusway)
        all.push_back(sse2plusway);
    if (bestway() >= avx2way)
        all.push_back(avx2way);
    return all;
}

// Scans text the given way, cut at the offsets in cuts (ascending).
inline void scanin(listscan *s, scanway way, const std::string &text, const std::string &name,
            const std::vector<size_t> &cuts, const char *ns = "")
{
    // Each scan starts from scanstart, so a listscan can be reused for the next text.
    scanstart(s, name.data(), (int)name.size(), ns, 1);
    size_t from = 0;
    for (size_t cut : cuts) {
        // A cut at or before the previous one, or at or past the end, is skipped, so zero,
        // repeated or out-of-range cuts never feed an empty or backward piece. For example, cuts
        // {0, 3, 3, 10} on a 10-byte text give the pieces [0,3) and [3,10).
        if (cut <= from || cut >= text.size())
            continue;
        scanwith(s, way, text.data() + from, cut - from);
        from = cut;
    }
    // The rest of the text is always fed, even with no cuts at all; it is empty only when the text
    // is.
    scanwith(s, way, text.data() + from, text.size() - from);
}

// The scan's answers side by side with the model's.
inline testing::AssertionResult agrees(const listscan &s, const modelanswer &m, const std::string &text)
{
    // Each field that differs is added to one message instead of stopping at the first, so one
    // failure shows every disagreement.
    std::ostringstream why;
    // The scan must count every byte it was given, so a cut that lost or repeated bytes shows up
    // here.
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
    // Past so many entries given as null and taken back, the scan may keep
    // fewer than it would show, but those it keeps are the first.
    int shown = std::min(s.problems, problemsshown);
    // When the model took back more null entries than the room between kept and shown problems,
    // only the first nfatal shown problems are compared. Otherwise the scan must keep at least as
    // many as it would show.
    if (m.takenback > problemskept - problemsshown)
        shown = std::min(shown, s.nfatal);
    else if (s.inshown < shown)
        why << "kept " << s.inshown << "; ";
    // Those of single sounds (names ending with .ogg) are shown after all
    // others.
    std::vector<modelproblem> order = m.problems;
    // stable_partition puts the oggname problems last and keeps the order inside each group, which
    // is the order the scan shows them in.
    std::stable_partition(order.begin(), order.end(),
                          [](const modelproblem &p) { return p.kind != oggname; });
    // The bound on all three counts keeps the loop inside both lists when the problem counts
    // differ; that difference is already reported above.
    for (int i = 0; i < shown && i < s.problems && i < (int)order.size(); i++) {
        const problem &p = s.shown[i];
        // The text is built from the scan's pointer and length, and the model's order field is
        // left at its default. The comparison goes through modelproblem's ==.
        modelproblem got = {p.kind, p.line, std::string(p.text, p.length), p.cut};
        if (!(got == order[i]))
            why << "problem " << i << ": kind " << p.kind << " line " << p.line << " text "
                << testing::PrintToString(got.text) << " not kind " << order[i].kind
                << " line " << order[i].line << " text "
                << testing::PrintToString(order[i].text) << "; ";
    }
    if (why.str().empty())
        return testing::AssertionSuccess();
    // Only the first 300 bytes of the text are printed, so long generated lists keep the message
    // readable.
    return testing::AssertionFailure() << why.str() << "in "
        << testing::PrintToString(text.substr(0, 300));
}

// Pieces of text that make lists hard to scan.
inline const std::vector<std::string> keys = {
    "a", "bell", "block.stone.break", "ambient/cave/cave1", "Bell", "a:b", "x y", "",
    "bel\\u006c", "\\/bell", "b\\\"q", "\\\\", "\\\\\\\\\\\"", "caf\xC3\xA9", "\xFF\xFE",
    "\\u00e9", "\\ud83d\\ude00", "\\ud800", "\\udc00x", "\\ud800\\u0041", "tab\\t",
    "\\u0000", std::string(40, 'k'), std::string(120, 'q'), "ns:x", "a/b:c",
    "\\u0062ell", "bel\\l", "be\\u00", "tab\there", "line\nfeed", "it\\'s", "cont\\\nx",
    "cr\rx",
};
// Elements for an entry's "sounds": good and bad names, names ending in .ogg, numbers, null,
// arrays and sound objects.
inline const std::vector<std::string> sounds = {
    "\"bell\"", "\"mypack:bell\"", "\"minecraft:bell\"", "\"x.ogg\"", "\"bell.ogg\"", "42", "null",
    "\"a/b\"", "\"ns:a/b\"", "\"minecraft:block.x\"", "\"Bad\"", "\"a/b:c\"", "\"\"",
    "\"ns:\"", "\"a:b:c\"", "\"x:Y\"", "\"ns:a.ogg\"", "\"ns:a/b/c_d-e.f9\"",
    "\"x\\u0041\"", "{\"name\": \"ok/x\", \"volume\": 0.5}", "{\"name\": \"NO\"}",
    "{\"type\": \"event\", \"name\": \"minecraft:x.y\"}", "{\"name\": 1}",
    "{\"nam\\u0065\": \"Q\"}", "{\"x\": {\"name\": \"Q\"}}", "[\"Q\"]", "\"\\u30ab\"",
};
// Top-level values that are not objects, with case variants of the words. The 1,024-byte number
// and "0." with 1,022 digits reach the model's 1,024-byte limit; the 1,023-byte ones stay just
// under it.
inline const std::vector<std::string> values = {
    "0", "-0", "1.5e+10", "-12.25E-3", "true", "false", "null", "\"v\"", "[]", "{}",
    "TRUE", "Null", "nULL", "fAlSe", "NULL", "null", "null", "Nul", "nullx", "\"\\'\"",
    std::string(1024, '7'), std::string(1023, '7'), "-" + std::string(1022, '7'),
    "0." + std::string(1022, '1'),
    "[1, [2, {\"a\": [3]}]]", "\"}{\"", "{\"sounds\": \"x\"}", "\"Q\"",
};
// Bytes inserted into a finished list to break it: lone quotes and brackets, NUL, control
// characters, part-written numbers, words and escapes.
inline const std::vector<std::string> mutations = {
    "\"", "\\", "{", "}", "[", "]", ":", ",", std::string(1, '\0'), "\x1a", "\n", "x",
    "0", "01", "-", "1.", "1e", "tru", "/*c*/", "//c\n", "\\u12", "\\x", "\t", "\xC3",
    "\\\\\\", "}}", "{\"", "\"\\\"", "\x1f", "\x7f", "\x20", "\r", "\r\n", "\\'", "N", "T",
};

// The fields of a sound object and of an entry, each with values that the
// game takes, takes silently or refuses the whole file for.
inline const std::vector<std::string> soundfields = {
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
    "\"weight\": 1e9999999999", "\"weight\": 1e2147483647", "\"weight\": 1e2147483648",
    "\"weight\": 1.5e-2147483647", "\"weight\": 1e-2147483648", "\"weight\": 5E-2147483647",
    "\"attenuation_distance\": 1e9999999999", "\"attenuation_distance\": 2e-2147483649",
    "\"attenuation_distance\": 1e00000000002147483647", "\"stream\": TRUE", "\"preload\": False",
    "\"name\": \"it\\'s\"", "\"name\": \"a\tb\"", "\"volume\": 1e99999999999",
    "\"weight\": " + std::string(1030, '1'),
};
// Entry fields that the game takes, ignores or refuses, among them a second "sounds" that may
// follow the first.
inline const std::vector<std::string> entryfields = {
    "\"subtitle\": \"Sub.Title\"", "\"subtitle\": 3", "\"subtitle\": null", "\"subtitle\": []",
    "\"replace\": true", "\"replace\": \"yes\"", "\"replace\": {}", "\"replace\": null",
    "\"sounds\": null", "\"sounds\": \"a\"", "\"sounds\": {}", "\"sounds\": [42, true, null, [\"a\"]]",
    "\"category\": [null]", "\"sound\\u0073\": 1", "\"sounds\": [\"a.ogg\", \"bell\", \"mypack:bell\"]",
};

// Whitespace of random length: usually 0 to 6 bytes, and about one time in eleven up to 90.
inline std::string white(std::mt19937 &rng)
{
    // Only the four whitespace bytes are picked; the string's terminator is never reached, since
    // the index is taken mod 4.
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
    // from must not be empty, or the modulo divides by zero.
    return from[rng() % from.size()];
}

// A sound object of fields picked at random, names and types among them,
// now and then none.
inline std::string soundobject(std::mt19937 &rng)
{
    std::string text = "{";
    // Zero to three fields. Commas go only between fields, so there is no trailing comma, and the
    // same field may be picked twice.
    int n = rng() % 4;
    for (int i = 0; i < n; i++)
        text += (i ? "," : "") + white(rng) + pick(rng, soundfields);
    return text + white(rng) + "}";
}

// A list after its brace, shaped like the game's, then spoilt a little.
inline std::string makelist(std::mt19937 &rng, const std::string &name)
{
    // lastkey lets a member repeat the key before it, so duplicate top-level keys are made on
    // purpose.
    std::string text, lastkey;
    // Now and then long enough to cross the chunks of blocks that the fast
    // path makes its masks for at once.
    int members = rng() % 16 == 0 ? std::uniform_int_distribution<int>(50, 150)(rng)
                                  : std::uniform_int_distribution<int>(0, 12)(rng);
    for (int m = 0; m < members; m++) {
        int roll = rng() % 10;
        // One roll in ten uses the name under test, so the present and presentplays answers get
        // exercised; another repeats the last key.
        std::string key = roll == 0 ? name : roll == 1 && !lastkey.empty() ? lastkey : pick(rng, keys);
        lastkey = key;
        text += white(rng) + "\"" + key + "\"" + white(rng) + ":" + white(rng);
        // One member in four gets a value that is not an entry object.
        if (rng() % 4 == 0)
            text += pick(rng, values);
        else {
            text += "{" + white(rng);
            // A field before "sounds" now and then, which it may stand twice
            // with.
            if (rng() % 4 == 0)
                text += pick(rng, entryfields) + "," + white(rng);
            text += "\"sounds\"" + white(rng) + ":" + white(rng) + "[";
            // Zero to four elements; about a third of them are random sound objects.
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
        // A comma goes only between members, so the unspoilt list has no trailing comma.
        if (m + 1 < members)
            text += ",";
    }
    // The closing brace is followed by a line feed half the time, which tests text after the
    // close.
    text += white(rng) + "}" + (rng() % 2 ? "\n" : "");
    // Zero to three spoils, each acting on the text as the earlier ones left it.
    int spoil = rng() % 4;
    for (int i = 0; i < spoil; i++) {
        // at may equal the size, so an insertion can append at the end.
        size_t at = rng() % (text.size() + 1);
        switch (rng() % 3) {
        case 0:
            text.insert(at, pick(rng, mutations));
            break;
        case 1:
            // An erase from at removes 1 to 3 bytes and stops at the end; at the very end it
            // removes nothing.
            text.erase(at, 1 + rng() % 3);
            break;
        case 2:
            // A cut discards everything after at, so later spoils pick from the shorter text.
            text.resize(at); // cut short
            break;
        }
    }
    return text;
}

// Offsets at which to cut a text: random, and around the ends of blocks.
inline std::vector<size_t> makecuts(std::mt19937 &rng, size_t size)
{
    // Every cut lies in [1, size) and the cuts ascend, as scanin expects. A size of 0 or 1 gives
    // no cuts in any case.
    std::vector<size_t> cuts;
    switch (rng() % 4) {
    case 0:
        break; // one piece
    case 1:
        // Random pieces of 1 to 40 bytes.
        for (size_t at = 1; at < size; at += 1 + rng() % 40)
            cuts.push_back(at);
        break;
    case 2:
        // Cuts start at 15 to 17 and step by 16, 32 or 48, so they fall next to 16-byte
        // boundaries.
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

} // namespace lists

#endif
