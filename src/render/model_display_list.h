#pragma once
// The model's picture as an OpenGL display list. Needs a current GL context.

#include "scene/model.h"

namespace tessary {

// The model's list, compiled first when it is stale (the old list deleted, the new one kept
// in the model); 0 when there is none.
unsigned displayListOf(Model& model);

// Compiles the model's picture (wireframe, materials, faces as its flags say) into a new list
// and returns the list's name; the model itself is left as it is.
unsigned compileDisplayList(const Model& model);

}  // namespace tessary
