// The view's dialog-driven commands: tools that prompt, colours, lighting, saved views,
// exports, mesh information. The update handlers already carry the enable rules; the
// commands that need a dialog are placeholders until their dialogs exist.
#include "viewer/tessary_view.h"

namespace tessary {

// --- Tools ---

void CTessaryView::OnDecimate() {}
void CTessaryView::OnUpdateDecimate(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.decimateRefusal() == Refusal::None); }

void CTessaryView::OnPerturb() {}
void CTessaryView::OnUpdatePerturb(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None); }

void CTessaryView::OnNormalize() {
    if (m_doc.vertexToolRefusal() != Refusal::None) {
        return;
    }
    if (m_doc.normalize()) {
        fitViews();
        loadView(0);
        InvalidateRect();
    }
}
void CTessaryView::OnUpdateNormalize(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None); }

void CTessaryView::OnMatrixTransform() {}
void CTessaryView::OnUpdateMatrixTransform(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None); }

// --- View > Colors ---

void CTessaryView::OnBackgroundSet() {}
void CTessaryView::OnBackgroundDefault() {}
void CTessaryView::OnWireColorSet() {}
void CTessaryView::OnWireColorDefault() {}
void CTessaryView::OnOutsideMaterialSet() {}
void CTessaryView::OnOutsideMaterialDefault() {}
void CTessaryView::OnInsideMaterialSet() {}
void CTessaryView::OnInsideMaterialDefault() {}
void CTessaryView::OnUpdateColorCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

// --- View > Lighting ---

void CTessaryView::OnLightingSet() {}
void CTessaryView::OnLightingDefault() {
    m_light.setDefaults();
    uploadLight();
}
void CTessaryView::OnUpdateLightingCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

// --- View > Viewing ---

void CTessaryView::OnViewingSet() {}
void CTessaryView::OnUpdateViewingSet(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.m_bHasMesh); }

void CTessaryView::OnViewDefault() {
    loadView(0);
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
void CTessaryView::OnSaveViewOne() { saveView(1); }
void CTessaryView::OnSaveViewTwo() { saveView(2); }
void CTessaryView::OnSaveViewThree() { saveView(3); }
void CTessaryView::OnUpdateSavedView(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.m_bHasMesh); }

// --- View > Mesh Info ---

void CTessaryView::OnMeshInfo() {}
void CTessaryView::OnUpdateMeshInfo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.m_bHasMesh); }

// --- Export ---

void CTessaryView::OnExportImage() {}
void CTessaryView::OnUpdateExportImage(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }
bool CTessaryView::exportImage(const std::string& path) {
    (void)path;
    return false;
}

void CTessaryView::OnExportStlAscii() {}
void CTessaryView::OnExportStlBinary() {}
void CTessaryView::OnUpdateExportStl(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.stlExportRefusal() == Refusal::None); }

void CTessaryView::OnExportPoints() {}
void CTessaryView::OnExportPly() {}
void CTessaryView::OnUpdateExportMesh(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.meshExportRefusal() == Refusal::None); }

}  // namespace tessary
