// The scan's fast path where the processor is not an x86 one: there is none,
// and every list is read by the plain loop.
#include "scan.h"

blockfinder finderof(scanway)
{
    return nullptr;
}

scanway bestway()
{
    return plainway;
}

tokenindexer indexerof(scanway)
{
    return nullptr;
}
