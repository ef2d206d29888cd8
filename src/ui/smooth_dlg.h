#pragma once
// Tools > Smooth...: the method (Laplacian or Taubin) and the number of iterations. The
// caller sets the fields, runs the dialog and reads them back after OK; an iteration count
// that is not a whole number from 1 to kMostIterations keeps the dialog open with a message.

#include <QDialog>

#include "tools/smoothing.h"

class QComboBox;
class QLineEdit;

namespace tessary {

class CSmoothDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMostIterations = 100000;

    SmoothingMethod m_method = SmoothingMethod::Taubin;
    int m_nIterations = 10;

    explicit CSmoothDlg(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

private:
    QComboBox* m_methodBox;
    QLineEdit* m_iterationsEdit;
};

}  // namespace tessary
