// The fixture of the end-to-end tests: a scratch folder holding a sound list,
// and the runs of the program under test in it, shared by the test files that
// run the built program.
#ifndef TOOL_H
#define TOOL_H

#include <gtest/gtest.h>
#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "layout.h"
#include "run.h"

namespace tool {

using namespace says;

// The console text of a run that had one outcome per word and then ran out
// of input.
inline std::string session(const std::vector<std::string> &outcomes)
{
    std::string text;
    for (const std::string &said : outcomes)
        text += prompt + said;
    return lineends(text + prompt + "\n");
}

// A member whose line, with its line end, is length characters long.
inline std::string longmember(size_t length)
{
    std::string head = "  \"long\": {\"sounds\": [\"";
    std::string tail = "\"]},\n";
    return head + std::string(length - head.size() - tail.size(), 'x') + tail;
}

// Another program's edit of a list while the tool runs: once the list at
// path holds after (the first name's entry) and is written whole (its
// first byte is a NUL byte while it is written), member is added at its
// end.
struct laterentry {
    std::string path;
    std::string after;
    std::string member;
};

// Tells whether no lock stands on the file at path in /proc/locks: a call
// of the program that holds it is over (it takes the list's stamp for the
// next call before it lets the lock go).
inline bool unlocked(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return true;
    char file[64];
    snprintf(file, sizeof file, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
             (unsigned long long)st.st_ino);
    return readfile("/proc/locks").find(file) == std::string::npos;
}

// For runtool: makes the edit of the laterentry at arg, once the call that
// wrote after is over.
inline void addslater(int, void *arg)
{
    const laterentry &e = *static_cast<const laterentry *>(arg);
    std::string text = readfile(e.path);
    for (int i = 0; i < 1000 && (text.find(e.after) == std::string::npos || text[0] == '\0'
                                 || !unlocked(e.path)); i++) {
        usleep(10000);
        text = readfile(e.path);
    }
    size_t at = text.rfind('}');
    while (at > 0 && (text[at - 1] == '\n' || text[at - 1] == '\r'))
        at--;
    writefile(e.path, text.substr(0, at) + ",\n  " + e.member + text.substr(at));
}

inline const std::string member = "  \"a\": {\"sounds\": [\"a\"]}\n";

// Runs the program as nobody: a copy of it that anybody may run, in dir.
inline void asnobody(const std::string &dir, runoptions *options)
{
    options->unprivileged = true;
    options->program = dir + "/addsound";
    writefile(options->program, readfile(toolpath()));
    ASSERT_EQ(chmod(options->program.c_str(), 0755), 0);
}

// A scratch folder holding a sound list.
class Tool : public ::testing::Test {
protected:
    scratch folder;
    std::string list() { return readfile(folder.path("sounds.json")); }
    std::string backup() { return readfile(folder.path("sounds.backup")); }
    bool hasbackup() { return exists(folder.path("sounds.backup")); }
    void putlist(const std::string &text) { writefile(folder.path("sounds.json"), text); }
    outcome run(const std::string &input, const runoptions &options = {})
    {
        return runtool(folder.dir, input, options);
    }
    // Runs input against a list that must come out of it unchanged.
    void expectunchanged(const std::string &text, const std::string &input,
                         const std::string &console)
    {
        putlist(text);
        outcome got = run(input);
        EXPECT_EQ(got.out, console);
        EXPECT_EQ(got.status, 2);
        EXPECT_TRUE(same(list(), text));
        EXPECT_FALSE(hasbackup());
    }
};

// What the list's warnings look like: a list of two entries with lines
// between them, from its line 3 on, that takes the name bell, with LF and
// with CR LF line ends. The entry goes in, and warnings follow its message.
struct warned {
    const char *label;
    std::string lines;    // stand on lines 3 and on of the list
    std::string warnings; // after an insertion, its lines 8 and on
};

inline const std::string warnedhead = "{\n  \"a\": {\"sounds\": [\"a\"]},\n";

inline void expectwarned(const std::vector<warned> &cases)
{
    const std::string &head = warnedhead;
    const std::string tail = "  \"z\": {\"sounds\": [\"z\"]}\n}\n";
    for (const std::string &ends : {std::string("\n"), std::string("\r\n")}) {
        for (const warned &c : cases) {
            SCOPED_TRACE(std::string(c.label) + (ends == "\n" ? ", LF" : ", CR LF"));
            std::string old = head + c.lines + tail;
            if (ends != "\n") {
                std::string crlf;
                for (char b : old)
                    crlf += b == '\n' ? ends : std::string(1, b);
                old = crlf;
            }
            scratch folder;
            writefile(folder.path("sounds.json"), old);
            outcome got = runtool(folder.dir, "bell\n");
            EXPECT_EQ(got.out, session({done("bell") + c.warnings}));
            // The entry takes the line ends of the list's first line.
            const std::string entry = ends == "\n" ? block("bell") : crlf(block("bell"));
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")),
                             lineends(entry + old.substr(1))));
        }
    }
}

} // namespace tool

#endif
