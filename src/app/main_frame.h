#pragma once
// The main window: the menu bar with every command, the accelerators, the toolbar (hidden at
// start), the status bar with its prompts, and the one view as the central widget.
//
// A long command runs off the GUI thread (CommandRunner): while it does, the menus and the
// toolbar are greyed and the window takes no input; closing the window asks to stop it first.
//
// The menus, the shortcuts and the toolbar are built from the command table
// (command_table.h); each command keeps its action, handler and update handler here. Update
// handlers run before any menu opens and after every command, and a command runs only when
// its own update handler enables it, so a greyed item and a refused command always agree.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/command_table.h"
#include "app/large_mesh_wireframe.h"
#include "ui/command_update_qt.h"

class QLabel;
class QMenu;
class QToolBar;

namespace tessary {

class CTessaryApp;
class CTessaryDoc;
class CommandRunner;
class CTessaryView;
class DialogCommands;
class MeshCommands;

class CMainFrame : public QMainWindow {
public:
    CMainFrame(CTessaryApp& app, CTessaryDoc& document);
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;
    ~CMainFrame() override;

    CTessaryView* view() const { return m_view; }
    // What runs the long commands off the GUI thread, behind their progress dialog.
    CommandRunner& commandRunner() const { return *m_runner; }
    QToolBar* toolBar() const { return m_toolBar; }

    // The action of a command, or null for an unknown identifier.
    QAction* action(unsigned id) const;
    // Runs every update handler, and refreshes the mesh pane of the status bar.
    void updateCommandStates();
    QLabel* meshStatusPane() const { return m_meshStatus; }
    // As a click on the item: runs the command when its update handler enables it, then
    // updates every item. False when the command was disabled (or unknown).
    bool runCommand(unsigned id);

    // A file has been opened (or a new document made): the large-mesh rule of the wireframe
    // applies, and the status bar says so while it hides the wireframe.
    void fileOpened();

    // Title "<document> - Tessary", with an asterisk after the document while it is modified.
    void updateTitle();
    // Rebuilds the recent-file entries of the File menu.
    void updateRecentFileMenu();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Files dragged from the desktop: local files are taken, and open as File > Open opens them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The keypad's standard views and projection toggle.
    void keyPressEvent(QKeyEvent* event) override;

private:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI*)>;
    using Reason = std::function<std::string()>;
    struct Command {
        QAction* action = nullptr;
        Handler handler;
        UpdateHandler update;
        QString prompt;  // the status-bar prompt while enabled
        Reason reason;   // while disabled, the prompt says why (mesh commands)
    };

    void addCommand(CommandRow row, QMenu* menu);
    void runUpdate(unsigned id, Command& command);
    // The menu of a table path ("&View/&Display"), made with its parents the first time.
    QMenu* menuAt(const QString& path);
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    // A message too long to stand beside the mesh's counts takes their pane while it shows.
    void fitStatusMessage(const QString& text);
    // The width a status message has, beside the counts pane or in its place.
    int statusMessageRoom(bool besideMeshStatus) const;
    // "Ready", or the last command's note while there is one.
    QString idleText() const;
    void updateMeshStatus();
    // After a command: the large-mesh rule, or the user's own choice of the wireframe.
    void applyWireframeRule(unsigned id, int facesBefore);
    // Around a long command: menus and toolbar greyed, then back with every item updated.
    void commandBegins();
    void commandEnds();
    // The window active again and the keys where they were before the command began.
    void giveBackKeyboard();

    CTessaryApp& m_app;
    CTessaryDoc& m_doc;
    std::unique_ptr<CommandRunner> m_runner;
    CTessaryView* m_view = nullptr;
    // The user chose to stop a command in order to close the window: close once it ends.
    bool m_bCloseAfterCommand = false;
    // Where the keys went, and whether the program was active, as the running command began.
    QPointer<QWidget> m_focusBeforeCommand;
    bool m_bActiveBeforeCommand = false;
    std::unique_ptr<DialogCommands> m_dialogCommands;
    std::unique_ptr<MeshCommands> m_meshCommands;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_meshStatus = nullptr;
    // What the last command could not do in full ("stopped at 11 faces: ..."), shown where
    // the idle text would be until the next command runs.
    QString m_commandNote;
    LargeMeshWireframe m_largeMeshWireframe;
    std::map<QString, QMenu*> m_menus;
    QList<QAction*> m_recentActions;
    std::map<unsigned, Command> m_commands;
};

}  // namespace tessary
