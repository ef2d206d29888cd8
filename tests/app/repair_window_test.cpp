// Tools > Repair and Tools > Smooth... in the real window: the items where a user looks for
// them, greyed with a reason where they cannot apply, and each one run through its prompt.
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"
#include "ui/integer_value_dlg.h"
#include "ui/real_value_dlg.h"
#include "ui/smooth_dlg.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// The match is on the exact text, ampersand included, so renaming the menu or moving its shortcut
// letter yields nullptr. The caller checks for that before using the menu.
QMenu* toolsMenu(CMainFrame& frame) {
    for (QAction* top : frame.menuBar()->actions()) {
        if (top->text() == QStringLiteral("&Tools")) {
            return top->menu();
        }
    }
    return nullptr;
}

// Texts come in menu order with separators left out. A submenu counts as one item under its own
// title; its entries are not listed.
QStringList itemTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            texts << a->text();
        }
    }
    return texts;
}

}  // namespace

// Each slot starts its own app, so no document or undo state passes from one test to the next.
class RepairWindowTest : public WindowTestCase {
    Q_OBJECT
private:
private slots:

    void theItemsSitInToolsAndItsRepairSubmenu() {
        auto app = startApp();
        QVERIFY(app);
        QMenu* tools = toolsMenu(app->frame());
        QVERIFY(tools != nullptr);
        // Only presence is asked for here, so other items of Tools may come and go.
        QVERIFY(itemTexts(tools).contains(QStringLiteral("&Smooth...")));
        QMenu* repair = nullptr;
        for (QAction* a : tools->actions()) {
            if (a->menu() != nullptr && a->text() == QStringLiteral("&Repair")) {
                repair = a->menu();
            }
        }
        QVERIFY(repair != nullptr);
        // The whole list is compared, so adding, renaming or reordering a Repair item needs a
        // change here too.
        QCOMPARE(itemTexts(repair),
                 (QStringList{"&Weld Vertices...", "Remove &Unreferenced Vertices", "Remove &Degenerate Faces",
                              "Remove Small &Pieces...", "&Orient Faces", "&Fill Holes...", "Make &Regular"}));
    }

    // Without a mesh every item is greyed; on a closed mesh Fill Holes alone is, and says why.
    void greyedItemsSayWhy() {
        auto app = startApp();
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        frame.updateCommandStates();
        // Fill Holes is in the list on purpose: with no mesh it must give this general reason, not
        // the one about a closed mesh that is checked below.
        for (const unsigned id : {ID_REPAIR_WELD, ID_REPAIR_MAKE_REGULAR, ID_REPAIR_FILL_HOLES, ID_TOOLS_SMOOTH}) {
            QVERIFY(!frame.action(id)->isEnabled());
            QCOMPARE(frame.action(id)->statusTip(), QStringLiteral("No mesh is open"));
        }
        // The first app is still in scope, and `frame` still names its window, so the cube is
        // reached through `cube->frame()`.
        auto cube = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(cube);
        cube->frame().updateCommandStates();
        QVERIFY(cube->frame().action(ID_REPAIR_MAKE_REGULAR)->isEnabled());
        QVERIFY(!cube->frame().action(ID_REPAIR_FILL_HOLES)->isEnabled());
        QCOMPARE(cube->frame().action(ID_REPAIR_FILL_HOLES)->statusTip(),
                 QStringLiteral("The mesh is closed: it has no holes to fill"));
        // Greying is not enough: a command that cannot apply must also be refused when it is run
        // by id, with false as the result.
        QVERIFY(!cube->frame().runCommand(ID_REPAIR_FILL_HOLES));
    }

    void makeRegularLetsTheSchemesRunAndUndoTakesItBack() {
        auto app = startApp(fixtures->write("fin.off", kFinOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        frame.updateCommandStates();
        QVERIFY(!frame.action(ID_SUBDIVIDE_LOOP)->isEnabled());
        QVERIFY2(frame.action(ID_SUBDIVIDE_LOOP)->statusTip().contains(QStringLiteral("Make Regular")),
                 qPrintable(frame.action(ID_SUBDIVIDE_LOOP)->statusTip()));
        QVERIFY(frame.runCommand(ID_REPAIR_MAKE_REGULAR));
        QVERIFY(app->document().m_bRegular);
        // The states are not refreshed by hand this time, so running the command must itself leave
        // them up to date. The same holds after the undo below.
        QVERIFY(frame.action(ID_SUBDIVIDE_LOOP)->isEnabled());
        QVERIFY2(frame.action(ID_EDIT_UNDO)->text().contains(QStringLiteral("Make Regular")),
                 qPrintable(frame.action(ID_EDIT_UNDO)->text()));
        QVERIFY(frame.runCommand(ID_EDIT_UNDO));
        QVERIFY(!app->document().m_bRegular);
        QVERIFY(!frame.action(ID_SUBDIVIDE_LOOP)->isEnabled());
    }

    // The three steps share one document and depend on their order: the weld runs on the filled
    // mesh, and the cancelled prompt is checked against the undo name the weld left.
    void thePromptsHandTheirValuesToTheCommands() {
        auto app = startApp(fixtures->write("tri.off", kTriangleOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        CTessaryDoc& doc = app->document();

        // A triangle's hole is its own three edges: filled, it is a closed pair of triangles.
        whenModal<CIntegerValueDlg>([](CIntegerValueDlg* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Fill Holes"));
            typeInto(d, "value", "3");
            pressOk(d);
        });
        // The handler is set before this call because the prompt opens inside runCommand(), which
        // does not return until it is answered.
        QVERIFY(frame.runCommand(ID_REPAIR_FILL_HOLES));
        QCOMPARE(doc.mesh().faceCount(), 2);
        QVERIFY(doc.m_bClosed);

        // Weld at 0 finds nothing to merge, and still runs as a command of its own.
        whenModal<CRealValueDlg>([](CRealValueDlg* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Weld Vertices"));
            typeInto(d, "value", "0");
            pressOk(d);
        });
        QVERIFY(frame.runCommand(ID_REPAIR_WELD));
        QCOMPARE(doc.mesh().faceCount(), 2);
        // The face count is 2 before and after the weld, so the undo name is what shows that the
        // command took effect.
        QCOMPARE(doc.undoCommandName(), std::string("Weld Vertices"));

        // Cancel changes nothing.
        const std::string undoBefore = doc.undoCommandName();
        whenModal<CSmoothDlg>([](CSmoothDlg* d) { pressCancel(d); });
        // A cancelled prompt still returns true, unlike a greyed command, so the result cannot
        // tell whether anything was changed. The undo name can: a finished Smooth would have
        // replaced "Weld Vertices".
        QVERIFY(frame.runCommand(ID_TOOLS_SMOOTH));
        QCOMPARE(doc.undoCommandName(), undoBefore);
    }

    void smoothTakesTheMethodAndIterations() {
        auto app = startApp(fixtures->write("cube.off", kTriangleCubeOff));
        QVERIFY(app);
        CTessaryDoc& doc = app->document();
        // This is a copy taken before smoothing. The last check compares squared lengths: a corner
        // moving from (1, 1, 1) to (0.5, 0.5, 0.5) would go from 3 to 0.75. Lengths are measured
        // from the origin, so the check suits a cube centred there.
        const Vector3 before = doc.mesh().position(VertexId(0));
        whenModal<CSmoothDlg>([](CSmoothDlg* d) {
            // The method is picked by position, so reordering the entries of the box would make
            // this test run a different one.
            d->findChild<QComboBox*>("method")->setCurrentIndex(0);
            typeInto(d, "iterations", "3");
            pressOk(d);
        });
        QVERIFY(app->frame().runCommand(ID_TOOLS_SMOOTH));
        QCOMPARE(doc.undoCommandName(), std::string("Smooth"));
        // Laplacian pulls every corner of a closed cube toward its middle.
        QVERIFY(doc.mesh().position(VertexId(0)).dot(doc.mesh().position(VertexId(0))) < before.dot(before));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
TESSARY_WINDOW_TEST_MAIN(RepairWindowTest)
#include "repair_window_test.moc"
