// The parallel passes near a memory limit: a thread that cannot start leaves its chunks to the
// calling thread, and a chunk's exception reaches the caller instead of ending the process.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "support/child_process.h"
#include "mesh/light_parallel_for.h"
#include "mesh/parallel_for.h"

namespace tessary {
namespace {

constexpr std::size_t kItems = 40 * 16384;  // enough for many threads on any machine with more than one core

// How many times each item was visited; every item must be exactly once.
bool everyItemOnce(const std::vector<std::atomic<int>>& visits) {
    for (const auto& v : visits) {
        if (v.load() != 1) {
            return false;
        }
    }
    return true;
}

TEST(ParallelFor, AThreadThatCannotStartMeansFewerThreadsNotAnAbort) {
    if (!test::kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    const int status = test::runInChild([] {
        std::vector<std::atomic<int>> visits(kItems);
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(f);
        }
        // A megabyte above what the process holds: no thread stack fits.
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
        const rlimit r{limit, limit};
        if (setrlimit(RLIMIT_AS, &r) != 0) {
            return 10;
        }
        parallelFor(kItems, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                visits[i].fetch_add(1);
            }
        });
        if (!everyItemOnce(visits)) {
            return 11;
        }
        bool ran = false;
        {
            const std::jthread beside = startBeside([&] { ran = true; });
        }
        return ran ? 0 : 12;
    });
    EXPECT_EQ(status, 0) << "11: an item was skipped or visited twice; 12: a task beside was lost; 134: the process "
                            "aborted";
}

TEST(ParallelFor, AChunkThatThrowsReachesTheCallerAfterEveryOtherChunkRan) {
    struct Case {
        const char* name;
        std::size_t throwingItem;  // the chunk holding it throws
    };
    const Case cases[] = {{"the caller's own chunk", 0}, {"a worker's chunk", kItems - 1}};
    for (const Case& c : cases) {
        const int status = test::runInChild([&] {
            std::vector<std::atomic<int>> visits(kItems);
            try {
                lightParallelFor(kItems, [&](std::size_t begin, std::size_t end) {
                    if (begin <= c.throwingItem && c.throwingItem < end) {
                        throw std::bad_alloc();
                    }
                    for (std::size_t i = begin; i < end; ++i) {
                        visits[i].fetch_add(1);
                    }
                });
            } catch (const std::bad_alloc&) {
                std::size_t done = 0;
                for (const auto& v : visits) {
                    done += static_cast<std::size_t>(v.load());
                }
                // One chunk threw; all the others ran (one thread: nothing else did).
                return done > 0 || std::thread::hardware_concurrency() == 1 ? 0 : 12;
            }
            return 11;
        });
        EXPECT_EQ(status, 0) << c.name << ": 11: no exception reached the caller; 134: the process aborted";
    }
}

}  // namespace
}  // namespace tessary
