// Platform layer of addsound: what the C streams cannot do. Opening the list
// without waiting on it and without opening anything but a file, reading
// the head of a sound file the same way, a file's name as its folder holds
// it and the entries of a folder, making a new file that nothing planted can
// redirect, renaming it over another, telling a file's identity and whether
// it changed, emptying a file and flushing it to the disk, the lock held for
// one insertion, the stops held during one, the console, the program's
// arguments and the working directory.
// systemposix.cpp and systemwin.cpp each implement all of it with the one
// family of results below; the code above reads the same on both systems.
#ifndef SYSTEM_H
#define SYSTEM_H

#include <cstddef>
#include <cstdio>

// What became of a call into the platform layer.
enum sysresult {
    sysok,
    sysabsent,  // there is no file of that name
    sysnotfile, // not a regular file: a folder, a FIFO, a device, a link
                // that leads nowhere or to itself
    sysdenied,  // the system refuses: no permission, a read-only file
    sysnolocks, // the file system has no locks
    sysremote,  // on Windows: a file kept elsewhere, fetched when opened or
                // read (offline, or a cloud file); not opened
    sysfailed,  // any other failure
};

// Text files on this system: true where a line ends with CR LF, as on
// Windows. There every line feed written goes out as CR LF, and a list that
// holds a Ctrl-Z is left alone, as Windows' own text files end at one.
extern const bool crlftext;

// Opens the regular file name, following links, as a binary stream without
// a buffer of its own: for reading and writing where the system allows,
// else for reading alone (*writable tells). Anything that is not a regular
// file is refused, where the system can tell, before it is opened; nothing
// is ever waited on, and nothing is emptied by the opening.
sysresult openlist(const char *name, FILE **fp, bool *writable);

// Makes the new file name in the working directory, for reading and
// writing, as a binary stream without a buffer of its own, with the
// permission bits (and, where allowed, the owner) of the open file like.
// Only ever a new file: a link or anything else standing under that name,
// as a stop may leave, has its name removed (never what it leads to) and
// the file is made anew; a folder there is refused. On Windows the file is
// made under a name of its own beside name (name, a dot and eight hex
// digits), through the folder held, and those left by earlier calls are
// removed, but under Wine (see leftovers): replacefile and removefile take
// it by that name.
sysresult makefile(const char *name, FILE *like, FILE **fp);

// Makes a file for the program's own use in the working directory, for
// reading and writing, as a binary stream without a buffer of its own: a
// new file (name, a dot and eight hex digits), this user's alone, that no
// other program is meant to open, and that is gone once it is closed or
// the program ends, however it ends (it has no name at all where the
// system allows, as Linux's O_TMPFILE does, else its name is removed at
// once; Windows removes the file as it is closed).
sysresult makescratch(const char *name, FILE **fp);

// The files that earlier calls, stopped before they ended, left beside the
// list under the name makefile was last asked for, or under a name of their
// own beside it, as makefile found them, while the list was locked (so that
// none is another call's at work), where this system leaves them in place:
// under Wine, which removes a file by a path that another program may make
// lead into another folder meanwhile. How many, and the first in byte order
// into first (size bytes); then none, until makefile finds them again. 0
// elsewhere: there makefile removes them.
int leftovers(char *first, size_t size);

// Gives the file open as fp, which makefile made as from, the name to, in
// place of whatever stands there but a folder (a link there is replaced, not
// followed), only if from is still that file.
sysresult replacefile(FILE *fp, const char *from, const char *to);

// Flushes the working directory to the disk, so that a name made or
// changed in it holds after a power cut.
sysresult syncfolder();

// Removes the file open as fp, which makefile made as name, only if name is
// still that file: never what another program put in its place, nor what a
// link there leads to.
sysresult removefile(FILE *fp, const char *name);

// Tells whether name stands for a folder (a link to one counts). Here and
// in fileat, readhead and listfolder, a name that begins with ../ from a
// namespace's folder is looked up in the assets folder that the working
// directory's path as it was reached names (see enterfolder), as the game
// reaches it: not beside the folder a link to the namespace leads to.
bool folderat(const char *name);

// Tells whether name stands for a regular file (a link to one counts),
// without opening it.
bool fileat(const char *name);

// Takes the working directory as the folder the program works in, and
// holds it open so that it stays that folder while the program runs. Called
// again, it lets the folder it held go and takes the working directory
// anew.
sysresult keepfolder();

// Tells whether the working directory, asked by its path, is still the
// folder that keepfolder took: sysok if so, or where none was taken;
// sysnotfile where the path leads to another folder now, as it may under
// Wine (which keeps the working directory as a path) once the folder was
// renamed or moved and another put in its place; sysfailed where it
// cannot be asked. Elsewhere the system keeps the folder itself, and the
// answer is sysok.
sysresult infolder();

// The last two parts of the working directory's path, as UTF-8: the folder
// it stands in into above, its own name into here ("" where the path has no
// such part); false if they cannot be told or one does not fit into size
// bytes. resolved asks for those of the path with every link in it
// followed, where it was reached through one (on Windows before Vista, the
// path as reached all the same). On Windows, parts typed in other letter
// case than the folders have are told in the folders' own.
bool foldernames(char *above, char *here, size_t size, bool resolved);

// Reads the first bytes of the regular file name, following links, into
// head: at most size bytes, fewer only where the file is shorter (*n
// tells); and where the file is longer than size, its last bytes into
// tail, at most tailsize, with one more read of the same open file
// (*tailn tells; 0 where the head holds the whole file). The file is only
// read: anything that is not a regular file is
// refused before it is read (sysnotfile, as for a link that leads nowhere
// or to itself), and where the system can tell, before it is opened, so
// that nothing put in its place after the look is opened. A file of a file
// system that the kernel makes up as it is read (/proc, /sys; under Wine
// too) is refused the same way, and a file of size 0 is not read at all.
// Nothing is waited on, locked or written, and the file is closed before
// this returns. sysabsent where nothing stands under the name, nor under
// one of its folders.
sysresult readhead(const char *name, unsigned char *head, int size, int *n, unsigned char *tail,
                   int tailsize, int *tailn);

// The last part of name as the folder holds it, in UTF-8, into real (size
// bytes): where the system finds a file whatever the letter case of its
// name (Windows), the file's own name, which may differ from the one given.
// Elsewhere the last part of name as given.
sysresult realname(const char *name, char *real, int size);

// Calls each with every entry of the folder name but . and .., in UTF-8 and
// in the order the folder gives them, and whether it is a folder itself,
// until each returns false. Opens nothing but a folder.
sysresult listfolder(const char *name, bool (*each)(const char *entry, bool folder, void *arg),
                     void *arg);

// Tells whether the name name itself, not what a link standing there leads
// to, is the file open as fp: a second name of it, or the name through which
// a link to it was followed.
bool sameentry(const char *name, FILE *fp);

// A file's identity, with its size and when it was last written to or
// changed, to compare. Two stamps of one unchanged file are equal.
struct filestamp {
    unsigned long long id[3]; // device and file number; on Windows volume
                              // serial number and 128-bit file id
    long long size;
    long long times[2];       // last written, last changed
};

// The stamp of the open file fp.
sysresult stampof(FILE *fp, filestamp *stamp);

// The stamp of the file that name leads to now.
sysresult stampat(const char *name, filestamp *stamp);

// Cuts the file of fp to size bytes, or lengthens it to that with NUL
// bytes. The stream's position is then to be set anew.
sysresult cutfile(FILE *fp, long long size);

// Flushes the file of fp to the disk: once this returns sysok, its text
// survives a power cut.
sysresult syncfile(FILE *fp);

// Asks the system to start writing length bytes of fp's file, from offset
// from, to the disk, so that the flush at the end waits less. Does nothing
// where there is no such request.
void startwrite(FILE *fp, long long from, long long length);

// Waits until this process alone holds the lock on the list open as fp, for
// writing (writable) or, for a list that cannot be written, for reading.
// Any copy of the program waits for it, whichever system's program it is
// (on Linux, the Windows program under Wine too). One lock at a time, and
// no stop is held while it waits.
sysresult locklist(FILE *fp, bool writable);

// Lets the lock go, before the list is closed.
void unlocklist(FILE *fp);

// From holdstops to releasestops, the stops that would end or suspend the
// program (signals; on Windows the console's Ctrl-C, Ctrl-Break, close,
// log-off and shut-down events) are held, and a write past a file-size limit
// fails instead of ending the program. stopping tells whether one that
// would end it has come meanwhile. releasestops puts everything back as it
// was; a stop that came in between then takes effect: the program ends (or
// is suspended) before releasestops returns.
void holdstops();
bool stopping();
void releasestops();

// Where /? asks a program for its usage, as on Windows.
extern const bool slashhelp;

// The count of the program's arguments, its own name first, from main's
// argc and argv; call once, before argument.
int arguments(int argc, char **argv);

// Argument i (from 1) into out (size bytes), in UTF-8: on Windows as the
// command line holds it, whatever the code page. False if it does not fit.
bool argument(int i, char *out, size_t size);

// Makes the folder path the working directory, and keeps it as the folder
// the program works in (see keepfolder): the one place where the program
// changes it. The working directory's path, as foldernames and fullname
// tell it, is then the full path given, through any link in it, as the game
// reaches the pack's folders (at the start, the path the shell went by),
// while it still leads to that folder. sysabsent where nothing stands there,
// nor under one of its folders.
sysresult enterfolder(const char *path);

// The full path of name from the working directory into out (size bytes),
// in UTF-8, folders separated by / (on Windows too), with no . or ..
// folder: a .. is taken as the system takes it (on Windows off the path's
// text, with the folder before it; elsewhere, under Wine too, through what
// a link before it leads to, and from the working directory itself where
// name begins with one). False if it cannot be told, or does not fit, or a
// .. leads nowhere.
bool fullname(const char *name, char *out, size_t size);

// Tells whether the last part of name is one that Windows takes for a
// device in any folder: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9,
// in any letters, alone or before a dot. False elsewhere.
bool devicename(const char *name);

// Tells whether anything stands under name itself, a link that leads
// nowhere included.
bool entryat(const char *name);

// Tells whether name itself is a link (on Windows any reparse point),
// whatever it leads to, if anything.
bool linkat(const char *name);

// Tells whether the console window is the program's own: it was started
// by a double-click or by files dropped on it, not from a command prompt,
// and reads and writes that console. False elsewhere, and where input or
// output is a pipe or a file.
bool ownwindow();

// Tells whether standard input and output are both a terminal or a
// console window: names are typed there, not piped.
bool typedsession();

// Prepares standard input and output for the prompt loop: a write to a
// closed pipe fails instead of ending the program; piped input is read as
// bytes; on a console that would not give or show UTF-8, names typed there
// arrive as UTF-8 and text written shows as such. Call once, first.
void startconsole();

// The next byte of standard input; inputend at its end, inputfailed when
// reading it failed. From a console the bytes are UTF-8, whatever the
// console's code page. A console read cut short by Ctrl-C ends the program
// as the interrupt does.
const int inputend = -1;
const int inputfailed = -2;
int readbyte();

// Writes text (UTF-8) to standard output and flushes it. False on failure.
// To a console, a line feed goes out as the console's line end.
bool writetext(const char *text);

// Where standard output is a console window whose width is known
// (elsewhere than on Windows, a terminal): its width into *width, and the
// column the cursor stands in into *column, as the system tells it or, on a
// terminal, as counted from what was written to it and what it echoed of
// the lines typed at it. False elsewhere.
bool consolewidth(int *width, int *column);

#endif
