#include "document/background_release.h"

#include <system_error>
#include <utility>

namespace tessary {

void BackgroundRelease::release(Mesh& mesh) {
    wait();
    Mesh doomed = std::move(mesh);
    mesh = Mesh();
    try {
        thread_ = std::thread([doomed = std::move(doomed)]() mutable { doomed = Mesh(); });
    } catch (const std::system_error&) {
        // No thread to be had: the arrays go here, when `doomed` does.
    }
}

void BackgroundRelease::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace tessary
