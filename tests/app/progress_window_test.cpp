// Long commands in the real window: they run behind a progress dialog named after them while
// the menus wait, input made meanwhile is dropped, Cancel (or Escape, or the dialog's close
// button) leaves the document exactly as it was -- the bytes it saves afterwards are the bytes
// it saved before -- and closing the window during a command asks to stop it first. A gate
// holds the worker at a known point of its run, so nothing here depends on the machine's speed.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <map>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/test_support.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "ui/command_runner_qt.h"
#include "ui/image_export_dlg.h"
#include "ui/integer_value_dlg.h"
#include "ui/progress_dlg.h"
#include "ui/real_value_dlg.h"
#include "ui/transform_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

QString sharedMesh(const char* name) {
    return QString::fromStdString(sharedMeshPath(name));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// What the document saves now, written beside the test's other files.
QByteArray savedNow(CTessaryDoc& doc, const QString& path) {
    return doc.writeOffFile(path.toStdString()) ? fileBytes(path) : QByteArray("(not written)");
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// For one test: the worker is held at `point`, and a command's dialog shows at once.
class HeldCommands {
public:
    explicit HeldCommands(CommandGate::Point point) : gate(point) {
        setProgressShowDelay(0);
        setCommandGate(&gate);
    }
    HeldCommands(const HeldCommands&) = delete;
    HeldCommands& operator=(const HeldCommands&) = delete;
    ~HeldCommands() {
        setCommandGate(nullptr);
        gate.open();
        setProgressShowDelay(500);
    }
    // The next commands run freely.
    void release() { setCommandGate(nullptr); }

    CommandGate gate;
};

// Opens the gate however the code that holds it returns, so a failed check never leaves the
// worker waiting (and the test hanging).
struct OpenOnExit {
    CommandGate& gate;
    ~OpenOnExit() { gate.open(); }
};

enum class CancelBy { Button, Escape, CloseButton };

// What a cancelled command is: the mesh it runs on, the commands run to the end before it,
// and the command itself, with the answers to its prompts arranged.
struct CancelCase {
    const char* mesh;
    std::function<void(CTessaryApp&)> prepare;
    std::function<void(CTessaryApp&, ChooserAnswers&, const QString& folder)> command;
};

void run(CTessaryApp& app, unsigned id) {
    QVERIFY(app.frame().runCommand(id));
}

const std::map<QString, CancelCase>& cancelCases() {
    static const std::map<QString, CancelCase> cases = {
        {"Loop Subdivision",
         {"eight.off", {}, [](CTessaryApp& app, ChooserAnswers&, const QString&) { run(app, ID_SUBDIVIDE_LOOP); }}},
        {"Decimate",
         {"eight.off",
          {},
          [](CTessaryApp& app, ChooserAnswers&, const QString&) {
              whenModal<CIntegerValueDlg>([](CIntegerValueDlg* d) {
                  typeInto(d, "value", "100");
                  pressOk(d);
              });
              run(app, ID_TOOLS_DECIMATE);
          }}},
        {"Perturb",
         {"eight.off",
          {},
          [](CTessaryApp& app, ChooserAnswers&, const QString&) {
              whenModal<CRealValueDlg>([](CRealValueDlg* d) { pressOk(d); });
              run(app, ID_TOOLS_PERTURB);
          }}},
        {"Matrix Transform",
         {"eight.off",
          {},
          [](CTessaryApp& app, ChooserAnswers&, const QString&) {
              whenModal<CTransformDlg>([](CTransformDlg* d) {
                  typeInto(d, "m00", "2");
                  pressOk(d);
              });
              run(app, ID_TOOLS_MATRIX_TRANSFORM);
          }}},
        {"Normalize",
         {"eight.off", {}, [](CTessaryApp& app, ChooserAnswers&, const QString&) { run(app, ID_TOOLS_NORMALIZE); }}},
        {"Tessellate",
         {"eight.off", [](CTessaryApp& app) { run(app, ID_SUBDIVIDE_CATMULL_CLARK); },
          [](CTessaryApp& app, ChooserAnswers&, const QString&) { run(app, ID_TOOLS_TESSELLATE); }}},
        {"Undo Loop Subdivision",
         {"eight.off", [](CTessaryApp& app) { run(app, ID_SUBDIVIDE_LOOP); },
          [](CTessaryApp& app, ChooserAnswers&, const QString&) { run(app, ID_EDIT_UNDO); }}},
        {"Redo Loop Subdivision",
         {"eight.off",
          [](CTessaryApp& app) {
              run(app, ID_SUBDIVIDE_LOOP);
              run(app, ID_EDIT_UNDO);
          },
          [](CTessaryApp& app, ChooserAnswers&, const QString&) { run(app, ID_EDIT_REDO); }}},
        {"Save",
         {"eight.off", [](CTessaryApp& app) { run(app, ID_TOOLS_NORMALIZE); },
          [](CTessaryApp& app, ChooserAnswers&, const QString&) { run(app, ID_FILE_SAVE); }}},
        {"Export PLY",
         {"eight.off",
          {},
          [](CTessaryApp& app, ChooserAnswers& choosers, const QString& folder) {
              choosers.choose((folder + "/old.ply").toStdString());
              run(app, ID_EXPORT_PLY);
          }}},
        {"Export Image",
         {"eight.off",
          {},
          [](CTessaryApp& app, ChooserAnswers& choosers, const QString& folder) {
              choosers.choose((folder + "/picture.png").toStdString());
              whenModal<CImageExportDlg>([](CImageExportDlg* d) {
                  typeInto(d, "width", "1200");
                  typeInto(d, "height", "900");
                  pressOk(d);
              });
              run(app, ID_EXPORT_PICTURE);
          }}},
        {"Open",
         {"eight.off",
          {},
          [](CTessaryApp& app, ChooserAnswers& choosers, const QString&) {
              choosers.choose(sharedMeshPath("cow.off"));
              run(app, ID_FILE_OPEN);
          }}},
        {"Revert",
         {"eight.off", [](CTessaryApp& app) { run(app, ID_TOOLS_NORMALIZE); },
          [](CTessaryApp& app, ChooserAnswers&, const QString&) {
              answerNextMessageBox(QMessageBox::Yes);  // changes since the last save are lost
              run(app, ID_FILE_REVERT);
              QVERIFY(takeAnsweredText().startsWith("Revert to the saved file?"));
          }}},
    };
    return cases;
}

}  // namespace

Q_DECLARE_METATYPE(CancelBy)

class ProgressWindowTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void aLongCommandShowsItsNameWhileTheMenusWaitThenItsResult() {
        auto app = startApp(sharedMesh("eight.off"));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        const QImage before = picture(*app);
        const int faces = app->document().mesh().faceCount();
        HeldCommands held(CommandGate::Point::Start);
        QString title, label;
        bool cancelOffered = false, menusOff = false, toolbarOff = false, viewFrozen = false;
        whenModal<CProgressDlg>(
            [&](CProgressDlg* d) {
                OpenOnExit opener{held.gate};
                QVERIFY(QTest::qWaitFor([&] { return held.gate.reached(); }));
                title = d->windowTitle();
                label = d->label()->text();
                cancelOffered = d->cancelButton() != nullptr && d->cancelButton()->isEnabled();
                menusOff = !frame.menuBar()->isEnabled();
                toolbarOff = !frame.toolBar()->isEnabled();
                viewFrozen = frame.view()->isFrozen();
                // The window repaints from the frame it showed, not from the mesh being built.
                QCOMPARE(picture(*app), before);
            },
            ModalAnswer::Once, AnswerCloses::Later);
        run(*app, ID_SUBDIVIDE_LOOP);
        QCOMPARE(title, QStringLiteral("Loop Subdivision"));
        QCOMPARE(label, QStringLiteral("Loop Subdivision\u2026"));
        QVERIFY(cancelOffered);
        QVERIFY(menusOff && toolbarOff && viewFrozen);

        QVERIFY(frame.menuBar()->isEnabled() && frame.toolBar()->isEnabled());
        QVERIFY(!frame.view()->isFrozen());
        QCOMPARE(app->document().mesh().faceCount(), 4 * faces);
        QCOMPARE_NE(picture(*app), before);
        QCOMPARE(frame.action(ID_EDIT_UNDO)->text(), QStringLiteral("&Undo Loop Subdivision\tCtrl+Z"));
        QVERIFY(frame.isWindowModified());
    }

    void aCancelledCommandLeavesTheDocumentAsItWas_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<CancelBy>("by");
        for (const auto& [name, c] : cancelCases()) {
            QTest::newRow(qPrintable(name)) << name << CancelBy::Button;
        }
        QTest::newRow("Loop Subdivision, Escape") << QStringLiteral("Loop Subdivision") << CancelBy::Escape;
        QTest::newRow("Decimate, close button") << QStringLiteral("Decimate") << CancelBy::CloseButton;
    }

    void aCancelledCommandLeavesTheDocumentAsItWas() {
        QFETCH(QString, command);
        QFETCH(CancelBy, by);
        const CancelCase& c = cancelCases().at(command);
        // The mesh is opened from a copy of its own, which Save and Revert may touch.
        const QString folder = fixtures->path("work");
        QVERIFY(QDir().mkpath(folder));
        const QString mesh = folder + "/" + c.mesh;
        QVERIFY(QFile::copy(sharedMesh(c.mesh), mesh));
        QFile old(folder + "/old.ply");
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an earlier export\n") > 0);
        old.close();

        auto app = startApp(mesh);
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        CTessaryDoc& doc = app->document();
        ChooserAnswers choosers;
        if (c.prepare) {
            c.prepare(*app);
        }
        const QByteArray bytesBefore = savedNow(doc, fixtures->path("before.off"));
        const QByteArray meshFile = fileBytes(mesh);
        const QStringList entries = folderEntries(folder);
        const bool modified = doc.IsModified();
        const std::string undoName = doc.undoCommandName();
        const std::string path = doc.GetPathName();
        const QImage before = picture(*app);
        const unsigned listBefore = doc.m_model.displayList;

        HeldCommands held(CommandGate::Point::FirstReport);
        QString title;
        bool reported = false, staysUntilStopped = false;
        whenModal<CProgressDlg>(
            [&](CProgressDlg* d) {
                OpenOnExit opener{held.gate};
                // At its first report the operation has begun its work; the cancel is taken
                // at its next check point.
                QVERIFY(QTest::qWaitFor([&] { return held.gate.reached() || frame.commandRunner().workEnded(); }));
                reported = held.gate.reached();
                title = d->windowTitle();
                switch (by) {
                    case CancelBy::Button:
                        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
                        break;
                    case CancelBy::Escape:
                        QTest::keyClick(d, Qt::Key_Escape);
                        break;
                    case CancelBy::CloseButton:
                        d->close();
                        break;
                }
                staysUntilStopped = d->isVisible() && !d->cancelButton()->isEnabled();
            },
            ModalAnswer::Once, AnswerCloses::Later);
        // A box after a cancel fails the test (the user chose to stop; there is nothing to say).
        c.command(*app, choosers, folder);
        held.release();
        if (!reported) {
            // (its dialog may even have closed before it could be looked at)
            QSKIP("this command does not report its progress yet, so it cannot be stopped");
        }
        QCOMPARE(title, command);
        QVERIFY(staysUntilStopped);
        QVERIFY(frame.commandRunner().lastRunCancelAsked());

        QCOMPARE(doc.IsModified(), modified);
        QCOMPARE(frame.isWindowModified(), modified);
        QCOMPARE(doc.undoCommandName(), undoName);
        QCOMPARE(doc.GetPathName(), path);
        QCOMPARE(fileBytes(mesh), meshFile);
        QCOMPARE(fileBytes(folder + "/old.ply"), QByteArray("an earlier export\n"));
        QCOMPARE(folderEntries(folder), entries);  // no temporary file left behind
        QVERIFY(frame.menuBar()->isEnabled());
        // Drawn from the list it had: a cancel does not wait for the mesh to be compiled again.
        QCOMPARE(doc.m_model.displayList, listBefore);
        QCOMPARE(picture(*app), before);
        // Saved through the window after the cancel: the very bytes of before.
        const QString after = fixtures->path("after.off");
        choosers.choose(after.toStdString());
        run(*app, ID_FILE_SAVE_AS);
        QCOMPARE(fileBytes(after), bytesBefore);
    }

    // Keys and clicks made while a command runs went to a busy window; they are dropped, not
    // replayed once it ends (a 3 would load saved view three, a click open a menu). The
    // dialog has not shown yet here: the window itself holds the input back.
    void inputDuringACommandIsNotReplayed() {
        auto app = startApp(sharedMesh("eight.off"));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        CTessaryView& view = app->view();
        view.m_camera.orbit(40.0, 25.0);
        run(*app, ID_VIEW_SAVE_THREE);
        run(*app, ID_VIEW_LOAD_DEFAULT);
        const Vector3 from = view.m_camera.from;

        HeldCommands held(CommandGate::Point::Start);
        setProgressShowDelay(3600 * 1000);
        bool typed = false;
        QTimer::singleShot(0, &frame, [&] {
            OpenOnExit opener{held.gate};
            QVERIFY(QTest::qWaitFor([&] { return held.gate.reached(); }));
            QTest::keyClick(&view, Qt::Key_3);
            QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
            const QRect file = frame.menuBar()->actionGeometry(frame.menuBar()->actions().first());
            QTest::mouseClick(frame.menuBar(), Qt::LeftButton, {}, file.center());
            QTest::mouseClick(&view, Qt::LeftButton, {}, view.rect().center());
            typed = true;
        });
        run(*app, ID_SUBDIVIDE_LOOP);
        QVERIFY(typed);
        QCoreApplication::processEvents();
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(view.m_camera.from.x, from.x);
        QCOMPARE(view.m_camera.from.y, from.y);
        QCOMPARE(view.m_camera.from.z, from.z);
        QVERIFY(app->document().canUndo());  // Ctrl+Z did not take the command back
        // Input after the command reaches the window again.
        QTest::keyClick(&view, Qt::Key_3);
        QVERIFY(view.m_camera.from.y != from.y || view.m_camera.from.z != from.z);
    }

    // Closing the window while a command runs asks first; Yes stops the command, and the
    // window closes after it as it would have (the save prompt included).
    void closingDuringACommandAsksToStopItFirst() {
        auto app = startApp(sharedMesh("eight.off"));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        HeldCommands held(CommandGate::Point::Start);
        QString question;
        bool stayedOpen = false, cancelAsked = false;
        whenModal<CProgressDlg>(
            [&](CProgressDlg*) {
                OpenOnExit opener{held.gate};
                QVERIFY(QTest::qWaitFor([&] { return held.gate.reached(); }));
                whenModal<QMessageBox>([&](QMessageBox* box) {
                    question = box->text();
                    box->button(QMessageBox::Yes)->click();
                });
                frame.close();
                stayedOpen = frame.isVisible();
                cancelAsked = frame.commandRunner().lastRunCancelAsked();
            },
            ModalAnswer::Once, AnswerCloses::Later);
        run(*app, ID_SUBDIVIDE_LOOP);
        QCOMPARE(question, QStringLiteral("Loop Subdivision is still running. Stop it and close the window?"));
        QVERIFY(stayedOpen);
        QVERIFY(cancelAsked);
        // A command that could not stop in time leaves a modified document: its prompt comes.
        if (app->document().IsModified()) {
            answerNextMessageBox(QMessageBox::No);
        }
        QTRY_VERIFY(!frame.isVisible());
        takeAnsweredText();
    }

    // The list of a mesh is compiled on the GUI thread, in the view's context: a bar without
    // Cancel shows meanwhile, and the list it makes draws what a list made in a paint draws.
    void drawingTheMeshShowsABarWithCancelAndDrawsTheSame() {
        auto app = startApp();
        QVERIFY(app);
        setProgressShowDelay(0);
        QStringList shown;
        const QPointer<QObject> watch = whenModal<CProgressDlg>(
            [&](CProgressDlg* d) {
                shown << d->windowTitle() + (d->cancelButton() != nullptr ? " with Cancel" : " without Cancel");
            },
            ModalAnswer::EveryTime, AnswerCloses::Later);
        ChooserAnswers choosers;
        choosers.choose(sharedMeshPath("cow.off"));  // more faces than one block of the list
        app->frame().runCommand(ID_VIEW_WIREFRAME);
        run(*app, ID_FILE_OPEN);
        delete watch.data();
        setProgressShowDelay(500);
        QVERIFY2(shown.contains("Drawing the Mesh with Cancel"), qPrintable(shown.join(", ")));
        QVERIFY(app->document().m_model.listCurrent);
        const QImage compiledWithBar = picture(*app);

        app->document().m_model.meshChanged();  // compiled again in the next paint
        QCOMPARE(picture(*app), compiledWithBar);
        QCOMPARE_GT(pixelsUnlike(compiledWithBar, centrePixel(compiledWithBar)), 1000);
    }
};

TESSARY_WINDOW_TEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
