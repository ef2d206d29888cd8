#pragma once
// The displayable model: the mesh, how its faces are grouped for drawing (meshKind), what
// is drawn (display flags), the two materials, the wireframe colour, and a lazily compiled
// OpenGL display list. Any change that alters the picture marks the list stale; the next
// draw compiles it again, so camera moves and repaints never walk the mesh.
//
// This file is the model's state and needs no OpenGL. Compiling the list (displayListOf,
// compileDisplayList) lives in the GL layer (render/model_display_list.h), and so does
// deleting the lists the model has dropped (render/display_list_release.h).

#include <array>
#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "scene/material.h"

namespace tessary {

enum class MeshKind : std::uint8_t {
    None = 0,
    Triangles = 1,  // every face drawn with three corners
    Quads = 2,      // every face drawn with four corners (a triangle repeats its first)
    Polygons = 3,   // every face drawn with all its corners
};

enum DisplayFlag : std::uint32_t {
    ShowFaces = 1,
    ShowWireframe = 2,
    FlatShading = 4,
    ShowPoints = 8,  // every vertex as a point in the wireframe colour; a mesh without faces shows them anyway
};

class Model {
public:
    Mesh mesh;
    MeshKind meshKind = MeshKind::None;
    std::uint32_t displayFlags = ShowFaces | FlatShading;
    bool listCurrent = true;
    unsigned displayList = 0;
    Material outsideMaterial{kPresetDefaultOutside};
    Material insideMaterial{kPresetDefaultInside};
    std::array<std::uint8_t, 3> wireColor{0, 0, 0};

    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    virtual ~Model();

    // A change of state marks the list stale; setting a flag to its present value does not.
    void setFlag(std::uint32_t flag, bool on);
    bool hasFlag(std::uint32_t flag) const { return (displayFlags & flag) != 0; }

    // Both return true: the caller then calls meshChanged() so the list is rebuilt.
    bool setOutsideMaterial(const Material& m);
    bool setInsideMaterial(const Material& m);
    Material getOutsideMaterial() const { return outsideMaterial; }
    Material getInsideMaterial() const { return insideMaterial; }

    // Returns whether the wireframe is shown, i.e. whether the picture changed.
    bool setWireColor(PackedColor color);
    PackedColor getWireColor() const;

    // Empties the mesh and drops the list (an empty mesh needs none). meshKind stays.
    void clear();
    // Drops the list; it is stale unless the mesh is empty.
    void meshChanged();

    // Lists the model has dropped, which only the GL layer can delete: a list belongs to a GL
    // context, and the model drops its list whenever the mesh changes, which can happen while
    // no context is current (a document opened before the window shows, a command from a
    // test). A model destroyed with lists here leaves them to their context.
    std::vector<unsigned> releasedLists;

private:
    void releaseList();
};

}  // namespace tessary
