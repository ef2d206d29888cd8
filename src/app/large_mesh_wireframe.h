#pragma once
// The wireframe over a mesh of more than kLargeMeshFaces faces covers the whole picture, so
// such a mesh is shown without it. That is a rule of the large mesh, not a change of the
// user's own setting: a file opened after it, or a command that takes the mesh back under the
// limit, shows the wireframe as the user last set it. The rule applies when a large file
// opens and when a command grows a mesh past the limit; once the user turns the wireframe on
// or off themselves, that is their setting, and the rule leaves it alone until the next time
// it applies.

#include "scene/model.h"

namespace tessary {

class LargeMeshWireframe {
public:
    // `model` is the document's, whose flag is the wireframe shown; its present flag is the
    // user's setting to begin with.
    explicit LargeMeshWireframe(Model& model);

    // A file was opened (or a new, empty document made) with `faces` faces. True when the
    // wireframe has just been hidden.
    bool fileOpened(int faces);
    // A command took the mesh from `facesBefore` to `facesAfter` faces. True when the
    // wireframe has just been hidden.
    bool meshChanged(int facesBefore, int facesAfter);
    // The user turned the wireframe on or off.
    void userChose(bool shown);

    // Whether the wireframe is hidden by this rule at present.
    bool hidingWireframe() const { return m_bHiding; }
    static bool isLarge(int faces);

private:
    bool hide();
    void giveBackUserSetting();

    Model& m_model;
    bool m_bUserShowsWireframe;
    bool m_bHiding = false;
};

}  // namespace tessary
