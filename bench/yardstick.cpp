// The yardstick with simdjson (Debian's libsimdjson-dev): a dom parser for
// each kernel, made while that kernel is the active one, which it keeps;
// each parses the padded copy of the text once before it is timed, so that
// every buffer it writes is already in place.
#include "yardstick.h"

#include <ctime>
#include <memory>

#include <simdjson.h>

static simdjson::padded_string text;
static std::vector<std::unique_ptr<simdjson::dom::parser>> parsers;

bool yardstickready(const char *p, size_t n, std::vector<std::string> *kernels, std::string *why)
{
    text = simdjson::padded_string(p, n);
    const simdjson::implementation *was = simdjson::get_active_implementation();
    for (const simdjson::implementation *kernel : simdjson::get_available_implementations()) {
        if (!kernel->supported_by_runtime_system())
            continue;
        simdjson::get_active_implementation() = kernel;
        auto parser = std::make_unique<simdjson::dom::parser>();
        if (parser->allocate(n) != simdjson::SUCCESS || parser->parse(text).error() != simdjson::SUCCESS) {
            *why = "simdjson " + kernel->name() + " does not take the list";
            return false;
        }
        parsers.push_back(std::move(parser));
        kernels->push_back(kernel->name());
    }
    simdjson::get_active_implementation() = was;
    return true;
}

// The CPU time this thread has taken, in seconds.
static double cpuseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double yardsticktime(size_t k)
{
    double start = cpuseconds();
    bool valid = parsers[k]->parse(text).error() == simdjson::SUCCESS;
    double seconds = cpuseconds() - start;
    return valid ? seconds : -1;
}

const char *yardstickversion()
{
    return "simdjson " SIMDJSON_STRINGIFY(SIMDJSON_VERSION);
}
