// What the user gives: the options and the arguments of the command line,
// and the words typed or piped at the prompt, each made into a name for
// the list it goes into. A file's path, or each .ogg file of a folder of
// sounds, becomes the name of the sound under its folder sounds, in the
// list beside that folder; a pack's folder, or a list's, is where the
// prompt then runs.
#ifndef GIVEN_H
#define GIVEN_H

// Where an argument of the count (from the program's own name on) is an
// option: does what it asks (--help, --version, --undo [FOLDER]), or, for
// one that is not known, shows the usage on standard error. Returns the
// exit status, or -1 where no argument is an option.
int options(int count);

// Adds each sound file named on the command line, or dropped on the
// program, to the list its folder sounds stands beside; where one argument
// alone is a folder, or a sounds.json, enters that folder instead. Returns
// the exit status, as the prompt loop's, or -1 where the folder was
// entered for the prompt loop.
int addfiles(int count);

// The longest word taken at the prompt, in bytes: a name, or an event
// with its sounds.
const int wordmax = 4096;

// Adds what the word of n bytes typed or piped at the prompt asks for (n
// is wordmax + 1 for any longer one, then not ended by a NUL byte;
// quoted: it was given in double quotes): a name, or NS:NAME, to
// sounds.json in the working directory; an event with its sounds
// (EVENT=SOUND,... or EVENT+=SOUND,...); or the sound file at a path, to
// its own list. Has the user told how it went. Returns 0 when what it asks
// for is in the list, 3 when so but a warning has been written, 2 when it
// is not, 1 when the console cannot be written.
int addword(const char *word, int n, bool quoted);

// At the end of a session typed at a console: the line that counts its
// words. False if the console cannot be written.
bool endwords();

#endif
