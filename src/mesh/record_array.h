#pragma once
// A value per record of one kind, addressed by that kind's handle: side data that a pass
// keeps beside the mesh (new positions, roles, links to be made) without the handle
// arithmetic at every use. A plain contiguous array; it does not follow the mesh's changes.

#include <cstddef>
#include <vector>

#include "mesh/mesh_handles.h"

namespace tessary {

template <typename Id, typename T>
class RecordArray {
public:
    RecordArray() = default;
    explicit RecordArray(std::size_t count, const T& value = T()) : values_(count, value) {}

    T& operator[](Id id) { return values_[id.index()]; }
    const T& operator[](Id id) const { return values_[id.index()]; }

    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    void assign(std::size_t count, const T& value = T()) { values_.assign(count, value); }
    void resize(std::size_t count) { values_.resize(count); }
    // Gives the memory back, not only the values.
    void release() { std::vector<T>().swap(values_); }

private:
    std::vector<T> values_;
};

template <typename T>
using VertexArray = RecordArray<VertexId, T>;
template <typename T>
using HalfEdgeArray = RecordArray<HalfEdgeId, T>;
template <typename T>
using FaceArray = RecordArray<FaceId, T>;

}  // namespace tessary
