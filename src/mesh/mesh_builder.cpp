#include "mesh/mesh_builder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary {

namespace {

// Corner number e runs over all faces' corners in input order; the oriented edge of corner e
// goes from its vertex to the next corner's vertex.
struct CornerTable {
    std::vector<std::int64_t> faceStart;  // first corner number of each face, plus the end
    std::vector<int> faceOf;              // face of each corner
};

std::uint64_t edgeKey(int from, int to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
           static_cast<std::uint32_t>(to);
}

std::uint64_t mix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

// Oriented edges grouped by their two vertex numbers, each group listing its corners in
// input order (so by face, then by corner). Lookups of the reverse edge advance a cursor
// per group past faces that are not later than the asking face: the asking faces come in
// input order, so each cursor only moves forward and the whole search stays linear.
class OrientedEdgeIndex {
public:
    explicit OrientedEdgeIndex(std::size_t edges) {
        std::size_t cap = 16;
        while (cap < edges + edges / 2 + 1) {
            cap <<= 1;
        }
        keys_.assign(cap, kEmpty);
        ids_.assign(cap, -1);
        mask_ = cap - 1;
    }

    // Returns the group id of the key, creating it if new; `created` tells which.
    int intern(std::uint64_t key, bool& created) {
        std::size_t slot = mix(key) & mask_;
        while (keys_[slot] != kEmpty) {
            if (keys_[slot] == key) {
                created = false;
                return ids_[slot];
            }
            slot = (slot + 1) & mask_;
        }
        keys_[slot] = key;
        ids_[slot] = groups_++;
        created = true;
        return ids_[slot];
    }

    int find(std::uint64_t key) const {
        std::size_t slot = mix(key) & mask_;
        while (keys_[slot] != kEmpty) {
            if (keys_[slot] == key) {
                return ids_[slot];
            }
            slot = (slot + 1) & mask_;
        }
        return -1;
    }

    int groupCount() const { return groups_; }

private:
    static constexpr std::uint64_t kEmpty = ~0ULL;  // no real key: vertex numbers are >= 0
    std::vector<std::uint64_t> keys_;
    std::vector<int> ids_;
    std::size_t mask_ = 0;
    int groups_ = 0;
};

// Closes the far side of an unmatched half-edge h (from a to b) with a boundary half-edge.
void closeWithBoundary(Mesh& mesh, HalfEdge* h, Vertex* b, bool& open) {
    auto* e = new HalfEdge;
    e->twin = h;
    h->twin = e;
    e->face = &mesh.outside;
    e->origin = b;
    mesh.addHalfEdge(e);
    open = true;
}

// The twin search proper, shared by both indexes: faces in input order, corners in order;
// each half-edge still without a twin takes the reverse half-edge that `findReverse(i, a, b)`
// names (in the first later face having it) unless that one is taken, and otherwise gets a
// boundary half-edge.
template <typename FindReverse>
void pairInSearchOrder(Mesh& mesh, const CornerTable& table, const int* const* indices, const int* counts,
                       int faceCount, const std::vector<HalfEdge*>& corners, const std::vector<Vertex*>& verts,
                       bool& open, FindReverse findReverse) {
    for (int i = 0; i < faceCount; ++i) {
        const int n = counts[i];
        for (int k = 0; k < n; ++k) {
            HalfEdge* h = corners[table.faceStart[i] + k];
            if (h->twin != nullptr) {
                continue;
            }
            const int a = indices[i][k];
            const int b = indices[i][(k + 1) % n];
            HalfEdge* match = findReverse(i, a, b);
            if (match != nullptr && match->twin == nullptr) {
                h->twin = match;
                match->twin = h;
                continue;
            }
            // No later face has the reverse edge, or its half-edge is already paired (an edge
            // of more than two faces): close this side with a boundary half-edge.
            closeWithBoundary(mesh, h, verts[b], open);
        }
    }
}

// The common case: corners bucketed by their origin vertex (a counting sort, so each bucket
// keeps input order), and the reverse edge of a -> b found by scanning b's bucket. Scans cost
// the vertex's out-degree, so this is used only while every out-degree is small; it visits
// and decides exactly as the edge index below does.
constexpr std::int64_t kMaxBucketScan = 64;

bool pairTwinsThroughBuckets(Mesh& mesh, const CornerTable& table, const int* const* indices, const int* counts,
                             int faceCount, const std::vector<HalfEdge*>& corners,
                             const std::vector<Vertex*>& verts, bool& open, bool& duplicateEdge) {
    const std::size_t vertexCount = verts.size();
    std::vector<std::int64_t> bucketStart(vertexCount + 1, 0);
    for (int j = 0; j < faceCount; ++j) {
        for (int k = 0; k < counts[j]; ++k) {
            ++bucketStart[static_cast<std::size_t>(indices[j][k]) + 1];
        }
    }
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (bucketStart[v + 1] > kMaxBucketScan) {
            return false;
        }
        bucketStart[v + 1] += bucketStart[v];
    }

    struct Entry {
        int to;
        int face;
        std::int64_t corner;
    };
    std::vector<Entry> entries(corners.size());
    {
        std::vector<std::int64_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (int j = 0; j < faceCount; ++j) {
            const int n = counts[j];
            for (int k = 0; k < n; ++k) {
                entries[fill[indices[j][k]]++] = {indices[j][(k + 1) % n], j, table.faceStart[j] + k};
            }
        }
    }
    for (std::size_t v = 0; v < vertexCount && !duplicateEdge; ++v) {
        for (std::int64_t x = bucketStart[v]; x < bucketStart[v + 1] && !duplicateEdge; ++x) {
            for (std::int64_t y = x + 1; y < bucketStart[v + 1]; ++y) {
                if (entries[x].to == entries[y].to) {
                    duplicateEdge = true;
                    break;
                }
            }
        }
    }

    pairInSearchOrder(mesh, table, indices, counts, faceCount, corners, verts, open,
                      [&](int i, int a, int b) -> HalfEdge* {
                          const std::int64_t end = bucketStart[b + 1];
                          std::int64_t x = bucketStart[b];
                          while (x < end && !(entries[x].to == a && entries[x].face > i)) {
                              ++x;
                          }
                          if (x == end) {
                              return nullptr;
                          }
                          // First later face with the reverse edge; the last such corner in it wins.
                          const int m = entries[x].face;
                          std::int64_t last = x;
                          for (std::int64_t y = x + 1; y < end && entries[y].face == m; ++y) {
                              if (entries[y].to == a) {
                                  last = y;
                              }
                          }
                          return corners[entries[last].corner];
                      });
    return true;
}

// The general case: an index of oriented edges, linear whatever the valences.
void pairTwinsThroughEdgeIndex(Mesh& mesh, const CornerTable& table, const int* const* indices, const int* counts,
                               int faceCount, const std::vector<HalfEdge*>& corners,
                               const std::vector<Vertex*>& verts, bool& open, bool& duplicateEdge) {
    const std::size_t total = corners.size();
    OrientedEdgeIndex index(total);
    std::vector<int> groupOf(total);
    for (int j = 0; j < faceCount; ++j) {
        const int n = counts[j];
        const std::int64_t base = table.faceStart[j];
        for (int k = 0; k < n; ++k) {
            bool created = false;
            groupOf[base + k] = index.intern(edgeKey(indices[j][k], indices[j][(k + 1) % n]), created);
            if (!created) {
                duplicateEdge = true;
            }
        }
    }

    // Counting sort of the corners by group; within a group they stay in input order.
    const int groups = index.groupCount();
    std::vector<std::int64_t> start(static_cast<std::size_t>(groups) + 1, 0);
    for (std::size_t e = 0; e < total; ++e) {
        ++start[groupOf[e] + 1];
    }
    for (int g = 0; g < groups; ++g) {
        start[g + 1] += start[g];
    }
    std::vector<std::int64_t> cursor(start.begin(), start.end() - 1);
    std::vector<std::int64_t> sorted(total);
    for (std::size_t e = 0; e < total; ++e) {
        sorted[cursor[groupOf[e]]++] = static_cast<std::int64_t>(e);
    }
    std::vector<int>().swap(groupOf);
    for (int g = 0; g < groups; ++g) {
        cursor[g] = start[g];
    }

    pairInSearchOrder(mesh, table, indices, counts, faceCount, corners, verts, open,
                      [&](int i, int a, int b) -> HalfEdge* {
                          const int g = index.find(edgeKey(b, a));
                          if (g < 0) {
                              return nullptr;
                          }
                          std::int64_t& c = cursor[g];
                          const std::int64_t end = start[g + 1];
                          while (c < end && table.faceOf[sorted[c]] <= i) {
                              ++c;
                          }
                          if (c == end) {
                              return nullptr;
                          }
                          // First later face with the reverse edge; the last such corner in it wins.
                          const int m = table.faceOf[sorted[c]];
                          std::int64_t last = c;
                          while (last + 1 < end && table.faceOf[sorted[last + 1]] == m) {
                              ++last;
                          }
                          return corners[sorted[last]];
                      });
}

void pairTwins(Mesh& mesh, const CornerTable& table, const int* const* indices, const int* counts,
               int faceCount, const std::vector<HalfEdge*>& corners, const std::vector<Vertex*>& verts,
               bool& open, bool& duplicateEdge, TwinSearch search) {
    if (search != TwinSearch::EdgeIndex &&
        pairTwinsThroughBuckets(mesh, table, indices, counts, faceCount, corners, verts, open, duplicateEdge)) {
        return;
    }
    pairTwinsThroughEdgeIndex(mesh, table, indices, counts, faceCount, corners, verts, open, duplicateEdge);
}

// Links every boundary half-edge to the boundary half-edge that starts where it ends, by
// turning around that vertex. The turn is bounded by the number of half-edges leaving the
// vertex (held in Vertex::work), so a vertex of any valence links, and a fan that never
// reaches the outside cannot loop. Face predecessors ride in HalfEdge::work.
bool linkBoundaries(Mesh& mesh) {
    bool ok = true;
    for (HalfEdge* e = mesh.halfEdges; e != nullptr; e = e->listNext) {
        if (!mesh.isOutside(e->face)) {
            continue;
        }
        HalfEdge* t = e->twin;
        const std::intptr_t bound = workToInt(t->origin->work) + 1;
        HalfEdge* c = t;
        bool linked = false;
        for (std::intptr_t step = 0; step < bound; ++step) {
            auto* p = static_cast<HalfEdge*>(c->work);
            c = p->twin;
            if (mesh.isOutside(c->face)) {
                e->next = c;
                linked = true;
                break;
            }
            if (c == t) {
                break;
            }
        }
        if (!linked) {
            ok = false;
        }
    }
    return ok;
}

// Every half-edge leaving a vertex must lie on the one orbit h -> h.twin.next from
// v.halfEdge; otherwise the vertex joins two or more separate fans.
bool verticesAreManifold(const Mesh& mesh) {
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        if (v->halfEdge == nullptr) {
            continue;
        }
        const std::intptr_t outgoing = workToInt(v->work);
        std::intptr_t steps = 0;
        const HalfEdge* h = v->halfEdge;
        do {
            if (h->twin == nullptr || h->twin->next == nullptr || steps >= outgoing) {
                return false;
            }
            h = h->twin->next;
            ++steps;
        } while (h != v->halfEdge);
        if (steps != outgoing) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool buildMeshFromPolygons(int vertexCount, const float* coords, int faceCount, const int* counts,
                           const int* const* indices, OffFormat format, Mesh& mesh, MeshFlags& flags,
                           TwinSearch search) {
    if (vertexCount < 0 || faceCount < 0) {
        return false;
    }
    for (int j = 0; j < faceCount; ++j) {
        if (counts[j] < 1) {
            return false;
        }
        for (int k = 0; k < counts[j]; ++k) {
            if (indices[j][k] < 0 || indices[j][k] >= vertexCount) {
                return false;
            }
        }
    }

    // 1. Classify: quads unless a face of five or more corners is met first.
    flags = MeshFlags::None;
    for (int j = 0; j < faceCount; ++j) {
        if (counts[j] == 4) {
            flags |= MeshFlags::HasQuads;
        } else if (counts[j] >= 5) {
            flags &= ~MeshFlags::HasQuads;
            flags |= MeshFlags::HasPolygons;
            break;
        }
    }

    bool irregular = false;
    std::vector<int> seenInFace(static_cast<std::size_t>(vertexCount), -1);
    CornerTable table;
    table.faceStart.resize(static_cast<std::size_t>(faceCount) + 1, 0);
    for (int j = 0; j < faceCount; ++j) {
        const int n = counts[j];
        table.faceStart[j + 1] = table.faceStart[j] + n;
        if (n < 3) {
            irregular = true;
        }
        for (int k = 0; k < n; ++k) {
            int& seen = seenInFace[indices[j][k]];
            if (seen == j) {
                irregular = true;  // the face names this vertex twice
            }
            seen = j;
        }
    }
    std::vector<int>().swap(seenInFace);
    const auto totalCorners = static_cast<std::size_t>(table.faceStart[faceCount]);
    table.faceOf.resize(totalCorners);
    for (int j = 0; j < faceCount; ++j) {
        for (std::int64_t e = table.faceStart[j]; e < table.faceStart[j + 1]; ++e) {
            table.faceOf[e] = j;
        }
    }

    // 2-3. Vertices in input order.
    mesh.clear();
    const int stride = offStride(format);
    std::vector<Vertex*> verts(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        auto* v = new Vertex;
        v->position.fromFloats(coords + static_cast<std::size_t>(i) * stride);
        verts[i] = v;
        mesh.addVertex(v);
    }

    // 4. Faces and their half-edges. A vertex keeps the half-edge of the last face naming it.
    std::vector<HalfEdge*> corners(totalCorners);
    for (int j = 0; j < faceCount; ++j) {
        const int n = counts[j];
        HalfEdge** loop = corners.data() + table.faceStart[j];
        auto* f = new Face;
        for (int k = 0; k < n; ++k) {
            auto* h = new HalfEdge;
            h->face = f;
            h->origin = verts[indices[j][k]];
            h->origin->halfEdge = h;
            if (k == 0) {
                f->halfEdge = h;
            }
            mesh.addHalfEdge(h);
            loop[k] = h;
        }
        for (int k = 0; k < n; ++k) {
            loop[k]->next = loop[(k + 1) % n];
            loop[(k + 1) % n]->work = loop[k];  // predecessor, for the boundary turn below
        }
        mesh.addFace(f);
    }

    // 5. Twins.
    bool open = false;
    bool duplicateEdge = false;
    pairTwins(mesh, table, indices, counts, faceCount, corners, verts, open, duplicateEdge, search);
    if (duplicateEdge) {
        irregular = true;
    }
    std::vector<HalfEdge*>().swap(corners);

    // Half-edges leaving each vertex, boundary ones included.
    for (HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        h->origin->work = workFromInt(workToInt(h->origin->work) + 1);
    }

    // 6. Boundary loops.
    if (faceCount == 0 || !open) {
        flags |= MeshFlags::Closed;
    } else if (!linkBoundaries(mesh)) {
        flags |= MeshFlags::BadBoundary;
    }
    if (!hasFlag(flags, MeshFlags::BadBoundary) && (irregular || !verticesAreManifold(mesh))) {
        flags |= MeshFlags::BadBoundary;
    }

    // 7. Every work slot borrowed above goes back to null.
    for (HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        h->work = nullptr;
    }
    for (Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        v->work = nullptr;
    }
    return true;
}

}  // namespace tessary
