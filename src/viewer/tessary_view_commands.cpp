// The view's own commands: display toggles, free camera, look-at, the saved views and the
// picture export.
#include "render/pixel_readback.h"
#include "viewer/tessary_view.h"

namespace tessary {

namespace {

void toggleFlag(Model& model, std::uint32_t flag) {
    model.setFlag(flag, !model.hasFlag(flag));
}

}  // namespace

void CTessaryView::OnWireframe() {
    toggleFlag(m_doc.m_model, ShowWireframe);
    InvalidateRect();
}

void CTessaryView::OnUpdateWireframe(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_doc.m_model.hasFlag(ShowWireframe) ? 1 : 0);
}

void CTessaryView::OnShaded() {
    toggleFlag(m_doc.m_model, ShowFaces);
    InvalidateRect();
}

void CTessaryView::OnUpdateShaded(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_doc.m_model.hasFlag(ShowFaces) ? 1 : 0);
}

void CTessaryView::OnSmooth() {
    toggleFlag(m_doc.m_model, FlatShading);
    InvalidateRect();
}

void CTessaryView::OnUpdateSmooth(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_doc.m_model.hasFlag(FlatShading) ? 0 : 1);
}

void CTessaryView::OnFreeCamera() {
    m_cameraMode = m_cameraMode == CameraMode::Orbit ? CameraMode::Free : CameraMode::Orbit;
}

void CTessaryView::OnUpdateFreeCamera(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_cameraMode == CameraMode::Free ? 1 : 0);
}

void CTessaryView::OnLookAtCenter() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    m_camera.at = m_doc.boundsCenter();
    applyCamera();
    InvalidateRect();
}

void CTessaryView::OnLookAtCentroid() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    m_camera.at = m_doc.meshCentroid();
    applyCamera();
    InvalidateRect();
}

void CTessaryView::OnLookAtZero() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    m_camera.at = Vector3(0.0, 0.0, 0.0);
    applyCamera();
    InvalidateRect();
}

void CTessaryView::OnUpdateNeedsMesh(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.m_bHasMesh);
}

// --- View > Viewing: the saved views ---

// Planes typed in the Viewing dialog may cut the mesh; the default view is the whole mesh.
void CTessaryView::OnViewDefault() {
    loadView(0);
    fitClippingPlanes();
    applyCamera();
    InvalidateRect();
}
void CTessaryView::OnLoadViewOne() {
    loadView(1);
    InvalidateRect();
}
void CTessaryView::OnLoadViewTwo() {
    loadView(2);
    InvalidateRect();
}
void CTessaryView::OnLoadViewThree() {
    loadView(3);
    InvalidateRect();
}
void CTessaryView::OnSaveViewOne() {
    saveView(1);
}
void CTessaryView::OnSaveViewTwo() {
    saveView(2);
}
void CTessaryView::OnSaveViewThree() {
    saveView(3);
}
void CTessaryView::OnUpdateSavedView(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.m_bHasMesh);
}

// The widget draws into a framebuffer of its own that keeps the last frame, so that frame is
// read as it is. Before the first paint (a view never shown) there is none: one is drawn.
bool CTessaryView::exportImage(const std::string& path, std::string* error) {
    if (!makeContextCurrent() || defaultFramebufferObject() == 0) {
        grabFramebuffer();
        if (!makeContextCurrent()) {
            if (error != nullptr) {
                *error = "the view has no picture to read";
            }
            return false;
        }
    }
    return exportBitmapFromGl(path, m_clientWidth, m_clientHeight, error);
}

}  // namespace tessary
