#pragma once
// The model's picture as an OpenGL display list. Needs a current GL context.

#include <array>
#include <cstdint>

#include "mesh/mesh.h"
#include "mesh/progress.h"
#include "scene/model.h"

namespace tessary {

// What the model says about drawing its mesh: the face grouping, the display flags, the two
// materials and the wireframe colour.
struct DisplaySettings {
    MeshKind meshKind = MeshKind::None;
    std::uint32_t displayFlags = ShowFaces | FlatShading;
    Material outsideMaterial{kPresetDefaultOutside};
    Material insideMaterial{kPresetDefaultInside};
    std::array<std::uint8_t, 3> wireColor{0, 0, 0};

    bool hasFlag(std::uint32_t flag) const { return (displayFlags & flag) != 0; }
};
DisplaySettings displaySettingsOf(const Model& model);

// The model's list, compiled first when it is stale (the old list deleted, the new one kept
// in the model); 0 when there is none.
unsigned displayListOf(Model& model);
// The same, telling `progress` how far the compilation is. The list is compiled whole: the
// progress is never cancelled here.
unsigned displayListOf(Model& model, Progress& progress);

// Compiles the model's picture (wireframe, materials, faces as its flags say) into a new list
// and returns the list's name; the model itself is left as it is. Compiled vertex by vertex
// (compileImmediateDisplayList), which Mesa's list compiler takes faster than array draws.
unsigned compileDisplayList(const Model& model);
unsigned compileDisplayList(const Model& model, Progress& progress);

// The same for a mesh with its derived geometry, drawn as `settings` say, with a glVertex
// call per corner.
unsigned compileImmediateDisplayList(const Mesh& mesh, const DisplaySettings& settings, Progress& progress);

// Takes `list`, which the model dropped, back as its current list (a later list it has goes
// to the released ones); false when the model no longer has it. Only for a model exactly as it
// was when `list` was compiled: a command that was cancelled put everything back.
bool reinstateDisplayList(Model& model, unsigned list);

}  // namespace tessary
