#pragma once
// "Enter Value" prompt for one real number: the caller sets caption, prompt and value, runs
// the dialog and reads the value back after OK. A text that is not a number keeps the
// dialog open with a message.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

namespace tessary {

class CRealValueDlg : public QDialog {
    Q_OBJECT
public:
    std::string m_strCaption = "Enter Value";
    std::string m_strPrompt;
    double m_value = 0.0;

    explicit CRealValueDlg(QWidget* parent = nullptr);

    // Shows the fields, runs the dialog modally; QDialog::Accepted after a valid OK.
    int DoModal();

    void accept() override;

private:
    QLabel* m_promptLabel;
    QLineEdit* m_valueEdit;
};

}  // namespace tessary
