// What addsound must find in a sound list, worked out on the whole text in
// memory, independently of the program's scan: a brace count for the
// structure, a recursive-descent JSON reader for the grammar, and the game's
// rules for keys and sound names. The tests and the fuzz target compare the
// scan's answers with these.
#ifndef MODEL_H
#define MODEL_H

#include <string>
#include <vector>

struct modelproblem {
    int kind;          // as problemkind: 0 twice, 1 badtext, 2 badsyntax
    long long line;
    std::string text;  // at most 100 bytes, escapes decoded
    bool cut;
    bool operator==(const modelproblem &o) const
    {
        return kind == o.kind && line == o.line && text == o.text && cut == o.cut;
    }
};

struct modelanswer {
    bool empty = false;
    bool closed = false;
    long long afterline = 0;
    bool nul = false;
    bool ctrlz = false;
    bool present = false;
    std::vector<modelproblem> problems; // all of them, in order
};

// The answers for text, the list after its opening brace, which stands on
// line firstline, and name, the name about to be added.
modelanswer model(const std::string &text, const std::string &name, long long firstline);

// Tells whether the game can load the name given at the prompt, and why
// not: "" if it can, else one of "long", "backslash", "chars", "ogg",
// "folder".
std::string namerule(const std::string &name);

#endif
