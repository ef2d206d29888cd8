#pragma once
// How a long operation tells how far it is, and learns that the user wants it stopped.
//
// The operation divides its run into phases, each a share of the whole bar, and counts the
// units of the current phase (records, lines, bytes) as it goes. Counting is one comparison
// per call, so it may be done once per record: the listener hears of it only when the whole
// has moved on by about 1/256, so at most a few hundred times per run.
//
// Stopping is cooperative. Anyone, on any thread, may call requestCancel(); the operation
// notices at its next check point and throws OperationCancelled. Whoever started it catches
// that and puts everything back as it was before (the operation itself need not). Check
// points are taken only on the thread that runs the operation; the threads of a parallel
// pass may read cancelRequested() to finish early, and the pass checks once it has joined.

#include <atomic>
#include <cstdint>

namespace tessary {

// Thrown from a check point after requestCancel(). Not a std::exception on purpose: the
// handlers that turn failures into messages must not mistake a cancel for one.
struct OperationCancelled {};

class Progress {
public:
    Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The next phase covers [begin, end] of the whole (0..1) and counts `total` units.
    void beginPhase(double begin, double end, std::uint64_t total);
    // `done` units of the current phase are finished; a check point (may throw
    // OperationCancelled).
    void advance(std::uint64_t done) {
        if (done >= nextMark_) {
            reachMark(done);
        }
    }
    // A check point without counting.
    void checkCancel() const {
        if (cancelRequested()) {
            throw OperationCancelled{};
        }
    }
    // The current phase is done (the bar moves to its end).
    void endPhase() { advance(phaseTotal_); }

    void requestCancel() { cancel_.store(true, std::memory_order_relaxed); }
    bool cancelRequested() const { return cancel_.load(std::memory_order_relaxed); }
    // Starts afresh for the next operation: no cancel pending, the bar at 0.
    void reset();

    // Where the whole run stands, 0..1, as last reported.
    double fraction() const { return reported_; }

    // A step of a larger operation lays out its phases on 0..1 as if it ran alone; while a
    // Scope lives, those land on [begin, end] of the enclosing range instead. Scopes nest.
    class Scope {
    public:
        Scope(Progress& progress, double begin, double end);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        Progress& progress_;
        double outerBegin_;
        double outerEnd_;
    };

protected:
    ~Progress() = default;
    // The whole moved on to `fraction` (0..1). Called on the operation's thread.
    virtual void onProgress(double fraction) = 0;

private:
    void reachMark(std::uint64_t done);

    std::atomic<bool> cancel_{false};
    double rangeBegin_ = 0.0;  // where the current Scope puts a phase's 0..1
    double rangeEnd_ = 1.0;
    double phaseBegin_ = 0.0;
    double phaseEnd_ = 1.0;
    std::uint64_t phaseTotal_ = 0;
    std::uint64_t nextMark_ = 0;
    std::uint64_t markStep_ = 1;
    double reported_ = 0.0;
};

// Reports to nobody and is never cancelled: the default for callers that need neither.
Progress& noProgress();

}  // namespace tessary
