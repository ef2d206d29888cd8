/*
 * Turns a mesh and its document's flags into the strings an information display shows. The text is
 * built in layers: the mesh alone gives counts, corners and colours, the document adds its kind
 * and flags, and withTopology() adds the statistics. Those are computed separately by meshStats(),
 * which takes a Progress, so the basic text does not wait for them.
 */
#include "document/mesh_info.h"

#include "io/number_text.h"

namespace tessary {

std::string formatPoint3(const Vector3& p) {
    std::string s = "(";
    appendFixed(s, p.x, 3);
    s += ", ";
    appendFixed(s, p.y, 3);
    s += ", ";
    appendFixed(s, p.z, 3);
    s += ")";
    return s;
}

const char* meshColorsName(const Mesh& mesh) {
    if (mesh.hasVertexColors()) {
        return mesh.hasFaceColors() ? "vertex and face" : "vertex";
    }
    return mesh.hasFaceColors() ? "face" : "none";
}

MeshInfoText meshInfoText(const Mesh& mesh) {
    MeshInfoText t;
    t.vertices = std::to_string(mesh.vertexCount());
    t.faces = std::to_string(mesh.faceCount());
    t.edges = std::to_string(mesh.edgeCount());
    t.minCorner = formatPoint3(mesh.boundsMin);
    t.maxCorner = formatPoint3(mesh.boundsMax);
    // The middle of the bounding box, not the centroid: corners (0, 0, 0) and (2, 4, 6) give (1,
    // 2, 3).
    t.center = formatPoint3((mesh.boundsMin + mesh.boundsMax) * 0.5);
    t.centroid = formatPoint3(mesh.centroid());
    t.colors = meshColorsName(mesh);
    return t;
}

MeshInfoText meshInfoText(const CTessaryDoc& doc) {
    MeshInfoText t = meshInfoText(doc.mesh());
    t.kind = meshKindName(doc.m_model.meshKind);
    t.closed = doc.m_bClosed ? "yes" : "no";
    t.regular = doc.m_bRegular ? "yes" : "no";
    return t;
}

EdgeSource edgeSourceOf(const CTessaryDoc& doc) {
    // Half-edge twins are relied on only when the document's mesh is regular; otherwise edges are
    // worked out from the polygons.
    return doc.m_bRegular ? EdgeSource::Twins : EdgeSource::Polygons;
}

MeshStats meshStats(const CTessaryDoc& doc, Progress& progress) {
    return computeMeshStats(doc.mesh(), edgeSourceOf(doc), progress);
}

MeshInfoText withTopology(MeshInfoText info, const MeshStats& stats) {
    info.topology = meshStatsLines(stats);
    return info;
}

std::string meshStatsText(const MeshStats& stats) {
    std::string text;
    for (const auto& [label, value] : meshStatsLines(stats)) {
        text += label + ": " + value + "\n";
    }
    return text;
}

const char* meshKindName(MeshKind kind) {
    switch (kind) {
        case MeshKind::None:
            return "None";
        case MeshKind::Triangles:
            return "Triangles";
        case MeshKind::Quads:
            return "Quads";
        case MeshKind::Polygons:
            return "Polygons";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new kind is not handled.
    return "None";
}

}  // namespace tessary
