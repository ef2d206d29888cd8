#include "tools/repair_orient.h"

#include <deque>

#include "tools/repair_edges.h"

namespace tessary {

namespace {

// Six times the volume the piece's faces enclose, from their fans, taken about one of its
// vertices so that the sum does not depend on where the piece lies.
double pieceVolume(const RepairPolygons& p, const std::vector<std::uint32_t>& faces,
                   const std::vector<std::uint8_t>& flip) {
    const Vector3 o = p.positions[static_cast<std::size_t>(p.face(faces.front())[0])];
    double volume = 0.0;
    for (const std::uint32_t f : faces) {
        const auto c = p.face(f);
        const auto at = [&](std::size_t k) { return p.positions[static_cast<std::size_t>(c[k])] - o; };
        double faceVolume = 0.0;
        for (std::size_t k = 1; k + 1 < c.size(); ++k) {
            faceVolume += at(0).dot(at(k).cross(at(k + 1)));
        }
        volume += flip[f] != 0 ? -faceVolume : faceVolume;
    }
    return volume;
}

}  // namespace

OrientResult orientFaces(RepairPolygons& polygons, Progress& progress) {
    OrientResult result;
    const std::size_t faces = polygons.faceCount();
    const EdgeUses edges(polygons);
    std::vector<std::uint8_t> flip(faces, 0);
    std::vector<std::uint8_t> reached(faces, 0);
    std::deque<std::uint32_t> queue;
    std::vector<std::uint32_t> piece;
    progress.beginPhase(0.0, 1.0, faces);
    std::size_t done = 0;
    for (std::size_t seed = 0; seed < faces; ++seed) {
        if (reached[seed] != 0) {
            continue;
        }
        piece.clear();
        bool closed = true;
        reached[seed] = 1;
        queue.push_back(static_cast<std::uint32_t>(seed));
        while (!queue.empty()) {
            const std::uint32_t f = queue.front();
            queue.pop_front();
            piece.push_back(f);
            progress.advance(++done);
            const std::size_t n = polygons.cornerCount(f);
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint32_t e = edges.edgeOfSide(polygons.starts[f] + k);
                if (e == EdgeUses::kNoEdge || !edges.isManifold(e)) {
                    closed = false;
                    continue;
                }
                const EdgeUse& a = edges.uses()[edges.edgeStart(e)];
                const EdgeUse& other = a.face == f ? edges.uses()[edges.edgeStart(e) + 1] : a;
                const std::uint32_t g = other.face;
                // Both faces as they stand run the edge the same way: g must turn unless f has.
                const bool sameWay = sideStart(polygons, f, k) == sideStart(polygons, g, other.corner);
                const std::uint8_t wanted = static_cast<std::uint8_t>(flip[f] ^ (sameWay ? 1 : 0));
                if (reached[g] == 0) {
                    reached[g] = 1;
                    flip[g] = wanted;
                    queue.push_back(g);
                } else if (flip[g] != wanted && f < g) {
                    // Seen from both faces; counted once, on the later one.
                    result.conflicts.push_back({g, other.corner});
                    closed = false;
                } else if (flip[g] != wanted) {
                    closed = false;
                }
            }
        }
        if (closed && pieceVolume(polygons, piece, flip) < 0.0) {
            for (const std::uint32_t f : piece) {
                flip[f] ^= 1;
            }
        }
    }
    progress.endPhase();
    for (std::size_t f = 0; f < faces; ++f) {
        if (flip[f] != 0) {
            reverseFace(polygons, f);
            ++result.flippedFaces;
        }
    }
    // A conflict names a side of the face as it was; after the face turned, that side starts
    // at the corner that now ends it.
    for (OrientConflict& c : result.conflicts) {
        if (flip[c.face] != 0) {
            const auto n = static_cast<std::uint32_t>(polygons.cornerCount(c.face));
            c.corner = (n - c.corner - 1) % n;
        }
    }
    return result;
}

}  // namespace tessary
