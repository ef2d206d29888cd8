#pragma once
// Room for a large array before it is first written. Fresh pages are what filling a large
// mesh's arrays costs most: asking for huge pages where the system gives them on request
// takes one page fault per 2 MiB instead of one per 4 KiB. Only a hint; nothing else
// changes.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary {

inline void adviseHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (bytes < 2 * kHuge) {
        return;
    }
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

// Reserves `count` elements of a vector not yet written that far, with the hint above.
template <typename T>
void reserveLarge(std::vector<T>& values, std::size_t count) {
    if (count <= values.capacity()) {
        return;
    }
    values.reserve(count);
    adviseHugePages(values.data(), values.capacity() * sizeof(T));
}

}  // namespace tessary
