// The names the game can load: see names.h.
#include "names.h"

#include <cstring>

bool pathbyte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
        || c == '.' || c == '_' || c == '-';
}

bool spacename(const char *ns)
{
    for (; *ns != '\0'; ns++)
        if (*ns == '/' || !pathbyte((unsigned char)*ns))
            return false;
    return true;
}

bool dotspace(const char *ns, int n)
{
    return (n == 1 || n == 2) && memcmp(ns, "..", n) == 0;
}

bool dotsonly(const char *ns, int n)
{
    int i = 0;
    while (i < n && ns[i] == '.')
        i++;
    return n > 0 && i == n;
}

// Tells whether the length bytes at ns, typed before a name's colon, are a
// namespace the game loads: nameok if so, else why not.
static namefault checkspace(const char *ns, int length)
{
    if (length == 0)
        return emptyspace;
    bool capitals = false;
    for (int i = 0; i < length; i++) {
        unsigned char c = (unsigned char)ns[i];
        if (c >= 'A' && c <= 'Z')
            capitals = true;
        else if (c == '/' || !pathbyte(c))
            return spacechars;
    }
    if (capitals)
        return spacecase;
    return dotspace(ns, length) ? dotsname : nameok;
}

const char *eventname(const char *name)
{
    const char *colon = strchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

// The checks of checkname and checkkey: file tells whether the name is a
// sound's, which leads to a file.
static namefault check(const char *name, int length, bool file)
{
    if (length > namemax)
        return toolong;
    const char *colon = static_cast<const char *>(memchr(name, ':', length));
    if (colon != nullptr) {
        int before = (int)(colon - name);
        if (memchr(colon + 1, ':', length - before - 1) != nullptr)
            return twocolons;
        namefault space = checkspace(name, before);
        if (space != nameok)
            return space;
        if (before + 1 == length)
            return emptyname;
        name = colon + 1;
        length -= before + 1;
    }
    if (memchr(name, '\\', length) != nullptr)
        return backslash;
    for (int i = 0; i < length; i++)
        if (!pathbyte((unsigned char)name[i]))
            return badchars;
    if (!file)
        return length > 0 ? nameok : emptyname;
    if (length >= 4 && memcmp(name + length - 4, ".ogg", 4) == 0)
        return withogg;
    // The last part, after the last /, names the file: it cannot be empty.
    if (length > 0 && name[length - 1] == '/')
        return badfolder;
    // Each folder, the part before each /, from the start or the last /.
    for (int start = 0, i = 0; i < length; i++) {
        if (name[i] != '/')
            continue;
        int n = i - start;
        if (n == 0 || (n <= 2 && memcmp(name + start, "..", n) == 0))
            return badfolder;
        start = i + 1;
    }
    return nameok;
}

namefault checkname(const char *name, int length)
{
    return check(name, length, true);
}

namefault checkkey(const char *name, int length)
{
    return check(name, length, false);
}

bool smallname(const char *name, int length, char *small)
{
    namefault fault = checkname(name, length);
    if ((fault != badchars && fault != spacecase) || length > namemax)
        return false;
    bool capitals = false;
    for (int i = 0; i < length; i++) {
        capitals = capitals || (name[i] >= 'A' && name[i] <= 'Z');
        small[i] = name[i] >= 'A' && name[i] <= 'Z' ? (char)(name[i] + 32) : name[i];
    }
    small[length] = '\0';
    return capitals && (int)strlen(small) == length && checkname(small, length) == nameok;
}

bool loadablename(const char *name, int length, char *out)
{
    int n = 0;
    for (int i = 0; i < length && n < namemax; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c >= 0x80 && c < 0xC0)
            continue; // the rest of a character already made _
        out[n++] = c >= 'A' && c <= 'Z' ? (char)(c | 0x20) : pathbyte(c) ? (char)c : '_';
    }
    out[n] = '\0';
    return n > 0 && (n != length || memcmp(out, name, n) != 0) && checkname(out, n) == nameok;
}

// Each part is compared up to its first dot.
const char *devicepart(const char *name, int *length)
{
    static const char *const devices[] = {"con", "prn", "aux", "nul"};
    for (const char *part = name; *part != '\0';) {
        int n = (int)strcspn(part, "/:");
        int stem = (int)strcspn(part, "./:");
        char low[4] = {};
        for (int i = 0; i < stem && i < 4; i++)
            low[i] = part[i] >= 'A' && part[i] <= 'Z' ? (char)(part[i] + 32) : part[i];
        bool device = stem == 4 && (memcmp(low, "com", 3) == 0 || memcmp(low, "lpt", 3) == 0)
                   && low[3] >= '1' && low[3] <= '9';
        for (const char *d : devices)
            device = device || (stem == 3 && memcmp(low, d, 3) == 0);
        if (device) {
            *length = n;
            return part;
        }
        part += n;
        if (*part != '\0')
            part++;
    }
    return nullptr;
}
