#include "app/main_frame.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/command_table.h"
#include "app/dialog_commands.h"
#include "app/mesh_commands.h"
#include "app/tessary_app.h"
#include "app/whole_menu_prompt.h"
#include "app/window_placement.h"
#include "document/mesh_status_text.h"
#include "document/tessary_doc.h"
#include "ui/command_ids.h"
#include "ui/command_runner_qt.h"
#include "ui/toolbar_icons_qt.h"
#include "ui/ui_services.h"
#include "viewer/tessary_view.h"

namespace tessary {

namespace {

constexpr const char* kIdleText = "Ready";
// Short enough for the message pane beside the counts of a mesh of millions at the default
// width; the counts pane's tooltip says how to bring the wireframe back.
constexpr const char* kLargeMeshWireframeText = "Wireframe off for a large mesh";
constexpr const char* kLargeMeshWireframeTip =
    "The wireframe is off: over this many faces it would cover the whole picture. "
    "View \u203a Display \u203a Wireframe shows it.";

// "Prompt\nTooltip": the status bar shows the prompt, the tooltip the rest.
QString promptOf(const char* text) {
    return QString::fromUtf8(text).section('\n', 0, 0);
}
QString tooltipOf(const char* text) {
    return QString::fromUtf8(text).section('\n', 1);
}

// Menus whose disabled items can still be highlighted, as on the platform the program was
// designed for: the status bar then shows the item's prompt, which for a greyed mesh command
// says why it is greyed.
class MenuStyle : public QProxyStyle {
public:
    // Overrides a single hint and passes the others to the base style, so the menus otherwise look
    // and behave as the application's style has them.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The keypad as CAD users know it: 1 front, 3 right, 7 top, Ctrl for the opposite side, 5
// toggles the projection; with Num Lock off the keys printed beside the digits do the same.
// These are not menu shortcuts: Qt 6 did not match keypad shortcuts against the key events
// of a real X keyboard, and it tries a keypad key as the plain key when nothing matches, so
// keypad 1 loaded view one and keypad 7 with Num Lock off (Home) the default view. The
// frame claims these keys itself (event, keyPressEvent); the other keypad digits still
// reach the saved views as the plain digits do.
struct KeypadBinding {
    // The key as Qt reports it, which depends on Num Lock: the same physical key gives Key_1 with
    // it on and Key_End with it off.
    Qt::Key key;
    // The modifiers that must be held, without KeypadModifier, which keypadCommand removes before
    // it compares.
    Qt::KeyboardModifiers held;
    unsigned command;
};

constexpr KeypadBinding kKeypadBindings[] = {
    {Qt::Key_1, Qt::NoModifier, ID_VIEW_FRONT},        {Qt::Key_End, Qt::NoModifier, ID_VIEW_FRONT},
    {Qt::Key_1, Qt::ControlModifier, ID_VIEW_BACK},    {Qt::Key_End, Qt::ControlModifier, ID_VIEW_BACK},
    {Qt::Key_3, Qt::NoModifier, ID_VIEW_RIGHT},        {Qt::Key_PageDown, Qt::NoModifier, ID_VIEW_RIGHT},
    {Qt::Key_3, Qt::ControlModifier, ID_VIEW_LEFT},    {Qt::Key_PageDown, Qt::ControlModifier, ID_VIEW_LEFT},
    {Qt::Key_7, Qt::NoModifier, ID_VIEW_TOP},          {Qt::Key_Home, Qt::NoModifier, ID_VIEW_TOP},
    {Qt::Key_7, Qt::ControlModifier, ID_VIEW_BOTTOM},  {Qt::Key_Home, Qt::ControlModifier, ID_VIEW_BOTTOM},
    {Qt::Key_5, Qt::NoModifier, ID_VIEW_ORTHOGRAPHIC}, {Qt::Key_Clear, Qt::NoModifier, ID_VIEW_ORTHOGRAPHIC},
};

// The command of a keypad key, or 0.
unsigned keypadCommand(const QKeyEvent* key) {
    // This flag is what tells keypad 1 from the 1 above the letters, and keypad Home from the
    // separate Home key; without the test the plain keys would lose their saved-view shortcuts.
    if (!(key->modifiers() & Qt::KeypadModifier)) {
        return 0;
    }
    // The rest must match exactly, not merely contain the wanted modifier. Ctrl+keypad 1 leaves
    // ControlModifier and finds the back view; Ctrl+Shift+keypad 1 leaves two flags, matches no
    // row and gives 0.
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    for (const KeypadBinding& b : kKeypadBindings) {
        if (b.key == key->key() && b.held == held) {
            return b.command;
        }
    }
    return 0;
}

}  // namespace

CMainFrame::CMainFrame(CTessaryApp& app, CTessaryDoc& document)
    : m_app(app), m_doc(document), m_largeMeshWireframe(document.m_model) {
    m_runner = std::make_unique<CommandRunner>(this);
    m_runner->setHooks({[this] { commandBegins(); }, [this] { commandEnds(); }});
    m_view = new CTessaryView(document, app.profile(), this);
    m_view->setCommandRunner(m_runner.get());
    setCentralWidget(m_view);
    m_dialogCommands = std::make_unique<DialogCommands>(*m_view, document);
    m_meshCommands = std::make_unique<MeshCommands>(*m_view, document);
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // The program starts with the toolbar hidden and the status bar shown.
    m_toolBar->hide();
    resize(800, 600);
    restoreWindowPlacement(*this);
    setAcceptDrops(true);
    updateTitle();
    updateCommandStates();
    // Every change of the flag shows at once, whichever command or gesture made it.
    // A command on a worker changes the flag there; the title follows when the command ends.
    m_doc.setModifiedListener([this](bool modified) {
        if (QThread::currentThread() == thread()) {
            setWindowModified(modified);
        }
    });
}

// Cuts the two links that would outlast the members. The listener captures this window, while the
// document is only held by reference. The view is a child widget, deleted by the base class
// destructor after m_runner has already been destroyed, so it must not keep the runner's pointer.
CMainFrame::~CMainFrame() {
    m_doc.setModifiedListener({});
    m_view->setCommandRunner(nullptr);
}

void CMainFrame::commandBegins() {
    // Disabling the menu bar takes the focus from it, and the progress dialog takes the
    // window's activation: both are given back when the command ends.
    m_focusBeforeCommand = QApplication::focusWidget();
    // Taken now, while a dialog that has just closed still counts: a user who went to another
    // program meanwhile keeps it.
    m_bActiveBeforeCommand = QGuiApplication::applicationState() == Qt::ApplicationActive;
    menuBar()->setEnabled(false);
    m_toolBar->setEnabled(false);
    statusBar()->showMessage(m_runner->runningTitle() + QStringLiteral("\u2026"));
    // A command begins on the mesh as it is: after an open or a step, the Drawing of the new
    // mesh already names its counts.
    updateMeshStatus();
}

void CMainFrame::commandEnds() {
    menuBar()->setEnabled(true);
    m_toolBar->setEnabled(true);
    giveBackKeyboard();
    statusBar()->showMessage(idleText());
    updateTitle();
    updateCommandStates();
    if (m_bCloseAfterCommand) {
        m_bCloseAfterCommand = false;
        // Once the command's handler has returned; the save prompt then comes as usual.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void CMainFrame::giveBackKeyboard() {
    QWidget* focus = m_focusBeforeCommand.data();
    m_focusBeforeCommand.clear();
    // A command started from a menu by the keyboard leaves the menu bar's keyboard mode
    // behind; the keys belong to the widget that had them before the menu opened.
    if (focus == nullptr || focus == menuBar() || focus->window() != this || !focus->isVisible()) {
        focus = m_view;
    }
    if (isVisible() && m_bActiveBeforeCommand) {
        activateWindow();
    }
    focus->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::addCommand(CommandRow row, QMenu* menu) {
    auto* action = new QAction(menuText(row), this);
    action->setData(row.id);
    const QString prompt = promptOf(row.prompt);
    action->setStatusTip(prompt);
    const QString tip = tooltipOf(row.prompt);
    action->setToolTip(tip.isEmpty() ? prompt : tip);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcuts(row.keys);
    // The action belongs to the window too, so its accelerator works with every menu closed.
    addAction(action);
    if (menu != nullptr) {
        menu->addAction(action);
    }
    const unsigned id = row.id;
    m_commands[id] = Command{action, std::move(row.handler), std::move(row.update), prompt, std::move(row.reason)};
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
}

// Brings one action up to date: the update handler decides its state through the CCmdUI wrapper,
// then the status tip is chosen to match that state.
void CMainFrame::runUpdate(unsigned id, Command& command) {
    CCmdUI ui(id, command.action);
    if (command.update) {
        command.update(&ui);
    } else {
        // A command without an update handler is enabled when it has a handler at all.
        ui.Enable(static_cast<bool>(command.handler));
    }
    // Commands with a reason switch between two tips: the normal prompt while enabled, and the
    // text from the callback while greyed. The callback is asked at each update, so the text
    // follows the current mesh. Commands without one keep the prompt set in addCommand.
    if (command.reason) {
        const QString tip = ui.enabled() ? command.prompt : QString::fromStdString(command.reason());
        if (command.action->statusTip() != tip) {
            command.action->setStatusTip(tip);
        }
    }
}

// Refreshes the whole table and the mesh pane, not just one command, because a single change such
// as opening a file can enable or grey many commands at once.
void CMainFrame::updateCommandStates() {
    for (auto& [id, command] : m_commands) {
        runUpdate(id, command);
    }
    updateMeshStatus();
}

void CMainFrame::updateMeshStatus() {
    if (m_meshStatus != nullptr) {
        m_meshStatus->setText(QString::fromStdString(meshStatusText(m_doc)));
        m_meshStatus->setToolTip(m_largeMeshWireframe.hidingWireframe() ? QString::fromUtf8(kLargeMeshWireframeTip)
                                                                        : QString());
    }
}

bool CMainFrame::runCommand(unsigned id) {
    auto found = m_commands.find(id);
    if (found == m_commands.end()) {
        return false;
    }
    Command& command = found->second;
    runUpdate(id, command);
    // The check mark of a checkable item is ours to set, not the click's.
    const bool ran = command.action->isEnabled() && command.handler;
    if (ran) {
        m_doc.clearCommandMessage();
        const int facesBefore = m_doc.mesh().faceCount();
        const bool hintBefore = m_largeMeshWireframe.hidingWireframe();
        command.handler();
        applyWireframeRule(id, facesBefore);
        const QString note = QString::fromStdString(m_doc.lastCommandMessage());
        if (note != m_commandNote || hintBefore != m_largeMeshWireframe.hidingWireframe()) {
            m_commandNote = note;
            statusBar()->showMessage(idleText());
        }
    }
    updateCommandStates();
    updateTitle();
    return ran;
}

void CMainFrame::applyWireframeRule(unsigned id, int facesBefore) {
    if (id == ID_VIEW_WIREFRAME) {
        m_largeMeshWireframe.userChose(m_doc.m_model.hasFlag(ShowWireframe));
    } else if (m_largeMeshWireframe.meshChanged(facesBefore, m_doc.mesh().faceCount())) {
        m_view->InvalidateRect();
    }
}

void CMainFrame::fileOpened() {
    m_largeMeshWireframe.fileOpened(m_doc.mesh().faceCount());
    statusBar()->showMessage(idleText());
}

// Gives null for an id that is not registered; callers that use the result directly rely on the
// command having been added before.
QAction* CMainFrame::action(unsigned id) const {
    const auto found = m_commands.find(id);
    return found == m_commands.end() ? nullptr : found->second.action;
}

QMenu* CMainFrame::menuAt(const QString& path) {
    QMenu*& menu = m_menus[path];
    if (menu == nullptr) {
        const qsizetype slash = path.lastIndexOf('/');
        const QString title = path.mid(slash + 1);
        menu = slash < 0 ? menuBar()->addMenu(title) : menuAt(path.left(slash))->addMenu(title);
    }
    return menu;
}

void CMainFrame::buildMenus() {
    CommandTargets targets{*this, m_app, m_doc, *m_view, *m_dialogCommands, *m_meshCommands};
    for (CommandRow& row : commandTable(targets)) {
        QMenu* menu = row.menu == nullptr ? nullptr : menuAt(QString::fromUtf8(row.menu));
        if (row.id == 0) {
            menu->addSeparator();
        } else {
            addCommand(std::move(row), menu);
        }
    }
    for (int i = 0; i < kRecentFileCount; ++i) {
        m_recentActions << action(ID_FILE_MRU_FIRST + static_cast<unsigned>(i));
    }
    QMenu* file = menuAt(QStringLiteral("&File"));
    connect(file, &QMenu::aboutToShow, this, [this] { updateRecentFileMenu(); });
    updateRecentFileMenu();
    auto* menuStyle = new MenuStyle;
    menuStyle->setParent(this);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setStyle(menuStyle);
        connect(menu, &QMenu::aboutToShow, this, [this] { updateCommandStates(); });
        showWholePromptsOf(menu, statusBar(), [this] { return statusMessageRoom(false); });
    }
}

void CMainFrame::updateRecentFileMenu() {
    const QStringList& files = m_app.recentFiles();
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* a = m_recentActions[i];
        if (files.isEmpty() && i == 0) {
            // The placeholder, greyed, while the list is empty.
            a->setText(QStringLiteral("Recent File"));
            a->setVisible(true);
        } else if (i < files.size()) {
            // The number becomes the mnemonic, and an ampersand in the path is doubled so that it
            // is shown instead of underlining a letter: "a&b.off" in slot 0 reads "&1 a&&b.off".
            // The path is filled in last, so a percent sign in it is not taken for a place marker.
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QString(files[i]).replace('&', "&&")));
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
}

void CMainFrame::buildToolBar() {
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("standardToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    for (unsigned id : toolbarButtons()) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = action(id);
        a->setIcon(toolbarIcon(id, style()));
        m_toolBar->addAction(a);
    }
}

void CMainFrame::buildStatusBar() {
    QStatusBar* bar = statusBar();
    // The mesh's counts and kind, in a pane of their own beside the lock keys.
    m_meshStatus = new QLabel(bar);
    m_meshStatus->setObjectName(QStringLiteral("meshStatus"));
    bar->addPermanentWidget(m_meshStatus);
    // The lock-key panes: Qt does not report the lock states, so they stay as labels.
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(QString::fromLatin1(indicator), bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setEnabled(false);
        bar->addPermanentWidget(pane);
    }
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& text) { fitStatusMessage(text); });
    bar->showMessage(QString::fromLatin1(kIdleText));
}

void CMainFrame::fitStatusMessage(const QString& text) {
    QStatusBar* bar = statusBar();
    if (!bar->isVisible() || bar->width() <= 0) {
        m_meshStatus->setVisible(true);
        return;
    }
    m_meshStatus->setVisible(bar->fontMetrics().horizontalAdvance(text) <= statusMessageRoom(true));
}

int CMainFrame::statusMessageRoom(bool besideMeshStatus) const {
    // The bar draws its message from a few pixels in up to the first of its panes, which stand
    // at the right with the layout's spacing between them and the size grip after them.
    const QStatusBar* bar = statusBar();
    const int spacing = std::max(0, bar->layout()->spacing());
    int used = besideMeshStatus ? m_meshStatus->sizeHint().width() + spacing : 0;
    for (const QLabel* pane : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pane != m_meshStatus && pane->isVisible()) {
            used += pane->width() + spacing;
        }
    }
    const int grip = bar->isSizeGripEnabled() ? 16 : 0;
    return bar->width() - used - grip - 8;
}

QString CMainFrame::idleText() const {
    if (!m_commandNote.isEmpty()) {
        return m_commandNote;
    }
    return QString::fromUtf8(m_largeMeshWireframe.hidingWireframe() ? kLargeMeshWireframeText : kIdleText);
}

bool CMainFrame::event(QEvent* event) {
    // A keypad key of ours is not a shortcut: claim it, so that it comes as a key press.
    if (event->type() == QEvent::ShortcutOverride && keypadCommand(static_cast<QKeyEvent*>(event)) != 0) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? idleText() : tip);
        return true;
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        const bool handled = QMainWindow::event(event);
        fitStatusMessage(statusBar()->currentMessage());
        return handled;
    }
    return QMainWindow::event(event);
}

// The second half of the keypad handling: the key claimed in event arrives here and runs through
// runCommand, so it obeys the same enable rules as the menu item.
void CMainFrame::keyPressEvent(QKeyEvent* event) {
    if (const unsigned command = keypadCommand(event)) {
        runCommand(command);
        // Accepted even when the command was disabled and did not run, so that the key has no
        // other effect.
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// There are three cases: a command that cannot be cancelled delays the close, one that can is
// stopped after a question, and with nothing running the save prompt decides. In the first two the
// event is ignored, and commandEnds calls close again, which then reaches the third case.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_runner->isRunning() && !m_runner->isCancellable()) {
        // Drawing the mesh cannot stop, and ends soon: the window closes after it.
        event->ignore();
        m_bCloseAfterCommand = true;
        return;
    }
    if (m_runner->isRunning()) {
        // Nothing is lost without asking: the command stops (putting everything back), and
        // the window closes after it as it would have, with the save prompt.
        event->ignore();
        const std::string question =
            m_runner->runningTitle().toStdString() + " is still running. Stop it and close the window?";
        // The question is asked once: after a yes the flag is set, and further attempts to close
        // are just ignored. The runner is tested again because the command may have ended while
        // the question was open; setting the flag then would close the window after some later
        // command.
        if (!m_bCloseAfterCommand && askYesNo(question) && m_runner->isRunning()) {
            m_bCloseAfterCommand = true;
            m_runner->requestCancel();
        }
        return;
    }
    // A false result means that the close was called off. The placement is written only when the
    // window really closes.
    if (m_app.SaveModified()) {
        writeWindowPlacement(placementOf(*this));
        event->accept();
    } else {
        event->ignore();
    }
}

namespace {

// Picks the local files out of a drag; links to other places are left out, and null data gives an
// empty list. A drag of one web link and one local file yields just the file.
QStringList droppedFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

}  // namespace

// The drag is taken when at least one local file is in it, even if other items are mixed in.
// dragMoveEvent and dropEvent use the same test, so that what is shown as acceptable is what the
// drop will take.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (!droppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    // Must be called while the event is still being handled, as it tells the source of the drag
    // that the files were taken. The names are copied into the delayed call, because the event and
    // its data do not live that long.
    event->acceptProposedAction();
    // The drop ends first, so that the program the files came from is not held while the
    // save prompt or an error waits for the user.
    QTimer::singleShot(0, this, [this, files] { m_app.OpenDroppedFiles(files); });
}

void CMainFrame::updateTitle() {
    // [*] is where the window shows an asterisk while the document has unsaved changes.
    setWindowTitle(QString::fromStdString(m_doc.GetTitle()) + QStringLiteral("[*] - Tessary"));
    // Read from the document each time, so that a change made on a worker, which the listener
    // skipped, shows up here.
    setWindowModified(m_doc.IsModified());
}

}  // namespace tessary
