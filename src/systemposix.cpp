// Platform layer, POSIX side (see system.h): files opened by descriptor so
// that nothing but a regular file is opened and no link is written through,
// an open-file-description lock on one byte far past the end of the list,
// signals blocked by the system call itself, fsync for the disk.
#include "system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#ifndef F_OFD_SETLKW
#include <sys/file.h>
#endif

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

const bool crlftext = false;
const bool slashhelp = false;

// The working directory's path as it was reached, links kept as the user
// went through them (a shell's $PWD): the game reaches a pack's folders by
// the same names. "" where none is known.
static char workpath[PATH_MAX];

// Tells whether path and "." are the one folder.
static bool leadshere(const char *path)
{
    struct stat there, here;
    return stat(path, &there) == 0 && stat(".", &here) == 0 && there.st_dev == here.st_dev
        && there.st_ino == here.st_ino;
}

// name, where it begins with ../, as the folder above the working
// directory's path as it was reached names it, where that folder is named
// assets (in any letters), into path (PATH_MAX bytes): the namespace's own
// assets folder, as the game reaches it, where the namespace's folder is a
// link. Else name itself.
static const char *reached(const char *name, char *path)
{
    if (strncmp(name, "../", 3) != 0 || workpath[0] == '\0' || !leadshere(workpath))
        return name;
    size_t n = (size_t)(strrchr(workpath, '/') - workpath);
    size_t above = n;
    while (above > 0 && workpath[above - 1] != '/')
        above--;
    if (n - above != 6 || strncasecmp(workpath + above, "assets", 6) != 0
        || n + strlen(name + 2) >= PATH_MAX)
        return name;
    memcpy(path, workpath, n);
    memcpy(path + n, name + 2, strlen(name + 2) + 1);
    return path;
}

static sysresult fromerrno(int error)
{
    switch (error) {
    case ENOENT:
        return sysabsent;
    case ELOOP:
    case EISDIR:
    case ENXIO:
    case ENOTDIR:
        return sysnotfile;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return sysdenied;
    default:
        return sysfailed;
    }
}

// Turns the descriptor of a regular file into a binary stream without a
// buffer of its own. Closes fd on failure.
static sysresult streamof(int fd, const char *mode, FILE **fp)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(fd);
        return sysfailed;
    }
    *fp = fdopen(fd, mode);
    if (*fp == nullptr) {
        close(fd);
        return sysfailed;
    }
    // Every write reaches the file at once: a stream never holds text
    // that a failed write left behind.
    if (setvbuf(*fp, nullptr, _IONBF, 0) != 0) {
        fclose(*fp);
        *fp = nullptr;
        return sysfailed;
    }
    return sysok;
}

// Opens name with flags. A file that another program holds under a lease
// (a file server's oplock or delegation) cannot be opened at once: the
// holder is asked to let it go and waited for, a few seconds at most, as
// the Windows program waits for a file held without sharing.
static int waitopen(const char *name, int flags)
{
    for (int tries = 0;; tries++) {
        int fd = open(name, flags);
        if (fd >= 0 || errno != EWOULDBLOCK || tries == 30)
            return fd;
        usleep(100000);
        errno = EWOULDBLOCK;
    }
}

// Tells whether the file open as fd (a descriptor that opens nothing will
// do) is on one of the file systems that the kernel makes up as they are
// read, where reading a file may do something: reading /proc/kmsg uses up
// the kernel's log.
static bool pseudofile(int fd)
{
#ifdef __linux__
    static const unsigned long made[] = {
        PROC_SUPER_MAGIC, SYSFS_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC, SECURITYFS_MAGIC,
        CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC, PSTOREFS_MAGIC, EFIVARFS_MAGIC,
        SELINUX_MAGIC, SMACK_MAGIC, NSFS_MAGIC, BINFMTFS_MAGIC,
        0x62656570, // configfs
        0x65735543, // fusectl
    };
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0)
        return false;
    for (unsigned long type : made)
        if ((unsigned long)fs.f_type == type)
            return true;
#else
    (void)fd;
#endif
    return false;
}

// Looks name up, following links, and tells whether it is a regular file:
// sysok with *path the way to open what was found. Where the system can,
// the name is looked up once into a descriptor that opens nothing (*found),
// and *path leads through that descriptor, so that nothing put in the
// file's place meanwhile is ever opened.
static sysresult lookup(const char *name, int *found, char *path, size_t size)
{
    struct stat st;
    *found = -1;
    snprintf(path, size, "%s", name);
#ifdef O_PATH
    *found = open(name, O_PATH | O_CLOEXEC);
    if (*found < 0)
        return fromerrno(errno);
    if (fstat(*found, &st) != 0 || !S_ISREG(st.st_mode))
        return sysnotfile;
    if (access("/proc/self/fd", F_OK) == 0)
        snprintf(path, size, "/proc/self/fd/%d", *found);
    return sysok;
#else
    if (stat(name, &st) != 0)
        return fromerrno(errno);
    return S_ISREG(st.st_mode) ? sysok : sysnotfile;
#endif
}

sysresult openlist(const char *name, FILE **fp, bool *writable)
{
    // Only a regular file is opened: opening a device may do something,
    // and opening a FIFO wakes whoever waits at its other end.
    int found;
    char path[64 + 4096];
    sysresult looked = lookup(name, &found, path, sizeof path);
    int fd = -1;
    if (looked == sysok) {
        int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        fd = waitopen(path, flags | O_RDWR);
        *writable = fd >= 0;
        // A read-only list, or one whose lease still holds it after the
        // wait (a read lease lets others read), is read: the call then
        // tells that it cannot be written.
        if (fd < 0 && (fromerrno(errno) == sysdenied || errno == EWOULDBLOCK))
            fd = waitopen(path, flags | O_RDONLY);
        if (fd < 0)
            looked = fromerrno(errno);
    }
    if (found >= 0)
        close(found);
    if (looked != sysok)
        return looked;
    struct stat st;
    // Where the name itself was opened, what was opened may have been put
    // there since it was looked at.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return sysnotfile;
    }
    return streamof(fd, *writable ? "r+b" : "rb", fp);
}

sysresult makefile(const char *name, FILE *like, FILE **fp)
{
    struct stat st;
    if (fstat(fileno(like), &st) != 0)
        return sysfailed;
    // A list with an access list of its own: its group bits are that list's
    // mask, not what its group may do. The access list is copied whole.
    char acl[4096];
    ssize_t acllength = fgetxattr(fileno(like), "system.posix_acl_access", acl, sizeof acl);
    bool hasacl = acllength > 0 || (acllength < 0 && errno == ERANGE);
    int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    // New files start private, whatever the umask; fchmod widens them.
    int fd = open(name, flags, 0600);
    if (fd < 0 && errno == EEXIST && unlink(name) == 0)
        fd = open(name, flags, 0600);
    if (fd < 0)
        return fromerrno(errno);
    // The owner is kept where this process may give it, as when root adds
    // a name to someone's list; elsewhere the file stays this user's, and
    // keeps the list's group where this user belongs to it. A group that
    // cannot be given gets none of the list's group access: its members
    // are not the list's.
    mode_t mode = st.st_mode & 0777;
    bool grouped = fchown(fd, st.st_uid, st.st_gid) == 0
        || fchown(fd, (uid_t)-1, st.st_gid) == 0;
    if (!grouped)
        mode &= ~(mode_t)070;
    // An access list that cannot be copied, or whose entry for the owning
    // group would go to another group, leaves the copy to this user alone.
    if (hasacl && (!grouped || acllength < 0
                   || fsetxattr(fd, "system.posix_acl_access", acl, acllength, 0) != 0))
        mode &= 0700;
    if (fchmod(fd, mode) != 0) {
        close(fd);
        unlink(name);
        return sysfailed;
    }
    sysresult result = streamof(fd, "w+b", fp);
    if (result != sysok)
        unlink(name);
    return result;
}

sysresult makescratch(const char *name, FILE **fp)
{
#ifdef O_TMPFILE
    // Where the system makes a file with no name at all, nothing of it can
    // be left in the folder, whatever stops the program or the machine; a
    // file system that cannot refuses, and the file is made by a name.
    int nameless = open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (nameless >= 0)
        return streamof(nameless, "w+b", fp);
#endif
    static unsigned counter;
    char made[4096];
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 16; tries++) {
        unsigned tag = (unsigned)getpid() * 2654435761u + (unsigned)time(nullptr)
            + 40503u * ++counter;
        int n = snprintf(made, sizeof made, "%s.%08x", name, tag);
        if (n < 0 || n >= (int)sizeof made)
            return sysfailed;
        fd = open(made, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fromerrno(errno);
    }
    if (fd < 0)
        return sysfailed;
    if (unlink(made) != 0) {
        close(fd);
        unlink(made);
        return sysfailed;
    }
    return streamof(fd, "w+b", fp);
}

sysresult syncfolder()
{
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fromerrno(errno);
    sysresult result = fsync(fd) == 0 ? sysok : sysfailed;
    if (close(fd) != 0)
        result = sysfailed;
    return result;
}

bool sameentry(const char *name, FILE *fp)
{
    struct stat entry, file;
    return lstat(name, &entry) == 0 && fstat(fileno(fp), &file) == 0
        && entry.st_dev == file.st_dev && entry.st_ino == file.st_ino;
}

sysresult replacefile(FILE *fp, const char *from, const char *to)
{
    if (!sameentry(from, fp))
        return sysfailed; // another program's file now
    return rename(from, to) == 0 ? sysok : fromerrno(errno);
}

sysresult removefile(FILE *fp, const char *name)
{
    if (!sameentry(name, fp))
        return sysfailed;
    return unlink(name) == 0 ? sysok : fromerrno(errno);
}

bool folderat(const char *name)
{
    static char path[PATH_MAX];
    struct stat st;
    return stat(reached(name, path), &st) == 0 && S_ISDIR(st.st_mode);
}

// Looked up as the list is, then opened only to be read, and never waited
// for: a file under another program's lease is told denied at once.
sysresult readhead(const char *name, unsigned char *head, int size, int *n, unsigned char *tail,
                   int tailsize, int *tailn)
{
    static char above[PATH_MAX];
    name = reached(name, above);
    *n = 0;
    *tailn = 0;
    int found;
    char path[64 + 4096];
    sysresult looked = lookup(name, &found, path, sizeof path);
    int fd = -1;
    // A file of a made-up file system is not even opened.
    if (looked == sysok && found >= 0 && pseudofile(found))
        looked = sysnotfile;
    if (looked == sysok) {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            looked = errno == EWOULDBLOCK ? sysdenied : fromerrno(errno);
    }
    if (found >= 0)
        close(found);
    if (looked == sysabsent || looked == sysnotfile) {
        // Something stands under the name (a link that leads nowhere or to
        // itself), or nothing does, not even a folder on the way to it.
        struct stat st;
        if (lstat(name, &st) == 0)
            looked = sysnotfile;
        else if (errno == ENOENT || errno == ENOTDIR)
            looked = sysabsent;
    }
    if (looked != sysok)
        return looked;
    struct stat st;
    // An empty file needs no reading: a file that only seems empty, as
    // those of /proc do, may do something when read.
    sysresult result = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !pseudofile(fd)
        ? sysok : sysnotfile;
    while (result == sysok && st.st_size > 0 && *n < size) {
        ssize_t got = read(fd, head + *n, (size_t)(size - *n));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result = fromerrno(errno);
        if (got <= 0)
            break;
        *n += (int)got;
    }
    // The last bytes, where the head does not reach them.
    bool more = result == sysok && *n == size && st.st_size > size;
    off_t from = more && st.st_size > tailsize ? st.st_size - tailsize : 0;
    while (more && result == sysok && *tailn < tailsize) {
        ssize_t got = pread(fd, tail + *tailn, (size_t)(tailsize - *tailn), from + *tailn);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result = fromerrno(errno);
        if (got <= 0)
            break;
        *tailn += (int)got;
    }
    if (close(fd) != 0 && result == sysok)
        result = sysfailed;
    return result;
}

// Names are bytes here, told apart by letter case: the file's name is the
// one it was opened by.
sysresult realname(const char *name, char *real, int size)
{
    const char *last = strrchr(name, '/');
    last = last != nullptr ? last + 1 : name;
    int n = snprintf(real, (size_t)size, "%s", last);
    return n >= 0 && n < size ? sysok : sysfailed;
}

// opendir opens with O_DIRECTORY: nothing but a folder.
sysresult listfolder(const char *name, bool (*each)(const char *entry, bool folder, void *arg),
                     void *arg)
{
    static char path[PATH_MAX];
    DIR *folder = opendir(reached(name, path));
    if (folder == nullptr)
        return fromerrno(errno);
    sysresult result = sysok;
    for (;;) {
        errno = 0;
        struct dirent *entry = readdir(folder);
        if (entry == nullptr) {
            if (errno != 0)
                result = fromerrno(errno);
            break;
        }
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        // Some file systems do not tell an entry's kind in the listing.
        bool isfolder = entry->d_type == DT_DIR;
        struct stat st;
        if (entry->d_type == DT_UNKNOWN)
            isfolder = fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(st.st_mode);
        if (!each(entry->d_name, isfolder, arg))
            break;
    }
    if (closedir(folder) != 0 && result == sysok)
        result = sysfailed;
    return result;
}

bool fileat(const char *name)
{
    static char path[PATH_MAX];
    struct stat st;
    return stat(reached(name, path), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder held open, by a descriptor that opens nothing where the
// system has one (a folder that may not be read is held all the same).
static int keptfolder = -1;

// Keeps path, a full path, as the working directory's path where it leads
// there and has no empty, . or .. part; a / at its end is left out.
static void keeppath(const char *path)
{
    workpath[0] = '\0';
    if (path == nullptr || path[0] != '/')
        return;
    size_t n = strlen(path);
    while (n > 1 && path[n - 1] == '/')
        n--;
    if (n >= sizeof workpath)
        return;
    for (size_t i = 1; i < n; i++)
        if (path[i - 1] == '/'
            && (path[i] == '/' || (path[i] == '.' && (i + 1 == n || path[i + 1] == '/'))
                || (path[i] == '.' && path[i + 1] == '.' && (i + 2 == n || path[i + 2] == '/'))))
            return;
    memcpy(workpath, path, n);
    workpath[n] = '\0';
    if (!leadshere(workpath))
        workpath[0] = '\0';
}

// The working directory's path into out (size bytes): the one kept, while it
// still leads there, else the system's own.
static bool workdir(char *out, size_t size)
{
    size_t n = strlen(workpath);
    if (n > 0 && n < size && leadshere(workpath)) {
        memcpy(out, workpath, n + 1);
        return true;
    }
    return getcwd(out, size) != nullptr;
}

sysresult keepfolder()
{
    // At the start, the path the shell went by.
    static bool started = false;
    if (!started)
        keeppath(getenv("PWD"));
    started = true;
    if (keptfolder >= 0)
        close(keptfolder);
#ifdef O_PATH
    keptfolder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    keptfolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    return keptfolder >= 0 ? sysok : fromerrno(errno);
}

// The kernel keeps the working directory itself: "." is the folder held,
// wherever it went. Checked all the same.
sysresult infolder()
{
    struct stat kept, now;
    if (keptfolder < 0)
        return sysok;
    if (fstat(keptfolder, &kept) != 0 || stat(".", &now) != 0)
        return sysfailed;
    return kept.st_dev == now.st_dev && kept.st_ino == now.st_ino ? sysok : sysnotfile;
}

bool foldernames(char *above, char *here, size_t size, bool resolved)
{
    static char path[PATH_MAX];
    if (resolved ? getcwd(path, sizeof path) == nullptr : !workdir(path, sizeof path))
        return false;
    char *last = strrchr(path, '/');
    if (last == nullptr)
        return false;
    *last = '\0';
    char *before = strrchr(path, '/');
    const char *parent = before == nullptr ? path : before + 1;
    if (strlen(parent) >= size || strlen(last + 1) >= size)
        return false;
    memcpy(above, parent, strlen(parent) + 1);
    memcpy(here, last + 1, strlen(last + 1) + 1);
    return true;
}

static void stamp(const struct stat &st, filestamp *s)
{
    *s = {};
    s->id[0] = (unsigned long long)st.st_dev;
    s->id[1] = (unsigned long long)st.st_ino;
    s->size = (long long)st.st_size;
    s->times[0] = (long long)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    s->times[1] = (long long)st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec;
}

sysresult stampof(FILE *fp, filestamp *s)
{
    struct stat st;
    if (fstat(fileno(fp), &st) != 0)
        return fromerrno(errno);
    stamp(st, s);
    return sysok;
}

sysresult stampat(const char *name, filestamp *s)
{
    struct stat st;
    if (stat(name, &st) != 0)
        return fromerrno(errno);
    stamp(st, s);
    return sysok;
}

sysresult cutfile(FILE *fp, long long size)
{
    return fflush(fp) == 0 && ftruncate(fileno(fp), (off_t)size) == 0 ? sysok : sysfailed;
}

sysresult syncfile(FILE *fp)
{
    return fflush(fp) == 0 && fsync(fileno(fp)) == 0 ? sysok : sysfailed;
}

void startwrite(FILE *fp, long long from, long long length)
{
#ifdef SYNC_FILE_RANGE_WRITE
    sync_file_range(fileno(fp), from, length, SYNC_FILE_RANGE_WRITE);
#else
    (void)fp;
    (void)from;
    (void)length;
#endif
}

// The byte that is locked: the Windows program takes the same one, as Wine
// turns its lock into a POSIX lock of that byte. A lock held by an open file
// description and a POSIX lock wait for each other, across processes.
static const off_t lockedbyte = (off_t)0x7FFFFFFF << 32;

sysresult locklist(FILE *fp, bool writable)
{
#ifdef F_OFD_SETLKW
    struct flock byte = {};
    byte.l_type = writable ? F_WRLCK : F_RDLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = lockedbyte;
    byte.l_len = 1;
    while (fcntl(fileno(fp), F_OFD_SETLKW, &byte) != 0) {
        if (errno == EINTR)
            continue;
        return errno == ENOLCK || errno == EOPNOTSUPP ? sysnolocks : sysfailed;
    }
    return sysok;
#else
    // Without locks of open file descriptions: flock, which closing no
    // other descriptor lets go.
    (void)writable;
    while (flock(fileno(fp), LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        return errno == ENOLCK || errno == EOPNOTSUPP ? sysnolocks : sysfailed;
    }
    return sysok;
#endif
}

void unlocklist(FILE *fp)
{
#ifdef F_OFD_SETLKW
    struct flock byte = {};
    byte.l_type = F_UNLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = lockedbyte;
    byte.l_len = 1;
    fcntl(fileno(fp), F_OFD_SETLK, &byte);
#else
    flock(fileno(fp), LOCK_UN);
#endif
}

// The signal masks as the kernel keeps them: the C library's own calls
// leave out the two signals it keeps for itself (32 and 33), which end a
// program all the same.
typedef unsigned long long kernelset;
static kernelset oldmask;
static struct sigaction oldxfsz;

static int masksignals(int how, const kernelset *set, kernelset *old)
{
    return (int)syscall(SYS_rt_sigprocmask, how, set, old, sizeof(kernelset));
}

static kernelset bit(int sig)
{
    return 1ull << (sig - 1);
}

// Every signal is held, those a fault of the program raises included: sent
// by another program they wait like the rest, and a real fault is still
// delivered by the kernel.
void holdstops()
{
    // Blocked, SIGXFSZ would end the program once let through: it is
    // ignored instead, and a write past the limit just fails.
    kernelset all = ~0ull & ~bit(SIGXFSZ);
    masksignals(SIG_BLOCK, &all, &oldmask);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &oldxfsz);
}

bool stopping()
{
    kernelset pending = 0;
    if (syscall(SYS_rt_sigpending, &pending, sizeof pending) != 0)
        return false;
    // The signals whose default does not end the program.
    kernelset harmless = bit(SIGCHLD) | bit(SIGCONT) | bit(SIGTSTP) | bit(SIGTTIN)
        | bit(SIGTTOU) | bit(SIGURG) | bit(SIGWINCH) | bit(SIGSTOP);
    pending &= ~oldmask & ~harmless;
    // A signal that this program ignores (SIGPIPE) or was started ignoring,
    // as under nohup, comes to nothing once let through: no stop. The two
    // that the C library keeps for itself cannot be asked about, and stop.
    for (int sig = 1; sig <= 64; sig++) {
        struct sigaction now;
        if ((pending & bit(sig)) != 0 && sigaction(sig, nullptr, &now) == 0
            && now.sa_handler == SIG_IGN)
            pending &= ~bit(sig);
    }
    return pending != 0;
}

void releasestops()
{
    sigaction(SIGXFSZ, &oldxfsz, nullptr);
    // Any stop that came is delivered here, before this returns.
    masksignals(SIG_SETMASK, &oldmask, nullptr);
}

// The console: where standard output is a terminal, the column its cursor
// stands in, counted from what was written to it and what it echoed of
// what was typed at it (where standard input is the same terminal, with
// its echo on), as the terminal itself moves the cursor. A line end puts
// it at the line's start; a tab at the next of every eight columns; any
// other character, one column on. The terminal's own wrap of a full line
// is the count taken at its width.
static bool terminalout;
static bool echoed; // standard input is the same terminal
static long long cursor;

// Moves the cursor over the n bytes at p as the terminal shows them.
static void advance(const char *p, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)p[i];
        if (c == '\n' || c == '\r')
            cursor = 0;
        else if (c == '\t')
            cursor = (cursor / 8 + 1) * 8;
        else if ((c & 0xC0) != 0x80)
            cursor++;
    }
}

void startconsole()
{
    signal(SIGPIPE, SIG_IGN);
    struct stat in, out;
    terminalout = isatty(1) == 1;
    echoed = terminalout && isatty(0) == 1 && fstat(0, &in) == 0 && fstat(1, &out) == 0
          && in.st_rdev == out.st_rdev;
}

// What was typed at the terminal, read a line at a time (its echo stands
// on the screen whole once the read returns), and the end or the failure
// that ended it, which stays.
static char typed[4096];
static size_t typedat, typedlength;
static int typedover;

int readbyte()
{
    if (!echoed) {
        int c = getchar();
        if (c == EOF)
            return ferror(stdin) ? inputfailed : inputend;
        return c;
    }
    if (typedat == typedlength) {
        if (typedover != 0)
            return typedover;
        ssize_t got;
        do
            got = read(0, typed, sizeof typed);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return typedover = got == 0 ? inputend : inputfailed;
        struct termios mode;
        if (tcgetattr(0, &mode) == 0 && (mode.c_lflag & ECHO) != 0)
            advance(typed, (size_t)got);
        typedat = 0;
        typedlength = (size_t)got;
    }
    return (unsigned char)typed[typedat++];
}

bool writetext(const char *text)
{
    bool ok = fputs(text, stdout) != EOF && fflush(stdout) == 0;
    if (terminalout)
        advance(text, strlen(text));
    return ok;
}

bool typedsession()
{
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

// The next call removes them here.
int leftovers(char *first, size_t)
{
    first[0] = '\0';
    return 0;
}

bool consolewidth(int *width, int *column)
{
    struct winsize size;
    if (!terminalout || ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col < 1)
        return false;
    *width = size.ws_col;
    *column = (int)(cursor % size.ws_col);
    return true;
}

static char **argumentlist;
static int argumentcount;

int arguments(int argc, char **argv)
{
    argumentlist = argv;
    argumentcount = argc;
    return argc;
}

bool argument(int i, char *out, size_t size)
{
    if (i < 0 || i >= argumentcount)
        return false;
    size_t n = strlen(argumentlist[i]);
    if (n >= size)
        return false;
    memcpy(out, argumentlist[i], n + 1);
    return true;
}

// A path through a file is a path to nothing.
sysresult enterfolder(const char *path)
{
    if (chdir(path) != 0)
        return errno == ENOTDIR ? sysabsent : fromerrno(errno);
    // Where the folder cannot be held, names go wherever its path leads.
    keepfolder();
    keeppath(path);
    return sysok;
}

// The working directory's path, then name's parts one by one: an empty or
// . part is left out. Up to its last .. part, name is taken as the system
// takes it: through the folder that a link before a .. leads to, and from
// the working directory itself (not the path it was reached by) where it
// begins with one.
bool fullname(const char *name, char *out, size_t size)
{
    size_t n = 0;
    size_t through = 0; // the end of the last .. part
    for (size_t i = 0; name[i] != '\0'; i++)
        if (name[i] == '.' && name[i + 1] == '.' && (i == 0 || name[i - 1] == '/')
            && (name[i + 2] == '/' || name[i + 2] == '\0'))
            through = i + 2;
    if (through > 0) {
        static char head[PATH_MAX];
        static char real[PATH_MAX];
        if (through >= sizeof head)
            return false;
        memcpy(head, name, through);
        head[through] = '\0';
        if (realpath(head, real) == nullptr || strlen(real) >= size)
            return false;
        n = strlen(real);
        memcpy(out, real, n + 1);
        if (n == 1)
            n = 0;
        name += through;
    } else if (name[0] != '/') {
        if (!workdir(out, size))
            return false;
        n = strlen(out);
        if (n == 1)
            n = 0; // the root: its / comes back with the first part
    }
    for (const char *part = name; *part != '\0';) {
        while (*part == '/')
            part++;
        size_t length = strcspn(part, "/");
        if (length == 0 || (length == 1 && part[0] == '.')) {
        } else if (length == 2 && part[0] == '.' && part[1] == '.') {
            while (n > 0 && out[n - 1] != '/')
                n--;
            if (n > 0)
                n--;
        } else {
            if (n + 1 + length >= size)
                return false;
            out[n++] = '/';
            memcpy(out + n, part, length);
            n += length;
        }
        part += length;
    }
    if (n == 0)
        out[n++] = '/';
    out[n] = '\0';
    return true;
}

bool devicename(const char *)
{
    return false;
}

bool entryat(const char *name)
{
    struct stat st;
    return lstat(name, &st) == 0;
}

bool linkat(const char *name)
{
    struct stat st;
    return lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
}

bool ownwindow()
{
    return false;
}
