#pragma once
// Under an address-space limit (ulimit -v) the C library's allocator would give every thread
// that allocates an arena of its own, each reserving 64 MB of address space: a limit that
// holds the work several times over could then fail as soon as the parallel passes run on
// all cores. With a limit set, the threads share two arenas instead; without one nothing
// changes.

#include <malloc.h>
#include <sys/resource.h>

namespace tessary {

inline void shareMallocArenasUnderAddressLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        mallopt(M_ARENA_MAX, 2);
    }
}

}  // namespace tessary
