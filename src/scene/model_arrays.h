#pragma once
// The model's picture as plain arrays, the form GL draws from: the vertices the faces pass
// draws (position and normal, converted to float as GL converts the doubles it is given),
// the triangles and the wireframe as indices into them, and the points. Built from the mesh
// alone, on all cores, and never changed after: a finished picture can be shared by the
// frame on the GUI thread and by the thread that builds its stand-in.
//
// Where the shading allows, faces share their vertices, so that GL lights a vertex once for
// all the triangles that use it rather than once per corner: every vertex of the mesh once
// for smooth shading; for flat shading, one vertex per face for the corner GL lights the
// whole triangle at (its last), carrying the face's normal, which the face's other corners
// and its neighbours' share wherever they meet at the same point. The values drawn are the
// very ones drawn corner by corner, so the pixels are too. Faces in colours of their own,
// and polygons, keep a vertex per corner.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/progress.h"
#include "scene/model.h"

namespace tessary {

// Makes the elements a resize adds without setting them. The big arrays are filled on all
// cores right after they are sized, and those threads then touch their pages first: zeroing
// them before, on one thread, would cost about as long again as the whole fill.
template <typename T>
struct FilledLater : std::allocator<T> {
    using value_type = T;
    FilledLater() = default;
    template <typename U>
    FilledLater(const FilledLater<U>&) noexcept {}
    template <typename U>
    struct rebind {
        using other = FilledLater<U>;
    };
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// An array of the picture: a resize leaves the new elements for the caller to fill.
template <typename T>
using DrawArray = std::vector<T, FilledLater<T>>;

struct MeshArrays {
    MeshKind kind{};
    // 3 floats per vertex. Without sharing, a vertex per corner in the order the faces are
    // drawn (newest first): triangles and quads exactly 3 or 4 corners per face, polygons
    // every corner of their loop.
    DrawArray<float> positions;
    // Per vertex, as the shading asks: the face's normal (flat) or the vertex's (smooth).
    // Empty when the faces are not shown.
    DrawArray<float> normals;
    // Per vertex of the faces pass, 4 bytes (RGBA) as the mesh holds them: from its face or
    // its vertex colours, as colorSource says. Empty when the faces show the materials alone.
    DrawArray<std::uint8_t> colors;
    ColorSource colorSource = ColorSource::None;
    // Polygons: where each face's corners start, and the end of the last one after.
    DrawArray<std::uint32_t> firstCorner;
    // With faces shown, three vertices per triangle in drawing order, wherever the faces share
    // their vertices or are quads (each split in two as GL splits a quad). Empty when
    // triangles are drawn a vertex per corner, and for polygons.
    DrawArray<std::uint32_t> triangles;
    // The wireframe: two vertex indices per line, each line of every face's outline.
    DrawArray<std::uint32_t> edges;
    // The points pass: 3 floats per vertex, newest first.
    DrawArray<float> points;

    std::uint64_t faceCount = 0;
    HiddenSide hiddenSide = HiddenSide::None;
    Vector3 boundsMin;
    Vector3 boundsMax;

    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t bytes() const;
};

// What the arrays hold depends on the display flags: positions for faces or wireframe,
// normals for faces, edges for the wireframe, points for the points pass (or for a mesh
// with no faces). Reports its passes to `progress` and may throw OperationCancelled from it.
std::shared_ptr<const MeshArrays> buildMeshArrays(const Mesh& mesh, MeshKind kind, std::uint32_t displayFlags,
                                                  Progress& progress);

}  // namespace tessary
