// Events and subtitles checked across the pack: an event sound of a list
// that names an event which the pack's list of that namespace does not
// define (it adds nothing), and a subtitle in the pack's own form whose key
// no lang file of the pack translates (the game shows the key itself).
#ifndef EVENTS_H
#define EVENTS_H

#include "spots.h"

// What was found, for the texts: the first of them, in the list's order.
const int eventsshown = 10;

struct eventproblem {
    bool subtitle;             // a subtitle; else an event sound
    long long line;            // in the list, counted from 1
    char text[spottextmax + 1]; // the event sound's name, or the subtitle
    char ns[3 * 260 + 1];      // an event's namespace
};

struct eventreport {
    int problems;
    int shown;
    eventproblem found[eventsshown];
    bool past;                 // more event sounds or subtitles than are
                               // looked up: the rest were not
};

// Looks at sounds.json in the working directory, a list in assets/NS, as
// it stands: each event sound of a namespace (its own, or another whose
// list stands in the pack; minecraft's aside, which the game may define) is
// looked up in that namespace's list, and each subtitle subtitles.NS.* (NS
// a namespace of the pack other than minecraft), where the pack has lang
// files (assets/*/lang/*.json), in them. Reads those files only, each at
// most twice; writes nothing. Fills report.
void checkevents(const char *ns, eventreport *report);

#endif
