// What this run has told of each list it read: see told.h.
#include "told.h"

#include <cstring>

// The problems remembered, across the lists of the run.
static const unsigned toldslots = 16384;
struct toldslot {
    unsigned long long key; // 0: empty
    unsigned read;          // the last read that found it
    unsigned seen;          // how many alike that read found so far
    unsigned told;          // how many alike a read that was told found
};
static toldslot slots[toldslots];
static unsigned used;

// The reads told, by their number: a slot's last read is looked up here
// when a later read finds the problem again.
static const unsigned readsremembered = 4096;
static unsigned toldreads[readsremembered];

// The lists read, and whether a read of each has been told.
static const int listsremembered = 256;
static listid lists[listsremembered];
static bool listtold[listsremembered];
static filestamp liststamp[listsremembered]; // as the last read told left it
static int nlists;
static unsigned reads;

// The place of list in lists, added where there is room; -1 where not.
static int listat(listid list)
{
    for (int i = 0; i < nlists; i++)
        if (lists[i] == list)
            return i;
    if (nlists == listsremembered)
        return -1;
    lists[nlists] = list;
    listtold[nlists] = false;
    return nlists++;
}

static bool once;

void toldonce()
{
    once = true;
}

unsigned toldstart(listid list, bool *first)
{
    *first = true;
    if (!once)
        return 0;
    int at = listat(list);
    // Past the lists remembered, a list counts as read before.
    *first = at >= 0 && !listtold[at];
    return ++reads;
}

// Whether the read numbered read was told.
static bool wastold(unsigned read)
{
    return read != 0 && toldreads[read % readsremembered] == read;
}

bool toldnew(unsigned read, listid list, unsigned long long key, bool first)
{
    key = (key ^ list) * 0x9E3779B97F4A7C15ull;
    key ^= key >> 32;
    if (key == 0)
        key = 1;
    for (unsigned at = (unsigned)key % toldslots;; at = (at + 1) % toldslots) {
        toldslot *slot = &slots[at];
        if (slot->key == 0) {
            // Three quarters full at most, so that a look-up ends soon.
            if (used >= toldslots / 4 * 3)
                return first;
            used++;
            *slot = {key, read, 1, 0};
            return true;
        }
        if (slot->key != key)
            continue;
        if (slot->read != read) {
            if (wastold(slot->read) && slot->seen > slot->told)
                slot->told = slot->seen;
            slot->read = read;
            slot->seen = 0;
        }
        slot->seen++;
        return slot->seen > slot->told;
    }
}

void toldall(unsigned read, listid list, const filestamp *stamp)
{
    if (read == 0)
        return;
    toldreads[read % readsremembered] = read;
    int at = listat(list);
    if (at >= 0) {
        listtold[at] = true;
        liststamp[at] = *stamp;
    }
}

bool toldchanged(listid list, const filestamp *stamp)
{
    if (!once)
        return false;
    int at = listat(list);
    return at >= 0 && listtold[at] && memcmp(&liststamp[at], stamp, sizeof *stamp) != 0;
}

// The sounds this run wrote, by their list and a hash of their text: how
// many times, and how many of them the last read that met them met.
static const unsigned writtenslots = 4096;
struct writtenslot {
    listid list;
    unsigned long long key; // 0: empty
    unsigned count;
    unsigned read;
    unsigned met;
};
static writtenslot written[writtenslots];
static unsigned nwritten;

// The slot of the sound of n bytes at text in list: the one that holds it,
// or, to add it, the empty one where it goes; null where it is not held and
// is not to be added, or the table is full.
static writtenslot *writtenat(listid list, const char *text, size_t n, bool add)
{
    unsigned long long key = 1469598103934665603ull ^ list;
    for (size_t i = 0; i < n; i++)
        key = (key ^ (unsigned char)text[i]) * 1099511628211ull;
    if (key == 0)
        key = 1;
    for (unsigned at = (unsigned)(key % writtenslots);; at = (at + 1) % writtenslots) {
        writtenslot *slot = &written[at];
        if (slot->key == key && slot->list == list)
            return slot;
        if (slot->key == 0) {
            // Three quarters full at most, so that a look-up ends soon.
            if (!add || nwritten >= writtenslots / 4 * 3)
                return nullptr;
            nwritten++;
            *slot = {list, key, 0, 0, 0};
            return slot;
        }
    }
}

void toldwritten(listid list, const char *sound)
{
    writtenslot *slot = writtenat(list, sound, strlen(sound), true);
    if (slot != nullptr)
        slot->count++;
}

bool toldmine(unsigned read, listid list, const char *text, int n)
{
    if (nwritten == 0)
        return false;
    writtenslot *slot = writtenat(list, text, (size_t)n, false);
    if (slot == nullptr)
        return false;
    if (slot->read != read) {
        slot->read = read;
        slot->met = 0;
    }
    if (slot->met == slot->count)
        return false;
    slot->met++;
    return true;
}
