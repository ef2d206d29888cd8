#pragma once
// "Enter Value" prompt for one integer: the caller sets caption, prompt and value, runs the
// dialog and reads the value back after OK. A text that is not an integer, or one outside the
// range the caller set, keeps the dialog open with a message and the text selected.

#include <QDialog>
#include <limits>
#include <string>

class QLabel;
class QLineEdit;

namespace tessary {

class CIntegerValueDlg : public QDialog {
    Q_OBJECT
public:
    std::string m_strCaption = "Enter Value";
    std::string m_strPrompt;
    int m_nValue = 0;
    // The values OK accepts, and what the user is told about any other.
    int m_nMin = std::numeric_limits<int>::min();
    int m_nMax = std::numeric_limits<int>::max();
    std::string m_strRangeText;

    explicit CIntegerValueDlg(QWidget* parent = nullptr);

    // Shows the fields, runs the dialog modally; QDialog::Accepted after a valid OK.
    int DoModal();

    void accept() override;

private:
    QLabel* m_promptLabel;
    QLineEdit* m_valueEdit;
};

}  // namespace tessary
