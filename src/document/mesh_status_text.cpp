/*
 * Builds the summary by appending pieces to one string: the vertex count, the face count worded by
 * mesh kind, then open or closed, and the irregular note. A missing mesh gives an empty string,
 * and a mesh without faces ends after "no faces".
 */
#include "document/mesh_status_text.h"

namespace tessary {

namespace {

constexpr const char* kSeparator = " \u00b7 ";

// Only exactly 1 takes the singular, so zero reads "0 vertices".
std::string counted(long long n, const char* singular, const char* plural) {
    return groupedCount(n) + " " + (n == 1 ? singular : plural);
}

}  // namespace

std::string groupedCount(long long n) {
    const std::string digits = std::to_string(n);
    const std::size_t first = n < 0 ? 1 : 0;  // the sign, if any, stays in front
    std::string grouped = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5. The first test keeps 123456 from starting with a
        // comma.
        if (i > first && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string meshStatusText(const CTessaryDoc& doc) {
    if (!doc.m_bHasMesh) {
        return {};
    }
    const Mesh& mesh = doc.m_model.mesh;
    std::string text = counted(mesh.vertexCount(), "vertex", "vertices");
    if (mesh.faceCount() == 0) {
        return text + kSeparator + "no faces";
    }
    text += kSeparator;
    switch (doc.m_model.meshKind) {
        case MeshKind::Triangles:
            text += counted(mesh.faceCount(), "triangle", "triangles");
            break;
        case MeshKind::Quads:
            text += counted(mesh.faceCount(), "quad", "quads");
            break;
        case MeshKind::Polygons:
            text += counted(mesh.faceCount(), "polygon", "polygons");
            break;
        case MeshKind::None:
            text += counted(mesh.faceCount(), "face", "faces");
            break;
    }
    text += kSeparator;
    text += doc.m_bClosed ? "closed" : "open";
    if (!doc.m_bRegular) {
        text += kSeparator;
        text += "not regular";
    }
    return text;
}

}  // namespace tessary
