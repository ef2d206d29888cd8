#include "mesh/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace tessary {
namespace {

std::atomic<WorkerPool*> g_pool{nullptr};
thread_local int t_chunkDepth = 0;

}  // namespace

WorkerPool::WorkerPool(WorkerPool* abandoned)
    : abandoned_(abandoned), maxWorkers_(std::max(1U, std::thread::hardware_concurrency()) - 1) {}

WorkerPool& WorkerPool::instance() {
    static const bool ready = [] {
        g_pool.store(new WorkerPool(nullptr), std::memory_order_release);
        pthread_atfork(nullptr, nullptr, &WorkerPool::renewInForkedChild);
        return true;
    }();
    (void)ready;
    return *g_pool.load(std::memory_order_acquire);
}

// The child has only the thread that forked: the parent's workers, and any lock one of them
// held, are not there. Only that thread runs now, so the swap needs no lock.
void WorkerPool::renewInForkedChild() {
    g_pool.store(new WorkerPool(g_pool.load(std::memory_order_relaxed)), std::memory_order_release);
}

bool WorkerPool::insideChunk() {
    return t_chunkDepth > 0;
}

std::size_t WorkerPool::workers() {
    const std::lock_guard<std::mutex> hold(lock_);
    return started_;
}

void WorkerPool::settle() {
    if (insideChunk()) {
        return;  // a worker cannot wait for itself to be idle
    }
    std::unique_lock<std::mutex> lock(lock_);
    allIdle_.wait(lock, [this] { return idle_ == started_ && first_ == nullptr; });
}

void WorkerPool::enqueue(PoolJob& job) {
    job.pool = this;
    job.previous = last_;
    job.next = nullptr;
    (last_ != nullptr ? last_->next : first_) = &job;
    last_ = &job;
}

void WorkerPool::unlink(PoolJob& job) {
    (job.previous != nullptr ? job.previous->next : first_) = job.next;
    (job.next != nullptr ? job.next->previous : last_) = job.previous;
    job.previous = job.next = nullptr;
}

// A job leaves the queue with its last chunk, so every queued job has work to hand out.
std::size_t WorkerPool::claim(PoolJob& job) {
    const std::size_t chunk = job.claimed++;
    if (job.claimed == job.chunks) {
        unlink(job);
    }
    return chunk;
}

// Entered and left with the lock held. The owner may free the job as soon as the lock is
// released after its last chunk finished, so nothing touches the job after that.
void WorkerPool::runClaimed(std::unique_lock<std::mutex>& lock, PoolJob& job, std::size_t chunk) {
    lock.unlock();
    ++t_chunkDepth;
    job.runChunk(job.context, chunk);
    --t_chunkDepth;
    lock.lock();
    if (++job.finished == job.chunks) {
        job.allFinished.notify_all();
    }
}

// A thread that cannot start leaves its share to the threads there are; the next job tries again.
void WorkerPool::startWorkers(std::size_t wanted) {
    const std::size_t missing = wanted > idle_ ? wanted - idle_ : 0;
    const std::size_t target = std::min(maxWorkers_, started_ + missing);
    while (started_ < target) {
        try {
            std::thread(&WorkerPool::workerLoop, this).detach();
        } catch (...) {
            return;  // std::system_error (no thread) or std::bad_alloc (no room for its start)
        }
        ++started_;
    }
}

void WorkerPool::workerLoop() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        if (++idle_ == started_) {
            allIdle_.notify_all();
        }
        workArrived_.wait(lock, [this] { return first_ != nullptr; });
        --idle_;
        PoolJob& job = *first_;
        runClaimed(lock, job, claim(job));
    }
}

void WorkerPool::runOwnChunksAndWait(std::unique_lock<std::mutex>& lock, PoolJob& job) {
    while (job.claimed < job.chunks) {
        runClaimed(lock, job, claim(job));
    }
    job.allFinished.wait(lock, [&job] { return job.finished == job.chunks; });
}

void WorkerPool::run(PoolJob& job) {
    std::unique_lock<std::mutex> lock(lock_);
    enqueue(job);
    startWorkers(job.chunks - 1);  // the caller takes a chunk itself
    for (std::size_t i = 1; i < job.chunks; ++i) {
        workArrived_.notify_one();
    }
    runOwnChunksAndWait(lock, job);
}

bool WorkerPool::submit(PoolJob& job) {
    const std::lock_guard<std::mutex> hold(lock_);
    startWorkers(job.chunks);
    if (started_ == 0) {
        return false;
    }
    enqueue(job);
    workArrived_.notify_one();
    return true;
}

void WorkerPool::wait(PoolJob& job) {
    std::unique_lock<std::mutex> lock(lock_);
    runOwnChunksAndWait(lock, job);
}

}  // namespace tessary
