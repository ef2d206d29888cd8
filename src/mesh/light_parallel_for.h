#pragma once
// parallelFor for the build passes that do little per item (a few loads and stores): a
// thread is worth starting only for tens of thousands of them, so a mesh of a hundred
// thousand faces takes few threads and a small one none.

#include <cstddef>

#include "mesh/parallel_for.h"

namespace tessary {

inline constexpr std::size_t kLightItemsPerThread = 65536;

template <typename Body>
void lightParallelFor(std::size_t count, Body body) {
    parallelFor(count, body, kLightItemsPerThread);
}

}  // namespace tessary
