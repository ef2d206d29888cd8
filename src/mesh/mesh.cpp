/*
 * Keeps a half-edge mesh in parallel arrays, where a record's handle is its index, and grows,
 * measures and shrinks them. Removed records are only marked and counted at first; compact() later
 * closes the gaps and renumbers every link, so handles taken before it may no longer fit.
 * updateGeometry() therefore compacts first, then derives face normals, vertex normals and bounds.
 * The large passes split their index range over threads, each index writing only its own element.
 * Colours are optional, and the arrays that hold them must keep the length of the vertex or face
 * arrays.
 */
#include "mesh/mesh.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

#include "mesh/fresh_pages.h"
#include "mesh/huge_pages.h"
#include "mesh/parallel_for.h"

namespace tessary {

// Vector capacity survives a clear, so refilling to a similar size needs no new allocation. The
// bounds return to a box from -1 to 1, which computeBounds() leaves in place while there are no
// vertices.
void Mesh::clear() {
    positions_.clear();
    vertexNormals_.clear();
    vertexHalfEdge_.clear();
    halfEdges_.clear();
    faceHalfEdge_.clear();
    faceNormals_.clear();
    vertexRemoved_.clear();
    halfEdgeRemoved_.clear();
    faceRemoved_.clear();
    vertexColors_.clear();
    faceColors_.clear();
    removedVertices_ = removedHalfEdges_ = removedFaces_ = 0;
    boundsMin = Vector3(-1.0, -1.0, -1.0);
    boundsMax = Vector3(1.0, 1.0, 1.0);
    positionSum = Vector3();
}

// A large reserve is a fresh allocation that every record is then copied into.
void Mesh::reserve(std::size_t vertices, std::size_t halfEdges, std::size_t faces) {
    reserveFresh(positions_, vertices);
    reserveFresh(vertexNormals_, vertices);
    reserveFresh(vertexHalfEdge_, vertices);
    reserveFresh(halfEdges_, halfEdges);
    reserveFresh(faceHalfEdge_, faces);
    reserveFresh(faceNormals_, faces);
}

// Fresh pages are the cost here, so the arrays grow side by side.
void Mesh::resizeRecords(std::size_t vertices, std::size_t halfEdges, std::size_t faces) {
    if (halfEdges < 65536) {
        positions_.resize(vertices);
        vertexNormals_.resize(vertices);
        vertexHalfEdge_.resize(vertices);
        halfEdges_.resize(halfEdges);
        faceHalfEdge_.resize(faces);
        faceNormals_.resize(faces);
        resizeColors(vertices, faces);
        return;
    }
    // All the room is reserved before any helper starts. The resizes below then fit in the
    // capacity and never reallocate; what they do is write the fresh pages, which is the part
    // worth sharing out.
    reserveLarge(positions_, vertices);
    reserveLarge(vertexNormals_, vertices);
    reserveLarge(vertexHalfEdge_, vertices);
    reserveLarge(halfEdges_, halfEdges);
    reserveLarge(faceHalfEdge_, faces);
    reserveLarge(faceNormals_, faces);
    // An exception that escaped a thread would end the program, so each task stores its own in a
    // slot no other task writes. The array is declared outside the block below, so it outlives the
    // tasks' handles.
    std::exception_ptr failed[4];
    auto guarded = [&failed](int i, auto grow) {
        return [&failed, i, grow] {
            try {
                grow();
            } catch (...) {
                failed[i] = std::current_exception();
            }
        };
    };
    {
        const auto a = startBeside(guarded(0, [&] { positions_.resize(vertices); }));
        const auto b = startBeside(guarded(1, [&] { vertexNormals_.resize(vertices); }));
        const auto c = startBeside(guarded(2, [&] {
            vertexHalfEdge_.resize(vertices);
            faceHalfEdge_.resize(faces);
        }));
        const auto d = startBeside(guarded(3, [&] { faceNormals_.resize(faces); }));
        halfEdges_.resize(halfEdges);
    }
    // Only the first failure in slot order is passed on to the caller.
    for (const std::exception_ptr& e : failed) {
        if (e) {
            std::rethrow_exception(e);
        }
    }
    resizeColors(vertices, faces);
}

void Mesh::resizeColors(std::size_t vertices, std::size_t faces) {
    if (hasVertexColors()) {
        vertexColors_.resize(vertices);
    }
    if (hasFaceColors()) {
        faceColors_.resize(faces);
    }
}

// An empty vector takes the colours away. Otherwise the length must match the stored records, and
// that includes records marked as removed but not yet compacted. The check comes before the move,
// so a refused call leaves the old colours as they were.
void Mesh::setVertexColors(std::vector<Rgba> colors) {
    if (!colors.empty() && colors.size() != positions_.size()) {
        throw std::invalid_argument("one colour per vertex record");
    }
    vertexColors_ = std::move(colors);
}

void Mesh::setFaceColors(std::vector<Rgba> colors) {
    if (!colors.empty() && colors.size() != faceHalfEdge_.size()) {
        throw std::invalid_argument("one colour per face record");
    }
    faceColors_ = std::move(colors);
}

// Each per-vertex array gets one element, which keeps the index valid across all of them. The new
// vertex has no half-edge until the caller sets one.
VertexId Mesh::addVertex(const Vector3& position) {
    positions_.push_back(position);
    vertexNormals_.emplace_back();
    vertexHalfEdge_.emplace_back();
    if (hasVertexColors()) {
        vertexColors_.emplace_back();
    }
    return VertexId(static_cast<std::uint32_t>(positions_.size() - 1));
}

// Twin and next start out as invalid handles; the caller has to link them before anything walks
// over this half-edge.
HalfEdgeId Mesh::addHalfEdge(VertexId origin, FaceId face) {
    halfEdges_.push_back({HalfEdgeId(), HalfEdgeId(), origin, face});
    return HalfEdgeId(static_cast<std::uint32_t>(halfEdges_.size() - 1));
}

// The handle is only stored, not followed, so the half-edge it names may be added afterwards.
FaceId Mesh::addFace(HalfEdgeId first) {
    faceHalfEdge_.push_back(first);
    faceNormals_.emplace_back();
    if (hasFaceColors()) {
        faceColors_.emplace_back();
    }
    return FaceId(static_cast<std::uint32_t>(faceHalfEdge_.size() - 1));
}

// Each corner adds (outgoing edge) x (reversed incoming edge); an edge's end is where the
// next half-edge of the face starts.
Vector3 Mesh::computeFaceNormal(FaceId f) const {
    // For the triangle (0,0,0), (1,0,0), (0,1,0) the corner at (1,0,0) gives (-1,1,0) x (-1,0,0) =
    // (0,0,1). All three corners give the same, and their sum (0,0,3) normalizes to (0,0,1): a
    // loop seen counterclockwise faces the viewer.
    auto edgeVector = [this](HalfEdgeId h) { return position(origin(next(h))) - position(origin(h)); };
    Vector3 normal;
    const HalfEdgeId h0 = halfEdge(f);
    Vector3 e = edgeVector(h0);
    for (HalfEdgeId h = next(h0); h != h0; h = next(h)) {
        const Vector3 p = e * -1.0;
        e = edgeVector(h);
        normal += e.cross(p);
    }
    // The loop starts at the second corner, so the one at h0 is still missing; it pairs the last
    // edge of the face with the first.
    const Vector3 p = e * -1.0;
    e = edgeVector(h0);
    normal += e.cross(p);
    normal.normalize();
    return normal;
}

// This covers every slot of the array, removed ones included, so the mesh should be compacted
// beforehand.
void Mesh::computeFaceNormals() {
    parallelFor(faceNormals_.size(), [this](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            faceNormals_[i] = computeFaceNormal(FaceId(static_cast<std::uint32_t>(i)));
        }
    });
}

// The sequential pass adds every face's normal to its corners, faces newest first, and a
// corner named twice in a face gets it twice. On a manifold mesh a vertex's faces are those
// of its fan, each once, so each vertex can sum its own faces, sorted newest first, with
// exactly the same additions in the same order.
void Mesh::computeVertexNormals(bool manifold) {
    // Without the manifold guarantee, turning around a vertex may reach only one of its fans, so
    // the sums are gathered from the faces instead. That pass stays on one thread because
    // different faces add to the same vertex.
    if (!manifold) {
        std::fill(vertexNormals_.begin(), vertexNormals_.end(), Vector3());
        for (FaceId f : faces()) {
            for (HalfEdgeId h : faceLoop(f)) {
                vertexNormals_[origin(h).index()] += normal(f);
            }
        }
        for (Vector3& n : vertexNormals_) {
            n.normalize();
        }
        return;
    }
    parallelFor(positions_.size(), [this](std::size_t begin, std::size_t end) {
        std::vector<std::uint32_t> fan;
        for (std::size_t i = begin; i < end; ++i) {
            fan.clear();
            for (HalfEdgeId h : halfEdgesAround(VertexId(static_cast<std::uint32_t>(i)))) {
                // A boundary half-edge carries the outside face, which has no entry in
                // faceNormals_.
                if (!isOutside(face(h))) {
                    fan.push_back(face(h).index());
                }
            }
            // Floating-point sums depend on the order of their terms. A fan met as 4, 9, 2 is
            // added as 9, 4, 2, the order in which the sequential pass reaches those faces.
            std::sort(fan.begin(), fan.end(), [](std::uint32_t a, std::uint32_t b) { return a > b; });
            Vector3 sum;
            for (std::uint32_t f : fan) {
                sum += faceNormals_[f];
            }
            sum.normalize();
            vertexNormals_[i] = sum;
        }
    });
}

// Bounds grow from the newest vertex; each axis moves the minimum, or else the maximum.
void Mesh::computeBounds() {
    positionSum = Vector3();
    if (positions_.empty()) {
        return;
    }
    // Both bounds start at a real vertex, so the minimum never exceeds the maximum and no
    // coordinate can lie beyond both; that is why one else-if per axis is enough.
    boundsMin = positions_.back();
    boundsMax = positions_.back();
    for (VertexId v : vertices()) {
        const Vector3& p = position(v);
        if (p.x < boundsMin.x) {
            boundsMin.x = p.x;
        } else if (p.x > boundsMax.x) {
            boundsMax.x = p.x;
        }
        if (p.y < boundsMin.y) {
            boundsMin.y = p.y;
        } else if (p.y > boundsMax.y) {
            boundsMax.y = p.y;
        }
        if (p.z < boundsMin.z) {
            boundsMin.z = p.z;
        } else if (p.z > boundsMax.z) {
            boundsMax.z = p.z;
        }
        positionSum += p;
    }
}

// The order matters: vertex normals are sums of face normals, and the passes index the arrays
// directly, so the gaps must be closed before either.
void Mesh::updateGeometry(bool manifold) {
    compact();
    computeFaceNormals();
    computeVertexNormals(manifold);
    computeBounds();
}

bool Mesh::isBoundary(VertexId v) const {
    for (HalfEdgeId h : halfEdgesAround(v)) {
        if (isBoundary(h)) {
            return true;
        }
    }
    return false;
}

int Mesh::cornerCount(FaceId f) const {
    int n = 0;
    for (HalfEdgeId h : faceLoop(f)) {
        (void)h;
        ++n;
    }
    return n;
}

int Mesh::triangleCount() const {
    int n = 0;
    for (FaceId f : faces()) {
        const HalfEdgeId h = halfEdge(f);
        // Three steps from corner 0 come back to 0 on a triangle but stop at corner 3 on a quad,
        // so larger faces need not be walked to the end.
        if (next(next(next(h))) == h) {
            ++n;
        }
    }
    return n;
}

namespace {

// New numbers for the records that stay (none for the removed), in their old order.
std::vector<std::uint32_t> renumbering(std::size_t count, const std::vector<std::uint8_t>& removed) {
    std::vector<std::uint32_t> to(count, RecordId<void>::kNone);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The marks may be shorter than the record array; records past their end count as kept.
        // Marks 0, 1, 0, 0 give the new numbers 0, none, 1, 2.
        if (i >= removed.size() || removed[i] == 0) {
            to[i] = next++;
        }
    }
    return to;
}

// A link to a removed record becomes an invalid handle, while a handle that was already invalid
// stays as it is.
template <typename Id>
Id renumbered(Id id, const std::vector<std::uint32_t>& to) {
    return id.valid() && id.index() < to.size() ? Id(to[id.index()]) : id;
}

// Moves the kept elements down over the removed ones.
template <typename T>
void keep(std::vector<T>& values, const std::vector<std::uint32_t>& to) {
    // A new number is never above the old one, so going upwards never overwrites an element that
    // is still to be read. With the map 0, none, 1, 2 the values a, b, c, d become a, c, d.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (to[i] != RecordId<void>::kNone) {
            values[to[i]] = values[i];
        }
    }
    std::size_t kept = 0;
    for (std::uint32_t t : to) {
        kept += t != RecordId<void>::kNone ? 1 : 0;
    }
    values.resize(kept);
}

}  // namespace

void Mesh::compact() {
    if (removedVertices_ + removedHalfEdges_ + removedFaces_ == 0) {
        return;
    }
    // All three maps are built before anything moves, because they rely on the old sizes and the
    // marks are indexed by old numbers.
    const auto vertexTo = renumbering(positions_.size(), vertexRemoved_);
    const auto halfEdgeTo = renumbering(halfEdges_.size(), halfEdgeRemoved_);
    const auto faceTo = renumbering(faceHalfEdge_.size(), faceRemoved_);
    for (HalfEdgeRecord& r : halfEdges_) {
        r.twin = renumbered(r.twin, halfEdgeTo);
        r.next = renumbered(r.next, halfEdgeTo);
        r.origin = renumbered(r.origin, vertexTo);
        // The outside face is a reserved handle and not a record, so it must not be looked up in
        // the map.
        r.face = isOutside(r.face) ? r.face : renumbered(r.face, faceTo);
    }
    for (HalfEdgeId& h : vertexHalfEdge_) {
        h = renumbered(h, halfEdgeTo);
    }
    for (HalfEdgeId& h : faceHalfEdge_) {
        h = renumbered(h, halfEdgeTo);
    }
    keep(positions_, vertexTo);
    keep(vertexNormals_, vertexTo);
    keep(vertexHalfEdge_, vertexTo);
    keep(halfEdges_, halfEdgeTo);
    keep(faceHalfEdge_, faceTo);
    keep(faceNormals_, faceTo);
    if (hasVertexColors()) {
        keep(vertexColors_, vertexTo);
    }
    if (hasFaceColors()) {
        keep(faceColors_, faceTo);
    }
    vertexRemoved_.clear();
    halfEdgeRemoved_.clear();
    faceRemoved_.clear();
    removedVertices_ = removedHalfEdges_ = removedFaces_ = 0;
}

namespace {

// values.erase(begin, begin + n) on all cores: the rest moves down in rounds of n values,
// so that a round writes only what the round before has read, and each round's values are
// moved side by side. A drop too small for that is one plain move.
template <typename T>
void dropFrontInRounds(std::vector<T>& values, std::size_t n) {
    constexpr std::size_t kMinRound = 65536;
    // n must not exceed the size, or this unsigned difference wraps.
    const std::size_t kept = values.size() - n;
    if (n < kMinRound) {
        values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
        return;
    }
    T* data = values.data();
    // Dropping 70000 of 200000 values keeps 130000. The first round copies 70000..140000 to
    // 0..70000, the second copies 140000..200000 to 70000..130000. A round is at most n long, so
    // its source and target never overlap and its threads can copy in any order.
    for (std::size_t at = 0; at < kept; at += n) {
        const std::size_t round = std::min(n, kept - at);
        parallelFor(round, [data, n, at](std::size_t begin, std::size_t end) {
            std::copy(data + n + at + begin, data + n + at + end, data + at + begin);
        });
    }
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(kept), values.end());
}

}  // namespace

void Mesh::dropOldest(std::size_t vertices, std::size_t faces) {
    // The quick path below shifts the numbers without moving the removal marks, so pending
    // removals take the general way: mark the oldest records too, then compact once.
    if (removedVertices_ + removedHalfEdges_ + removedFaces_ != 0) {
        for (std::size_t i = 0; i < vertices; ++i) {
            removeVertex(VertexId(static_cast<std::uint32_t>(i)));
        }
        for (std::size_t i = 0; i < faces; ++i) {
            removeFace(FaceId(static_cast<std::uint32_t>(i)));
        }
        compact();
        return;
    }
    // Half-edges keep their own numbers here, so twin, next and the half-edge handles of vertices
    // and faces stay valid; only origin and face shift. With 100 vertices dropped, origin 250
    // becomes 150. No half-edge may still name a dropped vertex or face, since the unsigned
    // subtraction would wrap.
    const auto dv = static_cast<std::uint32_t>(vertices);
    const auto df = static_cast<std::uint32_t>(faces);
    parallelFor(halfEdges_.size(), [this, dv, df](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            HalfEdgeRecord& r = halfEdges_[i];
            // Invalid handles and the outside face are special values, and subtracting from them
            // would turn them into ordinary-looking indices.
            if (r.origin.valid()) {
                r.origin = VertexId(r.origin.index() - dv);
            }
            if (r.face.valid() && !isOutside(r.face)) {
                r.face = FaceId(r.face.index() - df);
            }
        }
    });
    auto dropFront = [](auto& values, std::size_t n) { dropFrontInRounds(values, n); };
    dropFront(positions_, vertices);
    dropFront(vertexNormals_, vertices);
    dropFront(vertexHalfEdge_, vertices);
    dropFront(faceHalfEdge_, faces);
    dropFront(faceNormals_, faces);
    if (hasVertexColors()) {
        dropFront(vertexColors_, vertices);
    }
    if (hasFaceColors()) {
        dropFront(faceColors_, faces);
    }
}

// Counts capacity rather than size, so room reserved ahead or kept after clear() is included.
std::size_t Mesh::memoryBytes() const {
    return positions_.capacity() * sizeof(Vector3) + vertexNormals_.capacity() * sizeof(Vector3) +
           vertexHalfEdge_.capacity() * sizeof(HalfEdgeId) + halfEdges_.capacity() * sizeof(HalfEdgeRecord) +
           faceHalfEdge_.capacity() * sizeof(HalfEdgeId) + faceNormals_.capacity() * sizeof(Vector3) +
           (vertexColors_.capacity() + faceColors_.capacity()) * sizeof(Rgba);
}

}  // namespace tessary
