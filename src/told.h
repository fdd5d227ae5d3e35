// What this run has told of each list it read: a problem of a list is told
// once, at the first name that reads the list, and later only where it is
// new. Problems are known by their kind and text and by how many alike came
// before them in the list, not by their lines, which the program's own
// insertions move. Fixed tables: nothing grows with the lists or the run.
#ifndef TOLD_H
#define TOLD_H

#include "system.h"

// A list, known by the full path of its folder.
typedef unsigned long long listid;

// From now on the run tells each problem of a list once. Until this is
// called, every read tells all of them.
void toldonce();

// Starts a read of the list: returns the number of the read, or 0 where
// every read tells all problems. *first tells whether no earlier read of
// the list in this run has been told.
unsigned toldstart(listid list, bool *first);

// Counts a problem found in the read, known by key (its kind and text,
// hashed): tells whether it is new, not told by an earlier read of the
// list. Where the table is full, a problem is new only at the list's first
// read.
bool toldnew(unsigned read, listid list, unsigned long long key, bool first);

// The problems of the read have been told to the user; stamp is the
// list's as the read left it.
void toldall(unsigned read, listid list, const filestamp *stamp);

// Tells whether the list, whose stamp is now stamp, changed since the last
// read of it that was told: another program wrote to it or put another in
// its place meanwhile. False where none was told.
bool toldchanged(listid list, const filestamp *stamp);

// A sound that this run wrote into the list, in an entry of its own or
// added to one: the name's own line told what its file holds, so a later
// read, of a list another program changed meanwhile, does not tell it
// again. Kept by a hash of its text, as many times as it was written, in a
// fixed table: past it, one is told again.
void toldwritten(listid list, const char *sound);

// Tells whether the sound of n bytes at text, met by the read numbered
// read of the list, is one that this run wrote into it: true for as many
// of them in the read as it wrote.
bool toldmine(unsigned read, listid list, const char *text, int n);

#endif
