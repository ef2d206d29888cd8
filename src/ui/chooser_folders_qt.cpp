/*
 * Turns the path of a chosen file into its folder and keeps that folder in QSettings, one entry
 * per kind of chooser. Reading and writing go through the same group and the same key function, so
 * what one chooser stores is found again by the next of its kind. A folder is checked against the
 * disk when it is read back, not when it is stored.
 */
#include "ui/chooser_folders_qt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "ui/profile_qt.h"

namespace tessary {

namespace {

constexpr const char* kFoldersGroup = "Folders";

// "Export PLY" -> "ExportPLY": keys without blanks, as the other sections' keys are.
QString keyOf(const std::string& kind) {
    return QString::fromStdString(kind).remove(QLatin1Char(' '));
}

QString folderOf(const std::string& path) {
    return path.empty() ? QString() : QFileInfo(QFile::decodeName(path.c_str())).absolutePath();
}

std::string existing(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? QFile::encodeName(folder).toStdString() : std::string();
}

}  // namespace

std::string chooserStartFolder(const std::string& kind, const std::string& documentPath) {
    const std::string besideDocument = existing(folderOf(documentPath));
    // Save As without a usable document folder falls through to the remembered one, like the other
    // kinds.
    if (kind == "Save As" && !besideDocument.empty()) {
        return besideDocument;
    }
    QSettings settings(kProfileOrganization, kProfileApplication);
    settings.beginGroup(kFoldersGroup);
    const std::string remembered = existing(settings.value(keyOf(kind)).toString());
    return remembered.empty() ? besideDocument : remembered;
}

void rememberChooserFolder(const std::string& kind, const std::string& chosenPath) {
    const QString folder = folderOf(chosenPath);
    if (folder.isEmpty()) {
        return;
    }
    QSettings settings(kProfileOrganization, kProfileApplication);
    settings.beginGroup(kFoldersGroup);
    settings.setValue(keyOf(kind), folder);
}

}  // namespace tessary
