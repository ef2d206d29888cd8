// The model's display list: its lazy rebuild and release rules (the model's state is in
// model.cpp; the list itself is drawn from the mesh in immediate_display_list.cpp).
#include "render/model_display_list.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/display_list_passes.h"
#include "render/display_list_release.h"

namespace tessary {

void deleteReleasedDisplayLists(Model& model) {
    for (unsigned list : model.releasedLists) {
        glDeleteLists(list, 1);
    }
    // GL may hand out a deleted name again, so a name left here could make a later call delete a
    // list that is in use.
    model.releasedLists.clear();
}

void forgetReleasedDisplayLists(Model& model) {
    model.releasedLists.clear();
}

bool reinstateDisplayList(Model& model, unsigned list) {
    if (list == 0) {
        return false;
    }
    // The list was never dropped, only marked stale, so raising the flag is enough.
    if (model.displayList == list) {
        model.listCurrent = true;
        return true;
    }
    auto& released = model.releasedLists;
    const auto found = std::find(released.begin(), released.end(), list);
    if (found == released.end()) {
        return false;
    }
    // Left among the released names, the list would be deleted by the next
    // deleteReleasedDisplayLists while the model shows it. With current list 7, released {5} and
    // `list` 5, the result is released {7} and current list 5.
    released.erase(found);
    if (model.displayList != 0) {
        released.push_back(model.displayList);
    }
    model.displayList = list;
    model.listCurrent = true;
    return true;
}

unsigned displayListOf(Model& model) {
    return displayListOf(model, noProgress());
}

unsigned displayListOf(Model& model, Progress& progress) {
    if (!model.listCurrent) {
        deleteReleasedDisplayLists(model);
        if (model.displayList != 0) {
            // The old list goes before the new one is compiled, so the two never take up memory
            // together; the zero keeps the deleted name from being used if the compilation does
            // not finish.
            glDeleteLists(model.displayList, 1);
            model.displayList = 0;
        }
        model.displayList = compileDisplayList(model, progress);
        model.listCurrent = true;
    }
    return model.displayList;
}

unsigned compileDisplayList(const Model& model) {
    return compileDisplayList(model, noProgress());
}

DisplaySettings displaySettingsOf(const Model& model) {
    return {model.meshKind, model.displayFlags, model.outsideMaterial, model.insideMaterial, model.wireColor};
}

unsigned compileDisplayList(const Model& model, Progress& progress) {
    return compileImmediateDisplayList(model.mesh, displaySettingsOf(model), progress);
}

}  // namespace tessary
