// The Windows side of the platform layer of addsound (see system.h): files
// opened through the Windows API and handed to the C streams as binary
// streams, a new backup made only where nothing stands and renamed over the
// old one, a lock far beyond the end of the list, a console control handler
// that holds the console's stops, and a console read and written in UTF-16.
#include "system.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

const bool crlftext = true;

// The handle under the stream fp, or INVALID_HANDLE_VALUE.
static HANDLE handleof(FILE *fp)
{
    int fd = _fileno(fp);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

static sysresult fromerror(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return sysabsent;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return sysdenied;
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_DIRECTORY:
        return sysnotfile;
    default:
        return sysfailed;
    }
}

// Tells whether error is that another program holds the file for a moment
// without sharing it, as a virus scanner or a sync client does.
static bool held(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Opens name with CreateFileA, shared with every other handle of the file. A
// program that holds the file without sharing it is waited for, a few
// seconds at most: this runs before any stop is held. Leaves the error of
// the last try for GetLastError.
static HANDLE createfile(const char *name, DWORD access, DWORD disposition,
                         DWORD flags)
{
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (int tries = 0;; tries++) {
        HANDLE h = CreateFileA(name, access, share, nullptr, disposition,
                               flags, nullptr);
        DWORD error = GetLastError();
        if (h != INVALID_HANDLE_VALUE || tries == 30 || !held(error))
            return h;
        Sleep(100);
        SetLastError(error);
    }
}

// Hands the open handle h of a regular file to a binary C stream without a
// buffer of its own. Closes h on failure.
static sysresult streamof(HANDLE h, bool writable, FILE **fp)
{
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h),
                             _O_BINARY | (writable ? 0 : _O_RDONLY));
    if (fd < 0) {
        CloseHandle(h);
        return sysfailed;
    }
    *fp = _fdopen(fd, writable ? "r+b" : "rb");
    if (*fp == nullptr) {
        _close(fd); // closes the handle too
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

// Tells whether the open handle h is a regular file.
static bool regular(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)
        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

sysresult openlist(const char *name, FILE **fp, bool *writable)
{
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return fromerror(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return sysnotfile;
    HANDLE h = createfile(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL);
    *writable = h != INVALID_HANDLE_VALUE;
    if (!*writable && GetLastError() == ERROR_ACCESS_DENIED)
        h = createfile(name, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    if (!regular(h)) {
        CloseHandle(h);
        return sysnotfile;
    }
    return streamof(h, *writable, fp);
}

// Makes name, only where nothing stands under it, not even a link that
// leads nowhere: Windows makes no new file through one.
static HANDLE makenew(const char *name)
{
    // Shared for deleting, so that it can be renamed while open.
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Windows files have no permission bits to copy: a new file takes what its
// folder gives.
sysresult makefile(const char *name, FILE *, FILE **fp)
{
    HANDLE h = makenew(name);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return fromerror(error);
        // DeleteFile takes a link itself away, never what it leads to, and
        // refuses a folder.
        if (!DeleteFileA(name))
            return fromerror(GetLastError());
        h = makenew(name);
        if (h == INVALID_HANDLE_VALUE)
            return fromerror(GetLastError());
    }
    sysresult result = streamof(h, true, fp);
    if (result != sysok)
        DeleteFileA(name);
    return result;
}

// MOVEFILE_WRITE_THROUGH returns once the new name is on the disk. A
// program that holds the old file for a moment is waited for, a second at
// most, as stops may be held.
sysresult replacefile(const char *from, const char *to)
{
    for (int tries = 0;; tries++) {
        if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return sysok;
        DWORD error = GetLastError();
        if (tries == 10 || !(held(error) || error == ERROR_ACCESS_DENIED))
            return fromerror(error);
        Sleep(100);
    }
}

// MOVEFILE_WRITE_THROUGH keeps the new name on the disk already.
sysresult syncfolder()
{
    return sysok;
}

sysresult removefile(const char *name)
{
    return DeleteFileA(name) ? sysok : fromerror(GetLastError());
}

bool folderat(const char *name)
{
    DWORD attributes = GetFileAttributesA(name);
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// GetFileInformationByHandleEx came with Vista, its 128-bit file id with
// Windows 8 (ReFS reuses 64-bit file indexes): both are looked up when
// first needed and used where present.
typedef BOOL(WINAPI *informationex)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
static informationex getinformationex;
static bool lookedup;

// The class and layout of the 128-bit file id, as Windows 8 gives them.
static const int fileidinfo = 18;
struct fileid128 {
    ULONGLONG volume;
    BYTE id[16];
};

static sysresult stamphandle(HANDLE h, filestamp *s)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return fromerror(GetLastError());
    *s = {};
    s->id[0] = info.dwVolumeSerialNumber;
    s->id[1] = (ULONGLONG)info.nFileIndexHigh << 32 | info.nFileIndexLow;
    s->size = (long long)((ULONGLONG)info.nFileSizeHigh << 32 | info.nFileSizeLow);
    s->times[0] = (long long)((ULONGLONG)info.ftLastWriteTime.dwHighDateTime << 32
                              | info.ftLastWriteTime.dwLowDateTime);
    if (!lookedup) {
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        if (kernel != nullptr)
            getinformationex = reinterpret_cast<informationex>(
                reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetFileInformationByHandleEx")));
        lookedup = true;
    }
    if (getinformationex == nullptr)
        return sysok;
    fileid128 id;
    if (getinformationex(h, (FILE_INFO_BY_HANDLE_CLASS)fileidinfo, &id, sizeof id)) {
        s->id[0] = id.volume;
        memcpy(&s->id[1], id.id, 8);
        memcpy(&s->id[2], id.id + 8, 8);
    }
    FILE_BASIC_INFO basic;
    if (getinformationex(h, FileBasicInfo, &basic, sizeof basic))
        s->times[1] = basic.ChangeTime.QuadPart;
    return sysok;
}

sysresult stampof(FILE *fp, filestamp *s)
{
    return stamphandle(handleof(fp), s);
}

sysresult stampat(const char *name, filestamp *s)
{
    HANDLE h = createfile(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    sysresult result = stamphandle(h, s);
    CloseHandle(h);
    return result;
}

// Under Wine a Unix link is followed all the same: the answer is then the
// one for the file it leads to, which refuses more, never less.
bool sameentry(const char *name, FILE *fp)
{
    HANDLE h = createfile(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    filestamp entry, file;
    bool same = stamphandle(h, &entry) == sysok && stampof(fp, &file) == sysok
        && memcmp(entry.id, file.id, sizeof entry.id) == 0;
    CloseHandle(h);
    return same;
}

sysresult emptyfile(FILE *fp)
{
    if (fflush(fp) != 0)
        return sysfailed;
    HANDLE h = handleof(fp);
    LARGE_INTEGER start = {};
    // The stream's seek then sets the position it keeps for itself.
    bool ok = h != INVALID_HANDLE_VALUE && SetFilePointerEx(h, start, nullptr, FILE_BEGIN)
        && SetEndOfFile(h) && fseek(fp, 0, SEEK_SET) == 0;
    return ok ? sysok : sysfailed;
}

// Windows refuses to flush a handle open only for reading.
sysresult syncfile(FILE *fp)
{
    return fflush(fp) == 0 && FlushFileBuffers(handleof(fp)) ? sysok : sysfailed;
}

// Windows has no request to start writing early.
void startwrite(FILE *, long long, long long)
{
}

// The lock is on one byte far beyond the end of any list: Windows' locks are
// mandatory, and a lock on the text would stop other programs' reads of it.
static const DWORD lockoffsethigh = 0x7FFFFFFF;

sysresult locklist(FILE *fp, bool)
{
    OVERLAPPED at = {};
    at.OffsetHigh = lockoffsethigh;
    if (LockFileEx(handleof(fp), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
        return sysok;
    DWORD error = GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION)
        return sysnolocks;
    return sysfailed;
}

void unlocklist(FILE *fp)
{
    OVERLAPPED at = {};
    at.OffsetHigh = lockoffsethigh;
    UnlockFileEx(handleof(fp), 0, 1, 0, &at);
}

// What Windows' own handling of a console stop ends the program with.
static const UINT stopstatus = 0xC000013A; // STATUS_CONTROL_C_EXIT

static CRITICAL_SECTION stopguard;
static bool handling; // the handler is registered
static bool holding;  // between holdstops and releasestops
static bool stopped;  // a stop came while holding

// Runs on a thread of its own for each console event. Outside a call it
// leaves the event to the next handler, Windows' own, which ends the
// program. Inside one it notes the event and never returns: releasestops
// ends the process, this thread with it. (Windows ends a program about five
// seconds after a close, log-off or shut-down event all the same; a call
// holds the stops for less than that.)
static BOOL WINAPI stophandler(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    EnterCriticalSection(&stopguard);
    bool held = holding;
    if (held)
        stopped = true;
    LeaveCriticalSection(&stopguard);
    if (!held)
        return FALSE;
    for (;;)
        Sleep(INFINITE);
}

// Registers the handler the first time. Should that fail, the stops are not
// held: there is no other way to hold them, and the program goes on.
void holdstops()
{
    if (!handling) {
        InitializeCriticalSection(&stopguard);
        handling = SetConsoleCtrlHandler(stophandler, TRUE) != 0;
        if (!handling)
            DeleteCriticalSection(&stopguard);
    }
    if (!handling)
        return;
    EnterCriticalSection(&stopguard);
    holding = true;
    stopped = false;
    LeaveCriticalSection(&stopguard);
}

bool stopping()
{
    if (!handling)
        return false;
    EnterCriticalSection(&stopguard);
    bool stop = stopped;
    LeaveCriticalSection(&stopguard);
    return stop;
}

// A stop that came while held ends the process here, as Windows would have.
// One that comes after the guard is left goes to Windows' own handling.
void releasestops()
{
    if (!handling)
        return;
    EnterCriticalSection(&stopguard);
    holding = false;
    bool stop = stopped;
    stopped = false;
    LeaveCriticalSection(&stopguard);
    if (stop)
        ExitProcess(stopstatus);
}

// The console, where standard input or output is one.
static HANDLE consolein = INVALID_HANDLE_VALUE;
static HANDLE consoleout = INVALID_HANDLE_VALUE;

// One read of the console in UTF-16, and the same as UTF-8, handed out
// byte by byte. At most three UTF-8 bytes stand for one UTF-16 unit.
static const DWORD widesize = 1024;
static wchar_t wide[widesize];
static char narrow[3 * widesize];
static int narrowlength;
static int narrowat;
static wchar_t carried;   // a high surrogate or CR that ended the last read
static bool linestart = true;
static int inputover;     // inputend or inputfailed, once input is over

// Tells whether handle h is a console.
static bool console(HANDLE h)
{
    DWORD mode;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
}

// Where standard input or output is a console, it is read and written in
// UTF-16 so that the console's code page does not matter. Elsewhere the C
// streams carry the bytes as they are: piped input as bytes (a Ctrl-Z in
// it is a byte like any other, not its end), output as text.
void startconsole()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    consolein = console(in) ? in : INVALID_HANDLE_VALUE;
    consoleout = console(out) ? out : INVALID_HANDLE_VALUE;
    if (consolein == INVALID_HANDLE_VALUE)
        _setmode(_fileno(stdin), _O_BINARY);
}

// Reads the console until it gives at least one byte, into narrow. CR LF
// becomes a line feed, as the C runtime makes it. Returns 0, or inputend at
// the end of input (a line that begins with Ctrl-Z), or inputfailed. A read
// that Ctrl-C cut short ends the program as the interrupt itself does.
static int readconsole()
{
    for (;;) {
        DWORD n = 0;
        if (carried != 0)
            wide[n++] = carried;
        carried = 0;
        DWORD got = 0;
        SetLastError(0);
        BOOL ok = ReadConsoleW(consolein, wide + n, widesize - n, &got, nullptr);
        if (GetLastError() == ERROR_OPERATION_ABORTED)
            ExitProcess(stopstatus);
        if (!ok)
            return inputfailed;
        if (got == 0 && n == 0)
            return inputend;
        bool more = got > 0;
        n += got;
        if (linestart && wide[0] == 0x1A)
            return inputend;
        // Keep back what the next read may complete.
        wchar_t last = wide[n - 1];
        if (more && (last == L'\r' || (last >= 0xD800 && last <= 0xDBFF))) {
            carried = last;
            if (--n == 0)
                continue;
        }
        DWORD kept = 0;
        for (DWORD i = 0; i < n; i++) {
            if (wide[i] == L'\r' && i + 1 < n && wide[i + 1] == L'\n')
                continue;
            wide[kept++] = wide[i];
        }
        linestart = wide[kept - 1] == L'\n';
        narrowlength = WideCharToMultiByte(CP_UTF8, 0, wide, (int)kept,
                                           narrow, (int)sizeof narrow,
                                           nullptr, nullptr);
        narrowat = 0;
        return narrowlength > 0 ? 0 : inputfailed;
    }
}

// From a console, the bytes of what was typed as UTF-8; once the input is
// over it stays over. Elsewhere the C stream's next byte.
int readbyte()
{
    if (consolein == INVALID_HANDLE_VALUE) {
        int c = getchar();
        if (c == EOF)
            return ferror(stdin) ? inputfailed : inputend;
        return c;
    }
    if (inputover != 0)
        return inputover;
    if (narrowat == narrowlength) {
        int over = readconsole();
        if (over != 0) {
            inputover = over;
            return over;
        }
    }
    return (unsigned char)narrow[narrowat++];
}

// Writes n UTF-16 units to the console, all of them or fail.
static bool writewide(const wchar_t *text, DWORD n)
{
    while (n > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(consoleout, text, n, &written, nullptr)
            || written == 0)
            return false;
        text += written;
        n -= written;
    }
    return true;
}

// To a console, text is turned into UTF-16 a piece at a time, each piece
// ending before a UTF-8 lead byte, and every line feed goes out as CR LF
// as the C runtime writes it. Elsewhere the C stream takes the bytes as
// they are.
bool writetext(const char *text)
{
    if (consoleout == INVALID_HANDLE_VALUE)
        return fputs(text, stdout) != EOF && fflush(stdout) == 0;
    static const int piece = 512;
    static wchar_t out[piece];
    static wchar_t lines[2 * piece];
    while (*text != '\0') {
        int n = 0;
        while (n < piece && text[n] != '\0')
            n++;
        int whole = n;
        if (text[n] != '\0') {
            while (whole > 0 && ((unsigned char)text[whole] & 0xC0) == 0x80)
                whole--;
            if (whole == 0)
                whole = n; // no lead byte in reach: the text is not UTF-8
        }
        int units = MultiByteToWideChar(CP_UTF8, 0, text, whole, out, piece);
        if (units <= 0)
            return false;
        DWORD m = 0;
        for (int i = 0; i < units; i++) {
            if (out[i] == L'\n')
                lines[m++] = L'\r';
            lines[m++] = out[i];
        }
        if (!writewide(lines, m))
            return false;
        text += whole;
    }
    return true;
}
