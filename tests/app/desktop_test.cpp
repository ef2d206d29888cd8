// The window on the desktop: files dropped on it, its size and place remembered between runs
// and fitted to the screens there are, its icon and the version it reports.
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include "app/main_frame.h"
#include "app/window_placement.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

// Runs the real program window inside the test process and checks how it meets the desktop. Drops
// are built as Qt events and sent to the view, and the tests then wait on the event loop, because
// a file opens after the drop has returned. Placement tests share state through QSettings: one
// closes a first program and starts a second, others plant values before the program starts. The
// fitting rule is also tested alone, on plain rectangles. Handlers for boxes are set up before the
// action that leads to them.
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

// Drags `data` over the view and drops it, as the desktop delivers a drop: to the widget under
// the pointer, from which it reaches the window. False when the window refused the drag.
bool dropOnView(CTessaryApp& app, QMimeData& data) {
    QWidget* view = &app.view();
    const QPoint at = view->rect().center();
    // The enter event has to come first and be accepted: QApplication delivers the later drop to
    // the widget that took the enter event, so a drop sent alone would reach nobody.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
}

// Keeps the order of `files` in the URL list, which matters because the window opens the first
// one. The mime data lives on this stack frame; the events hold just a pointer to it, and both are
// gone when dropOnView returns.
bool dropFiles(CTessaryApp& app, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) {
        urls << QUrl::fromLocalFile(f);
    }
    data.setUrls(urls);
    return dropOnView(app, data);
}

// Plants a placement as if an earlier run had left it, so it must be called before the program
// starts. The numbers are QVariants so that a row can store text where a number belongs.
void writePlacement(const QVariant& left, const QVariant& top, const QVariant& width, const QVariant& height,
                    bool maximized) {
    QSettings settings("Quillworks", "Tessary");
    // Removes the whole group, so no key from an earlier placement is left beside the new ones.
    settings.remove("Window");
    settings.setValue("Window/Left", left);
    settings.setValue("Window/Top", top);
    settings.setValue("Window/Width", width);
    settings.setValue("Window/Height", height);
    settings.setValue("Window/Maximized", maximized);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a twin ending in `_data` once per row
// of that twin. The tests start their own program, so a document or window does not carry over
// from one to the next.
class DesktopTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void droppedFileOpensAsFileOpenDoes();
    void dropOnAModifiedDocumentAsksFirst_data();
    void dropOnAModifiedDocumentAsksFirst();
    void severalDroppedFilesOpenTheFirstAndSaySo();
    void droppedFileThatDoesNotReadIsReported();
    void dragWithoutLocalFilesIsRefused();

    void fitToScreens_data();
    void fitToScreens();
    void placementIsRememberedBetweenRuns();
    void maximisedStateIsRemembered();
    void rememberedPlacementIsFittedToTheScreens_data();
    void rememberedPlacementIsFittedToTheScreens();

    void windowShowsTheProgramIcon();
    void aboutBoxShowsTheVersion();
};

void DesktopTest::droppedFileOpensAsFileOpenDoes() {
    auto app = startApp();
    QVERIFY(app);
    const QString cube = fixtures->write("cube.off", kCubeOff);
    QVERIFY(dropFiles(*app, {cube}));
    // The drop has returned but the file opens later, so this polls while events run instead of
    // checking once.
    QTRY_VERIFY(app->document().m_bHasMesh);
    // The native window's title is compared because Qt has already resolved the "[*]" modified
    // marker there.
    QCOMPARE(app->frame().windowHandle()->title(), QString("cube.off - Tessary"));
    QCOMPARE(app->recentFiles().value(0), cube);
    QCOMPARE(app->document().m_model.meshKind, MeshKind::Quads);
    QVERIFY(!app->document().IsModified());
    // The view was fitted to the new mesh, as after File > Open: the cube shows at the centre.
    QCOMPARE_NE(centrePixel(picture(*app)), qRgb(192, 192, 192));
}

void DesktopTest::dropOnAModifiedDocumentAsksFirst_data() {
    // The button travels as a plain int and is cast back to a StandardButton in the handler.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("No: the dropped file replaces the changes") << int(QMessageBox::No) << true;
    QTest::newRow("Cancel: the changed document stays") << int(QMessageBox::Cancel) << false;
}

// A triangle mesh is open and changed when a quad cube is dropped, so the mesh kind alone tells
// which document survived the answer.
void DesktopTest::dropOnAModifiedDocumentAsksFirst() {
    QFETCH(int, answer);
    QFETCH(bool, opens);
    auto app = startApp(fixtures->write("tri.off", kTriangleOff));
    QVERIFY(app);
    QVERIFY(app->document().normalize());
    // Sets the flag outright, so the save prompt does not hinge on whether normalising this
    // triangle counts as a change.
    app->document().SetModifiedFlag(true);
    const QString cube = fixtures->write("cube.off", kCubeOff);

    // The drop returns before the file opens, so the prompt comes later, from the event loop.
    QString said;
    whenModal<QMessageBox>([&said, answer](QMessageBox* box) {
        said = box->text();
        box->button(static_cast<QMessageBox::StandardButton>(answer))->click();
    });
    QVERIFY(dropFiles(*app, {cube}));
    QTRY_VERIFY(!said.isEmpty());
    QCOMPARE(said, QString("Save changes to tri.off?"));
    if (opens) {
        // The new file opens after the prompt is answered, so its title has to be waited for as
        // well.
        QTRY_COMPARE(app->frame().windowHandle()->title(), QString("cube.off - Tessary"));
        QVERIFY(!app->document().IsModified());
    } else {
        QCOMPARE(app->document().m_model.meshKind, MeshKind::Triangles);
        QVERIFY(app->document().IsModified());
        // A cancelled drop must not put the cube at the head of the recent files either.
        QCOMPARE(app->recentFiles().value(0), fixtures->path("tri.off"));
    }
}

void DesktopTest::severalDroppedFilesOpenTheFirstAndSaySo() {
    auto app = startApp();
    QVERIFY(app);
    const QString prism = fixtures->write("prism.off", kPrismOff);
    const QString cube = fixtures->write("cube.off", kCubeOff);
    const QString tri = fixtures->write("tri.off", kTriangleOff);
    // The three files hold three mesh kinds, polygons, quads and triangles, so the kind checked
    // below shows which one was opened.
    QVERIFY(dropFiles(*app, {prism, cube, tri}));
    QTRY_VERIFY(app->document().m_bHasMesh);
    QCOMPARE(app->document().m_model.meshKind, MeshKind::Polygons);
    QCOMPARE(app->recentFiles().value(0), prism);
    QVERIFY(!app->recentFiles().contains(cube));
    // The count includes the opened file: three dropped, one opened, and the text says 3.
    QCOMPARE(app->frame().statusBar()->currentMessage(), QString("Opened prism.off, the first of the 3 files dropped"));
}

void DesktopTest::droppedFileThatDoesNotReadIsReported() {
    auto app = startApp(fixtures->write("tri.off", kTriangleOff));
    QVERIFY(app);
    QVERIFY(app->document().normalize());
    app->document().SetModifiedFlag(true);
    // The name ends in .off but the content does not begin as an OFF file, so the failure comes
    // from reading and not from the extension.
    const QString bad = fixtures->write("notoff.off", "PLY\n");
    // As with File > Open, the file is read first: the only box is the reason it did not
    // open (no save prompt), and the changed document stays as it was.
    QString said;
    whenModal<QMessageBox>([&said](QMessageBox* box) {
        said = box->text();
        box->accept();
    });
    QVERIFY(dropFiles(*app, {bad}));
    QTRY_VERIFY(!said.isEmpty());
    QVERIFY2(said.contains("notoff.off"), qPrintable(said));
    QVERIFY(app->document().m_bHasMesh);
    QVERIFY(app->document().IsModified());
    // The document is still modified, so the native title could carry a modified mark. The frame's
    // own title is compared instead, with the "[*]" placeholder taken out.
    QCOMPARE(app->frame().windowTitle().remove("[*]"), QString("tri.off - Tessary"));
}

void DesktopTest::dragWithoutLocalFilesIsRefused() {
    auto app = startApp();
    QVERIFY(app);
    QMimeData text;
    // The text is a complete OFF triangle, so the refusal must come from the missing file URLs and
    // not from the content.
    text.setText("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    QVERIFY(!dropOnView(*app, text));
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/cube.off")});
    QVERIFY(!dropOnView(*app, remote));
    // An accepted drop opens its file from the event loop. Running the pending events first gives
    // a wrongly queued opening the chance to show in the next check.
    QCoreApplication::processEvents();
    QVERIFY(!app->document().m_bHasMesh);
}

// The rows state the rule: pick the screen the window covers most, shrink the window to it, then
// move it by the least that brings it inside. Over the right edge, 1500 + 800 is past 1920, so
// left becomes 1920 - 800 = 1120.
void DesktopTest::fitToScreens_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("fitted");
    const QRect primary(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);  // a second screen to its right
    QTest::newRow("inside stays") << QRect(100, 80, 800, 600) << QList<QRect>{primary} << QRect(100, 80, 800, 600);
    QTest::newRow("over the right edge moves in")
        << QRect(1500, 80, 800, 600) << QList<QRect>{primary} << QRect(1120, 80, 800, 600);
    QTest::newRow("above and left moves in")
        << QRect(-300, -50, 800, 600) << QList<QRect>{primary} << QRect(0, 0, 800, 600);
    QTest::newRow("larger than the screen shrinks")
        << QRect(50, 50, 4000, 3000) << QList<QRect>{primary} << QRect(0, 0, 1920, 1080);
    QTest::newRow("on the second screen stays there")
        << QRect(2000, 100, 800, 600) << QList<QRect>{primary, right} << QRect(2000, 100, 800, 600);
    QTest::newRow("second screen gone: onto the primary")
        << QRect(2000, 100, 800, 600) << QList<QRect>{primary} << QRect(1120, 100, 800, 600);
    // The window spans 1700 to 2500: 220 columns lie on the primary and 580 on the right screen.
    // The right one wins, and left moves up to its edge at 1920.
    QTest::newRow("across two screens: the one it covers most")
        << QRect(1700, 100, 800, 600) << QList<QRect>{primary, right} << QRect(1920, 100, 800, 600);
    // The list starts with the right-hand screen here, so the fallback is the first in the list,
    // not the one at the origin: 1920 + 1280 - 800 = 2400 and 1024 - 600 = 424.
    QTest::newRow("on no screen: the first")
        << QRect(9000, 9000, 800, 600) << QList<QRect>{right, primary} << QRect(2400, 424, 800, 600);
    QTest::newRow("taller than a smaller screen beside")
        << QRect(2000, 0, 800, 1080) << QList<QRect>{primary, right} << QRect(2000, 0, 800, 1024);
    // A null rectangle stands for a screen without area; there is nothing to fit to, so the wanted
    // rectangle comes back unchanged.
    QTest::newRow("no usable screen: as it was") << QRect(5, 5, 10, 10) << QList<QRect>{QRect()} << QRect(5, 5, 10, 10);
}

void DesktopTest::fitToScreens() {
    QFETCH(QRect, wanted);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, fitted);
    // The namespace must be spelled out, because inside the class the plain name finds this test
    // slot.
    QCOMPARE(tessary::fitToScreens(wanted, screens), fitted);
}

void DesktopTest::placementIsRememberedBetweenRuns() {
    {
        // The first program lives in its own block, so it is closed and destroyed before the
        // second one starts and reads what was stored.
        CTessaryApp first;
        QVERIFY(first.InitInstance({}, false));
        first.frame().setGeometry(120, 90, 700, 500);
        first.frame().show();
        QVERIFY(QTest::qWaitForWindowExposed(&first.frame()));
        // The window system may apply the geometry a little later, so the test waits for it before
        // closing.
        QTRY_COMPARE(first.frame().geometry(), QRect(120, 90, 700, 500));
        QVERIFY(first.frame().close());
    }
    QSettings settings("Quillworks", "Tessary");
    QCOMPARE(settings.value("Window/Width").toInt(), 700);
    QCOMPARE(settings.value("Window/Maximized").toBool(), false);

    CTessaryApp second;
    QVERIFY(second.InitInstance({}, false));
    // The second window has not been shown yet: InitInstance itself must restore the placement.
    QCOMPARE(second.frame().geometry(), QRect(120, 90, 700, 500));
    QVERIFY(!second.frame().isMaximized());
}

void DesktopTest::maximisedStateIsRemembered() {
    writePlacement(60, 40, 640, 400, true);
    {
        CTessaryApp app;
        QVERIFY(app.InitInstance({}, false));
        // The state must be set before the first show, so that the window comes up maximised at
        // once.
        QVERIFY(app.frame().windowState() & Qt::WindowMaximized);
        app.frame().show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.frame()));
        QVERIFY(app.frame().isMaximized());
        QVERIFY(app.frame().close());
    }
    // Still maximised, and the size to go back to is the remembered one, not the screen's.
    QSettings settings("Quillworks", "Tessary");
    QCOMPARE(settings.value("Window/Maximized").toBool(), true);
    QCOMPARE(QRect(settings.value("Window/Left").toInt(), settings.value("Window/Top").toInt(),
                   settings.value("Window/Width").toInt(), settings.value("Window/Height").toInt()),
             QRect(60, 40, 640, 400));
}

// Rows with `remembered` true hold usable numbers that have to be fitted; the others hold values
// that must be dropped as a whole. A width of 90000 is still fitted, while 2000000000 is rejected.
void DesktopTest::rememberedPlacementIsFittedToTheScreens_data() {
    QTest::addColumn<QVariant>("left");
    QTest::addColumn<QVariant>("top");
    QTest::addColumn<QVariant>("width");
    QTest::addColumn<QVariant>("height");
    QTest::addColumn<bool>("remembered");  // false: the start-up size, 800 by 600
    QTest::newRow("on a screen that is gone")
        << QVariant(5000) << QVariant(3000) << QVariant(700) << QVariant(500) << true;
    QTest::newRow("larger than the screen") << QVariant(0) << QVariant(0) << QVariant(90000) << QVariant(70000) << true;
    QTest::newRow("no width") << QVariant(10) << QVariant(10) << QVariant(0) << QVariant(500) << false;
    QTest::newRow("not a number") << QVariant("left") << QVariant(10) << QVariant(700) << QVariant(500) << false;
    QTest::newRow("absurd size") << QVariant(10) << QVariant(10) << QVariant(2000000000) << QVariant(500) << false;
}

void DesktopTest::rememberedPlacementIsFittedToTheScreens() {
    QFETCH(QVariant, left);
    QFETCH(QVariant, top);
    QFETCH(QVariant, width);
    QFETCH(QVariant, height);
    QFETCH(bool, remembered);
    writePlacement(left, top, width, height, false);
    CTessaryApp app;
    QVERIFY(app.InitInstance({}, false));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect g = app.frame().geometry();
    if (remembered) {
        QVERIFY2(screen.contains(g),
                 qPrintable(QString("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
        // A stored width of 700 stays 700 on a screen at least that wide, while 90000 becomes the
        // screen's width.
        QCOMPARE(g.width(), std::min(width.toInt(), screen.width()));
    } else {
        QCOMPARE(g.size(), QSize(800, 600));
    }
}

void DesktopTest::windowShowsTheProgramIcon() {
    auto app = startApp();
    QVERIFY(app);
    const QIcon icon = app->frame().windowIcon();
    QVERIFY(icon.availableSizes().contains(QSize(48, 48)));
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    // The very bitmap installed for the desktop, rendered from the same drawing.
    const QImage installed = QImage(TESSARY_ICON_48_PNG).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!installed.isNull());
    const QImage shown = icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown.size(), installed.size());
    QCOMPARE(shown, installed);
}

void DesktopTest::aboutBoxShowsTheVersion() {
    auto app = startApp();
    QVERIFY(app);
    QStringList labels;
    // The handler goes in before the command, because the modal dialog holds runCommand until
    // something closes it.
    whenModal<QDialog>([&labels](QDialog* dialog) {
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            labels << label->text();
        }
        dialog->accept();
    });
    QVERIFY(app->frame().runCommand(ID_APP_ABOUT));
    QVERIFY(labels.contains(QString("Tessary Version " TESSARY_EXPECTED_VERSION)));
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
TESSARY_WINDOW_TEST_MAIN(DesktopTest)

#include "desktop_test.moc"
