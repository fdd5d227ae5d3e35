// A word becomes what it asks for, in one place: a name, NS:NAME, or an
// event with its sounds, added to the list of the working directory and
// told. For names typed or piped at the prompt, and for the names of files
// given (see given.h).
#ifndef WORDS_H
#define WORDS_H

#include <cstddef>

#include "soundlist.h"
#include "texts.h"

// Adds the name of n bytes at nfile (n is namemax + 1 for any longer one)
// to sounds.json in the working directory, looks at the file its sound
// leads to, and has the user told how it went (quiet: nothing of its own
// for a name already in; list: the list's path as the done message names
// it, "" for the working folder's own; fromfiles: the name is a file's
// given, which is not added again where a list of the pack plays it
// already). Returns tellname's status; *result gets the outcome.
int addname(const char *nfile, int n, bool quiet, const char *list, bool fromfiles,
            addresult *result);

// Adds the event word: EVENT=SOUND,... a new entry for EVENT with
// "replace": true, or EVENT+=SOUND,... its sounds added to the entry EVENT
// of the list (a new entry without "replace" where there is none), n bytes
// at word (NUL bytes included, at most wordmax); list and fromfiles as for
// addname. Returns the status, as tellname's.
int addevent(const char *word, int n, const char *list, bool fromfiles, addresult *result);

// Fills what the texts are told of a call beside its outcome: whether a
// list cut short has its backup, what the folder shows where no list
// stands (into placename, size bytes), the list's own name where the system
// found it under another (into real, realsize bytes), and, at the first
// read of the list in the run, its event sounds and subtitles looked up
// across the pack.
void lookaround(nameoutcome *o, char *placename, size_t size, char *real, int realsize);

// The list's namespace, known by the working directory, into ns
// (spacemax + 1 bytes), "" where none is known.
const char *ownspace(char *ns);

// Compares two names as people count: runs of digits by their value, so
// that bark2 comes before bark10.
int natural(const char *a, const char *b);

// Sorts the n names at names by order (a comparison as strcmp's), keeping
// names it takes as equal in the order they stand.
void sortnames(char (*names)[namemax + 1], int n, int (*order)(const char *, const char *));

#endif
