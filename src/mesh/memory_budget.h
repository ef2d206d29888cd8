#pragma once
// How much more memory this process may take, and the words to say so.
//
// The headroom is the lower of two limits: what the address-space limit (RLIMIT_AS) leaves
// above what the process has mapped now, and the machine's physical memory less what the
// process already holds. Commands that grow a mesh compare their result's size with it
// before they start, so that an impossible request is refused with a reason rather than
// dying half-way in the allocator.

#include <cstdint>
#include <string>

namespace tessary {

std::uint64_t memoryHeadroomBytes();

// What the arrays of a mesh with these counts take, record by record (52, 16 and 28 bytes).
std::uint64_t meshRecordBytes(std::uint64_t vertices, std::uint64_t halfEdges, std::uint64_t faces);

// "66,355,200"
std::string formatCount(std::uint64_t n);
// "9.1 GB", "512.0 MB", "740 bytes" (decimal units, as file managers show sizes)
std::string formatBytes(std::uint64_t bytes);

}  // namespace tessary
