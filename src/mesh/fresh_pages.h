#pragma once
// Fresh pages for a large array, faulted in on all cores before it is written. The first
// write to each fresh page traps into the kernel, which clears the page on the writing
// thread: filling a few hundred megabytes from one thread costs more than the work that
// fills them. Asking the kernel to populate the range from several threads at once does
// the clearing side by side; the later writes then find the pages there.
//
// Only a hint on the memory's cost: the contents and the sizes are what the plain vector
// operations give. Where the system does not populate on request, or refuses for want of
// memory, the pages come one fault at a time as before.

#include <cstddef>
#include <iterator>
#include <vector>

#include "mesh/huge_pages.h"

namespace tessary {

// Below this an array's pages are not worth the threads.
inline constexpr std::size_t kFreshPagesMinBytes = std::size_t{1} << 20;

// Populates the pages of [data, data + bytes) for writing, on all cores.
void populatePages(void* data, std::size_t bytes);

// Room for `count` elements in fresh, populated pages; the elements there are kept.
// Like reserve(), a no-op when the room is there.
template <typename T>
void reserveFresh(std::vector<T>& values, std::size_t count) {
    if (count <= values.capacity()) {
        return;
    }
    if (count * sizeof(T) < kFreshPagesMinBytes) {
        values.reserve(count);
        return;
    }
    std::vector<T> grown;
    grown.reserve(count);
    adviseHugePages(grown.data(), count * sizeof(T));
    populatePages(grown.data(), count * sizeof(T));
    grown.insert(grown.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    values.swap(grown);
}

// values.assign(count, value), the pages populated first. The old elements go before the
// new room is taken, so that both are never held at once.
template <typename T>
void assignFresh(std::vector<T>& values, std::size_t count, const T& value = T()) {
    if (count > values.capacity()) {
        std::vector<T>().swap(values);
        reserveFresh(values, count);
    }
    values.assign(count, value);
}

}  // namespace tessary
