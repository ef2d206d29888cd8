#include "document/command_memory.h"

#include <array>

#include "mesh/memory_budget.h"

namespace tessary {

namespace {

struct Counts {
    std::uint64_t v, e, f, corners;
};

Counts countsOf(const Mesh& mesh) {
    std::uint64_t boundary = 0;
    for (HalfEdgeId h : mesh.halfEdges()) {
        boundary += Mesh::isOutside(mesh.face(h)) ? 1 : 0;
    }
    const auto halfEdges = static_cast<std::uint64_t>(mesh.halfEdgeCount());
    return {static_cast<std::uint64_t>(mesh.vertexCount()), halfEdges / 2, static_cast<std::uint64_t>(mesh.faceCount()),
            halfEdges - boundary};
}

MeshSize sized(std::uint64_t vertices, std::uint64_t edges, std::uint64_t faces) { return {vertices, 2 * edges, faces}; }

}  // namespace

std::uint64_t MeshSize::bytes() const { return meshRecordBytes(vertices, halfEdges, faces); }

MeshSize currentSize(const Mesh& mesh) {
    return {static_cast<std::uint64_t>(mesh.vertexCount()), static_cast<std::uint64_t>(mesh.halfEdgeCount()),
            static_cast<std::uint64_t>(mesh.faceCount())};
}

MeshSize subdivisionResultSize(const Mesh& mesh, SubdivisionScheme scheme) {
    const Counts c = countsOf(mesh);
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::Loop:
        case SubdivisionScheme::Butterfly:
            // a point on every edge; each triangle becomes four
            return sized(c.v + c.e, 2 * c.e + 3 * c.f, 4 * c.f);
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
            // two points on every edge and one in every triangle; each becomes nine
            return sized(c.v + 2 * c.e + c.f, 3 * c.e + 9 * c.f, 9 * c.f);
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::QuadSplit:
            // edge and face points; one quad per corner
            return sized(c.v + c.e + c.f, 2 * c.e + c.corners, c.corners);
        case SubdivisionScheme::DooSabin:
            // a vertex per corner; a face per face, per edge and per vertex
            return sized(c.corners, c.corners + 2 * c.e, c.f + c.e + c.v);
    }
    return currentSize(mesh);
}

MeshSize tessellationResultSize(const Mesh& mesh) {
    const Counts c = countsOf(mesh);
    // an n-gon becomes n - 2 triangles with n - 3 new edges
    const std::uint64_t extra = c.corners > 3 * c.f ? c.corners - 3 * c.f : 0;
    return sized(c.v, c.e + extra, c.f + extra);
}

std::string subdivisionCommandName(SubdivisionScheme scheme) {
    static constexpr std::array<const char*, kSubdivisionSchemeCount> kMenuNames = {
        "4-Split", "9-Split", "PN-Split", "Loop", "Butterfly", "Catmull-Clark", "Doo-Sabin", "Quad-Split",
    };
    return std::string(kMenuNames[static_cast<std::size_t>(scheme)]) + " subdivision";
}

std::string notEnoughMemoryText(const std::string& command, const MeshSize& result) {
    return "Not enough memory: " + command + " would make " + formatCount(result.faces) + " faces, about " +
           formatBytes(result.bytes());
}

}  // namespace tessary
