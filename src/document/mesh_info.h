#pragma once
// The mesh information shown by "Mesh Info..." and printed by tessary-cli --info: counts,
// bounding box corners, box centre and vertex centroid, as the mesh stores them; and the
// mesh's kind, whether it is closed and whether it is regular, which decide what runs.

#include <string>
#include <utility>
#include <vector>

#include "document/tessary_doc.h"
#include "tools/mesh_stats.h"

namespace tessary {

struct MeshInfoText {
    std::string vertices;
    std::string faces;
    std::string edges;
    std::string minCorner;
    std::string maxCorner;
    std::string center;
    std::string centroid;
    // What the commands' enable rules read: "Triangles", "Quads", "Polygons" or "None",
    // and "yes" or "no". Empty from meshInfoText(Mesh), which knows only the mesh.
    std::string kind;
    std::string closed;
    std::string regular;
    // "vertex", "face", "vertex and face" or "none": the colours the mesh carries.
    std::string colors;
    // The topology and measures, label and value, in the order --stats prints them; empty
    // until withTopology() adds them (measuring walks the whole mesh).
    std::vector<std::pair<std::string, std::string>> topology;
};

// Counts with %d, points with "(%.3f, %.3f, %.3f)", whatever the user's locale.
MeshInfoText meshInfoText(const Mesh& mesh);
// Which colours the mesh keeps: "none", "vertex", "face" or "vertex and face".
const char* meshColorsName(const Mesh& mesh);
// The same, with the kind and the builder's findings that the document keeps.
MeshInfoText meshInfoText(const CTessaryDoc& doc);
std::string formatPoint3(const Vector3& p);

// Where the document's mesh is read for its topology: through its twins when the builder
// linked it cleanly, from the polygons as read when it marked it irregular.
EdgeSource edgeSourceOf(const CTessaryDoc& doc);
// The topology and measures of the document's mesh, reported to `progress` (a cancel throws
// OperationCancelled). Reads the mesh only.
MeshStats meshStats(const CTessaryDoc& doc, Progress& progress = noProgress());
MeshInfoText withTopology(MeshInfoText info, const MeshStats& stats);
// "Components: 1" ... "Volume: 1", one line each, as Mesh Info and --stats show them.
std::string meshStatsText(const MeshStats& stats);
const char* meshKindName(MeshKind kind);

}  // namespace tessary
