#pragma once
// Runs body(begin, end) over [0, count) in contiguous chunks on all cores, or on the calling
// thread alone when the work is small. For passes in which every value is computed by
// exactly one call and no call reads what another writes, so the results cannot depend on
// how the range is split.
//
// Near a memory limit neither starting a thread nor the work itself is sure to succeed. A
// thread that cannot start leaves its chunks to the calling thread, so the pass only runs on
// fewer cores; an exception thrown by any chunk (std::bad_alloc above all) is carried back
// and rethrown to the caller once every started thread has joined, instead of ending the
// process. The other chunks still run to their end, as the caller's clean-up expects every
// thread gone when the exception arrives.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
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
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto runChunk = [&](std::size_t t) noexcept {
        const std::size_t begin = std::min(count, t * chunk);
        const std::size_t end = std::min(count, begin + chunk);
        try {
            body(begin, end);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> workers;
    try {
        workers.reserve(threads - 1);
    } catch (...) {
        // No room even for the list: every chunk runs here.
    }
    std::size_t handedOut = 1;  // chunk 0 is the calling thread's
    while (handedOut < threads && workers.size() < workers.capacity()) {
        try {
            workers.emplace_back(runChunk, handedOut);
        } catch (...) {
            break;  // no thread (std::system_error) or no memory for its start: fewer threads
        }
        ++handedOut;
    }
    runChunk(0);
    for (std::size_t t = handedOut; t < threads; ++t) {
        runChunk(t);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// A task beside the caller's own work: on a thread of its own when one can start, otherwise
// run to its end at once on the calling thread, so that it is done either way. Joined when
// the returned thread goes out of scope.
template <typename Task>
std::jthread startBeside(Task task) {
    try {
        return std::jthread(task);
    } catch (...) {
        task();  // no thread: the constructor never ran the task
        return {};
    }
}

}  // namespace tessary
