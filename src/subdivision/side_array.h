#pragma once
// The step's side arrays: a value per old record, as mesh/record_array.h keeps them, in
// fresh memory whose pages are faulted in on all cores (mesh/fresh_pages.h). A step over a
// large mesh fills a few such arrays of tens of megabytes each; taking their pages one
// fault at a time on one thread cost as much as the passes that fill them.

#include <cstddef>
#include <vector>

#include "mesh/fresh_pages.h"
#include "mesh/mesh_handles.h"

namespace tessary {

template <typename Id, typename T>
class SideArray {
public:
    SideArray() = default;
    explicit SideArray(std::size_t count, const T& value = T()) { assign(count, value); }

    T& operator[](Id id) { return values_[id.index()]; }
    const T& operator[](Id id) const { return values_[id.index()]; }

    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    void assign(std::size_t count, const T& value = T()) { assignFresh(values_, count, value); }
    void resize(std::size_t count) {
        reserveFresh(values_, count);
        values_.resize(count);
    }
    // Gives the memory back, not only the values.
    void release() { std::vector<T>().swap(values_); }

private:
    std::vector<T> values_;
};

template <typename T>
using VertexSide = SideArray<VertexId, T>;
template <typename T>
using HalfEdgeSide = SideArray<HalfEdgeId, T>;
template <typename T>
using FaceSide = SideArray<FaceId, T>;

}  // namespace tessary
