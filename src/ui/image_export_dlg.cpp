/*
 * Asks for a picture's size and background in a modal dialog that can be run more than once.
 * DoModal copies the public fields into the controls, and accept copies the controls back only
 * after both sides have passed the check. A cancelled or refused dialog therefore leaves the
 * caller's size and transparency as they were. The hint, the message and the check all take their
 * upper limit from m_nMaxSide, so it has to be set before DoModal.
 */
#include "ui/image_export_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/dialog_exchange.h"
#include "ui/readable_number.h"

namespace tessary {

namespace {

QLineEdit* addSideEdit(QFormLayout* form, QWidget* parent, const char* label, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Given a text and a field, addRow makes the label itself and ties it to the edit, so the
    // letter after "&" is the shortcut to that edit.
    form->addRow(QString::fromLatin1(label), edit);
    return edit;
}

}  // namespace

CImageExportDlg::CImageExportDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export Image"));
    auto* layout = new QVBoxLayout(this);
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName(QStringLiteral("file"));
    layout->addWidget(m_fileLabel);
    auto* form = new QFormLayout;
    m_widthEdit = addSideEdit(form, this, "&Width (pixels):", "width");
    m_heightEdit = addSideEdit(form, this, "&Height (pixels):", "height");
    layout->addLayout(form);
    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("range"));
    layout->addWidget(m_rangeLabel);
    m_transparentBox = new QCheckBox(QStringLiteral("&Transparent background"), this);
    m_transparentBox->setObjectName(QStringLiteral("transparent"));
    layout->addWidget(m_transparentBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK reaches the override below with its checks, although QDialog's
    // member is named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CImageExportDlg::DoModal() {
    m_fileLabel->setText(QString::fromStdString(m_strFileName));
    m_fileLabel->setVisible(!m_strFileName.empty());
    m_rangeLabel->setText(
        QString::fromStdString("Each side from 1 to " + readableCount(m_nMaxSide) + " pixels, drawn at that size."));
    showInt(m_widthEdit, m_nWidth);
    showInt(m_heightEdit, m_nHeight);
    m_transparentBox->setEnabled(m_bTransparencyAvailable);
    // Without an alpha channel the box is shown unticked even if the caller left m_bTransparent
    // true.
    m_transparentBox->setChecked(m_bTransparencyAvailable && m_bTransparent);
    m_transparentBox->setToolTip(
        m_bTransparencyAvailable ? QString() : QStringLiteral("Only a PNG file keeps a transparent background"));
    m_widthEdit->selectAll();
    m_widthEdit->setFocus();
    return exec();
}

void CImageExportDlg::accept() {
    const std::string range = "Enter a size from 1 to " + readableCount(m_nMaxSide) + " pixels.";
    // Both sides are read into locals first, so a good width followed by a refused height changes
    // neither field. The "||" stops at the first refusal, which gives one message at a time.
    int width = 0;
    int height = 0;
    if (!readIntInRange(this, m_widthEdit, 1, m_nMaxSide, range, width) ||
        !readIntInRange(this, m_heightEdit, 1, m_nMaxSide, range, height)) {
        return;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_bTransparent = m_bTransparencyAvailable && m_transparentBox->isChecked();
    QDialog::accept();
}

}  // namespace tessary
