#pragma once
// Runs body(begin, end) over [0, count) in contiguous chunks on all cores, or on the calling
// thread alone when the work is small. For passes in which every value is computed by
// exactly one call and no call reads what another writes, so the results cannot depend on
// how the range is split. The split depends only on `count`, `minPerThread` and the number of
// cores, never on which thread runs a chunk.
//
// The chunks run on the process's worker pool and on the calling thread. A call from inside
// a chunk runs all of its chunks on its own thread, in order, so nesting cannot deadlock.
//
// Near a memory limit neither starting a thread nor the work itself is sure to succeed. A
// worker that cannot start leaves its chunks to the threads there are, so the pass only runs
// on fewer cores; an exception thrown by any chunk (std::bad_alloc above all) is carried back
// and rethrown to the caller once every chunk has finished, instead of ending the process.
// The other chunks still run to their end, as the caller's clean-up expects no chunk running
// when the exception arrives.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "mesh/worker_pool.h"

namespace tessary {

// `minPerThread`: items worth a thread.
template <typename Body>
void parallelFor(std::size_t count, Body body, std::size_t minPerThread = 16384) {
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t threads = std::min(cores, count / std::max<std::size_t>(1, minPerThread));
    if (threads <= 1) {
        body(std::size_t{0}, count);
        return;
    }
    struct Pass {
        Body& body;
        std::size_t count;
        std::size_t chunk;
        std::mutex failureLock;
        std::exception_ptr failure;

        static void runChunk(void* context, std::size_t t) noexcept {
            Pass& pass = *static_cast<Pass*>(context);
            const std::size_t begin = std::min(pass.count, t * pass.chunk);
            const std::size_t end = std::min(pass.count, begin + pass.chunk);
            try {
                pass.body(begin, end);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(pass.failureLock);
                if (!pass.failure) {
                    pass.failure = std::current_exception();
                }
            }
        }
    };
    Pass pass{body, count, (count + threads - 1) / threads, {}, {}};
    if (WorkerPool::insideChunk()) {
        for (std::size_t t = 0; t < threads; ++t) {
            Pass::runChunk(&pass, t);
        }
    } else {
        PoolJob job(&Pass::runChunk, &pass, threads);
        WorkerPool::instance().run(job);
    }
    if (pass.failure) {
        std::rethrow_exception(pass.failure);
    }
}

// A task beside the caller's own work, run by a worker of the pool when one is free and
// otherwise by the caller when it waits for the task: done either way once `join` returns or
// the handle goes out of scope. With no worker at all, or when called from inside a chunk, the
// task runs to its end at once. The task must not throw (catch inside and hand the exception
// back), as a thread of its own would end the process.
template <typename Task>
class BesideTask {
public:
    explicit BesideTask(Task task) : task_(std::move(task)), job_(&BesideTask::runTask, this, 1) {
        pending_ = !WorkerPool::insideChunk() && WorkerPool::instance().submit(job_);
        if (!pending_) {
            task_();
        }
    }
    BesideTask(const BesideTask&) = delete;
    BesideTask& operator=(const BesideTask&) = delete;
    ~BesideTask() { join(); }

    bool joinable() const { return pending_; }
    void join() {
        if (pending_) {
            job_.pool->wait(job_);
            pending_ = false;
        }
    }

private:
    static void runTask(void* self, std::size_t) noexcept { static_cast<BesideTask*>(self)->task_(); }

    Task task_;
    PoolJob job_;
    bool pending_ = false;
};

template <typename Task>
BesideTask<Task> startBeside(Task task) {
    return BesideTask<Task>(std::move(task));
}

}  // namespace tessary
