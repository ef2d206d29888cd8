/*
 * Turns indexed polygons into linked half-edges: corner e of the face lists becomes half-edge e,
 * and each corner without a twin gets a boundary half-edge placed after the corners. The plan can
 * refuse the input; the twin search then pairs opposite corners, and the record arrays get their
 * final size before they are filled in parallel. The count of half-edges leaving each vertex
 * passes from the twin search through the boundary step to the closing checks, so those steps must
 * keep this order.
 */
#include "mesh/mesh_builder.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/builder_links.h"
#include "mesh/light_parallel_for.h"
#include "mesh/parallel_for.h"
#include "mesh/twin_pairing_parallel.h"

namespace tessary {

namespace {

// The half-edge of the same face whose `next` is corner e.
std::uint32_t previousCorner(const CornerTable& table, std::size_t e) {
    const int j = table.faceOf[e];
    const std::int64_t first = table.faceStart[j];
    const std::int64_t n = table.faceStart[j + 1] - first;
    // Adding n before taking 1 keeps the remainder from going negative at a face's first corner:
    // for a triangle starting at 6, e = 6 gives k = 0 and (0 + 3 - 1) % 3 = 2, so corner 8. faceOf
    // must be filled by now.
    const std::int64_t k = static_cast<std::int64_t>(e) - first;
    return static_cast<std::uint32_t>(first + (k + n - 1) % n);
}

}  // namespace

bool buildMeshFromPolygons(int vertexCount, const float* coords, int faceCount, const int* counts,
                           const int* const* indices, int stride, Mesh& mesh, MeshFlags& flags, TwinSearch search) {
    return buildMeshFromPolygons(vertexCount, coords, faceCount, counts, indices, stride, mesh, flags, noProgress(),
                                 search);
}

bool buildMeshFromPolygons(int vertexCount, const float* coords, int faceCount, const int* counts,
                           const int* const* indices, int stride, Mesh& mesh, MeshFlags& flags, Progress& progress,
                           TwinSearch search) {
    // Four phases of about equal cost: the plan, the twins, the records, the boundary.
    progress.beginPhase(0.0, 0.25, 1);
    BuildPlan plan;
    // The one way to return false, taken before mesh or flags change. Trouble found later is
    // reported as BadBoundary with a true result.
    if (!planBuildInParallel(vertexCount, faceCount, counts, indices, plan)) {
        return false;
    }
    progress.endPhase();
    progress.beginPhase(0.25, 0.5, 1);
    flags = plan.flags;
    CornerTable& table = plan.table;
    const auto corners = static_cast<std::size_t>(table.faceStart.back());
    const auto vertices = static_cast<std::size_t>(vertexCount);
    const auto faces = static_cast<std::size_t>(faceCount);
    CornerTwins twins;
    CornerFans fans;
    if (search != TwinSearch::Automatic ||
        !pairCornerTwinsInParallel(table, indices, counts, faceCount, vertices, twins, fans)) {
        // Reached when the caller picked a search or the parallel one declined. After a successful
        // parallel search faceOf may still be unfilled, which is why its size is tested again
        // before the boundary is linked.
        fillFaceOf(table);
        twins = pairCornerTwins(table, indices, counts, faceCount, vertices, search);
        fans = cornerFans(table, indices, counts, faceCount, vertices);
    }
    progress.endPhase();
    progress.beginPhase(0.5, 0.75, 4);

    // Boundary half-edges come after the corners, in corner order: each block of corners
    // numbers its own from where the blocks before it end.
    const std::vector<std::uint32_t> boundaryBefore =
        boundaryCornersBeforeBlocks(corners, [&](std::size_t first, std::size_t last) {
            return std::count(twins.twin.begin() + static_cast<std::ptrdiff_t>(first),
                              twins.twin.begin() + static_cast<std::ptrdiff_t>(last), kBoundaryTwin);
        });
    // The last entry counts the open corners of all blocks: 12 corners with 3 open make 15
    // half-edges.
    const std::size_t boundary = boundaryBefore.back();

    mesh.clear();
    // Sizing everything first lets the loops below write separate records from several threads
    // without an array moving under them.
    mesh.resizeRecords(vertices, corners + boundary, faces);
    progress.advance(1);
    lightParallelFor(vertices, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            mesh.position(VertexId(static_cast<std::uint32_t>(i)))
                .fromFloats(coords + i * static_cast<std::size_t>(stride));
        }
    });
    // A face's half-edges are its corners, so corner e is half-edge e. A vertex keeps the
    // half-edge of the last corner naming it.
    lightParallelFor(faces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end && !progress.cancelRequested(); ++j) {
            const FaceId f(static_cast<std::uint32_t>(j));
            const auto first = static_cast<std::uint32_t>(table.faceStart[j]);
            mesh.setHalfEdge(f, HalfEdgeId(first));
            const int n = counts[j];
            for (int k = 0; k < n; ++k) {
                const HalfEdgeId h(first + static_cast<std::uint32_t>(k));
                mesh.setOrigin(h, VertexId(static_cast<std::uint32_t>(indices[j][k])));
                mesh.setFace(h, f);
                // The remainder closes the loop: a triangle starting at 3 runs 3, 4, 5 and back to
                // 3.
                mesh.setNext(h, HalfEdgeId(first + static_cast<std::uint32_t>((k + 1) % n)));
            }
        }
    });
    progress.advance(2);
    lightParallelFor(vertices, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // lastCorner holds the corner plus one, so 0 means no face names the vertex and its
            // half-edge stays none; 6 stands for half-edge 5.
            if (fans.lastCorner[i] != 0) {
                mesh.setHalfEdge(VertexId(static_cast<std::uint32_t>(i)), HalfEdgeId(fans.lastCorner[i] - 1));
            }
        }
    });
    // Half-edges leaving each vertex: its corners, and the boundary half-edges added below.
    std::vector<std::uint32_t> outgoing = std::move(fans.corners);

    addBoundaryHalfEdges(mesh, corners, boundaryBefore, outgoing.data(), progress,
                         [&twins](std::size_t e) -> std::optional<std::uint32_t> {
                             const std::int64_t t = twins.twin[e];
                             if (t == kBoundaryTwin) {
                                 return std::nullopt;
                             }
                             return static_cast<std::uint32_t>(t);
                         });
    progress.advance(3);

    progress.endPhase();
    progress.beginPhase(0.75, 1.0, 1);
    // A mesh without faces counts as closed too.
    if (faceCount == 0 || !twins.open) {
        flags |= MeshFlags::Closed;
    } else if (table.faceOf.size() != corners) {
        fillFaceOf(table);
    }
    if (twins.open && faceCount != 0 &&
        !linkBoundaries(mesh, table.faceOf.size(), outgoing.data(),
                        [&table](std::uint32_t e) { return previousCorner(table, e); })) {
        flags |= MeshFlags::BadBoundary;
    }
    // Skipped once the boundary is known to be bad, since some half-edges may then have no next to
    // follow. An irregular face or a doubled edge settles the flag without looking at the
    // vertices.
    if (!hasFlag(flags, MeshFlags::BadBoundary) &&
        (plan.irregular || twins.duplicateEdge || !verticesAreManifold(mesh, outgoing.data(), outgoing.size()))) {
        flags |= MeshFlags::BadBoundary;
    }
    progress.endPhase();
    return true;
}

}  // namespace tessary
