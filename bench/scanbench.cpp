// The scan of the list alone, in memory, beside its yardstick: reads the file
// named on the command line, then, a given number of times, scans its text
// after the first brace in the program's 256 KiB pieces each way this
// processor has, each followed by simdjson validating the whole list with
// the kernel of the same instruction set (the plain loop with fallback, SSE2
// alone and SSE2 with the bit count, the carry-less multiply and SSSE3
// (SSE2+) with westmere, AVX2 with haswell). Prints the median CPU time of
// each, in ms and GB/s, the median of the scan's time over simdjson's, run
// by run, and which way the program takes here.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "scan.h"
#include "yardstick.h"

static listscan scan;

// The name of a way, as the table shows it.
static const char *wayname(scanway way)
{
    return way == plainway ? "plain loop"
         : way == sse2way  ? "SSE2"
         : way == sse2plusway ? "SSE2+" : "AVX2";
}

// The simdjson kernel on the same instruction set as way.
static const char *kernelof(scanway way)
{
    return way == plainway ? "fallback" : way == avx2way ? "haswell" : "westmere";
}

// The CPU time this thread has taken, in seconds.
static double cpuseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// The median of v.
static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Scans text once the given way, in the program's pieces: its CPU time.
// Ends the benchmark if the scan does not find the list closed and sound.
static double scanonce(const std::string &text, scanway way)
{
    const size_t piece = 256 * 1024;
    double start = cpuseconds();
    scanstart(&scan, "bench/new_sound", (int)strlen("bench/new_sound"), "", 1);
    for (size_t at = 0; at < text.size(); at += piece)
        scanwith(&scan, way, text.data() + at, std::min(piece, text.size() - at));
    double seconds = cpuseconds() - start;
    if (!scan.closed || scan.problems != 0) {
        fprintf(stderr, "the scan (%s) did not find the list closed and sound\n", wayname(way));
        exit(1);
    }
    return seconds;
}

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: scanbench LIST [RUNS]\n");
        return 2;
    }
    int runs = argc == 3 ? atoi(argv[2]) : 3;
    FILE *fp = fopen(argv[1], "rb");
    if (fp == nullptr) {
        perror(argv[1]);
        return 1;
    }
    std::string list;
    std::vector<char> buffer(1 << 20);
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), fp)) > 0;)
        list.append(buffer.data(), n);
    fclose(fp);
    size_t brace = list.find('{');
    if (brace == std::string::npos || runs < 1) {
        fprintf(stderr, "%s has no opening brace, or no runs asked for\n", argv[1]);
        return 1;
    }
    std::string text = list.substr(brace + 1);

    std::vector<std::string> kernels;
    std::string why;
    bool yardstick = yardstickready(list.data(), list.size(), &kernels, &why);
    if (!yardstick)
        kernels.clear();
    // Row by row: a way of the scan, or none, and a kernel, or none.
    struct row {
        int way;     // -1: none
        int kernel;  // -1: none
        std::vector<double> scantimes, kerneltimes, ratios;
    };
    std::vector<row> rows;
    std::vector<bool> paired(kernels.size());
    for (int w = plainway; w <= bestway(); w++) {
        auto k = std::find(kernels.begin(), kernels.end(), kernelof((scanway)w));
        int kernel = k == kernels.end() ? -1 : (int)(k - kernels.begin());
        if (kernel >= 0)
            paired[kernel] = true;
        rows.push_back({w, kernel, {}, {}, {}});
    }
    for (size_t k = 0; k < kernels.size(); k++)
        if (!paired[k])
            rows.push_back({-1, (int)k, {}, {}, {}});

    for (int run = 0; run < runs; run++)
        for (row &r : rows) {
            double a = r.way >= 0 ? scanonce(text, (scanway)r.way) : 0;
            double b = r.kernel >= 0 ? yardsticktime(r.kernel) : 0;
            if (b < 0) {
                fprintf(stderr, "simdjson %s finds the list not valid\n", kernels[r.kernel].c_str());
                return 1;
            }
            r.scantimes.push_back(a);
            r.kerneltimes.push_back(b);
            if (r.way >= 0 && r.kernel >= 0)
                r.ratios.push_back(a / b);
        }

    printf("this processor's scan: %s\n", wayname(bestway()));
    printf("CPU time in memory, medians of %d alternating run%s", runs, runs == 1 ? "" : "s");
    if (yardstick)
        printf("; beside each way, %s on the same\ninstruction set validating the whole list"
               " (a dom parse, buffers warm), and the scan's time over it", yardstickversion());
    printf("\n");
    for (const row &r : rows) {
        char left[64] = "", right[64] = "", ratio[32] = "";
        if (r.way >= 0) {
            double t = median(r.scantimes);
            snprintf(left, sizeof left, "scan %-10s %8.1f ms %5.2f GB/s", wayname((scanway)r.way),
                     t * 1000, text.size() / t / 1e9);
        }
        if (r.kernel >= 0) {
            double t = median(r.kerneltimes);
            snprintf(right, sizeof right, "simdjson %-8s %8.1f ms %5.2f GB/s", kernels[r.kernel].c_str(),
                     t * 1000, list.size() / t / 1e9);
        } else if (r.way >= 0)
            snprintf(right, sizeof right, "simdjson %-8s SKIPPED", kernelof((scanway)r.way));
        if (!r.ratios.empty())
            snprintf(ratio, sizeof ratio, "%5.2fx", median(r.ratios));
        printf("%-36s   %-36s %s\n", left, right, ratio);
    }
    if (!yardstick)
        printf("%s\n", why.c_str());
    return 0;
}
