#include "mesh/fresh_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "mesh/parallel_for.h"

namespace tessary {

void populatePages(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    // Whole aligned 2 MiB blocks to each thread, so that a huge page is never split
    // between two. Only the pages wholly inside the range are touched.
    constexpr std::uintptr_t kBlock = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (bytes < kFreshPagesMinBytes || end <= begin) {
        return;
    }
    const std::uintptr_t firstBlock = begin & ~(kBlock - 1);
    const std::size_t blocks = (end - firstBlock + kBlock - 1) / kBlock;
    parallelFor(
        blocks,
        [begin, end, firstBlock](std::size_t first, std::size_t last) {
            const std::uintptr_t from = std::max<std::uintptr_t>(begin, firstBlock + first * kBlock);
            const std::uintptr_t to = std::min<std::uintptr_t>(end, firstBlock + last * kBlock);
            // A refusal (an older kernel, no memory to spare) leaves the faults to the writes.
            (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        },
        1);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace tessary
