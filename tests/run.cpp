// Test helpers: see run.h.
#include "run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

scratch::scratch()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/addsound-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    dir = pattern;
}

scratch::~scratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string readfile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void writefile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

static std::string addsound, wine, wineprefix, native;

// gtest's main, taking the program under test from the command line.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto value = [&](const char *key, std::string &to) {
            std::string prefix = std::string("--") + key + "=";
            if (arg.compare(0, prefix.size(), prefix) != 0)
                return false;
            to = arg.substr(prefix.size());
            return true;
        };
        if (!value("addsound", addsound) && !value("wine", wine)
            && !value("wineprefix", wineprefix) && !value("native", native)) {
            fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}

std::string toolpath()
{
    if (addsound.empty())
        throw std::runtime_error("no --addsound=PATH names the program to test");
    return addsound;
}

bool onwindows()
{
    return !wine.empty();
}

std::string nativepath()
{
    return native;
}

std::string prefixpath()
{
    return wineprefix;
}

int wineserver(const std::string &prefix)
{
    struct stat st;
    const std::string &served = prefix.empty() ? wineprefix : prefix;
    if (served.empty() || stat(served.c_str(), &st) != 0)
        return 0;
    char folder[64];
    snprintf(folder, sizeof folder, "/server-%llx-%llx", (unsigned long long)st.st_dev,
             (unsigned long long)st.st_ino);
    int found = 0;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char cwd[4096];
        ssize_t n = readlink(("/proc/" + pid + "/cwd").c_str(), cwd, sizeof cwd - 1);
        if (n <= 0)
            continue;
        std::string at(cwd, n), name = folder;
        if (at.size() > name.size() && at.compare(at.size() - name.size(), name.size(), name) == 0) {
            // A server starting works there a moment before it forks the one
            // that lasts, which leads a session of its own, and ends.
            std::ifstream in("/proc/" + pid + "/stat");
            std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            size_t close = stat.rfind(')');
            long session = 0;
            if (close == std::string::npos
                || sscanf(stat.c_str() + close + 1, " %*c %*d %*d %ld", &session) != 1
                || session != std::stol(pid))
                continue;
            if (found != 0)
                return 0; // one that has ended is still going away
            found = std::stoi(pid);
        }
    }
    return found;
}

std::string lineends(const std::string &text)
{
    if (!onwindows())
        return text;
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // read as a line feed, written as CR LF below
        if (text[i] == '\n')
            out += '\r';
        out += text[i];
    }
    return out;
}

// The environment of a run of the program under test, with Wine's own
// settings where it is the Windows program, and more.
static std::vector<std::string> environment(const std::vector<std::string> &more = {},
                                            const std::string &prefix = "")
{
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; e++)
        env.push_back(*e);
    if (onwindows()) {
        env.push_back("WINEPREFIX=" + (prefix.empty() ? wineprefix : prefix));
        env.push_back("WINEDEBUG=-all");
    }
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// In a child about to run the program: the signals that stop programs at
// their defaults and none blocked, as from a console, whatever ran the tests.
static void defaultsignals()
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGXFSZ, SIGPIPE})
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

outcome runtool(const std::string &dir, const std::string &input,
                const runoptions &options, void (*started)(int, void *),
                void *arg)
{
    std::string program = options.native ? nativepath()
                        : options.program.empty() ? toolpath() : options.program;
    // Everything the child needs is made before fork: tests may start runs
    // from several threads at once.
    std::vector<std::string> args;
    if (!options.strace.empty())
        args = {"/usr/bin/strace", "-f", "-y", "-qq", "-o", options.strace,
                "-e", "trace=openat,open,ftruncate,fsync,fdatasync,write,pwrite64,close,"
                "rename,renameat,renameat2,unlink,unlinkat"};
    if (!options.strace.empty() && !options.inject.empty()) {
        args.push_back("-e");
        args.push_back("inject=" + options.inject);
    }
    if (onwindows() && !options.native)
        args.push_back(wine);
    args.push_back(program);
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment({}, options.wineprefix);
    // LeakSanitizer cannot work under ptrace, and ends a traced program of a
    // sanitizer build with status 1: it is left out there.
    if (!options.strace.empty()) {
        bool set = false;
        for (std::string &e : env)
            if (e.rfind("ASAN_OPTIONS=", 0) == 0) {
                e += ":detect_leaks=0";
                set = true;
            }
        if (!set)
            env.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (options.failinginput) {
        // All of it there before the program starts, and then nothing.
        if (write(in[1], input.data(), input.size()) != (ssize_t)input.size()
            || fcntl(in[0], F_SETFL, O_NONBLOCK) != 0)
            throw std::runtime_error("cannot prepare the input");
    }
    // Nobody ever reads a closed output: not even for a moment after fork.
    if (options.closedoutput)
        close(out[0]);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        if (!options.inputfile.empty()) {
            int fd = open(options.inputfile.c_str(), O_RDONLY);
            if (fd < 0 || dup2(fd, 0) < 0)
                _exit(126);
        }
        if (!options.output.empty()) {
            int fd = open(options.output.c_str(), O_WRONLY);
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(126);
        }
        if (!options.errors.empty()) {
            int fd = open(options.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 2) < 0)
                _exit(126);
        }
        close(in[0]); close(in[1]); close(out[1]);
        if (!options.closedoutput)
            close(out[0]);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // A group of its own is never orphaned, so that SIGTSTP stops it.
        defaultsignals();
        if (options.ignored != 0)
            signal(options.ignored, SIG_IGN);
        setpgid(0, 0);
        struct rlimit limit = {options.filesize, options.filesize};
        struct rlimit nocore = {0, 0};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || setrlimit(RLIMIT_CORE, &nocore) != 0)
            _exit(126);
        gid_t besides = options.group;
        if (options.unprivileged && geteuid() == 0
            && (setgroups(besides != 0 ? 1 : 0, &besides) != 0 || setgid(65534) != 0
                || setuid(65534) != 0))
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    signal(SIGPIPE, SIG_IGN);
    size_t sent = options.failinginput ? input.size() : 0;
    while (sent < input.size()) {
        ssize_t n = write(in[1], input.data() + sent, input.size() - sent);
        if (n <= 0)
            break; // the program stopped reading; its outcome says why
        sent += n;
    }
    if (started)
        started(pid, arg);
    for (size_t later = 0; later < options.later.size();) {
        ssize_t n = write(in[1], options.later.data() + later, options.later.size() - later);
        if (n <= 0)
            break;
        later += n;
    }
    if (!options.failinginput)
        close(in[1]);
    outcome result;
    char buffer[65536];
    for (; !options.closedoutput;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.out.append(buffer, n);
    }
    if (!options.closedoutput)
        close(out[0]);
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    if (options.failinginput)
        close(in[1]);
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

// The text that the bytes raw show on a terminal, without escape sequences
// (CSI, OSC, and those of two bytes) and carriage returns.
static std::string screentext(const std::string &raw)
{
    std::string text;
    for (size_t i = 0; i < raw.size(); i++) {
        char c = raw[i];
        if (c == '\r')
            continue;
        if (c != '\x1b') {
            text += c;
            continue;
        }
        if (++i >= raw.size())
            break;
        if (raw[i] == '[') {
            // Parameters and intermediates, up to a final byte.
            while (++i < raw.size() && (raw[i] < 0x40 || raw[i] > 0x7e)) {
            }
        } else if (raw[i] == ']') {
            // Up to BEL or ESC backslash.
            while (++i < raw.size() && raw[i] != '\x07' && raw[i] != '\x1b') {
            }
            if (i < raw.size() && raw[i] == '\x1b')
                i++;
        }
    }
    return text;
}

// Reads what the terminal master shows into raw, waiting up to ms for it.
// False once nothing can show any more (no process has the terminal open).
static bool readscreen(int master, std::string &raw, int ms)
{
    struct pollfd p = {master, POLLIN, 0};
    int ready = poll(&p, 1, ms);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    if (n == 0)
        return false;
    raw.append(buffer, n);
    return true;
}

// Where the screen shows the step's text, from from on: the place that,
// with the text's length added, is where it ends; npos where it does not
// show. Across lines, the line ends within the text are passed over.
static size_t findshown(const std::string &screen, const keystrokes &step, size_t from)
{
    if (!step.across)
        return screen.find(step.wait, from);
    for (size_t at = from; at < screen.size(); at++) {
        size_t i = at, k = 0;
        while (i < screen.size() && k < step.wait.size()) {
            if (screen[i] == '\n' && k > 0) {
                i++;
                continue;
            }
            if (screen[i] != step.wait[k])
                break;
            i++;
            k++;
        }
        if (k == step.wait.size())
            return i - step.wait.size();
    }
    return std::string::npos;
}

outcome runterminal(const std::string &dir, const std::vector<keystrokes> &steps,
                    const std::vector<std::string> &arguments, int columns)
{
    std::vector<std::string> args;
    if (onwindows())
        args.push_back(wine);
    args.push_back(toolpath());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Wine decodes what is typed at a terminal by the locale's character set.
    std::vector<std::string> env = environment({"LC_ALL=C.UTF-8"});
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    struct winsize size = {};
    size.ws_row = 50;
    size.ws_col = (unsigned short)columns;
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0
        || ptsname_r(master, name, sizeof name) != 0 || ioctl(master, TIOCSWINSZ, &size) != 0)
        throw std::runtime_error("cannot make a pseudo-terminal");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A session of its own, whose controlling terminal is the new one.
        if (setsid() < 0)
            _exit(126);
        int slave = open(name, O_RDWR);
        if (slave < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0)
            _exit(126);
        if (slave > 2)
            close(slave);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        defaultsignals();
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    using clock = std::chrono::steady_clock;
    std::string raw;
    size_t from = 0;
    bool showing = true, killed = false;
    for (const keystrokes &step : steps) {
        auto deadline = clock::now() + std::chrono::minutes(1);
        size_t at;
        while ((at = findshown(screentext(raw), step, from)) == std::string::npos
               && showing && clock::now() < deadline)
            showing = readscreen(master, raw, 100);
        if (at == std::string::npos) {
            killed = true;
            break;
        }
        from = at + step.wait.size();
        // Wine's console takes the terminal (turns its own line editing
        // and echo off) a moment after the first prompt may show: keys
        // typed before that would go through the terminal's line editing.
        struct termios mode;
        while (onwindows() && showing && clock::now() < deadline
               && tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) != 0)
            showing = readscreen(master, raw, 10);
        if (write(master, step.typed.data(), step.typed.size()) != (ssize_t)step.typed.size())
            throw std::runtime_error("cannot type at the terminal");
    }
    outcome result;
    int status;
    auto deadline = clock::now() + std::chrono::minutes(1);
    pid_t ended;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0) {
        if (killed || clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            killed = true;
        }
        if (!showing || !readscreen(master, raw, 100)) {
            showing = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (ended < 0)
        throw std::runtime_error("waitpid failed");
    // What it wrote before it ended, still in the terminal.
    while (showing && raw.size() < (1 << 20)) {
        size_t had = raw.size();
        showing = readscreen(master, raw, 0);
        if (raw.size() == had)
            break;
    }
    close(master);
    result.out = screentext(raw);
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

bool waitstopped(int pid)
{
    for (int i = 0; i < 1000; i++) {
        std::string stat = readfile("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void waitdefaults(int pid)
{
    for (pid_t group; (group = getpgid(pid)) != pid && group != -1;)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

std::string biglist(size_t size)
{
    std::string text = "{\n";
    for (int i = 0; text.size() < size; i++)
        text += "  \"block.thing" + std::to_string(i) + ".step\": {\"sounds\": [\"block/thing"
              + std::to_string(i) + "/step\", {\"name\": \"x\", \"volume\": 0.5}]},\n";
    return text + "  \"last\": {\"sounds\": [\"last\"]}\n}\n";
}

static std::string excerpt(const std::string &text, size_t at)
{
    size_t from = at < 20 ? 0 : at - 20;
    return testing::PrintToString(text.substr(from, 60));
}

testing::AssertionResult same(const std::string &got, const std::string &want)
{
    if (got == want)
        return testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        at++;
    return testing::AssertionFailure()
        << "got " << got.size() << " bytes, want " << want.size()
        << "; first difference at byte " << at << "\n  got:  " << excerpt(got, at)
        << "\n  want: " << excerpt(want, at);
}
