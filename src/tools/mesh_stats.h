#pragma once
// What a mesh is made of, beyond its counts: how many pieces, where it is open, where it is
// not a manifold or flips its orientation, its genus, area and enclosed volume. Reads the
// mesh only.
//
// Edges come from one of two places. A mesh the builder linked cleanly is read through its
// twins, so two edges joining the same two vertices (the 2-sided faces Doo-Sabin makes) stay
// two. A mesh the builder marked irregular has twins that cannot be trusted (a third face on
// an edge got a boundary twin), so its edges are found from the polygons as read, each face's
// corners along its `next` links, one edge per pair of vertices.
//
// The counts are the same however many cores share the work; the area and volume are summed
// over fixed blocks of faces in face order, so they do not depend on the cores either.
// Cost: linear in the records, plus a sort of the corners for an irregular mesh.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/progress.h"
#include "tools/mesh_edge_table.h"

namespace tessary {

struct MeshStats {
    std::int64_t components = 0;  // faces joined when they share an edge
    std::int64_t unreferencedVertices = 0;
    std::int64_t boundaryEdges = 0;     // edges with exactly one face
    std::int64_t boundaryLoops = 0;     // boundary edges joined at shared vertices
    std::int64_t nonManifoldEdges = 0;  // edges with three or more faces
    std::int64_t misorientedEdges = 0;  // two faces running the same way along the edge
    std::int64_t nonManifoldVertices = 0;
    std::optional<std::int64_t> genus;  // none where any edge or vertex is a problem
    double area = 0.0;
    std::optional<double> volume;  // none unless every edge has two faces, oppositely run
};

// The places a viewer marks: each edge by its two vertices, each vertex once.
struct MeshProblems {
    std::vector<std::pair<VertexId, VertexId>> boundaryEdges;
    std::vector<std::pair<VertexId, VertexId>> nonManifoldEdges;
    std::vector<std::pair<VertexId, VertexId>> misorientedEdges;
    std::vector<VertexId> nonManifoldVertices;

    std::size_t count() const { return nonManifoldEdges.size() + misorientedEdges.size() + nonManifoldVertices.size(); }
};

// The mesh must be compacted (every command leaves it so). A cancel through `progress`
// throws OperationCancelled; nothing was changed.
MeshStats computeMeshStats(const Mesh& mesh, EdgeSource source, Progress& progress = noProgress());
MeshProblems findMeshProblems(const Mesh& mesh, EdgeSource source, Progress& progress = noProgress());

// The ten lines "Components: N" ... "Volume: X", in that order: counts in plain digits,
// area and volume with %.9g, "-" for a figure that does not exist.
std::vector<std::pair<std::string, std::string>> meshStatsLines(const MeshStats& stats);

}  // namespace tessary
