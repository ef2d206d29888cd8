/*
 * Checks the faces of a mesh and pairs its corners as twins, with the heavy loops split into
 * ranges. The plan comes first: it rejects bad indices, which the pairing then uses unchecked, and
 * builds the running corner numbers in faceStart that the later steps read. Pairing buckets
 * corners by start vertex, gives up on crowded vertices or repeated oriented edges, then looks up
 * each reverse edge in a bucket. Ranges write slots of their own or go through atomics. After a
 * false result from pairing, fillFaceOf must run before pairCornerTwins, which takes its sizes
 * from faceOf, and cornerFans supplies the fans.
 */
#include "mesh/twin_pairing_parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "mesh/huge_pages.h"
#include "mesh/light_parallel_for.h"
#include "mesh/parallel_for.h"

namespace tessary {

namespace {

// Out-degrees up to this are scanned; the sequential search takes over above it.
constexpr std::uint32_t kMaxParallelScan = 64;

// Whether the face's corners name some vertex twice.
bool namesAVertexTwice(const int* corners, int n) {
    // Small faces compare every pair, at most 120 comparisons for 16 corners, and so need no heap
    // allocation.
    if (n <= 16) {
        for (int a = 0; a < n; ++a) {
            for (int b = a + 1; b < n; ++b) {
                if (corners[a] == corners[b]) {
                    return true;
                }
            }
        }
        return false;
    }
    // Sorting a copy brings equal vertex numbers side by side, so a large face avoids the
    // quadratic scan and the caller's indices stay untouched.
    std::vector<int> sorted(corners, corners + n);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Several ranges may bump the same counter at once, so the addition must be atomic. Relaxed order
// is enough because only the total matters, and it is read after the loop.
void increment(std::vector<std::uint32_t>& counts, std::size_t i) {
    std::atomic_ref<std::uint32_t>(counts[i]).fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

bool planBuildInParallel(int vertexCount, int faceCount, const int* counts, const int* const* indices,
                         BuildPlan& plan) {
    if (vertexCount < 0 || faceCount < 0) {
        return false;
    }
    const auto faces = static_cast<std::size_t>(faceCount);
    std::atomic<bool> valid{true};
    std::atomic<bool> irregular{false};
    std::atomic<bool> quads{false};
    std::atomic<bool> polygons{false};
    // Each range gathers its findings in local flags and publishes them once at the end, so
    // threads do not contend for the shared atomics on every face. A bad face ends only its own
    // range.
    lightParallelFor(faces, [&](std::size_t begin, std::size_t end) {
        bool ok = true;
        bool odd = false;
        bool four = false;
        bool more = false;
        for (std::size_t j = begin; j < end && ok; ++j) {
            const int n = counts[j];
            if (n < 1) {
                ok = false;
                break;
            }
            for (int k = 0; k < n; ++k) {
                ok = ok && indices[j][k] >= 0 && indices[j][k] < vertexCount;
            }
            four = four || n == 4;
            more = more || n >= 5;
            // The test of ok keeps a face with a bad index out of the repeat check; the plan is
            // rejected in that case anyway.
            odd = odd || n < 3 || (ok && namesAVertexTwice(indices[j], n));
        }
        if (!ok) {
            valid.store(false, std::memory_order_relaxed);
        }
        if (odd) {
            irregular.store(true, std::memory_order_relaxed);
        }
        if (four) {
            quads.store(true, std::memory_order_relaxed);
        }
        if (more) {
            polygons.store(true, std::memory_order_relaxed);
        }
    });
    // Leaving here keeps plan untouched on bad input, since its fields are written only below.
    if (!valid.load()) {
        return false;
    }
    // A face of five or more corners anywhere makes polygons of the quads.
    plan.flags = polygons.load() ? MeshFlags::HasPolygons : quads.load() ? MeshFlags::HasQuads : MeshFlags::None;
    plan.irregular = irregular.load();
    CornerTable& table = plan.table;
    table.faceStart.resize(faces + 1);
    table.faceStart[0] = 0;
    // A running sum, where each entry needs the one before: counts 3, 4, 3 give 0, 3, 7, 10.
    for (std::size_t j = 0; j < faces; ++j) {
        table.faceStart[j + 1] = table.faceStart[j] + counts[j];
    }
    table.faceOf.clear();
    return true;
}

// Needs faceStart with its closing entry, which is present even for zero faces. Faces own disjoint
// stretches of faceOf, so the ranges write without atomics.
void fillFaceOf(CornerTable& table) {
    const std::size_t faces = table.faceStart.size() - 1;
    table.faceOf.resize(static_cast<std::size_t>(table.faceStart[faces]));
    lightParallelFor(faces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            std::fill(table.faceOf.begin() + table.faceStart[j], table.faceOf.begin() + table.faceStart[j + 1],
                      static_cast<int>(j));
        }
    });
}

CornerFans cornerFans(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                      std::size_t vertexCount) {
    CornerFans fans;
    fans.lastCorner.assign(vertexCount, 0);
    fans.corners.assign(vertexCount, 0);
    for (int j = 0; j < faceCount; ++j) {
        for (int k = 0; k < counts[j]; ++k) {
            const auto v = static_cast<std::size_t>(indices[j][k]);
            // Corners come in rising order, so the last write for a vertex leaves its highest
            // corner number plus one.
            fans.lastCorner[v] = static_cast<std::uint32_t>(table.faceStart[j] + k + 1);
            ++fans.corners[v];
        }
    }
    return fans;
}

bool pairCornerTwinsInParallel(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                               std::size_t vertexCount, CornerTwins& out, CornerFans& fans) {
    const auto faces = static_cast<std::size_t>(faceCount);
    const auto corners = static_cast<std::size_t>(table.faceStart[faces]);
    // The result's array is filled while the buckets are made: its fresh pages cost as much.
    std::exception_ptr twinArrayFailed;
    // An exception escaping a thread would end the program, so it is kept here and rethrown by the
    // caller's thread after the join.
    auto twinArray = startBeside([&] {
        try {
            out.twin.clear();
            reserveLarge(out.twin, corners);
            out.twin.assign(corners, kBoundaryTwin);
        } catch (...) {
            twinArrayFailed = std::current_exception();
        }
    });
    // The corners bucketed by their vertex; the order within a bucket does not matter here.
    std::vector<std::uint32_t> bucketStart(vertexCount + 1, 0);
    lightParallelFor(faces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            for (int k = 0; k < counts[j]; ++k) {
                increment(bucketStart, static_cast<std::size_t>(indices[j][k]) + 1);
            }
        }
    });
    // Before the addition, entry v + 1 holds the out-degree of v alone, so the limit has to be
    // tested first. Degrees 2, 0, 3 become starts 0, 2, 2, 5, and a vertex with 65 corners ends
    // the attempt.
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (bucketStart[v + 1] > kMaxParallelScan) {
            return false;
        }
        bucketStart[v + 1] += bucketStart[v];
    }
    struct Entry {
        int to;
        std::uint32_t corner;
    };
    // Every entry is written below, so they start uninitialised (no pass over fresh pages).
    std::unique_ptr<Entry[]> entries(new Entry[corners]);
    adviseHugePages(entries.get(), corners * sizeof(Entry));
    {
        // A separate copy serves as write cursors, because bucketStart must keep the bucket bounds
        // for the scans below.
        std::vector<std::uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        lightParallelFor(faces, [&](std::size_t begin, std::size_t end) {
            for (std::size_t j = begin; j < end; ++j) {
                const int n = counts[j];
                for (int k = 0; k < n; ++k) {
                    // The fetched value is a slot no other corner receives, so the entry itself
                    // can be written plainly.
                    const std::uint32_t at =
                        std::atomic_ref<std::uint32_t>(fill[indices[j][k]]).fetch_add(1, std::memory_order_relaxed);
                    entries[at] = {indices[j][(k + 1) % n], static_cast<std::uint32_t>(table.faceStart[j] + k)};
                }
            }
        });
    }
    std::atomic<bool> duplicate{false};
    fans.lastCorner.resize(vertexCount);
    fans.corners.resize(vertexCount);
    lightParallelFor(vertexCount, [&](std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end && !duplicate.load(std::memory_order_relaxed); ++v) {
            std::uint32_t last = 0;
            for (std::uint32_t x = bucketStart[v]; x < bucketStart[v + 1]; ++x) {
                // Order within a bucket varies between runs, so the highest corner has to be
                // sought with max; an empty bucket leaves zero.
                last = std::max(last, entries[x].corner + 1);
                for (std::uint32_t y = x + 1; y < bucketStart[v + 1]; ++y) {
                    // Both entries start at v, so equal ends mean the same oriented edge twice.
                    // The degree limit caps this at 2016 comparisons per vertex.
                    if (entries[x].to == entries[y].to) {
                        duplicate.store(true, std::memory_order_relaxed);
                    }
                }
            }
            fans.lastCorner[v] = last;
            fans.corners[v] = bucketStart[v + 1] - bucketStart[v];
        }
    });
    if (duplicate.load()) {
        return false;
    }

    // The join must precede both the look at twinArrayFailed and the first write to out.twin,
    // which the other task may still be filling.
    if (twinArray.joinable()) {
        twinArray.join();
    }
    if (twinArrayFailed) {
        std::rethrow_exception(twinArrayFailed);
    }
    out.duplicateEdge = false;
    std::atomic<bool> open{false};
    // Each corner finds its twin independently and writes only its own slot; without repeated
    // edges the two sides name each other. Faces (0, 1, 2) and (2, 1, 3) pair corner 1, going 1 to
    // 2, with corner 3, going 2 to 1; the other four become boundary.
    lightParallelFor(faces, [&](std::size_t begin, std::size_t end) {
        bool boundary = false;
        for (std::size_t j = begin; j < end; ++j) {
            const int n = counts[j];
            for (int k = 0; k < n; ++k) {
                const int a = indices[j][k];
                const int b = indices[j][(k + 1) % n];
                const std::int64_t e = table.faceStart[j] + k;
                std::int64_t match = kBoundaryTwin;
                for (std::uint32_t x = bucketStart[b]; x < bucketStart[b + 1]; ++x) {
                    if (entries[x].to == a) {
                        const std::uint32_t g = entries[x].corner;
                        // The sequential search accepts only later faces, so a match inside the
                        // same face counts as none. A two-corner face (0, 1) holds both
                        // directions, and both its corners become boundary.
                        const bool sameFace = g >= table.faceStart[j] && g < table.faceStart[j + 1];
                        match = sameFace ? kBoundaryTwin : static_cast<std::int64_t>(g);
                        break;
                    }
                }
                out.twin[e] = match;
                boundary = boundary || match == kBoundaryTwin;
            }
        }
        if (boundary) {
            open.store(true, std::memory_order_relaxed);
        }
    });
    out.open = open.load();
    return true;
}

}  // namespace tessary
