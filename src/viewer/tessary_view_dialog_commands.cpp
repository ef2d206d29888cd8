// The view's dialog-driven commands: tools that prompt, colours, lighting, saved views,
// exports, mesh information. Every change the user confirms reaches the profile at once, so
// nothing chosen is lost should the program end abnormally.
#include <cstdio>

#include "ui/ui_services.h"
#include "framework/wait_cursor.h"
#include "document/mesh_info.h"
#include "ui/mesh_info_dlg.h"
#include "scene/color_settings.h"
#include "ui/lighting_dlg.h"
#include "ui/material_dlg.h"
#include "ui/integer_value_dlg.h"
#include "ui/real_value_dlg.h"
#include "ui/transform_dlg.h"
#include "render/pixel_readback.h"
#include "viewer/tessary_view.h"
#include "ui/viewing_dlg.h"

namespace tessary {

namespace {

constexpr const char* kExportMeshErrorText = "Error exporting mesh to file.";
constexpr const char* kExportImageErrorText = "Error exporting image to bitmap.";
constexpr const char* kDecimateRangeText = "Unable to decimate mesh to requested number of triangles.";

// Even an eleven-character count brings the text to 94 characters, well under the 160-byte buffer.
// snprintf would cut a longer wording short rather than overrun, so check the size again if the
// text grows.
std::string decimatePrompt(int faces) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Mesh currently contains %d triangles.\n\nEnter target number of triangles to reduce to:", faces);
    return text;
}

// A vertex tool that ran but whose result was refused: say why, since nothing shows it.
void reportRefusedResult(const CTessaryDoc& doc, const char* command) {
    // Reads the refusal the document kept from its last command, so call this straight after the
    // failed tool, before another command replaces it. A failure for some other reason shows no
    // message.
    if (doc.lastCommandRefusal() == Refusal::CoordinateOutOfRange) {
        AfxMessageBox(std::string(command) + " was not applied: " + refusalText(Refusal::CoordinateOutOfRange) +
                      ". The mesh is unchanged.");
    }
}

// Red, green and blue of a light colour into a dialog colour and back, as floats: a round
// trip through packed words would lose precision on an unchanged OK.
void copyRgb(const std::array<float, 4>& from, std::array<float, 4>& to) {
    // Element 3 is left alone: the target keeps the alpha it had.
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

}  // namespace

// --- Tools ---

void CTessaryView::OnDecimate() {
    // Same test as OnUpdateDecimate, made again here so that a call that does not come through the
    // menu item is refused too.
    if (m_doc.decimateRefusal() != Refusal::None) {
        return;
    }
    const int faces = m_doc.mesh().faceCount();
    CIntegerValueDlg dlg(this);
    dlg.m_strCaption = "Decimate Mesh";
    dlg.m_strPrompt = decimatePrompt(faces);
    // Opens on the present count, so the user edits down from it.
    dlg.m_nValue = faces;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    // The range is checked after the dialog has closed. A bad number ends the command with the
    // mesh untouched, and the user has to start it again.
    if (!m_doc.decimateTargetInRange(dlg.m_nValue)) {
        AfxMessageBox(kDecimateRangeText);
        return;
    }
    // Unlike the vertex tools below, this does not refit the view slots, so the camera and the
    // user's saved views stay as they are.
    m_doc.decimate(dlg.m_nValue);
    InvalidateRect();
}
void CTessaryView::OnUpdateDecimate(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.decimateRefusal() == Refusal::None); }

void CTessaryView::OnPerturb() {
    if (m_doc.vertexToolRefusal() != Refusal::None) {
        return;
    }
    CRealValueDlg dlg(this);
    dlg.m_strCaption = "Enter Perturbation";
    dlg.m_strPrompt =
        "Enter perturbation limit p. Each point of the mesh will be perturbed in each coordinate by an amount "
        "between -p and +p.";
    // The suggested limit is one percent of the mesh's largest extent, so it suits a model of any
    // scale: an extent of 50 suggests 0.5.
    dlg.m_value = 0.01 * m_doc.largestExtent();
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    // On failure the function leaves before the refit, so the slots and the camera still match the
    // unchanged mesh.
    if (!m_doc.perturb(dlg.m_value)) {
        reportRefusedResult(m_doc, "Perturb");
        return;
    }
    // The vertices have moved, so the slots are fitted to the new bounds. fitViews loads nothing
    // itself, so loadView(0) must come after it; the other way round, the camera would get the old
    // default view. The refit also replaces the user's slots 1 to 3.
    fitViews();
    loadView(0);
    InvalidateRect();
}
void CTessaryView::OnUpdatePerturb(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None); }

void CTessaryView::OnNormalize() {
    if (m_doc.vertexToolRefusal() != Refusal::None) {
        return;
    }
    // Slots and camera change only when the document reports success.
    if (m_doc.normalize()) {
        fitViews();
        loadView(0);
        InvalidateRect();
    }
}
void CTessaryView::OnUpdateNormalize(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None); }

void CTessaryView::OnMatrixTransform() {
    if (m_doc.vertexToolRefusal() != Refusal::None) {
        return;
    }
    CTransformDlg dlg(this);
    // Opens on the identity with no translation, never on the last matrix used.
    dlg.m_matrix[0] = 1.0;
    // The nine numbers are stored row by row, so the diagonal sits at indices 0, 4 and 8. The
    // other entries are not set here: they have to be zero when the dialog is constructed for this
    // to be the identity.
    dlg.m_matrix[4] = 1.0;
    dlg.m_matrix[8] = 1.0;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    const auto& m = dlg.m_matrix;
    // Cuts the array into rows, which is how transform takes it: m[5], for example, is row 1,
    // column 2, and becomes the z of r1.
    const Vector3 r0(m[0], m[1], m[2]);
    const Vector3 r1(m[3], m[4], m[5]);
    const Vector3 r2(m[6], m[7], m[8]);
    const Vector3 t(dlg.m_translation[0], dlg.m_translation[1], dlg.m_translation[2]);
    if (!m_doc.transform(r0, r1, r2, t)) {
        reportRefusedResult(m_doc, "Matrix Transform");
        return;
    }
    fitViews();
    loadView(0);
    InvalidateRect();
}
void CTessaryView::OnUpdateMatrixTransform(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None); }

// --- View > Colors ---

void CTessaryView::OnBackgroundSet() {
    // The dialog works on a copy, so Cancel leaves the view's colour as it was.
    PackedColor color = m_bgColor;
    if (!chooseColor(color, "Background Color")) {
        return;
    }
    m_bgColor = color;
    // Takes its colour from m_bgColor, so the assignment has to come first.
    applyBackgroundColor();
    writeBackgroundColor(m_bgColor);
    InvalidateRect();
}

void CTessaryView::OnBackgroundDefault() {
    m_bgColor = kDefaultBackground;
    applyBackgroundColor();
    // The default is written out as a value, replacing an earlier choice in the profile; otherwise
    // that choice would come back with the next loadColorSettings.
    writeBackgroundColor(m_bgColor);
    InvalidateRect();
}

// A hidden wireframe keeps the display list as it is; the colour is used once it shows.
void CTessaryView::OnWireColorSet() {
    Model& model = m_doc.m_model;
    PackedColor color = model.getWireColor();
    if (!chooseColor(color, "Wireframe Color")) {
        return;
    }
    // The setter's result decides whether meshChanged is called, which spares a needless rebuild
    // of the display list. The profile is written either way, so a colour chosen while the
    // wireframe is hidden is kept.
    if (model.setWireColor(color)) {
        model.meshChanged();
    }
    writeWireframeColor(color);
    InvalidateRect();
}

void CTessaryView::OnWireColorDefault() {
    Model& model = m_doc.m_model;
    if (model.setWireColor(kDefaultWireframe)) {
        model.meshChanged();
    }
    writeWireframeColor(kDefaultWireframe);
    InvalidateRect();
}

namespace {

// Passes on the setter's result, which tells the caller whether to call meshChanged.
bool setSideMaterial(Model& model, MaterialSide side, const Material& material) {
    return side == MaterialSide::Outside ? model.setOutsideMaterial(material) : model.setInsideMaterial(material);
}

// Shared by both sides. The dialog holds its own material, and the model is touched only after OK.
void editMaterial(CTessaryView& view, Model& model, MaterialSide side) {
    CMaterialDlg dlg(&view);
    dlg.m_material = side == MaterialSide::Outside ? model.getOutsideMaterial() : model.getInsideMaterial();
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    if (setSideMaterial(model, side, dlg.m_material)) {
        model.meshChanged();
    }
    writeMaterial(side, dlg.m_material);
    view.InvalidateRect();
}

// Follows the same path as editMaterial after OK, with the side's preset in place of the dialog's
// material.
void restoreMaterial(CTessaryView& view, Model& model, MaterialSide side) {
    const Material material(defaultPreset(side));
    if (setSideMaterial(model, side, material)) {
        model.meshChanged();
    }
    writeMaterial(side, material);
    view.InvalidateRect();
}

}  // namespace

void CTessaryView::OnOutsideMaterialSet() { editMaterial(*this, m_doc.m_model, MaterialSide::Outside); }
void CTessaryView::OnOutsideMaterialDefault() { restoreMaterial(*this, m_doc.m_model, MaterialSide::Outside); }
void CTessaryView::OnInsideMaterialSet() { editMaterial(*this, m_doc.m_model, MaterialSide::Inside); }
void CTessaryView::OnInsideMaterialDefault() { restoreMaterial(*this, m_doc.m_model, MaterialSide::Inside); }
void CTessaryView::OnUpdateColorCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

// --- View > Lighting ---

void CTessaryView::OnLightingSet() {
    CLightingDlg dlg(this);
    // The dialog gets red, green and blue only. As copyRgb skips alpha on the way back too, the
    // light's own alphas survive the edit.
    copyRgb(m_light.ambient, dlg.m_colors.ambient);
    copyRgb(m_light.diffuse, dlg.m_colors.diffuse);
    copyRgb(m_light.specular, dlg.m_colors.specular);
    dlg.m_posX = m_light.position[0];
    dlg.m_posY = m_light.position[1];
    dlg.m_posZ = m_light.position[2];
    // The dialog's type is 0 for a point light and 1 for a directional one; the return trip below
    // must use the same coding.
    dlg.m_lightType = m_light.isPoint() ? 0 : 1;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    copyRgb(dlg.m_colors.ambient, m_light.ambient);
    copyRgb(dlg.m_colors.diffuse, m_light.diffuse);
    copyRgb(dlg.m_colors.specular, m_light.specular);
    m_light.position[0] = static_cast<float>(dlg.m_posX);
    m_light.position[1] = static_cast<float>(dlg.m_posY);
    m_light.position[2] = static_cast<float>(dlg.m_posZ);
    // OpenGL reads the fourth coordinate as the kind of light: with 1 the first three are a
    // position, with 0 a direction. Type 0 therefore gives (x, y, z, 1).
    m_light.position[3] = dlg.m_lightType == 0 ? 1.0f : 0.0f;
    // Requests the redraw as well, so no InvalidateRect follows.
    uploadLight();
}

void CTessaryView::OnLightingDefault() {
    m_light.setDefaults();
    uploadLight();
}
void CTessaryView::OnUpdateLightingCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

// --- View > Viewing ---

void CTessaryView::OnViewingSet() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    CViewingDlg dlg(this);
    dlg.m_atX = m_camera.at.x;
    dlg.m_atY = m_camera.at.y;
    dlg.m_atZ = m_camera.at.z;
    dlg.m_farPlane = m_camera.farPlane;
    dlg.m_fromX = m_camera.from.x;
    dlg.m_fromY = m_camera.from.y;
    dlg.m_fromZ = m_camera.from.z;
    dlg.m_nearPlane = m_camera.nearPlane;
    dlg.m_upX = m_camera.up.x;
    dlg.m_upY = m_camera.up.y;
    dlg.m_upZ = m_camera.up.z;
    dlg.m_viewAngle = m_camera.viewAngle;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    const Vector3 from(dlg.m_fromX, dlg.m_fromY, dlg.m_fromZ);
    const Vector3 at(dlg.m_atX, dlg.m_atY, dlg.m_atZ);
    Vector3 up(dlg.m_upX, dlg.m_upY, dlg.m_upZ);
    // The check runs on local vectors before the camera is written, so refused input leaves the
    // whole camera as it was. The value up holds after the check is the one stored.
    const ViewingProblem problem = checkViewingParameters(from, at, up);
    if (problem != ViewingProblem::None) {
        AfxMessageBox(viewingProblemText(problem));
        return;
    }
    m_camera.from = from;
    m_camera.at = at;
    m_camera.up = up;
    m_camera.nearPlane = dlg.m_nearPlane;
    m_camera.farPlane = dlg.m_farPlane;
    m_camera.viewAngle = dlg.m_viewAngle;
    // Writing the fields does not reach GL; this uploads them, and must come after the last
    // assignment.
    applyCamera();
    InvalidateRect();
}
void CTessaryView::OnUpdateViewingSet(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.m_bHasMesh); }

void CTessaryView::OnViewDefault() {
    // Loading uploads the camera but does not repaint, hence the request that follows here and in
    // the three loads below.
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
// Saving leaves the picture as it is, so no redraw is requested.
void CTessaryView::OnSaveViewOne() { saveView(1); }
void CTessaryView::OnSaveViewTwo() { saveView(2); }
void CTessaryView::OnSaveViewThree() { saveView(3); }
void CTessaryView::OnUpdateSavedView(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.m_bHasMesh); }

// --- View > Mesh Info ---

void CTessaryView::OnMeshInfo() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    CMeshInfoDlg dlg(this);
    // The text is made once, before the dialog opens. Its result is ignored because there is
    // nothing to apply.
    dlg.setInfo(meshInfoText(m_doc));
    dlg.DoModal();
}
void CTessaryView::OnUpdateMeshInfo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.m_bHasMesh); }

// --- Export ---

void CTessaryView::OnExportImage() {
    std::string path;
    if (!chooseSaveFile("bmp", m_doc.m_strMeshName, "Windows Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*||", path,
                        "Export BMP")) {
        return;
    }
    if (!exportImage(path)) {
        AfxMessageBox(kExportImageErrorText);
    }
}
void CTessaryView::OnUpdateExportImage(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

// The widget draws into a framebuffer of its own that keeps the last frame, so that frame is
// read as it is. Before the first paint (a view never shown) there is none: one is drawn.
bool CTessaryView::exportImage(const std::string& path) {
    // The context test comes first because the framebuffer is asked about only once the context is
    // current. Qt reports framebuffer 0 while the widget's own does not exist yet.
    if (!makeContextCurrent() || defaultFramebufferObject() == 0) {
        grabFramebuffer();
        // Made current again after the grab, since the read below works on whichever context is
        // current. If there is still none, the export fails.
        if (!makeContextCurrent()) {
            return false;
        }
    }
    // The size is in device pixels, as GL counts them, not in the widget's logical units: a view
    // 400 units wide at a scale of 2 is 800 pixels wide.
    return exportBitmapFromGl(path, m_clientWidth, m_clientHeight);
}

namespace {

using MeshExport = bool (CTessaryDoc::*)(const std::string&);

// The mesh formats share this one path; `write` is the document's member function for the format.
// Callers test the matching refusal first, as nothing here does.
void exportMesh(CTessaryDoc& doc, MeshExport write, const char* extension, const char* filter, const char* caption) {
    std::string path;
    if (!chooseSaveFile(extension, doc.m_strMeshName, filter, path, caption)) {
        return;
    }
    bool written = false;
    {
        // The inner block ends the wait cursor before the error box can open, so the user does not
        // answer it under a busy pointer.
        CWaitCursor wait;
        written = (doc.*write)(path);
    }
    if (!written) {
        AfxMessageBox(kExportMeshErrorText);
    }
}

// Pairs of description and pattern separated by bars, with a double bar at the end.
constexpr const char* kStlFilter = "STL File (*.stl)|*.stl|All Files (*.*)|*.*||";

}  // namespace

void CTessaryView::OnExportStlAscii() {
    // Both STL commands share this refusal with their update handler. Points and PLY below use
    // meshExportRefusal instead, so the two groups can be enabled differently.
    if (m_doc.stlExportRefusal() == Refusal::None) {
        exportMesh(m_doc, &CTessaryDoc::exportStlAscii, "stl", kStlFilter, "Export ASCII STL");
    }
}
void CTessaryView::OnExportStlBinary() {
    if (m_doc.stlExportRefusal() == Refusal::None) {
        exportMesh(m_doc, &CTessaryDoc::exportStlBinary, "stl", kStlFilter, "Export Binary STL");
    }
}
void CTessaryView::OnUpdateExportStl(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.stlExportRefusal() == Refusal::None); }

void CTessaryView::OnExportPoints() {
    if (m_doc.meshExportRefusal() == Refusal::None) {
        exportMesh(m_doc, &CTessaryDoc::exportPoints, "pts", "Point Cloud File (*.pts)|*.pts|All Files (*.*)|*.*||",
                   "Export Point Cloud");
    }
}
void CTessaryView::OnExportPly() {
    if (m_doc.meshExportRefusal() == Refusal::None) {
        exportMesh(m_doc, &CTessaryDoc::exportPly, "ply", "PLY File (*.ply)|*.ply|All Files (*.*)|*.*||", "Export PLY");
    }
}
void CTessaryView::OnUpdateExportMesh(CCmdUI* pCmdUI) { pCmdUI->Enable(m_doc.meshExportRefusal() == Refusal::None); }

}  // namespace tessary
