#include <cstdio>

#include "app/mesh_commands.h"
#include "ui/integer_value_dlg.h"
#include "ui/readable_number.h"
#include "ui/real_value_dlg.h"
#include "ui/transform_dlg.h"
#include "ui/ui_services.h"

namespace tessary {

namespace {

constexpr const char* kDecimateRangeText = "Unable to decimate mesh to requested number of triangles.";
constexpr int kDecimateTargetMin = 4;

std::string decimateRangeText(int faces) {
    std::string text = std::string(kDecimateRangeText) + "\n\n";
    if (faces - 1 < kDecimateTargetMin) {
        return text + "A mesh of " + readableCount(faces) + " triangles has too few to decimate.";
    }
    return text + "Enter a number of triangles from " + readableCount(kDecimateTargetMin) + " to " +
           readableCount(faces - 1) + ".";
}

std::string decimatePrompt(int faces) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Mesh currently contains %d triangles.\n\nEnter target number of triangles to reduce to:", faces);
    return text;
}

}  // namespace

void MeshCommands::runVertexTool(const char* name, const Command& command) {
    if (!m_view.runDocumentCommand(QString::fromLatin1(name), command)) {
        // A tool that ran but whose result was refused: say why, since nothing shows it.
        if (!m_view.lastCommandCancelled() && m_doc.lastCommandRefusal() == Refusal::CoordinateOutOfRange) {
            AfxMessageBox(std::string(name) + " was not applied: " + refusalText(Refusal::CoordinateOutOfRange) +
                          ". The mesh is unchanged.");
        }
        return;
    }
    m_view.fitViews();
    m_view.loadView(0);
    m_view.InvalidateRect();
}

void MeshCommands::OnMatrixTransform() {
    if (m_doc.vertexToolRefusal() != Refusal::None) {
        return;
    }
    CTransformDlg dlg(&m_view);
    // Opens on the identity with no translation, never on the last matrix used.
    dlg.m_matrix[0] = 1.0;
    dlg.m_matrix[4] = 1.0;
    dlg.m_matrix[8] = 1.0;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    const auto& m = dlg.m_matrix;
    const Vector3 r0(m[0], m[1], m[2]);
    const Vector3 r1(m[3], m[4], m[5]);
    const Vector3 r2(m[6], m[7], m[8]);
    const Vector3 t(dlg.m_translation[0], dlg.m_translation[1], dlg.m_translation[2]);
    runVertexTool("Matrix Transform", [&](Progress& p) { return m_doc.transform(r0, r1, r2, t, p); });
}

void MeshCommands::OnUpdateMatrixTransform(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None);
}

void MeshCommands::OnDecimate() {
    if (m_doc.decimateRefusal() != Refusal::None) {
        return;
    }
    const int faces = m_doc.mesh().faceCount();
    CIntegerValueDlg dlg(&m_view);
    dlg.m_strCaption = "Decimate Mesh";
    dlg.m_strPrompt = decimatePrompt(faces);
    dlg.m_nValue = faces;
    // The targets the command takes: from 4 up to one face fewer than the mesh has. Another
    // value is refused in the dialog, which stays open with it selected.
    dlg.m_nMin = kDecimateTargetMin;
    dlg.m_nMax = faces - 1;
    dlg.m_strRangeText = decimateRangeText(faces);
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    if (!m_doc.decimateTargetInRange(dlg.m_nValue)) {
        AfxMessageBox(kDecimateRangeText);
        return;
    }
    const int target = dlg.m_nValue;
    runInPlace(QStringLiteral("Decimate"), [this, target](Progress& p) { return m_doc.decimate(target, p); });
}

void MeshCommands::OnUpdateDecimate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.decimateRefusal() == Refusal::None);
}

void MeshCommands::OnPerturb() {
    if (m_doc.vertexToolRefusal() != Refusal::None) {
        return;
    }
    CRealValueDlg dlg(&m_view);
    dlg.m_strCaption = "Enter Perturbation";
    dlg.m_strPrompt =
        "Enter perturbation limit p. Each point of the mesh will be perturbed in each coordinate by an amount "
        "between -p and +p.";
    dlg.m_value = 0.01 * m_doc.largestExtent();
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    const double limit = dlg.m_value;
    runVertexTool("Perturb", [this, limit](Progress& p) { return m_doc.perturb(limit, p); });
}

void MeshCommands::OnUpdatePerturb(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None);
}

void MeshCommands::OnTessellate() {
    if (m_doc.tessellateRefusal() == Refusal::None) {
        runInPlace(QStringLiteral("Tessellate"), [this](Progress& p) { return m_doc.tessellate(p); });
    }
}

void MeshCommands::OnUpdateTessellate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.tessellateRefusal() == Refusal::None);
}

// Normalize puts every vertex on the unit sphere, where every coordinate fits a file: nothing
// is refused once it has run.
void MeshCommands::OnNormalize() {
    if (m_doc.vertexToolRefusal() != Refusal::None) {
        return;
    }
    if (m_view.runDocumentCommand(QStringLiteral("Normalize"), [this](Progress& p) { return m_doc.normalize(p); })) {
        m_view.fitViews();
        m_view.loadView(0);
        m_view.InvalidateRect();
    }
}

void MeshCommands::OnUpdateNormalize(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.vertexToolRefusal() == Refusal::None);
}

}  // namespace tessary
