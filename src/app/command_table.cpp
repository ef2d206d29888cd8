/*
 * Builds the one table of the program's commands, from which each command's id, menu path, texts,
 * keys and behaviour can be read. A helper for each menu or submenu pushes its rows onto a shared
 * vector, and commandTable calls the helpers in turn, so the order of the calls and pushes is the
 * order of the rows. The rows do no work of their own: their lambdas pass a command on to the
 * application, document, frame, view or command objects given in the targets, and ask those anew
 * on each call whether it applies. The lambdas hold references, so these objects must outlive the
 * table, though the targets structure itself need not. The toolbar's list of ids and the menu text
 * with its key are provided alongside.
 */
#include "app/command_table.h"

#include <QStatusBar>
#include <QToolBar>

#include "app/dialog_commands.h"
#include "app/main_frame.h"
#include "app/mesh_commands.h"
#include "app/tessary_app.h"
#include "document/disabled_reason.h"
#include "document/tessary_doc.h"
#include "ui/command_ids.h"
#include "viewer/tessary_view.h"

namespace tessary {

namespace {

using Rows = std::vector<CommandRow>;
using Update = std::function<void(CCmdUI*)>;

// A row with id 0 stands for a dividing line in the menu named. The full menu path must be given,
// since a line within a submenu belongs to that submenu and not to the menu above it.
CommandRow separator(const char* menu) {
    return CommandRow{.id = 0, .menu = menu};
}

// A template because Qt has different types for a plain key, such as Qt::Key_F, and for a key with
// modifiers, such as Qt::CTRL | Qt::Key_N; both make a QKeySequence. A new key must not be in use
// elsewhere: Qt treats two active shortcuts with the same keys as ambiguous and triggers neither
// action.
template <typename Keys>
QKeySequence key(Keys keys) {
    return QKeySequence(keys);
}

void addFileRows(Rows& rows, const CommandTargets& t) {
    MeshCommands& m = t.mesh;
    CTessaryApp& app = t.app;
    CTessaryDoc& doc = t.doc;
    CMainFrame& frame = t.frame;
    // Nothing to save without a mesh: an empty file would not open again.
    const Update needsMeshToSave = [&doc](CCmdUI* ui) { ui->Enable(doc.saveRefusal() == Refusal::None); };
    // In the texts and menu paths & marks the access key, and in the paths a slash parts a menu
    // from its submenu. Every row of one menu has to spell the path alike, including the &. Each
    // prompt holds two texts parted by a newline, a full sentence and a short title.
    const char* file = "&File";
    rows.push_back({.id = ID_FILE_NEW,
                    .menu = file,
                    .text = "&New",
                    .prompt = "Create a new document\nNew",
                    .keys = {key(Qt::CTRL | Qt::Key_N)},
                    .handler = [&app] { app.OnFileNew(); }});
    rows.push_back({.id = ID_FILE_OPEN,
                    .menu = file,
                    .text = "&Open...",
                    .prompt = "Open an existing document\nOpen",
                    .keys = {key(Qt::CTRL | Qt::Key_O)},
                    .handler = [&app] { app.OnFileOpen(); }});
    rows.push_back({.id = ID_FILE_SAVE,
                    .menu = file,
                    .text = "&Save",
                    .prompt = "Save the active document\nSave",
                    .keys = {key(Qt::CTRL | Qt::Key_S)},
                    .handler = [&app] { app.OnFileSave(); },
                    .update = needsMeshToSave});
    // Shares its condition with Save, so the two are enabled and disabled together. The condition
    // was copied into both rows and asks the document each time it is called.
    rows.push_back({.id = ID_FILE_SAVE_AS,
                    .menu = file,
                    .text = "Save &As...",
                    .prompt = "Save the active document with a new name\nSave As",
                    .handler = [&app] { app.OnFileSaveAs(); },
                    .update = needsMeshToSave});
    // Goes to the mesh commands and not to the application like the rows above, and these also
    // decide when it is enabled.
    rows.push_back({.id = ID_FILE_REVERT,
                    .menu = file,
                    .text = "Revert",
                    .prompt = "Revert to last saved version of file; Revert cannot be undone\nRevert",
                    .handler = [&m] { m.OnRevert(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdateRevert(ui); }});
    rows.push_back(separator(file));
    // The frame names these after the files themselves as the list changes.
    for (int i = 0; i < kRecentFileCount; ++i) {
        // The ids must run on without a gap from ID_FILE_MRU_FIRST, one for each place in the
        // list. The number i is captured by value, because the loop variable is gone when the
        // lambdas run. With two recent files, places 0 and 1 are enabled and 2 and above are not.
        rows.push_back({.id = ID_FILE_MRU_FIRST + static_cast<unsigned>(i),
                        .menu = file,
                        .text = "Recent File",
                        .prompt = "Open this document",
                        .handler = [&app, i] { app.OnOpenRecentFile(i); },
                        .update = [&app, i](CCmdUI* ui) { ui->Enable(i < app.recentFiles().size()); }});
    }
    rows.push_back(separator(file));
    // Closes the frame instead of ending the program directly, so leaving by the menu takes the
    // same way as any other close() of the window.
    rows.push_back({.id = ID_APP_EXIT,
                    .menu = file,
                    .text = "E&xit",
                    .prompt = "Quit the application; prompts to save documents\nExit",
                    .handler = [&frame] { frame.close(); }});
    // Print has no handler anywhere: a toolbar button only, disabled like Cut, Copy and Paste.
    rows.push_back({.id = ID_FILE_PRINT, .menu = nullptr, .text = "&Print..."});
}

// Adds the Edit menu. Undo, Redo and History Memory belong to the mesh commands, Copy Image to the
// dialog commands. Where a row has two keys, both are bound but menuText shows only the first, so
// the order within the list matters: Undo shows Ctrl+Z and not Alt+Backspace.
void addEditRows(Rows& rows, const CommandTargets& t) {
    MeshCommands& m = t.mesh;
    CTessaryDoc& doc = t.doc;
    DialogCommands& d = t.dialogs;
    const char* edit = "&Edit";
    // Undo and Redo name the command they take back or bring again.
    rows.push_back({.id = ID_EDIT_UNDO,
                    .menu = edit,
                    .text = "&Undo",
                    .prompt = "Undo the last action\nUndo",
                    .keys = {key(Qt::CTRL | Qt::Key_Z), key(Qt::ALT | Qt::Key_Backspace)},
                    .handler = [&m] { m.OnEditUndo(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdateEditUndo(ui); },
                    // With no memory at all the mesh is not too large: the user turned Undo off.
                    .reason =
                        [&doc] {
                            // A budget of 0 is told apart first, because undoDisabledReason would
                            // speak of the mesh. The text names the History Memory item of this
                            // menu, so renaming that row means changing the words here too. The
                            // budget is read on each call, so a change of it shows at once.
                            return doc.history().budget() == 0
                                       ? std::string("Undo is off: Edit \u203a History Memory... gives it memory again")
                                       : undoDisabledReason(doc);
                        }});
    // Unlike Undo, this row gives no reason of its own for being disabled. Its state and its
    // changing text both come from OnUpdateEditRedo.
    rows.push_back({.id = ID_EDIT_REDO,
                    .menu = edit,
                    .text = "&Redo",
                    .prompt = "Redo the previously undone action\nRedo",
                    .keys = {key(Qt::CTRL | Qt::Key_Y), key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                    .handler = [&m] { m.OnEditRedo(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdateEditRedo(ui); }});
    rows.push_back(separator(edit));
    // No handlers: the items and their keys stay disabled.
    rows.push_back({.id = ID_EDIT_CUT,
                    .menu = edit,
                    .text = "Cu&t",
                    .prompt = "Cut the selection and put it on the Clipboard\nCut",
                    .keys = {key(Qt::CTRL | Qt::Key_X), key(Qt::SHIFT | Qt::Key_Delete)}});
    rows.push_back({.id = ID_EDIT_COPY,
                    .menu = edit,
                    .text = "&Copy",
                    .prompt = "Copy the selection and put it on the Clipboard\nCopy",
                    .keys = {key(Qt::CTRL | Qt::Key_C), key(Qt::CTRL | Qt::Key_Insert)}});
    rows.push_back({.id = ID_EDIT_PASTE,
                    .menu = edit,
                    .text = "&Paste",
                    .prompt = "Insert Clipboard contents\nPaste",
                    .keys = {key(Qt::CTRL | Qt::Key_V), key(Qt::SHIFT | Qt::Key_Insert)}});
    // Uses the same update as the two picture exports in the Export menu, so a picture can be
    // copied exactly when those are offered. Its key adds Shift to the key of Copy, which keeps
    // the two apart.
    rows.push_back({.id = ID_EDIT_COPY_IMAGE,
                    .menu = edit,
                    .text = "Copy &Image",
                    .prompt = "Put the view's picture on the Clipboard\nCopy Image",
                    .keys = {key(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                    .handler = [&d] { d.OnCopyImage(); },
                    .update = [&d](CCmdUI* ui) { d.OnUpdateExportImage(ui); }});
    rows.push_back(separator(edit));
    // Has no update, like New and Open, so the table sets no condition on it. That matters here,
    // since the message of a disabled Undo sends the user to this item.
    rows.push_back({.id = ID_EDIT_HISTORY_MEMORY,
                    .menu = edit,
                    .text = "&History Memory...",
                    .prompt = "Set how much memory the undo history may keep\nHistory Memory",
                    .handler = [&m] { m.OnHistoryMemory(); }});
}

// Adds the switches of the Display submenu. Each one is a pair of view methods, the handler that
// changes the setting and the update that shows its state, so the table keeps no copy of any
// setting. A new switch needs both methods in the view.
void addDisplayRows(Rows& rows, const CommandTargets& t) {
    CTessaryView& v = t.view;
    const char* display = "&View/&Display";
    rows.push_back({.id = ID_VIEW_WIREFRAME,
                    .menu = display,
                    .text = "&Wireframe",
                    .prompt = "Toggle wireframe display\nWireframe",
                    .handler = [&v] { v.OnWireframe(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateWireframe(ui); }});
    rows.push_back({.id = ID_VIEW_SHADED,
                    .menu = display,
                    .text = "&Shaded",
                    .prompt = "Toggle shaded display\nShaded",
                    .handler = [&v] { v.OnShaded(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateShaded(ui); }});
    rows.push_back({.id = ID_VIEW_SMOOTH,
                    .menu = display,
                    .text = "S&mooth",
                    .prompt = "Toggle smooth/flat shading\nSmooth Shading",
                    .handler = [&v] { v.OnSmooth(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateSmooth(ui); }});
    rows.push_back({.id = ID_VIEW_POINTS,
                    .menu = display,
                    .text = "&Points",
                    .prompt = "Toggle display of the vertices as points\nPoints",
                    .handler = [&v] { v.OnPoints(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdatePoints(ui); }});
    // Concerns the colours that come with the mesh itself. The colours of the Colors submenu,
    // added by addColorRows, are the program's own and go through the dialog commands.
    rows.push_back({.id = ID_VIEW_COLORS,
                    .menu = display,
                    .text = "&Colors",
                    .prompt = "Toggle display of the mesh's own vertex or face colors\nColors",
                    .handler = [&v] { v.OnColors(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateColors(ui); }});
    // Keypad 5: the frame's own key (see the keypad bindings there).
    rows.push_back({.id = ID_VIEW_ORTHOGRAPHIC,
                    .menu = display,
                    .text = "&Orthographic",
                    .prompt = "Toggle orthographic/perspective projection\nOrthographic",
                    .keyLabel = "Num+5",
                    .handler = [&v] { v.OnOrthographic(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateOrthographic(ui); }});
    rows.push_back({.id = ID_VIEW_BOUNDARIES,
                    .menu = display,
                    .text = "&Boundaries",
                    .prompt = "Show the boundary edges in a colour of their own\nBoundaries",
                    .handler = [&v] { v.OnBoundaries(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateBoundaries(ui); }});
    // The view keeps this apart from the Boundaries switch above, with a handler and an update of
    // its own, so either can be on without the other as far as the table is concerned.
    rows.push_back({.id = ID_VIEW_PROBLEMS,
                    .menu = display,
                    .text = "P&roblems",
                    .prompt = "Mark the non-manifold and misoriented edges and the non-manifold vertices\nProblems",
                    .handler = [&v] { v.OnProblems(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateProblems(ui); }});
}

// Adds the colour and lighting commands as pairs of Set and Default, one pair for each submenu.
// Because the item texts are the same in every pair, only the menu path and the id tell them
// apart; a row with the wrong path would look right and sit under the wrong thing.
void addColorRows(Rows& rows, const CommandTargets& t) {
    DialogCommands& d = t.dialogs;
    // One condition serves all the colour rows and a second one the lighting rows. They are kept
    // apart so that the two groups can be enabled by different rules.
    const Update colors = [&d](CCmdUI* ui) { d.OnUpdateColorCommand(ui); };
    const Update lighting = [&d](CCmdUI* ui) { d.OnUpdateLightingCommand(ui); };
    // These paths put three levels below View for the mesh colours and two for the background.
    // Lighting has a submenu of its own directly under View.
    const char* outside = "&View/&Colors/&Mesh/&Outside";
    const char* inside = "&View/&Colors/&Mesh/&Inside";
    const char* wire = "&View/&Colors/&Mesh/&Wireframe";
    const char* background = "&View/&Colors/&Background";
    const char* light = "&View/&Lighting";
    rows.push_back({.id = ID_COLOR_OUTSIDE_SET,
                    .menu = outside,
                    .text = "&Set...",
                    .prompt = "Set the outside material of the mesh\nSet Outside Material",
                    .handler = [&d] { d.OnOutsideMaterialSet(); },
                    .update = colors});
    rows.push_back({.id = ID_COLOR_OUTSIDE_DEFAULT,
                    .menu = outside,
                    .text = "&Default",
                    .prompt = "Restore to default color\nDefault",
                    .handler = [&d] { d.OnOutsideMaterialDefault(); },
                    .update = colors});
    rows.push_back({.id = ID_COLOR_INSIDE_SET,
                    .menu = inside,
                    .text = "&Set...",
                    .prompt = "Set the inside material of the mesh\nSet Inside Material",
                    .handler = [&d] { d.OnInsideMaterialSet(); },
                    .update = colors});
    rows.push_back({.id = ID_COLOR_INSIDE_DEFAULT,
                    .menu = inside,
                    .text = "&Default",
                    .prompt = "Restore to default color\nDefault",
                    .handler = [&d] { d.OnInsideMaterialDefault(); },
                    .update = colors});
    rows.push_back({.id = ID_COLOR_WIREFRAME_SET,
                    .menu = wire,
                    .text = "&Set...",
                    .prompt = "Set the color of the wireframe display\nWireframe Color",
                    .handler = [&d] { d.OnWireColorSet(); },
                    .update = colors});
    rows.push_back({.id = ID_COLOR_WIREFRAME_DEFAULT,
                    .menu = wire,
                    .text = "&Default",
                    .prompt = "Set the color of the wireframe display to default\nDefault Wireframe Color",
                    .handler = [&d] { d.OnWireColorDefault(); },
                    .update = colors});
    rows.push_back({.id = ID_COLOR_BACKGROUND_SET,
                    .menu = background,
                    .text = "&Set...",
                    .prompt = "Set the background color\nSet Background Color",
                    .handler = [&d] { d.OnBackgroundSet(); },
                    .update = colors});
    rows.push_back({.id = ID_COLOR_BACKGROUND_DEFAULT,
                    .menu = background,
                    .text = "&Default",
                    .prompt = "Set the background color to the default\nRestore Default Background Color",
                    .handler = [&d] { d.OnBackgroundDefault(); },
                    .update = colors});
    rows.push_back({.id = ID_LIGHTING_SET,
                    .menu = light,
                    .text = "&Set...",
                    .prompt = "Set the lighting parameters\nSet Lighting",
                    .handler = [&d] { d.OnLightingSet(); },
                    .update = lighting});
    rows.push_back({.id = ID_LIGHTING_DEFAULT,
                    .menu = light,
                    .text = "&Default",
                    .prompt = "Restore default lighting\nDefault Lighting",
                    .handler = [&d] { d.OnLightingDefault(); },
                    .update = lighting});
}

// Adds the Load and Save submenus for the stored views. The three places pair up by number: the
// plain digit loads a view and Ctrl with the same digit saves it. Loading and saving share one
// condition, as does the default view.
void addSavedViewRows(Rows& rows, const CommandTargets& t) {
    CTessaryView& v = t.view;
    const Update savedView = [&v](CCmdUI* ui) { v.OnUpdateSavedView(ui); };
    const char* load = "&View/Vie&wing/&Load";
    const char* save = "&View/Vie&wing/&Save";
    rows.push_back({.id = ID_VIEW_LOAD_DEFAULT,
                    .menu = load,
                    .text = "&Default",
                    .prompt = "Load default view\nDefault View",
                    .keys = {key(Qt::Key_Home)},
                    .handler = [&v] { v.OnViewDefault(); },
                    .update = savedView});
    // The row gives both a key and a label. The key is what is bound; the label is what menuText
    // shows, and it takes the place of the key's own name so that the & stays in it. The result is
    // "View One", a tab and "&1", with the access key on the digit because the text has none.
    rows.push_back({.id = ID_VIEW_LOAD_ONE,
                    .menu = load,
                    .text = "View One",
                    .prompt = "Load saved view one\nView One",
                    .keys = {key(Qt::Key_1)},
                    .keyLabel = "&1",
                    .handler = [&v] { v.OnLoadViewOne(); },
                    .update = savedView});
    rows.push_back({.id = ID_VIEW_LOAD_TWO,
                    .menu = load,
                    .text = "View Two",
                    .prompt = "Load saved view two\nView Two",
                    .keys = {key(Qt::Key_2)},
                    .keyLabel = "&2",
                    .handler = [&v] { v.OnLoadViewTwo(); },
                    .update = savedView});
    rows.push_back({.id = ID_VIEW_LOAD_THREE,
                    .menu = load,
                    .text = "View Three",
                    .prompt = "Load saved view three\nView Three",
                    .keys = {key(Qt::Key_3)},
                    .keyLabel = "&3",
                    .handler = [&v] { v.OnLoadViewThree(); },
                    .update = savedView});
    // The label puts the & in front of the digit only, giving "Ctrl+&1". The item text is the same
    // as in the Load submenu, so the path and the id are what set the two apart.
    rows.push_back({.id = ID_VIEW_SAVE_ONE,
                    .menu = save,
                    .text = "View One",
                    .prompt = "Save view one\nView One",
                    .keys = {key(Qt::CTRL | Qt::Key_1)},
                    .keyLabel = "Ctrl+&1",
                    .handler = [&v] { v.OnSaveViewOne(); },
                    .update = savedView});
    rows.push_back({.id = ID_VIEW_SAVE_TWO,
                    .menu = save,
                    .text = "View Two",
                    .prompt = "Save view two\nView Two",
                    .keys = {key(Qt::CTRL | Qt::Key_2)},
                    .keyLabel = "Ctrl+&2",
                    .handler = [&v] { v.OnSaveViewTwo(); },
                    .update = savedView});
    rows.push_back({.id = ID_VIEW_SAVE_THREE,
                    .menu = save,
                    .text = "View Three",
                    .prompt = "Save view three\nView Three",
                    .keys = {key(Qt::CTRL | Qt::Key_3)},
                    .keyLabel = "Ctrl+&3",
                    .handler = [&v] { v.OnSaveViewThree(); },
                    .update = savedView});
}

// Adds the Viewing submenu: the dialog for the viewing parameters, the stored views, the Look At
// submenu and the camera switch. The dialog row goes to the dialog commands, the others to the
// view.
void addViewingRows(Rows& rows, const CommandTargets& t) {
    CTessaryView& v = t.view;
    DialogCommands& d = t.dialogs;
    const Update needsMesh = [&v](CCmdUI* ui) { v.OnUpdateNeedsMesh(ui); };
    const char* viewing = "&View/Vie&wing";
    const char* lookAt = "&View/Vie&wing/Look &At";
    rows.push_back({.id = ID_VIEWING_SET,
                    .menu = viewing,
                    .text = "&Set...",
                    .prompt = "Manually set viewing parameters\nSet Viewing Parameters",
                    .handler = [&d] { d.OnViewingSet(); },
                    .update = [&d](CCmdUI* ui) { d.OnUpdateViewingSet(ui); }});
    // Called between the rows of this submenu so that Load and Save come right after Set and
    // before Look At.
    addSavedViewRows(rows, t);
    // The three Look At rows need a mesh to be enabled, including the one that looks at zero,
    // although its target does not depend on the mesh.
    rows.push_back({.id = ID_LOOKAT_CENTER,
                    .menu = lookAt,
                    .text = "&Center",
                    .prompt = "Look at the center of the bounding box of the mesh\nLook At Center",
                    .handler = [&v] { v.OnLookAtCenter(); },
                    .update = needsMesh});
    rows.push_back({.id = ID_LOOKAT_CENTROID,
                    .menu = lookAt,
                    .text = "Cen&troid",
                    .prompt = "Look at the centroid of the mesh\nLook At Centroid",
                    .handler = [&v] { v.OnLookAtCentroid(); },
                    .update = needsMesh});
    rows.push_back({.id = ID_LOOKAT_ZERO,
                    .menu = lookAt,
                    .text = "&Zero",
                    .prompt = "Look at the zero of the current space\nLook At Zero",
                    .handler = [&v] { v.OnLookAtZero(); },
                    .update = needsMesh});
    // Belongs to the Viewing menu itself and not to Look At, whose rows were pushed just before
    // it.
    rows.push_back(separator(viewing));
    // A plain C, without a modifier. It does not clash with Ctrl+C of Copy or Ctrl+Shift+C of Copy
    // Image, because Qt compares the whole combination.
    rows.push_back({.id = ID_VIEW_FREE_CAMERA,
                    .menu = viewing,
                    .text = "Free &camera",
                    .prompt = "Toggle free-ranging or orbiting camera control\nFree Camera",
                    .keys = {key(Qt::Key_C)},
                    .handler = [&v] { v.OnFreeCamera(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateFreeCamera(ui); }});
}

// Adds one row for each standard view from a small local list, so a new view needs a line in that
// list and an id, but no new handler: all of them call OnStandardView with a different side.
void addStandardViewRows(Rows& rows, const CommandTargets& t) {
    CTessaryView& v = t.view;
    const Update needsMesh = [&v](CCmdUI* ui) { v.OnUpdateNeedsMesh(ui); };
    // The keypad keys are the frame's own (see the keypad bindings there).
    struct Side {
        unsigned id;
        const char* text;
        // Only shown, never bound: the rows made from this list have no keys. A change here must
        // go with the frame's keypad bindings, or the menu would name a key that does something
        // else. Opposite sides share a digit, the second with Ctrl. A null label, as for the
        // isometric view, leaves the item without a key text.
        const char* keyLabel;
        const char* prompt;
        StandardView side;
    };
    const Side sides[] = {
        {ID_VIEW_FRONT, "&Front", "Num+1", "Look at the mesh from the front\nFront View", StandardView::Front},
        {ID_VIEW_BACK, "&Back", "Ctrl+Num+1", "Look at the mesh from the back\nBack View", StandardView::Back},
        {ID_VIEW_LEFT, "&Left", "Ctrl+Num+3", "Look at the mesh from the left\nLeft View", StandardView::Left},
        {ID_VIEW_RIGHT, "&Right", "Num+3", "Look at the mesh from the right\nRight View", StandardView::Right},
        {ID_VIEW_TOP, "&Top", "Num+7", "Look down at the mesh from above\nTop View", StandardView::Top},
        {ID_VIEW_BOTTOM, "B&ottom", "Ctrl+Num+7", "Look up at the mesh from below\nBottom View", StandardView::Bottom},
        {ID_VIEW_ISOMETRIC, "&Isometric", nullptr, "Look at the mesh along the diagonal of its box\nIsometric View",
         StandardView::Isometric},
    };
    for (const Side& s : sides) {
        // Copied out so that the lambda keeps the value itself. The list is local to this
        // function, and a reference into it would be dead by the time the command runs. The texts
        // need no copy, being string literals.
        const StandardView side = s.side;
        rows.push_back({.id = s.id,
                        .menu = "&View/Standard &Views",
                        .text = s.text,
                        .prompt = s.prompt,
                        .keyLabel = s.keyLabel,
                        .handler = [&v, side] { v.OnStandardView(side); },
                        .update = needsMesh});
    }
}

// Adds the whole View menu, calling the helpers of its submenus at the places where these are to
// appear among its own rows. Moving a call moves that submenu's rows in the table.
void addViewRows(Rows& rows, const CommandTargets& t) {
    CTessaryView& v = t.view;
    DialogCommands& d = t.dialogs;
    CMainFrame& frame = t.frame;
    const char* view = "&View";
    rows.push_back({.id = ID_VIEW_MESH_INFO,
                    .menu = view,
                    .text = "Mesh &Info...",
                    .prompt = "Display current mesh information\nMesh Information",
                    .handler = [&d] { d.OnMeshInfo(); },
                    .update = [&d](CCmdUI* ui) { d.OnUpdateMeshInfo(ui); }});
    rows.push_back(separator(view));
    addDisplayRows(rows, t);
    addColorRows(rows, t);
    addViewingRows(rows, t);
    // Fit Mesh sits in the View menu itself, between the Viewing and the Standard Views submenus,
    // and is enabled by the same view method as the standard views.
    rows.push_back({.id = ID_VIEW_FIT_MESH,
                    .menu = view,
                    .text = "&Fit Mesh",
                    .prompt = "Frame the whole mesh in the view\nFit Mesh",
                    .keys = {key(Qt::Key_F)},
                    .handler = [&v] { v.OnFitMesh(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateNeedsMesh(ui); }});
    addStandardViewRows(rows, t);
    rows.push_back(separator(view));
    // The handler turns the bar over: a hidden bar gets setVisible(true), a shown one
    // setVisible(false). The state is read from the bar itself, so the check mark also follows
    // when the bar is hidden in some other way.
    rows.push_back({.id = ID_VIEW_TOOLBAR,
                    .menu = view,
                    .text = "&Toolbar",
                    .prompt = "Show or hide the toolbar\nToggle ToolBar",
                    .handler = [&frame] { frame.toolBar()->setVisible(frame.toolBar()->isHidden()); },
                    .update =
                        [&frame](CCmdUI* ui) {
                            ui->Enable(true);
                            // Asks isHidden and not isVisible, because in Qt a child is not
                            // visible while its window is not shown, even if nobody hid it. With
                            // isHidden the mark tells only what was done to the bar itself.
                            ui->SetCheck(frame.toolBar()->isHidden() ? 0 : 1);
                        }});
    // Works like the toolbar row above, on the frame's status bar.
    rows.push_back({.id = ID_VIEW_STATUS_BAR,
                    .menu = view,
                    .text = "&Status Bar",
                    .prompt = "Show or hide the status bar\nToggle StatusBar",
                    .handler = [&frame] { frame.statusBar()->setVisible(frame.statusBar()->isHidden()); },
                    .update =
                        [&frame](CCmdUI* ui) {
                            ui->Enable(true);
                            ui->SetCheck(frame.statusBar()->isHidden() ? 0 : 1);
                        }});
}

// Adds one row for each subdivision scheme from a local list, all through the same three calls
// with a different scheme. A new scheme needs a line here with its id and texts, and the mesh
// commands and the document must know it.
void addSubdivisionRows(Rows& rows, const CommandTargets& t) {
    MeshCommands& m = t.mesh;
    CTessaryDoc& doc = t.doc;
    struct Scheme {
        unsigned id;
        const char* text;
        const char* prompt;
        // Passed on to the handler, the update and the reason alike, so a wrong value here would
        // run another scheme than the one the text names, with that other scheme's conditions.
        SubdivisionScheme scheme;
    };
    const Scheme schemes[] = {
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
    for (const Scheme& s : schemes) {
        // Held by value in all three lambdas, since the list is gone when they run.
        const SubdivisionScheme scheme = s.scheme;
        rows.push_back({.id = s.id,
                        .menu = "&Subdivision",
                        .text = s.text,
                        .prompt = s.prompt,
                        .handler = [&m, scheme] { m.OnSubdivide(scheme); },
                        .update = [&m, scheme](CCmdUI* ui) { m.OnUpdateSubdivide(ui, scheme); },
                        .reason =
                            [&doc, scheme] {
                                // Puts the explanation together when it is asked for, from the
                                // document's refusal at that moment and from what this scheme
                                // needs. For Loop, both subdivideRefusal and subdivisionNeeds get
                                // Loop, so the text fits this row and not subdivision in general.
                                return disabledReason(doc, doc.subdivideRefusal(scheme), subdivisionNeeds(scheme));
                            }});
    }
}

// Adds the Export menu, all of it handled by the dialog commands. Three conditions are in use: one
// for the pictures, one for the two STL formats and one for the other mesh formats.
void addExportRows(Rows& rows, const CommandTargets& t) {
    DialogCommands& d = t.dialogs;
    // STL has a condition apart from the other mesh formats, so the two kinds can be enabled by
    // different rules. A new mesh format has to be given the one that fits it.
    const Update stl = [&d](CCmdUI* ui) { d.OnUpdateExportStl(ui); };
    const Update meshExport = [&d](CCmdUI* ui) { d.OnUpdateExportMesh(ui); };
    const char* menu = "E&xport";
    rows.push_back({.id = ID_EXPORT_IMAGE,
                    .menu = menu,
                    .text = "&Image to BMP...",
                    .prompt = "Export current image to a Windows Bitmap (BMP)\nExport BMP",
                    .handler = [&d] { d.OnExportImage(); },
                    .update = [&d](CCmdUI* ui) { d.OnUpdateExportImage(ui); }});
    // The second of two picture exports. It has its own id and handler, but the same update as the
    // bitmap export above, so the two are offered together.
    rows.push_back(
        {.id = ID_EXPORT_PICTURE,
         .menu = menu,
         .text = "I&mage...",
         .prompt = "Export the view as a PNG, JPEG or bitmap picture, at a size of your choice\nExport Image",
         .handler = [&d] { d.OnExportPicture(); },
         .update = [&d](CCmdUI* ui) { d.OnUpdateExportImage(ui); }});
    rows.push_back(separator(menu));
    rows.push_back({.id = ID_EXPORT_STL_ASCII,
                    .menu = menu,
                    .text = "Mesh to &ASCII STL..",
                    .prompt = "Export current mesh to an ASCII STL\nExport ASCII STL",
                    .handler = [&d] { d.OnExportStlAscii(); },
                    .update = stl});
    rows.push_back({.id = ID_EXPORT_STL_BINARY,
                    .menu = menu,
                    .text = "Mesh to &Binary STL..",
                    .prompt = "Export current mesh to a binary STL\nExport Binary STL",
                    .handler = [&d] { d.OnExportStlBinary(); },
                    .update = stl});
    // From here on the rows use the general mesh condition and not the STL one.
    rows.push_back({.id = ID_EXPORT_POINTS,
                    .menu = menu,
                    .text = "Mesh to Point &Cloud...",
                    .prompt = "Export current mesh to a point/normal cloud\nExport Point Cloud",
                    .handler = [&d] { d.OnExportPoints(); },
                    .update = meshExport});
    rows.push_back({.id = ID_EXPORT_PLY,
                    .menu = menu,
                    .text = "Mesh to &PLY...",
                    .prompt = "Export current mesh to a PLY\nExport PLY",
                    .handler = [&d] { d.OnExportPly(); },
                    .update = meshExport});
    rows.push_back({.id = ID_EXPORT_OBJ,
                    .menu = menu,
                    .text = "Mesh to &OBJ...",
                    .prompt = "Export current mesh to an OBJ, polygons as they are\nExport OBJ",
                    .handler = [&d] { d.OnExportObj(); },
                    .update = meshExport});
    rows.push_back({.id = ID_EXPORT_3MF,
                    .menu = menu,
                    .text = "Mesh to &3MF...",
                    .prompt = "Export current mesh to a 3MF package, as 3-D printing takes it\nExport 3MF",
                    .handler = [&d] { d.OnExportThreeMf(); },
                    .update = meshExport});
}

// Adds the upper part of the Tools menu; addRepairRows continues the same menu. The updates come
// from the mesh commands while the reasons ask the document, so a new condition for a tool has to
// reach both, or a disabled item would explain itself wrongly or not at all.
void addToolRows(Rows& rows, const CommandTargets& t) {
    MeshCommands& m = t.mesh;
    CTessaryView& v = t.view;
    CTessaryDoc& doc = t.doc;
    // Shared by the three tools that only move vertices: the matrix transform, the perturbation
    // and the normalizing. It uses the form of disabledReason without the document, with nothing
    // listed as needed. Each row holds its own copy, which still refers to the same document.
    const auto vertexTool = [&doc] { return disabledReason(doc.vertexToolRefusal(), {}); };
    const char* menu = "&Tools";
    rows.push_back({.id = ID_TOOLS_MATRIX_TRANSFORM,
                    .menu = menu,
                    .text = "&Matrix Transform...",
                    .prompt = "Transform the mesh by a matrix\nMatrix Transform",
                    .handler = [&m] { m.OnMatrixTransform(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdateMatrixTransform(ui); },
                    .reason = vertexTool});
    rows.push_back({.id = ID_TOOLS_DECIMATE,
                    .menu = menu,
                    .text = "&Decimate...",
                    .prompt = "Decimate the mesh\nDecimate",
                    .handler = [&m] { m.OnDecimate(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdateDecimate(ui); },
                    .reason =
                        [&doc] {
                            // Passes the needs by hand, where the subdivision rows get theirs from
                            // subdivisionNeeds. They have to be kept in step with what
                            // decimateRefusal tests.
                            return disabledReason(doc, doc.decimateRefusal(), {false, true});
                        }});
    rows.push_back({.id = ID_TOOLS_PERTURB,
                    .menu = menu,
                    .text = "&Perturb...",
                    .prompt = "Perturb every point in the mesh by a random amount\nPerturb",
                    .handler = [&m] { m.OnPerturb(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdatePerturb(ui); },
                    .reason = vertexTool});
    // Has a refusal of its own in the document, so it does not use the reason shared by the vertex
    // tools. It opens no dialog, as the text without dots shows.
    rows.push_back({.id = ID_TOOLS_TESSELLATE,
                    .menu = menu,
                    .text = "&Tessellate",
                    .prompt = "Tessellate the mesh into triangles\nTessellate",
                    .handler = [&m] { m.OnTessellate(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdateTessellate(ui); },
                    .reason = [&doc] { return disabledReason(doc.tessellateRefusal(), {}); }});
    rows.push_back({.id = ID_TOOLS_NORMALIZE,
                    .menu = menu,
                    .text = "&Normalize",
                    .prompt = "Project the mesh to the unit sphere\nNormalize",
                    .handler = [&m] { m.OnNormalize(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdateNormalize(ui); },
                    .reason = vertexTool});
    rows.push_back(separator(menu));
    // Goes to the view, unlike the tools above, because points are picked there. It gives no
    // reason for being disabled, and its key is a plain M.
    rows.push_back({.id = ID_TOOLS_MEASURE_DISTANCE,
                    .menu = menu,
                    .text = "M&easure Distance",
                    .prompt = "Measure the distance between two points picked on the mesh\nMeasure Distance",
                    .keys = {key(Qt::Key_M)},
                    .handler = [&v] { v.OnMeasureDistance(); },
                    .update = [&v](CCmdUI* ui) { v.OnUpdateMeasureDistance(ui); }});
}

// Adds the smoothing command and the Repair submenu. All rows but Fill Holes share one update and
// one reason, so a mesh that may be repaired at all may be repaired in each of these ways.
void addRepairRows(Rows& rows, const CommandTargets& t) {
    MeshCommands& m = t.mesh;
    CTessaryDoc& doc = t.doc;
    const Update repair = [&m](CCmdUI* ui) { m.OnUpdateRepair(ui); };
    const auto refusal = [&doc] { return disabledReason(doc.repairRefusal(), {}); };
    const char* menu = "&Tools/&Repair";
    // Divides the Tools menu itself, after the rows addToolRows has already pushed. This function
    // must therefore be called after that one, or the line would stand at the top of the menu.
    rows.push_back(separator("&Tools"));
    // Sits in the Tools menu and not under Repair, though it shares the condition of the repairs.
    rows.push_back({.id = ID_TOOLS_SMOOTH,
                    .menu = "&Tools",
                    .text = "&Smooth...",
                    .prompt = "Smooth the mesh by Laplacian or Taubin smoothing, boundary vertices fixed\nSmooth",
                    .handler = [&m] { m.OnSmooth(); },
                    .update = repair,
                    .reason = refusal});
    rows.push_back({.id = ID_REPAIR_WELD,
                    .menu = menu,
                    .text = "&Weld Vertices...",
                    .prompt = "Merge vertices closer than a distance\nWeld Vertices",
                    .handler = [&m] { m.OnWeld(); },
                    .update = repair,
                    .reason = refusal});
    rows.push_back({.id = ID_REPAIR_REMOVE_UNREFERENCED,
                    .menu = menu,
                    .text = "Remove &Unreferenced Vertices",
                    .prompt = "Remove the vertices no face uses\nRemove Unreferenced Vertices",
                    .handler = [&m] { m.OnRemoveUnreferenced(); },
                    .update = repair,
                    .reason = refusal});
    rows.push_back({.id = ID_REPAIR_REMOVE_DEGENERATE,
                    .menu = menu,
                    .text = "Remove &Degenerate Faces",
                    .prompt = "Remove faces with a repeated corner or no area\nRemove Degenerate Faces",
                    .handler = [&m] { m.OnRemoveDegenerate(); },
                    .update = repair,
                    .reason = refusal});
    rows.push_back({.id = ID_REPAIR_REMOVE_SMALL_PIECES,
                    .menu = menu,
                    .text = "Remove Small &Pieces...",
                    .prompt = "Remove the pieces of fewer faces than a number\nRemove Small Pieces",
                    .handler = [&m] { m.OnRemoveSmallPieces(); },
                    .update = repair,
                    .reason = refusal});
    rows.push_back({.id = ID_REPAIR_ORIENT,
                    .menu = menu,
                    .text = "&Orient Faces",
                    .prompt = "Orient the faces of each piece alike, closed pieces outward\nOrient Faces",
                    .handler = [&m] { m.OnOrient(); },
                    .update = repair,
                    .reason = refusal});
    // Filling holes has its own refusal in the document, so both the update and the reason differ
    // from those of the other rows. They must be changed together: the shared reason would not
    // explain why this item alone is disabled.
    rows.push_back({.id = ID_REPAIR_FILL_HOLES,
                    .menu = menu,
                    .text = "&Fill Holes...",
                    .prompt = "Close the holes of up to a number of edges\nFill Holes",
                    .handler = [&m] { m.OnFillHoles(); },
                    .update = [&m](CCmdUI* ui) { m.OnUpdateFillHoles(ui); },
                    .reason = [&doc] { return disabledReason(doc.fillHolesRefusal(), {}); }});
    rows.push_back(separator(menu));
    // Set apart by a line because it combines steps that the items above offer one by one. It
    // still has only the shared repair condition, so it is available for the irregular meshes it
    // is meant for.
    rows.push_back({.id = ID_REPAIR_MAKE_REGULAR,
                    .menu = menu,
                    .text = "Make &Regular",
                    .prompt = "Weld, clean and cut the mesh apart where it is not a manifold, then orient it, so "
                              "that every command applies\nMake Regular",
                    .handler = [&m] { m.OnMakeRegular(); },
                    .update = repair,
                    .reason = refusal});
}

}  // namespace

// The calls follow the menus from left to right, with Help last. The order matters in one more
// way: addRepairRows adds to the Tools menu that addToolRows has begun. Each call returns a new
// table by value, whose lambdas refer to the objects in targets.
std::vector<CommandRow> commandTable(const CommandTargets& targets) {
    Rows rows;
    addFileRows(rows, targets);
    addEditRows(rows, targets);
    addViewRows(rows, targets);
    addSubdivisionRows(rows, targets);
    addExportRows(rows, targets);
    addToolRows(rows, targets);
    addRepairRows(rows, targets);
    CTessaryApp& app = targets.app;
    rows.push_back({.id = ID_APP_ABOUT,
                    .menu = "&Help",
                    .text = "&About Tessary...",
                    .prompt = "Display program information, version number and copyright\nAbout",
                    .handler = [&app] { app.OnAppAbout(); }});
    return rows;
}

// Lists the toolbar's buttons by id, with 0 between groups, the same id separator rows have. Each
// other id must have a row in commandTable, where its text and behaviour are found; that is why
// Print has a row although no menu shows it. The list is built on the first call and lives to the
// end of the program, so the reference stays valid.
const std::vector<unsigned>& toolbarButtons() {
    static const std::vector<unsigned> buttons = {
        ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT,   ID_EDIT_COPY,
        ID_EDIT_PASTE, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_FILE_PRINT, 0,
        ID_APP_ABOUT};
    return buttons;
}

// Joins the item's text and its key with a tab, after which Qt menus show the key in a column of
// its own. A label wins over the bound keys, and without a label the first key is used: Undo gives
// "&Undo", a tab and "Ctrl+Z", Orthographic shows "Num+5" although it binds no key here, and
// Isometric, with neither, gives its text alone.
QString menuText(const CommandRow& row) {
    QString text = QString::fromUtf8(row.text);
    if (row.keyLabel != nullptr) {
        text += QLatin1Char('\t') + QString::fromUtf8(row.keyLabel);
    } else if (!row.keys.isEmpty()) {
        // The portable form writes the modifiers the same way on every platform and in every
        // language, in the style of the labels typed by hand, such as "Ctrl+Num+1".
        text += QLatin1Char('\t') + row.keys.first().toString(QKeySequence::PortableText);
    }
    return text;
}

}  // namespace tessary
