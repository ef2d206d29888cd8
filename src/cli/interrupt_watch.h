#pragma once
// SIGINT and SIGTERM stop tessary-cli at the next check point instead of killing it, so that
// no file is left half written. The handler only stores lock-free atomics: the signal's number,
// then the progress's cancel flag; everything else happens at the check point. Later signals
// are ignored: the first one is being honoured.

#include <atomic>

#include "mesh/progress.h"

namespace tessary::cli {

class InterruptWatch {
public:
    // Installs the handlers, for the rest of the process; `progress` must live as long.
    explicit InterruptWatch(Progress& progress);
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The signal taken (SIGINT or SIGTERM), or 0. Set before the progress is cancelled.
    const std::atomic<int>& signal() const;
};

}  // namespace tessary::cli
