// Power cuts during an insertion, on a file system that orders nothing (as
// FAT or exFAT on a USB stick). The file operations of real insertions by the
// built program are read off strace, written bytes included. At every point
// between two of them, every state of the disk that a power cut there could
// leave is built under this model:
//  - for each file, the operations since its last fsync (writes and
//    truncations) are each kept or lost independently, and those kept are
//    applied in their order; bytes inside the file's size that no kept write
//    reached read as NUL bytes;
//  - the folder's operations (create, rename, unlink) since its last fsync
//    are likewise each kept or lost, those kept applied in their order;
//  - an fsync that returned made everything before it on that file (or on
//    the folder) durable, and everything that stood before the run is.
// Each state is laid out in a scratch folder and the program is run on it
// once more. The list must be the old one or the new one, byte for byte (the
// new one less white space at its end does not count as new), and then takes
// the next name as any list does; or the run refuses it as cut and changes
// nothing, and what stood before the brace, "{" and sounds.backup give the old
// list exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

#include "layout.h"
#include "run.h"

namespace {

using namespace says;

// The start of the message for text after the object, before its line.
const std::string textafterstart = "sounds.json has text after the } that closes it (line ";

// The console text of a run that had one outcome and then ran out of input.
std::string says(const std::string &said)
{
    return prompt + said + prompt + "\n";
}

// One operation on a file or on the folder, as the trace shows it.
struct step {
    enum kind { write, truncate, sync, create, rename, unlink } what;
    int file;             // the file it is on (for a create, the new one);
                          // -1 for a flush of the folder
    long long at = 0;     // where a write starts; the size a truncation leaves
    std::string bytes;    // what a write wrote
    std::string from, to; // the names a rename takes and gives; the name a
                          // create gives (to) or an unlink takes (from)
};

// One system call of a strace log line: its name, its arguments as printed
// (strings decoded), and what it returned.
struct sysline {
    std::string name;
    std::vector<std::string> args;
    bool cut = false; // a string was shown cut short
    long long ret = -1;
};

// Decodes the C string that starts at line[i] (its opening quote), as strace
// prints it; leaves i after its closing quote.
std::string unquote(const std::string &line, size_t &i)
{
    std::string out;
    for (i++; i < line.size() && line[i] != '"'; i++) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        char c = line[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'v': out += '\v'; break;
        case 'f': out += '\f'; break;
        case 'x':
            out += (char)std::stoi(line.substr(i + 1, 2), nullptr, 16);
            i += 2;
            break;
        default:
            if (c >= '0' && c <= '7') {
                int v = 0, n = 0;
                for (; n < 3 && line[i] >= '0' && line[i] <= '7'; n++)
                    v = v * 8 + (line[i++] - '0');
                i--;
                out += (char)v;
            } else
                out += c; // \" and \\ .
        }
    }
    i++;
    return out;
}

// Reads one line of a strace log; false for a line that is no system call.
bool parse(const std::string &line, sysline *call)
{
    size_t open = line.find('(');
    if (open == std::string::npos || line.compare(0, 3, "---") == 0
        || line.compare(0, 3, "+++") == 0)
        return false;
    *call = {};
    call->name = line.substr(0, open);
    std::string arg;
    int depth = 0;
    size_t i = open + 1;
    while (i < line.size()) {
        char c = line[i];
        if (c == '"') {
            std::string text = unquote(line, i);
            if (depth == 0)
                arg += text;
            if (line.compare(i, 3, "...") == 0) {
                call->cut = true;
                i += 3;
            }
            continue;
        }
        if (depth == 0 && (c == ',' || c == ')')) {
            call->args.push_back(arg);
            arg.clear();
            i += c == ',' ? 2 : 1;
            if (c == ')')
                break;
            continue;
        }
        depth += c == '[' || c == '{' || c == '(' || c == '<';
        depth -= c == ']' || c == '}' || c == ')' || c == '>';
        arg += c;
        i++;
    }
    size_t equals = line.find("= ", i);
    if (equals == std::string::npos)
        return false;
    call->ret = std::strtoll(line.c_str() + equals + 2, nullptr, 10);
    return true;
}

// The file operations of one run of the program, from its strace log: from
// its own start (the last execve), each write, truncation and fsync of a
// file in the folder and each create, rename, unlink and fsync of the
// folder. names holds the folder's entries (name to file) before the run;
// *files counts the files, and each file created gets the next number.
std::vector<step> steps(const std::string &log, std::map<std::string, int> names, int *files)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 7, "execve(") == 0 && line.find(") = 0") != std::string::npos)
            lines.clear();
        else
            lines.push_back(line);
    std::vector<step> out;
    std::map<long long, int> fdfile; // descriptor to file, -1 for the folder
    std::map<long long, long long> position;
    for (const std::string &line : lines) {
        sysline c;
        if (!parse(line, &c) || c.ret < 0)
            continue;
        long long fd = c.args.empty() ? -1 : std::atoll(c.args[0].c_str());
        bool known = fdfile.count(fd) != 0;
        if (c.name == "openat" || c.name == "open") {
            int first = c.name == "openat" ? 1 : 0;
            const std::string &name = c.args.at(first);
            const std::string &flags = c.args.at(first + 1);
            if (flags.find("O_TRUNC") != std::string::npos
                || flags.find("O_APPEND") != std::string::npos)
                throw std::runtime_error("not modelled: " + line);
            const std::string through = "/proc/self/fd/";
            if (flags.find("O_DIRECTORY") != std::string::npos && name == ".")
                fdfile[c.ret] = -1;
            else if (name.compare(0, through.size(), through) == 0
                     && fdfile.count(std::atoll(name.c_str() + through.size())) != 0)
                fdfile[c.ret] = fdfile[std::atoll(name.c_str() + through.size())];
            else if (names.count(name) != 0)
                fdfile[c.ret] = names[name];
            else if (flags.find("O_CREAT") != std::string::npos) {
                int file = (*files)++;
                names[name] = file;
                fdfile[c.ret] = file;
                out.push_back({step::create, file, 0, "", "", name});
            } else
                fdfile.erase(c.ret);
            position[c.ret] = 0;
        } else if (c.name == "close") {
            fdfile.erase(fd);
        } else if (c.name == "read") {
            position[fd] += c.ret;
        } else if (c.name == "lseek") {
            position[fd] = c.ret;
        } else if ((c.name == "write" || c.name == "pwrite64") && known) {
            if (fdfile[fd] < 0 || c.args.at(1).size() < (size_t)c.ret)
                throw std::runtime_error("written bytes not all shown: " + line.substr(0, 200));
            long long at = c.name == "write" ? position[fd] : std::atoll(c.args.at(3).c_str());
            if (c.ret > 0)
                out.push_back({step::write, fdfile[fd], at, c.args[1].substr(0, c.ret), "", ""});
            if (c.name == "write")
                position[fd] += c.ret;
        } else if (c.name == "ftruncate" && known) {
            out.push_back({step::truncate, fdfile[fd], std::atoll(c.args.at(1).c_str()), "", "", ""});
        } else if ((c.name == "fsync" || c.name == "fdatasync") && known) {
            out.push_back({step::sync, fdfile[fd], 0, "", "", ""});
        } else if (c.name == "rename" || c.name == "renameat" || c.name == "renameat2") {
            std::string from = c.args.at(c.name == "rename" ? 0 : 1);
            std::string to = c.args.at(c.name == "rename" ? 1 : 3);
            int file = names.at(from);
            out.push_back({step::rename, file, 0, "", from, to});
            names.erase(from);
            names[to] = file;
        } else if (c.name == "unlink" || c.name == "unlinkat") {
            std::string name = c.args.at(c.name == "unlink" ? 0 : 1);
            out.push_back({step::unlink, names.at(name), 0, "", name, ""});
            names.erase(name);
        } else if (c.name == "writev" || c.name == "pwritev" || c.name == "truncate"
                   || c.name == "creat" || c.name == "openat2") {
            throw std::runtime_error("not modelled: " + line.substr(0, 200));
        }
    }
    return out;
}

// What the disk holds for good, and what happened since each last fsync.
struct disk {
    std::map<std::string, int> names;      // the folder's durable entries
    std::vector<int> namesteps;            // its operations since its fsync
    std::vector<std::string> text;         // each file's durable text
    std::vector<std::vector<int>> pending; // each file's operations since its fsync
};

// Applies a write or truncation to a file's text.
void apply(std::string &text, const step &s)
{
    if (s.what == step::truncate) {
        text.resize(s.at, '\0');
        return;
    }
    if ((long long)text.size() < s.at + (long long)s.bytes.size())
        text.resize(s.at + s.bytes.size(), '\0');
    text.replace(s.at, s.bytes.size(), s.bytes);
}

// Applies a create, rename or unlink to the folder's entries.
void apply(std::map<std::string, int> &names, const step &s)
{
    auto drop = [&](const std::string &name) {
        auto at = names.find(name);
        if (at != names.end() && at->second == s.file)
            names.erase(at);
    };
    if (s.what == step::create)
        names[s.to] = s.file;
    else if (s.what == step::rename) {
        drop(s.from);
        names[s.to] = s.file;
    } else
        drop(s.from);
}

// Moves the disk past step s.
void advance(disk &d, const std::vector<step> &all, int s)
{
    const step &st = all[s];
    if (st.what == step::sync && st.file < 0) {
        for (int k : d.namesteps)
            apply(d.names, all[k]);
        d.namesteps.clear();
    } else if (st.what == step::sync) {
        for (int k : d.pending[st.file])
            apply(d.text[st.file], all[k]);
        d.pending[st.file].clear();
    } else if (st.what == step::write || st.what == step::truncate)
        d.pending[st.file].push_back(s);
    else
        d.namesteps.push_back(s);
}

// What is kept of the operations since the last fsyncs, for a message.
std::string keptof(const std::vector<int> &pending, unsigned mask)
{
    std::string out = "{";
    for (size_t k = 0; k < pending.size(); k++)
        if (mask & (1u << k))
            out += (out.size() > 1 ? " " : "") + std::to_string(pending[k]);
    return out + "}";
}

// The most operations on one file, or on the folder, since its last fsync
// that the states are built for: 2 to this power ways to keep them.
const size_t unflushedmax = 12;

// Calls see with every state a power cut could leave on the disk d: the
// files by name, and which of the operations since the last fsyncs it kept.
// False, with nothing seen, where too many operations await an fsync.
bool states(const disk &d, const std::vector<step> &all,
            const std::function<void(const std::map<std::string, std::string> &,
                                     const std::string &)> &see)
{
    if (d.namesteps.size() > unflushedmax)
        return false;
    for (const std::vector<int> &pending : d.pending)
        if (pending.size() > unflushedmax)
            return false;
    for (unsigned folder = 0; folder < (1u << d.namesteps.size()); folder++) {
        std::map<std::string, int> names = d.names;
        for (size_t k = 0; k < d.namesteps.size(); k++)
            if (folder & (1u << k))
                apply(names, all[d.namesteps[k]]);
        std::vector<std::pair<std::string, int>> shown(names.begin(), names.end());
        std::map<std::string, std::string> files;
        std::function<void(size_t, std::string)> pick = [&](size_t i, std::string kept) {
            if (i == shown.size()) {
                see(files, "folder " + keptof(d.namesteps, folder) + kept);
                return;
            }
            const std::vector<int> &pending = d.pending[shown[i].second];
            for (unsigned mask = 0; mask < (1u << pending.size()); mask++) {
                std::string text = d.text[shown[i].second];
                for (size_t k = 0; k < pending.size(); k++)
                    if (mask & (1u << k))
                        apply(text, all[pending[k]]);
                files[shown[i].first] = std::move(text);
                pick(i + 1, kept + ", " + shown[i].first + " " + keptof(pending, mask));
            }
        };
        pick(0, "");
    }
    return true;
}

// A sound list after lead whose members are each as long as the entry block
// less its brace, about size bytes in all. New text laid over the old one is
// shifted by just that length, so a mix of the two still reads as a whole
// list, one member short or one twice: the case no reader can tell from a
// good list, which only the order of the writes keeps away.
std::string periodic(const std::string &lead, size_t size)
{
    const size_t period = block("bell").size() - 1;
    std::string text = lead + "{\n";
    for (int i = 0; text.size() < size; i++) {
        char key[16];
        snprintf(key, sizeof key, "k%06d", i);
        std::string head = std::string("  \"") + key + "\": {\"sounds\": [\"" + key;
        std::string tail = "\"]},\n";
        text += head + std::string(period - head.size() - tail.size(), 'x') + tail;
    }
    return text + "  \"last\": {\"sounds\": [\"last\"]}\n}\n";
}

// One recorded insertion.
struct insertion {
    const char *label;
    std::string lead;     // what stands before the list's brace
    size_t size;          // about how long the list is
    bool stale;           // sounds.backup holds an earlier list's text
    bool limited;         // a file-size limit lets the old text fit, the new not
    std::string said;     // its outcome on the console, after the prompt
    std::string input = "bell\n";
    std::vector<std::string> arguments = {}; // in place of the prompt: all it says is said
    int files = 0;        // sound files in a folder sounds beside the list
    // The list the call writes from the old one (the entry bell in front,
    // where null), the stale backup given.
    std::string (*made)(const std::string &old, const std::string &lead,
                        const std::string &backup) = nullptr;
};

// The name of the sound file i of a drop: long, so that the drop's entries
// outgrow what the program holds in memory (64 KiB).
std::string dropname(int i)
{
    char number[16];
    snprintf(number, sizeof number, "%03d", i);
    return "a_sound_whose_name_is_long_enough_to_take_the_drop_past_what_memory_holds_"
         + std::string(number) + "_x";
}

const int dropfiles = 400;

// The list after the drop of dropfiles files: their entries in front, in
// one insertion.
std::string dropped(const std::string &old, const std::string &lead, const std::string &)
{
    std::string text = "{";
    for (int i = 0; i < dropfiles; i++)
        text += (i > 0 ? "," : "") + std::string("\n  \"") + dropname(i)
              + "\": {\n    \"sounds\": [\n       \"" + dropname(i) + "\"\n]\n}";
    return lead + text + "," + old.substr(lead.size() + 1);
}

// The list after k000000+=bell: the sound after the first element of its
// array, on its line, as the array has its elements.
std::string appendedbell(const std::string &old, const std::string &, const std::string &)
{
    size_t end = old.find("\"]");
    return old.substr(0, end + 1) + ", \"bell\"" + old.substr(end + 1);
}

// The list after an undo: {, then the backup's text.
std::string putback(const std::string &, const std::string &lead, const std::string &backup)
{
    return lead + "{" + backup;
}

// What became of the states of one insertion.
struct tally {
    int cuts = 0, combinations = 0, states = 0;
    int old = 0, added = 0, end = 0, nul = 0, after = 0, wrong = 0;
};

// The count in t of the refusal of a cut list that out tells (with any
// warnings after it), or null if it tells none.
int *refusal(const std::string &out, tally &t)
{
    const std::string end = prompt + "\n";
    if (out.size() < prompt.size() + end.size() || out.compare(0, prompt.size(), prompt) != 0
        || out.compare(out.size() - end.size(), end.size(), end) != 0)
        return nullptr;
    std::istringstream said(out.substr(prompt.size(), out.size() - prompt.size() - end.size()));
    std::string first, line;
    std::getline(said, first);
    while (std::getline(said, line))
        if (line.compare(0, 9, "Warning: ") != 0)
            return nullptr;
    first += "\n";
    if (first == badend)
        return &t.end;
    if (first == nulbytes)
        return &t.nul;
    const std::string tail = "). Nothing was added.\n";
    if (first.size() <= textafterstart.size() + tail.size()
        || first.compare(0, textafterstart.size(), textafterstart) != 0
        || first.compare(first.size() - tail.size(), tail.size(), tail) != 0)
        return nullptr;
    for (size_t i = textafterstart.size(); i < first.size() - tail.size(); i++)
        if (first[i] < '0' || first[i] > '9')
            return nullptr;
    return &t.after;
}

// Runs the program on one state in a scratch folder and counts what it did;
// a state it does not handle is counted as wrong and told (the first few).
void examine(const insertion &c, const std::string &old, const std::string &added,
             const std::map<std::string, std::string> &files, const std::string &where,
             tally &t)
{
    scratch folder;
    for (const auto &[name, text] : files)
        writefile(folder.path(name), text);
    const std::string &list = files.at("sounds.json");
    const size_t body = c.lead.size() + 1;
    outcome got = runtool(folder.dir, "horn\n");
    std::string now = readfile(folder.path("sounds.json"));
    std::string why;
    if (list == old || list == added) {
        // A whole list takes the next name as any list does.
        (list == old ? t.old : t.added)++;
        if (got.out != says(done("horn")))
            why = "a whole list was not added to: " + got.out;
        else if (!same(now, c.lead + block("horn") + list.substr(body)))
            why = "the next name went in wrong: " + std::string(same(now, c.lead + block("horn") + list.substr(body)).message());
        else if (readfile(folder.path("sounds.backup")) != list.substr(body))
            why = "the next backup is wrong";
    } else {
        // A cut list is refused, and nothing is changed.
        auto backup = files.find("sounds.backup");
        int *kind = refusal(got.out, t);
        if (kind == nullptr)
            why = "a list neither old nor new (" + std::string(same(list, old).message())
                + ") was not refused as cut: " + got.out;
        else if (now != list)
            why = "the refused list was changed";
        else if (backup == files.end())
            why = "a cut list has no sounds.backup beside it";
        else if (!exists(folder.path("sounds.backup"))
                 || readfile(folder.path("sounds.backup")) != backup->second)
            why = "the refusal changed sounds.backup";
        else if (!same(c.lead + "{" + backup->second, old))
            why = "lead, { and sounds.backup do not give the old list: "
                + std::string(same(c.lead + "{" + backup->second, old).message());
        if (kind != nullptr)
            (*kind)++;
    }
    // Nothing of the call is left in the folder once the next run is done.
    if (why.empty()) {
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(folder.dir, error)) {
            std::string name = entry.path().filename().string();
            if (name != "sounds.json" && name != "sounds.backup")
                why = "left in the folder after the next run: " + name;
        }
    }
    if (why.empty())
        return;
    if (t.wrong++ < 3)
        ADD_FAILURE() << where << ": " << why;
}

// Runs the program in dir on input under strace, its log in log, written
// bytes included. A file-size limit (none for 0) holds for the program alone,
// not for the log: prlimit sets it between the two.
outcome record(const std::string &dir, const std::string &input, size_t limit,
               const std::string &log, runoptions options = {})
{
    const std::string script = log + ".sh";
    writefile(script, "#!/bin/sh\nexec /usr/bin/strace -o '" + log
              + "' -qq -y -x -s 1000000 -e trace=execve,openat,open,creat,openat2,"
                "read,write,pwrite64,writev,pwritev,lseek,ftruncate,truncate,fsync,"
                "fdatasync,rename,renameat,renameat2,unlink,unlinkat,close"
                " /usr/bin/prlimit --fsize=" + std::to_string(limit ? limit : size_t(1) << 30)
              + " '" + toolpath() + "' \"$@\"\n");
    if (chmod(script.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + script + " runnable");
    options.program = script;
    return runtool(dir, input, options);
}

// Tells a step, for a message.
std::string tell(const step &s, const std::vector<std::string> &filenames)
{
    std::string file = s.file < 0 ? "the folder" : filenames.at(s.file);
    switch (s.what) {
    case step::write:
        return "write of " + std::to_string(s.bytes.size()) + " bytes at " + std::to_string(s.at)
             + " to " + file;
    case step::truncate:
        return "ftruncate of " + file + " to " + std::to_string(s.at);
    case step::sync:
        return "fsync of " + file;
    case step::create:
        return "create of " + s.to;
    case step::rename:
        return "rename of " + s.from + " to " + s.to;
    case step::unlink:
        return "unlink of " + s.from;
    }
    return "";
}

TEST(PowerCut, EveryStateLeftIsAWholeListOrACutOneRefusedWithTheOldTextInTheBackup)
{
    if (onwindows())
        GTEST_SKIP() << "traced with strace, native only";
    if (!exists("/usr/bin/strace") || !exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "needs /usr/bin/strace and /usr/bin/prlimit";
    const std::string bom = "\xEF\xBB\xBF";
    // Lists of 1.2 MiB: each file is written in five pieces, four of the
    // program's 256 KiB and a last one of about 176 KiB (never white space
    // alone), the list after a first write of what goes before them.
    const size_t size = 1200 << 10;
    const std::vector<insertion> cases = {
        {"a first insertion, no backup", "", size, false, false, done("bell")},
        {"over a stale backup, a mark and blank lines before the brace", bom + "\n\n", size,
         true, false, done("bell")},
        {"a rewrite cut short by a file-size limit and put back", bom + "\n", size, false,
         true, restored},
        {"a drop of 400 files in one insertion, its entries past what memory holds", "", size,
         false, false, "", "", {"sounds"}, dropfiles, dropped},
        {"sounds added inside the first entry, all the list after them moved", "\n", size,
         false, false, appended("k000000", {"bell"}), "k000000+=bell\n", {}, 0, appendedbell},
        {"an undo, the text put back past what memory holds", "", size, true, false, undone,
         "", {"--undo"}, 0, putback},
    };
    for (const insertion &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string old = periodic(c.lead, c.size);
        // The insertion, traced.
        scratch folder, logs;
        writefile(folder.path("sounds.json"), old);
        std::map<std::string, int> names = {{"sounds.json", 0}};
        std::vector<std::string> texts = {old};
        std::vector<std::string> filenames = {"sounds.json"};
        std::string earlier;
        if (c.stale) {
            // As an earlier call left it, with the list as it was then.
            earlier = periodic("", c.size / 2).substr(1);
            writefile(folder.path("sounds.backup"), earlier);
            names["sounds.backup"] = 1;
            texts.push_back(earlier);
            filenames.push_back("the stale sounds.backup");
        }
        const std::string added = c.made != nullptr ? c.made(old, c.lead, earlier)
                                                    : c.lead + block("bell") + old.substr(c.lead.size() + 1);
        std::string said = c.arguments.empty() ? says(c.said) : c.said;
        if (c.files > 0) {
            // A folder of sound files, dropped: each entry told, then the count.
            std::filesystem::create_directory(folder.path("sounds"));
            const std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
            said = "";
            for (int i = 0; i < c.files; i++) {
                writefile(folder.path("sounds/" + dropname(i) + ".ogg"), mono);
                said += "All done! " + dropname(i) + " is now added into sounds.json\n";
            }
            said += "Remember to refresh your Resource pack to use it.\nsounds: "
                  + std::to_string(c.files) + " added, 0 already in sounds.json, 0 not added.\n";
        }
        const std::string log = logs.path("log");
        runoptions options;
        options.arguments = c.arguments;
        outcome got = record(folder.dir, c.input, c.limited ? old.size() + 10 : 0, log, options);
        ASSERT_EQ(got.out, said);
        ASSERT_TRUE(same(readfile(folder.path("sounds.json")), c.limited ? old : added));
        int files = (int)texts.size();
        std::vector<step> all = steps(readfile(log), names, &files);
        filenames.resize(files);
        for (const step &s : all)
            if (s.what == step::create)
                filenames[s.file] = "the file made as " + s.to;
        // Each file must have been written in several pieces.
        int listwrites = 0, backupwrites = 0;
        for (const step &s : all) {
            listwrites += s.what == step::write && s.file == 0;
            backupwrites += s.what == step::write && s.file >= (int)texts.size();
        }
        ASSERT_GE(listwrites, 4);
        ASSERT_GE(backupwrites, 4);

        disk d = {names, {}, texts, std::vector<std::vector<int>>(files)};
        d.text.resize(files);
        tally t;
        std::set<std::string> seen;
        for (int cut = 0; cut <= (int)all.size(); cut++) {
            t.cuts++;
            std::string at = cut < (int)all.size()
                ? "a cut before step " + std::to_string(cut) + " (" + tell(all[cut], filenames) + ")"
                : "a cut after the last step";
            bool built = states(d, all, [&](const std::map<std::string, std::string> &state,
                                            const std::string &kept) {
                t.combinations++;
                std::string key;
                for (const auto &[name, text] : state)
                    key += name + ":" + std::to_string(std::hash<std::string>()(text)) + ":"
                         + std::to_string(text.size()) + ";";
                if (!seen.insert(key).second)
                    return;
                t.states++;
                examine(c, old, added, state, at + ", kept " + kept, t);
            });
            ASSERT_TRUE(built) << at << ": more than " << unflushedmax
                               << " operations on one file or on the folder await an fsync";
            if (cut < (int)all.size())
                advance(d, all, cut);
        }
        std::cout << c.label << ": " << all.size() << " operations, " << t.combinations
                  << " ways to keep them at " << t.cuts << " cut points, " << t.states
                  << " different states: " << t.old << " the old list, " << t.added
                  << " the new list, refused as cut " << t.end << " not ending with }, "
                  << t.nul << " with NUL bytes, " << t.after << " with text after the object; "
                  << t.wrong << " wrong\n";
        EXPECT_EQ(t.wrong, 0);
        EXPECT_GT(t.old, 0);
        EXPECT_GT(t.end + t.nul, 0);
        if (!c.limited) {
            EXPECT_GT(t.added, 0);
        }
    }
}

} // namespace
