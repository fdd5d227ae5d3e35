// What the game makes of a sound list's JSON (see rules.h): the parts that
// are seldom needed, kept out of the scan's inner loops.
#include "rules.h"

bool pathbyte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
        || c == '.' || c == '_' || c == '-';
}

void rulereport(listscan *s, int what, long long line, const char *text, int kept, bool cut)
{
    int kind = what >> 4 & 15, field = what & 15;
    if (what & noteline) {
        // A sound object's name that ends with .ogg, for when it closes.
        s->rules.nameline = line;
        s->rules.namekept = kept;
        s->rules.namecut = cut;
        memcpy(s->rules.nametext, text, kept);
        return;
    }
    if (kind == notobject || kind == oggname)
        report(s, (problemkind)kind, line, text, kept, cut);
    else
        report(s, (problemkind)kind, line, fieldwords[field], (int)strlen(fieldwords[field]), false);
}

void ruleclosed(listscan *s, int what)
{
    if (what >> 4 == oggname)
        report(s, oggname, s->rules.nameline, s->rules.nametext, s->rules.namekept,
               s->rules.namecut);
    else
        report(s, (problemkind)(what >> 4), s->rules.elementline, nullptr, 0, false);
}

void playsbyte(listscan *s, unsigned char c)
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

int playsof(const listscan *s)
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
