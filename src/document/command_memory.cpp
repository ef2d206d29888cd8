#include "document/command_memory.h"

#include <array>

#include "mesh/memory_budget.h"
#include "mesh/mesh_snapshot.h"
#include "tools/candidate_queue.h"
#include "tools/quadric.h"

namespace tessary {

namespace {

struct Counts {
    std::uint64_t v, h, f, corners;
    std::uint64_t edges() const { return h / 2; }
};

Counts countsOf(const Mesh& mesh) {
    std::uint64_t boundary = 0;
    for (HalfEdgeId h : mesh.halfEdges()) {
        boundary += Mesh::isOutside(mesh.face(h)) ? 1 : 0;
    }
    const auto halfEdges = static_cast<std::uint64_t>(mesh.halfEdgeCount());
    return {static_cast<std::uint64_t>(mesh.vertexCount()), halfEdges, static_cast<std::uint64_t>(mesh.faceCount()),
            halfEdges - boundary};
}

std::uint64_t recordBytes(const Counts& c) {
    return meshRecordBytes(c.v, c.h, c.f);
}

// What the allocator takes beyond the arrays themselves: the rounding of each block, and the
// pages of freed side arrays it keeps for the next ones. A sixteenth, from measured peaks.
std::uint64_t withAllocatorSlack(std::uint64_t bytes) {
    return bytes + bytes / 16;
}

// The side arrays of one step, per old half-edge: the rule passes' new points and the
// rebuild's handle tables (bases per face, the split halves and their midpoints per
// half-edge), as the step allocates them on a closed mesh, rounded up.
constexpr std::array<std::uint64_t, kSubdivisionSchemeCount> kSideBytesPerHalfEdge = {
    12,  // 4-Split: the rebuild's tables alone
    16,  // 9-Split
    16,  // PN-Split
    28,  // Loop: the vertex and edge points as well
    24,  // Butterfly: the edge points as well
    38,  // Catmull-Clark: face, edge and vertex points
    26,  // Doo-Sabin: a point per corner
    30,  // Quad-Split
};

// The working copy's arrays as the step grows them at its start: the old records stay in
// front of the new ones until the step ends.
Counts workingCopyOf(const Counts& c, SubdivisionScheme scheme) {
    const std::uint64_t e = c.edges();
    const std::uint64_t boundary = c.h - c.corners;
    switch (scheme) {
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
            return {c.v + 2 * e + c.f, c.h + 24 * c.f + 2 * boundary, 10 * c.f, 0};
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::QuadSplit:
            return {c.v + e + c.f, c.h + 3 * c.corners + boundary, c.f + c.corners, 0};
        case SubdivisionScheme::DooSabin:
            return {c.v + c.corners, c.h + 6 * e, 2 * c.f + e + c.v, 0};
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::Loop:
        case SubdivisionScheme::Butterfly:
            break;
    }
    return {c.v + e, c.h + 9 * c.f + boundary, 5 * c.f, 0};
}

std::uint64_t resultFacesOf(const Counts& c, SubdivisionScheme scheme) {
    switch (scheme) {
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
            return 9 * c.f;
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::QuadSplit:
            return c.corners;
        case SubdivisionScheme::DooSabin:
            return c.f + c.edges() + c.v;
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::Loop:
        case SubdivisionScheme::Butterfly:
            break;
    }
    return 4 * c.f;
}

// The kept mesh, and the most its packed state can take when there is one.
std::uint64_t keptAndPackedBytes(const Counts& c, bool packsState) {
    return recordBytes(c) + (packsState ? packedMeshBytes(c.v, c.h, c.f) : 0);
}

}  // namespace

CommandMemory subdivisionMemory(const Mesh& mesh, SubdivisionScheme scheme, bool packsState) {
    const Counts c = countsOf(mesh);
    const std::uint64_t side = kSideBytesPerHalfEdge[static_cast<std::size_t>(scheme)] * c.h;
    const std::uint64_t peak = keptAndPackedBytes(c, packsState) + recordBytes(workingCopyOf(c, scheme)) + side;
    return {resultFacesOf(c, scheme), recordBytes(c), withAllocatorSlack(peak)};
}

CommandMemory tessellationMemory(const Mesh& mesh, bool packsState) {
    const Counts c = countsOf(mesh);
    // An n-gon becomes n - 2 triangles with n - 3 new edges.
    const std::uint64_t extra = c.corners > 3 * c.f ? c.corners - 3 * c.f : 0;
    const Counts result{c.v, c.h + 2 * extra, c.f + extra, 0};
    return {result.f, recordBytes(c), withAllocatorSlack(keptAndPackedBytes(c, packsState) + recordBytes(result))};
}

CommandMemory decimationMemory(const Mesh& mesh) {
    const Counts c = countsOf(mesh);
    // The run's own arrays beside the working copy: per vertex a quadric, a fan size and a
    // mark, per half-edge its candidate, per candidate its half-edge, position, cost and
    // queue slot with the slot's index and repair flag; then the compaction's renumbering
    // tables, a number per record, made while the allocator still holds the run's pages. The
    // kept mesh is packed only after that, and the result is smaller.
    const std::uint64_t perVertex = sizeof(Quadric) + 2 * sizeof(std::uint32_t);
    const std::uint64_t perCandidate =
        sizeof(std::uint32_t) + sizeof(Vector3) + sizeof(double) + CandidateQueue::kBytesPerItem;
    const std::uint64_t run = c.v * perVertex + c.h * sizeof(std::uint32_t) + c.edges() * perCandidate;
    const std::uint64_t renumbering = (c.v + c.h + c.f) * sizeof(std::uint32_t);
    return {c.f, recordBytes(c), withAllocatorSlack(2 * recordBytes(c) + run + renumbering)};
}

CommandMemory repairMemory(const Mesh& mesh, bool rebuilds, bool packsState) {
    const Counts c = countsOf(mesh);
    // The polygons: a position per vertex, a number per corner and an offset per face; the
    // step's own tables are of the same order (a number or two per corner).
    const std::uint64_t polygons =
        c.v * sizeof(Vector3) + c.corners * 3 * sizeof(std::uint32_t) + c.f * sizeof(std::uint64_t);
    // Beside the kept mesh and the working copy: the polygons and the mesh built from them
    // with the builder's corner tables, or the smoothed positions twice over.
    const std::uint64_t step = rebuilds ? polygons + recordBytes(c) + c.corners * 4 * sizeof(std::uint32_t)
                                        : polygons + 2 * c.v * sizeof(Vector3);
    return {c.f, recordBytes(c), withAllocatorSlack(keptAndPackedBytes(c, packsState) + recordBytes(c) + step)};
}

std::uint64_t historyStepExtraBytes(const Mesh& present, std::uint64_t targetVertices, std::uint64_t targetHalfEdges,
                                    std::uint64_t targetFaces) {
    const auto count = [](int n) { return static_cast<std::uint64_t>(n); };
    return withAllocatorSlack(
        packedMeshBytes(count(present.vertexCount()), count(present.halfEdgeCount()), count(present.faceCount())) +
        meshRecordBytes(targetVertices, targetHalfEdges, targetFaces));
}

std::string subdivisionCommandName(SubdivisionScheme scheme) {
    static constexpr std::array<const char*, kSubdivisionSchemeCount> kMenuNames = {
        "4-Split", "9-Split", "PN-Split", "Loop", "Butterfly", "Catmull-Clark", "Doo-Sabin", "Quad-Split",
    };
    return std::string(kMenuNames[static_cast<std::size_t>(scheme)]) + " subdivision";
}

std::string notEnoughMemoryText(const std::string& command, const CommandMemory& need) {
    return "Not enough memory: " + command + " would make " + formatCount(need.resultFaces) + " faces, about " +
           formatBytes(need.peakBytes);
}

}  // namespace tessary
