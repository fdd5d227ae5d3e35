// Stops of addsound: signals sent at moments spread over one insertion into
// a large list. Whenever they come, the list afterwards is the old one or the
// old one with the new entry in front, never anything between, and nothing
// of the call is left behind; a hard stop that cannot be held leaves the old
// text whole in sounds.backup.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "layout.h"
#include "run.h"

namespace {

using steady = std::chrono::steady_clock;

struct shot {
    std::chrono::microseconds after;
    int signal;
    std::string dir;              // the folder of the list
    std::string whilestopped;     // for a suspend: the list as it was while stopped
    bool stopped = false;
    bool inrewrite = false;       // after counts from the start of the rewrite
    bool sentinrewrite = false;   // the list was seen in its rewrite before
                                  // and after the signal was sent
};

// Waits until the first byte of the list in dir is a NUL byte (nul), or is
// one no more: while the list is written anew, it is one.
void waitfirstbyte(const std::string &dir, bool nul)
{
    int fd = open((dir + "/sounds.json").c_str(), O_RDONLY);
    char first = 1;
    for (auto start = steady::now(); steady::now() - start < std::chrono::seconds(20);)
        if (pread(fd, &first, 1, 0) == 1 && (first == '\0') == nul)
            break;
    close(fd);
}

// The first byte of the list in dir, or -1 where it cannot be read.
int firstbyte(const std::string &dir)
{
    int fd = open((dir + "/sounds.json").c_str(), O_RDONLY);
    unsigned char first;
    int got = fd >= 0 && pread(fd, &first, 1, 0) == 1 ? first : -1;
    if (fd >= 0)
        close(fd);
    return got;
}

// Sends the shot's signal after its time, from the start of the call or of
// the rewrite, and notes whether it was sent in the rewrite; a suspend is
// waited for, the list read while stopped, and the program let go on.
void fire(int pid, void *arg)
{
    shot *s = static_cast<shot *>(arg);
    waitdefaults(pid);
    if (s->inrewrite)
        waitfirstbyte(s->dir, true);
    std::this_thread::sleep_for(s->after);
    kill(pid, s->signal);
    // The rewrite's NUL byte goes once: seen after the kill, it stood
    // throughout it.
    s->sentinrewrite = firstbyte(s->dir) == 0;
    if (s->signal == SIGTSTP) {
        s->stopped = waitstopped(pid);
        s->whilestopped = readfile(s->dir + "/sounds.json");
        kill(pid, SIGCONT);
    }
}

// Notes in arg how long the list, watched from outside, took to be written
// anew.
void timerewrite(int pid, void *arg)
{
    shot *s = static_cast<shot *>(arg);
    waitdefaults(pid);
    waitfirstbyte(s->dir, true);
    auto start = steady::now();
    waitfirstbyte(s->dir, false);
    s->after = std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - start);
}

// How long the rewrite of the list old takes, as watched from outside.
std::chrono::microseconds rewritelength(const std::string &old)
{
    scratch folder;
    shot s = {std::chrono::microseconds(0), 0, folder.dir, "", false};
    writefile(folder.path("sounds.json"), old);
    runtool(folder.dir, "bell\n", {}, timerewrite, &s);
    return s.after;
}

// How long one insertion takes here, from start to end of the program.
std::chrono::microseconds calllength(const std::string &old)
{
    std::vector<std::chrono::microseconds> times;
    for (int i = 0; i < 3; i++) {
        scratch folder;
        writefile(folder.path("sounds.json"), old);
        auto start = steady::now();
        outcome got = runtool(folder.dir, "bell\n");
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - start));
        EXPECT_NE(got.out.find(done("bell")), std::string::npos);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

class Interrupt : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        old = new std::string(biglist(32 << 20));
        added = new std::string(block("bell") + old->substr(1));
        length = calllength(*old);
    }
    static void TearDownTestSuite()
    {
        delete old;
        delete added;
    }
    static std::string *old, *added;
    static std::chrono::microseconds length;
};

std::string *Interrupt::old, *Interrupt::added;
std::chrono::microseconds Interrupt::length;

// Sends each signal of sigs at moments spread over length, from the start of
// a call or (inrewrite) of its rewrite. Each one seen sent during the
// rewrite must be held until the entry is in, and end the program before it
// says so; returns how many were seen so.
int sendduring(const std::vector<int> &sigs, int moments, const std::string &old,
               const std::string &added, std::chrono::microseconds length, bool inrewrite)
{
    int held = 0, tries = 0;
    for (int sig : sigs) {
        for (int moment = 0; moment < moments; moment++) {
            scratch folder;
            shot s = {length * moment / (moments - 1), sig, folder.dir, "", false, inrewrite};
            SCOPED_TRACE(testing::Message() << "signal " << sig << " (" << strsignal(sig)
                         << ") after " << s.after.count() << " us of " << length.count()
                         << (inrewrite ? " of the rewrite" : " of the call"));
            writefile(folder.path("sounds.json"), old);
            outcome got = runtool(folder.dir, "bell\n", {}, fire, &s);
            std::string now = readfile(folder.path("sounds.json"));
            EXPECT_TRUE(now == old || now == added) << now.size() << " bytes";
            EXPECT_FALSE(exists(folder.path("sounds.backup.new")));
            // A call that ended with the list as it was changed nothing.
            if (now == old) {
                EXPECT_FALSE(exists(folder.path("sounds.backup")));
            }
            // It ends by the signal, and claims success only when the
            // entry is in.
            EXPECT_EQ(got.signal, sig);
            if (got.out.find(done("bell")) != std::string::npos) {
                EXPECT_TRUE(now == added);
            }
            if (s.sentinrewrite) {
                EXPECT_TRUE(now == added) << "a signal sent during the rewrite was not held";
                EXPECT_EQ(got.out.find(done("bell")), std::string::npos);
                held++;
            }
            tries++;
        }
    }
    std::cout << held << " of " << tries << " signals were sent during a rewrite and held\n";
    return held;
}

TEST_F(Interrupt, TheListIsAlwaysWholeAndTheSignalStillEndsTheProgram)
{
    // The stops a user or the system sends, and two that nobody means as
    // one but that end a program all the same: at moments spread over the
    // whole call, and over its rewrite, where each must be held.
    std::vector<int> sigs = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1};
    sendduring(sigs, 8, *old, *added, length, false);
    EXPECT_GT(sendduring(sigs, 3, *old, *added, rewritelength(*old) / 2, true), 0);
}

TEST_F(Interrupt, SignalsThatFaultsRaiseAndThoseTheCLibraryKeepsAreHeldToo)
{
    // Sent by another program with kill, they wait like the rest; 32 and 33
    // are the two that the C library keeps for itself. They are sent while
    // the list is rewritten, where a stop must be held.
    std::vector<int> sigs = {32, 33, SIGABRT, SIGTRAP, SIGBUS, SIGSYS, SIGSEGV, SIGFPE, SIGILL};
    EXPECT_GT(sendduring(sigs, 3, *old, *added, rewritelength(*old) / 2, true), 0);
}

TEST_F(Interrupt, ASuspendWaitsForTheFilesAndTheProgramGoesOnAfterIt)
{
    int during = 0;
    for (int tenth = 0; tenth <= 10; tenth++) {
        scratch folder;
        shot s = {length * tenth / 10, SIGTSTP, folder.dir, "", false};
        SCOPED_TRACE(testing::Message() << "SIGTSTP after " << s.after.count() << " us of "
                     << length.count());
        writefile(folder.path("sounds.json"), *old);
        outcome got = runtool(folder.dir, "bell\n", {}, fire, &s);
        ASSERT_TRUE(s.stopped);
        ASSERT_TRUE(s.whilestopped == *old || s.whilestopped == *added)
            << s.whilestopped.size() << " bytes while stopped";
        // The stop was held to the end of the call, or came before it.
        if (s.whilestopped == *added && got.out.find(done("bell")) != std::string::npos)
            during++;
        EXPECT_EQ(got.status, 0);
        EXPECT_NE(got.out.find(done("bell")), std::string::npos);
        EXPECT_TRUE(same(readfile(folder.path("sounds.json")), *added));
    }
    std::cout << during << " of 11 suspends stopped the program with the entry in\n";
}

// Sends SIGKILL the microseconds in arg after the list, watched from
// outside, has begun to be written anew.
void killinrewrite(int pid, void *arg)
{
    shot *s = static_cast<shot *>(arg);
    waitdefaults(pid);
    waitfirstbyte(s->dir, true);
    std::this_thread::sleep_for(s->after);
    kill(pid, SIGKILL);
}

TEST_F(Interrupt, AHardStopInTheRewriteLeavesTheOldTextWholeInTheBackup)
{
    // The list is watched and the stop sent while it is being written anew,
    // at moments spread over the rewrite.
    std::chrono::microseconds rewrite = rewritelength(*old);
    int cut = 0, tries = 0;
    for (int tenth = 0; tenth < 8; tenth++) {
        scratch folder;
        shot s = {rewrite * tenth / 10, SIGKILL, folder.dir, "", false};
        SCOPED_TRACE(testing::Message() << "SIGKILL " << s.after.count()
                     << " us after the list began to be written anew");
        writefile(folder.path("sounds.json"), *old);
        outcome got = runtool(folder.dir, "bell\n", {}, killinrewrite, &s);
        EXPECT_EQ(got.signal, SIGKILL);
        tries++;
        std::string now = readfile(folder.path("sounds.json"));
        if (now == *added)
            continue; // the rewrite was done before the stop landed
        ASSERT_NE(now, *old) << "the list was being written, but is the old one";
        // Cut in the middle of the rewrite: the way back the README gives.
        cut++;
        ASSERT_TRUE(same("{" + readfile(folder.path("sounds.backup")), *old));
        // And the next run refuses the cut list, keeping the copy.
        outcome next = runtool(folder.dir, "horn\n");
        EXPECT_NE(next.out.find("sounds.json holds NUL bytes"), std::string::npos) << next.out;
        EXPECT_TRUE(same("{" + readfile(folder.path("sounds.backup")), *old));
    }
    // A stop must land in the rewrite, or its way back is not shown: the
    // first is sent as soon as the rewrite is seen.
    EXPECT_GT(cut, 0);
    std::cout << cut << " of " << tries << " hard stops cut the list; its old text was in sounds.backup\n";
}

// A stop sent at a point of the call, found by watching the files from
// outside.
struct pointed {
    std::string dir;
    size_t copied;           // the new copy's size once it is complete
    int signal;
    bool stopped = false;    // it came with the copy complete, the backup
                             // not yet replaced
};

// Stops the program as soon as its new copy of the list is complete, sends
// the signal, and lets it go on: the signal comes while the copy is flushed
// to the disk, however fast that is here.
void stopwhencopied(int pid, void *arg)
{
    pointed *p = static_cast<pointed *>(arg);
    waitdefaults(pid);
    std::string copy = p->dir + "/sounds.backup.new";
    struct stat st;
    for (auto start = steady::now(); steady::now() - start < std::chrono::seconds(20);)
        if (stat(copy.c_str(), &st) == 0 && (size_t)st.st_size == p->copied)
            break;
    kill(pid, SIGSTOP);
    EXPECT_TRUE(waitstopped(pid));
    p->stopped = exists(copy) && readfile(p->dir + "/sounds.backup") == "an earlier copy";
    kill(pid, p->signal);
    kill(pid, SIGCONT);
}

TEST_F(Interrupt, AStopOnceTheCopyIsCompleteLeavesTheEarlierBackup)
{
    // The copy is complete but not yet the backup: the call ends with
    // nothing changed, sounds.backup still holding what it held.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        pointed p = {"", old->size() - 1, sig};
        for (int attempt = 0; attempt < 5 && !p.stopped; attempt++) {
            scratch folder;
            p.dir = folder.dir;
            SCOPED_TRACE(testing::Message() << "signal " << sig << ", attempt " << attempt);
            writefile(folder.path("sounds.json"), *old);
            writefile(folder.path("sounds.backup"), "an earlier copy");
            outcome got = runtool(folder.dir, "bell\n", {}, stopwhencopied, &p);
            if (!p.stopped)
                continue; // the point had passed: tried again
            EXPECT_EQ(got.signal, sig);
            EXPECT_EQ(got.out, "Insert your audio file name you want to add into sounds.json: ");
            EXPECT_TRUE(same(readfile(folder.path("sounds.json")), *old));
            EXPECT_EQ(readfile(folder.path("sounds.backup")), "an earlier copy");
            EXPECT_FALSE(exists(folder.path("sounds.backup.new")));
        }
        EXPECT_TRUE(p.stopped) << "the program was never stopped at that point";
    }
}

// Sends the signal in arg once the program is copying the list.
void signalwhilecopying(int pid, void *arg)
{
    pointed *p = static_cast<pointed *>(arg);
    waitdefaults(pid);
    for (auto start = steady::now(); steady::now() - start < std::chrono::seconds(20);)
        if (exists(p->dir + "/sounds.backup.new"))
            break;
    p->stopped = exists(p->dir + "/sounds.backup.new");
    kill(pid, p->signal);
}

TEST_F(Interrupt, ASignalTheProgramIgnoresIsNoStop)
{
    // Started ignoring SIGHUP, as under nohup, or sent SIGPIPE, which it
    // ignores itself: the call goes on, is told, and so is the next one.
    for (int sig : {SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(sig));
        scratch folder;
        pointed p = {folder.dir, 0, sig};
        runoptions options;
        options.ignored = sig == SIGHUP ? SIGHUP : 0;
        writefile(folder.path("sounds.json"), *old);
        outcome got = runtool(folder.dir, "bell horn\n", options, signalwhilecopying, &p);
        EXPECT_TRUE(p.stopped) << "the signal came before the call";
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.out, says::prompt + done("bell") + says::prompt + done("horn") + says::prompt + "\n");
        EXPECT_TRUE(same(readfile(folder.path("sounds.json")),
                         block("horn") + block("bell").substr(1) + old->substr(1)));
    }
}

TEST(Prompt, AtThePromptASignalActsAtOnce)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        scratch folder;
        writefile(folder.path("sounds.json"), "{}");
        shot s = {std::chrono::milliseconds(100), sig, "", "", false};
        outcome got = runtool(folder.dir, "", {}, fire, &s);
        EXPECT_EQ(got.signal, sig);
        EXPECT_EQ(got.out, "Insert your audio file name you want to add into sounds.json: ");
        EXPECT_EQ(readfile(folder.path("sounds.json")), "{}");
        EXPECT_FALSE(exists(folder.path("sounds.backup")));
    }
}

// A hard stop of a drop: SIGKILL the microseconds in after from the start
// of the call, or from the start of its rewrite, as watched from outside.
struct dropkill {
    std::string dir;
    std::chrono::microseconds after;
    bool inrewrite;
};

void killdrop(int pid, void *arg)
{
    dropkill *k = static_cast<dropkill *>(arg);
    waitdefaults(pid);
    if (k->inrewrite)
        waitfirstbyte(k->dir, true);
    std::this_thread::sleep_for(k->after);
    kill(pid, SIGKILL);
}

// The names in a folder.
std::set<std::string> namesin(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(HardStop, ADropOfHundredsOfFilesKilledAtRandomMomentsLeavesTheOldListOrTheNewOne)
{
    // 300 sound files dropped into a list of 8 MiB go in in one insertion;
    // kill -9 at random moments of the call, and of its rewrite, leaves the
    // list as it was, or with all of them in, or cut as a rewrite stopped
    // hard leaves it (its first byte a NUL byte, the old text whole in
    // sounds.backup), never some of them; and once the next run is done
    // nothing of the call is left beside the list and its backup.
    const int files = 300;
    const std::string old = biglist(8 << 20);
    const std::string mono = readfile(std::string(SOUNDFILES) + "/mono.ogg");
    auto make = [&](const scratch &folder) {
        writefile(folder.path("sounds.json"), old);
        std::filesystem::create_directory(folder.path("sounds"));
        for (int i = 0; i < files; i++)
            writefile(folder.path("sounds/step" + std::to_string(i) + "_stone.ogg"), mono);
    };
    runoptions options;
    options.arguments = {"sounds"};
    // The list the drop leaves, and how long it takes.
    scratch first;
    make(first);
    auto start = steady::now();
    outcome got = runtool(first.dir, "", options);
    auto length = std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - start);
    ASSERT_EQ(got.status, 0) << got.out;
    const std::string added = readfile(first.path("sounds.json"));
    ASSERT_GT(added.size(), old.size());
    ASSERT_EQ(added.substr(added.size() - old.size() + 1), old.substr(1));
    std::random_device seed;
    unsigned seeded = seed();
    std::mt19937 rng(seeded);
    SCOPED_TRACE(testing::Message() << "moments drawn from seed " << seeded);
    int olds = 0, news = 0, cuts = 0;
    for (int i = 0; i < 12; i++) {
        scratch folder;
        make(folder);
        // Half of them anywhere in the call, half in its rewrite.
        bool inrewrite = i % 2 == 1;
        long long span = inrewrite ? length.count() / 3 : length.count() * 6 / 5;
        dropkill k = {folder.dir, std::chrono::microseconds(rng() % (span + 1)), inrewrite};
        SCOPED_TRACE(testing::Message() << "SIGKILL " << k.after.count() << " us after the start of "
                     << (inrewrite ? "the rewrite" : "the call") << ", which takes "
                     << length.count() << " us in all");
        got = runtool(folder.dir, "", options, killdrop, &k);
        std::string now = readfile(folder.path("sounds.json"));
        std::set<std::string> names = namesin(folder.dir);
        // A stop before the new backup took its name may leave it under its
        // own, which the next call removes.
        names.erase("sounds.backup.new");
        EXPECT_TRUE(names == std::set<std::string>({"sounds", "sounds.json"})
                    || names == std::set<std::string>({"sounds", "sounds.json", "sounds.backup"}));
        if (now == old) {
            olds++;
        } else if (now == added) {
            news++;
            EXPECT_TRUE(same(readfile(folder.path("sounds.backup")), old.substr(1)));
        } else {
            cuts++;
            ASSERT_FALSE(now.empty());
            EXPECT_EQ(now[0], '\0') << "a list neither old nor new is not marked cut";
            ASSERT_TRUE(same("{" + readfile(folder.path("sounds.backup")), old));
        }
        if (got.signal != SIGKILL) {
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(now, added);
        }
        // The next run: a cut list is refused, and nothing is changed; else
        // the drop goes in, or is in.
        outcome next = runtool(folder.dir, "", options);
        std::string after = readfile(folder.path("sounds.json"));
        if (now == old || now == added) {
            EXPECT_EQ(next.status, 0) << next.out;
            EXPECT_TRUE(same(after, added));
        } else {
            EXPECT_NE(next.out.find("sounds.json holds NUL bytes"), std::string::npos) << next.out;
            EXPECT_EQ(after, now);
        }
        EXPECT_EQ(namesin(folder.dir), std::set<std::string>({"sounds", "sounds.json", "sounds.backup"}));
        EXPECT_EQ(namesin(folder.path("sounds")).size(), (size_t)files);
    }
    std::cout << "12 hard stops of a drop of " << files << " files (" << length.count()
              << " us): " << olds << " left the old list, " << news << " the new one, " << cuts
              << " a cut one with the old text in sounds.backup\n";
}

} // namespace
