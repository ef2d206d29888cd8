/*
 * Separates faces that may not stay joined by giving their corners new vertices at the same
 * positions, so the connectivity changes while the shape stays. makeRegular runs the whole chain:
 * it cleans up first, then cuts edges, splits vertices and orients, and cuts and splits once more
 * where orienting met conflicts. Cutting edges and splitting vertices each build their own edge
 * table, because new corner numbers make an earlier table out of date.
 */
#include "tools/repair_regular.h"

#include <vector>

#include "tools/repair_cleanup.h"
#include "tools/repair_edges.h"

namespace tessary {

namespace {

// Copies of vertices, each made for one face: a corner that already holds its face's own
// copy keeps it.
class PrivateCopies {
public:
    // The vertex count at this moment divides old numbers from copies, so nothing else may add or
    // remove vertices while the object is in use.
    explicit PrivateCopies(RepairPolygons& p) : p_(p), firstCopy_(p.vertexCount()) {}
    void giveOwnCopy(std::size_t f, std::size_t corner) {
        // The reference points into `corners`, so it stays valid while `positions` grows below.
        int& c = p_.face(f)[corner];
        if (static_cast<std::size_t>(c) >= firstCopy_) {
            return;
        }
        p_.positions.push_back(p_.positions[static_cast<std::size_t>(c)]);
        c = static_cast<int>(p_.positions.size() - 1);
    }
    std::size_t added() const { return p_.positions.size() - firstCopy_; }

private:
    RepairPolygons& p_;
    std::size_t firstCopy_;
};

// A side runs from its corner to the next one, wrapping round: side 3 of a quad takes corners 3
// and 0. A new vertex at a corner also changes the face's other side there, so that side parts
// from its neighbour as well.
void giveSideOwnCopies(PrivateCopies& copies, const RepairPolygons& p, std::size_t f, std::size_t corner) {
    copies.giveOwnCopy(f, corner);
    copies.giveOwnCopy(f, (corner + 1) % p.cornerCount(f));
}

}  // namespace

std::size_t cutNonManifoldEdges(RepairPolygons& polygons) {
    // One table serves all the cuts: the uses name sides by face and corner, and neither changes
    // when a corner gets a new vertex.
    const EdgeUses edges(polygons);
    PrivateCopies copies(polygons);
    for (std::size_t e = 0; e < edges.edgeCount(); ++e) {
        const std::size_t first = edges.edgeStart(e);
        const std::size_t end = first + edges.useCount(e);
        // The uses are in face order; the faces of the first two uses keep the edge.
        std::uint32_t keeps[2] = {edges.uses()[first].face, edges.uses()[first].face};
        std::size_t kept = 1;
        for (std::size_t u = first + 1; u < end; ++u) {
            const EdgeUse& use = edges.uses()[u];
            // A face that uses the edge more than once keeps all its uses. For uses by faces 4, 4,
            // 7, 9, faces 4 and 7 keep the edge and only 9 gets copies.
            if (use.face == keeps[0] || (kept == 2 && use.face == keeps[1])) {
                continue;
            }
            if (kept < 2) {
                keeps[kept++] = use.face;
                continue;
            }
            giveSideOwnCopies(copies, polygons, use.face, use.corner);
        }
    }
    return copies.added();
}

// Only the face named in the conflict gets copies; the face across keeps the old vertices, which
// is enough to part them. The corners must be numbered as the faces stand now, after any reversal.
std::size_t cutSides(RepairPolygons& polygons, std::span<const OrientConflict> sides) {
    PrivateCopies copies(polygons);
    for (const OrientConflict& side : sides) {
        giveSideOwnCopies(copies, polygons, side.face, side.corner);
    }
    return copies.added();
}

std::size_t splitNonManifoldVertices(RepairPolygons& polygons) {
    const EdgeUses edges(polygons);
    // Corners of one vertex are joined when their faces share an edge at it.
    UnionFind fans(polygons.corners.size());
    // Finds the slot in `corners` where the use's face holds `vertex`, which must be one end of
    // the edge. Neighbours may run the edge in opposite directions, so the vertex can be at the
    // start of the side or at its end.
    const auto cornerAt = [&](const EdgeUse& use, int vertex) {
        const std::size_t n = polygons.cornerCount(use.face);
        const std::size_t k = sideStart(polygons, use.face, use.corner) == vertex ? use.corner : (use.corner + 1) % n;
        return static_cast<std::uint32_t>(polygons.starts[use.face] + k);
    };
    for (std::size_t e = 0; e < edges.edgeCount(); ++e) {
        const std::size_t first = edges.edgeStart(e);
        const EdgeUse& a = edges.uses()[first];
        // Joining every use to the first is enough, since joins carry over from one corner to the
        // next.
        for (std::size_t u = first + 1; u < first + edges.useCount(e); ++u) {
            const EdgeUse& b = edges.uses()[u];
            fans.join(cornerAt(a, a.low), cornerAt(b, a.low));
            fans.join(cornerAt(a, a.high), cornerAt(b, a.high));
        }
    }
    // The fan of a vertex's first corner keeps it; the others, met in corner order, each get
    // a copy.
    const std::size_t vertices = polygons.vertexCount();
    std::vector<std::uint32_t> keptFan(vertices, UINT32_MAX);
    std::vector<int> copyOfFan(polygons.corners.size(), -1);
    // Each corner is read before it is rewritten and visited once, so v is always an old number
    // and `keptFan` need not grow. For triangles (0,1,2) and (2,3,4) on five vertices, slot 2
    // keeps vertex 2 and slot 3 gets the copy, 5.
    for (std::size_t c = 0; c < polygons.corners.size(); ++c) {
        const auto v = static_cast<std::size_t>(polygons.corners[c]);
        const std::uint32_t fan = fans.find(static_cast<std::uint32_t>(c));
        if (keptFan[v] == UINT32_MAX) {
            keptFan[v] = fan;
        } else if (keptFan[v] != fan) {
            if (copyOfFan[fan] < 0) {
                copyOfFan[fan] = static_cast<int>(polygons.positions.size());
                polygons.positions.push_back(polygons.positions[v]);
            }
            polygons.corners[c] = copyOfFan[fan];
        }
    }
    return polygons.vertexCount() - vertices;
}

MakeRegularResult makeRegular(RepairPolygons& polygons, Progress& progress) {
    MakeRegularResult result;
    {
        const Progress::Scope weld(progress, 0.0, 0.4);
        // Welding has to come before the cuts: the copies made later lie at equal positions, and a
        // weld at distance 0 would merge them again.
        const WeldResult welded = weldVertices(polygons, 0.0, progress);
        result.weldedVertices = welded.mergedVertices;
        result.droppedFaces = welded.droppedFaces;
    }
    {
        const Progress::Scope degenerate(progress, 0.4, 0.6);
        result.droppedFaces += removeDegenerateFaces(polygons, progress);
    }
    result.droppedVertices = removeUnreferencedVertices(polygons);
    progress.checkCancel();
    // Cutting comes before splitting because it takes shared edges away, which can break the faces
    // around a vertex into several fans.
    result.addedVertices = cutNonManifoldEdges(polygons);
    result.addedVertices += splitNonManifoldVertices(polygons);
    progress.checkCancel();
    OrientResult oriented;
    {
        const Progress::Scope orient(progress, 0.6, 1.0);
        oriented = orientFaces(polygons, progress);
    }
    result.flippedFaces = oriented.flippedFaces;
    // Orienting is not repeated: cutting and splitting only part faces, so no new pair of
    // neighbours arises that could disagree.
    if (!oriented.conflicts.empty()) {
        result.addedVertices += cutSides(polygons, oriented.conflicts);
        result.addedVertices += splitNonManifoldVertices(polygons);
    }
    return result;
}

}  // namespace tessary
