// The lists that words typed for events make, and those that dropped files
// make: each case's list before and after, shared by the end-to-end tests
// that run the program on them (tests/eventtest.cpp, tests/droptest.cpp)
// and by the test that reads every list they write with the game's own
// reader (tests/gameloadtest.cpp).
#ifndef EVENTS_H
#define EVENTS_H

#include <string>
#include <utility>
#include <vector>

#include "layout.h"

namespace events {

using namespace says;

// A pack's sound files: the path under the pack's folder assets, and the
// file of tests/sounds it is a copy of.
typedef std::vector<std::pair<std::string, std::string>> soundfiles;

// Words typed at the prompt of the list in assets/LIST/ of a pack that
// holds the files: the list before and after, and what the words said
// after the prompt.
struct typedcase {
    // Names the case, and madelists copies it into madelist.label, so the lists this case writes
    // are known by the same words in the test that reads every list.
    const char *label;
    // The list itself stands at assets/LIST/sounds.json. In the cases of "minecraft" a sound goes
    // in without a namespace, as mob/cow/moo does in the list of minecraft, where mypack's lists
    // write mypack:moo.
    std::string list;   // the namespace folder the list stands in
    // Copied into the pack before the run. A case whose words name a sound with no file here, such
    // as mob/cat, expects a nosound line among what is said.
    soundfiles files;
    // The list's text before the words run. Each case's after is either built with inserted over
    // this text, for a new entry, or written out whole where += changes an array in place.
    std::string before;
    // Words are parted by blanks and taken in turn: "ev=moo ev+=mob/fox/yip ev+=mob/cat" is three
    // words, and that case's said holds three strings, one for each.
    std::string words;  // one line
    std::string after;
    // One string per word answered, the done or appended line first and any note after it, as
    // done("ev") followed by unled(1, "mob/fox/yip.ogg").
    std::vector<std::string> said; // after each prompt that a word answers
    // The program's exit status the case expects: 0 where everything went in as asked, 3 in the
    // cases here that also tell of a missing sound file or of a file whose name differs in case.
    int status;
    // Holds one gameread string per entry changed or new. For += it holds the whole array after
    // the change, old sounds first: a, b, then mypack:moo for "a+=moo" over oneline.
    std::vector<std::string> gets; // the entries that the game reads
                                   // changed or new (see gameread)
};

// An entry as the test of the game's reader tells it: its key, "replace"
// where it has "replace": true, and the names of its sounds.
inline std::string gameread(const std::string &key, const std::vector<std::string> &sounds,
                            bool replace = false)
{
    // Builds the key, then " replace" only when asked, then an opening bracket: gameread("ev",
    // {"a", "b"}, true) gives "ev replace [a,b]".
    std::string text = key + (replace ? " replace" : "") + " [";
    // A comma goes before every sound but the first, with no blank, so one sound gives "[x]" and
    // no sounds give "key []".
    for (size_t i = 0; i < sounds.size(); i++)
        text += (i > 0 ? "," : "") + sounds[i];
    return text + "]";
}

// Not a path but the name of a file of tests/sounds, which the drop test's makesounds reads from
// the SOUNDFILES folder; a file given "" instead of a name is made empty.
const std::string mono = "mono.ogg";

// A list of the game's shape: one entry a line, its sounds on that line.
const std::string oneline = "{\n  \"a\": {\"sounds\": [\"a\", \"b\"]},\n  \"c\": {\"sounds\": [\"c\"]}\n}\n";

// An entry laid out one element a line, indented six blanks, at the end of
// the list, which ends without a line end.
const std::string manyline = "{\n  \"c\": {\"sounds\": [\"c\"]},\n  \"a\": {\n    \"sounds\": [\n"
                             "      \"a\",\n      \"b\"\n    ]\n  }\n}";

// Every case here also feeds madelists, so each case's after and gets are what the test of the
// game's reader checks, as well as what the word test expects on disk.
inline std::vector<typedcase> typedcases()
{
    // The sound files two or more cases share, all in mypack's own sounds folder.
    const soundfiles moo = {{"mypack/sounds/moo.ogg", mono}};
    // moo with a fox yip, for the cases that type two sounds, such as "ev=mob/fox/yip,moo", whose
    // sounds go in the order typed.
    const soundfiles mooyip = {{"mypack/sounds/moo.ogg", mono},
                               {"mypack/sounds/mob/fox/yip.ogg", mono}};
    // Tabs for indent and CR LF line ends, one element a line. The += case over it expects a comma
    // after "a" and the new sound after the same \r\n\t\t\t.
    const std::string crlflist = "{\r\n\t\"a\": {\r\n\t\t\"sounds\": [\r\n\t\t\t\"a\"\r\n\t\t]\r\n\t}\r\n}\r\n";
    // A CR alone ends each line. The += case keeps \r as the line end and the six blanks of indent
    // before the new element.
    const std::string crlist = "{\r  \"a\": {\r    \"sounds\": [\r      \"a\",\r      \"b\"\r    ]\r  }\r}\r";
    // Sounds written as objects with a name, on one line. The new sound goes after the last
    // object, and gameread tells the objects by their names alone, x and y.
    const std::string objects = "{\"a\": {\"sounds\": [{\"name\": \"x\", \"volume\": 0.5}, {\"name\": \"y\"}]}}\n";
    // The same objects laid out over lines with tabs. The new sound takes the objects' own indent
    // of three tabs, after a comma put after the last closing brace.
    const std::string objectlines = "{\n\t\"a\": {\n\t\t\"sounds\": [\n\t\t\t{\n\t\t\t\t\"name\": \"x\"\n"
                                    "\t\t\t},\n\t\t\t{\n\t\t\t\t\"name\": \"y\",\n\t\t\t\t\"weight\": 2\n"
                                    "\t\t\t}\n\t\t]\n\t}\n}\n";
    // "a" stands inside another entry too, and a "sounds" array inside a
    // sound object: only the entry's own array takes the sounds.
    const std::string nested = "{\"b\": {\"a\": {\"sounds\": []}, \"sounds\": [{\"name\": \"q\", "
                               "\"sounds\": [\"r\"]}]}, \"a\": {\"subtitle\": \"s\", \"sounds\": "
                               "[{\"name\": \"x\", \"sounds\": [\"r\"]}], \"category\": \"neutral\"}}\n";
    // The game's own event, used by the case that writes it into mypack's list with replace and by
    // the case in the list of minecraft.
    const std::string cow = "entity.cow.ambient";
    // Each braced case gives, in order, label, list, files, before, words, after, said, status and
    // gets, as typedcase lays them out.
    return {
        {"EVENT=SOUND: the event at the head, with replace and its sound", "mypack", moo, oneline,
         cow + "=moo", inserted({entrytext(cow, {"mypack:moo"}, true)}, oneline), {done(cow)}, 0,
         {gameread(cow, {"mypack:moo"}, true)}},
        {"several sounds, in the order given, into an empty list", "mypack", mooyip, "{}",
         "ev=mob/fox/yip,moo", inserted({entrytext("ev", {"mypack:mob/fox/yip", "mypack:moo"}, true)}, "{}"),
         {done("ev")}, 0, {gameread("ev", {"mypack:mob/fox/yip", "mypack:moo"}, true)}},
        {"the list's own namespace on the event", "mypack", moo, "{\n}\n", "mypack:ev=moo",
         inserted({entrytext("ev", {"mypack:moo"}, true)}, "{\n}\n"), {done("ev")}, 0,
         {gameread("ev", {"mypack:moo"}, true)}},
        {"* takes the files that match, in natural order", "mypack",
         {{"mypack/sounds/mob/fox/bark10.ogg", mono}, {"mypack/sounds/mob/fox/bark2.ogg", mono},
          {"mypack/sounds/mob/fox/bark1.ogg", mono}, {"mypack/sounds/mob/fox/growl1.ogg", mono},
          {"mypack/sounds/mob/fox/bark3.wav", mono}},
         "{}", "mob/fox/bark=mob/fox/bark*",
         inserted({entrytext("mob/fox/bark", {"mypack:mob/fox/bark1", "mypack:mob/fox/bark2",
                                              "mypack:mob/fox/bark10"}, true)}, "{}"),
         {done("mob/fox/bark") + unled(1, "mob/fox/growl1.ogg")}, 0,
         {gameread("mob/fox/bark", {"mypack:mob/fox/bark1", "mypack:mob/fox/bark2",
                                    "mypack:mob/fox/bark10"}, true)}},
        {"a * with text after it, beside a sound of its own", "mypack",
         {{"mypack/sounds/step_1_loud.ogg", mono}, {"mypack/sounds/step_2_loud.ogg", mono},
          {"mypack/sounds/step_2_soft.ogg", mono}},
         "{}", "ev=step_*_loud,step_2_soft",
         inserted({entrytext("ev", {"mypack:step_1_loud", "mypack:step_2_loud",
                                    "mypack:step_2_soft"}, true)}, "{}"),
         {done("ev")}, 0,
         {gameread("ev", {"mypack:step_1_loud", "mypack:step_2_loud", "mypack:step_2_soft"}, true)}},
        {"* takes files in other letters, as their names in small letters are, each told",
         "mypack",
         {{"mypack/sounds/mob/fox/bark1.ogg", mono}, {"mypack/sounds/mob/fox/Bark3.ogg", mono},
          {"mypack/sounds/mob/fox/bark10.OGG", mono}},
         "{}", "ev=mob/fox/bark*",
         inserted({entrytext("ev", {"mypack:mob/fox/bark1", "mypack:mob/fox/bark3",
                                    "mypack:mob/fox/bark10"}, true)}, "{}"),
         {done("ev") + casediffers("mob/fox/Bark3.ogg", "mob/fox/bark3")
          + casediffers("mob/fox/bark10.OGG", "mob/fox/bark10")}, 3,
         {gameread("ev", {"mypack:mob/fox/bark1", "mypack:mob/fox/bark3",
                          "mypack:mob/fox/bark10"}, true)}},
        {"minecraft's sound, where the pack has that file there alone", "mypack",
         {{"minecraft/sounds/block/bell.ogg", mono}}, "{}", "ev=block/bell",
         inserted({entrytext("ev", {"block/bell"}, true)}, "{}"), {done("ev")}, 0,
         {gameread("ev", {"block/bell"}, true)}},
        {"sounds typed with a namespace go in as typed", "mypack",
         {{"other/sounds/thing.ogg", mono}, {"minecraft/sounds/block/x.ogg", mono}}, "{}",
         "ev=other:thing,minecraft:block/x",
         inserted({entrytext("ev", {"other:thing", "minecraft:block/x"}, true)}, "{}"), {done("ev")}, 0,
         {gameread("ev", {"other:thing", "minecraft:block/x"}, true)}},
        {"a sound whose file is missing is told, and goes in", "mypack",
         {{"mypack/sounds/mob/dog.ogg", mono}}, "{}", "ev=mob/dog,mob/cat",
         inserted({entrytext("ev", {"mypack:mob/dog", "mypack:mob/cat"}, true)}, "{}"),
         {done("ev") + nosound("mob/cat")}, 3,
         {gameread("ev", {"mypack:mob/dog", "mypack:mob/cat"}, true)}},
        {"a stereo sound gets its note", "mypack", {{"mypack/sounds/wide.ogg", "stereo.ogg"}}, "{}",
         "ev=wide", inserted({entrytext("ev", {"mypack:wide"}, true)}, "{}"),
         {done("ev") + stereo("wide")}, 0, {gameread("ev", {"mypack:wide"}, true)}},
        {"a game event in the list of minecraft", "minecraft",
         {{"minecraft/sounds/mob/cow/moo.ogg", mono}}, oneline, cow + "=mob/cow/moo",
         inserted({entrytext(cow, {"mob/cow/moo"}, true)}, oneline), {done(cow)}, 0,
         {gameread(cow, {"mob/cow/moo"}, true)}},
        {"an event written, then sounds added into it, then one more", "mypack", mooyip, "{}",
         "ev=moo ev+=mob/fox/yip ev+=mob/cat",
         "{\n  \"ev\": {\n    \"replace\": true,\n    \"sounds\": [\n       \"mypack:moo\",\n"
         "       \"mypack:mob/fox/yip\",\n       \"mypack:mob/cat\"\n]\n}}",
         {done("ev") + unled(1, "mob/fox/yip.ogg"), appended("ev", {"mypack:mob/fox/yip"}),
          appended("ev", {"mypack:mob/cat"}) + nosound("mob/cat")}, 3,
         {gameread("ev", {"mypack:moo", "mypack:mob/fox/yip", "mypack:mob/cat"}, true)}},
        {"+= into an array on one line: after the same comma and blank", "mypack", moo, oneline,
         "a+=moo", "{\n  \"a\": {\"sounds\": [\"a\", \"b\", \"mypack:moo\"]},\n  \"c\": {\"sounds\": [\"c\"]}\n}\n",
         {appended("a", {"mypack:moo"})}, 0, {gameread("a", {"a", "b", "mypack:moo"})}},
        {"+= two sounds into an array on one line without blanks", "mypack", mooyip,
         "{\"a\":{\"sounds\":[\"a\",\"b\"]}}", "a+=moo,mob/fox/yip",
         "{\"a\":{\"sounds\":[\"a\",\"b\",\"mypack:moo\",\"mypack:mob/fox/yip\"]}}",
         {appended("a", {"mypack:moo", "mypack:mob/fox/yip"})}, 0,
         {gameread("a", {"a", "b", "mypack:moo", "mypack:mob/fox/yip"})}},
        {"+= into an array of one element", "mypack", moo, oneline, "c+=moo",
         "{\n  \"a\": {\"sounds\": [\"a\", \"b\"]},\n  \"c\": {\"sounds\": [\"c\", \"mypack:moo\"]}\n}\n",
         {appended("c", {"mypack:moo"})}, 0, {gameread("c", {"c", "mypack:moo"})}},
        {"+= into an array one element a line, at the end of a list with no line end after it",
         "mypack", mooyip, manyline, "a+=moo,mob/fox/yip",
         "{\n  \"c\": {\"sounds\": [\"c\"]},\n  \"a\": {\n    \"sounds\": [\n      \"a\",\n      \"b\",\n"
         "      \"mypack:moo\",\n      \"mypack:mob/fox/yip\"\n    ]\n  }\n}",
         {appended("a", {"mypack:moo", "mypack:mob/fox/yip"})}, 0,
         {gameread("a", {"a", "b", "mypack:moo", "mypack:mob/fox/yip"})}},
        {"+= into a list with CR LF line ends and tabs", "mypack", moo, crlflist, "a+=moo",
         "{\r\n\t\"a\": {\r\n\t\t\"sounds\": [\r\n\t\t\t\"a\",\r\n\t\t\t\"mypack:moo\"\r\n\t\t]\r\n\t}\r\n}\r\n",
         {appended("a", {"mypack:moo"})}, 0, {gameread("a", {"a", "mypack:moo"})}},
        {"+= into an array one element a line, indented deeper than a line of text is wide",
         "mypack", moo, "{\"a\": {\"sounds\": [\n" + std::string(200, ' ') + "\"a\"\n]}}\n", "a+=moo",
         "{\"a\": {\"sounds\": [\n" + std::string(200, ' ') + "\"a\",\n" + std::string(200, ' ')
             + "\"mypack:moo\"\n]}}\n",
         {appended("a", {"mypack:moo"})}, 0, {gameread("a", {"a", "mypack:moo"})}},
        {"+= into a list with a CR alone as its line end", "mypack", moo, crlist, "a+=moo",
         "{\r  \"a\": {\r    \"sounds\": [\r      \"a\",\r      \"b\",\r      \"mypack:moo\"\r    ]\r  }\r}\r",
         {appended("a", {"mypack:moo"})}, 0, {gameread("a", {"a", "b", "mypack:moo"})}},
        {"+= into an empty array: right after its [", "mypack", moo, "{\"a\": {\"sounds\": []}}",
         "a+=moo", "{\"a\": {\"sounds\": [\"mypack:moo\"]}}", {appended("a", {"mypack:moo"})}, 0,
         {gameread("a", {"mypack:moo"})}},
        {"+= two into an empty array with blanks and a line in it", "mypack", mooyip,
         "{\"a\": {\"sounds\": [ \n ]}}", "a+=moo,mob/fox/yip",
         "{\"a\": {\"sounds\": [\"mypack:moo\", \"mypack:mob/fox/yip\" \n ]}}",
         {appended("a", {"mypack:moo", "mypack:mob/fox/yip"})}, 0,
         {gameread("a", {"mypack:moo", "mypack:mob/fox/yip"})}},
        {"+= after objects on one line", "mypack", moo, objects, "a+=moo",
         "{\"a\": {\"sounds\": [{\"name\": \"x\", \"volume\": 0.5}, {\"name\": \"y\"}, \"mypack:moo\"]}}\n",
         {appended("a", {"mypack:moo"})}, 0, {gameread("a", {"x", "y", "mypack:moo"})}},
        {"+= after objects laid out over lines with tabs", "mypack", moo, objectlines, "a+=moo",
         "{\n\t\"a\": {\n\t\t\"sounds\": [\n\t\t\t{\n\t\t\t\t\"name\": \"x\"\n\t\t\t},\n\t\t\t{\n"
         "\t\t\t\t\"name\": \"y\",\n\t\t\t\t\"weight\": 2\n\t\t\t},\n\t\t\t\"mypack:moo\"\n\t\t]\n\t}\n}\n",
         {appended("a", {"mypack:moo"})}, 0, {gameread("a", {"x", "y", "mypack:moo"})}},
        {"+= into the entry's own array, not one of the same key or name deeper", "mypack", moo,
         nested, "a+=moo",
         "{\"b\": {\"a\": {\"sounds\": []}, \"sounds\": [{\"name\": \"q\", \"sounds\": [\"r\"]}]}, "
         "\"a\": {\"subtitle\": \"s\", \"sounds\": [{\"name\": \"x\", \"sounds\": [\"r\"]}, "
         "\"mypack:moo\"], \"category\": \"neutral\"}}\n",
         {appended("a", {"mypack:moo"})}, 0, {gameread("a", {"x", "mypack:moo"})}},
        {"+= into an entry whose key is written with an escape", "mypack", moo,
         "{\"\\u0061\": {\"sounds\": [\"x\"]}}", "a+=moo",
         "{\"\\u0061\": {\"sounds\": [\"x\", \"mypack:moo\"]}}", {appended("a", {"mypack:moo"})}, 0,
         {gameread("a", {"x", "mypack:moo"})}},
        {"+= minecraft's sound in minecraft's list", "minecraft",
         {{"minecraft/sounds/mob/cow/moo.ogg", mono}}, oneline, "a+=mob/cow/moo",
         "{\n  \"a\": {\"sounds\": [\"a\", \"b\", \"mob/cow/moo\"]},\n  \"c\": {\"sounds\": [\"c\"]}\n}\n",
         {appended("a", {"mob/cow/moo"})}, 0, {gameread("a", {"a", "b", "mob/cow/moo"})}},
        {"+= for an event not in the list: a new entry without replace", "mypack", moo, oneline,
         "z+=moo", inserted({entrytext("z", {"mypack:moo"})}, oneline), {done("z")}, 0,
         {gameread("z", {"mypack:moo"})}},
    };
}

// A word refused, against the list before it, which stays as it was with
// no sounds.backup made.
struct refusedcase {
    // Names the case. Unlike typedcase's, it goes into no madelist, as a refused word leaves no
    // list to read.
    const char *label;
    // Only the case of an event typed with a namespace gives "", and it expects nospaceknown,
    // since no namespace follows from where the list stands.
    std::string list;    // the namespace folder, or "" for a folder outside any assets
    // The list's text, which must stay as it was after the word, even where it is not valid JSON
    // or is cut short.
    std::string before;
    // A single word, not a line of them. It may hold a NUL byte, so those cases build it as
    // std::string("ev=mo\0o", 7): a C string would end at the NUL.
    std::string word;
    // All that is told for the word: the refusal first, then any warning the list gives of itself,
    // as eventpresent("a") followed by notobject("b", 2).
    std::string said;
    // Empty unless the case needs a file to be found, as for a * to match or for a sound the array
    // already holds by an object's name.
    soundfiles files = {}; // of the pack: none for a list read, whose
                           // files no entry plays would be told
};

// Cases where the word is refused, from a key already present to a name the game cannot load. None
// of them feeds madelists, as none writes a list.
inline std::vector<refusedcase> refusedcases()
{
    // One entry a that plays a and b, for the cases that need a key already present: "a=moo" is
    // refused there, and the NUL byte after += is refused too.
    const std::string ab = "{\"a\": {\"sounds\": [\"a\", \"b\"]}}";
    return {
        {"EVENT= where EVENT is a key already", "mypack", ab, "a=moo", eventpresent("a")},
        {"a sound the array holds already, typed with minecraft: in front", "mypack",
         "{\"a\": {\"sounds\": [\"x\"]}}", "a+=minecraft:x", alreadyplays("a", "minecraft:x")},
        {"a sound the array holds with minecraft: in front, typed without", "minecraft",
         "{\"a\": {\"sounds\": [\"minecraft:x\"]}}", "a+=x", alreadyplays("a", "x")},
        {"a sound the array holds as an object's name, after others", "mypack",
         "{\"a\": {\"sounds\": [\"y\", {\"name\": \"mypack:moo\"}]}}", "a+=x,moo",
         alreadyplays("a", "mypack:moo"), {{"mypack/sounds/moo.ogg", mono}}},
        {"an entry without \"sounds\"", "mypack", "{\"a\": {\"replace\": true}}", "a+=moo",
         nosoundslist("a")},
        {"an entry that is not an object", "mypack", "{\"a\": \"moo\"}", "a+=moo", nosoundslist("a")
             + notobject("a", 1)},
        {"\"sounds\" that is not an array", "mypack", "{\"a\": {\"sounds\": \"moo\"}}", "a+=moo",
         soundsnotlist("a") + notlist(1)},
        {"a list that is not valid JSON, with its warning", "mypack",
         "{\"a\": {\"sounds\": [\"x\",]}}", "a+=moo", notjsoninside("a") + badjson(1)},
        {"EVENT= of a key already, in a list with a problem, with its warning", "mypack",
         "{\"a\": {\"sounds\": [\"x\"]},\n\"b\": 5}", "a=moo", eventpresent("a") + notobject("b", 2)},
        {"a sound given twice", "mypack", "{}", "ev=moo,mob/fox/yip,moo", giventwice("ev=moo,mob/fox/yip,moo", "moo")},
        {"a sound given twice in two forms", "mypack", "{}", "ev=moo,mypack:moo",
         giventwice("ev=moo,mypack:moo", "mypack:moo")},
        {"a sound given twice, once by a *", "mypack", "{}", "ev=mob/fox/yip,mob/fox/y*",
         giventwice("ev=mob/fox/yip,mob/fox/y*", "mob/fox/yip"),
         {{"mypack/sounds/mob/fox/yip.ogg", mono}}},
        {"an event of another namespace", "mypack", "{}", "minecraft:entity.cow.ambient=moo",
         otherspace("minecraft:entity.cow.ambient", "minecraft")},
        {"an event with a namespace where the list's is not known", "", "{}", "mypack:ev=moo",
         nospaceknown("mypack:ev", "mypack")},
        {"no event before =", "mypack", "{}", "=moo", noevent("=moo")},
        {"no event before +=", "mypack", "{}", "+=moo", noevent("+=moo")},
        {"no sound after =", "mypack", "{}", "ev=", nosoundgiven("ev=")},
        {"an empty sound at the end", "mypack", "{}", "ev+=moo,", nosoundgiven("ev+=moo,")},
        {"an empty sound in front", "mypack", "{}", "ev=,moo", nosoundgiven("ev=,moo")},
        {"a sound that is not a name", "mypack", "{}", "ev=moo,moo.ogg", quoted("moo.ogg", withogg)},
        {"a sound with an empty folder", "mypack", "{}", "ev=mob//fox", quoted("mob//fox", badfolder)},
        {"an event the game cannot load", "mypack", "{}", "Ev=moo", quoted("Ev", badchars)},
        {"a * outside the sound's last part", "mypack", "{}", "ev=mob/*/yip", quoted("mob/*/yip", badchars)},
        {"a * that no file matches", "mypack", "{}", "ev=mob/fox/woof*",
         nomatch("ev=mob/fox/woof*", "sounds/mob/fox", "mob/fox/woof*")},
        {"+= into a list cut short", "mypack", "{\"a\": {\"sounds\": [\"x\"]}", "a+=moo", badendalone},
        {"a * that takes a file whose name, with its folders, is too long", "mypack", "{}",
         "ev=moo,mob/fox/b*", quoted("mob/fox/" + std::string(32, 'b') + "...", toolong),
         {{"mypack/sounds/moo.ogg", mono},
          {"mypack/sounds/mob/fox/" + std::string(91, 'b') + "1.ogg", mono},
          {"mypack/sounds/mob/fox/" + std::string(91, 'b') + "2.ogg", mono}}},
        {"a * that takes a file whose name holds a blank", "mypack", "{}", "ev=mob/fox/bark*",
         quoted("mob/fox/bark 2", badchars),
         {{"mypack/sounds/mob/fox/bark1.ogg", mono}, {"mypack/sounds/mob/fox/bark 2.ogg", mono},
          {"mypack/sounds/mob/fox/bark 3.ogg", mono}}},
        {"a NUL byte in a sound", "mypack", "{}", std::string("ev=mo\0o", 7),
         quoted("mo\\u0000o", badchars), {{"mypack/sounds/mo.ogg", mono}}},
        {"a NUL byte alone after +=", "mypack", ab, std::string("a+=\0", 4),
         quoted("\\u0000", badchars)},
    };
}

// A folder of sounds dropped on the program: variants of one name as one
// event, a stem with its own file beside them, files the game plays
// nothing for, a name the list holds already, and other kinds of audio.
inline soundfiles dropfiles()
{
    // bark1, bark2 and bark10 make one event, in natural order. stone_1 and wood-1 show that _ and
    // - may stand before the number. bell keeps its own file, so bell1 and bell2 go in as entries
    // of their own. old is in dropbefore already, and the stereo wood-2 goes in with a note. hum,
    // quiet, raw, flac, mp3, none and the 100-letter name are told and left out, while click.wav
    // and the music files count as other audio.
    return {
        {"mypack/sounds/mob/fox/bark1.ogg", mono},
        {"mypack/sounds/mob/fox/bark2.ogg", mono},
        {"mypack/sounds/mob/fox/bark10.ogg", mono},
        {"mypack/sounds/mob/fox/yip.ogg", mono},
        {"mypack/sounds/step/stone_1.ogg", mono},
        {"mypack/sounds/step/stone_2.ogg", mono},
        {"mypack/sounds/step/wood-1.ogg", mono},
        {"mypack/sounds/step/wood-2.ogg", "stereo.ogg"},
        {"mypack/sounds/step/wood-3.ogg", mono},
        {"mypack/sounds/step/grass7.ogg", mono},
        {"mypack/sounds/bell.ogg", mono},
        {"mypack/sounds/bell1.ogg", mono},
        {"mypack/sounds/bell2.ogg", mono},
        {"mypack/sounds/old.ogg", mono},
        {"mypack/sounds/hum.ogg", "six.ogg"},
        {"mypack/sounds/quiet.ogg", "opus.ogg"},
        {"mypack/sounds/raw.ogg", "wave.wav"},
        {"mypack/sounds/flac.ogg", "oggflac.ogg"},
        {"mypack/sounds/mp3.ogg", "frames.mp3"},
        {"mypack/sounds/none.ogg", ""},
        {"mypack/sounds/" + std::string(100, 'l') + ".ogg", mono},
        {"mypack/sounds/click.wav", "wave.wav"},
        {"mypack/sounds/music/theme.flac", "flac.flac"},
        {"mypack/sounds/music/theme.mp3", "id3.mp3"},
    };
}

// The list the drop goes into, and the list it leaves.
const std::string dropbefore = "{\n  \"old\": {\"sounds\": [\"mypack:old\"]}\n}\n";

// The list a drop of dropfiles leaves: eight new entries built with inserted over dropbefore, none
// with replace, with old left as it stood.
inline std::string dropafter()
{
    // The entries come in the same order as the addedinto lines the drop test expects: bell, bell1
    // and bell2 first, then the folders.
    return inserted({entrytext("bell", {"mypack:bell"}), entrytext("bell1", {"mypack:bell1"}),
                     entrytext("bell2", {"mypack:bell2"}),
                     entrytext("mob/fox/bark", {"mypack:mob/fox/bark1", "mypack:mob/fox/bark2",
                                                "mypack:mob/fox/bark10"}),
                     entrytext("mob/fox/yip", {"mypack:mob/fox/yip"}),
                     entrytext("step/grass7", {"mypack:step/grass7"}),
                     entrytext("step/stone", {"mypack:step/stone_1", "mypack:step/stone_2"}),
                     entrytext("step/wood", {"mypack:step/wood-1", "mypack:step/wood-2",
                                             "mypack:step/wood-3"})},
                    dropbefore);
}

// What the game's reader gives for each new entry of dropafter, one gameread string each, in the
// same order. None says replace, since a drop writes no replace.
inline std::vector<std::string> dropgets()
{
    return {gameread("bell", {"mypack:bell"}), gameread("bell1", {"mypack:bell1"}),
            gameread("bell2", {"mypack:bell2"}),
            gameread("mob/fox/bark", {"mypack:mob/fox/bark1", "mypack:mob/fox/bark2",
                                      "mypack:mob/fox/bark10"}),
            gameread("mob/fox/yip", {"mypack:mob/fox/yip"}),
            gameread("step/grass7", {"mypack:step/grass7"}),
            gameread("step/stone", {"mypack:step/stone_1", "mypack:step/stone_2"}),
            gameread("step/wood", {"mypack:step/wood-1", "mypack:step/wood-2", "mypack:step/wood-3"})};
}

// A list the cases above leave: the list before, the list after, and the
// entries the game reads changed or new.
struct madelist {
    // Comes from typedcase.label, or is "a dropped folder" for the one drop case.
    std::string label;
    // The list's text before the program ran on it.
    std::string before;
    // The text it left, which the reader test loads as the game would.
    std::string after;
    // Holds the entries that test expects, changed or new, as gameread writes them.
    std::vector<std::string> gets;
};

// Gathers every list the cases write: one for each typed case, in the order of typedcases, then
// the dropped folder's list.
inline std::vector<madelist> madelists()
{
    std::vector<madelist> made;
    // Copies only what the reader test needs from each typed case, leaving its files, words, said
    // and status behind.
    for (const typedcase &c : typedcases())
        made.push_back({c.label, c.before, c.after, c.gets});
    // The drop's list goes last, after however many typed cases there are. Its before and after
    // are the same strings the drop test compares the written list with.
    made.push_back({"a dropped folder", dropbefore, dropafter(), dropgets()});
    return made;
}

} // namespace events

#endif
