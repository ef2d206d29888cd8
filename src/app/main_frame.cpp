#include "app/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QThread>
#include <QToolBar>

#include "document/disabled_reason.h"
#include "app/tessary_app.h"
#include "app/view_dialog_commands.h"
#include "app/repair_commands.h"
#include "app/window_placement.h"
#include "document/mesh_status_text.h"
#include "document/tessary_doc.h"
#include "ui/command_ids.h"
#include "ui/command_runner_qt.h"
#include "ui/ui_services.h"
#include "ui/toolbar_icons_qt.h"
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
QString promptOf(const char* text) { return QString::fromUtf8(text).section('\n', 0, 0); }
QString tooltipOf(const char* text) { return QString::fromUtf8(text).section('\n', 1); }

// Menus whose disabled items can still be highlighted, as on the platform the program was
// designed for: the status bar then shows the item's prompt, which for a greyed mesh command
// says why it is greyed.
class MenuStyle : public QProxyStyle {
public:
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
    Qt::Key key;
    Qt::KeyboardModifiers held;
    unsigned command;
};

constexpr KeypadBinding kKeypadBindings[] = {
    {Qt::Key_1, Qt::NoModifier, ID_VIEW_FRONT},          {Qt::Key_End, Qt::NoModifier, ID_VIEW_FRONT},
    {Qt::Key_1, Qt::ControlModifier, ID_VIEW_BACK},      {Qt::Key_End, Qt::ControlModifier, ID_VIEW_BACK},
    {Qt::Key_3, Qt::NoModifier, ID_VIEW_RIGHT},          {Qt::Key_PageDown, Qt::NoModifier, ID_VIEW_RIGHT},
    {Qt::Key_3, Qt::ControlModifier, ID_VIEW_LEFT},      {Qt::Key_PageDown, Qt::ControlModifier, ID_VIEW_LEFT},
    {Qt::Key_7, Qt::NoModifier, ID_VIEW_TOP},            {Qt::Key_Home, Qt::NoModifier, ID_VIEW_TOP},
    {Qt::Key_7, Qt::ControlModifier, ID_VIEW_BOTTOM},    {Qt::Key_Home, Qt::ControlModifier, ID_VIEW_BOTTOM},
    {Qt::Key_5, Qt::NoModifier, ID_VIEW_ORTHOGRAPHIC},   {Qt::Key_Clear, Qt::NoModifier, ID_VIEW_ORTHOGRAPHIC},
};

// The command of a keypad key, or 0.
unsigned keypadCommand(const QKeyEvent* key) {
    if (!(key->modifiers() & Qt::KeypadModifier)) {
        return 0;
    }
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
    m_dialogCommands = std::make_unique<CViewDialogCommands>(*m_view, document);
    m_repairCommands = std::make_unique<CRepairCommands>(*m_view, document);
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

QAction* CMainFrame::addCommand(QMenu* menu, unsigned id, const char* text, const char* prompt, Handler handler,
                                UpdateHandler update) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setData(id);
    action->setStatusTip(promptOf(prompt));
    const QString tip = tooltipOf(prompt);
    action->setToolTip(tip.isEmpty() ? promptOf(prompt) : tip);
    action->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to the window too, so its accelerator works with every menu closed.
    addAction(action);
    if (menu != nullptr) {
        menu->addAction(action);
    }
    m_commands[id] = Command{action, std::move(handler), std::move(update), promptOf(prompt), {}};
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    return action;
}

void CMainFrame::runUpdate(unsigned id, Command& command) {
    CCmdUI ui(id, command.action);
    if (command.update) {
        command.update(&ui);
    } else {
        // A command without an update handler is enabled when it has a handler at all.
        ui.Enable(static_cast<bool>(command.handler));
    }
    if (command.reason) {
        const QString tip = ui.enabled() ? command.prompt : QString::fromStdString(command.reason());
        if (command.action->statusTip() != tip) {
            command.action->setStatusTip(tip);
        }
    }
}

void CMainFrame::setDisabledReason(unsigned id, Reason reason) {
    const auto found = m_commands.find(id);
    if (found != m_commands.end()) {
        found->second.reason = std::move(reason);
    }
}

void CMainFrame::setMeshCommandReasons() {
    CTessaryDoc& doc = m_doc;
    const std::pair<unsigned, SubdivisionScheme> schemes[] = {
        {ID_SUBDIVIDE_4SPLIT, SubdivisionScheme::FourSplit},
        {ID_SUBDIVIDE_9SPLIT, SubdivisionScheme::NineSplit},
        {ID_SUBDIVIDE_BUTTERFLY, SubdivisionScheme::Butterfly},
        {ID_SUBDIVIDE_CATMULL_CLARK, SubdivisionScheme::CatmullClark},
        {ID_SUBDIVIDE_DOO_SABIN, SubdivisionScheme::DooSabin},
        {ID_SUBDIVIDE_LOOP, SubdivisionScheme::Loop},
        {ID_SUBDIVIDE_PN_SPLIT, SubdivisionScheme::PnSplit},
        {ID_SUBDIVIDE_QUAD_SPLIT, SubdivisionScheme::QuadSplit},
    };
    for (const auto& [id, scheme] : schemes) {
        const SubdivisionScheme s = scheme;
        setDisabledReason(id, [&doc, s] { return disabledReason(doc, doc.subdivideRefusal(s), subdivisionNeeds(s)); });
    }
    setDisabledReason(ID_TOOLS_DECIMATE, [&doc] { return disabledReason(doc, doc.decimateRefusal(), {false, true}); });
    setDisabledReason(ID_TOOLS_TESSELLATE, [&doc] { return disabledReason(doc.tessellateRefusal(), {}); });
    for (const unsigned id : {ID_TOOLS_MATRIX_TRANSFORM, ID_TOOLS_PERTURB, ID_TOOLS_NORMALIZE}) {
        setDisabledReason(id, [&doc] { return disabledReason(doc.vertexToolRefusal(), {}); });
    }
    for (const unsigned id : {ID_REPAIR_WELD, ID_REPAIR_REMOVE_UNREFERENCED, ID_REPAIR_REMOVE_DEGENERATE,
                              ID_REPAIR_REMOVE_SMALL_PIECES, ID_REPAIR_ORIENT, ID_REPAIR_MAKE_REGULAR,
                              ID_TOOLS_SMOOTH}) {
        setDisabledReason(id, [&doc] { return disabledReason(doc.repairRefusal(), {}); });
    }
    setDisabledReason(ID_REPAIR_FILL_HOLES, [&doc] { return disabledReason(doc.fillHolesRefusal(), {}); });
}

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

QAction* CMainFrame::action(unsigned id) const {
    const auto found = m_commands.find(id);
    return found == m_commands.end() ? nullptr : found->second.action;
}

void CMainFrame::setShortcuts(unsigned id, const QList<QKeySequence>& keys) {
    if (QAction* a = action(id)) {
        a->setShortcuts(keys);
    }
}

void CMainFrame::buildMenus() {
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    buildSubdivisionMenu();
    buildExportMenu();
    buildToolsMenu();
    buildHelpMenu();
    setMeshCommandReasons();
    auto* menuStyle = new MenuStyle;
    menuStyle->setParent(this);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setStyle(menuStyle);
        connect(menu, &QMenu::aboutToShow, this, [this] { updateCommandStates(); });
    }
}

void CMainFrame::buildFileMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu = file;
    addCommand(file, ID_FILE_NEW, "&New\tCtrl+N", "Create a new document\nNew", [this] { m_app.OnFileNew(); });
    addCommand(file, ID_FILE_OPEN, "&Open...\tCtrl+O", "Open an existing document\nOpen",
               [this] { m_app.OnFileOpen(); });
    // Nothing to save without a mesh: an empty file would not open again.
    auto needsMeshToSave = [this](CCmdUI* ui) { ui->Enable(m_doc.saveRefusal() == Refusal::None); };
    addCommand(file, ID_FILE_SAVE, "&Save\tCtrl+S", "Save the active document\nSave", [this] { m_app.OnFileSave(); },
               needsMeshToSave);
    addCommand(file, ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name\nSave As",
               [this] { m_app.OnFileSaveAs(); }, needsMeshToSave);
    addCommand(file, ID_FILE_REVERT, "Revert", "Revert to last saved version of file; Revert cannot be undone\nRevert",
               [this] { m_view->OnRevert(); }, [this](CCmdUI* ui) { m_view->OnUpdateRevert(ui); });
    file->addSeparator();
    for (int i = 0; i < kRecentFileCount; ++i) {
        const unsigned id = ID_FILE_MRU_FIRST + static_cast<unsigned>(i);
        QAction* a = addCommand(file, id, "Recent File", "Open this document", [this, i] { m_app.OnOpenRecentFile(i); },
                                [this, i](CCmdUI* ui) { ui->Enable(i < m_app.recentFiles().size()); });
        m_recentActions << a;
    }
    m_recentSeparator = file->addSeparator();
    addCommand(file, ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents\nExit",
               [this] { close(); });
    setShortcuts(ID_FILE_NEW, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    setShortcuts(ID_FILE_OPEN, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    setShortcuts(ID_FILE_SAVE, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    connect(file, &QMenu::aboutToShow, this, [this] { updateRecentFileMenu(); });
    updateRecentFileMenu();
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
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QString(files[i]).replace('&', "&&")));
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
}

void CMainFrame::buildEditMenu() {
    // Undo and Redo name the command they take back or bring again; Cut, Copy and Paste have
    // no handlers, so they and their accelerators stay disabled.
    CViewDialogCommands* d = m_dialogCommands.get();
    CTessaryView* v = m_view;
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    addCommand(edit, ID_EDIT_UNDO, "&Undo\tCtrl+Z", "Undo the last action\nUndo", [v] { v->OnEditUndo(); },
               [v](CCmdUI* ui) { v->OnUpdateEditUndo(ui); });
    addCommand(edit, ID_EDIT_REDO, "&Redo\tCtrl+Y", "Redo the previously undone action\nRedo",
               [v] { v->OnEditRedo(); }, [v](CCmdUI* ui) { v->OnUpdateEditRedo(ui); });
    CTessaryDoc& doc = m_doc;
    setDisabledReason(ID_EDIT_UNDO, [&doc] { return undoDisabledReason(doc); });
    edit->addSeparator();
    addCommand(edit, ID_EDIT_CUT, "Cu&t\tCtrl+X", "Cut the selection and put it on the Clipboard\nCut", {});
    addCommand(edit, ID_EDIT_COPY, "&Copy\tCtrl+C", "Copy the selection and put it on the Clipboard\nCopy", {});
    addCommand(edit, ID_EDIT_PASTE, "&Paste\tCtrl+V", "Insert Clipboard contents\nPaste", {});
    addCommand(edit, ID_EDIT_COPY_IMAGE, "Copy &Image\tCtrl+Shift+C", "Put the view's picture on the Clipboard\nCopy Image",
               [d] { d->OnCopyImage(); }, [d](CCmdUI* ui) { d->OnUpdateExportImage(ui); });
    edit->addSeparator();
    addCommand(edit, ID_EDIT_HISTORY_MEMORY, "&History Memory...",
               "Set how much memory the undo history may keep\nHistory Memory", [d] { d->OnHistoryMemory(); });
    setShortcuts(ID_EDIT_UNDO, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    setShortcuts(ID_EDIT_REDO, {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    setShortcuts(ID_EDIT_CUT, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    setShortcuts(ID_EDIT_COPY, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    setShortcuts(ID_EDIT_PASTE, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    setShortcuts(ID_EDIT_COPY_IMAGE, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
}

void CMainFrame::buildViewMenu() {
    CViewDialogCommands* d = m_dialogCommands.get();
    CTessaryView* v = m_view;
    auto needsMesh = [v](CCmdUI* ui) { v->OnUpdateNeedsMesh(ui); };
    auto colors = [d](CCmdUI* ui) { d->OnUpdateColorCommand(ui); };
    auto lighting = [d](CCmdUI* ui) { d->OnUpdateLightingCommand(ui); };
    auto savedView = [v](CCmdUI* ui) { v->OnUpdateSavedView(ui); };

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    addCommand(view, ID_VIEW_MESH_INFO, "Mesh &Info...", "Display current mesh information\nMesh Information",
               [d] { d->OnMeshInfo(); }, [d](CCmdUI* ui) { d->OnUpdateMeshInfo(ui); });
    view->addSeparator();

    QMenu* display = view->addMenu(QStringLiteral("&Display"));
    addCommand(display, ID_VIEW_WIREFRAME, "&Wireframe", "Toggle wireframe display\nWireframe",
               [v] { v->OnWireframe(); }, [v](CCmdUI* ui) { v->OnUpdateWireframe(ui); });
    addCommand(display, ID_VIEW_SHADED, "&Shaded", "Toggle shaded display\nShaded", [v] { v->OnShaded(); },
               [v](CCmdUI* ui) { v->OnUpdateShaded(ui); });
    addCommand(display, ID_VIEW_SMOOTH, "S&mooth", "Toggle smooth/flat shading\nSmooth Shading",
               [v] { v->OnSmooth(); }, [v](CCmdUI* ui) { v->OnUpdateSmooth(ui); });
    addCommand(display, ID_VIEW_POINTS, "&Points", "Toggle display of the vertices as points\nPoints",
               [v] { v->OnPoints(); }, [v](CCmdUI* ui) { v->OnUpdatePoints(ui); });
    addCommand(display, ID_VIEW_ORTHOGRAPHIC, "&Orthographic\tNum+5",
               "Toggle orthographic/perspective projection\nOrthographic", [v] { v->OnOrthographic(); },
               [v](CCmdUI* ui) { v->OnUpdateOrthographic(ui); });
    addCommand(display, ID_VIEW_BOUNDARIES, "&Boundaries", "Show the boundary edges in a colour of their own\nBoundaries",
               [v] { v->OnBoundaries(); }, [v](CCmdUI* ui) { v->OnUpdateBoundaries(ui); });
    addCommand(display, ID_VIEW_PROBLEMS, "P&roblems",
               "Mark the non-manifold and misoriented edges and the non-manifold vertices\nProblems",
               [v] { v->OnProblems(); }, [v](CCmdUI* ui) { v->OnUpdateProblems(ui); });

    QMenu* colorMenu = view->addMenu(QStringLiteral("&Colors"));
    QMenu* mesh = colorMenu->addMenu(QStringLiteral("&Mesh"));
    QMenu* outside = mesh->addMenu(QStringLiteral("&Outside"));
    addCommand(outside, ID_COLOR_OUTSIDE_SET, "&Set...", "Set the outside material of the mesh\nSet Outside Material",
               [d] { d->OnOutsideMaterialSet(); }, colors);
    addCommand(outside, ID_COLOR_OUTSIDE_DEFAULT, "&Default", "Restore to default color\nDefault",
               [d] { d->OnOutsideMaterialDefault(); }, colors);
    QMenu* inside = mesh->addMenu(QStringLiteral("&Inside"));
    addCommand(inside, ID_COLOR_INSIDE_SET, "&Set...", "Set the inside material of the mesh\nSet Inside Material",
               [d] { d->OnInsideMaterialSet(); }, colors);
    addCommand(inside, ID_COLOR_INSIDE_DEFAULT, "&Default", "Restore to default color\nDefault",
               [d] { d->OnInsideMaterialDefault(); }, colors);
    QMenu* wire = mesh->addMenu(QStringLiteral("&Wireframe"));
    addCommand(wire, ID_COLOR_WIREFRAME_SET, "&Set...", "Set the color of the wireframe display\nWireframe Color",
               [d] { d->OnWireColorSet(); }, colors);
    addCommand(wire, ID_COLOR_WIREFRAME_DEFAULT, "&Default",
               "Set the color of the wireframe display to default\nDefault Wireframe Color",
               [d] { d->OnWireColorDefault(); }, colors);
    QMenu* background = colorMenu->addMenu(QStringLiteral("&Background"));
    addCommand(background, ID_COLOR_BACKGROUND_SET, "&Set...", "Set the background color\nSet Background Color",
               [d] { d->OnBackgroundSet(); }, colors);
    addCommand(background, ID_COLOR_BACKGROUND_DEFAULT, "&Default",
               "Set the background color to the default\nRestore Default Background Color",
               [d] { d->OnBackgroundDefault(); }, colors);

    QMenu* lightingMenu = view->addMenu(QStringLiteral("&Lighting"));
    addCommand(lightingMenu, ID_LIGHTING_SET, "&Set...", "Set the lighting parameters\nSet Lighting",
               [d] { d->OnLightingSet(); }, lighting);
    addCommand(lightingMenu, ID_LIGHTING_DEFAULT, "&Default", "Restore default lighting\nDefault Lighting",
               [d] { d->OnLightingDefault(); }, lighting);

    QMenu* viewing = view->addMenu(QStringLiteral("Vie&wing"));
    addCommand(viewing, ID_VIEWING_SET, "&Set...", "Manually set viewing parameters\nSet Viewing Parameters",
               [d] { d->OnViewingSet(); }, [d](CCmdUI* ui) { d->OnUpdateViewingSet(ui); });
    QMenu* load = viewing->addMenu(QStringLiteral("&Load"));
    addCommand(load, ID_VIEW_LOAD_DEFAULT, "&Default\tHome", "Load default view\nDefault View",
               [v] { v->OnViewDefault(); }, savedView);
    addCommand(load, ID_VIEW_LOAD_ONE, "View One\t&1", "Load saved view one\nView One", [v] { v->OnLoadViewOne(); },
               savedView);
    addCommand(load, ID_VIEW_LOAD_TWO, "View Two\t&2", "Load saved view two\nView Two", [v] { v->OnLoadViewTwo(); },
               savedView);
    addCommand(load, ID_VIEW_LOAD_THREE, "View Three\t&3", "Load saved view three\nView Three",
               [v] { v->OnLoadViewThree(); }, savedView);
    QMenu* save = viewing->addMenu(QStringLiteral("&Save"));
    addCommand(save, ID_VIEW_SAVE_ONE, "View One\tCtrl+&1", "Save view one\nView One", [v] { v->OnSaveViewOne(); },
               savedView);
    addCommand(save, ID_VIEW_SAVE_TWO, "View Two\tCtrl+&2", "Save view two\nView Two", [v] { v->OnSaveViewTwo(); },
               savedView);
    addCommand(save, ID_VIEW_SAVE_THREE, "View Three\tCtrl+&3", "Save view three\nView Three",
               [v] { v->OnSaveViewThree(); }, savedView);
    QMenu* lookAt = viewing->addMenu(QStringLiteral("Look &At"));
    addCommand(lookAt, ID_LOOKAT_CENTER, "&Center", "Look at the center of the bounding box of the mesh\nLook At Center",
               [v] { v->OnLookAtCenter(); }, needsMesh);
    addCommand(lookAt, ID_LOOKAT_CENTROID, "Cen&troid", "Look at the centroid of the mesh\nLook At Centroid",
               [v] { v->OnLookAtCentroid(); }, needsMesh);
    addCommand(lookAt, ID_LOOKAT_ZERO, "&Zero", "Look at the zero of the current space\nLook At Zero",
               [v] { v->OnLookAtZero(); }, needsMesh);
    viewing->addSeparator();
    addCommand(viewing, ID_VIEW_FREE_CAMERA, "Free &camera\tC",
               "Toggle free-ranging or orbiting camera control\nFree Camera", [v] { v->OnFreeCamera(); },
               [v](CCmdUI* ui) { v->OnUpdateFreeCamera(ui); });
    addCommand(view, ID_VIEW_FIT_MESH, "&Fit Mesh\tF", "Frame the whole mesh in the view\nFit Mesh",
               [v] { v->OnFitMesh(); }, needsMesh);
    QMenu* standard = view->addMenu(QStringLiteral("Standard &Views"));
    struct StandardEntry {
        unsigned id;
        const char* text;
        const char* prompt;
        StandardView side;
    };
    const StandardEntry standardViews[] = {
        {ID_VIEW_FRONT, "&Front\tNum+1", "Look at the mesh from the front\nFront View", StandardView::Front},
        {ID_VIEW_BACK, "&Back\tCtrl+Num+1", "Look at the mesh from the back\nBack View", StandardView::Back},
        {ID_VIEW_LEFT, "&Left\tCtrl+Num+3", "Look at the mesh from the left\nLeft View", StandardView::Left},
        {ID_VIEW_RIGHT, "&Right\tNum+3", "Look at the mesh from the right\nRight View", StandardView::Right},
        {ID_VIEW_TOP, "&Top\tNum+7", "Look down at the mesh from above\nTop View", StandardView::Top},
        {ID_VIEW_BOTTOM, "B&ottom\tCtrl+Num+7", "Look up at the mesh from below\nBottom View", StandardView::Bottom},
        {ID_VIEW_ISOMETRIC, "&Isometric", "Look at the mesh along the diagonal of its box\nIsometric View",
         StandardView::Isometric},
    };
    for (const StandardEntry& e : standardViews) {
        const StandardView side = e.side;
        addCommand(standard, e.id, e.text, e.prompt, [v, side] { v->OnStandardView(side); }, needsMesh);
    }
    view->addSeparator();
    addCommand(view, ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar",
               [this] { m_toolBar->setVisible(m_toolBar->isHidden()); },
               [this](CCmdUI* ui) {
                   ui->Enable(true);
                   ui->SetCheck(m_toolBar->isHidden() ? 0 : 1);
               });
    addCommand(view, ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle StatusBar",
               [this] { statusBar()->setVisible(statusBar()->isHidden()); },
               [this](CCmdUI* ui) {
                   ui->Enable(true);
                   ui->SetCheck(statusBar()->isHidden() ? 0 : 1);
               });

    setShortcuts(ID_VIEW_LOAD_DEFAULT, {QKeySequence(Qt::Key_Home)});
    setShortcuts(ID_VIEW_LOAD_ONE, {QKeySequence(Qt::Key_1)});
    setShortcuts(ID_VIEW_LOAD_TWO, {QKeySequence(Qt::Key_2)});
    setShortcuts(ID_VIEW_LOAD_THREE, {QKeySequence(Qt::Key_3)});
    setShortcuts(ID_VIEW_SAVE_ONE, {QKeySequence(Qt::CTRL | Qt::Key_1)});
    setShortcuts(ID_VIEW_SAVE_TWO, {QKeySequence(Qt::CTRL | Qt::Key_2)});
    setShortcuts(ID_VIEW_SAVE_THREE, {QKeySequence(Qt::CTRL | Qt::Key_3)});
    setShortcuts(ID_VIEW_FREE_CAMERA, {QKeySequence(Qt::Key_C)});
    setShortcuts(ID_VIEW_FIT_MESH, {QKeySequence(Qt::Key_F)});
}

void CMainFrame::buildSubdivisionMenu() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Subdivision"));
    struct Entry {
        unsigned id;
        const char* text;
        const char* prompt;
        SubdivisionScheme scheme;
    };
    const Entry entries[] = {
        {ID_SUBDIVIDE_4SPLIT, "&4-Split", "Split each triangle into four\n4-Split", SubdivisionScheme::FourSplit},
        {ID_SUBDIVIDE_9SPLIT, "&9-Split", "Split each triangle into nine\n9-Split", SubdivisionScheme::NineSplit},
        {ID_SUBDIVIDE_BUTTERFLY, "&Butterfly", "Do one iteration of Butterfly subdivision\nButterfly Subdivision",
         SubdivisionScheme::Butterfly},
        {ID_SUBDIVIDE_CATMULL_CLARK, "&Catmull-Clark",
         "Do one iteration of Catmull-Clark subdivision\nCatmull-Clark Subdivision", SubdivisionScheme::CatmullClark},
        {ID_SUBDIVIDE_DOO_SABIN, "&Doo-Sabin", "Do one iteration of Doo-Sabin subdivision\nDoo-Sabin Subdivision",
         SubdivisionScheme::DooSabin},
        {ID_SUBDIVIDE_LOOP, "&Loop", "Do one iteration of Loop subdivision\nLoop Subdivision", SubdivisionScheme::Loop},
        {ID_SUBDIVIDE_PN_SPLIT, "&PN-Split", "Split each triangle into nine using the PN algorithm\nPN-Split",
         SubdivisionScheme::PnSplit},
        {ID_SUBDIVIDE_QUAD_SPLIT, "&Quad-Split", "Break each face into quads around its centroid\nQuad-Split",
         SubdivisionScheme::QuadSplit},
    };
    CTessaryView* v = m_view;
    for (const Entry& e : entries) {
        const SubdivisionScheme scheme = e.scheme;
        addCommand(menu, e.id, e.text, e.prompt, [v, scheme] { v->OnSubdivide(scheme); },
                   [v, scheme](CCmdUI* ui) { v->OnUpdateSubdivide(ui, scheme); });
    }
}

void CMainFrame::buildExportMenu() {
    CViewDialogCommands* d = m_dialogCommands.get();
    QMenu* menu = menuBar()->addMenu(QStringLiteral("E&xport"));
    addCommand(menu, ID_EXPORT_IMAGE, "&Image to BMP...", "Export current image to a Windows Bitmap (BMP)\nExport BMP",
               [d] { d->OnExportImage(); }, [d](CCmdUI* ui) { d->OnUpdateExportImage(ui); });
    addCommand(menu, ID_EXPORT_PICTURE, "I&mage...",
               "Export the view as a PNG, JPEG or bitmap picture, at a size of your choice\nExport Image",
               [d] { d->OnExportPicture(); }, [d](CCmdUI* ui) { d->OnUpdateExportImage(ui); });
    menu->addSeparator();
    auto stl = [d](CCmdUI* ui) { d->OnUpdateExportStl(ui); };
    auto meshExport = [d](CCmdUI* ui) { d->OnUpdateExportMesh(ui); };
    addCommand(menu, ID_EXPORT_STL_ASCII, "Mesh to &ASCII STL..", "Export current mesh to an ASCII STL\nExport ASCII STL",
               [d] { d->OnExportStlAscii(); }, stl);
    addCommand(menu, ID_EXPORT_STL_BINARY, "Mesh to &Binary STL..",
               "Export current mesh to a binary STL\nExport Binary STL", [d] { d->OnExportStlBinary(); }, stl);
    addCommand(menu, ID_EXPORT_POINTS, "Mesh to Point &Cloud...",
               "Export current mesh to a point/normal cloud\nExport Point Cloud", [d] { d->OnExportPoints(); },
               meshExport);
    addCommand(menu, ID_EXPORT_PLY, "Mesh to &PLY...", "Export current mesh to a PLY\nExport PLY",
               [d] { d->OnExportPly(); }, meshExport);
    addCommand(menu, ID_EXPORT_OBJ, "&OBJ...", "Export current mesh to an OBJ, polygons as they are\nExport OBJ",
               [d] { d->OnExportObj(); }, meshExport);
    addCommand(menu, ID_EXPORT_3MF, "&3MF...", "Export current mesh to a 3MF package, as 3-D printing takes it\nExport 3MF",
               [d] { d->OnExportThreeMf(); }, meshExport);
}

void CMainFrame::buildToolsMenu() {
    CViewDialogCommands* d = m_dialogCommands.get();
    CTessaryView* v = m_view;
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Tools"));
    addCommand(menu, ID_TOOLS_MATRIX_TRANSFORM, "&Matrix Transform...",
               "Transform the mesh by a matrix\nMatrix Transform", [d] { d->OnMatrixTransform(); },
               [d](CCmdUI* ui) { d->OnUpdateMatrixTransform(ui); });
    addCommand(menu, ID_TOOLS_DECIMATE, "&Decimate...", "Decimate the mesh\nDecimate", [d] { d->OnDecimate(); },
               [d](CCmdUI* ui) { d->OnUpdateDecimate(ui); });
    addCommand(menu, ID_TOOLS_PERTURB, "&Perturb...",
               "Perturb every point in the mesh by a random amount\nPerturb", [d] { d->OnPerturb(); },
               [d](CCmdUI* ui) { d->OnUpdatePerturb(ui); });
    addCommand(menu, ID_TOOLS_TESSELLATE, "&Tessellate", "Tessellate the mesh into triangles\nTessellate",
               [v] { v->OnTessellate(); }, [v](CCmdUI* ui) { v->OnUpdateTessellate(ui); });
    addCommand(menu, ID_TOOLS_NORMALIZE, "&Normalize", "Project the mesh to the unit sphere\nNormalize",
               [d] { d->OnNormalize(); }, [d](CCmdUI* ui) { d->OnUpdateNormalize(ui); });
    menu->addSeparator();
    addCommand(menu, ID_TOOLS_MEASURE_DISTANCE, "Measure &Distance\tM",
               "Measure the distance between two points picked on the mesh\nMeasure Distance",
               [v] { v->OnMeasureDistance(); }, [v](CCmdUI* ui) { v->OnUpdateMeasureDistance(ui); });
    setShortcuts(ID_TOOLS_MEASURE_DISTANCE, {QKeySequence(Qt::Key_M)});

    buildRepairMenu(menu);
}

void CMainFrame::buildRepairMenu(QMenu* tools) {
    CRepairCommands* r = m_repairCommands.get();
    const auto repair = [r](CCmdUI* ui) { r->OnUpdateRepair(ui); };
    tools->addSeparator();
    addCommand(tools, ID_TOOLS_SMOOTH, "&Smooth...",
               "Smooth the mesh by Laplacian or Taubin smoothing, boundary vertices fixed\nSmooth",
               [r] { r->OnSmooth(); }, repair);
    QMenu* menu = tools->addMenu(QStringLiteral("&Repair"));
    addCommand(menu, ID_REPAIR_WELD, "&Weld Vertices...", "Merge vertices closer than a distance\nWeld Vertices",
               [r] { r->OnWeld(); }, repair);
    addCommand(menu, ID_REPAIR_REMOVE_UNREFERENCED, "Remove &Unreferenced Vertices",
               "Remove the vertices no face uses\nRemove Unreferenced Vertices", [r] { r->OnRemoveUnreferenced(); },
               repair);
    addCommand(menu, ID_REPAIR_REMOVE_DEGENERATE, "Remove &Degenerate Faces",
               "Remove faces with a repeated corner or no area\nRemove Degenerate Faces",
               [r] { r->OnRemoveDegenerate(); }, repair);
    addCommand(menu, ID_REPAIR_REMOVE_SMALL_PIECES, "Remove Small &Pieces...",
               "Remove the pieces of fewer faces than a number\nRemove Small Pieces",
               [r] { r->OnRemoveSmallPieces(); }, repair);
    addCommand(menu, ID_REPAIR_ORIENT, "&Orient Faces",
               "Orient the faces of each piece alike, closed pieces outward\nOrient Faces", [r] { r->OnOrient(); },
               repair);
    addCommand(menu, ID_REPAIR_FILL_HOLES, "&Fill Holes...", "Close the holes of up to a number of edges\nFill Holes",
               [r] { r->OnFillHoles(); }, [r](CCmdUI* ui) { r->OnUpdateFillHoles(ui); });
    menu->addSeparator();
    addCommand(menu, ID_REPAIR_MAKE_REGULAR, "Make &Regular",
               "Weld, clean and cut the mesh apart where it is not a manifold, then orient it, so that every "
               "command applies\nMake Regular",
               [r] { r->OnMakeRegular(); }, repair);
}

void CMainFrame::buildHelpMenu() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(menu, ID_APP_ABOUT, "&About Tessary...",
               "Display program information, version number and copyright\nAbout", [this] { m_app.OnAppAbout(); });
}

void CMainFrame::buildToolBar() {
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("standardToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // Print has no handler anywhere, so it is shown disabled like Cut, Copy and Paste.
    auto* print = new QAction(QStringLiteral("&Print..."), this);
    m_commands[ID_FILE_PRINT] = Command{print, {}, {}, {}, {}};
    const unsigned buttons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,           ID_EDIT_CUT, ID_EDIT_COPY,
                                ID_EDIT_PASTE, ID_EDIT_UNDO, 0,      ID_FILE_PRINT, 0,          ID_APP_ABOUT};
    for (unsigned id : buttons) {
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
    bar->showMessage(QString::fromLatin1(kIdleText));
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
    return QMainWindow::event(event);
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    if (const unsigned command = keypadCommand(event)) {
        runCommand(command);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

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
        if (!m_bCloseAfterCommand && askYesNo(question) && m_runner->isRunning()) {
            m_bCloseAfterCommand = true;
            m_runner->requestCancel();
        }
        return;
    }
    if (m_app.SaveModified()) {
        writeWindowPlacement(placementOf(*this));
        event->accept();
    } else {
        event->ignore();
    }
}

namespace {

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
    event->acceptProposedAction();
    // The drop ends first, so that the program the files came from is not held while the
    // save prompt or an error waits for the user.
    QTimer::singleShot(0, this, [this, files] { m_app.OpenDroppedFiles(files); });
}

void CMainFrame::updateTitle() {
    // [*] is where the window shows an asterisk while the document has unsaved changes.
    setWindowTitle(QString::fromStdString(m_doc.GetTitle()) + QStringLiteral("[*] - Tessary"));
    setWindowModified(m_doc.IsModified());
}

}  // namespace tessary
