#pragma once
// The edges of a mesh with the faces along each, read through its twins or from its polygons
// as read (see mesh_stats.h), and what kind of edge each one is.

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/progress.h"

namespace tessary {

// Where the edges of a mesh are read from.
enum class EdgeSource { Twins, Polygons };

// Every edge with the face half-edges that run along it ("sides"), in one flat array: edge i
// has sides[start[i] .. start[i + 1]). A side's corner at its origin is the side itself, its
// corner at the other end is its `next`.
struct EdgeTable {
    std::vector<std::uint32_t> start{0};
    std::vector<HalfEdgeId> sides;
    std::vector<VertexId> from;
    std::vector<VertexId> to;

    std::size_t size() const { return from.size(); }
    std::uint32_t sideCount(std::size_t e) const { return start[e + 1] - start[e]; }
};

// A live half-edge of a face (not a boundary one).
bool isFaceSide(const Mesh& mesh, HalfEdgeId h);

// The table of a compacted mesh; reports on [0, 0.3] of `progress`. Cost: linear in the
// half-edges (through the twins, on all cores), or a sort of the corners (from the polygons).
EdgeTable edgeTable(const Mesh& mesh, EdgeSource source, Progress& progress);

enum class EdgeKind : std::uint8_t {
    Interior,     // two faces running opposite ways
    Boundary,     // one face
    NonManifold,  // three or more faces
    Misoriented,  // two faces running the same way
    Unused,       // no face
};

// Each edge's kind, on all cores.
std::vector<EdgeKind> edgeKinds(const Mesh& mesh, const EdgeTable& t);

}  // namespace tessary
