#include "cli/interrupt_watch.h"

#include <signal.h>

namespace tessary::cli {

namespace {

// What a handler may touch: lock-free atomics only.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<int> g_signal{0};
std::atomic<Progress*> g_progress{nullptr};
static_assert(std::atomic<Progress*>::is_always_lock_free);

extern "C" void takeStopSignal(int sig) {
    int none = 0;
    if (g_signal.compare_exchange_strong(none, sig)) {
        if (Progress* progress = g_progress.load()) {
            progress->requestCancel();  // an atomic store
        }
    }
}

}  // namespace

InterruptWatch::InterruptWatch(Progress& progress) {
    g_progress.store(&progress);
    struct sigaction action {};
    action.sa_handler = takeStopSignal;
    // A write or read that the signal interrupts goes on; the next check point stops the run.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        ::sigaction(sig, nullptr, &current);
        if (current.sa_handler == SIG_IGN) {
            continue;  // started with the signal ignored (nohup, a background job): keep it so
        }
        ::sigaction(sig, &action, nullptr);
    }
}

const std::atomic<int>& InterruptWatch::signal() const {
    return g_signal;
}

}  // namespace tessary::cli
