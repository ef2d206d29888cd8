#pragma once
// Runs body(begin, end) over [0, count) in contiguous chunks on all cores, or on the calling
// thread alone when the work is small. For passes in which every value is computed by
// exactly one call and no call reads what another writes, so the results cannot depend on
// how the range is split.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace tessary {

// `minPerThread`: items worth starting a thread for.
template <typename Body>
void parallelFor(std::size_t count, Body body, std::size_t minPerThread = 16384) {
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t threads = std::min(cores, count / std::max<std::size_t>(1, minPerThread));
    if (threads <= 1) {
        body(std::size_t{0}, count);
        return;
    }
    const std::size_t chunk = (count + threads - 1) / threads;
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t begin = std::min(count, t * chunk);
        const std::size_t end = std::min(count, begin + chunk);
        workers.emplace_back([=] { body(begin, end); });
    }
    body(std::size_t{0}, std::min(count, chunk));
}

}  // namespace tessary
