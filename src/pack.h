// The pack the list stands in, as a whole: before a list of it is read for
// the first time in a run, what the pack's other lists play, so that a
// sound file is known as played when any list of the pack plays it.
#ifndef PACK_H
#define PACK_H

// Where the working directory is a namespace's folder, assets/NS, in a
// pack other than the one looked at last: reads each other list of the
// pack, assets/OTHER/sounds.json, for the files its sounds play (see
// soundlist.h's readplays), then has the lists of this pack followed beside
// them (soundway.h's playedhold). Looks at nothing where the pack is the
// one looked at last, or the folder stands in no folder assets. Opens
// nothing but those lists, and writes nothing.
void packlook();

#endif
