#pragma once
// The model's picture as an OpenGL display list. Needs a current GL context.

#include "mesh/progress.h"
#include "scene/model.h"

namespace tessary {

// The model's list, compiled first when it is stale (the old list deleted, the new one kept
// in the model); 0 when there is none.
unsigned displayListOf(Model& model);
// The same, telling `progress` how far the compilation is. The list is compiled whole: the
// progress is never cancelled here.
unsigned displayListOf(Model& model, Progress& progress);

// Compiles the model's picture (wireframe, materials, faces as its flags say) into a new list
// and returns the list's name; the model itself is left as it is.
unsigned compileDisplayList(const Model& model);
unsigned compileDisplayList(const Model& model, Progress& progress);

// Takes `list`, which the model dropped, back as its current list (a later list it has goes
// to the released ones); false when the model no longer has it. Only for a model exactly as it
// was when `list` was compiled: a command that was cancelled put everything back.
bool reinstateDisplayList(Model& model, unsigned list);

}  // namespace tessary
