// The benchmark's yardstick for the scan: simdjson validating the same list
// in memory, with each of its kernels that this processor has. The program
// never links it; where it was not found, there are no kernels and why says
// so.
#ifndef YARDSTICK_H
#define YARDSTICK_H

#include <cstddef>
#include <string>
#include <vector>

// Makes ready one parser for each kernel this processor has, their buffers
// sized for the n bytes of text at p, which must stay in place; fills
// kernels with their names, fastest first. False, with why, where there is
// no yardstick.
bool yardstickready(const char *p, size_t n, std::vector<std::string> *kernels,
                    std::string *why);

// One dom parse of the text with the kernel at index k of kernels: its CPU
// time in seconds, or a negative number if simdjson finds the text not
// valid JSON.
double yardsticktime(size_t k);

// simdjson's version, or what stands in for it.
const char *yardstickversion();

#endif
