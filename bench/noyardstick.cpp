// Where simdjson was not found when the benchmark was built: no yardstick,
// and the benchmark says why.
#include "yardstick.h"

bool yardstickready(const char *, size_t, std::vector<std::string> *, std::string *why)
{
    *why = "SKIPPED: simdjson not found when the benchmark was built"
           " (install Debian's libsimdjson-dev)";
    return false;
}

double yardsticktime(size_t)
{
    return -1;
}

const char *yardstickversion()
{
    return "no simdjson";
}
