#include "app/large_mesh_wireframe.h"

#include "document/tessary_doc.h"

namespace tessary {

LargeMeshWireframe::LargeMeshWireframe(Model& model)
    : m_model(model), m_bUserShowsWireframe(model.hasFlag(ShowWireframe)) {}

bool LargeMeshWireframe::isLarge(int faces) {
    return faces > kLargeMeshFaces;
}

bool LargeMeshWireframe::fileOpened(int faces) {
    if (isLarge(faces)) {
        return hide();
    }
    giveBackUserSetting();
    return false;
}

bool LargeMeshWireframe::meshChanged(int facesBefore, int facesAfter) {
    if (isLarge(facesAfter)) {
        // Only on crossing the limit: on a mesh that was large already, the wireframe is as
        // the rule or the user last left it.
        return !isLarge(facesBefore) && hide();
    }
    giveBackUserSetting();
    return false;
}

void LargeMeshWireframe::userChose(bool shown) {
    m_bUserShowsWireframe = shown;
    m_bHiding = false;
}

bool LargeMeshWireframe::hide() {
    if (!m_model.hasFlag(ShowWireframe)) {
        return false;
    }
    m_model.setFlag(ShowWireframe, false);
    m_bHiding = true;
    return true;
}

void LargeMeshWireframe::giveBackUserSetting() {
    if (m_bHiding) {
        m_model.setFlag(ShowWireframe, m_bUserShowsWireframe);
        m_bHiding = false;
    }
}

}  // namespace tessary
