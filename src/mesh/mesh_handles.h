#pragma once
// Typed 32-bit handles of the mesh's records: an index into the record arrays, with
// one value reserved for "none". Handles of different kinds do not convert into each other.

#include <cstdint>

namespace tessary {

template <typename Kind>
class RecordId {
public:
    static constexpr std::uint32_t kNone = 0xffffffffU;

    constexpr RecordId() = default;
    constexpr explicit RecordId(std::uint32_t index) : index_(index) {}

    constexpr std::uint32_t index() const { return index_; }
    constexpr bool valid() const { return index_ != kNone; }
    friend constexpr bool operator==(RecordId, RecordId) = default;

private:
    std::uint32_t index_ = kNone;
};

using VertexId = RecordId<struct VertexKind>;
using HalfEdgeId = RecordId<struct HalfEdgeKind>;
using FaceId = RecordId<struct FaceKind>;

}  // namespace tessary
