// The Windows side of the platform layer of addsound (see system.h): files
// opened through the Windows API and handed to the C streams as binary
// streams, a new backup made only where nothing stands and renamed over the
// old one by a handle of its own (never by a name that another program may
// have put a link under: Wine renames and removes what a Unix link leads
// to), once the path that the system keeps for that handle is known to be
// the new backup's, a lock far beyond the end of the list, a console control
// handler that holds the console's stops and ends the program by any other,
// and a console read and written in UTF-16.
#include "system.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

const bool crlftext = true;
const bool slashhelp = true;

// The handle under the stream fp, or INVALID_HANDLE_VALUE.
static HANDLE handleof(FILE *fp)
{
    int fd = _fileno(fp);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The result that the Windows error error stands for.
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

// The folder held open (see keepfolder), and its stamp as it was taken.
// Wine keeps the working directory as a path, which leads wherever the
// folder's name leads now: names in it are opened through this handle.
static HANDLE keptfolder = INVALID_HANDLE_VALUE;
static filestamp keptstamp; // as it was taken

static bool ntcalls();

// ntdll's call to open a file by a name relative to an open folder, and
// what it is told: the name, and where it stands.
struct countedname {
    USHORT length; // in bytes
    USHORT size;
    wchar_t *text;
};
struct objectnamed {
    ULONG size;
    HANDLE root;
    countedname *name;
    ULONG attributes;
    void *security;
    void *quality;
};
typedef LONG(WINAPI *createfile)(HANDLE *, ACCESS_MASK, objectnamed *, void *, LARGE_INTEGER *,
                                 ULONG, ULONG, ULONG, ULONG, void *, ULONG);
static createfile createfileat;
typedef ULONG(WINAPI *statustoerror)(LONG);
static statustoerror errorofstatus;

// Tells whether name, in UTF-8, is a plain name in the working directory
// or under folders of it: no drive, no root, no . or .. part. Into wide
// (pathmax units) with backslashes, if so.
static bool innername(const char *name, wchar_t *wide, int size)
{
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, size) <= 1)
        return false;
    for (wchar_t *c = wide; *c != 0; c++) {
        if (*c == L'/')
            *c = L'\\';
        if (*c == L':')
            return false;
    }
    for (const wchar_t *part = wide;;) {
        const wchar_t *end = wcschr(part, L'\\');
        size_t n = end != nullptr ? (size_t)(end - part) : wcslen(part);
        if (n == 0 || (n == 1 && part[0] == L'.') || (n == 2 && part[0] == L'.' && part[1] == L'.'))
            return false;
        if (end == nullptr)
            return true;
        part = end + 1;
    }
}

// Opens name with CreateFileW's disposition (OPEN_EXISTING or CREATE_NEW)
// and flags. A plain name in the working directory is opened through the
// folder held, where one is: under Wine the server then opens it through
// that folder's own descriptor, wherever its path leads now. Anything else,
// or where no folder is held, by its path. Sets the last error and returns
// INVALID_HANDLE_VALUE on failure.
static HANDLE openat(const char *name, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    static wchar_t wide[MAX_PATH];
    if (keptfolder == INVALID_HANDLE_VALUE || !ntcalls() || !innername(name, wide, MAX_PATH))
        return CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
    countedname counted = {(USHORT)(wcslen(wide) * sizeof(wchar_t)),
                           (USHORT)(wcslen(wide) * sizeof(wchar_t)), wide};
    const ULONG caseless = 0x40; // OBJ_CASE_INSENSITIVE, as CreateFile opens
    objectnamed object = {sizeof object, keptfolder, &counted, caseless, nullptr, nullptr};
    // NtCreateFile's options, as CreateFile makes them from its flags.
    ULONG options = 0x20; // synchronous
    if (flags & FILE_FLAG_BACKUP_SEMANTICS)
        options |= 0x4000;
    else
        options |= 0x40; // not a folder
    if (flags & FILE_FLAG_OPEN_REPARSE_POINT)
        options |= 0x200000;
    if (flags & FILE_FLAG_WRITE_THROUGH)
        options |= 0x2;
    if (flags & FILE_FLAG_DELETE_ON_CLOSE)
        options |= 0x1000;
    ULONG how = disposition == CREATE_NEW ? 2 : 1; // FILE_CREATE, FILE_OPEN
    HANDLE h;
    ULONG_PTR io[2] = {};
    LONG status = createfileat(&h, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &object, io,
                               nullptr, flags & 0xFFFF, share, how, options, nullptr, 0);
    if (status < 0) {
        SetLastError(errorofstatus(status));
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Opens the existing name, shared with every other handle of the file.
static HANDLE openfile(const char *name, DWORD access, DWORD flags)
{
    return openat(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  OPEN_EXISTING, flags);
}

// Opens the list as openfile does. A program that holds it without sharing
// it is waited for, a few seconds at most: the list is opened before any
// stop is held, and this is the one wait for another program's handle that
// the program makes (replacefile's, while stops are held, is shorter).
// Leaves the error of the last try for GetLastError.
static HANDLE waitopen(const char *name, DWORD access)
{
    for (int tries = 0;; tries++) {
        HANDLE h = openfile(name, access, FILE_ATTRIBUTE_NORMAL);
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
    HANDLE h = waitopen(name, GENERIC_READ | GENERIC_WRITE);
    *writable = h != INVALID_HANDLE_VALUE;
    // A read-only list, or one that another program still holds, sharing
    // reads but not writes (as a viewer may), is read all the same: the
    // call then tells that the list cannot be written. That program has
    // been waited for already.
    DWORD error = GetLastError();
    if (!*writable && error == ERROR_ACCESS_DENIED)
        h = waitopen(name, GENERIC_READ);
    else if (!*writable && held(error))
        h = openfile(name, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    if (!regular(h)) {
        CloseHandle(h);
        return sysnotfile;
    }
    return streamof(h, *writable, fp);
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

// The stamp of the open handle h: the 128-bit file id where the system
// gives one, else the volume's serial number and the 64-bit file index.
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

// The handle of the file that makefile made last, and its stamp then.
// Wine finds a handle's volume by the path it keeps for it, which another
// handle's rename leaves behind: the new backup's own handle then has the
// serial number 0 once it is sounds.backup.
static HANDLE madehandle = INVALID_HANDLE_VALUE;
static filestamp madestamp;

// The stamp of the open handle h (see stamphandle), the volume of the file
// that makefile made told as it was when made.
static sysresult stampopen(HANDLE h, filestamp *s)
{
    sysresult result = stamphandle(h, s);
    if (result == sysok && s->id[0] == 0 && h == madehandle && s->id[1] == madestamp.id[1]
        && s->id[2] == madestamp.id[2])
        s->id[0] = madestamp.id[0];
    return result;
}

// Tells whether two stamps are of one file: the same file id on the same
// volume. Wine gives the volume's serial number 0 to a file on no drive,
// so a 0 matches only a 0: a file outside every drive is never taken for
// one of the same number on a drive.
static bool samefile(const filestamp &a, const filestamp &b)
{
    return a.id[0] == b.id[0] && a.id[1] == b.id[1] && a.id[2] == b.id[2];
}

// ntdll's calls to rename and remove an open file and to ask it for its
// path, there since Windows NT, looked up when first needed: Windows' own
// calls to rename and remove a file take a name, and under Wine they rename
// or remove what a Unix link under that name leads to, outside the pack as
// like as not.
typedef LONG(WINAPI *setinformation)(HANDLE, void *, void *, ULONG, int);
typedef LONG(WINAPI *queryinformation)(HANDLE, void *, void *, ULONG, int);
typedef wchar_t(WINAPI *upcase)(wchar_t);
static setinformation setinformationfile;
static queryinformation queryinformationfile;
static upcase upcasechar;
static bool underwine; // ntdll is Wine's
static bool ntlookedup;

// What NtSetInformationFile and NtQueryInformationFile are told: the
// classes, the I/O status block, and the layout of a new name (a full NT
// path).
static const int nameinfo = 9;
static const int renameinfo = 10;
static const int dispositioninfo = 13;
struct iostatus {
    union {
        LONG status;
        void *pointer;
    };
    ULONG_PTR information;
};
static const DWORD pathmax = 4096;
struct newname {
    BOOLEAN replace;
    HANDLE root;
    ULONG length; // in bytes
    wchar_t path[pathmax];
};
// What NtQueryInformationFile gives for nameinfo: the path from the root of
// the file's volume, without a terminating 0.
struct keptname {
    ULONG length; // in bytes
    wchar_t path[pathmax];
};

// Looks up the calls of ntdll; false where they are missing.
static bool ntcalls()
{
    if (!ntlookedup) {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        if (ntdll != nullptr) {
            setinformationfile = reinterpret_cast<setinformation>(
                reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtSetInformationFile")));
            queryinformationfile = reinterpret_cast<queryinformation>(
                reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryInformationFile")));
            errorofstatus = reinterpret_cast<statustoerror>(
                reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
            upcasechar = reinterpret_cast<upcase>(
                reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlUpcaseUnicodeChar")));
            createfileat = reinterpret_cast<createfile>(
                reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtCreateFile")));
            // Wine's own mark, there for programs to tell it by.
            underwine = GetProcAddress(ntdll, "wine_get_version") != nullptr;
        }
        ntlookedup = true;
    }
    return setinformationfile != nullptr && queryinformationfile != nullptr
        && errorofstatus != nullptr && upcasechar != nullptr && createfileat != nullptr;
}

// The path that the system keeps for the open handle h, into kept; false
// where it cannot tell, or the path is too long.
static bool keptpath(HANDLE h, keptname *kept)
{
    iostatus io = {};
    LONG status = queryinformationfile(h, &io, kept, sizeof *kept, nameinfo);
    return status >= 0 && kept->length < sizeof kept->path && kept->length % 2 == 0;
}

// Tells whether n characters at a and b name alike: in upper case where
// anycase, else exactly.
static bool samename(const wchar_t *a, const wchar_t *b, size_t n, bool anycase)
{
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i] && (!anycase || upcasechar(a[i]) != upcasechar(b[i])))
            return false;
    return true;
}

// Tells whether the path that the system keeps for the open handle h is
// that of name in the working directory, the folder asked the same way, on
// the same volume. A rename or a remove through a handle acts on that path
// under Wine, not on the open file: the server stores the path a few steps
// after it opened the file, so a link that another program puts under the
// name in between leaves the handle on this program's file and its path on
// what the link leads to, which a rename would move into the pack. Windows
// acts on the open file, and there the check passes. A handle's path
// changes only when it is renamed through it: a failed rename leaves it as
// it was.
// The path is kept from the root of its volume: under Wine a file on no
// drive (where a prefix has no drive for /) keeps its whole Unix path,
// which may read as the pack's path on a drive; its volume, 0, tells it
// apart. Under Wine the folders are Unix paths, where a folder named in
// other letters is another folder: there every letter counts. The name
// itself may differ in letter case: Wine finds a file whatever its letters
// and keeps the letters of a file that a rename replaces.
static bool ownpath(HANDLE h, const char *name)
{
    static keptname folder, file;
    static wchar_t wide[MAX_PATH];
    HANDLE here = openfile(".", FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    if (here == INVALID_HANDLE_VALUE)
        return false;
    filestamp folderid, fileid;
    bool known = keptpath(here, &folder) && keptpath(h, &file)
        && stamphandle(here, &folderid) == sysok && stamphandle(h, &fileid) == sysok;
    CloseHandle(here);
    int n = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, MAX_PATH);
    // The folder asked by its path must be the one held.
    if (!known || n <= 1 || folderid.id[0] != fileid.id[0]
        || (keptfolder != INVALID_HANDLE_VALUE && !samefile(folderid, keptstamp)))
        return false;
    size_t length = (size_t)n - 1, f = folder.length / 2;
    // The root of a volume is the one folder whose path ends with a
    // backslash.
    size_t at = f > 0 && folder.path[f - 1] == L'\\' ? f : f + 1;
    return file.length / 2 == at + length && samename(file.path, folder.path, f, !underwine)
        && (at == f || file.path[f] == L'\\') && samename(file.path + at, wide, length, true);
}

// Gives the open handle h (open for DELETE) the name to in the working
// directory, in place of whatever stands there (a link there is replaced,
// not followed). Returns 0, or the Windows error.
static DWORD renameopen(HANDLE h, const char *to)
{
    static wchar_t wide[MAX_PATH];
    static wchar_t full[pathmax];
    static newname info;
    info = {};
    info.replace = TRUE;
    // A plain name goes into the folder held, where one is: Windows takes
    // it there wherever the folder's path leads now (Wine by that path all
    // the same). Else the NT path, as Windows' own calls make it from a
    // full one.
    const wchar_t *prefix = L"";
    const wchar_t *rest = wide;
    DWORD n = 0;
    if (keptfolder != INVALID_HANDLE_VALUE && innername(to, wide, MAX_PATH)) {
        info.root = keptfolder;
    } else {
        if (MultiByteToWideChar(CP_ACP, 0, to, -1, wide, MAX_PATH) == 0)
            return GetLastError();
        n = GetFullPathNameW(wide, pathmax, full, nullptr);
        if (n == 0)
            return GetLastError();
        prefix = L"\\??\\";
        rest = full;
        if (wcsncmp(full, L"\\\\?\\", 4) == 0 || wcsncmp(full, L"\\\\.\\", 4) == 0) {
            rest = full + 4;
        } else if (wcsncmp(full, L"\\\\", 2) == 0) {
            prefix = L"\\??\\UNC\\";
            rest = full + 2;
        }
    }
    size_t p = wcslen(prefix), r = wcslen(rest);
    if (n >= pathmax || p + r >= pathmax)
        return ERROR_FILENAME_EXCED_RANGE;
    memcpy(info.path, prefix, p * sizeof(wchar_t));
    memcpy(info.path + p, rest, r * sizeof(wchar_t));
    info.length = (ULONG)((p + r) * sizeof(wchar_t));
    iostatus io = {};
    LONG status = setinformationfile(h, &io, &info,
                                     (ULONG)(offsetof(newname, path) + info.length),
                                     renameinfo);
    return status >= 0 ? 0 : errorofstatus(status);
}

// Removes the file open as h (open for DELETE) once its last handle is
// closed. Returns 0, or the Windows error.
static DWORD removeopen(HANDLE h)
{
    BOOLEAN remove = TRUE;
    iostatus io = {};
    LONG status = setinformationfile(h, &io, &remove, sizeof remove, dispositioninfo);
    return status >= 0 ? 0 : errorofstatus(status);
}

// The name of its own that the file makefile made last was made under.
static char madename[MAX_PATH];

// Opens name, a link standing there itself (but under Wine), for renaming
// or removing the file open as fp, only if it is still that file and the
// system keeps name for it (see ownpath). Sets the last error and returns
// INVALID_HANDLE_VALUE on failure.
static HANDLE openmade(const char *name, FILE *fp)
{
    HANDLE h = openfile(name, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_WRITE_THROUGH);
    filestamp now, made;
    if (h != INVALID_HANDLE_VALUE
        && (stamphandle(h, &now) != sysok || stampof(fp, &made) != sysok
            || !samefile(now, made) || !ownpath(h, name))) {
        CloseHandle(h);
        SetLastError(ERROR_ACCESS_DENIED); // another program's file now
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Makes a new file under a name of its own beside name (name, a dot and
// eight hex digits; into made, MAX_PATH bytes), only where nothing stands
// under it, not even a link that leads nowhere: with
// FILE_FLAG_OPEN_REPARSE_POINT a link there is what stands under the name,
// never followed to make a file where it leads. (Wine makes a new file with
// O_EXCL, which no Unix link passes either.) Shared for deleting and open
// for it, so that it can be renamed or removed while open. Returns the
// file's handle, or INVALID_HANDLE_VALUE with the last error set.
static HANDLE maketagged(const char *name, char *made)
{
    static unsigned counter;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int tries = 0; h == INVALID_HANDLE_VALUE && tries < 16; tries++) {
        unsigned tag = (unsigned)GetCurrentProcessId() * 2654435761u
            + (unsigned)GetTickCount() + 40503u * ++counter;
        int n = snprintf(made, MAX_PATH, "%s.%08x", name, tag);
        if (n < 0 || n >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        h = openat(made, GENERIC_READ | GENERIC_WRITE | DELETE,
                   FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
        DWORD error = GetLastError();
        if (h == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS
            && error != ERROR_ALREADY_EXISTS)
            return h;
    }
    if (h != INVALID_HANDLE_VALUE && !ownpath(h, made)) {
        CloseHandle(h);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Removes the open h, opened as name, only while the system keeps name for
// it in the folder held (see ownpath): under Wine a file is removed by the
// path kept for it. False where it is not removed.
static bool removeown(HANDLE h, const char *name)
{
    return ownpath(h, name) && removeopen(h) == 0;
}

// What leftovers looks for: the name that makefile was asked for.
struct leftover {
    const char *name;
    bool plain; // it stands itself, in any letters
};

// Removes entry where it is a file made under a name of its own beside the
// name at arg (see maketagged) by an earlier call that was stopped, and
// notes whether it is that name itself.
static bool dropleftover(const char *entry, bool folder, void *arg)
{
    leftover *l = static_cast<leftover *>(arg);
    size_t n = strlen(l->name);
    if (_strnicmp(entry, l->name, n) != 0)
        return true;
    if (entry[n] == '\0') {
        l->plain = true;
        return true;
    }
    if (folder || entry[n] != '.' || strlen(entry + n + 1) != 8
        || strspn(entry + n + 1, "0123456789abcdefABCDEF") != 8)
        return true;
    HANDLE h = openfile(entry, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                        FILE_FLAG_OPEN_REPARSE_POINT);
    if (h != INVALID_HANDLE_VALUE) {
        removeown(h, entry);
        CloseHandle(h);
    }
    return true;
}

// What countleftover counts: the name makefile is asked for, how many
// left files stand, and the first in byte order.
struct leftcount {
    const char *name;
    int count;
    char *first;
    size_t size;
};

// Counts entry where it is the name at arg itself, in any letters, or a file
// made under a name of its own beside it (see maketagged).
static bool countleftover(const char *entry, bool folder, void *arg)
{
    leftcount *c = static_cast<leftcount *>(arg);
    size_t n = strlen(c->name);
    if (folder || _strnicmp(entry, c->name, n) != 0)
        return true;
    if (entry[n] != '\0'
        && (entry[n] != '.' || strlen(entry + n + 1) != 8
            || strspn(entry + n + 1, "0123456789abcdefABCDEF") != 8))
        return true;
    c->count++;
    if (c->first[0] == '\0' || strcmp(entry, c->first) < 0)
        snprintf(c->first, c->size, "%s", entry);
    return true;
}

// What makefile found left, under Wine.
static int leftfound;
static char leftfirst[3 * MAX_PATH + 1];

int leftovers(char *first, size_t size)
{
    snprintf(first, size, "%s", leftfirst);
    int count = leftfound;
    leftfound = 0;
    leftfirst[0] = '\0';
    return count;
}

// Windows files have no permission bits to copy: a new file takes what its
// folder gives. The file is made under a name of its own beside name (see
// maketagged), opened through the folder held, and keeps that name until
// replacefile gives it another: under Wine a rename goes by the path kept
// for the file, which leads into another folder once the folder's name
// leads there, and no other folder holds that name. What an earlier call
// left is removed first: its files under names of their own, and whatever
// stands under name itself, as a stop or another program may leave it,
// which a new file renamed over it replaces (a link is replaced, never
// followed: under Wine removing by name removes what a link leads to), and
// that new file is then removed by its handle. A folder there is refused.
// Under Wine nothing is removed: Wine removes a file by the path it keeps
// for it, and where another program has moved the pack's folder away and
// put a link to another folder in its place meanwhile, that path leads to
// the other folder's file of the name. The leftovers stay, and are told
// (see leftovers).
sysresult makefile(const char *name, FILE *, FILE **fp)
{
    if (!ntcalls())
        return sysfailed;
    leftover l = {name, false};
    leftcount left = {name, 0, leftfirst, sizeof leftfirst};
    leftfirst[0] = '\0';
    listfolder(".", underwine ? countleftover : dropleftover, underwine ? (void *)&left : &l);
    leftfound = left.count;
    // Where nothing is listed under the name, it is made, which fails where
    // anything stands there, a link that leads nowhere too.
    if (!underwine && !l.plain) {
        HANDLE h = openat(name, DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
        DWORD error = GetLastError();
        if (h != INVALID_HANDLE_VALUE) {
            removeown(h, name);
            CloseHandle(h);
        }
        l.plain = h == INVALID_HANDLE_VALUE
            && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    }
    static char cleared[MAX_PATH];
    if (l.plain) {
        HANDLE h = maketagged(name, cleared);
        if (h == INVALID_HANDLE_VALUE)
            return fromerror(GetLastError());
        // What then stands under name is another program's.
        DWORD error = renameopen(h, name);
        bool removed = removeown(h, error == 0 ? name : cleared);
        CloseHandle(h);
        if (error != 0)
            return fromerror(error);
        if (!removed)
            return sysfailed;
    }
    HANDLE h = maketagged(name, madename);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    // Removed by its handle, should the stream fail.
    HANDLE spare;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &spare, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        removeown(h, madename);
        CloseHandle(h);
        return sysfailed;
    }
    madehandle = stamphandle(h, &madestamp) == sysok ? h : INVALID_HANDLE_VALUE;
    sysresult result = streamof(h, true, fp);
    if (result != sysok)
        removeown(spare, madename);
    if (!CloseHandle(spare) && result == sysok) {
        fclose(*fp); // the file is left, for the next call to remove
        *fp = nullptr;
        return sysfailed;
    }
    return result;
}

// Windows removes the file as its last handle closes, as the program ends
// too, however it ends.
sysresult makescratch(const char *name, FILE **fp)
{
    static unsigned counter;
    char made[MAX_PATH];
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int tries = 0; h == INVALID_HANDLE_VALUE && tries < 16; tries++) {
        unsigned tag = (unsigned)GetCurrentProcessId() * 2654435761u
            + (unsigned)GetTickCount() + 40503u * ++counter;
        int n = snprintf(made, sizeof made, "%s.%08x", name, tag);
        if (n < 0 || n >= (int)sizeof made)
            return sysfailed;
        h = openat(made, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, CREATE_NEW,
                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE
                       | FILE_FLAG_OPEN_REPARSE_POINT);
        DWORD error = GetLastError();
        if (h == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS
            && error != ERROR_ALREADY_EXISTS)
            return fromerror(error);
    }
    if (h == INVALID_HANDLE_VALUE)
        return sysfailed;
    return streamof(h, true, fp);
}

// The file that makefile made, under the name of its own it was made under
// (from stands for that), is renamed by a handle of its own, opened once it
// is known to be that file: whatever another program put in its place is
// not moved (Windows would move a link, Wine what it leads to). The handle
// is opened with FILE_FLAG_WRITE_THROUGH, so that the new name is on the
// disk once this returns, as MOVEFILE_WRITE_THROUGH asks of MoveFileEx. A
// program that holds the old file for a moment is waited for, a second at
// most, as stops may be held.
sysresult replacefile(FILE *fp, const char *, const char *to)
{
    if (handleof(fp) != madehandle)
        return sysfailed;
    HANDLE h = openmade(madename, fp);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    for (int tries = 0;; tries++) {
        DWORD error = renameopen(h, to);
        if (error == 0 || tries == 10 || !(held(error) || error == ERROR_ACCESS_DENIED)) {
            if (!CloseHandle(h) && error == 0)
                error = GetLastError();
            return error == 0 ? sysok : fromerror(error);
        }
        Sleep(100);
    }
}

// The rename is written through (see replacefile).
sysresult syncfolder()
{
    return sysok;
}

// The file that makefile made is removed by a handle of its own, opened
// once it is known to be that file, as replacefile renames it.
sysresult removefile(FILE *fp, const char *)
{
    if (handleof(fp) != madehandle)
        return sysfailed;
    HANDLE h = openmade(madename, fp);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    DWORD error = removeopen(h);
    if (!CloseHandle(h) && error == 0)
        error = GetLastError();
    return error == 0 ? sysok : fromerror(error);
}

bool folderat(const char *name)
{
    DWORD attributes = GetFileAttributesA(name);
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Takes each .. in path off with the folder before it: Windows takes a
// \\?\ path as it stands.
static void dropdots(wchar_t *path)
{
    for (wchar_t *at; (at = wcsstr(path, L"\\..\\")) != nullptr;) {
        wchar_t *start = at;
        while (start > path && start[-1] != L'\\')
            start--;
        if (start == path)
            return;
        memmove(start, at + 4, (wcslen(at + 4) + 1) * sizeof(wchar_t));
    }
}

// The full path of name (UTF-8, folders separated by /) in the working
// directory, in the \\?\ form that Windows takes as it stands: no limit of
// MAX_PATH characters, and no name (CON, NUL, COM1) that opens a device in
// any folder; a .. folder is taken off here, as Windows would. False if it
// does not fit in size.
static bool fullpath(const char *name, wchar_t *out, DWORD size)
{
    DWORD n = GetCurrentDirectoryW(size, out);
    if (n == 0 || n >= size)
        return false;
    DWORD skip = 0;
    const wchar_t *prefix = L"\\\\?\\";
    if (wcsncmp(out, L"\\\\?\\", 4) == 0 || wcsncmp(out, L"\\\\.\\", 4) == 0) {
        prefix = L"";
    } else if (wcsncmp(out, L"\\\\", 2) == 0) {
        prefix = L"\\\\?\\UNC\\";
        skip = 2;
    }
    DWORD p = (DWORD)wcslen(prefix);
    bool slash = out[n - 1] == L'\\';
    int m = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (m <= 0 || p + n - skip + 1 + (DWORD)m > size)
        return false;
    memmove(out + p, out + skip, (n - skip) * sizeof(wchar_t));
    memcpy(out, prefix, p * sizeof(wchar_t));
    n = p + n - skip;
    // . is the folder itself: Windows takes a \\?\ path's . as a name.
    if (strcmp(name, ".") == 0) {
        out[n] = 0;
        return true;
    }
    if (!slash)
        out[n++] = L'\\';
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, out + n, m);
    for (wchar_t *c = out + n; *c != 0; c++)
        if (*c == L'/')
            *c = L'\\';
    dropdots(out);
    return true;
}

// A file that Windows keeps elsewhere and fetches when it is opened or
// read: offline, or a cloud file not on this computer. The two recall
// attributes came with Windows 10.
static const DWORD notlocal = FILE_ATTRIBUTE_OFFLINE | 0x40000 // RECALL_ON_OPEN
                            | 0x400000;                       // RECALL_ON_DATA_ACCESS

// The calls that tell the path of an open file (Vista's) and, under Wine,
// its Unix path, looked up when first needed.
typedef DWORD(WINAPI *finalpath)(HANDLE, wchar_t *, DWORD, DWORD);
typedef char *(CDECL *unixpath)(const wchar_t *);
static finalpath finalpathof;
static unixpath unixpathof;
static bool pathslookedup;

// Looks the calls up, the first time.
static void lookuppaths()
{
    if (pathslookedup)
        return;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel != nullptr) {
        finalpathof = reinterpret_cast<finalpath>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetFinalPathNameByHandleW")));
        unixpathof = reinterpret_cast<unixpath>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    }
    pathslookedup = true;
}

// Tells whether the open handle h is a file on one of Linux's file systems
// that the system makes up as it is read (/proc, /sys), where reading may
// do something (the kernel's log is used up as it is read): under Wine,
// from the file's Unix path. Windows has none.
static bool pseudofile(HANDLE h)
{
    static wchar_t path[pathmax];
    lookuppaths();
    if (finalpathof == nullptr || unixpathof == nullptr)
        return false;
    DWORD n = finalpathof(h, path, pathmax, 0);
    if (n == 0 || n >= pathmax)
        return false;
    // Wine gives the Unix path from its process heap.
    char *where = unixpathof(path);
    if (where == nullptr)
        return false;
    static const char *const tops[] = {"/proc", "/sys"};
    bool made = false;
    for (const char *top : tops) {
        size_t t = strlen(top);
        made = made || (strncmp(where, top, t) == 0 && (where[t] == '/' || where[t] == '\0'));
    }
    HeapFree(GetProcessHeap(), 0, where);
    return made;
}

// Opened for reading alone, shared with every other handle, and only once
// its attributes tell a file that is on this computer: a folder, or a file
// kept elsewhere, is not opened. Under the \\?\ path a name such as con.ogg
// is a file like any other, never the console.
sysresult readhead(const char *name, unsigned char *head, int size, int *n, unsigned char *tail,
                   int tailsize, int *tailn)
{
    static wchar_t path[pathmax];
    *n = 0;
    *tailn = 0;
    if (!fullpath(name, path, pathmax))
        return sysfailed;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return fromerror(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return sysnotfile;
    if (attributes & notlocal)
        return sysremote;
    HANDLE h = CreateFileW(path, GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        sysresult result = fromerror(GetLastError());
        // A link that leads nowhere.
        if (result == sysabsent && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            result = sysnotfile;
        return result;
    }
    sysresult result = regular(h) && !pseudofile(h) ? sysok : sysnotfile;
    // An empty file is not read: a file that only seems empty, as those
    // the system makes up, may do something when read.
    LARGE_INTEGER length;
    if (result == sysok && !GetFileSizeEx(h, &length))
        result = fromerror(GetLastError());
    while (result == sysok && length.QuadPart > 0 && *n < size) {
        DWORD got = 0;
        if (!ReadFile(h, head + *n, (DWORD)(size - *n), &got, nullptr))
            result = fromerror(GetLastError());
        else if (got == 0)
            break;
        *n += (int)got;
    }
    // The last bytes, where the head does not reach them.
    bool more = result == sysok && *n == size && length.QuadPart > size;
    LARGE_INTEGER from;
    from.QuadPart = more && length.QuadPart > tailsize ? length.QuadPart - tailsize : 0;
    if (more && !SetFilePointerEx(h, from, nullptr, FILE_BEGIN))
        result = fromerror(GetLastError());
    while (more && result == sysok && *tailn < tailsize) {
        DWORD got = 0;
        if (!ReadFile(h, tail + *tailn, (DWORD)(tailsize - *tailn), &got, nullptr))
            result = fromerror(GetLastError());
        else if (got == 0)
            break;
        *tailn += (int)got;
    }
    if (!CloseHandle(h) && result == sysok)
        result = sysfailed;
    return result;
}

// The folder is asked for the name itself: it matches whatever the letter
// case, and gives the name as the folder holds it.
sysresult realname(const char *name, char *real, int size)
{
    static wchar_t path[pathmax];
    if (!fullpath(name, path, pathmax))
        return sysfailed;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(path, &found);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    FindClose(h);
    int n = WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, real, size, nullptr, nullptr);
    return n > 0 ? sysok : sysfailed;
}

sysresult listfolder(const char *name, bool (*each)(const char *entry, bool folder, void *arg),
                     void *arg)
{
    static wchar_t path[pathmax];
    if (!fullpath(name, path, pathmax - 2))
        return sysfailed;
    size_t n = wcslen(path);
    wcscat(path, n > 0 && path[n - 1] == L'\\' ? L"*" : L"\\*");
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(path, &found);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    // Up to three UTF-8 bytes for each UTF-16 unit.
    char entry[3 * MAX_PATH + 1];
    sysresult result = sysok;
    for (bool more = true; more; more = FindNextFileW(h, &found) != 0) {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
            continue;
        if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, entry, sizeof entry,
                                nullptr, nullptr) <= 0)
            continue;
        // A link to a folder (Wine shows a Unix one as a reparse point, as
        // Windows does its own) is no folder of this one's: it is not
        // walked, as elsewhere.
        DWORD kind = found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
        if (!each(entry, kind == FILE_ATTRIBUTE_DIRECTORY, arg)) {
            SetLastError(ERROR_NO_MORE_FILES);
            break;
        }
    }
    if (GetLastError() != ERROR_NO_MORE_FILES)
        result = sysfailed;
    FindClose(h);
    return result;
}

// Only the attributes are asked for: nothing is opened.
bool fileat(const char *name)
{
    static wchar_t path[pathmax];
    if (!fullpath(name, path, pathmax))
        return false;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}


sysresult keepfolder()
{
    if (keptfolder != INVALID_HANDLE_VALUE)
        CloseHandle(keptfolder);
    keptfolder = openfile(".", FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    if (keptfolder == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    sysresult result = stamphandle(keptfolder, &keptstamp);
    if (result != sysok) {
        CloseHandle(keptfolder);
        keptfolder = INVALID_HANDLE_VALUE;
    }
    return result;
}

sysresult infolder()
{
    if (keptfolder == INVALID_HANDLE_VALUE)
        return sysok;
    filestamp now;
    if (stampat(".", &now) != sysok)
        return sysfailed;
    return samefile(now, keptstamp) ? sysok : sysnotfile;
}

// The path of the folder held, with every link in it followed, into path
// (pathmax units); its length, or 0 where it cannot be told.
static DWORD resolvedfolder(wchar_t *path)
{
    lookuppaths();
    if (finalpathof == nullptr || keptfolder == INVALID_HANDLE_VALUE)
        return 0;
    return finalpathof(keptfolder, path, pathmax, 0);
}

// The length of the root of the full path path (C:\, \\server\share\,
// after any \\?\), or 0 where it has none of those.
static size_t rootlength(const wchar_t *path)
{
    size_t at = wcsncmp(path, L"\\\\?\\", 4) == 0 ? 4 : 0;
    if (path[at] != 0 && path[at + 1] == L':' && path[at + 2] == L'\\')
        return at + 3;
    if (at > 0 || wcsncmp(path, L"\\\\", 2) != 0)
        return 0;
    const wchar_t *server = wcschr(path + 2, L'\\');
    const wchar_t *share = server != nullptr ? wcschr(server + 1, L'\\') : nullptr;
    return share != nullptr ? (size_t)(share - path) + 1 : 0;
}

// Each part of the full path path (n units; pathmax in all) as its folder
// holds it: its long name in place of a short 8.3 one (LONG~4XV), in the
// letters it has (sounds for SOUNDS). Parts from the first that cannot be
// found are left as they are. Returns the new length, or 0 where it does
// not fit.
static DWORD ownletters(wchar_t *path, DWORD n)
{
    static wchar_t out[pathmax];
    static wchar_t asked[pathmax];
    size_t root = rootlength(path);
    if (root == 0)
        return n;
    memcpy(out, path, root * sizeof(wchar_t));
    size_t m = root;
    bool found = true;
    for (size_t at = root; at < n;) {
        size_t end = at;
        while (end < n && path[end] != L'\\')
            end++;
        size_t length = end - at;
        const wchar_t *part = path + at;
        WIN32_FIND_DATAW entry;
        // A wildcard would find another name; . and .. are no names.
        if (found && length > 0 && wcscspn(part, L"*?") >= length
            && !(length <= 2 && part[0] == L'.' && (length == 1 || part[1] == L'.'))) {
            memcpy(asked, out, m * sizeof(wchar_t));
            memcpy(asked + m, part, length * sizeof(wchar_t));
            asked[m + length] = 0;
            HANDLE h = FindFirstFileW(asked, &entry);
            found = h != INVALID_HANDLE_VALUE;
            if (found) {
                FindClose(h);
                part = entry.cFileName;
                length = wcslen(part);
            }
        }
        if (m + length + 1 >= pathmax)
            return 0;
        memcpy(out + m, part, length * sizeof(wchar_t));
        m += length;
        if (end < n)
            out[m++] = L'\\';
        at = end + 1;
    }
    memcpy(path, out, m * sizeof(wchar_t));
    path[m] = 0;
    return (DWORD)m;
}

// The last two parts of the n units of path into parts, cut off there. The
// parts are told apart at each \, / and the drive's colon, so that the part
// before a drive's root is "".
static void lasttwo(wchar_t *path, DWORD n, wchar_t **parts)
{
    while (n > 1 && (path[n - 1] == L'\\' || path[n - 1] == L'/'))
        path[--n] = L'\0';
    parts[0] = parts[1] = path + n;
    for (DWORD i = 0; i < n; i++)
        if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':') {
            parts[0] = parts[1];
            parts[1] = path + i + 1;
            path[i] = L'\0';
        }
}

// The path as reached keeps the letters it was typed in, which Windows
// finds a folder by whatever they are: where the folders' own names differ
// from its parts in letter case alone, theirs are told.
bool foldernames(char *above, char *here, size_t size, bool resolved)
{
    static wchar_t path[pathmax];
    static wchar_t real[pathmax];
    DWORD n = resolved ? resolvedfolder(path) : 0;
    if (n == 0 || n >= pathmax) {
        // A short 8.3 name typed for a folder is told by its long one.
        n = GetCurrentDirectoryW(pathmax, path);
        if (n > 0 && n < pathmax)
            n = ownletters(path, n);
    }
    if (n == 0 || n >= pathmax)
        return false;
    wchar_t *parts[2];
    lasttwo(path, n, parts);
    DWORD m = resolved ? 0 : resolvedfolder(real);
    if (m > 0 && m < pathmax) {
        wchar_t *own[2];
        lasttwo(real, m, own);
        if (_wcsicmp(own[0], parts[0]) == 0 && _wcsicmp(own[1], parts[1]) == 0) {
            parts[0] = own[0];
            parts[1] = own[1];
        }
    }
    return WideCharToMultiByte(CP_UTF8, 0, parts[0], -1, above, (int)size, nullptr, nullptr) > 0
        && WideCharToMultiByte(CP_UTF8, 0, parts[1], -1, here, (int)size, nullptr, nullptr) > 0;
}

// A name that ends in spaces before its dot names the device too.
bool devicename(const char *name)
{
    const char *last = name;
    for (const char *c = name; *c != '\0'; c++)
        if (*c == '/' || *c == '\\' || *c == ':')
            last = c + 1;
    size_t n = strcspn(last, ". ");
    if (n == 4 && (_strnicmp(last, "com", 3) == 0 || _strnicmp(last, "lpt", 3) == 0))
        return last[3] >= '1' && last[3] <= '9';
    static const char *const devices[] = {"con", "prn", "aux", "nul"};
    for (const char *device : devices)
        if (n == 3 && _strnicmp(last, device, 3) == 0)
            return true;
    return false;
}

// Neither follows a link: the attributes are those of the name itself.
bool entryat(const char *name)
{
    static wchar_t path[pathmax];
    return fullpath(name, path, pathmax) && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool linkat(const char *name)
{
    static wchar_t path[pathmax];
    if (!fullpath(name, path, pathmax))
        return false;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

sysresult enterfolder(const char *path)
{
    static wchar_t wide[pathmax];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, pathmax) == 0)
        return sysfailed;
    if (!SetCurrentDirectoryW(wide))
        return fromerror(GetLastError());
    // Where the folder cannot be held, names go wherever its path leads.
    keepfolder();
    return sysok;
}

// Tells whether the n units at part are the part ..
static bool dotdot(const wchar_t *part, size_t n)
{
    return n == 2 && part[0] == L'.' && part[1] == L'.';
}

// Under Wine, where the folders are Unix folders, a .. in wide leads above
// the folder that a link before it leads to, as the system's own programs
// take it there: up to its last .. part, wide is made a full path into
// full (pathmax units), each .. taken from the folder's own path, with its
// links followed. False where a folder before a .. is not there. Elsewhere,
// and where wide has no .. part, full is wide as it stands.
static bool dotsfollowed(const wchar_t *wide, wchar_t *full)
{
    static wchar_t folder[pathmax];
    size_t first = 0, length = wcslen(wide);
    while (first < length) {
        size_t n = wcscspn(wide + first, L"\\/");
        if (dotdot(wide + first, n))
            break;
        first += n + 1;
    }
    ntcalls();
    lookuppaths();
    if (first >= length || !underwine || finalpathof == nullptr) {
        memcpy(full, wide, (length + 1) * sizeof(wchar_t));
        return length < pathmax;
    }
    // The part before the first .., which has none, is taken as it stands.
    memcpy(folder, wide, first * sizeof(wchar_t));
    folder[first] = 0;
    DWORD m = GetFullPathNameW(first > 0 ? folder : L".", pathmax, full, nullptr);
    if (m == 0 || m >= pathmax)
        return false;
    for (size_t at = first; at < length;) {
        size_t n = wcscspn(wide + at, L"\\/");
        if (dotdot(wide + at, n)) {
            HANDLE h = CreateFileW(full, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            if (h == INVALID_HANDLE_VALUE)
                return false;
            m = finalpathof(h, folder, pathmax, 0);
            CloseHandle(h);
            if (m == 0 || m >= pathmax)
                return false;
            // \\?\C:\ as C:\, which every call takes.
            const wchar_t *own = folder;
            if (wcsncmp(own, L"\\\\?\\", 4) == 0 && own[4] != 0 && own[5] == L':')
                own += 4;
            wchar_t *cut = wcsrchr(const_cast<wchar_t *>(own), L'\\');
            if (cut != nullptr && cut > own && cut[-1] != L':')
                *cut = 0;
            else if (cut != nullptr)
                cut[1] = 0;
            memmove(full, own, (wcslen(own) + 1) * sizeof(wchar_t));
        } else if (n > 0) {
            size_t f = wcslen(full);
            if (f + 1 + n >= pathmax)
                return false;
            if (f > 0 && full[f - 1] != L'\\')
                full[f++] = L'\\';
            memcpy(full + f, wide + at, n * sizeof(wchar_t));
            full[f + n] = 0;
        }
        at += n + 1;
    }
    return true;
}

bool fullname(const char *name, char *out, size_t size)
{
    static wchar_t wide[pathmax];
    static wchar_t given[pathmax];
    static wchar_t full[pathmax];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, given, pathmax) == 0
        || !dotsfollowed(given, wide))
        return false;
    DWORD n = GetFullPathNameW(wide, pathmax, full, nullptr);
    if (n == 0 || n >= pathmax)
        return false;
    n = ownletters(full, n);
    if (n == 0)
        return false;
    for (DWORD i = 0; i < n; i++)
        if (full[i] == L'\\')
            full[i] = L'/';
    return WideCharToMultiByte(CP_UTF8, 0, full, -1, out, (int)size, nullptr, nullptr) > 0;
}

sysresult stampof(FILE *fp, filestamp *s)
{
    return stampopen(handleof(fp), s);
}

// Opened for its attributes alone, which no other program's sharing mode
// stands against: nothing is waited for while stops are held.
sysresult stampat(const char *name, filestamp *s)
{
    HANDLE h = openfile(name, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE)
        return fromerror(GetLastError());
    sysresult result = stamphandle(h, s);
    CloseHandle(h);
    return result;
}

// The entry is opened for its attributes alone, as stampat opens a file,
// and a link there is opened itself. Under Wine a Unix link is followed all
// the same: the answer is then the one for the file it leads to, which
// refuses more, never less.
bool sameentry(const char *name, FILE *fp)
{
    HANDLE h = openfile(name, FILE_READ_ATTRIBUTES,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    filestamp entry, file;
    bool same = stamphandle(h, &entry) == sysok && stampof(fp, &file) == sysok
        && samefile(entry, file);
    CloseHandle(h);
    return same;
}

// The stream's next seek sets the position it keeps for itself. A file of
// that size already is left as it is: Wine's server sets a file's size by
// writing a byte at its new end first, which a full disk refuses, and the
// old text put back over the list after a failed write has the list's size.
sysresult cutfile(FILE *fp, long long size)
{
    if (fflush(fp) != 0)
        return sysfailed;
    HANDLE h = handleof(fp);
    LARGE_INTEGER at;
    if (h != INVALID_HANDLE_VALUE && GetFileSizeEx(h, &at) && at.QuadPart == size)
        return sysok;
    at.QuadPart = size;
    bool ok = h != INVALID_HANDLE_VALUE && SetFilePointerEx(h, at, nullptr, FILE_BEGIN)
        && SetEndOfFile(h);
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
static bool registered; // catchstops has run
static bool handling;   // the handler is registered
static bool holding;    // between holdstops and releasestops
static bool stopped;    // a stop came while holding

// Runs on a thread of its own for each console event. Outside a call it
// ends the program at once, with the status Windows' own handling gives
// (Wine's own ends it with status 0, as if input had ended), the guard held
// so that no call begins meanwhile. Inside one it notes the event and never
// returns: releasestops ends the process, this thread with it. (Windows
// ends a program about five seconds after a close, log-off or shut-down
// event all the same; a call holds the stops for less than that.)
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
    if (!holding)
        ExitProcess(stopstatus);
    stopped = true;
    LeaveCriticalSection(&stopguard);
    for (;;)
        Sleep(INFINITE);
}

// Registers the handler, once: from startconsole, so that a stop at the
// prompt ends the program with the same status as one held in a call. Should
// that fail, the stops are not held: there is no other way to hold them, and
// the program goes on.
static void catchstops()
{
    if (registered)
        return;
    registered = true;
    InitializeCriticalSection(&stopguard);
    handling = SetConsoleCtrlHandler(stophandler, TRUE) != 0;
}

void holdstops()
{
    catchstops();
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
// One that comes after the guard is left ends it in stophandler.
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
static int inputover;     // inputfailed, once reading the console failed

// Tells whether handle h is a console.
static bool console(HANDLE h)
{
    DWORD mode;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
}

// Where standard input or output is a console, it is read and written in
// UTF-16 so that the console's code page does not matter. Elsewhere the C
// streams carry the bytes as they are: piped input as bytes (a Ctrl-Z in
// it is a byte like any other, not its end), output as text. From here on a
// console's stops end the program through stophandler.
void startconsole()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    consolein = console(in) ? in : INVALID_HANDLE_VALUE;
    consoleout = console(out) ? out : INVALID_HANDLE_VALUE;
    if (consolein == INVALID_HANDLE_VALUE)
        _setmode(_fileno(stdin), _O_BINARY);
    catchstops();
}

// Reads the console until it gives at least one byte, into narrow. CR LF
// becomes a line feed, as the C runtime makes it. Returns 0, or inputend at
// the end of input (a line that begins with Ctrl-Z), or inputfailed. A read
// that Ctrl-C cut short ends the program as the interrupt itself does: on
// Windows the read ends with ERROR_OPERATION_ABORTED while stophandler runs
// on another thread, and whichever comes first ends it. (Wine's console
// does not cut the read short: it drops the line typed so far, and
// stophandler alone ends the program.)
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

// From a console, the bytes of what was typed as UTF-8; once reading it
// has failed it stays failed. Elsewhere the C stream's next byte.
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
        // The end typed at a console (Ctrl-Z) ends this reading alone: a
        // window of its own is then read once more, for the Enter that
        // closes it.
        if (over == inputfailed)
            inputover = over;
        if (over != 0)
            return over;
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

// What goes out to the console, gathered, and written in one call.
static wchar_t pending[1024];
static DWORD npending;

// Gathers n units for the console. False if a write failed.
static bool emitwide(const wchar_t *units, DWORD n)
{
    for (DWORD i = 0; i < n; i++) {
        if (npending == sizeof pending / sizeof pending[0]) {
            if (!writewide(pending, npending))
                return false;
            npending = 0;
        }
        pending[npending++] = units[i];
    }
    return true;
}

// To a console, text is turned into UTF-16 a piece at a time, each piece
// ending before a UTF-8 lead byte, and a line feed goes out as CR LF, as the
// C runtime writes it. Elsewhere the C stream takes the bytes as they are.
bool writetext(const char *text)
{
    if (consoleout == INVALID_HANDLE_VALUE)
        return fputs(text, stdout) != EOF && fflush(stdout) == 0;
    npending = 0;
    static const int piece = 512;
    static wchar_t out[piece];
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
        for (int i = 0; i < units; i++)
            if (!emitwide(out[i] == L'\n' ? L"\r\n" : out + i, out[i] == L'\n' ? 2 : 1))
                return false;
        text += whole;
    }
    return npending == 0 || writewide(pending, npending);
}

bool typedsession()
{
    return consolein != INVALID_HANDLE_VALUE && consoleout != INVALID_HANDLE_VALUE;
}

bool consolewidth(int *width, int *column)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (consoleout == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(consoleout, &info))
        return false;
    int wide = info.srWindow.Right - info.srWindow.Left + 1;
    if (info.dwSize.X < wide)
        wide = info.dwSize.X;
    if (wide < 1)
        return false;
    *width = wide;
    *column = info.dwCursorPosition.X % wide;
    return true;
}

// The arguments as the C runtime splits the command line, in UTF-16: the
// narrow ones are in the code page, which may not hold every name.
extern "C" int __cdecl __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env, int glob,
                                      int *startinfo);
static wchar_t **widearguments;
static int argumentcount;

int arguments(int, char **)
{
    wchar_t **env;
    int newmode = 0;
    if (__wgetmainargs(&argumentcount, &widearguments, &env, 0, &newmode) != 0)
        argumentcount = 0;
    return argumentcount;
}

bool argument(int i, char *out, size_t size)
{
    if (i < 0 || i >= argumentcount)
        return false;
    return WideCharToMultiByte(CP_UTF8, 0, widearguments[i], -1, out, (int)size, nullptr,
                               nullptr) > 0;
}

// A console that no other process shares: the one Windows opened for the
// program alone. Started from a command prompt, the prompt shares it.
bool ownwindow()
{
    DWORD list[2];
    return consolein != INVALID_HANDLE_VALUE && consoleout != INVALID_HANDLE_VALUE
        && GetConsoleProcessList(list, 2) == 1;
}
