#pragma once
// The model's picture as plain arrays, the form GL draws from: every corner the faces pass
// draws (position and normal, converted to float as GL converts the doubles it is given),
// the wireframe as pairs of corners, and the points. Built from the mesh
// alone, on all cores, and never changed after: a finished picture can be shared by the
// frame on the GUI thread and by the thread that builds its stand-in.

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/progress.h"
#include "scene/model.h"

namespace tessary {

// Which side of the faces cannot be seen while the whole mesh lies in front of the camera:
// a closed mesh hides the inner side of its faces, and which GL side that is follows from its
// orientation. None for a mesh with a boundary, or with parts oriented both ways.
struct MeshArrays {
    MeshKind kind{};
    // The faces pass: 3 floats per corner, in the order the faces are drawn (newest first);
    // triangles and quads have exactly 3 or 4 corners per face, polygons every corner of
    // their loop.
    std::vector<float> positions;
    // Per corner, as the shading asks: the face's normal (flat) or the vertex's (smooth).
    // Empty when the faces are not shown.
    std::vector<float> normals;
    // Per corner of the faces pass, 4 bytes (RGBA) as the mesh holds them: from its face or
    // its vertex colours, as colorSource says. Empty when the faces show the materials alone.
    std::vector<std::uint8_t> colors;
    ColorSource colorSource = ColorSource::None;
    // Polygons: where each face's corners start, and the end of the last one after.
    std::vector<std::uint32_t> firstCorner;
    // Quads with faces shown: the corners of the two triangles of each, as GL splits a quad.
    std::vector<std::uint32_t> quadTriangles;
    // The wireframe: two corner indices per line, each line of every face's outline.
    std::vector<std::uint32_t> edges;
    // The points pass: 3 floats per vertex, newest first.
    std::vector<float> points;

    std::uint64_t faceCount = 0;
    HiddenSide hiddenSide = HiddenSide::None;
    Vector3 boundsMin;
    Vector3 boundsMax;

    std::size_t cornerCount() const { return positions.size() / 3; }
    std::size_t bytes() const;
};

// What the arrays hold depends on the display flags: positions for faces or wireframe,
// normals for faces, edges for the wireframe, points for the points pass (or for a mesh
// with no faces). Reports its passes to `progress` and may throw OperationCancelled from it.
std::shared_ptr<const MeshArrays> buildMeshArrays(const Mesh& mesh, MeshKind kind, std::uint32_t displayFlags,
                                                  Progress& progress);

}  // namespace tessary
