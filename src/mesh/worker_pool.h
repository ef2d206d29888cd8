#pragma once
// The process's one set of worker threads, started lazily as the parallel passes ask for
// them and kept until the process ends, so that a pass over a small mesh does not pay for
// starting threads each time.
//
// Work arrives as a job of numbered chunks that the caller keeps alive until `run` or `wait`
// returns; the pool never allocates per job, so handing work over cannot fail near a memory
// limit. Any number of threads may hand over jobs at once. A chunk is run by whichever thread
// claims it first, the caller included, so a job finishes even when every worker is busy
// elsewhere or none could be started. A call made from inside a chunk is told so by
// `insideChunk` and runs its work on its own thread: a worker that waited for other workers
// could wait for itself.
//
// The pool is never destroyed: a worker sleeps without holding anything at exit, and a
// thread still handing over work while the process ends finds the pool alive. A forked child
// starts from an empty pool of its own, as its parent's workers do not exist there.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace tessary {

class WorkerPool;

struct PoolJob {
    using RunChunk = void (*)(void* context, std::size_t chunk) noexcept;

    PoolJob(RunChunk run, void* runContext, std::size_t chunkCount)
        : runChunk(run), context(runContext), chunks(chunkCount) {}
    PoolJob(const PoolJob&) = delete;
    PoolJob& operator=(const PoolJob&) = delete;

    RunChunk runChunk;
    void* context;
    std::size_t chunks;

    // The pool's own, under its lock.
    WorkerPool* pool = nullptr;
    std::size_t claimed = 0;
    std::size_t finished = 0;
    PoolJob* previous = nullptr;
    PoolJob* next = nullptr;
    std::condition_variable allFinished;
};

class WorkerPool {
public:
    static WorkerPool& instance();

    // True while the calling thread runs a chunk of some job.
    static bool insideChunk();

    // Runs every chunk of `job`, on the workers and on the calling thread, and returns once all
    // have finished.
    void run(PoolJob& job);

    // Hands `job` to the workers and returns at once; false when there is no worker to run it,
    // and then the job was not taken. A job handed over must be passed to `wait`.
    bool submit(PoolJob& job);

    // Runs the chunks of a submitted job that no worker has claimed yet, then waits for the rest.
    void wait(PoolJob& job);

    // Workers started so far.
    std::size_t workers();

    // Returns once every started worker waits for work with no job queued: a fork then copies
    // no worker half-way through a step of its own (starting up, or finishing a chunk), whose
    // locks the child would wait on for ever.
    void settle();

private:
    explicit WorkerPool(WorkerPool* abandoned);
    static void renewInForkedChild();

    void enqueue(PoolJob& job);
    void unlink(PoolJob& job);
    std::size_t claim(PoolJob& job);
    void runClaimed(std::unique_lock<std::mutex>& lock, PoolJob& job, std::size_t chunk);
    void startWorkers(std::size_t wanted);
    void workerLoop();
    void runOwnChunksAndWait(std::unique_lock<std::mutex>& lock, PoolJob& job);

    [[maybe_unused]] WorkerPool* abandoned_;  // a forked child's parent pool, kept reachable rather than freed
    const std::size_t maxWorkers_;
    std::mutex lock_;
    std::condition_variable workArrived_;
    std::condition_variable allIdle_;
    PoolJob* first_ = nullptr;  // jobs with chunks left to claim, oldest first
    PoolJob* last_ = nullptr;
    std::size_t started_ = 0;
    std::size_t idle_ = 0;
};

}  // namespace tessary
