#pragma once
// Runs a piece of a test in a forked child, so that what would kill or limit the process
// (an address-space limit, a signal, another user id) stays out of the test program.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace tessary::test {

// The child's exit status (125 when an exception escaped `body`), or 128 + the signal that
// ended it. `addressSpace` > 0 puts the
// child under that RLIMIT_AS first. A child still running after `safetySeconds` is killed by
// SIGALRM, so a hang shows as 128 + 14 instead of stalling the run.
inline int runInChild(const std::function<int()>& body, std::uint64_t addressSpace = 0, unsigned safetySeconds = 120) {
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        alarm(safetySeconds);
        if (addressSpace > 0) {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        int status = 125;  // an exception escaped the body
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The sanitizers reserve terabytes of address space up front: no address-space limit there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCanLimitAddressSpace = false;
#else
inline constexpr bool kCanLimitAddressSpace = true;
#endif

}  // namespace tessary::test
