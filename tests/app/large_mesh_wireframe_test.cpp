// The wireframe over a large mesh, in the real window: a file of more than the limit of faces
// opens without it and the status bar says so, readable whole at the default width and still
// there after the pointer has passed a menu; the rule belongs to that file, so a small file
// opened next shows the wireframe as the user set it; and a command that grows a mesh past
// the limit applies the rule too.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/test_support.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

const QString kHint = QStringLiteral("Wireframe off for a large mesh");

bool wireframeShown(CTessaryApp& app) {
    return app.document().m_model.hasFlag(ShowWireframe);
}

void open(CTessaryApp& app, const QString& path) {
    ChooserAnswers choosers;
    choosers.choose(path.toStdString());
    QVERIFY(app.frame().runCommand(ID_FILE_OPEN));
    QCOMPARE(QString::fromStdString(app.document().GetPathName()), path);
}

QString writeText(const Fixtures& sharedFiles, const QString& name, const std::string& text) {
    QFile file(sharedFiles.path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        qFatal("cannot write %s", qPrintable(name));
    }
    return sharedFiles.path(name);
}

}  // namespace

class LargeMeshWireframeTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void initTestCase() {
        sharedFiles = std::make_unique<Fixtures>();
        // Sized from the limit: the large sphere just above it, the growing one at about half
        // of it, so that one Loop step (four times the faces) takes it past.
        largePath = writeText(*sharedFiles, "large.off", sphereOff(251, kLargeMeshFaces / 500 + 1));
        growingFaces = 2 * 100 * (kLargeMeshFaces / 400 + 1);
        growingPath = writeText(*sharedFiles, "growing.off", sphereOff(101, kLargeMeshFaces / 400 + 1));
        smallPath = sharedFiles->write("cube.off", kTriangleCubeOff);
        QVERIFY(growingFaces <= kLargeMeshFaces && 4 * growingFaces > kLargeMeshFaces);
    }

    // The user's own setting comes back with the small file: on as at start, off when they
    // had turned it off, and on when they turned it on over the large mesh.
    void theRuleBelongsToTheLargeFile_data() {
        QTest::addColumn<bool>("offBefore");
        QTest::addColumn<bool>("onOverTheLargeMesh");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("on, as at start") << false << false << true;
        QTest::newRow("turned off before") << true << false << false;
        QTest::newRow("turned on over the large mesh") << false << true << true;
    }

    void theRuleBelongsToTheLargeFile() {
        QFETCH(bool, offBefore);
        QFETCH(bool, onOverTheLargeMesh);
        QFETCH(bool, shownAfter);
        auto app = startApp(smallPath);
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        QVERIFY(wireframeShown(*app));
        if (offBefore) {
            QVERIFY(frame.runCommand(ID_VIEW_WIREFRAME));
        }
        open(*app, largePath);
        QVERIFY(!wireframeShown(*app));
        QCOMPARE(frame.statusBar()->currentMessage(), offBefore ? QStringLiteral("Ready") : kHint);
        if (onOverTheLargeMesh) {
            QVERIFY(frame.runCommand(ID_VIEW_WIREFRAME));
            QVERIFY(wireframeShown(*app));
            QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Ready"));
        }
        open(*app, smallPath);
        QCOMPARE(wireframeShown(*app), shownAfter);
        QCOMPARE(frame.action(ID_VIEW_WIREFRAME)->isChecked(), shownAfter);
        QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Ready"));
        screenshotIfAsked(QStringLiteral("6-small-file-after-large-") + QTest::currentDataTag(), &frame);
    }

    // Loop takes the mesh past the limit: the wireframe goes, with the hint; Undo takes the
    // mesh back under it and the wireframe comes back; Redo applies the rule again.
    void aCommandThatGrowsTheMeshPastTheLimitHidesTheWireframe() {
        auto app = startApp(growingPath);
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        QVERIFY(wireframeShown(*app));
        QVERIFY(frame.runCommand(ID_SUBDIVIDE_LOOP));
        QCOMPARE(app->document().mesh().faceCount(), 4 * growingFaces);
        QVERIFY(!wireframeShown(*app));
        QCOMPARE(frame.statusBar()->currentMessage(), kHint);
        QVERIFY(frame.runCommand(ID_EDIT_UNDO));
        QVERIFY(wireframeShown(*app));
        QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Ready"));
        QVERIFY(frame.runCommand(ID_EDIT_REDO));
        QVERIFY(!wireframeShown(*app));
    }

    // At the default width beside the counts of a mesh of millions, the hint is whole; the
    // pointer over a menu shows the items' prompts, and the hint comes back after; the counts
    // pane says how to bring the wireframe back.
    void theHintIsReadableAndStaysAfterAMenu() {
        auto app = startApp(largePath);
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        frame.resize(800, 600);
        QTRY_COMPARE(frame.width(), 800);
        QStatusBar* bar = frame.statusBar();
        QCOMPARE(bar->currentMessage(), kHint);
        QVERIFY2(frame.meshStatusPane()->toolTip().contains(QString::fromUtf8("View \u203a Display \u203a Wireframe")),
                 qPrintable(frame.meshStatusPane()->toolTip()));

        frame.meshStatusPane()->setText(
            QString::fromUtf8("2,073,602 vertices \u00b7 4,147,200 triangles \u00b7 closed"));
        bar->layout()->activate();
        // The status bar draws its message from 6 pixels in up to 2 pixels before the first
        // pane of its own.
        const int room = frame.meshStatusPane()->x() - 2 - 6;
        const int needed = bar->fontMetrics().horizontalAdvance(bar->currentMessage());
        QVERIFY2(needed <= room,
                 qPrintable(QStringLiteral("the hint needs %1 pixels, %2 are free").arg(needed).arg(room)));
        screenshotIfAsked(QStringLiteral("5-hint-at-800"), &frame);

        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QWindow* window = frame.windowHandle();
        QAction* viewMenu = frame.menuBar()->actions().at(2);
        QCOMPARE(viewMenu->text(), QStringLiteral("&View"));
        const QPoint onView = frame.menuBar()->mapTo(&frame, frame.menuBar()->actionGeometry(viewMenu).center());
        QTest::mouseMove(window, onView);
        QTest::mouseClick(window, Qt::LeftButton, {}, onView);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY2(popup != nullptr, "the View menu did not open");
        const QRect item = popup->actionGeometry(popup->actions().first());
        QTest::mouseMove(popup->windowHandle(), item.center());
        QTRY_COMPARE(bar->currentMessage(), QStringLiteral("Display current mesh information"));
        QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QTest::mouseMove(window, frame.view()->geometry().center());
        QTRY_COMPARE(bar->currentMessage(), kHint);
    }

private:
    std::unique_ptr<Fixtures> sharedFiles;
    QString largePath;
    QString growingPath;
    QString smallPath;
    int growingFaces = 0;
};

TESSARY_WINDOW_TEST_MAIN(LargeMeshWireframeTest)

#include "large_mesh_wireframe_test.moc"
