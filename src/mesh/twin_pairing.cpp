#include "mesh/twin_pairing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary {

namespace {

std::uint64_t edgeKey(int from, int to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) | static_cast<std::uint32_t>(to);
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

constexpr std::int64_t kUnpaired = -2;

// The twin search proper, shared by both indexes: faces in input order, corners in order;
// each corner still without a twin takes the reverse corner that `findReverse(i, a, b)`
// names (in the first later face having it, -1 for none) unless that one is taken, and is
// otherwise marked for a boundary half-edge.
template <typename FindReverse>
void pairInSearchOrder(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                       CornerTwins& out, Progress& progress, FindReverse findReverse) {
    out.twin.assign(table.faceOf.size(), kUnpaired);
    progress.beginPhase(0.5, 1.0, table.faceOf.size());
    for (int i = 0; i < faceCount; ++i) {
        const int n = counts[i];
        for (int k = 0; k < n; ++k) {
            const std::int64_t h = table.faceStart[i] + k;
            progress.advance(static_cast<std::uint64_t>(h));  // per corner: one face may hold most of them
            if (out.twin[h] != kUnpaired) {
                continue;
            }
            const int a = indices[i][k];
            const int b = indices[i][(k + 1) % n];
            const std::int64_t match = findReverse(i, a, b);
            if (match >= 0 && out.twin[match] == kUnpaired) {
                out.twin[h] = match;
                out.twin[match] = h;
                continue;
            }
            // No later face has the reverse edge, or its half-edge is already paired (an edge
            // of more than two faces): this side is closed with a boundary half-edge.
            out.twin[h] = kBoundaryTwin;
            out.open = true;
        }
    }
}

// The common case: corners bucketed by their origin vertex (a counting sort, so each bucket
// keeps input order), and the reverse edge of a -> b found by scanning b's bucket. Scans cost
// the vertex's out-degree, so this is used only while every out-degree is small; it visits
// and decides exactly as the edge index below does.
constexpr std::int64_t kMaxBucketScan = 64;

bool pairTwinsThroughBuckets(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                             std::size_t vertexCount, CornerTwins& out, Progress& progress) {
    bool& duplicateEdge = out.duplicateEdge;
    const std::uint64_t corners = table.faceOf.size();
    std::vector<std::int64_t> bucketStart(vertexCount + 1, 0);
    progress.beginPhase(0.0, 0.15, corners);
    for (int j = 0; j < faceCount; ++j) {
        progress.advance(static_cast<std::uint64_t>(table.faceStart[j]));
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
    std::vector<Entry> entries(table.faceOf.size());
    {
        std::vector<std::int64_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        progress.beginPhase(0.15, 0.35, corners);
        for (int j = 0; j < faceCount; ++j) {
            progress.advance(static_cast<std::uint64_t>(table.faceStart[j]));
            const int n = counts[j];
            for (int k = 0; k < n; ++k) {
                entries[fill[indices[j][k]]++] = {indices[j][(k + 1) % n], j, table.faceStart[j] + k};
            }
        }
    }
    progress.beginPhase(0.35, 0.5, vertexCount);
    for (std::size_t v = 0; v < vertexCount && !duplicateEdge; ++v) {
        progress.advance(v);
        for (std::int64_t x = bucketStart[v]; x < bucketStart[v + 1] && !duplicateEdge; ++x) {
            for (std::int64_t y = x + 1; y < bucketStart[v + 1]; ++y) {
                if (entries[x].to == entries[y].to) {
                    duplicateEdge = true;
                    break;
                }
            }
        }
    }

    pairInSearchOrder(table, indices, counts, faceCount, out, progress, [&](int i, int a, int b) -> std::int64_t {
        const std::int64_t end = bucketStart[b + 1];
        std::int64_t x = bucketStart[b];
        while (x < end && !(entries[x].to == a && entries[x].face > i)) {
            ++x;
        }
        if (x == end) {
            return -1;
        }
        // First later face with the reverse edge; the last such corner in it wins.
        const int m = entries[x].face;
        std::int64_t last = x;
        for (std::int64_t y = x + 1; y < end && entries[y].face == m; ++y) {
            if (entries[y].to == a) {
                last = y;
            }
        }
        return entries[last].corner;
    });
    return true;
}

// The general case: an index of oriented edges, linear whatever the valences.
void pairTwinsThroughEdgeIndex(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                               CornerTwins& out, Progress& progress) {
    bool& duplicateEdge = out.duplicateEdge;
    const std::size_t total = table.faceOf.size();
    OrientedEdgeIndex index(total);
    std::vector<int> groupOf(total);
    progress.beginPhase(0.0, 0.3, total);
    for (int j = 0; j < faceCount; ++j) {
        progress.advance(static_cast<std::uint64_t>(table.faceStart[j]));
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
    progress.beginPhase(0.3, 0.5, 2 * total);
    for (std::size_t e = 0; e < total; ++e) {
        progress.advance(e);
        ++start[groupOf[e] + 1];
    }
    for (int g = 0; g < groups; ++g) {
        start[g + 1] += start[g];
    }
    std::vector<std::int64_t> cursor(start.begin(), start.end() - 1);
    std::vector<std::int64_t> sorted(total);
    for (std::size_t e = 0; e < total; ++e) {
        progress.advance(total + e);
        sorted[cursor[groupOf[e]]++] = static_cast<std::int64_t>(e);
    }
    std::vector<int>().swap(groupOf);
    for (int g = 0; g < groups; ++g) {
        cursor[g] = start[g];
    }

    pairInSearchOrder(table, indices, counts, faceCount, out, progress, [&](int i, int a, int b) -> std::int64_t {
        const int g = index.find(edgeKey(b, a));
        if (g < 0) {
            return -1;
        }
        std::int64_t& c = cursor[g];
        const std::int64_t end = start[g + 1];
        while (c < end && table.faceOf[sorted[c]] <= i) {
            ++c;
        }
        if (c == end) {
            return -1;
        }
        // First later face with the reverse edge; the last such corner in it wins.
        const int m = table.faceOf[sorted[c]];
        std::int64_t last = c;
        while (last + 1 < end && table.faceOf[sorted[last + 1]] == m) {
            ++last;
        }
        return sorted[last];
    });
}

}  // namespace

bool planBuild(int vertexCount, int faceCount, const int* counts, const int* const* indices, BuildPlan& plan,
               Progress& progress) {
    if (vertexCount < 0 || faceCount < 0) {
        return false;
    }
    const auto faces = static_cast<std::uint64_t>(faceCount);
    progress.beginPhase(0.0, 0.4, faces);
    for (int j = 0; j < faceCount; ++j) {
        progress.advance(static_cast<std::uint64_t>(j));
        if (counts[j] < 1) {
            return false;
        }
        for (int k = 0; k < counts[j]; ++k) {
            if (indices[j][k] < 0 || indices[j][k] >= vertexCount) {
                return false;
            }
        }
    }

    // Quads unless a face of five or more corners is met first.
    plan.flags = MeshFlags::None;
    for (int j = 0; j < faceCount; ++j) {
        if (counts[j] == 4) {
            plan.flags |= MeshFlags::HasQuads;
        } else if (counts[j] >= 5) {
            plan.flags &= ~MeshFlags::HasQuads;
            plan.flags |= MeshFlags::HasPolygons;
            break;
        }
    }

    plan.irregular = false;
    std::vector<int> seenInFace(static_cast<std::size_t>(vertexCount), -1);
    CornerTable& table = plan.table;
    table.faceStart.assign(static_cast<std::size_t>(faceCount) + 1, 0);
    progress.beginPhase(0.4, 0.8, faces);
    for (int j = 0; j < faceCount; ++j) {
        progress.advance(static_cast<std::uint64_t>(j));
        const int n = counts[j];
        table.faceStart[j + 1] = table.faceStart[j] + n;
        if (n < 3) {
            plan.irregular = true;
        }
        for (int k = 0; k < n; ++k) {
            int& seen = seenInFace[indices[j][k]];
            if (seen == j) {
                plan.irregular = true;  // the face names this vertex twice
            }
            seen = j;
        }
    }
    const auto totalCorners = static_cast<std::size_t>(table.faceStart[faceCount]);
    table.faceOf.resize(totalCorners);
    progress.beginPhase(0.8, 1.0, faces);
    for (int j = 0; j < faceCount; ++j) {
        progress.advance(static_cast<std::uint64_t>(j));
        for (std::int64_t e = table.faceStart[j]; e < table.faceStart[j + 1]; ++e) {
            table.faceOf[e] = j;
        }
    }
    return true;
}

CornerTwins pairCornerTwins(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                            std::size_t vertexCount, TwinSearch search, Progress& progress) {
    CornerTwins out;
    if (search != TwinSearch::EdgeIndex &&
        pairTwinsThroughBuckets(table, indices, counts, faceCount, vertexCount, out, progress)) {
        return out;
    }
    out = CornerTwins();
    pairTwinsThroughEdgeIndex(table, indices, counts, faceCount, out, progress);
    return out;
}

}  // namespace tessary
