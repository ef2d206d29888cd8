/*
 * Works out how much more memory the process may take and turns counts and byte sizes into text.
 * The headroom starts out unlimited and is lowered by each limit the system reports, so a limit
 * that cannot be read drops out. The size estimate and the two formatters are plain arithmetic on
 * their arguments and share no state.
 */
#include "mesh/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "mesh/mesh_handles.h"
#include "mesh/vector3.h"

namespace tessary {

namespace {

// Mapped and resident sizes of this process, in bytes (0 when /proc cannot tell).
void processSizes(std::uint64_t& mapped, std::uint64_t& resident) {
    // Both zeros stand when the file cannot be opened or parsed; the caller then subtracts nothing
    // from its limits.
    mapped = 0;
    resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) {
        return;
    }
    unsigned long long pages = 0;
    unsigned long long residentPages = 0;
    if (std::fscanf(f, "%llu %llu", &pages, &residentPages) == 2) {
        const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        mapped = pages * page;
        resident = residentPages * page;
    }
    std::fclose(f);
}

}  // namespace

std::uint64_t memoryHeadroomBytes() {
    std::uint64_t mapped = 0;
    std::uint64_t resident = 0;
    processSizes(mapped, resident);
    std::uint64_t headroom = std::numeric_limits<std::uint64_t>::max();
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
        // The subtraction is unsigned, so a process already at or above its cap must get 0 here
        // rather than a wrapped, huge headroom.
        headroom = cap > mapped ? cap - mapped : 0;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 when it cannot tell, which must not be cast to unsigned.
    if (pages > 0 && page > 0) {
        const std::uint64_t physical = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
        headroom = std::min(headroom, physical > resident ? physical - resident : 0);
    }
    return headroom;
}

// What one record takes in the mesh's arrays: a vertex has its position, its normal and its
// half-edge; a half-edge its twin, next, origin and face; a face its half-edge and normal.
constexpr std::uint64_t kVertexRecordBytes = 2 * sizeof(Vector3) + sizeof(HalfEdgeId);
constexpr std::uint64_t kHalfEdgeRecordBytes = sizeof(HalfEdgeId) * 2 + sizeof(VertexId) + sizeof(FaceId);
constexpr std::uint64_t kFaceRecordBytes = sizeof(HalfEdgeId) + sizeof(Vector3);

// A closed cube has 8 vertices, 24 half-edges and 6 faces: 416 + 384 + 168 = 968 bytes. Colours
// and spare capacity are not in the figure.
std::uint64_t meshRecordBytes(std::uint64_t vertices, std::uint64_t halfEdges, std::uint64_t faces) {
    return vertices * kVertexRecordBytes + halfEdges * kHalfEdgeRecordBytes + faces * kFaceRecordBytes;
}

std::string formatCount(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 66355200 gets one before
        // index 2 (six left) and index 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string formatBytes(std::uint64_t bytes) {
    // to_chars, not printf: the figure must not follow the user's locale.
    auto decimal = [](double value, const char* unit) {
        char text[32];
        // to_chars writes no terminating null, so the string ends at res.ptr.
        const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
        return std::string(text, res.ptr) + unit;
    };
    if (bytes >= 1000000000ULL) {
        return decimal(static_cast<double>(bytes) / 1e9, " GB");
    }
    if (bytes >= 1000000ULL) {
        return decimal(static_cast<double>(bytes) / 1e6, " MB");
    }
    if (bytes >= 1000ULL) {
        return decimal(static_cast<double>(bytes) / 1e3, " kB");
    }
    return std::to_string(bytes) + " bytes";
}

}  // namespace tessary
