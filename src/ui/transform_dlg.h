#pragma once
// "Enter Transformation": a 3x3 matrix, row by row, and a translation. The caller fills the
// fields (the matrix command starts from the identity), runs the dialog and reads them back
// after OK. Every edit must hold a number; there is no other check.

#include <QDialog>
#include <array>

class QLineEdit;

namespace tessary {

class CTransformDlg : public QDialog {
    Q_OBJECT
public:
    // m00, m01, m02, m10, ... m22.
    std::array<double, 9> m_matrix{};
    // x, y, z.
    std::array<double, 3> m_translation{};

    explicit CTransformDlg(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

private:
    std::array<QLineEdit*, 9> m_matrixEdits{};
    std::array<QLineEdit*, 3> m_translationEdits{};
};

}  // namespace tessary
