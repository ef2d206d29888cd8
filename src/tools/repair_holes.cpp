/*
 * Finds the holes of a mesh and closes them with new faces on the existing vertices. boundaryLoops
 * takes the sides that only one face uses, turns them round and follows them from vertex to vertex
 * until they close. fillHoles then adds each loop of acceptable length as one polygon, or as the
 * triangles clipEars cuts from it. Loops that cannot be followed clearly, or are too long, stay
 * open and are counted.
 */
#include "tools/repair_holes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "tools/repair_edges.h"

namespace tessary {

namespace {

struct HoleSide {
    int from = 0;
    int to = 0;
};

}  // namespace

std::vector<std::vector<int>> boundaryLoops(const RepairPolygons& polygons, std::size_t* ambiguous) {
    const EdgeUses edges(polygons);
    // The hole's sides, in the order of the face sides they run against.
    std::vector<HoleSide> sides;
    for (std::size_t f = 0; f < polygons.faceCount(); ++f) {
        for (std::size_t k = 0; k < polygons.cornerCount(f); ++k) {
            const std::uint32_t e = edges.edgeOfSide(polygons.starts[f] + k);
            if (e != EdgeUses::kNoEdge && edges.useCount(e) == 1) {
                // A face across the edge would run along it the other way, so the side is turned
                // round. A lone triangle 0, 1, 2 gives the sides 1 to 0, 2 to 1 and 0 to 2, which
                // chain into the loop 1, 0, 2.
                sides.push_back({sideEnd(polygons, f, k), sideStart(polygons, f, k)});
            }
        }
    }
    // The side leaving each vertex; -2 where two leave it.
    std::unordered_map<int, int> leaving;
    leaving.reserve(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const auto [it, added] = leaving.try_emplace(sides[i].from, static_cast<int>(i));
        if (!added) {
            it->second = -2;
        }
    }
    std::vector<std::vector<int>> loops;
    std::vector<std::uint8_t> walked(sides.size(), 0);
    std::size_t unclear = 0;
    for (std::size_t first = 0; first < sides.size(); ++first) {
        if (walked[first] != 0) {
            continue;
        }
        std::vector<int> loop;
        bool closes = false;
        bool clear = true;
        std::size_t i = first;
        while (walked[i] == 0) {
            walked[i] = 1;
            loop.push_back(sides[i].from);
            // Where faces disagree in orientation, a side may end where none leaves.
            const auto found = leaving.find(sides[i].to);
            const int next = found == leaving.end() ? -1 : found->second;
            // The test of `from` matters for the side a walk starts at. Later sides were reached
            // through `leaving`, which names a side only where it is the single one to leave its
            // vertex.
            if (next < 0 || leaving.at(sides[i].from) < 0) {
                clear = false;
                break;
            }
            i = static_cast<std::size_t>(next);
            // Back at `first` the walk stops because that side is marked; running into any other
            // walked side stops it with `closes` false.
            closes = i == first;
        }
        if (closes && clear) {
            loops.push_back(std::move(loop));
        } else {
            ++unclear;
        }
    }
    if (ambiguous != nullptr) {
        *ambiguous = unclear;
    }
    return loops;
}

void clipEars(const RepairPolygons& polygons, std::span<const int> loop, std::vector<int>& triangles,
              const Progress& progress) {
    std::vector<int> left(loop.begin(), loop.end());
    const auto at = [&](int v) { return polygons.positions[static_cast<std::size_t>(v)]; };
    // The loop's normal (its area vector); the ears turn its way.
    const Vector3 o = at(left[0]);
    // Summing around the whole loop gives a usable direction even when the loop is not flat or has
    // reflex corners.
    Vector3 normal;
    for (std::size_t k = 0; k < left.size(); ++k) {
        normal = normal + (at(left[k]) - o).cross(at(left[(k + 1) % left.size()]) - o);
    }
    const auto turn = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        // Positive where the corner at b bends the way the loop turns, zero where it is straight,
        // negative where it is reflex.
        return (b - a).cross(c - b).dot(normal);
    };
    while (left.size() > 3) {
        progress.checkCancel();
        const std::size_t m = left.size();
        // If no corner passes the tests below, corner 0 is clipped, so every round removes one
        // corner and the loop ends. A loop of m corners gives m - 2 triangles.
        std::size_t best = 0;
        double bestShape = -std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < m; ++i) {
            const int ia = left[(i + m - 1) % m];
            const int ib = left[i];
            const int ic = left[(i + 1) % m];
            const Vector3 a = at(ia);
            const Vector3 b = at(ib);
            const Vector3 c = at(ic);
            if (turn(a, b, c) <= 0.0) {
                continue;
            }
            bool holdsAnother = false;
            for (const int w : left) {
                if (w == ia || w == ib || w == ic) {
                    continue;
                }
                const Vector3 p = at(w);
                // A point on the ear's border counts as inside, so an ear whose new side would run
                // through another vertex is refused.
                if (turn(a, b, p) >= 0.0 && turn(b, c, p) >= 0.0 && turn(c, a, p) >= 0.0) {
                    holdsAnother = true;
                    break;
                }
            }
            if (holdsAnother) {
                continue;
            }
            // Area over the squared sides: largest for the equilateral triangle.
            const double sides = (b - a).dot(b - a) + (c - b).dot(c - b) + (a - c).dot(a - c);
            const Vector3 cross = (b - a).cross(c - a);
            // The cross product is twice the area. An equilateral triangle of side 1 scores about
            // 0.87 / 3 = 0.29, a right one with both legs 1 scores 1 / 4 = 0.25, at any scale.
            const double shape = std::sqrt(cross.dot(cross)) / sides;
            // On a tie the earlier corner stays, so the result is fixed by the order of the loop.
            if (shape > bestShape) {
                bestShape = shape;
                best = i;
            }
        }
        triangles.insert(triangles.end(), {left[(best + m - 1) % m], left[best], left[(best + 1) % m]});
        // Only the ear's tip goes; its two neighbours become adjacent along the ear's third side.
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
    triangles.insert(triangles.end(), left.begin(), left.end());
}

FillHolesResult fillHoles(RepairPolygons& polygons, std::size_t maxEdges, HoleFill fill, Progress& progress) {
    FillHolesResult result;
    std::size_t ambiguous = 0;
    // The loops are found once, before any face is added. They hold vertex numbers, and filling
    // adds no vertices.
    const std::vector<std::vector<int>> loops = boundaryLoops(polygons, &ambiguous);
    result.leftOpen = ambiguous;
    progress.beginPhase(0.0, 1.0, loops.size());
    std::vector<int> triangles;
    std::size_t done = 0;
    for (const std::vector<int>& loop : loops) {
        progress.advance(++done);
        // A loop of exactly `maxEdges` sides is still filled. Those refused here add to the
        // unclear walks already in `leftOpen`.
        if (loop.size() < 3 || loop.size() > maxEdges) {
            ++result.leftOpen;
            continue;
        }
        ++result.filledHoles;
        if (fill == HoleFill::Polygon) {
            polygons.addFace(loop);
            ++result.addedFaces;
            continue;
        }
        // clipEars appends, so the triangles of the loop before must be cleared or they would be
        // added again.
        triangles.clear();
        clipEars(polygons, loop, triangles, progress);
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            polygons.addFace(std::span<const int>(triangles.data() + t, 3));
            ++result.addedFaces;
        }
    }
    progress.endPhase();
    return result;
}

}  // namespace tessary
