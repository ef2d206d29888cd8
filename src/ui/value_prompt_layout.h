#pragma once
// The layout both value prompts share: the prompt text above one edit box, OK and Cancel.

class QDialog;
class QLabel;
class QLineEdit;

namespace tessary {

struct ValuePromptControls {
    QLabel* prompt;
    QLineEdit* value;
};

ValuePromptControls buildValuePromptLayout(QDialog& dialog);

}  // namespace tessary
