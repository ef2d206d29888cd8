// The view's own commands: display toggles, free camera, look-at, Revert, the saved views,
// the picture export, and the document commands that need no dialog (subdivision,
// tessellation). Each update handler tests the very document function that the command
// tests, so a disabled item and a refused command always agree.
#include "render/pixel_readback.h"
#include "ui/ui_services.h"
#include "viewer/tessary_view.h"

namespace tessary {

namespace {

void toggleFlag(Model& model, std::uint32_t flag) {
    model.setFlag(flag, !model.hasFlag(flag));
}

// The command as the Subdivision menu's tips and the Edit menu name it.
QString subdivisionTitle(SubdivisionScheme scheme) {
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
            return QStringLiteral("4-Split");
        case SubdivisionScheme::NineSplit:
            return QStringLiteral("9-Split");
        case SubdivisionScheme::PnSplit:
            return QStringLiteral("PN-Split");
        case SubdivisionScheme::Loop:
            return QStringLiteral("Loop Subdivision");
        case SubdivisionScheme::Butterfly:
            return QStringLiteral("Butterfly Subdivision");
        case SubdivisionScheme::CatmullClark:
            return QStringLiteral("Catmull-Clark Subdivision");
        case SubdivisionScheme::DooSabin:
            return QStringLiteral("Doo-Sabin Subdivision");
        case SubdivisionScheme::QuadSplit:
            return QStringLiteral("Quad-Split");
    }
    return QStringLiteral("Subdivision");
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

void CTessaryView::OnRevert() {
    if (!m_doc.canRevert()) {
        return;
    }
    if (m_doc.IsModified() &&
        !askYesNo("Revert to the saved file? Changes since the last save are lost, and Revert cannot be undone.")) {
        return;
    }
    if (!runDocumentCommand(QStringLiteral("Revert"), [this] { return m_doc.revert(); })) {
        // The mesh is kept as it was; the user still needs to know the file did not read,
        // unless it was the user who stopped the reading.
        if (!lastCommandCancelled()) {
            AfxMessageBox(m_doc.lastError());
        }
        return;
    }
    fitViews();
    loadView(0);
    InvalidateRect();
}

void CTessaryView::OnUpdateRevert(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.canRevert());
}

namespace {

// "&Undo Loop Subdivision\tCtrl+Z"; a command name's own ampersands show as they are.
QString historyItemText(const char* verb, const std::string& command, const char* key) {
    QString text = QString::fromLatin1(verb);
    if (!command.empty()) {
        text += ' ' + QString::fromStdString(command).replace('&', QStringLiteral("&&"));
    }
    return text + '\t' + QString::fromLatin1(key);
}

}  // namespace

void CTessaryView::OnEditUndo() {
    if (m_doc.undoRefusal() != Refusal::None) {
        return;
    }
    const QString name = QStringLiteral("Undo ") + QString::fromStdString(m_doc.undoCommandName());
    if (!runDocumentCommand(name.trimmed(), [this] { return m_doc.undo(); })) {
        if (!lastCommandCancelled()) {
            AfxMessageBox(m_doc.lastError());
        }
        return;
    }
    InvalidateRect();
}

void CTessaryView::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.canUndo());
    pCmdUI->SetText(historyItemText("&Undo", m_doc.undoCommandName(), "Ctrl+Z"));
}

void CTessaryView::OnEditRedo() {
    if (m_doc.redoRefusal() != Refusal::None) {
        return;
    }
    const QString name = QStringLiteral("Redo ") + QString::fromStdString(m_doc.redoCommandName());
    if (!runDocumentCommand(name.trimmed(), [this] { return m_doc.redo(); })) {
        if (!lastCommandCancelled()) {
            AfxMessageBox(m_doc.lastError());
        }
        return;
    }
    InvalidateRect();
}

void CTessaryView::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.canRedo());
    pCmdUI->SetText(historyItemText("&Redo", m_doc.redoCommandName(), "Ctrl+Y"));
}

void CTessaryView::OnSubdivide(SubdivisionScheme scheme) {
    if (m_doc.subdivideRefusal(scheme) != Refusal::None) {
        return;
    }
    const bool done = runDocumentCommand(subdivisionTitle(scheme), [this, scheme] { return m_doc.subdivide(scheme); });
    if (!done && !lastCommandCancelled() && !m_doc.lastCommandMessage().empty()) {
        AfxMessageBox(m_doc.lastCommandMessage());  // not enough memory for the result
    }
    InvalidateRect();
}

void CTessaryView::OnUpdateSubdivide(CCmdUI* pCmdUI, SubdivisionScheme scheme) {
    pCmdUI->Enable(m_doc.subdivideRefusal(scheme) == Refusal::None);
}

void CTessaryView::OnTessellate() {
    if (m_doc.tessellateRefusal() != Refusal::None) {
        return;
    }
    const bool done = runDocumentCommand(QStringLiteral("Tessellate"), [this] { return m_doc.tessellate(); });
    if (!done && !lastCommandCancelled() && !m_doc.lastCommandMessage().empty()) {
        AfxMessageBox(m_doc.lastCommandMessage());
    }
    InvalidateRect();
}

void CTessaryView::OnUpdateTessellate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.tessellateRefusal() == Refusal::None);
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
