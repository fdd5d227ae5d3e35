// What addsound must find in a sound list, worked out on the whole text in
// memory, independently of the program's scan: a brace count for the
// structure, a recursive-descent JSON reader for the grammar, and the game's
// rules for keys, sound names and the kinds of values it reads. The tests and the fuzz target compare the
// scan's answers with these.
#ifndef MODEL_H
#define MODEL_H

#include <string>
#include <vector>

struct modelproblem {
    int kind;          // as problemkind: 0 twice, 1 badtext, 2 badsyntax,
                       // 3 notobject, 4 notlist, 5 notsound, 6 noname,
                       // 7 notnumber, 8 notpositive, 9 smallweight,
                       // 10 notbool, 11 nottext, 12 badtype, 13 oggname
    long long line;
    std::string text;  // at most 100 bytes, escapes decoded
    bool cut;
    long long order = 0; // the order it was found in, a problem of a field
                         // where it was held (not compared)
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
    int presentplays = 0; // 0 none, 1 the list's own namespace, 2 the game's
    std::vector<modelproblem> problems; // all of them, in order
};

// The answers for text, the list after its opening brace, which stands on
// line firstline, name, the name about to be added, and ns, the list's
// namespace ("" where none is known).
modelanswer model(const std::string &text, const std::string &name, long long firstline,
                  const std::string &ns = "");

// Tells whether the game can load the name given at the prompt, and why
// not: "" if it can, else one of "long", "backslash", "chars", "ogg",
// "folder", or for one typed NS:NAME "twocolons", "emptyspace",
// "spacechars", "spacecase", "emptyname".
std::string namerule(const std::string &typed);

#endif
