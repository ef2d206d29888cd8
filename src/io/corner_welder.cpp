#include "io/corner_welder.h"

#include <bit>
#include <cstring>

namespace tessary {

CornerWelder::CornerWelder(IndexedPolygons& out, std::size_t expectedVertices) : out_(out) {
    const std::size_t size = std::bit_ceil(expectedVertices * 2 + 16);
    table_.assign(size, 0);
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
    while (table_[slot] != 0) {
        const float* q = out_.coords.data() + static_cast<std::size_t>(table_[slot] - 1) * 3;
        if (keyBits(q[0]) == key[0] && keyBits(q[1]) == key[1] && keyBits(q[2]) == key[2]) {
            return table_[slot] - 1;
        }
        slot = (slot + 1) & mask_;
    }
    const int index = static_cast<int>(out_.vertexCount());
    out_.addVertex(p);
    table_[slot] = index + 1;
    if (out_.vertexCount() * 2 > table_.size()) {
        grow();
    }
    return index;
}

void CornerWelder::grow() {
    std::vector<std::int32_t> old;
    old.swap(table_);
    table_.assign(old.size() * 2, 0);
    mask_ = table_.size() - 1;
    for (const std::int32_t entry : old) {
        if (entry == 0) {
            continue;
        }
        const float* q = out_.coords.data() + static_cast<std::size_t>(entry - 1) * 3;
        const std::uint32_t key[3] = {keyBits(q[0]), keyBits(q[1]), keyBits(q[2])};
        std::size_t slot = slotOf(key);
        while (table_[slot] != 0) {
            slot = (slot + 1) & mask_;
        }
        table_[slot] = entry;
    }
}

}  // namespace tessary
