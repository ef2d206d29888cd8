// The picture in the real window: the stand-in only while the camera moves and the full mesh
// at rest, the same pixels from every way of drawing, culling that hides nothing that shows,
// and the Drawing step, which can be cancelled and names the new mesh's counts.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include "app/main_frame.h"
#include "document/mesh_status_text.h"
#include "document/tessary_doc.h"
#include "support/dialog_driver.h"
#include "support/test_support.h"
#include "support/window_fixtures.h"
#include "support/window_input.h"
#include "support/window_test_case.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "ui/command_runner_qt.h"
#include "ui/progress_dlg.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

Q_DECLARE_METATYPE(tessary::Vector3)

namespace {

QString sharedMesh(const char* name) {
    return QString::fromStdString(sharedMeshPath(name));
}

// The cube turned inside out: every face wound the other way, so its outer side is GL's back.
const char* const kInsideOutCubeOff =
    "OFF\n8 6 0\n-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 0 1 2 3\n4 4 7 6 5\n4 0 4 5 1\n4 3 2 6 7\n4 0 3 7 4\n4 1 5 6 2\n";

struct CameraPlace {
    Vector3 from;
    Vector3 at;
};

// The picture drawn along each path, as the view's own frame draws it.
QImage pictureAlong(CTessaryApp& app, DrawPath path) {
    app.view().setDrawPath(path);
    return picture(app);
}

}  // namespace

class MovingPictureTest : public WindowTestCase {
    Q_OBJECT

private slots:

    // A drag and a wheel draw the stand-in while they last; the picture after them is the
    // full mesh's, the very pixels of one drawn afresh.
    void standInOnlyWhileTheCameraMoves() {
        auto app = startApp(sharedMesh("cow.off"));
        QVERIFY(app);
        CTessaryView& view = app->view();
        view.setStandInFaces(1000);
        const QImage atRest = picture(*app);
        QTRY_VERIFY(view.hasStandIn());
        const QRgb background = atRest.pixel(0, 0);

        const QPoint centre(view.width() / 2, view.height() / 2);
        sendMouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, centre);
        sendMouse(&view, QEvent::MouseMove, Qt::LeftButton, centre + QPoint(3, 0));
        QVERIFY(view.isMoving());
        const QImage dragging = picture(*app);
        sendMouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, centre + QPoint(3, 0));
        QVERIFY(!view.isMoving());
        const QImage released = picture(*app);
        QCOMPARE_GT(pixelsUnlike(dragging, background), 1000);
        QCOMPARE_NE(dragging, released);
        app->document().m_model.meshChanged();
        QVERIFY(!view.hasStandIn());  // dropped with the mesh it stood for
        QCOMPARE(picture(*app), released);

        QTRY_VERIFY(view.hasStandIn());
        wheel(&view, centre, 120);
        QVERIFY(view.isMoving());
        const QImage wheeling = picture(*app);
        QTRY_VERIFY(!view.isMoving());
        const QImage afterWheel = picture(*app);
        QCOMPARE_NE(wheeling, afterWheel);
        app->document().m_model.meshChanged();
        QCOMPARE(picture(*app), afterWheel);
    }

    // A mesh within the budget has no stand-in: moving draws it whole.
    void smallMeshMovesWhole() {
        auto app = startApp(sharedMesh("cow.off"));
        QVERIFY(app);
        CTessaryView& view = app->view();
        QCOMPARE_LT(app->document().mesh().faceCount(), static_cast<int>(view.standInFaces()));
        const QPoint centre(view.width() / 2, view.height() / 2);
        sendMouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, centre);
        sendMouse(&view, QEvent::MouseMove, Qt::LeftButton, centre + QPoint(3, 0));
        const QImage dragging = picture(*app);
        QVERIFY(!view.hasStandIn());
        view.endMotion();
        QCOMPARE(picture(*app), dragging);
        sendMouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, centre + QPoint(3, 0));
    }

    // Buffer objects, the client arrays of OpenGL 1.1 and the display list draw the same
    // pixels, for each way of grouping faces and the flags that add passes.
    void everyDrawPathGivesTheSamePixels_data() {
        QTest::addColumn<QString>("mesh");
        QTest::addColumn<unsigned>("command");  // toggled before drawing, 0 for none
        QTest::newRow("cow, faces and wireframe") << sharedMesh("cow.off") << 0u;
        QTest::newRow("cow, faces alone") << sharedMesh("cow.off") << unsigned(ID_VIEW_WIREFRAME);
        QTest::newRow("cow, smooth") << sharedMesh("cow.off") << unsigned(ID_VIEW_SMOOTH);
        QTest::newRow("cow, points") << sharedMesh("cow.off") << unsigned(ID_VIEW_POINTS);
        QTest::newRow("quads") << QString("cube") << unsigned(ID_VIEW_WIREFRAME);
        QTest::newRow("polygons") << QString("prism") << 0u;
    }
    void everyDrawPathGivesTheSamePixels() {
        QFETCH(QString, mesh);
        QFETCH(unsigned, command);
        const QString file = mesh == "cube"    ? fixtures->write("cube.off", kCubeOff)
                             : mesh == "prism" ? fixtures->write("prism.off", kPrismOff)
                                               : mesh;
        auto app = startApp(file);
        QVERIFY(app);
        if (command != 0) {
            QVERIFY(app->frame().runCommand(command));
        }
        // The first frame of a picture draws from client memory; its buffers are filled once
        // that frame is on the screen, and the next frame draws from them.
        const QImage beforeUpload = pictureAlong(*app, DrawPath::Buffers);
        const Model& model = app->document().m_model;
        QVERIFY(!model.picture.buffers.any());
        QCoreApplication::processEvents();
        QVERIFY(model.picture.buffers.positions != 0);
        const QImage buffers = picture(*app);
        QCOMPARE_GT(pixelsUnlike(buffers, buffers.pixel(0, 0)), 500);
        QCOMPARE(beforeUpload, buffers);
        QCOMPARE(pictureAlong(*app, DrawPath::ClientArrays), buffers);
        QCOMPARE(pictureAlong(*app, DrawPath::DisplayList), buffers);
    }

    // Closed meshes, whichever way they are wound, seen from outside, from within and cut
    // open by the near plane: the picture in motion, which may skip hidden faces, is the
    // picture of the list, which draws them all.
    void cullingHidesNothingThatShows_data() {
        QTest::addColumn<int>("mesh");
        QTest::addColumn<Vector3>("from");
        QTest::addColumn<Vector3>("at");
        const std::pair<const char*, Vector3> places[] = {
            {"outside", Vector3(2.5, 1.8, 3.1)},
            {"far below", Vector3(0.3, -6.0, 0.4)},
            {"within", Vector3(0.2, 0.1, 0.3)},
            {"cut open by the near plane", Vector3(0.3, 0.2, 1.05)},
        };
        const char* meshes[] = {"quad cube", "triangle cube", "prism", "inside-out cube"};
        for (int m = 0; m < 4; ++m) {
            for (const auto& [where, from] : places) {
                QTest::newRow(qPrintable(QString("%1, %2").arg(meshes[m], where))) << m << from << Vector3(0, 0, 0);
            }
        }
    }
    void cullingHidesNothingThatShows() {
        QFETCH(int, mesh);
        QFETCH(Vector3, from);
        QFETCH(Vector3, at);
        const char* const texts[] = {kCubeOff, kTriangleCubeOff, kPrismOff, kInsideOutCubeOff};
        auto app = startApp(fixtures->write("closed.off", texts[mesh]));
        QVERIFY(app);
        QVERIFY(app->frame().runCommand(ID_VIEW_WIREFRAME));  // faces alone, where culling may apply
        QVERIFY(!app->document().m_model.hasFlag(ShowWireframe));
        CTessaryView& view = app->view();
        view.m_camera.from = from;
        view.m_camera.at = at;
        view.m_camera.nearPlane = 0.1;
        view.applyCamera();
        const Camera placed = view.m_camera;
        const QImage list = pictureAlong(*app, DrawPath::DisplayList);
        QCOMPARE_GT(pixelsUnlike(list, list.pixel(0, 0)), 100);
        app->view().setDrawPath(DrawPath::Buffers);
        const QPoint centre(view.width() / 2, view.height() / 2);
        sendMouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, centre);
        sendMouse(&view, QEvent::MouseMove, Qt::LeftButton, centre + QPoint(2, 0));
        view.m_camera = placed;  // the drag only set the view moving
        view.applyCamera();
        QVERIFY(view.isMoving());
        const QImage moving = picture(*app);
        sendMouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, centre + QPoint(2, 0));
        // A pixel whose centre lies exactly on a silhouette edge belongs to the hidden face of
        // the two, so motion may differ there; culling the wrong side, or while the inside
        // shows, would change whole faces.
        int differing = 0;
        for (int y = 0; y < list.height(); ++y) {
            for (int x = 0; x < list.width(); ++x) {
                differing += list.pixel(x, y) != moving.pixel(x, y) ? 1 : 0;
            }
        }
        QVERIFY2(differing <= 2, qPrintable(QString::number(differing)));
    }

    // Cancel in the Drawing step: the picture on screen stays the old one, and the next
    // change draws afresh.
    void cancellingTheDrawingKeepsTheOldPicture() {
        auto app = startApp(sharedMesh("cow.off"));
        QVERIFY(app);
        Model& model = app->document().m_model;
        const QImage old = picture(*app);

        setProgressShowDelay(0);
        CommandGate gate(CommandGate::Point::Start);
        setCommandGate(&gate);
        bool cancelShown = false;
        whenModal<CProgressDlg>(
            [&](CProgressDlg* d) {
                struct OpenOnExit {
                    CommandGate& gate;
                    ~OpenOnExit() { gate.open(); }
                } opener{gate};
                QVERIFY(QTest::qWaitFor([&] { return gate.reached(); }));
                cancelShown = d->cancelButton() != nullptr;
                QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            },
            ModalAnswer::Once, AnswerCloses::Later);
        model.setFlag(ShowWireframe, !model.hasFlag(ShowWireframe));
        app->view().compileDisplayListWithProgress();
        setCommandGate(nullptr);
        setProgressShowDelay(500);

        QVERIFY(cancelShown);
        QVERIFY(app->frame().commandRunner().lastRunCancelAsked());
        QVERIFY(!model.listCurrent);
        QCOMPARE(picture(*app), old);
        QCOMPARE(picture(*app), old);  // a repaint does not build it behind the user's back
        QVERIFY(app->frame().menuBar()->isEnabled());

        QVERIFY(app->frame().runCommand(ID_VIEW_SMOOTH));
        const QImage redrawn = picture(*app);
        QCOMPARE_NE(redrawn, old);
        QVERIFY(model.listCurrent);
    }

    // Once a file is read, its Drawing step already shows the new mesh's counts.
    void drawingStepShowsTheNewCounts() {
        auto app = startApp(sharedMesh("cow.off"));
        QVERIFY(app);
        QStringList seen;
        setProgressShowDelay(0);
        const QPointer<QObject> watch = whenModal<CProgressDlg>(
            [&](CProgressDlg* d) { seen << d->windowTitle() + ": " + app->frame().meshStatusPane()->text(); },
            ModalAnswer::EveryTime, AnswerCloses::Later);
        ChooserAnswers choosers;
        choosers.choose(sharedMeshPath("blobby.off"));
        QVERIFY(app->frame().runCommand(ID_FILE_OPEN));
        delete watch.data();
        setProgressShowDelay(500);
        const QString expected = "Drawing the Mesh: " + QString::fromStdString(meshStatusText(app->document()));
        QVERIFY2(seen.contains(expected), qPrintable(seen.join(" | ")));
    }
};

TESSARY_WINDOW_TEST_MAIN(MovingPictureTest)
#include "moving_picture_test.moc"
