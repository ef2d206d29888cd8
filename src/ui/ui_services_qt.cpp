// The modal services of ui_services.h over Qt widgets. Boxes and choosers are parented to
// the dialog the user is in, or else to the main window, so they are modal to the program and
// centred on what they speak of.
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>

#include "ui/chooser_columns_qt.h"
#include "ui/chooser_folders_qt.h"
#include "ui/file_filter_qt.h"
#include "ui/ui_services.h"

#include <utility>

namespace tessary {

namespace {

// Right after a dialog or the progress window closes, the window system has not yet made the
// main window active again: the active window is then none, or the window just hidden, and a
// box parented to it would come up in the middle of the screen.
QWidget* dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible()) {
        return active;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// The one place where the replacement answer is kept. A static inside the function is constructed
// on first use, so it is ready whenever a caller gets here.
FileChooserAnswer& installedAnswer() {
    static FileChooserAnswer answer;
    return answer;
}

// The installed answer's choice (true: `path` chosen, false: Cancel), or nothing when no
// answer is installed and the dialog must ask.
std::optional<bool> answerWithoutDialog(const FileChooserRequest& request, std::string& path) {
    if (!installedAnswer()) {
        return std::nullopt;
    }
    // A Cancel leaves the path as the caller passed it, as the real dialogs do.
    const std::optional<std::string> answer = installedAnswer()(request);
    if (answer) {
        path = *answer;
    }
    return answer.has_value();
}

}  // namespace

FileChooserAnswer setFileChooserAnswer(FileChooserAnswer answer) {
    // After the swap the parameter holds the previous answer, which is returned so that the caller
    // can put it back later.
    std::swap(installedAnswer(), answer);
    return answer;
}

void AfxMessageBox(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessary"), QString::fromStdString(text), QMessageBox::Ok,
                    dialogParent());
    box.exec();
}

bool askYesNo(const std::string& text) {
    // No is the default button, so Enter pressed at once does not confirm.
    return QMessageBox::question(dialogParent(), QStringLiteral("Tessary"), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool chooseColor(std::uint32_t& packed, const std::string& caption) {
    // Red is in the lowest byte: 0x00FF8040 opens the chooser on red 0x40 = 64, green 0x80 = 128
    // and blue 0xFF = 255.
    const QColor initial(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                         static_cast<int>((packed >> 16) & 0xFF));
    QColorDialog dialog(initial, dialogParent());
    dialog.setWindowTitle(QString::fromStdString(caption));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QColor c = dialog.selectedColor();
    // Packs the channels in the same order as they were unpacked. The top byte becomes zero,
    // whatever it held before.
    packed = static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
             static_cast<std::uint32_t>(c.blue()) << 16;
    return true;
}

bool chooseSaveFile(const std::string& defaultExtension, const std::string& initialName, const std::string& filter,
                    std::string& path, const std::string& caption, const std::string& documentPath) {
    const std::string folder = chooserStartFolder(caption, documentPath);
    if (const auto chosen = answerWithoutDialog(
            {FileChooserRequest::Kind::Save, defaultExtension, initialName, filter, caption, folder}, path)) {
        if (*chosen) {
            rememberChooserFolder(caption, path);
        }
        return *chosen;
    }
    const QString title = QString::fromStdString(caption);
    QFileDialog dialog(dialogParent(), title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFileFilter(filter));
    dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
    if (!folder.empty()) {
        dialog.setDirectory(QFile::decodeName(folder.c_str()));
    }
    // The name alone: a full path would take the chooser back to the document's folder.
    dialog.selectFile(QFileInfo(QString::fromStdString(initialName)).fileName());
    fitChooserColumns(dialog);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return false;
        }
        const QString chosen = dialog.selectedFiles().first();
        const QFileInfo info(chosen);
        // A read-only file is refused and the chooser stays open, as for a read-only folder.
        if (info.exists() && !info.isWritable()) {
            QMessageBox::warning(&dialog, title,
                                 info.fileName() + QStringLiteral(" is read-only.\nChoose another name."));
            continue;
        }
        path = QFile::encodeName(chosen).toStdString();
        rememberChooserFolder(caption, path);
        return true;
    }
}

bool chooseOpenFile(const std::string& filter, std::string& path, const std::string& documentPath) {
    const std::string kind = "Open";
    const std::string folder = chooserStartFolder(kind, documentPath);
    if (const auto chosen = answerWithoutDialog({FileChooserRequest::Kind::Open, {}, {}, filter, {}, folder}, path)) {
        if (*chosen) {
            rememberChooserFolder(kind, path);
        }
        return *chosen;
    }
    QFileDialog dialog(dialogParent(), QStringLiteral("Open"), QFile::decodeName(folder.c_str()), qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    fitChooserColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    const QString file = dialog.selectedFiles().first();
    path = QFile::encodeName(file).toStdString();
    rememberChooserFolder(kind, path);
    return true;
}

}  // namespace tessary
