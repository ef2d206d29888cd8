// The parallel passes and their pool of workers: near a memory limit a thread that cannot start
// leaves its chunks to the threads there are and a chunk's exception reaches the caller instead of
// ending the process; the split never depends on who runs a chunk; callers on several threads,
// calls from inside a chunk and an exit while work is handed over are all safe.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "mesh/light_parallel_for.h"
#include "mesh/parallel_for.h"
#include "support/child_process.h"

namespace tessary {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;  // its shadow memory is reserved up front, like the others'
#else
constexpr bool kThreadSanitizer = false;
#endif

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
    if (!test::kCanLimitAddressSpace || kThreadSanitizer) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    // Workers already running in this process are not in the forked child: it has to start its own.
    parallelFor(kItems, [](std::size_t, std::size_t) {});
    const int status = test::runInChild([] {
        std::vector<std::atomic<int>> visits(kItems);
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(f);
        }
        // The parent's threads left their stacks to the child's cache of stacks, where a new
        // thread finds one without asking for memory: keep every cached stack taken meanwhile.
        std::atomic<bool> release{false};
        std::vector<std::jthread> holders;
        for (unsigned i = 0; i < std::thread::hardware_concurrency() + 8; ++i) {
            holders.emplace_back([&release] { release.wait(false); });
        }
        struct Release {
            std::atomic<bool>& flag;
            ~Release() {
                flag.store(true);
                flag.notify_all();
            }
        } const releaseOnReturn{release};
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
            const auto beside = startBeside([&] { ran = true; });
        }
        if (!ran) {
            return 12;
        }
        return WorkerPool::instance().workers() == 0 ? 0 : 13;
    });
    EXPECT_EQ(status, 0) << "11: an item was skipped or visited twice; 12: a task beside was lost; 13: a worker "
                            "started after all; 134: the process aborted";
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
                if (done == 0 && std::thread::hardware_concurrency() > 1) {
                    return 12;
                }
                // The pool is whole again for the next pass.
                std::vector<std::atomic<int>> again(kItems);
                lightParallelFor(kItems, [&](std::size_t begin, std::size_t end) {
                    for (std::size_t i = begin; i < end; ++i) {
                        again[i].fetch_add(1);
                    }
                });
                return everyItemOnce(again) ? 0 : 13;
            }
            return 11;
        });
        EXPECT_EQ(status, 0) << c.name
                             << ": 11: no exception reached the caller; 12: the other chunks did not run; 13: the next "
                                "pass lost items; 134: the process aborted";
    }
}

// The chunks a pass was cut into, as (begin, end) pairs in order of begin.
using Split = std::vector<std::pair<std::size_t, std::size_t>>;

Split recordSplit(std::size_t count, std::size_t minPerThread) {
    std::mutex lock;
    Split split;
    parallelFor(
        count,
        [&](std::size_t begin, std::size_t end) {
            const std::lock_guard<std::mutex> hold(lock);
            split.emplace_back(begin, end);
        },
        minPerThread);
    std::sort(split.begin(), split.end());
    return split;
}

bool coversOnce(const Split& split, std::size_t count) {
    std::size_t next = 0;
    for (const auto& [begin, end] : split) {
        if (begin != next || end <= begin) {
            return false;
        }
        next = end;
    }
    return next == count;
}

TEST(ParallelFor, TheSplitDependsOnTheCountAloneNotOnWhoRunsTheChunks) {
    struct Case {
        const char* name;
        std::size_t count;
        std::size_t minPerThread;
    };
    const Case cases[] = {{"below one thread's worth", 1000, 16384},
                          {"a few threads' worth", 3 * 16384 + 17, 16384},
                          {"more than every core", kItems + 5, 1024},
                          {"light items", 10 * 65536 + 1, 65536}};
    for (const Case& c : cases) {
        const Split top = recordSplit(c.count, c.minPerThread);
        EXPECT_TRUE(coversOnce(top, c.count)) << c.name;
        // Nested: all chunks run inline on the worker that called.
        Split nested;
        parallelFor(2 * 16384, [&](std::size_t begin, std::size_t) {
            if (begin == 0) {
                nested = recordSplit(c.count, c.minPerThread);
            }
        });
        EXPECT_EQ(nested, top) << c.name << ", called from inside a chunk";
        // Again once the pool is warm: the same cuts.
        EXPECT_EQ(recordSplit(c.count, c.minPerThread), top) << c.name << ", second call";
    }
}

TEST(ParallelFor, CallersOnSeveralThreadsAtOnceEachGetTheirOwnWorkDone) {
    constexpr int kCallers = 6;
    constexpr int kRounds = 25;
    std::vector<int> wrong(kCallers, 0);
    {
        std::vector<std::jthread> callers;
        for (int c = 0; c < kCallers; ++c) {
            callers.emplace_back([&wrong, c] {
                std::vector<std::uint32_t> out(kItems / 4 + static_cast<std::size_t>(c));
                for (int round = 0; round < kRounds; ++round) {
                    const auto stamp = static_cast<std::uint32_t>(c * 1000 + round);
                    std::uint32_t besideValue = 0;
                    auto beside = startBeside([&] { besideValue = stamp; });
                    parallelFor(
                        out.size(),
                        [&](std::size_t begin, std::size_t end) {
                            for (std::size_t i = begin; i < end; ++i) {
                                out[i] = stamp + static_cast<std::uint32_t>(i);
                            }
                        },
                        4096);
                    for (std::size_t i = 0; i < out.size(); ++i) {
                        wrong[c] += out[i] != stamp + static_cast<std::uint32_t>(i) ? 1 : 0;
                    }
                    beside.join();
                    wrong[c] += besideValue != stamp ? 1 : 0;
                }
            });
        }
    }
    for (int c = 0; c < kCallers; ++c) {
        EXPECT_EQ(wrong[c], 0) << "caller " << c;
    }
}

TEST(ParallelFor, CallsFromInsideAChunkRunThereInsteadOfWaitingForTheBusyPool) {
    const int status = test::runInChild(
        [] {
            // Every chunk of the outer pass starts a whole inner pass and a task beside: were
            // they queued behind the outer chunks holding every worker, nothing would finish.
            constexpr std::size_t kOuter = 64 * 1024;
            constexpr std::size_t kInner = 32 * 1024;
            std::atomic<std::size_t> innerItems{0};
            std::atomic<int> besideRuns{0};
            std::atomic<int> outerChunks{0};
            parallelFor(
                kOuter,
                [&](std::size_t, std::size_t) {
                    outerChunks.fetch_add(1);
                    const auto beside = startBeside([&] { besideRuns.fetch_add(1); });
                    parallelFor(
                        kInner,
                        [&](std::size_t begin, std::size_t end) {
                            lightParallelFor(end - begin,
                                             [&](std::size_t b, std::size_t e) { innerItems.fetch_add(e - b); });
                        },
                        1024);
                },
                1024);
            const auto chunks = static_cast<std::size_t>(outerChunks.load());
            if (innerItems.load() != chunks * kInner) {
                return 11;
            }
            return besideRuns.load() == outerChunks.load() ? 0 : 12;
        },
        0, 60);
    EXPECT_EQ(status, 0) << "11: inner items lost or repeated; 12: a task beside was lost; 142: deadlock";
}

// The pool is never torn down, so a thread still handing work over while the process exits
// neither hangs the exit nor touches a destroyed pool, and nothing it holds counts as a leak.
TEST(ParallelFor, TheProcessExitsWhileAnotherThreadIsStillCallingIn) {
    const int status = test::runInChild(
        []() -> int {
            std::atomic<bool> calling{false};
            std::thread([&calling] {
                std::vector<std::uint32_t> out(kItems);
                for (std::uint32_t round = 0;; ++round) {
                    parallelFor(out.size(), [&](std::size_t begin, std::size_t end) {
                        for (std::size_t i = begin; i < end; ++i) {
                            out[i] = round;
                        }
                    });
                    calling.store(true);
                    calling.notify_one();
                }
            }).detach();
            calling.wait(false);
            std::exit(0);  // runs the exit handlers and static destructors, unlike the child's _exit
        },
        0, 60);
    EXPECT_EQ(status, 0) << "142: the exit hung; 134 or another signal: the pool was used after its end";
}

}  // namespace
}  // namespace tessary
