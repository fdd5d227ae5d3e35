// What the game makes of a sound list's JSON (see rules.h): the parts that
// are seldom needed, kept out of the scan's inner loops.
#include "rules.h"

#include "told.h"

// Tells whether a problem of kind is one of a single sound.
static bool singlekind(problemkind kind)
{
    return kind == oggname || kind == badfile || kind == gamesound;
}

// Tells whether a problem that a scan for a run that tells each problem
// once has found is new: not told by an earlier read of the list.
static bool isnew(const listrules *s, int kind, const char *text, int length)
{
    if (!s->tellonce)
        return true;
    unsigned long long h = mix((unsigned long long)kind + 1, (const unsigned char *)text,
                               (size_t)length);
    return toldnew(s->read, s->list, keyhash(h, length), s->firstread);
}

// Counts a problem that was found in the order given (see report), and
// keeps it if it is among the first problemskept of its group in that
// order: those that make the game refuse the whole file or stop loading
// it, which stand first in shown, or those of single sounds, after them;
// key is the key hash of an entry given as null. Those kept are always the
// first ones of their group: none after one that was let go is kept, though
// entries taken back make room. what tells more of a followed sound's
// problem, which is returned to be filled in where it is kept.
static problem *place(listrules *s, long long order, problemkind kind, long long line,
                      const char *text, int length, bool cut, unsigned long long key = 0,
                      int what = 0)
{
    if (!isnew(s, kind + 32 * what, text, length))
        return nullptr;
    s->problems++;
    bool single = singlekind(kind);
    if (order > s->firstlet[single])
        return nullptr;
    int from = single ? s->nfatal : 0;
    int count = single ? s->inshown - s->nfatal : s->nfatal;
    // Mostly they come in order, and go last.
    int at = from + count;
    while (at > from && s->shownorder[at - 1] > order)
        at--;
    if (at == from + problemskept) {
        s->firstlet[single] = order;
        return nullptr;
    }
    const size_t size = sizeof s->shown[0], ordersize = sizeof s->shownorder[0],
                 keysize = sizeof s->shownkey[0];
    if (count == problemskept) {
        // The group's last goes.
        int last = from + count - 1, after = s->inshown - last - 1;
        s->firstlet[single] = s->shownorder[last];
        memmove(&s->shown[last], &s->shown[last + 1], after * size);
        memmove(&s->shownorder[last], &s->shownorder[last + 1], after * ordersize);
        memmove(&s->shownkey[last], &s->shownkey[last + 1], after * keysize);
        s->inshown--;
        s->nfatal -= !single;
    }
    memmove(&s->shown[at + 1], &s->shown[at], (s->inshown - at) * size);
    memmove(&s->shownorder[at + 1], &s->shownorder[at], (s->inshown - at) * ordersize);
    memmove(&s->shownkey[at + 1], &s->shownkey[at], (s->inshown - at) * keysize);
    s->inshown++;
    s->nfatal += !single;
    problem *p = &s->shown[at];
    s->shownorder[at] = order;
    s->shownkey[at] = key;
    p->kind = kind;
    p->line = line;
    p->length = length;
    p->cut = cut;
    if (length > 0)
        memcpy(p->text, text, length);
    p->what = what;
    return p;
}

void report(listrules *s, problemkind kind, long long line, const char *text, int length,
            bool cut)
{
    place(s, s->order++, kind, line, text, length, cut);
}

problem *reportsound(listrules *s, problemkind kind, int what, long long line, const char *text,
                     int length)
{
    return place(s, s->order++, kind, line, text, length, false, 0, what);
}

void nullat(listrules *s, unsigned long long h, long long line, const char *text, int kept,
            bool cut)
{
    place(s, s->order++, nullentry, line, text, kept, cut, h);
}

void takeback(listrules *s, unsigned long long h)
{
    s->problems--;
    // It was counted before the "sounds" of the entry at hand began.
    if (s->rules.soundsmark > 0)
        s->rules.soundsmark--;
    for (int i = 0; i < s->inshown; i++)
        if (s->shown[i].kind == nullentry && s->shownkey[i] == h) {
            int after = s->inshown - i - 1;
            memmove(&s->shown[i], &s->shown[i + 1], after * sizeof s->shown[0]);
            memmove(&s->shownorder[i], &s->shownorder[i + 1], after * sizeof s->shownorder[0]);
            memmove(&s->shownkey[i], &s->shownkey[i + 1], after * sizeof s->shownkey[0]);
            s->inshown--;
            s->nfatal--;
            return;
        }
}

void soundsagain(listrules *s)
{
    soundrules *r = &s->rules;
    // Those that go were found after all the others but the key's.
    int kept = 0;
    for (int i = 0; i < s->inshown; i++)
        if (s->shownorder[i] < r->soundsorder || s->shown[i].kind == twice) {
            s->shown[kept] = s->shown[i];
            s->shownkey[kept] = s->shownkey[i];
            s->shownorder[kept++] = s->shownorder[i];
        }
    s->inshown = kept;
    s->nfatal = 0;
    for (int i = 0; i < kept; i++)
        s->nfatal += !singlekind(s->shown[i].kind);
    // Those let go go with them.
    for (long long &let : s->firstlet)
        if (let >= r->soundsorder)
            let = nolet;
    s->problems = r->soundsmark + s->twices;
    if (r->present)
        s->presentplays = playsnone;
}

void hold(listrules *s, int field, problemkind kind, long long line, const char *text, int kept,
          bool cut)
{
    soundrules *r = &s->rules;
    r->heldmask |= 1u << field;
    r->heldkind[field] = (unsigned char)kind;
    r->heldline[field] = line;
    r->heldorder[field] = s->order++;
    if (kind == badtext) {
        r->heldkept = kept;
        r->heldcut = cut;
        memcpy(r->heldtext, text, kept);
    }
}

void rulereport(listrules *s, int what, long long line, const char *text, int kept, bool cut)
{
    int kind = what >> 4 & 31, field = what & 15;
    if (what & (noteline | notename)) {
        // A sound object's name that ends with .ogg, or that is to be
        // followed, for when it closes.
        s->rules.nameline = line;
        s->rules.namekept = kept;
        s->rules.namecut = cut;
        s->rules.named = (what & notename) != 0;
        memcpy(s->rules.nametext, text, kept);
        return;
    }
    if (kind == notobject || kind == oggname)
        report(s, (problemkind)kind, line, text, kept, cut);
    else if (field > soundsfield)
        hold(s, field, (problemkind)kind, line, text, kept, cut);
    else
        report(s, (problemkind)kind, line, fieldwords[field], (int)strlen(fieldwords[field]), false);
}

bool ruleclosed(listrules *s, int what)
{
    soundrules *r = &s->rules;
    if (what & (heldentry | heldsound)) {
        unsigned fields = r->heldmask & (what & heldentry ? entrybits : soundbits);
        r->heldmask &= ~fields;
        for (int f = 0; f < fieldsread; f++) {
            if (!(fields >> f & 1))
                continue;
            problemkind kind = (problemkind)r->heldkind[f];
            if (kind == badtext)
                place(s, r->heldorder[f], kind, r->heldline[f], r->heldtext, r->heldkept,
                      r->heldcut);
            else
                place(s, r->heldorder[f], kind, r->heldline[f], fieldwords[f],
                      (int)strlen(fieldwords[f]), false);
        }
        what &= ~(heldentry | heldsound);
    }
    if (what & followit)
        return true;
    if (what == 0)
        return false;
    if (what >> 4 == oggname)
        report(s, oggname, s->rules.nameline, s->rules.nametext, s->rules.namekept,
               s->rules.namecut);
    else
        report(s, (problemkind)(what >> 4), s->rules.elementline, nullptr, 0, false);
    return false;
}

void playsbyte(listrules *s, unsigned char c)
{
    soundrules *p = &s->rules;
    if (c == ':') {
        // A second colon: no name the game loads.
        p->pname = p->pcolon ? -1 : 0;
        p->pcolon = true;
        return;
    }
    if (p->pname >= 0)
        p->pname = p->pname < s->namelength && s->name[p->pname] == (char)c ? p->pname + 1 : -1;
    if (p->pcolon)
        return;
    p->prefix++;
    if (p->pns >= 0)
        p->pns = p->pns < s->nslength && s->ns[p->pns] == (char)c ? p->pns + 1 : -1;
    if (p->pgame >= 0)
        p->pgame = p->pgame < 9 && "minecraft"[p->pgame] == (char)c ? p->pgame + 1 : -1;
}

int playsof(const listrules *s)
{
    const soundrules *p = &s->rules;
    if (p->pname != s->namelength)
        return playsnone;
    // A name without a namespace, or with an empty one, is the game's own
    // namespace's.
    if (!p->pcolon || p->prefix == 0 || p->pgame == 9)
        return playsgame;
    return s->nslength > 0 && p->pns == s->nslength ? playsown : playsnone;
}
