#pragma once
// The half-edges leaving each wide vertex of a mesh being decimated, as a plain list in no
// particular order. Walking a fan of thousands around a vertex is a chain of dependent reads
// through scattered records; a list can be read ahead. The decimator keeps the lists exact
// through its collapses (a list, where there is one, holds exactly the half-edges leaving its
// vertex), and only vertices whose fan grew wide get one.

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"

namespace tessary {

class OutgoingLists {
public:
    // No lists, for a mesh of these many vertex and half-edge records.
    void reset(std::size_t vertices, std::size_t halfEdges);
    void clear();

    bool has(VertexId v) const { return !listOf_.empty() && listOf_[v.index()] != kNone; }
    const std::vector<HalfEdgeId>& of(VertexId v) const { return lists_[listOf_[v.index()]]; }

    // Gives v the list of its fan as the mesh has it now.
    void build(const Mesh& mesh, VertexId v);
    // Called just before the mesh collapses h (Mesh::collapse): the lists lose the half-edges
    // that go, and the survivor's list takes the removed vertex's. A survivor gets a list if
    // `listSurvivor` or if either end has one already.
    void beforeCollapse(const Mesh& mesh, HalfEdgeId h, bool listSurvivor);

private:
    // Takes h out of v's list (which must hold it).
    void remove(VertexId v, HalfEdgeId h);
    // Moves every half-edge of from's list into into's (both must have one); from has none after.
    void merge(VertexId into, VertexId from);

    static constexpr std::uint32_t kNone = 0xffffffffU;

    // Sized when the first list is made: most meshes never need one.
    std::size_t vertices_ = 0;
    std::size_t halfEdges_ = 0;
    std::vector<std::uint32_t> listOf_;       // by vertex
    std::vector<std::uint32_t> placeInList_;  // by half-edge, where it is in its vertex's list
    std::vector<std::vector<HalfEdgeId>> lists_;
    std::vector<std::uint32_t> freeLists_;
};

}  // namespace tessary
