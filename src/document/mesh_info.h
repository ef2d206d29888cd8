#pragma once
// The mesh information shown by "Mesh Info..." and printed by tessary-cli --info: counts,
// bounding box corners, box centre and vertex centroid, as the mesh stores them.

#include <string>

#include "document/tessary_doc.h"

namespace tessary {

struct MeshInfoText {
    std::string vertices;
    std::string faces;
    std::string edges;
    std::string minCorner;
    std::string maxCorner;
    std::string center;
    std::string centroid;
};

// Counts with %d, points with "(%.3f, %.3f, %.3f)", whatever the user's locale.
MeshInfoText meshInfoText(const Mesh& mesh);
std::string formatPoint3(const Vector3& p);
const char* meshKindName(MeshKind kind);

}  // namespace tessary
