#include "app/tessary_app.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>

#include "app/main_frame.h"
#include "app/startup_read.h"
#include "document/tessary_doc.h"
#include "ui/about_dlg.h"
#include "ui/command_ids.h"
#include "ui/profile_qt.h"
#include "ui/toolbar_icons_qt.h"
#include "ui/ui_services.h"
#include "ui/wait_cursor_qt.h"
#include "viewer/tessary_view.h"

namespace tessary {

namespace {

constexpr const char* kOffFilter = "OFF Meshes (*.OFF)|*.off|All Files (*.*)|*.*||";
// Every format the document opens first, then one filter per format.
#ifdef TESSARY_HAS_SCENE_IMPORT
#define TESSARY_SCENE_PATTERNS ";*.gltf;*.glb;*.3mf;*.dae;*.fbx;*.3ds"
#else
#define TESSARY_SCENE_PATTERNS ""
#endif
constexpr const char* kOpenFilter =
    "Meshes (*.off *.stl *.ply *.obj)|*.off;*.stl;*.ply;*.obj" TESSARY_SCENE_PATTERNS
    "|OFF Meshes (*.OFF)|*.off|STL Files (*.stl)|*.stl|"
    "PLY Files (*.ply)|*.ply|OBJ Files (*.obj)|*.obj|"
#ifdef TESSARY_HAS_SCENE_IMPORT
    "Scenes (*.gltf *.glb *.3mf *.dae *.fbx *.3ds)|*.gltf;*.glb;*.3mf;*.dae;*.fbx;*.3ds|"
#endif
    "All Files (*.*)|*.*||";
constexpr const char* kRecentGroup = "Recent File List";

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// /dir/scan.stl -> /dir/scan.off
std::string offPathBeside(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? path.substr(0, dot) : path) + ".off";
}

}  // namespace

CTessaryApp::CTessaryApp() = default;

CTessaryApp::~CTessaryApp() {
    m_startupRead.reset();
    // The frame (and its view's GL context) goes before the document whose lists it holds.
    m_frame.reset();
    m_doc.reset();
}

CTessaryView& CTessaryApp::view() {
    return *m_frame->view();
}

bool CTessaryApp::InitInstance(const QStringList& arguments, bool show) {
    m_profile = makeQtProfileStore();
    loadRecentFiles();
    QApplication::setWindowIcon(applicationIcon());

    m_doc = std::make_unique<CTessaryDoc>();
    m_doc->setWaitIndicator(&m_waitCursor);
    m_frame = std::make_unique<CMainFrame>(*this, *m_doc);

    m_doc->OnNewDocument();
    documentShown();
    if (show) {
        m_frame->show();
    }
    // A file that does not read leaves the new document and says why; the window stays.
    if (!arguments.isEmpty()) {
        OpenDocumentFile(arguments.first());
    }
    // Read for another argument than the one opened: stopped and let go.
    m_startupRead.reset();
    return true;
}

void CTessaryApp::setStartupRead(std::unique_ptr<StartupRead> read) {
    m_startupRead = std::move(read);
}

void CTessaryApp::documentShown() {
    view().OnInitialUpdate();
    view().compileDisplayListWithProgress();
    m_frame->updateTitle();
    m_frame->updateCommandStates();
}

void CTessaryApp::OnFileNew() {
    if (!SaveModified()) {
        return;
    }
    m_doc->OnNewDocument();
    m_frame->fileOpened();
    documentShown();
}

void CTessaryApp::OnFileOpen() {
    // The file is chosen and read before the save prompt: cancelling the dialog, or a file
    // that does not read, must not have saved anything.
    std::string path;
    if (chooseOpenFile(kOpenFilter, path, m_doc->GetPathName())) {
        OpenDocumentFile(QFile::decodeName(path.c_str()));
    }
}

bool CTessaryApp::OpenChosenFile(const QString& path) {
    return OpenDocumentFile(path);
}

void CTessaryApp::OpenDroppedFiles(const QStringList& paths) {
    if (paths.isEmpty() || !OpenChosenFile(paths.first())) {
        return;
    }
    if (paths.size() > 1) {
        m_frame->statusBar()->showMessage(QStringLiteral("Opened %1, the first of the %2 files dropped")
                                              .arg(QFileInfo(paths.first()).fileName())
                                              .arg(paths.size()));
    }
}

void CTessaryApp::OnOpenRecentFile(int index) {
    if (index < 0 || index >= m_recentFiles.size()) {
        return;
    }
    const QString path = m_recentFiles[index];
    OpenResult result = OpenResult::Opened;
    if (!OpenDocumentFile(path, &result) && result == OpenResult::Unreadable) {
        // A file that is gone or no longer reads leaves the list, as it would on any desktop.
        m_recentFiles.removeAll(path);
        saveRecentFiles();
        m_frame->updateRecentFileMenu();
    }
}

bool CTessaryApp::OpenDocumentFile(const QString& path, OpenResult* result) {
    const OpenResult r = openFile(path);
    if (result != nullptr) {
        *result = r;
    }
    return r == OpenResult::Opened;
}

CTessaryApp::OpenResult CTessaryApp::openFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Read aside: until the file has read completely, and the user has let the modified
    // document go, the window keeps showing what it showed.
    OpenedFile opened;
    const QString label = QStringLiteral("Open %1\u2026").arg(QFileInfo(absolute).fileName());
    // The command line's file may have been reading since the process started.
    std::unique_ptr<StartupRead> early;
    if (m_startupRead && m_startupRead->absolutePath() == absolute) {
        early = std::move(m_startupRead);
    }
    const bool read = view().runLong(QStringLiteral("Open"), label, [&](Progress& progress) {
        opened = early ? early->take(progress) : CTessaryDoc::readFile(localPath(absolute), progress);
        return opened.read;
    });
    if (!read) {
        // Stopped by the user: the document that was open stays, and there is nothing to say.
        if (view().lastCommandCancelled() || opened.cancelled) {
            return OpenResult::Cancelled;
        }
        AfxMessageBox(opened.failureText());
        return OpenResult::Unreadable;
    }
    if (!SaveModified()) {
        return OpenResult::Cancelled;
    }
    m_doc->openFile(std::move(opened));
    m_frame->fileOpened();
    AddToRecentFileList(absolute);
    documentShown();
    return OpenResult::Opened;
}

bool CTessaryApp::DoSave(const QString& path) {
    const std::string target = localPath(path);
    if (!view().runDocumentCommand(QStringLiteral("Save"),
                                   [&](Progress& progress) { return m_doc->save(target, progress); })) {
        if (!view().lastCommandCancelled()) {
            AfxMessageBox(m_doc->lastError());
        }
        return false;
    }
    AddToRecentFileList(QFileInfo(path).absoluteFilePath());
    m_frame->updateTitle();
    m_frame->updateCommandStates();
    return true;
}

void CTessaryApp::OnFileSave() {
    // A mesh opened from STL, PLY or OBJ has no OFF file yet; saving over the original would
    // replace it with a file of another format.
    if (m_doc->GetPathName().empty() || m_doc->m_fileFormat != MeshFileFormat::Off) {
        OnFileSaveAs();
        return;
    }
    DoSave(QFile::decodeName(m_doc->GetPathName().c_str()));
}

void CTessaryApp::OnFileSaveAs() {
    std::string initial = m_doc->GetPathName().empty() ? m_doc->GetTitle() : m_doc->GetPathName();
    if (!m_doc->GetPathName().empty() && m_doc->m_fileFormat != MeshFileFormat::Off) {
        initial = offPathBeside(initial);  // NAME.off beside the original
    }
    std::string path;
    if (!chooseSaveFile("off", initial, kOffFilter, path, "Save As", m_doc->GetPathName())) {
        return;
    }
    DoSave(QFile::decodeName(path.c_str()));
}

bool CTessaryApp::SaveModified() {
    if (!m_doc->IsModified()) {
        return true;
    }
    const QString text = QStringLiteral("Save changes to %1?").arg(QString::fromStdString(m_doc->GetTitle()));
    const auto answer =
        QMessageBox::question(m_frame.get(), QStringLiteral("Tessary"), text,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::No) {
        return true;
    }
    if (answer != QMessageBox::Yes) {
        return false;  // Cancel, or the box closed some other way: keep the document
    }
    OnFileSave();
    // Saving was cancelled or failed: the document is still modified, so stay.
    return !m_doc->IsModified();
}

void CTessaryApp::OnAppAbout() {
    CAboutDlg about(m_frame.get());
    about.exec();
}

void CTessaryApp::AddToRecentFileList(const QString& path) {
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount) {
        m_recentFiles.removeLast();
    }
    saveRecentFiles();
    if (m_frame) {
        m_frame->updateRecentFileMenu();
    }
}

void CTessaryApp::loadRecentFiles() {
    QSettings settings(kProfileOrganization, kProfileApplication);
    settings.beginGroup(kRecentGroup);
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty()) {
            m_recentFiles << path;
        }
    }
}

void CTessaryApp::saveRecentFiles() const {
    QSettings settings(kProfileOrganization, kProfileApplication);
    settings.beginGroup(kRecentGroup);
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= m_recentFiles.size()) {
            settings.setValue(key, m_recentFiles[i - 1]);
        } else {
            settings.remove(key);
        }
    }
}

}  // namespace tessary
