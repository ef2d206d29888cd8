/*
 * Maps points to vertex numbers through a hash table with linear probing, keyed by coordinate
 * bits. A miss in vertexAt appends the point to the caller's IndexedPolygons, which must outlive
 * the welder, and stores its number. Growth follows that object's vertex count.
 */
#include "io/corner_welder.h"

#include <bit>
#include <cstring>

namespace tessary {

CornerWelder::CornerWelder(IndexedPolygons& out, std::size_t expectedVertices) : out_(out) {
    // A power of two, so mask_ can stand in for a modulo: 100 expected vertices give bit_ceil(216)
    // = 256 slots.
    const std::size_t size = std::bit_ceil(expectedVertices * 2 + 16);
    table_.assign(size, Slot{{0, 0, 0}, -1});
    mask_ = size - 1;
}

std::uint32_t CornerWelder::keyBits(float f) {
    if (f == 0.0f) {
        f = 0.0f;  // -0 and +0 are one point
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::size_t CornerWelder::slotOf(const std::uint32_t key[3]) const {
    std::uint64_t h = (static_cast<std::uint64_t>(key[0]) << 32 | key[1]) * 0x9E3779B97F4A7C15ULL;
    h ^= (h >> 29) + static_cast<std::uint64_t>(key[2]) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h) & mask_;
}

int CornerWelder::vertexAt(const float p[3]) {
    const std::uint32_t key[3] = {keyBits(p[0]), keyBits(p[1]), keyBits(p[2])};
    std::size_t slot = slotOf(key);
    // Ends at an empty slot, since at least half the table stays free.
    while (table_[slot].vertex >= 0) {
        const Slot& s = table_[slot];
        if (s.key[0] == key[0] && s.key[1] == key[1] && s.key[2] == key[2]) {
            return s.vertex;
        }
        slot = (slot + 1) & mask_;
    }
    const int index = static_cast<int>(out_.vertexCount());
    out_.addVertex(p);
    table_[slot] = Slot{{key[0], key[1], key[2]}, index};
    if (out_.vertexCount() * 2 > table_.size()) {
        grow();
    }
    return index;
}

void CornerWelder::grow() {
    std::vector<Slot> old;
    old.swap(table_);
    table_.assign(old.size() * 2, Slot{{0, 0, 0}, -1});
    mask_ = table_.size() - 1;
    // The wider mask moves entries, so each is placed anew; keys are distinct, so finding a free
    // slot is enough.
    for (const Slot& entry : old) {
        if (entry.vertex < 0) {
            continue;
        }
        std::size_t slot = slotOf(entry.key);
        while (table_[slot].vertex >= 0) {
            slot = (slot + 1) & mask_;
        }
        table_[slot] = entry;
    }
}

}  // namespace tessary
