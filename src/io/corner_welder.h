#pragma once
// Gives corners that sit at the same point the same vertex, for formats that store every
// facet's corners on their own (STL). Two corners weld when their three 32-bit float
// coordinates are equal, -0 counting as +0; vertices are numbered in order of first
// appearance. Expected cost: constant per corner (an open-addressing table that holds each
// point's key beside its number, so a lookup touches one slot, not the coordinates too).

#include <cstdint>
#include <vector>

#include "io/indexed_polygons.h"

namespace tessary {

class CornerWelder {
public:
    // `expectedVertices` sizes the table up front; it grows as needed.
    CornerWelder(IndexedPolygons& out, std::size_t expectedVertices);

    // The vertex number of the point p, adding a vertex the first time p is seen.
    int vertexAt(const float p[3]);

private:
    struct Slot {
        std::uint32_t key[3];
        std::int32_t vertex;  // -1 = empty
    };
    static std::uint32_t keyBits(float f);
    std::size_t slotOf(const std::uint32_t key[3]) const;
    void grow();

    IndexedPolygons& out_;
    std::vector<Slot> table_;
    std::size_t mask_ = 0;
};

}  // namespace tessary
