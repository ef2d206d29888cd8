#pragma once
// The About box: the application icon, "Tessary Version" with the version the build declares,
// and an OK button.

#include <QDialog>

namespace tessary {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tessary
