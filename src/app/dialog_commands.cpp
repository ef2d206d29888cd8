/*
 * Handlers behind the colour, lighting, viewing, information and export commands, each working on
 * the view and document it was built with. A setting is copied into a dialog or chooser, and only
 * an accepted one is copied back to the view or model, so cancelling needs no undo. Colours and
 * materials then go to the profile, and the view is repainted. Exports ask for a path first, do
 * the long work through the view's runner, and show one box on failure but none when the user
 * stopped the work. Update handlers repeat the tests their commands make, so menu state and
 * behaviour agree.
 */
#include "app/dialog_commands.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <filesystem>

#include "document/mesh_info.h"
#include "framework/wait_cursor.h"
#include "io/picture_writer.h"
#include "scene/color_settings.h"
#include "ui/image_export_dlg.h"
#include "ui/lighting_dlg.h"
#include "ui/material_dlg.h"
#include "ui/mesh_info_dlg.h"
#include "ui/ui_services.h"
#include "ui/viewing_dlg.h"

namespace tessary {

namespace {

constexpr const char* kExportMeshErrorText = "Error exporting mesh to file.";
constexpr const char* kExportImageErrorText = "Error exporting image to bitmap.";
constexpr const char* kExportPictureErrorText = "Error exporting image to file.";
// Descriptions and patterns alternate between single bars, several patterns share an entry through
// semicolons, and a double bar ends the list. A new format needs both halves of its pair.
constexpr const char* kPictureFilter =
    "PNG Images (*.png)|*.png|JPEG Images (*.jpg;*.jpeg)|*.jpg;*.jpeg|Windows Bitmaps (*.bmp)|*.bmp|All Files "
    "(*.*)|*.*||";

// A failed write's box: the fixed sentence, and under it the file and the system's reason.
std::string writeFailureText(const char* sentence, const std::string& path, const std::string& reason) {
    // For /tmp/a.stl, an empty reason gives "Cannot write /tmp/a.stl.", and "disk full" gives
    // "/tmp/a.stl: disk full". A reason that already contains the path is used alone, so the file
    // is not named twice.
    std::string text = std::string(sentence) + "\n\n";
    if (reason.empty()) {
        return text + "Cannot write " + path + ".";
    }
    return text + (reason.find(path) == std::string::npos ? path + ": " + reason : reason);
}

// Red, green and blue of a light colour into a dialog colour and back, as floats: a round
// trip through packed words would lose precision on an unchanged OK.
void copyRgb(const std::array<float, 4>& from, std::array<float, 4>& to) {
    // The fourth component is left alone in both directions, so the light keeps its own alpha
    // whatever the dialog's colour holds there.
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

}  // namespace

// --- View > Colors ---

void DialogCommands::OnBackgroundSet() {
    // The chooser edits this local copy. Cancelling returns before the view or the profile has
    // been touched.
    PackedColor color = m_view.m_bgColor;
    if (!chooseColor(color, "Background Color")) {
        return;
    }
    m_view.m_bgColor = color;
    m_view.applyBackgroundColor();
    writeBackgroundColor(m_view.profile(), m_view.m_bgColor);
    m_view.InvalidateRect();
}

void DialogCommands::OnBackgroundDefault() {
    m_view.m_bgColor = kDefaultBackground;
    m_view.applyBackgroundColor();
    writeBackgroundColor(m_view.profile(), m_view.m_bgColor);
    m_view.InvalidateRect();
}

// A hidden wireframe keeps the display list as it is; the colour is used once it shows.
void DialogCommands::OnWireColorSet() {
    Model& model = m_doc.m_model;
    PackedColor color = model.getWireColor();
    if (!chooseColor(color, "Wireframe Color")) {
        return;
    }
    // The setter's answer decides whether meshChanged runs, which spares needless work on the
    // mesh. The profile is written either way, so the choice is kept even when the picture does
    // not need it yet.
    if (model.setWireColor(color)) {
        model.meshChanged();
    }
    writeWireframeColor(m_view.profile(), color);
    m_view.InvalidateRect();
}

void DialogCommands::OnWireColorDefault() {
    Model& model = m_doc.m_model;
    // Same order as for a chosen colour, without the chooser: the model first, then meshChanged if
    // the setter asks for it, then the profile and a repaint.
    if (model.setWireColor(kDefaultWireframe)) {
        model.meshChanged();
    }
    writeWireframeColor(m_view.profile(), kDefaultWireframe);
    m_view.InvalidateRect();
}

namespace {

// Passes on the setter's answer, which both callers use to decide whether to call meshChanged.
bool setSideMaterial(Model& model, MaterialSide side, const Material& material) {
    return side == MaterialSide::Outside ? model.setOutsideMaterial(material) : model.setInsideMaterial(material);
}

// Shared by both sides of the surface; side picks the material to load, the setter and the profile
// entry, so all three must be given the same value.
void editMaterial(CTessaryView& view, Model& model, MaterialSide side) {
    CMaterialDlg dlg(&view);
    dlg.m_material = side == MaterialSide::Outside ? model.getOutsideMaterial() : model.getInsideMaterial();
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    if (setSideMaterial(model, side, dlg.m_material)) {
        model.meshChanged();
    }
    writeMaterial(view.profile(), side, dlg.m_material);
    view.InvalidateRect();
}

void restoreMaterial(CTessaryView& view, Model& model, MaterialSide side) {
    // The preset depends on the side, so the outside and the inside can go back to different
    // materials.
    const Material material(defaultPreset(side));
    if (setSideMaterial(model, side, material)) {
        model.meshChanged();
    }
    writeMaterial(view.profile(), side, material);
    view.InvalidateRect();
}

}  // namespace

void DialogCommands::OnOutsideMaterialSet() {
    editMaterial(m_view, m_doc.m_model, MaterialSide::Outside);
}
void DialogCommands::OnOutsideMaterialDefault() {
    restoreMaterial(m_view, m_doc.m_model, MaterialSide::Outside);
}
void DialogCommands::OnInsideMaterialSet() {
    editMaterial(m_view, m_doc.m_model, MaterialSide::Inside);
}
void DialogCommands::OnInsideMaterialDefault() {
    restoreMaterial(m_view, m_doc.m_model, MaterialSide::Inside);
}
// Enabled without a mesh too, since these settings belong to the view and the model rather than to
// a loaded file.
void DialogCommands::OnUpdateColorCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
}

// --- View > Lighting ---

void DialogCommands::OnLightingSet() {
    CLightingDlg dlg(&m_view);
    copyRgb(m_view.m_light.ambient, dlg.m_colors.ambient);
    copyRgb(m_view.m_light.diffuse, dlg.m_colors.diffuse);
    copyRgb(m_view.m_light.specular, dlg.m_colors.specular);
    dlg.m_posX = m_view.m_light.position[0];
    dlg.m_posY = m_view.m_light.position[1];
    dlg.m_posZ = m_view.m_light.position[2];
    // The dialog counts 0 for a point light and 1 for the other kind. On the way back these become
    // a fourth coordinate of 1 or 0: (0, 0, 5, 1) is a light at that point, while (0, 0, 5, 0) is
    // only a direction along z.
    dlg.m_lightType = m_view.m_light.isPoint() ? 0 : 1;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    copyRgb(dlg.m_colors.ambient, m_view.m_light.ambient);
    copyRgb(dlg.m_colors.diffuse, m_view.m_light.diffuse);
    copyRgb(dlg.m_colors.specular, m_view.m_light.specular);
    m_view.m_light.position[0] = static_cast<float>(dlg.m_posX);
    m_view.m_light.position[1] = static_cast<float>(dlg.m_posY);
    m_view.m_light.position[2] = static_cast<float>(dlg.m_posZ);
    m_view.m_light.position[3] = dlg.m_lightType == 0 ? 1.0f : 0.0f;
    // Comes after every field is set, so that colours, position and kind are uploaded together.
    m_view.uploadLight();
}

void DialogCommands::OnLightingDefault() {
    m_view.m_light.setDefaults();
    m_view.uploadLight();
}
void DialogCommands::OnUpdateLightingCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
}

// --- View > Viewing ---

void DialogCommands::OnViewingSet() {
    // Repeats the update handler's test, so a call that does not come through an enabled menu item
    // does nothing.
    if (!m_doc.m_bHasMesh) {
        return;
    }
    CViewingDlg dlg(&m_view);
    dlg.m_atX = m_view.m_camera.at.x;
    dlg.m_atY = m_view.m_camera.at.y;
    dlg.m_atZ = m_view.m_camera.at.z;
    dlg.m_farPlane = m_view.m_camera.farPlane;
    dlg.m_fromX = m_view.m_camera.from.x;
    dlg.m_fromY = m_view.m_camera.from.y;
    dlg.m_fromZ = m_view.m_camera.from.z;
    dlg.m_nearPlane = m_view.m_camera.nearPlane;
    dlg.m_upX = m_view.m_camera.up.x;
    dlg.m_upY = m_view.m_camera.up.y;
    dlg.m_upZ = m_view.m_camera.up.z;
    dlg.m_viewAngle = m_view.m_camera.viewAngle;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    const Vector3 from(dlg.m_fromX, dlg.m_fromY, dlg.m_fromZ);
    const Vector3 at(dlg.m_atX, dlg.m_atY, dlg.m_atZ);
    Vector3 up(dlg.m_upX, dlg.m_upY, dlg.m_upZ);
    // Checked before any camera field is assigned, so a refused set leaves the camera wholly as it
    // was. The dialog is not opened again after the message. The camera later takes up as it
    // stands after this check.
    const ViewingProblem problem = checkViewingParameters(from, at, up);
    if (problem != ViewingProblem::None) {
        AfxMessageBox(viewingProblemText(problem));
        return;
    }
    m_view.m_camera.from = from;
    m_view.m_camera.at = at;
    m_view.m_camera.up = up;
    m_view.m_camera.nearPlane = dlg.m_nearPlane;
    m_view.m_camera.farPlane = dlg.m_farPlane;
    m_view.m_camera.viewAngle = dlg.m_viewAngle;
    // Applied once, after all six fields are in place, so the view never works from a mixture of
    // old and new parameters.
    m_view.applyCamera();
    m_view.InvalidateRect();
}
void DialogCommands::OnUpdateViewingSet(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.m_bHasMesh);
}

// --- View > Mesh Info ---

void DialogCommands::OnMeshInfo() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    // Measuring walks the whole mesh: a large one shows a bar and can be stopped, and then
    // no dialog opens.
    MeshStats stats;
    const EdgeSource source = edgeSourceOf(m_doc);
    const Mesh& mesh = m_doc.mesh();
    // The work fills stats by reference and always returns true, so a false result here means the
    // measuring did not run to its end and stats must not be shown.
    if (!m_view.runLong(QStringLiteral("Mesh Information"), QStringLiteral("Measuring the mesh"),
                        [&](Progress& progress) {
                            stats = computeMeshStats(mesh, source, progress);
                            return true;
                        })) {
        return;
    }
    CMeshInfoDlg dlg(&m_view);
    dlg.setInfo(withTopology(meshInfoText(m_doc), stats));
    dlg.DoModal();
}
void DialogCommands::OnUpdateMeshInfo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.m_bHasMesh);
}

// --- Export ---

void DialogCommands::OnExportImage() {
    std::string path;
    if (!chooseSaveFile("bmp", m_doc.m_strMeshName, "Windows Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*||", path,
                        "Export BMP", m_doc.GetPathName())) {
        return;
    }
    std::string reason;
    if (!m_view.exportImage(path, &reason)) {
        AfxMessageBox(writeFailureText(kExportImageErrorText, path, reason));
    }
}
void DialogCommands::OnUpdateExportImage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
}

void DialogCommands::OnExportPicture() {
    std::string path;
    if (!chooseSaveFile("png", m_doc.m_strMeshName, kPictureFilter, path, "Export Image", m_doc.GetPathName())) {
        return;
    }
    // The format follows from the chosen name and is needed before the dialog opens, because it
    // decides whether transparency is offered.
    const PictureFormat format = pictureFormatForPath(path);
    CImageExportDlg dlg(&m_view);
    dlg.m_nMaxSide = kMaxPictureSide;
    // Keeps the proposed size within the dialog's limits: a view 0 pixels wide proposes 1, and one
    // wider than the limit proposes the limit.
    dlg.m_nWidth = std::clamp(m_view.m_clientWidth, 1, kMaxPictureSide);
    dlg.m_nHeight = std::clamp(m_view.m_clientHeight, 1, kMaxPictureSide);
    dlg.m_bTransparencyAvailable = pictureFormatHasAlpha(format);
    dlg.m_strFileName = std::filesystem::path(path).filename().string();
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    std::string reason;
    bool written = false;
    // With a view of 800 by 600, a bitmap accepted at 800 by 600 takes this branch, while 801 by
    // 600 is drawn afresh.
    if (format == PictureFormat::Bitmap && dlg.m_nWidth == m_view.m_clientWidth &&
        dlg.m_nHeight == m_view.m_clientHeight) {
        // A bitmap of the window's size is the one Image to BMP writes, byte for byte.
        written = m_view.exportImage(path, &reason);
    } else {
        // Drawing needs the view's context, here on this thread; the encoding (seconds for a
        // large PNG) runs behind a progress window that can stop it, keeping any old file.
        Picture picture;
        // If drawing fails, nothing is encoded and written stays false, so the reason left by
        // drawPicture reaches the box below.
        bool drawn = false;
        {
            // The inner block ends the wait cursor before the progress window opens.
            CWaitCursor wait(m_doc.waitIndicator());
            drawn = m_view.drawPicture(dlg.m_nWidth, dlg.m_nHeight, dlg.m_bTransparent, picture, &reason);
        }
        if (drawn) {
            PictureOptions options;
            options.keepAlpha = dlg.m_bTransparent;
            const QString label = QStringLiteral("Export %1\u2026").arg(QString::fromStdString(dlg.m_strFileName));
            written = m_view.runLong(QStringLiteral("Export Image"), label, [&](Progress& progress) {
                return writePicture(path, picture, options, &reason, &progress);
            });
            // Asked only after a run of this export. Had drawing failed, no run would have taken
            // place and the answer would not concern this command.
            if (m_view.lastCommandCancelled()) {
                return;
            }
        }
    }
    if (!written) {
        AfxMessageBox(writeFailureText(
            format == PictureFormat::Bitmap ? kExportImageErrorText : kExportPictureErrorText, path, reason));
    }
}

void DialogCommands::OnCopyImage() {
    QGuiApplication::clipboard()->setImage(m_view.renderPicture());
}

namespace {

using MeshExport = bool (CTessaryDoc::*)(const std::string&, Progress&);

// The pointer to member lets every mesh format share one path through chooser, runner and error
// box. Callers must test for a refusal first, as nothing here does. The caption names both the
// chooser and the running command.
void exportMesh(CTessaryView& view, CTessaryDoc& doc, MeshExport write, const char* extension, const char* filter,
                const char* caption) {
    std::string path;
    if (!chooseSaveFile(extension, doc.m_strMeshName, filter, path, caption, doc.GetPathName())) {
        return;
    }
    const bool written = view.runDocumentCommand(QString::fromUtf8(caption), [&](Progress& progress) {
        CWaitCursor wait(doc.waitIndicator());
        return (doc.*write)(path, progress);
    });
    // Stopping is the user's own choice and gets no box. The document's last error is read only
    // once the command has ended.
    if (!written && !view.lastCommandCancelled()) {
        AfxMessageBox(writeFailureText(kExportMeshErrorText, path, doc.lastError()));
    }
}

constexpr const char* kStlFilter = "STL File (*.stl)|*.stl|All Files (*.*)|*.*||";

}  // namespace

void DialogCommands::OnExportStlAscii() {
    // STL has a refusal test of its own; the other formats share meshExportRefusal. A refused
    // export returns silently before any chooser opens.
    if (m_doc.stlExportRefusal() == Refusal::None) {
        exportMesh(m_view, m_doc, &CTessaryDoc::exportStlAscii, "stl", kStlFilter, "Export ASCII STL");
    }
}
void DialogCommands::OnExportStlBinary() {
    if (m_doc.stlExportRefusal() == Refusal::None) {
        exportMesh(m_view, m_doc, &CTessaryDoc::exportStlBinary, "stl", kStlFilter, "Export Binary STL");
    }
}
void DialogCommands::OnUpdateExportStl(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.stlExportRefusal() == Refusal::None);
}

void DialogCommands::OnExportPoints() {
    if (m_doc.meshExportRefusal() == Refusal::None) {
        exportMesh(m_view, m_doc, &CTessaryDoc::exportPoints, "pts",
                   "Point Cloud File (*.pts)|*.pts|All Files (*.*)|*.*||", "Export Point Cloud");
    }
}
void DialogCommands::OnExportPly() {
    if (m_doc.meshExportRefusal() == Refusal::None) {
        exportMesh(m_view, m_doc, &CTessaryDoc::exportPly, "ply", "PLY File (*.ply)|*.ply|All Files (*.*)|*.*||",
                   "Export PLY");
    }
}
void DialogCommands::OnExportObj() {
    if (m_doc.meshExportRefusal() == Refusal::None) {
        exportMesh(m_view, m_doc, &CTessaryDoc::exportObj, "obj", "OBJ File (*.obj)|*.obj|All Files (*.*)|*.*||",
                   "Export OBJ");
    }
}
void DialogCommands::OnExportThreeMf() {
    if (m_doc.meshExportRefusal() == Refusal::None) {
        exportMesh(m_view, m_doc, &CTessaryDoc::exportThreeMf, "3mf", "3MF File (*.3mf)|*.3mf|All Files (*.*)|*.*||",
                   "Export 3MF");
    }
}
// Serves the point cloud, PLY, OBJ and 3MF commands, whose handlers make this same test.
void DialogCommands::OnUpdateExportMesh(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.meshExportRefusal() == Refusal::None);
}

}  // namespace tessary
