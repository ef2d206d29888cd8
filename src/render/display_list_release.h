#pragma once
// Display lists belong to a GL context, but the model drops its list whenever the mesh
// changes, which can happen while no context is current (a document opened before the
// window is shown, a command run from a test). So a dropped list is only kept in the model's
// releasedLists and deleted the next time the GL layer works in the context: before a frame
// is drawn and before a list is compiled.

#include "scene/model.h"

namespace tessary {

// Deletes the lists the model has dropped; needs the context that created them to be current.
void deleteReleasedDisplayLists(Model& model);
// Forgets them without GL calls: for when the context that owned the lists is gone.
void forgetReleasedDisplayLists(Model& model);

}  // namespace tessary
