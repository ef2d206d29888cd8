// Edit > Undo and Redo in the real window: from the menu, the keys and the toolbar, the
// picture and the saved bytes come back, the items name their command, the saved views come
// back only where the command had refitted them, and the history's memory is a setting.
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <fstream>
#include <sstream>

#include "app/main_frame.h"
#include "document/history_settings.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/vector_printer.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"
#include "ui/integer_value_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// What Save would write now.
std::string savedBytes(CTessaryDoc& doc, const QString& path) {
    // The write leaves the modified mark alone: one test below calls this after Redo and then
    // still finds the window marked as modified.
    if (!doc.writeOffFile(path.toStdString())) {
        // The tests reuse one output path, so without this return a failed write would read back
        // the bytes of an earlier call.
        return "(not written)";
    }
    // Binary mode keeps line ends as written, so the comparison covers every byte.
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// Each test starts its own application on a file it has just written, so every history begins
// empty. The tests are private slots because QTest finds them through the meta-object.
class UndoWindowTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void menuUndoAndRedoGiveBackThePictureAndTheBytes() {
        auto app = startApp(fixtures->write("tricube.off", kTriangleCubeOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        CTessaryDoc& doc = app->document();
        const QString out = fixtures->path("out.off");
        QAction* undo = frame.action(ID_EDIT_UNDO);
        QAction* redo = frame.action(ID_EDIT_REDO);
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());

        // The picture and the bytes are both taken before the command and again after it. Undo
        // must match the first pair and Redo the second, which catches a mesh restored without a
        // repaint as well as a repaint over a wrong mesh.
        const QImage before = picture(*app);
        const std::string bytesBefore = savedBytes(doc, out);
        QVERIFY(frame.runCommand(ID_SUBDIVIDE_LOOP));
        const QImage after = picture(*app);
        const std::string bytesAfter = savedBytes(doc, out);
        // Without this check a command that changed nothing visible would let the picture
        // comparisons below pass whatever Undo did.
        QCOMPARE_NE(after, before);
        QCOMPARE(undo->text(), QString("&Undo Loop Subdivision\tCtrl+Z"));
        QVERIFY(undo->isEnabled());
        QCOMPARE(redo->text(), QString("&Redo\tCtrl+Y"));
        QVERIFY(!redo->isEnabled());

        QVERIFY(frame.runCommand(ID_EDIT_UNDO));
        QCOMPARE(picture(*app), before);
        QCOMPARE(savedBytes(doc, out), bytesBefore);
        // Undo back to the state that was opened also takes away the modified mark, in the
        // document and in the title. Redo has to set it again.
        QVERIFY(!doc.IsModified());
        QVERIFY(!frame.isWindowModified());
        QCOMPARE(undo->text(), QString("&Undo\tCtrl+Z"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), QString("&Redo Loop Subdivision\tCtrl+Y"));
        QVERIFY(redo->isEnabled());

        QVERIFY(frame.runCommand(ID_EDIT_REDO));
        QCOMPARE(picture(*app), after);
        QCOMPARE(savedBytes(doc, out), bytesAfter);
        QVERIFY(frame.isWindowModified());
        // One command gives one step to redo, so a second Redo finds the item disabled and
        // runCommand returns false.
        QVERIFY(!frame.runCommand(ID_EDIT_REDO));

        // The toolbar's Undo and Redo buttons are the menu items', side by side.
        const QList<QAction*> buttons = frame.toolBar()->actions();
        // The check for Undo has to come first: indexOf gives -1 for an absent action, so with
        // Undo missing and Redo at 0 the next comparison would still hold.
        QVERIFY(buttons.contains(undo));
        QCOMPARE(buttons.indexOf(redo), buttons.indexOf(undo) + 1);
    }

    void keysUndoAndRedo() {
        auto app = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        CTessaryDoc& doc = app->document();
        const QString out = fixtures->path("out.off");
        const std::string quads = savedBytes(doc, out);
        const QImage quadPicture = picture(*app);
        QVERIFY(frame.runCommand(ID_TOOLS_TESSELLATE));
        const std::string triangles = savedBytes(doc, out);
        QCOMPARE(frame.action(ID_EDIT_UNDO)->text(), QString("&Undo Tessellate\tCtrl+Z"));

        // `undoes` tells which state the key must lead to: true for the quads of the file, false
        // for the triangles of Tessellate.
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool undoes;
        };
        // The order matters. The loop starts from the triangles with one step to undo, so the keys
        // must alternate undo and redo, and the last one leaves the triangles in place for the
        // single Ctrl+Z after the loop.
        const Key keys[] = {
            {Qt::Key_Z, Qt::ControlModifier, true},
            {Qt::Key_Y, Qt::ControlModifier, false},
            {Qt::Key_Backspace, Qt::AltModifier, true},
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false},
        };
        for (const Key& k : keys) {
            QTest::keyClick(&frame, k.key, k.modifiers);
            // The key may take effect through the event loop, so the kind is polled until it
            // changes, and the bytes are compared once it has. The casts give QTest integers that
            // it can print on failure.
            QTRY_COMPARE(int(doc.m_model.meshKind), int(k.undoes ? MeshKind::Quads : MeshKind::Triangles));
            QCOMPARE(savedBytes(doc, out), (k.undoes ? quads : triangles));
        }
        QTest::keyClick(&frame, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(int(doc.m_model.meshKind), int(MeshKind::Quads));
        QCOMPARE(picture(*app), quadPicture);
        // Nothing left to undo: the key does nothing.
        QTest::keyClick(&frame, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(savedBytes(doc, out), quads);
    }

    void savedViewsComeBackOnlyWhereTheCommandRefittedThem() {
        auto app = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        CTessaryView& view = app->view();
        // Slot 1 stands for a view the user saved, while slot 0 keeps the fit made when the file
        // was opened. Undo must restore both, although just one of them came from the program.
        view.m_viewSlots[1].from = Vector3(7, 7, 7);
        const Vector3 fittedFrom = view.m_viewSlots[0].from;

        // Normalize refits the views: Undo brings back the user's view and the old fit.
        QVERIFY(frame.runCommand(ID_TOOLS_NORMALIZE));
        const Vector3 normalizedFrom = view.m_viewSlots[0].from;
        QCOMPARE_NE(normalizedFrom, fittedFrom);
        QCOMPARE_NE(view.m_viewSlots[1].from, Vector3(7, 7, 7));
        QVERIFY(frame.runCommand(ID_EDIT_UNDO));
        QCOMPARE(view.m_viewSlots[1].from, Vector3(7, 7, 7));
        QCOMPARE(view.m_viewSlots[0].from, fittedFrom);
        // The current camera has to follow too: restoring the slots alone would leave the user
        // looking from the normalized position.
        QCOMPARE(view.m_camera.from, fittedFrom);
        QVERIFY(frame.runCommand(ID_EDIT_REDO));
        QCOMPARE(view.m_viewSlots[0].from, normalizedFrom);
        QCOMPARE(view.m_camera.from, normalizedFrom);
        // Goes back to the file's own mesh and views, so the Catmull-Clark part does not start
        // from a refitted state.
        QVERIFY(frame.runCommand(ID_EDIT_UNDO));

        // Catmull-Clark leaves the views alone, and so do its Undo and Redo.
        QVERIFY(frame.runCommand(ID_SUBDIVIDE_CATMULL_CLARK));
        // Both values are set after the command and before its Undo. If Undo restored views for
        // this command as well, it would overwrite them with the older ones and the comparisons
        // below would fail.
        view.m_viewSlots[2].from = Vector3(5, 5, 5);
        view.m_camera.from = Vector3(0, 0, 9);
        QVERIFY(frame.runCommand(ID_EDIT_UNDO));
        QCOMPARE(view.m_viewSlots[2].from, Vector3(5, 5, 5));
        QCOMPARE(view.m_camera.from, Vector3(0, 0, 9));
    }

    void historyMemoryIsASettingAndADisabledUndoSaysWhy() {
        auto app = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        CTessaryDoc& doc = app->document();
        QAction* undo = frame.action(ID_EDIT_UNDO);
        // Refreshes the status tips directly, since no menu has been opened that could have done
        // it.
        frame.updateCommandStates();
        QCOMPARE(undo->statusTip(), QString("Nothing to undo"));

        // The watcher must be in place before the command runs, because the prompt keeps
        // runCommand from returning until it is closed.
        const QPointer<QObject> watch = whenModal<CIntegerValueDlg>([](CIntegerValueDlg* d) {
            auto* edit = d->findChild<QLineEdit*>();
            // QVERIFY returns from the lambda alone, not from the test, so the checks after the
            // command are what prove the value was taken.
            QVERIFY(edit != nullptr);
            edit->setText(QStringLiteral("0"));
            pressOk(d);
        });
        QVERIFY(frame.runCommand(ID_EDIT_HISTORY_MEMORY));
        // The QPointer is null if the watcher has already deleted itself, and deleting null does
        // nothing.
        delete watch.data();
        // The 0 has to arrive in two places: the running history, so that it applies at once, and
        // the profile, where the setting is stored.
        QCOMPARE(doc.history().budget(), std::uint64_t{0});
        QCOMPARE(readHistoryMegabytes(app->view().profile()), 0);

        // With a budget of 0 the command itself still succeeds; it just leaves nothing to undo.
        QVERIFY(frame.runCommand(ID_TOOLS_TESSELLATE));
        QVERIFY(!undo->isEnabled());
        // Undo turned off by the user, not a mesh too large for the memory it was given.
        QCOMPARE(undo->statusTip(), QString("Undo is off: Edit \u203a History Memory... gives it memory again"));
        // Takes the 0 back out of the profile, so that the setting does not stay behind with Undo
        // turned off.
        writeHistoryMegabytes(app->view().profile(), kHistoryMegabytesUnset);
    }
};

TESSARY_WINDOW_TEST_MAIN(UndoWindowTest)

#include "undo_window_test.moc"
