/*
 * Turns a mesh into flat arrays of positions and face corners and back, and removes or reverses
 * faces in those arrays. The repair steps work between the two conversions, on the arrays alone.
 * Two rules hold throughout: `starts` has one entry more than there are faces, and every corner is
 * an index into `positions`. So whatever removes a position must renumber the corners too, which
 * is why dropping faces ends in dropping vertices.
 */
#include "tools/repair_polygons.h"

#include <algorithm>

#include "mesh/mesh_builder.h"

namespace tessary {

// With no faces the loop finds no exception, so an empty mesh counts as all triangles.
bool RepairPolygons::allTriangles() const {
    for (std::size_t f = 0; f < faceCount(); ++f) {
        if (cornerCount(f) != 3) {
            return false;
        }
    }
    return true;
}

RepairPolygons polygonsFromMesh(const Mesh& mesh, Progress& progress) {
    RepairPolygons p;
    const auto vertices = static_cast<std::uint32_t>(mesh.vertexCount());
    const auto faces = static_cast<std::uint32_t>(mesh.faceCount());
    p.positions.reserve(vertices);
    for (std::uint32_t v = 0; v < vertices; ++v) {
        p.positions.push_back(mesh.position(VertexId(v)));
    }
    p.starts.reserve(faces + 1);
    p.corners.reserve(static_cast<std::size_t>(mesh.halfEdgeCount()));
    progress.beginPhase(0.0, 1.0, faces);
    // A face loop always closes (only boundary half-edges may lack a `next`); the bound only
    // guards against a broken record.
    const auto bound = static_cast<std::size_t>(mesh.halfEdgeCount());
    for (std::uint32_t f = 0; f < faces; ++f) {
        std::size_t steps = 0;
        for (HalfEdgeId h : mesh.faceLoop(FaceId(f))) {
            if (++steps > bound) {
                break;
            }
            p.corners.push_back(static_cast<int>(mesh.origin(h).index()));
        }
        // The end of this face is also the start of the next, and `starts` already holds the
        // leading 0: a triangle and then a quad give 0, 3, 7.
        p.starts.push_back(p.corners.size());
        progress.advance(f + 1);
    }
    progress.endPhase();
    return p;
}

void buildMeshFromRepair(const RepairPolygons& polygons, Mesh& mesh, MeshFlags& flags, Progress& progress) {
    const std::size_t vertices = polygons.vertexCount();
    const std::size_t faces = polygons.faceCount();
    std::vector<float> coords(vertices * 3);
    for (std::size_t i = 0; i < vertices; ++i) {
        polygons.positions[i].toFloats(&coords[i * 3]);
    }
    std::vector<int> counts(faces);
    // These pointers lead straight into `corners`, so the array must not grow or move before the
    // builder returns.
    std::vector<const int*> indices(faces);
    for (std::size_t f = 0; f < faces; ++f) {
        counts[f] = static_cast<int>(polygons.cornerCount(f));
        indices[f] = polygons.corners.data() + polygons.starts[f];
    }
    buildMeshFromPolygons(static_cast<int>(vertices), coords.data(), static_cast<int>(faces), counts.data(),
                          indices.data(), 3, mesh, flags, progress);
    // Puts back the precision lost in the floats. This relies on vertex i of the mesh being vertex
    // i of the polygons.
    for (std::size_t i = 0; i < vertices; ++i) {
        mesh.position(VertexId(static_cast<std::uint32_t>(i))) = polygons.positions[i];
    }
}

// `keep` needs one entry per face. Two marks per vertex tell a vertex that lost its last face
// (used before, not after) from one that never had a face and therefore stays.
void dropFaces(RepairPolygons& polygons, const std::vector<std::uint8_t>& keep) {
    const std::size_t vertices = polygons.vertexCount();
    std::vector<std::uint8_t> usedBefore(vertices, 0);
    std::vector<std::uint8_t> usedAfter(vertices, 0);
    RepairPolygons kept;
    kept.corners.reserve(polygons.corners.size());
    for (std::size_t f = 0; f < polygons.faceCount(); ++f) {
        for (const int v : polygons.face(f)) {
            usedBefore[static_cast<std::size_t>(v)] = 1;
            if (keep[f] != 0) {
                usedAfter[static_cast<std::size_t>(v)] = 1;
            }
        }
        if (keep[f] != 0) {
            kept.addFace(polygons.face(f));
        }
    }
    // The shorter face list must be in place before dropVertices runs: it renumbers every corner
    // it finds, and corners of dropped faces could name vertices that are going.
    polygons.starts = std::move(kept.starts);
    polygons.corners = std::move(kept.corners);
    std::vector<std::uint8_t> keepVertex(vertices, 1);
    bool dropsAny = false;
    for (std::size_t v = 0; v < vertices; ++v) {
        if (usedBefore[v] != 0 && usedAfter[v] == 0) {
            keepVertex[v] = 0;
            dropsAny = true;
        }
    }
    if (dropsAny) {
        dropVertices(polygons, keepVertex);
    }
}

void dropVertices(RepairPolygons& polygons, const std::vector<std::uint8_t>& keep) {
    std::vector<int> renumbered(polygons.vertexCount(), -1);
    std::size_t next = 0;
    for (std::size_t v = 0; v < polygons.vertexCount(); ++v) {
        if (keep[v] != 0) {
            renumbered[v] = static_cast<int>(next);
            // Packing in place works because `next` never passes v, so no position is overwritten
            // before it is read. With keep 1, 0, 1 the new numbers are 0, -1, 1, and position 2
            // moves to slot 1.
            polygons.positions[next++] = polygons.positions[v];
        }
    }
    polygons.positions.resize(next);
    for (int& c : polygons.corners) {
        c = renumbered[static_cast<std::size_t>(c)];
    }
}

void reverseFace(RepairPolygons& polygons, std::size_t f) {
    const std::span<int> c = polygons.face(f);
    // Corners 0 1 2 3 become 0 3 2 1. Two corners or fewer have nothing to swap, and for an empty
    // face `begin() + 1` would lie outside the span.
    if (c.size() > 2) {
        std::reverse(c.begin() + 1, c.end());
    }
}

}  // namespace tessary
