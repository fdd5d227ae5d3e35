// The program's reading of a sound list held against the game's own: the
// game's JSON library (Gson, from Debian's libgoogle-gson-java) and its
// loading rules, in tests/gameload/GameLoad.java, run by a Java runtime
// (Debian's default-jre-headless), give a verdict for each list: every entry
// loads, none does, or the first K do. The same lists, random and hostile
// ones and mutations of real ones, get a verdict from the program's warnings:
// none where one says the game refuses the whole file (or the list does not
// end with its closing brace), the entries before the first key it cannot
// load or entry that is null where one ends "The game loads no entry from
// this one on.", and else all. Every way of scanning must give the model's
// answers on them, and the verdicts must be the same. Left out: the known
// limits that docs/messages.md names (none of which these lists reach but
// keys that are not UTF-8), text after the closing brace, and whole numbers
// that Gson refuses by a bug of its own. The lists that words typed for
// events and dropped files make (tests/events.h) must load whole, with the
// entries the words meant and every other entry as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "events.h"
#include "lists.h"
#include "model.h"
#include "scan.h"

namespace {

using namespace lists;

listscan scan;

const std::string gson = "/usr/share/java/gson.jar";

// The first program of name on the path, or "".
std::string onpath(const std::string &name)
{
    const char *path = getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string at = dir + "/" + name;
        if (access(at.c_str(), X_OK) == 0)
            return at;
    }
    return "";
}

std::string readall(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game's verdicts on lists, one line each, from one run of the Java
// program: compiled first where the JDK's compiler is there, else run from
// its source as one file, as Java 11 and later can.
std::vector<std::string> gameverdicts(const std::vector<std::string> &lists, const std::string &java,
                                      const std::string &options = "")
{
    char dir[] = "/tmp/gameloadXXXXXX";
    if (mkdtemp(dir) == nullptr)
        return {};
    std::string in = std::string(dir) + "/lists", out = std::string(dir) + "/verdicts";
    {
        std::ofstream f(in, std::ios::binary);
        for (const std::string &l : lists)
            f << l.size() << "\n" << l;
    }
    std::string javac = onpath("javac"), command;
    if (!javac.empty()
        && system(("'" + javac + "' -nowarn -cp " + gson + " -d " + dir + " " GAMELOAD).c_str()) == 0)
        command = "'" + java + "' -cp " + gson + ":" + dir + " GameLoad";
    else
        command = "'" + java + "' -cp " + gson + " " GAMELOAD;
    int status = system((command + " " + options + " < " + in + " > " + out).c_str());
    std::vector<std::string> verdicts;
    std::stringstream lines(readall(out));
    for (std::string line; std::getline(lines, line);)
        verdicts.push_back(line);
    system(("rm -rf " + std::string(dir)).c_str());
    if (status != 0)
        return {};
    return verdicts;
}

// The verdict the program's warnings give, from the model's answers (which
// every way of scanning gives too).
std::string toolverdict(const modelanswer &m)
{
    if (!m.closed)
        return "none"; // the list does not end with its closing brace
    long long stop = -1;
    for (const modelproblem &p : m.problems) {
        if (p.kind == badkey || p.kind == nullentry) {
            if (stop < 0 || p.entry < stop)
                stop = p.entry;
        } else if (p.kind != oggname)
            return "none";
    }
    return stop >= 0 ? "upto " + std::to_string(stop) : "whole";
}

// Tells whether a list holds a whole number that Gson refuses by a bug of
// its own: reading the digits before the point into a 64-bit integer that
// wraps, it takes one that wraps to 0 before its last digit for a number
// with a leading 0 (a 1 followed by 65 zeros, for one).
bool gsonrefuses(const std::string &text)
{
    for (size_t i = 0; i < text.size(); i++) {
        char before = i > 0 ? text[i - 1] : ' ';
        if (!isdigit((unsigned char)text[i]) || text[i] == '0' || isdigit((unsigned char)before)
            || before == '.' || before == 'e' || before == 'E' || before == '+'
            || (before == '-' && i > 1 && (text[i - 2] == 'e' || text[i - 2] == 'E')))
            continue;
        unsigned long long value = 0;
        for (size_t k = i; k < text.size() && isdigit((unsigned char)text[k]); k++) {
            if (value == 0 && k > i)
                return true;
            value = value * 10 + (unsigned long long)(text[k] - '0');
        }
    }
    return false;
}

// Real lists of the shape the game's own and packs' have.
const std::vector<std::string> reallists = {
    "{\n  \"ambient.cave\": {\n    \"sounds\": [\n      \"ambient/cave/cave1\",\n"
    "      {\"name\": \"ambient/cave/cave2\", \"volume\": 0.8}\n    ],\n"
    "    \"subtitle\": \"subtitles.ambient.cave\"\n  },\n  \"block.bell.use\": {\n"
    "    \"sounds\": [\n      \"block/bell/bell_use01\"\n    ]\n  }\n}\n",
    "{\n  \"entity.fox.yip\": {\n    \"category\": \"neutral\",\n    \"replace\": true,\n"
    "    \"subtitle\": \"subtitles.entity.fox.yip\",\n    \"sounds\": [\n"
    "      {\"name\": \"mypack:mob/fox/yip1\", \"volume\": 0.9, \"pitch\": 1.2, \"weight\": 2},\n"
    "      {\"name\": \"mob/fox/yip2\", \"stream\": false, \"preload\": true, \"attenuation_distance\": 24},\n"
    "      {\"name\": \"entity.fox.ambient\", \"type\": \"event\"}\n    ]\n  },\n"
    "  \"music.menu\": {\"sounds\": [{\"name\": \"music/menu/menu1\", \"stream\": true, \"volume\": 0.25}]},\n"
    "  \"ui.click\": {\"sounds\": [\"random/click\"], \"subtitle\": \"Click\"}\n}\n",
    "{\r\n\t\"custom.door\": {\r\n\t\t\"sounds\": [\"mypack:door/open\", \"mypack:door/close\"]\r\n\t},\r\n"
    "\t\"custom.bell\": {\"sounds\": [{\"name\": \"mypack:bell\", \"weight\": 10}]}\r\n}\r\n",
};

// The lists of the fuzz target's seeds, each after its first line.
std::vector<std::string> seedlists()
{
    std::vector<std::string> found;
    for (const char *name : {"plain", "problems", "crlf", "escapes-crlf", "ogg-name", "utf8-name",
                             "braces-in-strings", "name-as-key", "game-reader", "long-number"}) {
        std::string seed = readall(std::string(SEEDS) + "/" + name);
        size_t end = seed.find('\n');
        if (end != std::string::npos && end + 1 < seed.size() && seed[end + 1] == '{')
            found.push_back(seed.substr(end + 1));
    }
    return found;
}

// The offsets of the words, numbers and strings of a list, roughly: where
// a mutation is most telling.
std::vector<size_t> tokens(const std::string &t)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < t.size(); i++)
        if (t[i] == '"' || t[i] == ':' || t[i] == ',' || isdigit((unsigned char)t[i])
            || t[i] == 't' || t[i] == 'f' || t[i] == 'n')
            at.push_back(i);
    return at;
}

// The top-level members of a list, as the offsets of each key's opening
// quote and of the end of its value (the comma or brace after it), found by
// counting brackets outside strings.
std::vector<std::pair<size_t, size_t>> members(const std::string &t)
{
    std::vector<std::pair<size_t, size_t>> found;
    int depth = 0;
    size_t key = std::string::npos;
    for (size_t i = 0; i < t.size(); i++) {
        char c = t[i];
        if (c == '"') {
            if (depth == 1 && key == std::string::npos)
                key = i;
            for (i++; i < t.size() && t[i] != '"'; i++)
                i += t[i] == '\\';
        } else if (c == '{' || c == '[')
            depth++;
        else if (c == '}' || c == ']' || c == ',') {
            if (depth == 1 && key != std::string::npos) {
                found.push_back({key, i});
                key = std::string::npos;
            }
            depth -= c != ',';
        }
    }
    return found;
}

// A top-level member changed: its value null (in any letter case), its key
// with a capital, or the member again after the last, with null or as it is.
std::string mutatemember(std::mt19937 &rng, std::string t)
{
    std::vector<std::pair<size_t, size_t>> all = members(t);
    if (all.empty())
        return t;
    auto [key, end] = all[rng() % all.size()];
    size_t colon = t.find(':', key + 1);
    if (colon == std::string::npos || colon > end)
        return t;
    switch (rng() % 4) {
    case 0:
        t.replace(colon + 1, end - colon - 1, pick(rng, std::vector<std::string>{" null", " NULL", "nUll"}));
        break;
    case 1:
        if (isalpha((unsigned char)t[key + 1]))
            t[key + 1] = (char)toupper((unsigned char)t[key + 1]);
        else
            t.insert(key + 1, "X");
        break;
    default: {
        std::string member = t.substr(key, end - key);
        if (rng() % 2)
            member = t.substr(key, colon + 1 - key) + " null";
        size_t last = all.back().second;
        t.insert(last, ",\n  " + member);
        if (rng() % 2) // and the first made null
            t.replace(colon + 1, end - colon - 1, " null");
        break;
    }
    }
    return t;
}

// A real list, changed a little where the game's reader and the program's
// could part: words in other letters, null in place of a value, a member
// again, control characters and escapes in strings, long numbers and
// exponents, capitals in keys, and the pieces the scan's own test spoils
// lists with.
std::string mutate(std::mt19937 &rng, std::string t)
{
    int changes = 1 + rng() % 3;
    for (int c = 0; c < changes; c++) {
        std::vector<size_t> at = tokens(t);
        if (at.empty())
            break;
        size_t i = at[rng() % at.size()];
        switch (rng() % 12) {
        case 0: // a word in other letters
            for (size_t k = i; k < t.size() && isalpha((unsigned char)t[k]); k++)
                if (rng() % 2)
                    t[k] = (char)toupper((unsigned char)t[k]);
            break;
        case 1: { // a value replaced by null
            size_t colon = t.find(':', i);
            if (colon == std::string::npos)
                break;
            size_t end = t.find_first_of(",}\n", colon + 1);
            const char *word = rng() % 3 == 0 ? " Null" : " null";
            t.replace(colon + 1, end == std::string::npos ? 0 : end - colon - 1, word);
            break;
        }
        case 2: { // a top-level member again, after another
            size_t open = t.find("\n  \"", 0);
            if (open == std::string::npos)
                open = t.find('"');
            if (open == std::string::npos)
                break;
            size_t end = t.find(",\n", open + 1);
            if (end == std::string::npos)
                break;
            std::string member = t.substr(open, end - open);
            size_t close = t.rfind('}');
            if (close == std::string::npos)
                break;
            std::string value = rng() % 2 ? member : member.substr(0, member.find(':') + 1) + " null";
            t.insert(close, "," + value + "\n");
            break;
        }
        case 3: // a control character inside a string, or out of one
            t.insert(i + (t[i] == '"' ? 1 : 0), std::string(1, "\t\n\r\x01\x1f"[rng() % 5]));
            break;
        case 4: // an escape
            t.insert(i + (t[i] == '"' ? 1 : 0), pick(rng, std::vector<std::string>{"\\'", "\\\n", "\\u0041", "\\x", "\\\r\n"}));
            break;
        case 5: // a long number, or a long exponent
            if (isdigit((unsigned char)t[i]))
                t.insert(i, rng() % 2 ? std::string(1020 + rng() % 8, '3')
                                      : "1e" + std::string(1, "-+"[rng() % 2]) + std::to_string(2147483640 + rng() % 20) + ",\"w\":");
            break;
        case 6: // a capital or a colon in a key
            if (t[i] == '"' && i + 1 < t.size() && isalpha((unsigned char)t[i + 1]))
                t[i + 1] = rng() % 2 ? (char)toupper((unsigned char)t[i + 1]) : ':';
            break;
        case 7: // a weight or a distance with a number of its own
            t.insert(i + 1, pick(rng, std::vector<std::string>{
                "\"weight\": 1e9999999999, ", "\"attenuation_distance\": 2e-2147483649, ",
                "\"weight\": 5E-2147483647, ", "\"weight\": 3, ", "\"attenuation_distance\": 1e2147483647, "}));
            break;
        case 8:
            t.insert(i, pick(rng, mutations));
            break;
        case 9:
            t.erase(i, 1 + rng() % 2);
            break;
        case 10: // a value as an entry
            t.insert(i, pick(rng, values));
            break;
        default: // a sound
            t.insert(i, pick(rng, sounds) + ",");
            break;
        }
    }
    return t;
}

TEST(GameLoad, TheGamesOwnReaderGivesTheVerdictOfTheWarnings)
{
    std::string java = onpath("java");
    if (java.empty() || access(gson.c_str(), R_OK) != 0)
        GTEST_SKIP() << "No Java runtime or no Gson: the test against the game's own reader needs "
                        "Debian's default-jre-headless and libgoogle-gson-java";
    std::mt19937 rng(20261213);
    std::vector<std::string> real = reallists, seeds = seedlists();
    real.insert(real.end(), seeds.begin(), seeds.end());
    real.push_back(readall(SAMPLE));
    std::vector<std::string> lists;
    for (int i = 0; i < 3000; i++)
        lists.push_back("{" + makelist(rng, "bell"));
    for (int i = 0; i < 4000; i++) {
        std::string l = pick(rng, real);
        for (int k = rng() % 3; k > 0; k--)
            l = mutatemember(rng, l);
        lists.push_back(rng() % 3 ? mutate(rng, l) : l);
    }
    for (const std::string &l : real)
        lists.push_back(l);
    // The program's verdicts, where every way of scanning agrees with the
    // model; the lists left out.
    std::vector<std::string> tried, ours;
    int left = 0;
    for (const std::string &l : lists) {
        std::string text = l.substr(1);
        modelanswer want = model(text, "bell", 1);
        if ((want.closed && want.afterline != 0) || want.oddkeys || gsonrefuses(l)) {
            left++;
            continue;
        }
        for (scanway way : ways()) {
            scanin(&scan, way, text, "bell", {});
            ASSERT_TRUE(agrees(scan, want, text)) << wayname(way);
        }
        tried.push_back(l);
        ours.push_back(toolverdict(want));
    }
    std::vector<std::string> game = gameverdicts(tried, java);
    ASSERT_EQ(game.size(), tried.size()) << "the Java program failed";
    int differ = 0;
    std::map<std::string, int> seen;
    for (size_t i = 0; i < tried.size(); i++) {
        seen[game[i].substr(0, 4)]++;
        if (game[i] != ours[i] && ++differ <= 10)
            ADD_FAILURE() << "the game: " << game[i] << ", the warnings: " << ours[i] << ", in "
                          << testing::PrintToString(tried[i].substr(0, 400));
    }
    EXPECT_EQ(differ, 0);
    std::cout << tried.size() << " lists, " << left << " left out; the game loads: "
              << seen["whol"] << " whole, " << seen["none"] << " none, " << seen["upto"]
              << " up to an entry\n";
}

// The entries of a --entries verdict line, after its verdict.
std::vector<std::string> entriesof(const std::string &line)
{
    std::vector<std::string> entries;
    std::stringstream parts(line);
    std::string part;
    std::getline(parts, part, '\t');
    while (std::getline(parts, part, '\t'))
        entries.push_back(part);
    return entries;
}

TEST(GameLoad, TheListsEventsAndDropsWriteLoadWholeWithTheirSounds)
{
    std::string java = onpath("java");
    if (java.empty() || access(gson.c_str(), R_OK) != 0)
        GTEST_SKIP() << "No Java runtime or no Gson: the test against the game's own reader needs "
                        "Debian's default-jre-headless and libgoogle-gson-java";
    std::vector<events::madelist> made = events::madelists();
    std::vector<std::string> lists;
    for (const events::madelist &m : made) {
        lists.push_back(m.before);
        lists.push_back(m.after);
    }
    std::vector<std::string> game = gameverdicts(lists, java, "--entries");
    ASSERT_EQ(game.size(), lists.size()) << "the Java program failed";
    for (size_t i = 0; i < made.size(); i++) {
        const events::madelist &m = made[i];
        SCOPED_TRACE(m.label);
        const std::string &before = game[2 * i], &after = game[2 * i + 1];
        ASSERT_EQ(before.substr(0, 5), "whole") << before;
        ASSERT_EQ(after.substr(0, 5), "whole") << after;
        // The program's own verdict on the list it wrote.
        EXPECT_EQ(toolverdict(model(m.after.substr(1), "bell", 1)), "whole");
        // The entries before, each changed one in its place, the new ones
        // in front of them all.
        std::vector<std::string> want = entriesof(before), head;
        for (const std::string &entry : m.gets) {
            std::string key = entry.substr(0, entry.find(' '));
            bool found = false;
            for (std::string &had : want)
                if (had.substr(0, had.find(' ')) == key) {
                    had = entry;
                    found = true;
                }
            if (!found)
                head.push_back(entry);
        }
        want.insert(want.begin(), head.begin(), head.end());
        EXPECT_EQ(entriesof(after), want);
    }
}

} // namespace
