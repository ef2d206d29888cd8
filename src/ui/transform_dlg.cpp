/*
 * Edits a rotation matrix and a translation as twelve text boxes. The constructor builds the boxes
 * into two arrays with the same indexing as the public value arrays, so DoModal and accept can
 * copy between them by index alone. DoModal writes the values into the boxes and runs the dialog;
 * accept brings them back as a whole or not at all.
 */
#include "ui/transform_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/dialog_exchange.h"

namespace tessary {

namespace {

QLineEdit* numberEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    // The object name lets code find one particular edit with findChild.
    edit->setObjectName(name);
    edit->setFixedWidth(80);
    return edit;
}

}  // namespace

CTransformDlg::CTransformDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enter Transformation"));

    auto* rotation = new QGroupBox(QStringLiteral("Rotation"), this);
    auto* grid = new QGridLayout(rotation);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The matrix is stored row by row: row 1, column 2 gets the name "m12" and index 3 * 1
            // + 2 = 5, which is the slot of m12 in m_matrix.
            QLineEdit* edit = numberEdit(rotation, QStringLiteral("m%1%2").arg(row).arg(col));
            m_matrixEdits[static_cast<std::size_t>(3 * row + col)] = edit;
            grid->addWidget(edit, row, col);
        }
    }

    auto* translation = new QGroupBox(QStringLiteral("Translation"), this);
    auto* form = new QFormLayout(translation);
    const char* labels[3] = {"X:", "Y:", "Z:"};
    const char* names[3] = {"tx", "ty", "tz"};
    for (std::size_t i = 0; i < 3; ++i) {
        m_translationEdits[i] = numberEdit(translation, QString::fromLatin1(names[i]));
        form->addRow(QString::fromLatin1(labels[i]), m_translationEdits[i]);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so although the base class is named here, OK runs the override below with
    // its number checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(rotation, 3);
    groups->addWidget(translation, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // Keeps the window at its layout's preferred size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CTransformDlg::DoModal() {
    // The boxes are filled on every run, so text left from a cancelled run does not come back.
    for (std::size_t i = 0; i < 9; ++i) {
        showDouble(m_matrixEdits[i], m_matrix[i]);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        showDouble(m_translationEdits[i], m_translation[i]);
    }
    m_matrixEdits[0]->setFocus();
    return exec();
}

// Read in the order of the edits; the first one that is not a number keeps the dialog open,
// and no field changes until all twelve are valid.
void CTransformDlg::accept() {
    // Parsing goes into local arrays first. If the matrix is valid but the Y translation is not,
    // the dialog stays open, and a Cancel after that still leaves the caller's own values in the
    // fields.
    std::array<double, 9> matrix{};
    std::array<double, 3> translation{};
    for (std::size_t i = 0; i < 9; ++i) {
        if (!readDouble(this, m_matrixEdits[i], matrix[i])) {
            return;
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!readDouble(this, m_translationEdits[i], translation[i])) {
            return;
        }
    }
    m_matrix = matrix;
    m_translation = translation;
    QDialog::accept();
}

}  // namespace tessary
