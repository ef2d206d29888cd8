/*
 * Keeps up to four temporary file names in fixed global slots and unlinks them from a signal
 * handler. A TemporaryName copies its path into a free slot and arms it; its destructor disarms
 * it. On a signal the handler removes the armed names, then passes control to the handler that was
 * there before or lets the signal end the process.
 */
#include "io/temporary_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace tessary {

namespace {

constexpr int kSlots = 4;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only outside the handlers; a slot's name is complete before it is armed.
char g_names[kSlots][PATH_MAX];
// The handler may interrupt at any instruction, hence the type: it is read and written whole.
volatile sig_atomic_t g_armed[kSlots] = {};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
bool g_installed = false;

int signalIndex(int sig) {
    for (int i = 0; i < static_cast<int>(sizeof kSignals / sizeof kSignals[0]); ++i) {
        if (kSignals[i] == sig) {
            return i;
        }
    }
    return -1;
}

void removeTemporaries(int sig, siginfo_t* info, void* context) {
    for (int i = 0; i < kSlots; ++i) {
        if (g_armed[i] != 0) {
            ::unlink(g_names[i]);
            // An earlier handler may return and the program go on, so the name must not be removed
            // again by a later signal.
            g_armed[i] = 0;
        }
    }
    const int k = signalIndex(sig);
    const struct sigaction& previous = g_previous[k];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(sig, info, context);
        return;
    }
    // SIG_DFL and SIG_IGN are markers, not functions to call.
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        return;
    }
    // The default action: die of the same signal, as the parent expects to see.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void installHandlers() {
    if (g_installed) {
        return;
    }
    g_installed = true;
    for (int i = 0; i < static_cast<int>(sizeof kSignals / sizeof kSignals[0]); ++i) {
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        // Saved before our handler goes in, which looks it up by the same index.
        g_previous[i] = current;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) {
            continue;  // nohup and friends: the signal cannot end us
        }
        struct sigaction ours {};
        ours.sa_sigaction = removeTemporaries;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        // Blocks all three signals while the handler runs, so that none interrupts the removal.
        for (int s : kSignals) {
            sigaddset(&ours.sa_mask, s);
        }
        ::sigaction(kSignals[i], &ours, nullptr);
    }
}

}  // namespace

TemporaryName::TemporaryName(const std::string& path) {
    // Leaves room for the terminating null. A longer path, or a fifth name at once, stays
    // unregistered: slot_ remains -1 and the destructor does nothing.
    if (path.size() >= PATH_MAX) {
        return;
    }
    installHandlers();
    for (int i = 0; i < kSlots; ++i) {
        if (g_armed[i] == 0) {
            std::memcpy(g_names[i], path.c_str(), path.size() + 1);
            g_armed[i] = 1;
            slot_ = i;
            return;
        }
    }
}

TemporaryName::~TemporaryName() {
    if (slot_ >= 0) {
        g_armed[slot_] = 0;
    }
}

void ignoreFileSizeSignal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tessary
