// Fuzz target for the list update and its scan: each input becomes a name and
// a sound list in a scratch folder; after addentry the outcome, both files
// and the problems reported must be exactly what the model says (tests/
// model.h, on strings in memory), and every way of scanning the list must
// give the model's answers, however the list is cut in two.
//
// Input: a flags byte, a number byte, the name up to the first line feed,
// then the list. The flags shape the list toward the places where faults
// hide: a byte-order mark and white space before the brace, long lines, NUL
// bytes, an empty object, no last line end, the name as a key.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "layout.h"
#include "model.h"
#include "soundlist.h"

namespace {

const std::string bom = "\xEF\xBB\xBF";

bool blankbyte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void ensure(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "broken: %s\n", what);
        abort();
    }
}

std::string shape(uint8_t flags, uint8_t number, const std::string &name, std::string list)
{
    if (flags & 8) // a long line, after the brace
        list.insert(list.empty() ? 0 : 1, "\n" + std::string(4990 + number % 16, 'x') + "\n");
    if (flags & 64) // the name as a key
        list.insert(list.empty() ? 0 : 1, "\"" + name + "\":");
    if (flags & 128) // an object with no member
        list = std::string(number % 7, ' ') + "\n}" + list.substr(0, number % 3);
    if (flags & 4)
        list = "{" + list;
    if (flags & 2) { // white space in front, up to past what is kept
        std::string run;
        for (int i = 0; i < number * 40; i++)
            run += " \t\r\n"[(i + number) % 4];
        list = run + list;
    }
    if (flags & 1)
        list = bom + list;
    if ((flags & 16) && !list.empty() && list.back() == '\n')
        list.pop_back();
    if ((flags & 32) && !list.empty())
        list[number % list.size()] = '\0';
    return list;
}

// What checkname must make of a name, by the model's rule for it.
namefault faultof(const std::string &rule)
{
    static const struct {
        const char *rule;
        namefault fault;
    } faults[] = {{"", nameok}, {"long", toolong}, {"backslash", backslash},
                  {"chars", badchars}, {"ogg", withogg}, {"folder", badfolder},
                  {"twocolons", twocolons}, {"emptyspace", emptyspace},
                  {"spacechars", spacechars}, {"spacecase", spacecase},
                  {"emptyname", emptyname}, {"dotspace", dotsname}};
    for (const auto &f : faults)
        if (rule == f.rule)
            return f.fault;
    fprintf(stderr, "no fault for the rule %s\n", rule.c_str());
    exit(1);
}

// What addentry must make of name and list, by the model: the outcome, for
// an insertion the two files, and the model's answers for the list after its
// brace, whose lines stand *down further after the call.
addresult expected(const std::string &name, const std::string &list, std::string *newlist,
                   std::string *backup, modelanswer *answer, long long *down)
{
    std::string rule = namerule(name);
    if (rule != "")
        return badname;
    // NAME of a name typed NS:NAME is the key, the name as typed its sound.
    const std::string key = name.substr(name.find(':') + 1);
    // Before the brace: a mark, then at most 5000 white-space characters.
    size_t mark = 0;
    while (mark < 3 && mark < list.size() && list[mark] == bom[mark])
        mark++;
    // Nothing, or a mark and white space alone, with no sounds.backup beside
    // it (the folder has none): a list never begun. The start of a mark is
    // one cut.
    if (list.empty())
        return emptylist;
    if (mark == list.size() && mark < 3)
        return badend;
    if (mark > 0 && mark < 3)
        return badstart;
    size_t at = mark;
    while (at < list.size() && blankbyte(list[at]))
        at++;
    if (at == list.size())
        return emptylist;
    if (list[at] == '\0')
        return nulbytes;
    if (list[at] != '{' || at - mark > 5000)
        return badstart;
    // A line ends at a line feed, a CR LF or a CR alone.
    long long firstline = 1;
    for (size_t i = 0; i < at; i++)
        firstline += list[i] == '\r' || (list[i] == '\n' && (i == 0 || list[i - 1] != '\r'));
    *backup = list.substr(at + 1);
    *answer = model(*backup, key, firstline);
    if (answer->nul)
        return nulbytes;
    if (!answer->closed)
        return badend;
    if (answer->afterline != 0)
        return textafter;
    if (answer->present)
        return present;
    // The entry takes the line ends of the list's first line.
    size_t end = list.find_first_of("\r\n");
    std::string entry = block(key, !answer->empty, key == name ? "" : name);
    if (end != std::string::npos && list[end] == '\r')
        entry = withends(entry, end + 1 < list.size() && list[end + 1] == '\n' ? "\r\n" : "\r");
    *newlist = list.substr(0, at) + entry + *backup;
    *down = 5;
    return added;
}

// Tells whether a scan's problems are the model's, with their lines down
// further: the count always, and the first ones, which past so many entries
// given as null and taken back may be fewer.
bool sameproblems(int count, int kept, const problem *shown, const modelanswer &want,
                  long long down)
{
    if (count != (int)want.problems.size())
        return false;
    // Those of single sounds (names ending with .ogg) are shown after all others.
    std::vector<modelproblem> order = want.problems;
    std::stable_partition(order.begin(), order.end(),
                          [](const modelproblem &p) { return p.kind != oggname; });
    int compared = count < problemsshown ? count : problemsshown;
    // Past so many entries taken back, those kept of the first group may be
    // fewer than it holds, and those of the second stand after them.
    if (want.takenback > problemskept - problemsshown)
        compared = 0;
    else if (kept < compared)
        return false;
    for (int i = 0; i < compared; i++) {
        const modelproblem &m = order[i];
        if (shown[i].kind != m.kind || shown[i].line != m.line + down
            || std::string(shown[i].text, shown[i].length) != m.text || shown[i].cut != m.cut)
            return false;
    }
    return true;
}

// Every way of scanning text, cut in two at the byte cut, gives the model's
// answers.
void checkways(const std::string &text, const std::string &name, size_t cut,
               const modelanswer &want, long long firstline, const char *ns = "")
{
    static listscan s;
    cut = text.empty() ? 0 : cut % text.size();
    for (scanway way : {plainway, sse2way, sse2plusway, avx2way}) {
        scanstart(&s, name.data(), (int)name.size(), ns, firstline);
        scanwith(&s, way, text.data(), cut);
        scanwith(&s, way, text.data() + cut, text.size() - cut);
        ensure(s.length == (long long)text.size() && s.empty == want.empty
              && s.closed == want.closed && s.afterline == want.afterline
              && s.nul == want.nul && s.present == want.present
              && s.presentplays == want.presentplays, "a scan's answers");
        ensure(sameproblems(s.problems, s.inshown, s.shown, want, 0), "the problems a scan found");
    }
}

bool readall(const char *path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

std::string scratchdir;

// Removes the scratch folder and what is in it, at exit.
void removescratch()
{
    remove((scratchdir + "/sounds.json").c_str());
    remove((scratchdir + "/sounds.backup").c_str());
    rmdir(scratchdir.c_str());
}

// Steps into a scratch folder of its own (into, true) or back to where the
// fuzzer started (false): libFuzzer reads its corpus folders by the names
// it was given, from there.
void enterscratch(bool into)
{
    static int home = -1, scratch = -1;
    if (scratch < 0) {
        const char *tmp = getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/addsound-fuzz-XXXXXX";
        home = open(".", O_RDONLY | O_DIRECTORY);
        if (home < 0 || mkdtemp(&dir[0]) == nullptr
            || (scratch = open(dir.c_str(), O_RDONLY | O_DIRECTORY)) < 0) {
            perror("scratch folder");
            exit(1);
        }
        scratchdir = dir;
        atexit(removescratch);
    }
    if (fchdir(into ? scratch : home) != 0) {
        perror("changing folder");
        exit(1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    std::string rest(reinterpret_cast<const char *>(data) + 2, size - 2);
    size_t end = rest.find('\n');
    if (end == std::string::npos || end > 200)
        return 0;
    std::string name = rest.substr(0, end);
    name = name.substr(0, name.find('\0')); // addentry sees a C string
    std::string list = shape(data[0], data[1], name, rest.substr(end + 1));

    enterscratch(true);
    {
        std::ofstream out("sounds.json", std::ios::binary | std::ios::trunc);
        out << list;
        ensure(bool(out.flush()), "writing the list");
    }
    remove("sounds.backup");

    std::string wantlist, wantbackup;
    modelanswer answer;
    long long down = 0;
    addresult want = expected(name, list, &wantlist, &wantbackup, &answer, &down);
    int length = (int)std::min(name.size(), (size_t)namemax + 1);
    ensure(checkname(name.c_str(), length) == faultof(namerule(name)), "the name's check");
    listreport report;
    addresult got = addentry(name.c_str(), &report);
    if (got != want)
        fprintf(stderr, "addentry gave %d, the model says %d\n", (int)got, (int)want);
    ensure(got == want, "the result");

    std::string nowlist, nowbackup;
    ensure(readall("sounds.json", &nowlist), "reading the list");
    bool hasbackup = readall("sounds.backup", &nowbackup);
    if (want == added) {
        ensure(nowlist == wantlist, "the list after an insertion");
        ensure(hasbackup && nowbackup == wantbackup, "the backup after an insertion");
    } else {
        ensure(nowlist == list, "the list after a refusal");
        ensure(!hasbackup, "no backup after a refusal");
    }
    ensure(access("sounds.backup.new", F_OK) != 0, "no new backup left");
    // What the user is told about the list: the model's problems after a
    // list that was read, none after a refusal before that.
    ensure(sameproblems(report.problems, report.kept, report.shown, answer, down),
          "the problems reported");
    if (want == textafter)
        ensure(report.afterline == answer.afterline, "the line of the text after the object");
    enterscratch(false);

    // The scan alone, all its ways, on the text after the first brace and
    // on the raw input, cut in two at a byte the input chooses.
    size_t brace = list.find('{');
    std::string text = brace == std::string::npos ? list : list.substr(brace + 1);
    // With a namespace, as where the list stands in a pack's own folder.
    const char *ns = data[1] % 2 ? "mypack" : "";
    checkways(text, name, data[1] * 257u + size, model(text, name, 1, ns), 1, ns);
    return 0;
}
