#pragma once
// Frees a mesh that is no longer wanted on a thread of its own. Handing back the pages of a
// large half-built result takes a noticeable fraction of a second, which a cancel should
// not wait for. One release runs at a time; the next one, wait() and the destructor join it.

#include <thread>

#include "mesh/mesh.h"

namespace tessary {

class BackgroundRelease {
public:
    BackgroundRelease() = default;
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;
    ~BackgroundRelease() { wait(); }

    // Takes `mesh`'s arrays (leaving it empty) and frees them off this thread.
    void release(Mesh& mesh);
    // Returns once the last release has finished, so that its memory counts as free again.
    void wait();

private:
    std::thread thread_;
};

}  // namespace tessary
