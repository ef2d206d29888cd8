#include "mesh/mesh_snapshot.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tessary {

namespace {

bool sameBits(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)) == 0);
}

bool allZeroBits(const std::vector<Vector3>& values) {
    const Vector3 zero;
    return std::all_of(values.begin(), values.end(),
                       [&](const Vector3& v) { return std::memcmp(&v, &zero, sizeof(Vector3)) == 0; });
}

std::uint64_t vectorBytes(const auto& v) {
    return v.capacity() * sizeof(v[0]);
}

}  // namespace

// Reads and refills the mesh's arrays; a friend of Mesh.
struct MeshArrays {
    using Record = Mesh::HalfEdgeRecord;

    static bool hasRemoved(const Mesh& m) { return m.removedVertices_ + m.removedHalfEdges_ + m.removedFaces_ != 0; }

    static std::vector<Vector3> faceNormalsComputed(const Mesh& m, Progress& progress) {
        std::vector<Vector3> normals(m.faceHalfEdge_.size());
        for (std::size_t i = 0; i < normals.size(); ++i) {
            normals[i] = m.computeFaceNormal(FaceId(static_cast<std::uint32_t>(i)));
            progress.advance(i);
        }
        return normals;
    }

    // computeVertexNormals(false): every face's normal added to its corners, faces newest first.
    static std::vector<Vector3> vertexNormalsComputed(const Mesh& m, Progress& progress) {
        std::vector<Vector3> normals(m.positions_.size());
        std::uint64_t done = 0;
        for (FaceId f : m.faces()) {
            for (HalfEdgeId h : m.faceLoop(f)) {
                normals[m.origin(h).index()] += m.normal(f);
            }
            progress.advance(++done);
        }
        for (Vector3& n : normals) {
            n.normalize();
        }
        return normals;
    }

    // Whether every face's loop names that face and every other half-edge the outside.
    static bool facesFollowFromLoops(const Mesh& m, Progress& progress) {
        std::vector<std::uint8_t> inLoop(m.halfEdges_.size(), 0);
        std::size_t visited = 0;
        for (std::size_t i = 0; i < m.faceHalfEdge_.size(); ++i) {
            progress.advance(i);
            const FaceId f(static_cast<std::uint32_t>(i));
            for (HalfEdgeId h : m.faceLoop(f)) {
                if (!h.valid() || h.index() >= inLoop.size() || inLoop[h.index()] != 0 || m.face(h) != f ||
                    ++visited > inLoop.size()) {
                    return false;
                }
                inLoop[h.index()] = 1;
            }
        }
        for (std::size_t i = 0; i < inLoop.size(); ++i) {
            if (inLoop[i] == 0 && m.halfEdges_[i].face != Mesh::kOutside) {
                return false;
            }
        }
        return true;
    }

    static PackedMesh pack(const Mesh& m, Progress& progress) {
        const auto faces = static_cast<std::uint64_t>(m.faceHalfEdge_.size());
        PackedMesh p;
        progress.beginPhase(0.0, 0.05, 1);
        p.positions = m.positions_;
        p.vertexHalfEdges.resize(m.vertexHalfEdge_.size());
        std::transform(m.vertexHalfEdge_.begin(), m.vertexHalfEdge_.end(), p.vertexHalfEdges.begin(),
                       [](HalfEdgeId h) { return h.index(); });
        p.faceHalfEdges.resize(m.faceHalfEdge_.size());
        std::transform(m.faceHalfEdge_.begin(), m.faceHalfEdge_.end(), p.faceHalfEdges.begin(),
                       [](HalfEdgeId h) { return h.index(); });
        progress.endPhase();
        progress.beginPhase(0.05, 0.25, faces);
        p.halfEdgeFaces = !facesFollowFromLoops(m, progress);
        progress.endPhase();
        progress.beginPhase(0.25, 0.4, m.halfEdges_.size());
        std::uint64_t done = 0;
        const std::size_t stride = p.halfEdgeFaces ? 4 : 3;
        p.halfEdgeLinks.resize(m.halfEdges_.size() * stride);
        std::uint32_t* links = p.halfEdgeLinks.data();
        for (const Record& r : m.halfEdges_) {
            links[0] = r.twin.index();
            links[1] = r.next.index();
            links[2] = r.origin.index();
            if (p.halfEdgeFaces) {
                links[3] = r.face.index();
            }
            links += stride;
            progress.advance(++done);
        }
        progress.endPhase();
        progress.beginPhase(0.4, 0.7, faces);
        if (allZeroBits(m.faceNormals_)) {
            p.faceNormalState = PackedMesh::Normals::Zero;
        } else if (sameBits(faceNormalsComputed(m, progress), m.faceNormals_)) {
            p.faceNormalState = PackedMesh::Normals::Computed;
        } else {
            p.faceNormals = m.faceNormals_;
        }
        progress.endPhase();
        progress.beginPhase(0.7, 1.0, faces);
        if (allZeroBits(m.vertexNormals_)) {
            p.vertexNormalState = PackedMesh::Normals::Zero;
        } else if (sameBits(vertexNormalsComputed(m, progress), m.vertexNormals_)) {
            p.vertexNormalState = PackedMesh::Normals::Computed;
        } else {
            p.vertexNormals = m.vertexNormals_;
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
        const auto faces = static_cast<std::uint64_t>(p.faceHalfEdges.size());
        progress.beginPhase(0.0, 0.05, 1);
        m.clear();
        m.positions_ = p.positions;
        m.vertexHalfEdge_.resize(p.vertexHalfEdges.size());
        std::transform(p.vertexHalfEdges.begin(), p.vertexHalfEdges.end(), m.vertexHalfEdge_.begin(),
                       [](std::uint32_t i) { return HalfEdgeId(i); });
        m.faceHalfEdge_.resize(p.faceHalfEdges.size());
        std::transform(p.faceHalfEdges.begin(), p.faceHalfEdges.end(), m.faceHalfEdge_.begin(),
                       [](std::uint32_t i) { return HalfEdgeId(i); });
        const std::size_t stride = p.halfEdgeFaces ? 4 : 3;
        m.halfEdges_.resize(p.halfEdgeLinks.size() / stride);
        progress.endPhase();
        progress.beginPhase(0.05, 0.3, m.halfEdges_.size());
        std::uint64_t done = 0;
        const std::uint32_t* links = p.halfEdgeLinks.data();
        for (Record& r : m.halfEdges_) {
            progress.advance(done++);
            r.twin = HalfEdgeId(links[0]);
            r.next = HalfEdgeId(links[1]);
            r.origin = VertexId(links[2]);
            r.face = p.halfEdgeFaces ? FaceId(links[3]) : Mesh::kOutside;
            links += stride;
        }
        progress.endPhase();
        progress.beginPhase(0.3, 0.4, faces);
        if (!p.halfEdgeFaces) {
            for (std::size_t i = 0; i < m.faceHalfEdge_.size(); ++i) {
                progress.advance(i);
                const FaceId f(static_cast<std::uint32_t>(i));
                for (HalfEdgeId h : m.faceLoop(f)) {
                    m.halfEdges_[h.index()].face = f;
                }
            }
        }
        progress.endPhase();
        progress.beginPhase(0.4, 0.7, faces);
        m.faceNormals_.assign(m.faceHalfEdge_.size(), Vector3());
        if (p.faceNormalState == PackedMesh::Normals::Stored) {
            m.faceNormals_ = p.faceNormals;
        } else if (p.faceNormalState == PackedMesh::Normals::Computed) {
            m.faceNormals_ = faceNormalsComputed(m, progress);
        }
        progress.endPhase();
        progress.beginPhase(0.7, 1.0, faces);
        if (p.vertexNormalState == PackedMesh::Normals::Stored) {
            m.vertexNormals_ = p.vertexNormals;
        } else if (p.vertexNormalState == PackedMesh::Normals::Computed) {
            m.vertexNormals_ = vertexNormalsComputed(m, progress);
        } else {
            m.vertexNormals_.assign(m.positions_.size(), Vector3());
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

std::uint64_t packedMeshBytes(std::uint64_t vertices, std::uint64_t halfEdges, std::uint64_t faces) {
    return sizeof(PackedMesh) + vertices * (2 * sizeof(Vector3) + sizeof(std::uint32_t)) +
           halfEdges * 4 * sizeof(std::uint32_t) + faces * (sizeof(Vector3) + sizeof(std::uint32_t));
}

PackedMesh packMesh(const Mesh& mesh, Progress& progress) {
    if (!MeshArrays::hasRemoved(mesh)) {
        return MeshArrays::pack(mesh, progress);
    }
    Mesh compacted(mesh);
    compacted.compact();
    return MeshArrays::pack(compacted, progress);
}

void unpackMesh(const PackedMesh& packed, Mesh& mesh, Progress& progress) {
    try {
        MeshArrays::unpack(packed, mesh, progress);
    } catch (...) {
        mesh = Mesh();
        throw;
    }
}

}  // namespace tessary
