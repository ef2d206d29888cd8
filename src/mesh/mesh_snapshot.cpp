/*
 * Turns a mesh into a smaller packed form and back with the same bits. Values that can be derived
 * again, the half-edges' faces and both kinds of normals, are left out once a trial computation
 * has shown that it gives the very bits held. Packing compacts a copy first when records are
 * marked removed, then tests each derivable array and stores it only if its test fails. Unpacking
 * restores links, then half-edge faces, then face normals, then vertex normals, because each step
 * reads what the earlier ones filled in.
 */
#include "mesh/mesh_snapshot.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "mesh/huge_pages.h"
#include "mesh/parallel_for.h"

namespace tessary {

namespace {

// Compares bytes instead of values: 0.0 and -0.0 count as different, and a NaN equals one with the
// same bits. A plain == would let a sign of zero get lost in the round trip.
bool sameBits(const Vector3& a, const Vector3& b) {
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

// Whether `test` holds for every index below `count`, asked on all cores.
template <typename Test>
bool holdsForAll(std::size_t count, Test test) {
    std::atomic<bool> holds{true};
    // Once one index fails, the other threads stop at their next check, so after a false result
    // some indexes were never tested. A test with side effects, as in facesFollowFromLoops, has
    // complete ones only when the answer is true.
    parallelFor(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end && holds.load(std::memory_order_relaxed); ++i) {
            if (!test(i)) {
                holds.store(false, std::memory_order_relaxed);
            }
        }
    });
    return holds.load();
}

// True for an empty array; false as soon as one component is -0.0, since its sign bit is set.
bool allZeroBits(const std::vector<Vector3>& values) {
    return holdsForAll(values.size(), [&](std::size_t i) { return sameBits(values[i], Vector3()); });
}

// A copy in room reserved as for any large array (fresh pages are most of what a copy costs).
template <typename T>
void copyLarge(const std::vector<T>& from, std::vector<T>& to) {
    // Emptied before the reserve, so that growing the room has no old elements to move.
    to.clear();
    reserveLarge(to, from.size());
    to.assign(from.begin(), from.end());
}

// Elements already there keep their values and only the added ones are default, so a caller that
// needs defaults throughout must start from an empty array.
template <typename T>
void resizeLarge(std::vector<T>& values, std::size_t count) {
    reserveLarge(values, count);
    values.resize(count);
}

// Counts the room held and not just the elements in use. The sizeof does not evaluate v[0], so an
// empty vector is fine.
std::uint64_t vectorBytes(const auto& v) {
    return v.capacity() * sizeof(v[0]);
}

}  // namespace

// Reads and refills the mesh's arrays; a friend of Mesh. Every pass runs on all cores, each
// value computed by one thread from values no thread writes, so the results do not depend on
// the split; the bar moves and a cancel is looked for between passes.
struct MeshArrays {
    using Record = Mesh::HalfEdgeRecord;

    // The passes below go over the arrays by plain index and would take a removed record for a
    // live one, so packMesh asks this first.
    static bool hasRemoved(const Mesh& m) { return m.removedVertices_ + m.removedHalfEdges_ + m.removedFaces_ != 0; }

    // computeFaceNormals()' values.
    static void faceNormalsComputed(const Mesh& m, std::vector<Vector3>& normals) {
        resizeLarge(normals, m.faceHalfEdge_.size());
        parallelFor(normals.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                normals[i] = m.computeFaceNormal(FaceId(static_cast<std::uint32_t>(i)));
            }
        });
    }

    // The size check comes first because the test indexes the stored normals by face number; a
    // different length simply means they are not the computed ones.
    static bool faceNormalsAreComputed(const Mesh& m) {
        return m.faceNormals_.size() == m.faceHalfEdge_.size() &&
               holdsForAll(m.faceHalfEdge_.size(), [&](std::size_t i) {
                   return sameBits(m.computeFaceNormal(FaceId(static_cast<std::uint32_t>(i))), m.faceNormals_[i]);
               });
    }

    // computeVertexNormals(false)'s values: every face's normal added to its corners, faces
    // newest first, so that a vertex sums its faces newest first (twice a face that names it
    // twice). `loopsNameFaces`: every face loop names its face (facesFollowFromLoops).
    static void vertexNormalsComputed(const Mesh& m, bool loopsNameFaces, std::vector<Vector3>& normals) {
        resizeLarge(normals, m.positions_.size());
        // Each vertex writes only its own element, so the threads in sumFans need no lock here.
        if (loopsNameFaces && sumFans(m, [&](std::size_t i, const Vector3& sum) { normals[i] = sum; })) {
            return;
        }
        // sumFans may have written some sums before it gave up, so everything is reset before the
        // additions start over. This path stays on one thread because faces share vertices, and
        // floating-point sums depend on the order of their terms.
        std::fill(normals.begin(), normals.end(), Vector3());
        for (FaceId f : m.faces()) {
            for (HalfEdgeId h : m.faceLoop(f)) {
                normals[m.origin(h).index()] += m.normal(f);
            }
        }
        for (Vector3& n : normals) {
            n.normalize();
        }
    }

    static bool vertexNormalsAreComputed(const Mesh& m, bool loopsNameFaces) {
        if (m.vertexNormals_.size() != m.positions_.size()) {
            return false;
        }
        // Means something only if sumFans returns true. When it returns false, some vertices were
        // never compared or had an incomplete fan, so the answer is dropped and worked out again
        // below.
        std::atomic<bool> same{true};
        if (loopsNameFaces && sumFans(m, [&](std::size_t i, const Vector3& sum) {
                if (!sameBits(sum, m.vertexNormals_[i])) {
                    same.store(false, std::memory_order_relaxed);
                }
            })) {
            return same.load();
        }
        std::vector<Vector3> computed;
        // Passing false goes straight to the face-by-face sums, as the fans have just proved
        // unusable or were ruled out by the caller.
        vertexNormalsComputed(m, false, computed);
        return std::memcmp(computed.data(), m.vertexNormals_.data(), computed.size() * sizeof(Vector3)) == 0;
    }

    // The same sums on all cores: each vertex adds the faces of its own fan, sorted newest
    // first, which makes the same additions in the same order wherever the fan holds exactly
    // the corners that name the vertex; take(vertex, sum) gets each. False where some fan
    // does not (a vertex where two fans meet), after some of the calls.
    template <typename Take>
    static bool sumFans(const Mesh& m, Take take) {
        // How many face corners name each vertex, counted from the face loops and so independent
        // of the fan walk that is checked against it. The loops must be known to close, which is
        // why callers ask for sumFans only when loopsNameFaces holds.
        std::vector<std::uint32_t> corners(m.positions_.size(), 0);
        parallelFor(m.faceHalfEdge_.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                for (HalfEdgeId h : m.faceLoop(FaceId(static_cast<std::uint32_t>(i)))) {
                    // Faces handled by different threads can share a vertex, so the increment has
                    // to be atomic.
                    std::atomic_ref<std::uint32_t>(corners[m.origin(h).index()])
                        .fetch_add(1, std::memory_order_relaxed);
                }
            }
        });
        std::atomic<bool> usable{true};
        parallelFor(corners.size(), [&](std::size_t begin, std::size_t end) {
            std::vector<std::uint32_t> fan;
            for (std::size_t i = begin; i < end && usable.load(std::memory_order_relaxed); ++i) {
                const VertexId v(static_cast<std::uint32_t>(i));
                // A fan turns past each of its corners and at most once more per gap between them.
                const std::size_t most = 2 * std::size_t{corners[i]} + 2;
                // The step limit ends a walk that never comes back to its start. With 6 corners,
                // most is 14: a full ring takes 6 steps, and a fan with one gap takes 7.
                std::size_t steps = 0;
                bool whole = true;
                fan.clear();
                for (HalfEdgeId h : m.halfEdgesAround(v)) {
                    // A half-edge that starts at another vertex means the links do not form a fan
                    // around v, so its faces must not be summed.
                    if (++steps > most || m.origin(h) != v) {
                        whole = false;
                        break;
                    }
                    if (!Mesh::isOutside(m.face(h))) {
                        fan.push_back(m.face(h).index());
                    }
                }
                // With two fans of 3 and 2 faces meeting at v, corners[i] is 5 but the walk finds
                // only 3 faces. Summing those would give a wrong normal, so the whole attempt is
                // abandoned.
                if (!whole || fan.size() != corners[i]) {
                    usable.store(false, std::memory_order_relaxed);
                    break;
                }
                // A higher index is a newer face, so the order matches the face-by-face sums:
                // faces 4, 9, 7 are added as 9, 7, 4. A face that names v twice is in the list
                // twice and is added twice.
                std::sort(fan.begin(), fan.end(), [](std::uint32_t a, std::uint32_t b) { return a > b; });
                Vector3 sum;
                for (std::uint32_t f : fan) {
                    sum += m.faceNormals_[f];
                }
                sum.normalize();
                take(i, sum);
            }
        });
        return usable.load();
    }

    // Whether every face's loop names that face and every other half-edge the outside.
    static bool facesFollowFromLoops(const Mesh& m) {
        const std::size_t halfEdges = m.halfEdges_.size();
        // One byte per half-edge, set when a loop passes it. The exchange below returns the old
        // value, so of two loops that share a half-edge, the later one sees 1 and fails, whichever
        // threads they run on.
        std::vector<std::uint8_t> inLoop(halfEdges, 0);
        const bool loopsApart = holdsForAll(m.faceHalfEdge_.size(), [&](std::size_t i) {
            const FaceId f(static_cast<std::uint32_t>(i));
            std::size_t steps = 0;
            for (HalfEdgeId h : m.faceLoop(f)) {
                // A half-edge met twice, by this loop or another, ends the search: a loop that
                // never closes meets one of its own again.
                if (!h.valid() || h.index() >= halfEdges || m.face(h) != f || ++steps > halfEdges ||
                    std::atomic_ref<std::uint8_t>(inLoop[h.index()]).exchange(1, std::memory_order_relaxed) != 0) {
                    return false;
                }
            }
            return true;
        });
        // Reached only if all loops passed, when the marks are complete. Unpacking gives the
        // outside to whatever no loop reaches, so a half-edge off the loops that names a real face
        // forces the faces to be stored.
        return loopsApart && holdsForAll(halfEdges, [&](std::size_t i) {
                   return inLoop[i] != 0 || m.halfEdges_[i].face == Mesh::kOutside;
               });
    }

    // Expects a mesh without removed records. The order of the passes matters: whether half-edge
    // faces are stored decides the stride of the links and whether the vertex normals may be
    // checked by fans.
    static PackedMesh pack(const Mesh& m, Progress& progress) {
        PackedMesh p;
        progress.beginPhase(0.0, 0.05, 1);
        copyLarge(m.positions_, p.positions);
        resizeLarge(p.vertexHalfEdges, m.vertexHalfEdge_.size());
        std::transform(m.vertexHalfEdge_.begin(), m.vertexHalfEdge_.end(), p.vertexHalfEdges.begin(),
                       [](HalfEdgeId h) { return h.index(); });
        resizeLarge(p.faceHalfEdges, m.faceHalfEdge_.size());
        std::transform(m.faceHalfEdge_.begin(), m.faceHalfEdge_.end(), p.faceHalfEdges.begin(),
                       [](HalfEdgeId h) { return h.index(); });
        progress.endPhase();
        progress.beginPhase(0.05, 0.25, 1);
        p.halfEdgeFaces = !facesFollowFromLoops(m);
        progress.endPhase();
        progress.beginPhase(0.25, 0.4, 1);
        // Three or four 32-bit numbers per half-edge: 1000 half-edges take 12000 bytes without
        // faces and 16000 with them.
        const std::size_t stride = p.halfEdgeFaces ? 4 : 3;
        resizeLarge(p.halfEdgeLinks, m.halfEdges_.size() * stride);
        parallelFor(m.halfEdges_.size(), [&](std::size_t begin, std::size_t end) {
            // Each thread finds its own start in the flat array; with a stride of 3, half-edge
            // 1000 begins at entry 3000.
            std::uint32_t* links = p.halfEdgeLinks.data() + begin * stride;
            for (std::size_t i = begin; i < end; ++i) {
                const Record& r = m.halfEdges_[i];
                links[0] = r.twin.index();
                links[1] = r.next.index();
                links[2] = r.origin.index();
                if (p.halfEdgeFaces) {
                    links[3] = r.face.index();
                }
                links += stride;
            }
        });
        progress.endPhase();
        progress.beginPhase(0.4, 0.7, 1);
        // Zero is tested before Computed because it is the cheaper test and needs no geometry on
        // unpacking.
        if (allZeroBits(m.faceNormals_)) {
            p.faceNormalState = PackedMesh::Normals::Zero;
        } else if (faceNormalsAreComputed(m)) {
            p.faceNormalState = PackedMesh::Normals::Computed;
        } else {
            // No state is set here, and unpack reads this copy only under Stored, so Stored has to
            // be the state a new PackedMesh starts with.
            copyLarge(m.faceNormals_, p.faceNormals);
        }
        progress.endPhase();
        progress.beginPhase(0.7, 1.0, 1);
        if (allZeroBits(m.vertexNormals_)) {
            // The check sums the mesh's face normals as they are held, whether or not those are
            // the computed ones. Unpacking restores the same bits first, so the sums come out
            // equal there too.
            p.vertexNormalState = PackedMesh::Normals::Zero;
        } else if (vertexNormalsAreComputed(m, !p.halfEdgeFaces)) {
            p.vertexNormalState = PackedMesh::Normals::Computed;
        } else {
            copyLarge(m.vertexNormals_, p.vertexNormals);
        }
        p.boundsMin = m.boundsMin;
        p.boundsMax = m.boundsMax;
        p.positionSum = m.positionSum;
        p.vertexColors = m.vertexColors_;
        p.faceColors = m.faceColors_;
        progress.endPhase();
        return p;
    }

    static void unpack(const PackedMesh& p, Mesh& m, Progress& progress) {
        progress.beginPhase(0.0, 0.05, 1);
        m.clear();
        copyLarge(p.positions, m.positions_);
        resizeLarge(m.vertexHalfEdge_, p.vertexHalfEdges.size());
        std::transform(p.vertexHalfEdges.begin(), p.vertexHalfEdges.end(), m.vertexHalfEdge_.begin(),
                       [](std::uint32_t i) { return HalfEdgeId(i); });
        resizeLarge(m.faceHalfEdge_, p.faceHalfEdges.size());
        std::transform(p.faceHalfEdges.begin(), p.faceHalfEdges.end(), m.faceHalfEdge_.begin(),
                       [](std::uint32_t i) { return HalfEdgeId(i); });
        const std::size_t stride = p.halfEdgeFaces ? 4 : 3;
        // Must use the stride chosen in packing: 36 links are 12 half-edges at a stride of 3, but
        // 9 at 4.
        resizeLarge(m.halfEdges_, p.halfEdgeLinks.size() / stride);
        progress.endPhase();
        progress.beginPhase(0.05, 0.3, 1);
        parallelFor(m.halfEdges_.size(), [&](std::size_t begin, std::size_t end) {
            const std::uint32_t* links = p.halfEdgeLinks.data() + begin * stride;
            for (std::size_t i = begin; i < end; ++i) {
                Record& r = m.halfEdges_[i];
                r.twin = HalfEdgeId(links[0]);
                r.next = HalfEdgeId(links[1]);
                r.origin = VertexId(links[2]);
                // Without stored faces everything starts as outside, and the loop pass below then
                // names the face of each half-edge it reaches. What it does not reach is rightly
                // left outside, as packing checked.
                r.face = p.halfEdgeFaces ? FaceId(links[3]) : Mesh::kOutside;
                links += stride;
            }
        });
        progress.endPhase();
        progress.beginPhase(0.3, 0.4, 1);
        if (!p.halfEdgeFaces) {
            // Packing found the loops apart, each half-edge in one loop at most.
            parallelFor(m.faceHalfEdge_.size(), [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                    const FaceId f(static_cast<std::uint32_t>(i));
                    // Walks the links restored by the previous pass, so the two cannot be merged
                    // into one.
                    for (HalfEdgeId h : m.faceLoop(f)) {
                        m.halfEdges_[h.index()].face = f;
                    }
                }
            });
        }
        progress.endPhase();
        progress.beginPhase(0.4, 0.7, 1);
        if (p.faceNormalState == PackedMesh::Normals::Stored) {
            copyLarge(p.faceNormals, m.faceNormals_);
        } else if (p.faceNormalState == PackedMesh::Normals::Computed) {
            faceNormalsComputed(m, m.faceNormals_);
        } else {
            // Zero normals come from the resize alone, which relies on m.clear() having left this
            // array empty.
            resizeLarge(m.faceNormals_, m.faceHalfEdge_.size());
        }
        progress.endPhase();
        progress.beginPhase(0.7, 1.0, 1);
        if (p.vertexNormalState == PackedMesh::Normals::Stored) {
            copyLarge(p.vertexNormals, m.vertexNormals_);
        } else if (p.vertexNormalState == PackedMesh::Normals::Computed) {
            // Reads m.faceNormals_, so it has to follow the pass that restores them. The flag is
            // the one packing used for its check.
            vertexNormalsComputed(m, !p.halfEdgeFaces, m.vertexNormals_);
        } else {
            resizeLarge(m.vertexNormals_, m.positions_.size());
        }
        m.boundsMin = p.boundsMin;
        m.boundsMax = p.boundsMax;
        m.positionSum = p.positionSum;
        m.vertexColors_ = p.vertexColors;
        m.faceColors_ = p.faceColors;
        progress.endPhase();
    }
};

std::uint64_t PackedMesh::byteSize() const {
    return sizeof(PackedMesh) + vectorBytes(positions) + vectorBytes(vertexHalfEdges) + vectorBytes(halfEdgeLinks) +
           vectorBytes(faceHalfEdges) + vectorBytes(vertexNormals) + vectorBytes(faceNormals) +
           vectorBytes(vertexColors) + vectorBytes(faceColors);
}

// An estimate from counts alone, with nothing left out: position and normal per vertex, four links
// per half-edge and a normal per face, plus one index for each vertex and face. Colors and spare
// capacity are not counted, so byteSize can still be larger when a mesh has them.
std::uint64_t packedMeshBytes(std::uint64_t vertices, std::uint64_t halfEdges, std::uint64_t faces) {
    return sizeof(PackedMesh) + vertices * (2 * sizeof(Vector3) + sizeof(std::uint32_t)) +
           halfEdges * 4 * sizeof(std::uint32_t) + faces * (sizeof(Vector3) + sizeof(std::uint32_t));
}

PackedMesh packMesh(const Mesh& mesh, Progress& progress) {
    if (!MeshArrays::hasRemoved(mesh)) {
        return MeshArrays::pack(mesh, progress);
    }
    // The caller's mesh is const, so the removed records are dropped from a copy, which costs a
    // second mesh in memory while packing runs. The packed form then describes the compacted mesh.
    Mesh compacted(mesh);
    compacted.compact();
    return MeshArrays::pack(compacted, progress);
}

void unpackMesh(const PackedMesh& packed, Mesh& mesh, Progress& progress) {
    try {
        MeshArrays::unpack(packed, mesh, progress);
    } catch (...) {
        // An exception can leave the arrays half filled and out of step with each other, so the
        // mesh is made empty before it goes on to the caller. The packed form is only read and can
        // be unpacked again.
        mesh = Mesh();
        throw;
    }
}

}  // namespace tessary
