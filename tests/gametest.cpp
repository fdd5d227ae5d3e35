// End-to-end tests of what the game makes of the entries of a sound list: a
// value of a kind it refuses the whole file for, a key or a null entry it
// stops loading at, and a sound name that plays nothing, are each pointed
// out by line after the insertion; what the game takes silently, as its own
// reader reads the JSON, is left so. The same cases run against the Windows build
// under Wine.
#include <gtest/gtest.h>

#include "layout.h"
#include "run.h"
#include "tool.h"

namespace {

using namespace says;
using namespace tool;

const std::string number = "must be a number", positive = "must be more than 0",
                  one = "must be 1 or more", truth = "must be true or false",
                  quoted = "must be text in quotes", kind = "must be \"file\" or \"event\"";

TEST_F(Tool, ValuesOfAKindTheGameRefusesArePointedOutByLine)
{
    const std::vector<warned> cases = {
        // An entry that is not an object.
        {"an entry that is a string", "  \"k\": \"x\",\n", notobject("k", 8)},
        {"an entry that is a number", "  \"k\":\n    1,\n", notobject("k", 9)},
        {"an entry that is true", "  \"k\": true,\n", notobject("k", 8)},
        {"an entry that is false", "  \"k\": false,\n", notobject("k", 8)},
        {"an entry that is null", "  \"k\": null,\n", nullentry("k", 8)},
        {"an entry that is an array", "  \"k\": [\"x\"],\n", notobject("k", 8)},
        // "sounds" that is not an array.
        {"sounds as a string", "  \"k\": {\"sounds\": \"a\"},\n", notlist(8)},
        {"sounds as null", "  \"k\": {\"sounds\": null},\n", notlist(8)},
        {"sounds as an object, lower down", "  \"k\": {\n    \"sounds\":\n      {}},\n", notlist(10)},
        // A sound that is neither a name nor an object.
        {"a number as a sound", "  \"k\": {\"sounds\": [42]},\n", notsound(8)},
        {"null as a sound", "  \"k\": {\"sounds\": [\"b\",\n    null]},\n", notsound(9)},
        {"an array as a sound", "  \"k\": {\"sounds\": [[\"b\"]]},\n", notsound(8)},
        {"true as a sound", "  \"k\": {\"sounds\": [true]},\n", notsound(8)},
        // A sound object without "name", counted where it closes.
        {"a sound without a name", "  \"k\": {\"sounds\": [\n    {\"volume\": 0.5}]},\n", noname(9)},
        {"a sound without a name, a problem inside",
         "  \"k\": {\"sounds\": [{\n    \"volume\": 0\n  }]},\n",
         badfield("volume", 9, positive) + noname(8)},
        // Numbers.
        {"volume in quotes", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"volume\": \"1\"}]},\n",
         badfield("volume", 8, number)},
        {"pitch as true", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"pitch\": true}]},\n",
         badfield("pitch", 8, number)},
        {"weight as null", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": null}]},\n",
         badfield("weight", 8, number)},
        {"attenuation_distance in quotes",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"attenuation_distance\": \"8\"}]},\n",
         badfield("attenuation_distance", 8, number)},
        {"volume 0", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"volume\": 0}]},\n",
         badfield("volume", 8, positive)},
        {"pitch below 0", "  \"k\": {\"sounds\": [{\"name\": \"b\",\n    \"pitch\": -1}]},\n",
         badfield("pitch", 9, positive)},
        {"volume 0 as a float", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"volume\": 1e-50}]},\n",
         badfield("volume", 8, positive)},
        {"pitch minus 0", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"pitch\": -0.0}]},\n",
         badfield("pitch", 8, positive)},
        {"weight 0.5", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 0.5}]},\n",
         badfield("weight", 8, one)},
        {"weight below 0", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": -3}]},\n",
         badfield("weight", 8, one)},
        {"weight 0.99e0", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 0.99e0}]},\n",
         badfield("weight", 8, one)},
        // "weight" as a 32-bit int: the low 32 bits of the integer part.
        {"weight 2^32", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 4294967296}]},\n",
         badfield("weight", 8, one)},
        {"weight 2^31", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 2147483648}]},\n",
         badfield("weight", 8, one)},
        {"weight 1e400", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 1e400}]},\n",
         badfield("weight", 8, one)},
        {"weight 2^32 by its exponent",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 42949672.9699e2}]},\n",
         badfield("weight", 8, one)},
        {"weight 2^32 + 1, 2^31 - 1, 1 - 2^32 and 2^32 + 1 by its exponent",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 4294967297, \"weight\": 2147483647,\n"
         "    \"weight\": -4294967295, \"weight\": 0.42949672975e10}]},\n",
         ""},
        // True or false.
        {"replace as an array", "  \"k\": {\"sounds\": [], \"replace\": []},\n",
         badfield("replace", 8, truth)},
        {"stream as an object", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"stream\": {}}]},\n",
         badfield("stream", 8, truth)},
        {"preload as null", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"preload\": null}]},\n",
         badfield("preload", 8, truth)},
        // Text in quotes.
        {"subtitle as null", "  \"k\": {\"subtitle\": null},\n", badfield("subtitle", 8, quoted)},
        {"a name as an array, not also no name", "  \"k\": {\"sounds\": [{\"name\": [\"b\"]}]},\n",
         badfield("name", 8, quoted)},
        {"a name as an object", "  \"k\": {\"sounds\": [{\"name\": {}}]},\n",
         badfield("name", 8, quoted)},
        // The type of a sound.
        {"type sound", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"type\": \"sound\"}]},\n",
         badfield("type", 8, kind)},
        {"type as a number", "  \"k\": {\"sounds\": [{\"type\": 1, \"name\": \"b\"}]},\n",
         badfield("type", 8, kind)},
        {"type File", "  \"k\": {\"sounds\": [{\"name\": \"b\",\n    \"type\": \"File\"}]},\n",
         badfield("type", 9, kind)},
        // A sound name that plays nothing.
        {"a name in quotes with .ogg", "  \"k\": {\"sounds\": [\"b/c.ogg\"]},\n", oggname("b/c.ogg", 8)},
        {"a name with .ogg in an object",
         "  \"k\": {\"sounds\": [{\n    \"name\": \"b.ogg\", \"volume\": 0.5}]},\n", oggname("b.ogg", 9)},
        {"a file sound with .ogg, its type after it",
         "  \"k\": {\"sounds\": [{\"name\": \"b.ogg\", \"type\": \"file\"}]},\n", oggname("b.ogg", 8)},
        {"an event sound ending with .ogg",
         "  \"k\": {\"sounds\": [{\"name\": \"b.ogg\", \"type\": \"event\"}]},\n", ""},
        {"the last name counts", "  \"k\": {\"sounds\": [{\"name\": \"b.ogg\", \"name\": \"b\"}]},\n", ""},
        // What the game takes silently.
        {"true and false in other kinds",
         "  \"k\": {\"replace\": \"true\", \"sounds\": [{\"name\": \"b\", \"stream\": 1, \"preload\": \"x\"}]},\n",
         ""},
        {"a subtitle and a name as numbers", "  \"k\": {\"subtitle\": 3, \"sounds\": [{\"name\": 5}]},\n", ""},
        {"an entry without sounds, fields unknown", "  \"k\": {\"category\": [null], \"x\": 1},\n", ""},
        {"numbers the game takes",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"volume\": 1e400, \"pitch\": 1e-45, \"weight\": 1.5,"
         " \"attenuation_distance\": -2}]},\n",
         ""},
        // Counted with the others, in the order they stand.
        {"five problems", "  \"k\": 1,\n  \"A\": {\"sounds\": [42, \"x.ogg\"]},\n  \"k\": {},\n",
         notobject("k", 8) + badkey("A", 9) + notsound(9) + twice("k", 10) + oggname("x.ogg", 9)},
        {"an entry's field before its sounds, shown first",
         "  \"k\": {\"replace\": null,\n    \"sounds\": [42, 43, 44]},\n",
         badfield("replace", 8, truth) + notsound(9) + notsound(9) + notsound(9)},
        // Those that make the game refuse the whole file come first, then
        // those of single sounds, each in the order they stand.
        {"the whole file's problem after four of single sounds",
         "  \"k\": {\"sounds\": [\"a.ogg\", \"b.ogg\",\n    \"c.ogg\", {\"name\": \"d.ogg\"}]},\n"
         "  \"K\": {},\n",
         badkey("K", 10) + oggname("a.ogg", 8) + oggname("b.ogg", 8) + oggname("c.ogg", 9)
             + oggname("d.ogg", 9)},
        // Of a field that stands twice in an entry or a sound object, the
        // game reads the last.
        {"volume 0, then 1", "  \"k\": {\"sounds\": [{\"name\": \"b\", \"volume\": 0, \"volume\": 1}]},\n", ""},
        {"volume 1, then 0",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"volume\": 1,\n    \"volume\": 0}]},\n",
         badfield("volume", 9, positive)},
        {"fields of a sound in the order they stand, a later copy in its place",
         "  \"k\": {\"sounds\": [{\"volume\": 0, \"name\": null, \"pitch\": 0, \"volume\": -1}]},\n",
         badfield("name", 8, quoted) + badfield("pitch", 8, positive) + badfield("volume", 8, positive)},
        {"a name in capitals, then in small letters",
         "  \"k\": {\"sounds\": [{\"name\": \"B\", \"name\": \"b\"}]},\n", ""},
        {"a name in small letters, then in capitals",
         "  \"k\": {\"sounds\": [{\"name\": \"b\",\n    \"name\": \"B\"}]},\n", badtext("B", 9)},
        {"a name as null, then in quotes",
         "  \"k\": {\"sounds\": [{\"name\": null, \"name\": \"b\"}]},\n", ""},
        {"type sound, then file",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"type\": \"sound\", \"type\": \"file\"}]},\n", ""},
        {"replace and subtitle as null, then as the game takes them",
         "  \"k\": {\"replace\": null, \"subtitle\": [], \"sounds\": [{\"name\": \"b\"}], \"replace\": true,"
         " \"subtitle\": \"s\"},\n",
         ""},
        {"sounds as a string, then a list", "  \"k\": {\"sounds\": \"a\", \"sounds\": [\"a\"]},\n", ""},
        {"sounds whose problems a later sounds replaces",
         "  \"k\": {\"sounds\": [42, \"x.ogg\", {\"volume\": 0}, \"B\"],\n    \"sounds\": [\"a\"]},\n", ""},
        {"sounds as a list, then a string",
         "  \"k\": {\"sounds\": [\"a\"],\n    \"sounds\": \"a\"},\n", notlist(9)},
        {"a key that stands twice, its sounds replaced",
         "  \"k\": {},\n  \"k\": {\"sounds\": [42],\n    \"sounds\": [43]},\n",
         twice("k", 9) + notsound(10)},
    };
    expectwarned(cases);
}

TEST_F(Tool, TheListIsReadAsTheGamesOwnReaderReadsIt)
{
    const std::string digits1023(1023, '7'), digits1024(1024, '7');
    const std::vector<warned> cases = {
        // Words in any letter case.
        {"true, false and null in capitals and mixed",
         "  \"k\": {\"replace\": FALSE, \"sounds\": [{\"name\": \"b\", \"stream\": TRUE, \"preload\": fAlSe}]},\n",
         ""},
        {"null in capitals as a subtitle", "  \"k\": {\"subtitle\": Null},\n", badfield("subtitle", 8, quoted)},
        {"an entry that is NULL", "  \"k\": NULL,\n", nullentry("k", 8)},
        {"an entry that is True", "  \"k\": True,\n", notobject("k", 8)},
        {"a word longer than null", "  \"k\": {\"x\": nulls},\n", badjson(8)},
        // Control characters and \' in strings.
        {"a tab in a string", "  \"k\": {\"subtitle\": \"a\tb\", \"sounds\": [\"b\"]},\n", ""},
        {"a line end in a string, counted",
         "  \"k\": {\"subtitle\": \"two\nlines\"},\n  \"K\": {},\n", badkey("K", 10)},
        {"an escaped quote mark", "  \"k\": {\"subtitle\": \"it\\'s\", \"sounds\": [\"b\"]},\n", ""},
        {"an escaped quote mark in a sound name", "  \"k\": {\"sounds\": [\"it\\'s\"]},\n", badtext("it's", 8)},
        // A key whose value was null stands again: the later value counts.
        {"null, then an object", "  \"k\": null,\n  \"k\": {\"sounds\": [\"b\"]},\n", ""},
        {"null twice", "  \"k\": null,\n  \"k\": null,\n", nullentry("k", 8)},
        {"an object, then null", "  \"k\": {},\n  \"k\": null,\n", twice("k", 9)},
        {"null, an object, then null", "  \"k\": null,\n  \"k\": {},\n  \"k\": null,\n", twice("k", 10)},
        {"null, then a number", "  \"k\": null,\n  \"k\": 1,\n", notobject("k", 9)},
        {"a null entry taken back, one after it kept",
         "  \"k\": null,\n  \"j\": null,\n  \"k\": {},\n", nullentry("j", 9)},
        // The entries before a bad key or a null entry load: the lines say so.
        {"a bad key given as null", "  \"K\": null,\n", badkey("K", 8) + nullentry("K", 8)},
        {"a bad key and a problem that refuses the whole file",
         "  \"K\": {},\n  \"k\": {\"sounds\": [1]},\n", badkey("K", 8) + notsound(9)},
        // Numbers.
        {"a number of 1,023 characters", "  \"k\": {\"x\": " + digits1023 + "},\n", ""},
        {"a number of 1,024 characters", "  \"k\": {\"x\": " + digits1024 + "},\n", badjson(8)},
        {"a negative number of 1,024 characters", "  \"k\": {\"x\": -" + digits1023 + "},\n", badjson(8)},
        {"weight with an exponent past 32 bits",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 1e9999999999}]},\n", bigexponent("weight", 8)},
        {"weight whose scale is past 32 bits",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 1.5e-2147483647}]},\n", bigexponent("weight", 8)},
        {"attenuation_distance with an exponent past 32 bits",
         "  \"k\": {\"sounds\": [{\"name\": \"b\",\n    \"attenuation_distance\": 2e-2147483649}]},\n",
         bigexponent("attenuation_distance", 9)},
        {"exponents the game holds",
         "  \"k\": {\"sounds\": [{\"name\": \"b\", \"weight\": 0.00002e5, \"attenuation_distance\": 1e-2147483647,"
         " \"volume\": 1e9999999999}, {\"name\": \"c\", \"attenuation_distance\": 1.5e2147483647}]},\n",
         ""},
    };
    expectwarned(cases);
}

TEST_F(Tool, LinesEndAtALineFeedACrLfOrACrAlone)
{
    // Lines counted as an editor shows them: a CR alone ends one too.
    const std::string old = "{\r  \"a\": {},\r\n  \"b\": {},\n  \"c\": {\"subtitle\": \"x\ry\"},\r  \"K\": {}\r}\r";
    putlist(old);
    outcome got = run("bell\n");
    EXPECT_EQ(got.out, session({done("bell") + badkey("K", 11)}));
    // The entry takes the line end of the list's first line.
    EXPECT_TRUE(same(list(), lineends(withends(block("bell"), "\r") + old.substr(1))));
}

TEST_F(Tool, AListsProblemsAreToldOnceInARunAtTheFirstNameThatReadsIt)
{
    // Told at the first name, however the insertions move them; the names'
    // own lines every time, and the status still tells of the warning.
    putlist("{\n  \"k\": {\"sounds\": [\"x.ogg\"]},\n  \"K\": {}\n}\n");
    outcome got = run("a\nb\nk\nc\n");
    EXPECT_EQ(got.out, session({done("a") + badkey("K", 8) + oggname("x.ogg", 7), done("b"),
                                present("k"), done("c")}));
    EXPECT_EQ(got.status, 3);
    // A new run tells them again.
    got = run("d\n");
    EXPECT_EQ(got.out, session({done("d") + badkey("K", 23) + oggname("x.ogg", 22)}));
    EXPECT_EQ(got.status, 3);
}

TEST_F(Tool, ALaterNameIsToldOnlyTheProblemsThatAreNew)
{
    putlist("{\n  \"k\": {\"sounds\": [\"x.ogg\"]},\n  \"K\": {}\n}\n");
    runoptions options;
    options.later = "b\n";
    // Another program adds an entry that the game refuses.
    laterentry edit = {folder.path("sounds.json"), "\"a\": {", "\"B\": {}"};
    outcome got = runtool(folder.dir, "a\n", options, addslater, &edit);
    EXPECT_EQ(got.out, session({done("a") + badkey("K", 8) + oggname("x.ogg", 7),
                                done("b") + badkey("B", 14)}));
    EXPECT_EQ(got.status, 3);
}

} // namespace
