#pragma once
// How much memory this process holds, from /proc/self/status: for the tests that check
// repeated use does not grow it, and for the benchmarks' figures. Header-only, so the
// benchmarks use it without linking the test framework.

#include <fstream>
#include <string>

namespace tessary {

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:"); 0 when it is missing.
inline long processStatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string name(field);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) {
            return std::stol(line.substr(name.size()));
        }
    }
    return 0;
}

// Resident memory now.
inline long residentKiB() {
    return processStatusKiB("VmRSS:");
}
// The most resident memory since start, or since the peak was last reset.
inline long peakResidentKiB() {
    return processStatusKiB("VmHWM:");
}

}  // namespace tessary
