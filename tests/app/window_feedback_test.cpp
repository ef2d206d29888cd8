// What the window tells the user and what it keeps for them: a file is read before the
// modified document is offered for saving, Revert asks and reports, the title marks unsaved
// changes, a greyed command says why, choosers and exports say what they set or write, and
// dialogs are large enough for what they show.
#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/about_dlg.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "ui/material_dlg.h"
#include "ui/mesh_info_dlg.h"
#include "ui/real_value_dlg.h"
#include "ui/viewing_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// The counts line says 3 vertices, 0 faces, 0 edges. This gives a document that has a mesh but no
// faces, which the window must explain differently from having no mesh at all.
const char* const kPointCloudOff = "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n";

// Reads the title of the native window, where Qt has already turned the "[*]" placeholder into a
// star or nothing; windowTitle() would return the placeholder itself. The window must have been
// shown, as windowHandle() is null before the native window exists.
QString shownTitle(const QWidget& window) {
    return window.windowHandle()->title();
}

// Records the text of every message box that comes up while it lives, answering each with
// `button`.
class BoxAnswerer {
public:
    // The watcher answers every box until the destructor deletes it, so the scope of the object
    // decides which boxes are recorded. A box that nobody answers would block the test.
    explicit BoxAnswerer(QMessageBox::StandardButton button)
        : watch_(whenModal<QMessageBox>(
              [this, button](QMessageBox* box) {
                  // The text is stored before the click, since the click closes the box and may
                  // let its owner destroy it.
                  texts_ << box->text();
                  QAbstractButton* b = box->button(button);
                  // A box without the wanted button is rejected instead, so an answerer set to Yes
                  // also gets past a plain error box.
                  b != nullptr ? b->click() : box->reject();
              },
              ModalAnswer::EveryTime)) {}
    // The callback holds `this`, so a copy would have a watcher that still writes to the first
    // object, and both destructors would delete the same watcher.
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    ~BoxAnswerer() { delete watch_.data(); }
    const QStringList& texts() const { return texts_; }

private:
    // Declared before `watch_` so that the list exists by the time the watcher that fills it is
    // installed.
    QStringList texts_;
    QPointer<QObject> watch_;
};

}  // namespace

// Boxes and dialogs are modal, so each test installs its answerer before the call that opens one;
// that call returns once the dialog has been answered.
class WindowFeedbackTest : public WindowTestCase {
    Q_OBJECT

private slots:

    // --- opening and reverting ---

    void openChoosesTheFileBeforeOfferingToSave() {
        auto app = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(app);
        CTessaryDoc& doc = app->document();
        // Splits the cube's 6 quads into 12 triangles. This marks the document as modified, and
        // the count of 12 later shows that the edited mesh is still there.
        QVERIFY(doc.tessellate());

        // The file dialog comes first: cancelling it asks nothing.
        {
            ChooserAnswers chooser;
            chooser.cancel();
            BoxAnswerer boxes(QMessageBox::Cancel);
            app->frame().runCommand(ID_FILE_OPEN);
            // The document is modified, yet no box came. The single chooser request below proves
            // that the command did get as far as the file dialog.
            QCOMPARE(boxes.texts(), QStringList());
            QCOMPARE(chooser.requests.size(), std::size_t(1));
        }

        // A file that reads: now the prompt; Cancel keeps the modified document as it is.
        const QString tri = fixtures->write("tri.off", kTriangleOff);
        {
            BoxAnswerer boxes(QMessageBox::Cancel);
            // Cancel at the save prompt makes the open fail as a whole, so the return value is
            // false although the file itself reads.
            QVERIFY(!app->OpenDocumentFile(tri));
            QCOMPARE(boxes.texts(), QStringList({"Save changes to cube.off?"}));
        }
        QVERIFY(doc.IsModified());
        // 12 is the tessellated cube: the triangle file would give 1 face and a reverted cube 6.
        QCOMPARE(doc.mesh().faceCount(), 12);
        QCOMPARE(QString::fromStdString(doc.m_strMeshName), QString("cube"));

        // No: the new file replaces it.
        {
            BoxAnswerer boxes(QMessageBox::No);
            QVERIFY(app->OpenDocumentFile(tri));
            // The prompt comes once. The answer No discards the changes and must not lead to a
            // second question.
            QCOMPARE(boxes.texts().size(), 1);
        }
        QVERIFY(!doc.IsModified());
        QCOMPARE(doc.mesh().faceCount(), 1);
        QCOMPARE(shownTitle(app->frame()), QString("tri.off - Tessary"));
        QVERIFY(doc.m_model.hasFlag(ShowWireframe));  // a small mesh keeps the wireframe
    }

    void revertAsksFirstAndSaysWhenTheFileNoLongerReads() {
        const QString path = fixtures->write("cube.off", kCubeOff);
        auto app = startApp(path);
        QVERIFY(app);
        CTessaryDoc& doc = app->document();
        QVERIFY(doc.tessellate());
        {
            BoxAnswerer boxes(QMessageBox::No);
            app->frame().runCommand(ID_FILE_REVERT);
            // The whole text is compared because it warns that Revert, unlike the commands in the
            // history, cannot be undone.
            QCOMPARE(
                boxes.texts(),
                QStringList(
                    {"Revert to the saved file? Changes since the last save are lost, and Revert cannot be undone."}));
        }
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.mesh().faceCount(), 12);

        // Replaces the file on disk under the open document. The header promises 8 vertices, but
        // the first of them has two coordinates and then the file ends, so reading must fail.
        fixtures->write("cube.off", "OFF\n8 6 12\n-1 -1\n");
        {
            BoxAnswerer boxes(QMessageBox::Yes);
            app->frame().runCommand(ID_FILE_REVERT);
            // The first box is the question, answered Yes, and the second reports the failed read.
            // The count is checked first, so index 1 exists when the text is read below.
            QCOMPARE(boxes.texts().size(), 2);
            QVERIFY2(boxes.texts()[1].contains("cube.off") && boxes.texts()[1].contains("line"),
                     qPrintable(boxes.texts()[1]));
        }
        // A failed Revert must change nothing: the 12 unsaved triangles stay, and they stay marked
        // as unsaved.
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.mesh().faceCount(), 12);  // the mesh is kept
    }

    // --- the title ---

    void titleMarksUnsavedChanges() {
        auto app = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        QCOMPARE(shownTitle(frame), QString("cube.off - Tessary"));
        QVERIFY(frame.runCommand(ID_TOOLS_TESSELLATE));
        QVERIFY(frame.isWindowModified());
        QCOMPARE(shownTitle(frame), QString("cube.off* - Tessary"));
        // Saving under another name does two things to the title: it takes the new file name and
        // drops the star.
        QVERIFY(app->DoSave(fixtures->path("saved.off")));
        QCOMPARE(shownTitle(frame), QString("saved.off - Tessary"));
        // A change made without a menu command shows too.
        app->document().SetModifiedFlag(true);
        QCOMPARE(shownTitle(frame), QString("saved.off* - Tessary"));
    }

    // --- saving and exporting with no mesh ---

    void anEmptyDocumentCannotBeSavedAndExportsForgetTheOldName() {
        auto app = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        // The document is unmodified here, so New has no changes to ask about and no answerer is
        // needed.
        frame.runCommand(ID_FILE_NEW);
        for (const unsigned id : {ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
            QVERIFY(!frame.action(id)->isEnabled());
            // runCommand must refuse a disabled command as well, so that a caller other than the
            // menu cannot save an empty document.
            QVERIFY(!frame.runCommand(id));
        }
        ChooserAnswers chooser;
        // Cancelling writes no file but still records the request, and the request holds the name
        // that the export would have offered.
        chooser.cancel();
        frame.runCommand(ID_EXPORT_IMAGE);
        QCOMPARE(chooser.requests.size(), std::size_t(1));
        // The name of the closed file would be "cube"; finding it here would mean that New had
        // left the old name behind.
        QCOMPARE(chooser.requests[0].initialName, std::string("None"));
    }

    // --- why a command is greyed out ---

    void disabledMeshCommandsSayWhy_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<QString>("prompt");
        // These keys select a file text in the test's own map. An empty key, as in the first row,
        // starts the window with no file.
        const QString points = "points", tri = "tri", cube = "cube", tricube = "tricube", fin = "fin";
        QTest::newRow("no mesh") << QString() << unsigned(ID_TOOLS_PERTURB) << "No mesh is open";
        QTest::newRow("no faces, loop") << points << unsigned(ID_SUBDIVIDE_LOOP) << "The mesh has no faces.";
        QTest::newRow("no faces, doo-sabin") << points << unsigned(ID_SUBDIVIDE_DOO_SABIN) << "The mesh has no faces.";
        QTest::newRow("no faces, decimate") << points << unsigned(ID_TOOLS_DECIMATE) << "The mesh has no faces.";
        QTest::newRow("no faces, perturb") << points << unsigned(ID_TOOLS_PERTURB) << "The mesh has no faces.";
        QTest::newRow("no faces, matrix") << points << unsigned(ID_TOOLS_MATRIX_TRANSFORM) << "The mesh has no faces.";
        // One triangle has boundary edges, so it is all triangles but not closed. The cube in the
        // next row is closed but made of quads. Each fails one half of the condition, and both
        // must give the same reason.
        QTest::newRow("open, butterfly") << tri << unsigned(ID_SUBDIVIDE_BUTTERFLY) << "Needs a closed triangle mesh";
        QTest::newRow("quads, butterfly") << cube << unsigned(ID_SUBDIVIDE_BUTTERFLY) << "Needs a closed triangle mesh";
        QTest::newRow("open, doo-sabin") << tri << unsigned(ID_SUBDIVIDE_DOO_SABIN) << "Needs a closed mesh";
        QTest::newRow("quads, loop") << cube << unsigned(ID_SUBDIVIDE_LOOP) << "Needs a triangle mesh";
        QTest::newRow("quads, decimate") << cube << unsigned(ID_TOOLS_DECIMATE) << "Needs a triangle mesh";
        QTest::newRow("triangles, tessellate")
            << tricube << unsigned(ID_TOOLS_TESSELLATE) << "The mesh is already all triangles";
        // The prompt contains the number of problems found, so this row depends on the fin mesh
        // having 3 of them.
        QTest::newRow("irregular, 4-split")
            << fin << unsigned(ID_SUBDIVIDE_4SPLIT)
            << "The mesh is not regular: it has 3 problems (non-manifold or misoriented edges, non-manifold "
               "vertices); View \u203a Display \u203a Problems shows them, Tools \u203a Repair \u203a Make Regular "
               "fixes them";
        QTest::newRow("irregular, decimate")
            << fin << unsigned(ID_TOOLS_DECIMATE)
            << "The mesh is not regular: it has 3 problems (non-manifold or misoriented edges, non-manifold "
               "vertices); View \u203a Display \u203a Problems shows them, Tools \u203a Repair \u203a Make Regular "
               "fixes them";
        // Enabled commands keep their own prompt.
        QTest::newRow("enabled") << cube << unsigned(ID_SUBDIVIDE_CATMULL_CLARK)
                                 << "Do one iteration of Catmull-Clark subdivision";
    }

    void disabledMeshCommandsSayWhy() {
        QFETCH(QString, file);
        QFETCH(unsigned, command);
        QFETCH(QString, prompt);
        const std::map<QString, const char*> texts = {{"points", kPointCloudOff},
                                                      {"tri", kTriangleOff},
                                                      {"cube", kCubeOff},
                                                      {"tricube", kTriangleCubeOff},
                                                      {"fin", kFinOff}};
        // at() throws for a key that is not in the map, so a new row needs its text added above.
        // The empty key is handled before the lookup.
        auto app = startApp(file.isEmpty() ? QString() : fixtures->write(file + ".off", texts.at(file)));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        QAction* action = frame.action(command);
        // What the user sees: the menu opened, the item highlighted, its prompt in the status bar.
        QMenu* menu = nullptr;
        // Searches the direct entries of each top menu and not their submenus, so a command in the
        // table must sit directly in a top menu or the check after the loop fails.
        for (QAction* top : frame.menuBar()->actions()) {
            if (top->menu()->actions().contains(action)) {
                menu = top->menu();
                // Activating the entry in the menu bar opens its popup, and the menu must be
                // visible before one of its items can be highlighted.
                frame.menuBar()->setActiveAction(top);
            }
        }
        QVERIFY(menu != nullptr);
        QTRY_VERIFY(menu->isVisible());
        // The start of the expected prompt serves as the mark of an enabled command. A further
        // enabled row would need a prompt beginning with "Do one" or a change here.
        QCOMPARE(action->isEnabled(), prompt.startsWith("Do one"));
        menu->setActiveAction(action);
        QTRY_COMPARE(frame.statusBar()->currentMessage(), prompt);
        // A prompt longer than the whole status bar is shown whole beside the item, too.
        if (frame.statusBar()->fontMetrics().horizontalAdvance(prompt) > frame.statusBar()->width()) {
            QTRY_VERIFY(QToolTip::isVisible());
            // The tooltip is HTML, so the prompt is escaped before the search. It may stand among
            // other text, hence contains() instead of equality.
            QVERIFY2(QToolTip::text().contains(prompt.toHtmlEscaped()), qPrintable(QToolTip::text()));
        } else {
            QVERIFY(!QToolTip::isVisible());
        }
        // Closes the popup first, so that the command below is tried from the plain window and not
        // from under an open menu.
        menu->hide();
        frame.menuBar()->setActiveAction(nullptr);
        // Just the disabled commands are run, to show that they are refused and leave the document
        // unmodified. Running the enabled one would subdivide the mesh.
        if (!action->isEnabled()) {
            QVERIFY(!frame.runCommand(command));
            QVERIFY(!app->document().IsModified());
        }
    }

    void meshInfoShowsKindClosedAndRegular_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shown");
        // The three texts stand in the order in which the test reads the labels: kind, closed,
        // regular. The single triangle shows that an open mesh can still be regular.
        QTest::newRow("open triangle") << "tri" << QStringList({"Triangles", "no", "yes"});
        QTest::newRow("closed quads") << "cube" << QStringList({"Quads", "yes", "yes"});
        QTest::newRow("fin") << "fin" << QStringList({"Triangles", "no", "no"});
    }

    void meshInfoShowsKindClosedAndRegular() {
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        const std::map<QString, const char*> texts = {{"tri", kTriangleOff}, {"cube", kCubeOff}, {"fin", kFinOff}};
        auto app = startApp(fixtures->write(file + ".off", texts.at(file)));
        QVERIFY(app);
        QStringList values;
        QRect dialogArea;
        // The locals are captured by reference, which works because runCommand does not return
        // before the dialog is closed.
        whenModal<CMeshInfoDlg>([&values, &dialogArea](CMeshInfoDlg* d) {
            for (const char* name : {"kind", "closed", "regular"}) {
                auto* label = d->findChild<QLabel*>(QString::fromLatin1(name));
                // A missing label gives a visible text in the comparison instead of a null pointer
                // crash, and keeps the other values at their places.
                values << (label != nullptr ? label->text() : QString("<none>"));
            }
            // Taken while the dialog is still on screen. frameGeometry includes the title bar and
            // borders, which also need room over the window.
            dialogArea = d->frameGeometry();
            pressOk(d);
        });
        app->frame().runCommand(ID_VIEW_MESH_INFO);
        QCOMPARE(values, shown);
        // It fits over the window below its menu bar, the test's small window too (the four groups
        // in one column were taller than the program's first window).
        const QSize room = app->frame().size() - QSize(0, app->frame().menuBar()->height());
        QVERIFY2(dialogArea.width() <= room.width() && dialogArea.height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(dialogArea.width())
                                .arg(dialogArea.height())
                                .arg(room.width())
                                .arg(room.height())));
    }

    // --- a tool whose result would not fit a file ---

    void perturbBeyondTheFloatRangeIsRefusedWithTheReason() {
        auto app = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(app);
        CTessaryDoc& doc = app->document();
        // The first vertex serves as a sample: perturbing would move it, so an equal position at
        // the end shows that the refusal came before any change to it.
        const Vector3 before = doc.mesh().position(*doc.mesh().vertices().begin());
        QString message;
        whenModal<CRealValueDlg>([](CRealValueDlg* d) {
            // 1e308 is a valid double, whose limit is about 1.8e308, so the prompt can accept it.
            // It is far above the limit of a 32-bit float, about 3.4e38, so the perturbed
            // positions could not be stored in one.
            typeInto(d, "value", "1e308");
            pressOk(d);
        });
        // The reason comes once the prompt has closed and the command has run.
        whenModal<QMessageBox>([&message](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        app->frame().runCommand(ID_TOOLS_PERTURB);
        QVERIFY2(message.contains("32-bit float"), qPrintable(message));
        QVERIFY(!doc.IsModified());
        QCOMPARE(doc.mesh().position(*doc.mesh().vertices().begin()), before);
    }

    // --- captions and sizes ---

    void choosersAreCaptionedWithWhatTheySetOrWrite_data() {
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("background") << unsigned(ID_COLOR_BACKGROUND_SET) << "Background Color";
        QTest::newRow("wireframe") << unsigned(ID_COLOR_WIREFRAME_SET) << "Wireframe Color";
        QTest::newRow("bitmap") << unsigned(ID_EXPORT_IMAGE) << "Export BMP";
        QTest::newRow("ASCII STL") << unsigned(ID_EXPORT_STL_ASCII) << "Export ASCII STL";
        QTest::newRow("binary STL") << unsigned(ID_EXPORT_STL_BINARY) << "Export Binary STL";
        QTest::newRow("point cloud") << unsigned(ID_EXPORT_POINTS) << "Export Point Cloud";
        QTest::newRow("PLY") << unsigned(ID_EXPORT_PLY) << "Export PLY";
        QTest::newRow("save as") << unsigned(ID_FILE_SAVE_AS) << "Save As";
    }

    void choosersAreCaptionedWithWhatTheySetOrWrite() {
        QFETCH(unsigned, command);
        QFETCH(QString, caption);
        auto app = startApp(fixtures->write("tri.off", kTriangleOff));
        QVERIFY(app);
        QString shown;
        // Watches for the common base class, since the table mixes colour choosers with file
        // choosers. The caption is read before the reject closes the dialog.
        whenModal<QDialog>([&shown](QDialog* d) {
            shown = d->windowTitle();
            d->reject();
        });
        // The result is true although the chooser is rejected: it tells that the command was
        // enabled and ran, not that something was set or written.
        QVERIFY(app->frame().runCommand(command));
        QCOMPARE(shown, caption);
    }

    void materialSwatchChooserNamesItsColour() {
        auto app = startApp(fixtures->write("tri.off", kTriangleOff));
        QVERIFY(app);
        QString shown;
        whenModal<CMaterialDlg>([&shown](CMaterialDlg* d) {
            // The colour chooser opens on top of the material dialog, so its watcher is installed
            // from inside the outer callback, before the click. The click returns after the
            // chooser has closed, and then the material dialog can be cancelled.
            whenModal<QColorDialog>([&shown](QColorDialog* chooser) {
                shown = chooser->windowTitle();
                chooser->reject();
            });
            QTest::mouseClick(d->findChild<QWidget*>("diffuse"), Qt::LeftButton);
            pressCancel(d);
        });
        app->frame().runCommand(ID_COLOR_OUTSIDE_SET);
        QCOMPARE(shown, QString("Diffuse Color"));
    }

    // 235 by 55 dialog units: a quarter of the average letter width, an eighth of the height.
    void aboutBoxIsSizedInDialogUnits() {
        CAboutDlg about;
        // The dialog is shown and waited for because its layout may still change the size until
        // then.
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QFontMetrics metrics = about.fontMetrics();
        // The string has 52 letters, so dividing by 26 gives twice the average width, and adding 1
        // before halving rounds to the nearest pixel. A width of 390 gives 15, then 16 / 2 = 8.
        const int average =
            (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        // With an average of 8 pixels the width must be at least 235 * 8 / 4 = 470. The
        // multiplication comes first, so the integer division loses less than one pixel.
        QVERIFY2(about.width() >= 235 * average / 4, qPrintable(QString::number(about.width())));
        QVERIFY2(about.height() >= 55 * metrics.height() / 8, qPrintable(QString::number(about.height())));
        // Room for the whole caption beside the title bar's buttons.
        QCOMPARE_GT(about.width(), metrics.horizontalAdvance(about.windowTitle()) + 6 * metrics.height());
    }

    void viewingDialogShowsFifteenDigitValuesWhole() {
        auto app = startApp(fixtures->write("cube.off", kCubeOff));
        QVERIFY(app);
        Camera& camera = app->view().m_camera;
        // Each value has 15 significant digits, in the forms that take the most room. The last is
        // the longest: sign, 15 digits, point and "e-100" make 22 characters.
        camera.from = Vector3(-0.123456789012345, -12345.6789012345, -1.23456789012345e-100);
        camera.at = Vector3(-98765.4321098765, 0.5, -2.5);
        // Collects every field that is too narrow, so one failure names them all with their texts.
        QStringList tooNarrow;
        whenModal<CViewingDlg>([&tooNarrow](CViewingDlg* d) {
            for (QLineEdit* edit : d->findChildren<QLineEdit*>()) {
                // The option is filled by hand because QLineEdit's own initStyleOption is
                // protected. The frame width must be set as well, or the style could compute the
                // contents without the border.
                QStyleOptionFrame option;
                option.initFrom(edit);
                option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
                const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
                // Two pixels of inner margin on each side, as a line edit keeps.
                if (edit->fontMetrics().horizontalAdvance(edit->text()) > contents.width() - 4) {
                    tooNarrow << edit->objectName() + " " + edit->text();
                }
            }
            pressCancel(d);
        });
        app->frame().runCommand(ID_VIEWING_SET);
        QCOMPARE(tooNarrow, QStringList());
    }
};

TESSARY_WINDOW_TEST_MAIN(WindowFeedbackTest)

#include "window_feedback_test.moc"
