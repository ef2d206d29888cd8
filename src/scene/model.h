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
#include <memory>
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

// Which side of the faces cannot be seen while the whole mesh lies in front of the camera:
// a closed mesh hides the inner side of its faces, and which GL side that is follows from its
// orientation. None for a mesh with a boundary, or with parts oriented both ways.
enum class HiddenSide : std::uint8_t { None, Back, Front };

struct MeshArrays;

// The names of the buffer objects a picture's arrays were uploaded to (0: not uploaded, drawn
// from client memory), in the order of MeshArrays' fields.
struct PictureBuffers {
    unsigned positions = 0;
    unsigned normals = 0;
    unsigned edges = 0;
    unsigned points = 0;
    unsigned triangles = 0;
    unsigned colors = 0;
    bool any() const {
        return positions != 0 || normals != 0 || edges != 0 || points != 0 || triangles != 0 || colors != 0;
    }
    std::array<unsigned, 6> names() const { return {positions, normals, edges, points, triangles, colors}; }
};

// A picture of the mesh as the GL layer keeps it: the arrays (shared with whoever still
// draws or reads them) and where they were uploaded.
struct ModelPicture {
    std::shared_ptr<const MeshArrays> arrays;
    PictureBuffers buffers;
    explicit operator bool() const { return arrays != nullptr; }
};

enum DisplayFlag : std::uint32_t {
    ShowFaces = 1,
    ShowWireframe = 2,
    FlatShading = 4,
    ShowPoints = 8,   // every vertex as a point in the wireframe colour; a mesh without faces shows them anyway
    ShowColors = 16,  // the faces in the mesh's own colours, where it has any, in place of the materials'
};

// Where the faces pass takes its colours from. The colour stands in for the materials' ambient
// and diffuse parts, so a coloured face is lit as a face of that material would be; the
// specular part stays the material's. A face colour covers its face evenly; vertex colours
// blend across each face, whether the face is lit flat or smooth. Where a mesh has both, the
// face colours win: they are the finer choice of whoever made the file.
enum class ColorSource : std::uint8_t { None, Faces, Vertices };
ColorSource colorSourceOf(const Mesh& mesh, std::uint32_t displayFlags);

class Model {
public:
    Mesh mesh;
    MeshKind meshKind = MeshKind::None;
    std::uint32_t displayFlags = ShowFaces | FlatShading;
    // Whether the picture (display list or arrays, whichever the GL layer draws from) shows
    // the mesh and flags as they are.
    bool listCurrent = true;
    unsigned displayList = 0;
    ModelPicture picture;
    // A picture of far fewer faces, drawn while the camera moves; built from `picture` off the
    // GUI thread, and dropped whenever that one is.
    ModelPicture standIn;
    // Counts the changes that make the picture stale, so that a picture kept on screen can
    // tell that it no longer shows the model as the user last set it.
    std::uint64_t changeCount = 0;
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
    // Drops the list and both pictures; it is stale unless the mesh is empty.
    void meshChanged();
    // Drops the stand-in alone (its buffers go to the released ones).
    void dropStandIn();

    // Lists the model has dropped, which only the GL layer can delete: a list belongs to a GL
    // context, and the model drops its list whenever the mesh changes, which can happen while
    // no context is current (a document opened before the window shows, a command from a
    // test). A model destroyed with lists here leaves them to their context.
    std::vector<unsigned> releasedLists;
    // The same for buffer objects.
    std::vector<unsigned> releasedBuffers;

private:
    void releaseList();
    void releasePicture(ModelPicture& picture);
};

}  // namespace tessary
