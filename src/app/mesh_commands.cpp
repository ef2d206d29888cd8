#include "app/mesh_commands.h"

#include "document/history_settings.h"
#include "ui/integer_value_dlg.h"
#include "ui/readable_number.h"
#include "ui/ui_services.h"

namespace tessary {

namespace {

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

// "&Undo Loop Subdivision\tCtrl+Z"; a command name's own ampersands show as they are.
QString historyItemText(const char* verb, const std::string& command, const char* key) {
    QString text = QString::fromLatin1(verb);
    if (!command.empty()) {
        text += ' ' + QString::fromStdString(command).replace('&', QStringLiteral("&&"));
    }
    return text + '\t' + QString::fromLatin1(key);
}

}  // namespace

void MeshCommands::runInPlace(const QString& name, const Command& command) {
    const bool done = m_view.runDocumentCommand(name, command);
    if (!done && !m_view.lastCommandCancelled() && !m_doc.lastCommandMessage().empty()) {
        AfxMessageBox(m_doc.lastCommandMessage());  // not enough memory for the result
    }
    m_view.InvalidateRect();
}

bool MeshCommands::runTellingError(const QString& name, const Command& command) {
    if (m_view.runDocumentCommand(name, command)) {
        return true;
    }
    // The mesh is kept as it was; the user still needs to know why, unless it was the user
    // who stopped the command.
    if (!m_view.lastCommandCancelled()) {
        AfxMessageBox(m_doc.lastError());
    }
    return false;
}

// --- File ---

void MeshCommands::OnRevert() {
    if (!m_doc.canRevert()) {
        return;
    }
    if (m_doc.IsModified() &&
        !askYesNo("Revert to the saved file? Changes since the last save are lost, and Revert cannot be undone.")) {
        return;
    }
    if (!runTellingError(QStringLiteral("Revert"), [this](Progress& p) { return m_doc.revert(p); })) {
        return;
    }
    m_view.fitViews();
    m_view.loadView(0);
    m_view.InvalidateRect();
}

void MeshCommands::OnUpdateRevert(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.canRevert());
}

// --- Edit ---

void MeshCommands::OnEditUndo() {
    if (m_doc.undoRefusal() != Refusal::None) {
        return;
    }
    const QString name = QStringLiteral("Undo ") + QString::fromStdString(m_doc.undoCommandName());
    if (runTellingError(name.trimmed(), [this](Progress& p) { return m_doc.undo(p); })) {
        m_view.InvalidateRect();
    }
}

void MeshCommands::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.canUndo());
    pCmdUI->SetText(historyItemText("&Undo", m_doc.undoCommandName(), "Ctrl+Z"));
}

void MeshCommands::OnEditRedo() {
    if (m_doc.redoRefusal() != Refusal::None) {
        return;
    }
    const QString name = QStringLiteral("Redo ") + QString::fromStdString(m_doc.redoCommandName());
    if (runTellingError(name.trimmed(), [this](Progress& p) { return m_doc.redo(p); })) {
        m_view.InvalidateRect();
    }
}

void MeshCommands::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.canRedo());
    pCmdUI->SetText(historyItemText("&Redo", m_doc.redoCommandName(), "Ctrl+Y"));
}

void MeshCommands::OnHistoryMemory() {
    CIntegerValueDlg dlg(&m_view);
    dlg.m_strCaption = "History Memory";
    dlg.m_strPrompt =
        "Enter the most memory, in megabytes, that the undo history may keep. The oldest steps go "
        "first; 0 turns Undo off. Default: " +
        readableCount(historyBudgetBytes(kHistoryMegabytesUnset) / 1000000) + " (a quarter of this computer's memory).";
    dlg.m_nValue = historyBudgetMegabytes(m_doc);
    dlg.m_nMin = 0;
    dlg.m_nMax = kHistoryMegabytesMax;
    dlg.m_strRangeText = "Enter a number of megabytes from 0 to " + readableCount(kHistoryMegabytesMax) + ".";
    if (dlg.DoModal() != QDialog::Accepted) {
        return;
    }
    writeHistoryMegabytes(m_view.profile(), dlg.m_nValue);
    m_doc.setHistoryBudget(historyBudgetBytes(dlg.m_nValue));
}

// --- Subdivision ---

void MeshCommands::OnSubdivide(SubdivisionScheme scheme) {
    if (m_doc.subdivideRefusal(scheme) == Refusal::None) {
        runInPlace(subdivisionTitle(scheme), [this, scheme](Progress& p) { return m_doc.subdivide(scheme, p); });
    }
}

void MeshCommands::OnUpdateSubdivide(CCmdUI* pCmdUI, SubdivisionScheme scheme) {
    pCmdUI->Enable(m_doc.subdivideRefusal(scheme) == Refusal::None);
}

}  // namespace tessary
