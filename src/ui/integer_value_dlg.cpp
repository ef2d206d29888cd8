/*
 * Asks for one integer in a modal prompt whose label and edit are made by buildValuePromptLayout.
 * DoModal fills them anew from the public fields on each run, and accept closes the dialog only
 * when the text reads as an integer from m_nMin to m_nMax.
 */
#include "ui/integer_value_dlg.h"

#include <QLabel>
#include <QLineEdit>

#include "ui/dialog_exchange.h"
#include "ui/value_prompt_layout.h"

namespace tessary {

CIntegerValueDlg::CIntegerValueDlg(QWidget* parent) : QDialog(parent) {
    const auto controls = buildValuePromptLayout(*this);
    m_promptLabel = controls.prompt;
    m_valueEdit = controls.value;
}

int CIntegerValueDlg::DoModal() {
    setWindowTitle(QString::fromStdString(m_strCaption));
    m_promptLabel->setText(QString::fromStdString(m_strPrompt));
    showInt(m_valueEdit, m_nValue);
    m_valueEdit->selectAll();
    m_valueEdit->setFocus();
    return exec();
}

void CIntegerValueDlg::accept() {
    if (readIntInRange(this, m_valueEdit, m_nMin, m_nMax, m_strRangeText, m_nValue)) {
        QDialog::accept();
    }
}

}  // namespace tessary
