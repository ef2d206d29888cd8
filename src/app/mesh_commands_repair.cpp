#include <QString>

#include "app/mesh_commands.h"
#include "ui/integer_value_dlg.h"
#include "ui/real_value_dlg.h"
#include "ui/smooth_dlg.h"
#include "ui/ui_services.h"

namespace tessary {

void MeshCommands::runRepair(const char* name, const Command& command) {
    const bool done = m_view.runDocumentCommand(QString::fromLatin1(name), command);
    if (!done && !m_view.lastCommandCancelled()) {
        if (!m_doc.lastCommandMessage().empty()) {
            AfxMessageBox(m_doc.lastCommandMessage());  // not enough memory
        } else if (m_doc.lastCommandRefusal() != Refusal::None) {
            AfxMessageBox(std::string(name) + " was not applied: " + refusalText(m_doc.lastCommandRefusal()) +
                          ". The mesh is unchanged.");
        }
    }
    m_view.InvalidateRect();
}

void MeshCommands::OnWeld() {
    if (m_doc.repairRefusal() != Refusal::None) {
        return;
    }
    CRealValueDlg dlg(&m_view);
    dlg.m_strCaption = "Weld Vertices";
    dlg.m_strPrompt =
        "Merge every vertex closer than this distance to an earlier vertex into that one (0: only "
        "vertices at the same position). Faces that become degenerate are dropped.";
    dlg.m_value = m_weldTolerance;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    if (dlg.m_value < 0.0) {
        AfxMessageBox("Enter a distance of 0 or more.");
        return;
    }
    m_weldTolerance = dlg.m_value;
    const double tolerance = dlg.m_value;
    runRepair("Weld Vertices", [this, tolerance](Progress& p) { return m_doc.weldVertices(tolerance, p); });
}

void MeshCommands::OnRemoveUnreferenced() {
    if (m_doc.repairRefusal() == Refusal::None) {
        runRepair("Remove Unreferenced Vertices", [this](Progress& p) { return m_doc.removeUnreferencedVertices(p); });
    }
}

void MeshCommands::OnRemoveDegenerate() {
    if (m_doc.repairRefusal() == Refusal::None) {
        runRepair("Remove Degenerate Faces", [this](Progress& p) { return m_doc.removeDegenerateFaces(p); });
    }
}

void MeshCommands::OnRemoveSmallPieces() {
    if (m_doc.repairRefusal() != Refusal::None) {
        return;
    }
    CIntegerValueDlg dlg(&m_view);
    dlg.m_strCaption = "Remove Small Pieces";
    dlg.m_strPrompt = "Remove every piece (faces joined through their edges) of fewer faces than:";
    dlg.m_nValue = m_smallPieceFaces;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    if (dlg.m_nValue < 1) {
        AfxMessageBox("Enter a number of faces of 1 or more.");
        return;
    }
    m_smallPieceFaces = dlg.m_nValue;
    const int faces = dlg.m_nValue;
    runRepair("Remove Small Pieces", [this, faces](Progress& p) { return m_doc.removeSmallComponents(faces, p); });
}

void MeshCommands::OnOrient() {
    if (m_doc.repairRefusal() == Refusal::None) {
        runRepair("Orient Faces", [this](Progress& p) { return m_doc.orientFaces(p); });
    }
}

void MeshCommands::OnFillHoles() {
    if (m_doc.fillHolesRefusal() != Refusal::None) {
        return;
    }
    CIntegerValueDlg dlg(&m_view);
    dlg.m_strCaption = "Fill Holes";
    dlg.m_strPrompt =
        "Close every hole of at most this many edges (with triangles on a triangle mesh, "
        "otherwise with one polygon per hole):";
    dlg.m_nValue = m_holeEdges;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    if (dlg.m_nValue < 3) {
        AfxMessageBox("Enter a number of edges of 3 or more.");
        return;
    }
    m_holeEdges = dlg.m_nValue;
    const int edges = dlg.m_nValue;
    runRepair("Fill Holes", [this, edges](Progress& p) { return m_doc.fillHoles(edges, p); });
}

void MeshCommands::OnMakeRegular() {
    if (m_doc.repairRefusal() == Refusal::None) {
        runRepair("Make Regular", [this](Progress& p) { return m_doc.makeRegular(p); });
    }
}

void MeshCommands::OnSmooth() {
    if (m_doc.repairRefusal() != Refusal::None) {
        return;
    }
    CSmoothDlg dlg(&m_view);
    dlg.m_method = m_smoothingMethod;
    dlg.m_nIterations = m_smoothingIterations;
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    m_smoothingMethod = dlg.m_method;
    m_smoothingIterations = dlg.m_nIterations;
    const SmoothingMethod method = dlg.m_method;
    const int iterations = dlg.m_nIterations;
    runRepair("Smooth", [this, method, iterations](Progress& p) { return m_doc.smooth(method, iterations, p); });
}

void MeshCommands::OnUpdateRepair(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.repairRefusal() == Refusal::None);
}

void MeshCommands::OnUpdateFillHoles(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.fillHolesRefusal() == Refusal::None);
}

}  // namespace tessary
