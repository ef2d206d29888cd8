/*
 * Builds the widgets of a one-value prompt inside the caller's dialog and hands back the two that
 * the caller must fill and read.
 */
#include "ui/value_prompt_layout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessary {

ValuePromptControls buildValuePromptLayout(QDialog& dialog) {
    auto* prompt = new QLabel(&dialog);
    prompt->setObjectName("prompt");
    prompt->setWordWrap(true);
    // Shows the prompt literally; a label otherwise guesses the format, and text resembling HTML
    // would be rendered as markup.
    prompt->setTextFormat(Qt::PlainText);
    // Room for three or four lines of prompt, as the decimation prompt needs.
    prompt->setMinimumWidth(300);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* value = new QLineEdit(&dialog);
    value->setObjectName("value");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The call goes through the virtual accept, so a dialog that overrides it can check the value
    // before closing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(prompt);
    layout->addWidget(value);
    layout->addSpacing(4);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog is the parent of both widgets and deletes them, so the caller must not.
    return {prompt, value};
}

}  // namespace tessary
