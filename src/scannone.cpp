// The scan's fast path where the processor is not an x86 one: there is none,
// and every list is read by the plain loop.
#include "scan.h"

size_t whiterun(scanway, const char *, size_t, long long *)
{
    return 0;
}

size_t stringrun(scanway, const char *, size_t)
{
    return 0;
}

size_t namerun(scanway, const char *, size_t)
{
    return 0;
}

size_t skiprun(scanway, const char *, size_t)
{
    return 0;
}

scanway bestway()
{
    return plainway;
}
