/*
 * Passes one real number between the caller's public fields and the edit box: DoModal fills the
 * widgets before running the dialog, and accept parses the text into m_value and closes only if
 * that worked.
 */
#include "ui/real_value_dlg.h"

#include <QLabel>
#include <QLineEdit>

#include "ui/dialog_exchange.h"
#include "ui/value_prompt_layout.h"

namespace tessary {

CRealValueDlg::CRealValueDlg(QWidget* parent) : QDialog(parent) {
    const auto controls = buildValuePromptLayout(*this);
    m_promptLabel = controls.prompt;
    m_valueEdit = controls.value;
}

int CRealValueDlg::DoModal() {
    setWindowTitle(QString::fromStdString(m_strCaption));
    m_promptLabel->setText(QString::fromStdString(m_strPrompt));
    showDouble(m_valueEdit, m_value);
    // With the old number selected, the first key typed replaces it.
    m_valueEdit->selectAll();
    m_valueEdit->setFocus();
    return exec();
}

void CRealValueDlg::accept() {
    if (readDouble(this, m_valueEdit, m_value)) {
        QDialog::accept();
    }
}

}  // namespace tessary
