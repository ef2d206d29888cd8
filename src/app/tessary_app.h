#pragma once
// The application: profile, recent files, the one document with its frame and view, the
// file commands (New, Open, Save, Save As, recent files) and the prompt to save a modified
// document before it is replaced or the program ends.
//
// Failures reach the user as a message box with the reason; the document never half-opens
// (a file that does not read leaves the document as it was).

#include <QStringList>
#include <memory>
#include <string>

#include "framework/profile.h"
#include "ui/wait_cursor_qt.h"

namespace tessary {

class CMainFrame;
class CTessaryDoc;
class CTessaryView;
class StartupRead;

class CTessaryApp {
public:
    CTessaryApp();
    CTessaryApp(const CTessaryApp&) = delete;
    CTessaryApp& operator=(const CTessaryApp&) = delete;
    virtual ~CTessaryApp();

    // Start-up: profile, recent files, document, frame and view; then the command line
    // (arguments after the program name): none gives a new document, one names a file to
    // open. A file that cannot be opened is reported and leaves a new document; the window
    // stays. Returns true.
    // With show false the window stays hidden (tests show it themselves).
    bool InitInstance(const QStringList& arguments, bool show = true);
    // Before InitInstance: the command line's file, already being read; when it is the file
    // InitInstance opens, the open takes its result instead of reading the file again.
    void setStartupRead(std::unique_ptr<StartupRead> read);

    CTessaryDoc& document() { return *m_doc; }
    // The user's settings (over QSettings once InitInstance has run).
    ProfileStore& profile() { return *m_profile; }
    CMainFrame& frame() { return *m_frame; }
    CTessaryView& view();

    // File commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnOpenRecentFile(int index);
    void OnAppAbout();

    // File > Open once its dialog has given `path`: the file is read first; one that does
    // not read is reported and changes nothing; then a modified document is offered for
    // saving (Cancel keeps it); then the new mesh replaces it. False when the file did not
    // open or the user cancelled (the user told why).
    bool OpenChosenFile(const QString& path);
    // Files dropped on the window open as File > Open opens them; of several, the first, and
    // the status bar says so.
    void OpenDroppedFiles(const QStringList& paths);

    // The same flow, for recent files and the command line too. `result` (when given) tells
    // a file that did not read from a prompt the user cancelled.
    enum class OpenResult { Opened, Unreadable, Cancelled };
    bool OpenDocumentFile(const QString& path, OpenResult* result = nullptr);
    // Saves to `path`; false (the user told why) on failure, the document unchanged.
    bool DoSave(const QString& path);
    // Offers to save a modified document; false when the user cancelled.
    bool SaveModified();

    // Most recent first, at most 8.
    const QStringList& recentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const QString& path);

private:
    void loadRecentFiles();
    void saveRecentFiles() const;
    void documentShown();
    OpenResult openFile(const QString& path);

    QtWaitCursor m_waitCursor;
    std::unique_ptr<ProfileStore> m_profile;
    std::unique_ptr<CTessaryDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    QStringList m_recentFiles;
    std::unique_ptr<StartupRead> m_startupRead;
};

}  // namespace tessary
