// The scan of the list alone, in memory: reads the file named on the command
// line, then scans its text after the first brace in the program's 256 KiB
// pieces, each way this processor has, a few times, and prints the best time
// of each in GB/s, and which way the program takes here.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scan.h"

static listscan scan;

static const char *wayname(scanway way)
{
    return way == plainway ? "plain loop" : way == sse2way ? "SSE2" : "AVX2";
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: scanbench LIST\n");
        return 2;
    }
    FILE *fp = fopen(argv[1], "rb");
    if (fp == nullptr) {
        perror(argv[1]);
        return 1;
    }
    std::string text;
    std::vector<char> buffer(1 << 20);
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), fp)) > 0;)
        text.append(buffer.data(), n);
    fclose(fp);
    size_t brace = text.find('{');
    if (brace == std::string::npos) {
        fprintf(stderr, "%s has no opening brace\n", argv[1]);
        return 1;
    }
    text.erase(0, brace + 1);
    const size_t piece = 256 * 1024;
    printf("this processor's scan: %s\n", wayname(bestway()));
    for (int w = plainway; w <= bestway(); w++) {
        scanway way = (scanway)w;
        double best = 1e9;
        for (int run = 0; run < 3; run++) {
            auto start = std::chrono::steady_clock::now();
            scanstart(&scan, "bench/new_sound", (int)strlen("bench/new_sound"), 1);
            for (size_t at = 0; at < text.size(); at += piece)
                scanwith(&scan, way, text.data() + at, std::min(piece, text.size() - at));
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best = std::min(best, seconds);
        }
        if (!scan.closed) {
            fprintf(stderr, "the scan did not find the list closed\n");
            return 1;
        }
        printf("scan %-10s %8.1f ms %6.2f GB/s\n", wayname(way), best * 1000, text.size() / best / 1e9);
    }
    return 0;
}
