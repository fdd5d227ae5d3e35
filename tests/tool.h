// The fixture of the end-to-end tests: a scratch folder holding a sound list,
// and the runs of the program under test in it, shared by the test files that
// run the built program.
#ifndef TOOL_H
#define TOOL_H

#include <gtest/gtest.h>
#include <sys/stat.h>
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

} // namespace tool

#endif
