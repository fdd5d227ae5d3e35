// Where the list's entries stand: see spots.h. A byte at a time, with the
// little it must carry: strings and their escapes, the depth, and whether a
// key or a value comes next.
#include "spots.h"

#include <cstring>

// What is done with the string being read.
enum { rolenone, roletop, rolefield, rolesound, rolesoundkey, rolename };

// And, for the event sounds and subtitles handed on.
enum { collectnone, collectfield, collectsubtitle, collectkey, collecttype, collectname };

// Tells whether the level d (from 1) is an object.
static bool objectat(const spotwalk *w, int d)
{
    return d >= 1 && d <= 64 && ((w->objects >> (d - 1)) & 1) != 0;
}

void spotrefs(spotwalk *w, refcheck refs, void *arg)
{
    w->refs = refs;
    w->refarg = arg;
    w->done = false;
}

// Tells whether the n bytes of the string read are text.
static bool textis(const spotwalk *w, const char *text, int n)
{
    return !w->cut && w->kept == n && memcmp(w->text, text, n) == 0;
}

// The string read ends, for the event sounds and subtitles handed on.
static void collected(spotwalk *w)
{
    switch (w->collect) {
    case collectfield:
        w->anyfield = textis(w, "sounds", 6) ? 1 : textis(w, "subtitle", 8) ? 2 : 0;
        break;
    case collectsubtitle:
        w->refs(refsubtitle, w->text, w->kept, w->cut || w->odd, w->stringlines, w->refarg);
        w->anyfield = 0;
        break;
    case collectkey:
        w->anykey = textis(w, "type", 4) ? 1 : textis(w, "name", 4) ? 2 : 0;
        break;
    case collecttype:
        w->anyevent = textis(w, "event", 5);
        w->anykey = 0;
        break;
    case collectname:
        memcpy(w->anyname, w->text, w->kept);
        w->anykept = w->kept;
        w->anycut = w->cut || w->odd;
        w->anylines = w->stringlines;
        w->anynamed = true;
        w->anykey = 0;
        break;
    }
}

// What is done, for the event sounds and subtitles handed on, with a
// string that begins at the walk's depth.
static int collectof(const spotwalk *w)
{
    if (w->refs == nullptr)
        return collectnone;
    bool key = w->depth <= 64 && ((w->objects >> (w->depth - 1)) & 1) != 0 && w->keynext;
    if (w->depth == 2)
        return key ? collectfield : w->anyfield == 2 ? collectsubtitle : collectnone;
    if (w->depth == 4 && w->anysounds && ((w->objects >> 3) & 1) != 0)
        return key ? collectkey : w->anykey == 1 ? collecttype
                                : w->anykey == 2 ? collectname : collectnone;
    return collectnone;
}

void spotstart(spotwalk *w, const char *key, int keylength, const char *const *sounds,
               int nsounds, keycheck check, void *arg)
{
    memset(w, 0, sizeof *w);
    w->key = key;
    w->keylength = keylength;
    w->sounds = sounds;
    w->nsounds = nsounds < spotsoundsmax ? nsounds : spotsoundsmax;
    w->check = check;
    w->arg = arg;
    w->depth = 1;
    w->objects = 1;
    w->keynext = true;
    w->array.already = -1;
    w->array.nsep = -1;
    w->blankline = false;
    w->done = key == nullptr && check == nullptr;
}

// A sound name as it plays: minecraft:NAME is NAME.
static const char *played(const char *text, int *n)
{
    if (*n > 10 && memcmp(text, "minecraft:", 10) == 0) {
        *n -= 10;
        return text + 10;
    }
    return text;
}

// An element of the array (a name, or an object's "name") that may be one
// of the sounds looked for.
static void soundname(spotwalk *w)
{
    if (w->cut || w->odd || w->array.already >= 0)
        return;
    int n = w->kept;
    const char *text = played(w->text, &n);
    for (int i = 0; i < w->nsounds; i++) {
        int m = (int)strlen(w->sounds[i]);
        const char *sound = played(w->sounds[i], &m);
        if (m == n && memcmp(sound, text, n) == 0) {
            w->array.already = i;
            return;
        }
    }
}

// An element of the array begins at offset at.
static void elementstart(spotwalk *w)
{
    arrayspot *a = &w->array;
    a->elements++;
    a->multiline = w->newline;
    a->nindent = 0;
    if (w->blankline) {
        memcpy(a->indent, w->blanks, w->nblanks);
        a->nindent = w->nblanks;
    }
    memcpy(a->lineend, w->lastend, sizeof a->lineend);
    a->nsep = -1;
    if (a->elements >= 2 && w->nbetween > 0 && w->nbetween < (int)sizeof a->sep
        && memchr(w->between, '\n', w->nbetween) == nullptr
        && memchr(w->between, '\r', w->nbetween) == nullptr) {
        memcpy(a->sep, w->between, w->nbetween);
        a->nsep = w->nbetween;
    }
    w->elementopen = true;
}

// The element begun ends before offset end.
static void elementend(spotwalk *w, long long end)
{
    w->array.lastend = end;
    w->array.endlines = w->lines;
    w->array.endfeeds = w->feeds;
    w->elementopen = false;
    w->elementend = end;
    w->nbetween = 0;
}

// A value begins with the byte c, at the walk's depth.
static void valuestart(spotwalk *w, char c)
{
    if (w->depth == 2) {
        w->anysounds = w->anyfield == 1 && c == '[';
        if (c != '"')
            w->anyfield = 0;
    } else if (w->depth == 3 && w->anysounds && c == '{') {
        w->anyevent = false;
        w->anynamed = false;
        w->anykey = 0;
    }
    if (w->depth == 1) {
        if (w->keymatched && c == '{') {
            w->inentry = true;
            w->array = {};
            w->array.entry = true;
            w->array.already = -1;
            w->array.nsep = -1;
        }
        w->keymatched = false;
    } else if (w->depth == 2 && w->inentry) {
        if (w->soundskey) {
            arrayspot *a = &w->array;
            a->kind = c == '[' ? 1 : 2;
            if (c == '[') {
                a->open = w->at;
                a->lastend = w->at + 1;
                a->endlines = w->lines;
                a->endfeeds = w->feeds;
                a->elements = 0;
                a->multiline = false;
                a->nindent = 0;
                a->lineend[0] = '\0';
                a->nsep = -1;
                a->already = -1;
                w->inarray = true;
                w->newline = false;
                w->nbetween = 0;
            }
        }
        w->soundskey = false;
    } else if (w->depth == 3 && w->inarray) {
        elementstart(w);
    }
}

// The string read ends at its closing quote, at offset at.
static void stringend(spotwalk *w)
{
    switch (w->role) {
    case roletop:
        if (w->check != nullptr)
            w->check(w->text, w->kept, w->cut || w->odd, w->stringat, w->arg);
        w->keymatched = w->key != nullptr && !w->cut && !w->odd && w->kept == w->keylength
            && memcmp(w->text, w->key, w->kept) == 0;
        break;
    case rolefield:
        w->soundskey = !w->cut && w->kept == 6 && memcmp(w->text, "sounds", 6) == 0;
        break;
    case rolesound:
        soundname(w);
        elementend(w, w->at + 1);
        break;
    case rolesoundkey:
        w->namekey = !w->cut && w->kept == 4 && memcmp(w->text, "name", 4) == 0;
        break;
    case rolename:
        soundname(w);
        w->namekey = false;
        break;
    }
}

// Keeps one byte of the string's text.
static void keep(spotwalk *w, unsigned char c)
{
    if (w->kept < spottextmax)
        w->text[w->kept++] = (char)c;
    else
        w->cut = true;
}

// The byte c of a string, at the walk's offset.
static void stringbyte(spotwalk *w, unsigned char c)
{
    if (w->hexleft > 0) {
        int digit = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f'
            ? (c | 0x20) - 'a' + 10 : 0;
        w->code = w->code << 4 | (unsigned)digit;
        if (--w->hexleft == 0) {
            // No name holds a character outside ASCII.
            if (w->code < 0x80)
                keep(w, (unsigned char)w->code);
            else
                w->odd = true;
        }
        return;
    }
    if (w->escaped) {
        w->escaped = false;
        static const char from[] = "\"\\/bfnrt'";
        static const char to[] = "\"\\/\b\f\n\r\t'";
        const char *at = c != '\0' ? strchr(from, c) : nullptr;
        if (c == 'u') {
            w->hexleft = 4;
            w->code = 0;
        } else if (at != nullptr)
            keep(w, (unsigned char)to[at - from]);
        else
            w->odd = true;
        return;
    }
    if (c == '\\')
        w->escaped = true;
    else if (c == '"') {
        w->instring = false;
        stringend(w);
        if (w->collect != collectnone)
            collected(w);
    } else
        keep(w, c);
}

// The role of a string that begins at the walk's depth.
static int roleof(const spotwalk *w)
{
    bool key = objectat(w, w->depth) && w->keynext;
    if (w->depth == 1 && key)
        return roletop;
    if (w->depth == 2 && w->inentry && key)
        return rolefield;
    if (w->depth == 3 && w->inarray && !key)
        return rolesound;
    if (w->depth == 4 && w->inarray && objectat(w, 4))
        return key ? rolesoundkey : w->namekey ? rolename : rolenone;
    return rolenone;
}

// Notes a byte that a line's layout is told by: a line end, a blank, or
// any other.
static void linebyte(spotwalk *w, unsigned char c)
{
    if (c == '\n' || c == '\r') {
        if (c == '\n' && w->cr)
            memcpy(w->lastend, "\r\n", 3);
        else
            memcpy(w->lastend, c == '\n' ? "\n" : "\r", 2);
        w->cr = c == '\r';
        w->blankline = true;
        w->nblanks = 0;
        if (w->inarray && w->depth == 3)
            w->newline = true;
        return;
    }
    w->cr = false;
    if ((c == ' ' || c == '\t') && w->blankline) {
        if (w->nblanks < (int)sizeof w->blanks)
            w->blanks[w->nblanks++] = (char)c;
    } else if (c != ' ' && c != '\t')
        w->blankline = false;
}

// Takes the byte c of the text outside strings.
static void structbyte(spotwalk *w, unsigned char c)
{
    bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (w->inword) {
        if (!white && c != ',' && c != ':' && c != ']' && c != '}')
            return;
        w->inword = false;
        if (w->inarray && w->depth == 3 && w->elementopen)
            elementend(w, w->at);
    }
    // What stands between two elements of the array, to write the same.
    if (w->inarray && w->depth == 3 && !w->elementopen && w->array.elements > 0
        && (white || c == ',')) {
        if (w->nbetween < (int)sizeof w->between)
            w->between[w->nbetween] = (char)c;
        w->nbetween++;
    }
    if (white) {
        linebyte(w, c);
        return;
    }
    bool value = !(objectat(w, w->depth) && w->keynext);
    switch (c) {
    case '"':
        if (value)
            valuestart(w, '"');
        w->role = roleof(w);
        w->collect = collectof(w);
        w->stringlines = w->lines;
        w->instring = true;
        w->kept = 0;
        w->cut = false;
        w->odd = false;
        w->stringat = w->at;
        break;
    case '{':
    case '[':
        if (value)
            valuestart(w, (char)c);
        w->depth++;
        if (w->depth <= 64) {
            unsigned long long bit = 1ull << (w->depth - 1);
            w->objects = c == '{' ? w->objects | bit : w->objects & ~bit;
        }
        w->keynext = c == '{';
        if (c == '[' && w->inarray && w->depth == 3)
            w->newline = false;
        break;
    case '}':
    case ']':
        if (w->inarray && w->depth == 4 && w->elementopen)
            elementend(w, w->at + 1);
        if (w->inarray && w->depth == 3 && c == ']') {
            if (w->elementopen)
                elementend(w, w->at);
            w->array.close = w->at;
            w->inarray = false;
        }
        if (w->inentry && w->depth == 2 && c == '}') {
            w->inentry = false;
            w->done = w->check == nullptr && w->refs == nullptr;
        }
        if (w->depth == 4)
            w->namekey = false;
        if (w->depth == 4 && w->anysounds && c == '}' && w->anyevent && w->anynamed
            && w->refs != nullptr)
            w->refs(refevent, w->anyname, w->anykept, w->anycut, w->anylines, w->refarg);
        if (w->depth == 3)
            w->anysounds = false;
        if (w->depth == 2)
            w->anyfield = 0;
        w->depth--;
        w->keynext = false;
        break;
    case ',':
        w->keynext = objectat(w, w->depth);
        if (w->inarray && w->depth == 3)
            w->newline = false;
        break;
    case ':':
        w->keynext = false;
        break;
    default:
        if (value)
            valuestart(w, (char)c);
        w->inword = true;
        break;
    }
    linebyte(w, c);
}

void spotseed(spotwalk *w, long long at, long long lines)
{
    w->at = at;
    w->lines = lines;
    w->crbefore = false;
    w->depth = 1;
    w->objects = 1;
    w->keynext = false;
    w->keymatched = true;
    w->instring = false;
    w->inword = false;
    w->blankline = false;
}

void spotpiece(spotwalk *w, const char *p, size_t n)
{
    for (size_t i = 0; i < n && !w->done; i++, w->at++) {
        unsigned char c = (unsigned char)p[i];
        if (w->instring)
            stringbyte(w, c);
        else
            structbyte(w, c);
        w->lines += c == '\r' || (c == '\n' && !w->crbefore);
        w->feeds += c == '\n' && !w->crbefore;
        w->crbefore = c == '\r';
    }
}
