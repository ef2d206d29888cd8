/*
 * Asks for a smoothing method and a number of iterations. DoModal puts m_method and m_nIterations
 * into the controls, and accept writes both back together once the number has passed, so a refused
 * or cancelled dialog changes neither. The method travels as a combo row, 0 for Laplacian and 1
 * for Taubin, and the two conversions have to agree with the order in which the rows are added.
 */
#include "ui/smooth_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ui/dialog_exchange.h"

namespace tessary {

CSmoothDlg::CSmoothDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Smooth"));
    m_methodBox = new QComboBox(this);
    m_methodBox->setObjectName(QStringLiteral("method"));
    // In the order of SmoothingMethod.
    m_methodBox->addItem(QStringLiteral("Laplacian (shrinks)"));
    m_methodBox->addItem(QStringLiteral("Taubin (keeps the volume)"));
    m_iterationsEdit = new QLineEdit(this);
    m_iterationsEdit->setObjectName(QStringLiteral("iterations"));
    m_iterationsEdit->setFixedWidth(80);

    auto* note = new QLabel(QStringLiteral("Every vertex moves toward the average of its neighbours; "
                                           "boundary vertices stay where they are."),
                            this);
    // Lets the long sentence break over several lines instead of setting the dialog's width.
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Method:"), m_methodBox);
    form->addRow(QStringLiteral("&Iterations:"), m_iterationsEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int CSmoothDlg::DoModal() {
    m_methodBox->setCurrentIndex(m_method == SmoothingMethod::Taubin ? 1 : 0);
    showInt(m_iterationsEdit, m_nIterations);
    m_iterationsEdit->selectAll();
    m_iterationsEdit->setFocus();
    return exec();
}

void CSmoothDlg::accept() {
    int iterations = 0;
    // Text that is not an integer is refused here, with the message shown by readInt itself; the
    // range is checked separately below.
    if (!readInt(this, m_iterationsEdit, iterations)) {
        return;
    }
    // Both ends are allowed: 1 and kMostIterations pass, 0 and kMostIterations + 1 do not. The
    // message takes its limit from the same constant, so the two stay in step.
    if (iterations < 1 || iterations > kMostIterations) {
        QMessageBox::warning(this, QStringLiteral("Tessary"),
                             QStringLiteral("Enter a number of iterations from 1 to %1.").arg(kMostIterations));
        // Returns the user to the refused number with its text selected, so that typing replaces
        // it.
        m_iterationsEdit->setFocus();
        m_iterationsEdit->selectAll();
        return;
    }
    m_nIterations = iterations;
    // Any row other than 1 reads as Laplacian, so a third method would need changes both here and
    // in DoModal.
    m_method = m_methodBox->currentIndex() == 1 ? SmoothingMethod::Taubin : SmoothingMethod::Laplacian;
    QDialog::accept();
}

}  // namespace tessary
