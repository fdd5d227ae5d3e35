// Test helpers: scratch folders, whole-file reads and writes, and runs of the
// built addsound (natively, or the Windows build under Wine) with piped input.
#ifndef RUN_H
#define RUN_H

#include <string>
#include <vector>
#include <sys/resource.h>

// A folder of its own under the temporary directory, removed when it goes.
struct scratch {
    std::string dir;
    scratch();
    ~scratch();
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

std::string readfile(const std::string &path);
void writefile(const std::string &path, const std::string &bytes);
bool exists(const std::string &path);

struct runoptions {
    // RLIMIT_FSIZE in the child; the cap keeps a broken build from filling
    // the disk
    rlim_t filesize = rlim_t(1) << 30;
    bool unprivileged = false;       // run as nobody when started as root
    unsigned group = 0;              // and, unless 0, with this group besides
    std::string program;             // in place of the program under test
    std::vector<std::string> arguments; // given to the program
    std::string output;              // a file for standard output, in place of the pipe
    std::string errors;              // a file for standard error, in place of the runner's
    std::string inputfile;           // a file for standard input, in place of the pipe
    std::string strace;              // run under strace -f -y, its log in this file
    std::string inject;              // and with this -e inject= of strace's
    bool native = false;             // the native program, even when the
                                     // program under test is the Windows one
    bool closedoutput = false;       // standard output a pipe that nobody reads:
                                     // its reading end is closed at once
    int ignored = 0;                 // a signal the program is started
                                     // ignoring, as nohup starts it with SIGHUP
    std::string wineprefix;          // a Wine prefix in place of the tests' own
    std::string later;               // more input, written once started has
                                     // returned, before standard input is
                                     // closed
    bool failinginput = false;       // standard input a pipe that is never
                                     // closed but does not wait: once the input
                                     // is read, reading it fails (EAGAIN)
};

struct outcome {
    std::string out; // all the program wrote to standard output
    int status = -1; // exit status, or -1 when ended by a signal
    int signal = 0;  // the signal that ended it
};

// Starts the program under test in dir, in a process group of its own, with
// the signals that stop programs at their defaults, feeding it input on
// standard input. Returns once it has ended. If started is given, it is called with the
// child's pid as soon as the input has been written, before standard input is
// closed: until it returns, the program waits at the prompt once it has used
// up the input.
outcome runtool(const std::string &dir, const std::string &input,
                const runoptions &options = {},
                void (*started)(int pid, void *arg) = nullptr,
                void *arg = nullptr);

// One step of a session at a terminal: once the screen shows the text wait,
// further on than the previous step's text, the keys typed are typed.
// across: the text may stand broken over lines, as a narrow window shows
// it.
struct keystrokes {
    std::string wait;
    std::string typed;
    bool across = false;
};

// Runs the program under test in dir, with arguments, on a pseudo-terminal
// of its own, columns wide, as its controlling terminal and its
// standard input and output, the way a console window runs it: Wine gives
// the Windows program a console there, and is told that the terminal speaks
// UTF-8. Goes through steps in turn, then waits for the program to end.
// out is what the terminal showed, escape sequences and carriage returns
// left out. A step whose text has not shown after a minute, or a program
// still running a minute after the last step, is killed (signal SIGKILL),
// with what showed until then.
outcome runterminal(const std::string &dir, const std::vector<keystrokes> &steps,
                    const std::vector<std::string> &arguments = {}, int columns = 200);

// Tells whether the process pid is stopped (by a signal), waiting up to ten
// seconds for it.
bool waitstopped(int pid);

// Returns once the child pid started by runtool has its signals at their
// defaults (it takes a process group of its own right after): a signal sent
// earlier might meet one that the tests' runner ignores.
void waitdefaults(int pid);

// A sound list of about size bytes, of many members.
std::string biglist(size_t size);

// The program under test, from --addsound=PATH on the test's command line;
// --wine=PATH and --wineprefix=DIR when it is the Windows build, run under
// Wine.
std::string toolpath();
bool onwindows();

// The native program, from --native=PATH, or empty: given beside a Windows
// program so that the two can be run at once.
std::string nativepath();

// The Wine prefix the Windows program runs in, from --wineprefix=DIR.
std::string prefixpath();

// The process id of the wineserver that serves the Windows program's Wine
// prefix, or the prefix given (it works in a folder named for the prefix's
// device and inode), or 0 where none runs now, where one that has ended
// is still going away beside a new one, or where one is still starting.
int wineserver(const std::string &prefix = "");

// Compares two byte strings; on a difference tells the lengths, where the
// first difference is, and a few bytes around it, not the whole text.
#include <gtest/gtest.h>
testing::AssertionResult same(const std::string &got, const std::string &want);

// What text written with line feeds becomes on the tested platform: on
// Windows every line end comes out as CR LF, whatever it was read as.
std::string lineends(const std::string &text);

#endif
