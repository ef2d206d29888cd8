// Navigation in the real window, on a real GL context: the wheel, pan drags, Fit Mesh, the
// standard views and their keypad keys, the orthographic projection and the saved views,
// points for a mesh without faces, and the status bar's mesh pane. Each gesture is checked
// twice: the camera values it must give, and where the mesh lands in the pixels read back.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <cmath>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/window_fixtures.h"
#include "support/window_input.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

constexpr QRgb kBackground = qRgb(192, 192, 192);
constexpr double kPi = 3.14159265358979323846;
const double kTanHalfView = std::tan(22.5 * kPi / 180.0);  // the fitted 45-degree view

// A square of side 2 in the plane z = 0: all of it lies at the target's depth.
const char* const kSquareOff = "OFF\n4 1 0\n-1 -1 0\n1 -1 0\n1 1 0\n-1 1 0\n4 0 1 2 3\n";

// A box 4 wide (x), 1 high (y) and 2 deep (z) around the origin.
const char* const kSlabOff =
    "OFF\n8 6 12\n"
    "-2 -0.5 -1\n2 -0.5 -1\n2 0.5 -1\n-2 0.5 -1\n-2 -0.5 1\n2 -0.5 1\n2 0.5 1\n-2 0.5 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n";

// Two cubes of side 2 side by side, the left one 4 units nearer the front view's eye.
// Bounds -3..3 in x and z, -1..1 in y: the default eye stands at (0, 0, 12).
const char* const kTwoCubesOff =
    "OFF\n16 12 24\n"
    "-3 -1 1\n-1 -1 1\n-1 1 1\n-3 1 1\n-3 -1 3\n-1 -1 3\n-1 1 3\n-3 1 3\n"
    "1 -1 -3\n3 -1 -3\n3 1 -3\n1 1 -3\n1 -1 -1\n3 -1 -1\n3 1 -1\n1 1 -1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n"
    "4 8 11 10 9\n4 12 13 14 15\n4 8 9 13 12\n4 10 11 15 14\n4 9 10 14 13\n4 8 12 15 11\n";

// The smallest rectangle holding every pixel that is not background.
QRect meshRect(const QImage& image) {
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kBackground) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Mesh pixels in one column.
int columnHeight(const QImage& image, int x) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        n += image.pixel(x, y) != kBackground ? 1 : 0;
    }
    return n;
}

// Rectangles whose edges differ by one pixel at most: rounding may tip an edge pixel.
bool sameRect(const QRect& a, const QRect& b) {
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.right() - b.right()) <= 1 &&
           std::abs(a.top() - b.top()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

bool near(double a, double b, double tolerance = 1e-9) {
    return std::abs(a - b) <= tolerance;
}

bool near(const Vector3& a, const Vector3& b, double tolerance = 1e-9) {
    return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance) && near(a.z, b.z, tolerance);
}

QString text(double v) {
    return QString::number(v, 'g', 17);
}
QString text(const Vector3& v) {
    return QString("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z);
}

}  // namespace

class NavigationTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void wheelZoomsTowardThePointUnderThePointer();
    void panDragsKeepThePointUnderThePointer();
    void leftDragTurnsTheViewWithThePointer_data();
    void leftDragTurnsTheViewWithThePointer();
    void fitFramesTheWholeBoxWithAMargin();
    void standardViewsAndTheirKeys();
    void orthographicKeepsTheSizeAtTheTargetAndParallelsParallel();
    void savedViewsRememberTheProjection();
    void pointCloudShowsItsPoints();
    void statusPaneShowsCountsAndKind();
};

void NavigationTest::wheelZoomsTowardThePointUnderThePointer() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CTessaryView& view = app->view();
    // Default view of the cube -1..1: eye at (0, 0, 4); the front face z = 1 fills a square.
    const QRect before = meshRect(picture(*app));
    QVERIFY(!before.isEmpty());
    const QPoint corner = before.topRight() + QPoint(-3, 3);  // just inside the face's corner

    wheel(&view, corner, 2 * 120);  // two notches nearer: every distance times 0.81
    const Camera& c = view.m_camera;
    // The pivot is the point of the face z = 1 under the pointer.
    QVERIFY2(near(c.from.z, 1.0 + 0.81 * 3.0, 1e-4), qPrintable(text(c.from)));
    QVERIFY2(near(c.at.z, 1.0 - 0.81, 1e-4), qPrintable(text(c.at)));
    QVERIFY2(near((c.from - c.at).length(), 4.0 * 0.81, 1e-9),
             qPrintable(text((c.from - c.at).length()) + " against " + text(4.0 * 0.81)));
    const QRect after = meshRect(picture(*app));
    // The corner stays under the pointer while the face grows away from it.
    QVERIFY2(std::abs(after.right() - before.right()) <= 1 && std::abs(after.top() - before.top()) <= 1,
             qPrintable(QString("corner moved from (%1, %2) to (%3, %4)")
                            .arg(before.right())
                            .arg(before.top())
                            .arg(after.right())
                            .arg(after.top())));
    QCOMPARE_GT(after.width(), before.width() * 1.2);

    // A quarter notch, as a smooth touchpad sends, and back out: the distance follows 0.9^n.
    const double d = (c.from - c.at).length();
    wheel(&view, corner, 30);
    QVERIFY2(near((c.from - c.at).length(), d * std::pow(0.9, 0.25), 1e-9),
             qPrintable(text((c.from - c.at).length()) + " against " + text(d * std::pow(0.9, 0.25))));
    wheel(&view, corner, -30);
    QVERIFY2(near((c.from - c.at).length(), d, 1e-9),
             qPrintable(text((c.from - c.at).length()) + " against " + text(d)));

    // Over the background the pivot is the point at the target's depth under the pointer,
    // which then stays where it is on screen.
    picture(*app);
    const QPoint empty(5, 5);
    const Vector3 target = c.pointAtTargetDepth(empty.x() + 0.5, empty.y() + 0.5);
    wheel(&view, empty, 120);
    QVERIFY2(near(c.pointAtTargetDepth(empty.x() + 0.5, empty.y() + 0.5), target, 1e-9),
             qPrintable(text(c.pointAtTargetDepth(empty.x() + 0.5, empty.y() + 0.5)) + " against " + text(target)));
}

void NavigationTest::panDragsKeepThePointUnderThePointer() {
    auto app = startApp(fixtures->write("square.off", kSquareOff));
    QVERIFY(app);
    CTessaryView& view = app->view();
    const Camera& c = view.m_camera;
    QCOMPARE(c.from, Vector3(0, 0, 4));
    // 100 pixels at the target's depth: 4 tan(22.5) is half the view height.
    const double step = 100.0 * 2.0 * 4.0 * kTanHalfView / view.m_clientHeight;
    const QRect start = meshRect(picture(*app));

    drag(&view, Qt::MiddleButton, QPoint(200, 150), QPoint(300, 150));  // 100 right
    QVERIFY2(near(c.from, Vector3(-step, 0, 4)) && near(c.at, Vector3(-step, 0, 0)), qPrintable(text(c.from)));
    QVERIFY(sameRect(meshRect(picture(*app)), start.translated(100, 0)));

    drag(&view, Qt::LeftButton, QPoint(300, 250), QPoint(300, 190), Qt::ShiftModifier);  // 60 up, no orbit
    const double up = 0.6 * step;
    QVERIFY2(near(c.from, Vector3(-step, -up, 4)) && near(c.at, Vector3(-step, -up, 0)), qPrintable(text(c.from)));
    QCOMPARE(c.up, Vector3(0, 1, 0));
    QVERIFY(sameRect(meshRect(picture(*app)), start.translated(100, -60)));

    // The free camera pans the same way; a plain left drag still turns the view.
    view.OnFreeCamera();
    drag(&view, Qt::MiddleButton, QPoint(300, 190), QPoint(200, 250));
    QVERIFY2(near(c.from, Vector3(0, 0, 4)) && near(c.at, Vector3(0, 0, 0)),
             qPrintable(text(c.from) + " looking at " + text(c.at)));
    QVERIFY(sameRect(meshRect(picture(*app)), start));
    drag(&view, Qt::LeftButton, QPoint(100, 100), QPoint(110, 100));
    QCOMPARE(c.from, Vector3(0, 0, 4));
    QVERIFY(!near(c.at, Vector3(0, 0, 0)));
}

// A left drag turns the model the way the pointer goes: dragged right, its front turns right,
// so the eye comes round to the left; dragged down, its front turns down and the eye rises.
// The free camera looks where the pointer goes. A drag along one axis turns about one only.
void NavigationTest::leftDragTurnsTheViewWithThePointer_data() {
    QTest::addColumn<bool>("free");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("alongX");  // sign of the eye's move (orbit) or of the look's (free) along x
    QTest::addColumn<int>("alongY");
    QTest::newRow("orbit, right") << false << 30 << 0 << -1 << 0;
    QTest::newRow("orbit, left") << false << -30 << 0 << 1 << 0;
    QTest::newRow("orbit, down") << false << 0 << 30 << 0 << 1;
    QTest::newRow("orbit, up") << false << 0 << -30 << 0 << -1;
    QTest::newRow("free, right") << true << 30 << 0 << 1 << 0;
    QTest::newRow("free, down") << true << 0 << 30 << 0 << -1;
}

void NavigationTest::leftDragTurnsTheViewWithThePointer() {
    QFETCH(bool, free);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, alongX);
    QFETCH(int, alongY);
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CTessaryView& view = app->view();
    const Camera& c = view.m_camera;
    QCOMPARE(c.from, Vector3(0, 0, 4));  // looking down -z, x to the right, y up
    if (free) {
        view.OnFreeCamera();
    }
    const Vector3 before = free ? c.at - c.from : c.from - c.at;
    drag(&view, Qt::LeftButton, QPoint(200, 150), QPoint(200 + dx, 150 + dy));
    const Vector3 moved = (free ? c.at - c.from : c.from - c.at) - before;
    const auto sign = [](double v) { return std::abs(v) < 1e-9 ? 0 : (v > 0 ? 1 : -1); };
    QVERIFY2(sign(moved.x) == alongX && sign(moved.y) == alongY, qPrintable(text(moved)));
    QVERIFY2(near((c.from - c.at).length(), 4.0, 1e-9),
             qPrintable(text((c.from - c.at).length()) + " against " + text(4.0)));
}

void NavigationTest::fitFramesTheWholeBoxWithAMargin() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    CTessaryView& view = app->view();
    // Wander off: nearer, aside, turned.
    picture(*app);
    wheel(&view, QPoint(20, 20), 8 * 120);
    drag(&view, Qt::MiddleButton, QPoint(100, 100), QPoint(400, 300));
    drag(&view, Qt::LeftButton, QPoint(100, 100), QPoint(130, 80));
    const Vector3 sight = view.m_camera.from - view.m_camera.at;

    QTest::keyClick(&frame, Qt::Key_F);
    const Camera& c = view.m_camera;
    // Sphere of radius sqrt(3) in the narrower field of view (the vertical one: the view is
    // wider than high), 5% to spare; same line of sight.
    QCOMPARE_GT(view.m_clientWidth, view.m_clientHeight);
    const double distance = 1.05 * std::sqrt(3.0) / std::sin(22.5 * kPi / 180.0);
    QVERIFY2(near(c.at, Vector3(0, 0, 0)), qPrintable(text(c.at) + " against " + text(Vector3(0, 0, 0))));
    QVERIFY2(near(c.from, sight * (distance / sight.length())), qPrintable(text(c.from)));

    const QImage image = picture(*app);
    const QRect drawn = meshRect(image);
    const int margin = 10;
    QVERIFY2(image.rect().adjusted(margin, margin, -margin, -margin).contains(drawn),
             qPrintable(
                 QString("mesh at %1,%2 %3x%4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
    QCOMPARE_GT(drawn.height(), image.height() / 3);
    // Fit needs a mesh, like the other commands that look at it.
    QVERIFY(frame.runCommand(ID_FILE_NEW));
    QVERIFY(!frame.runCommand(ID_VIEW_FIT_MESH));
}

void NavigationTest::standardViewsAndTheirKeys() {
    auto app = startApp(fixtures->write("slab.off", kSlabOff));
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    CTessaryView& view = app->view();
    const Camera& c = view.m_camera;
    const double distance = 1.05 * std::sqrt(4.0 + 0.25 + 1.0) / std::sin(22.5 * kPi / 180.0);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        Vector3 eye;
        Vector3 up;
        double aspect;  // the silhouette's width over height: the nearest face, seen square on
    };
    const Case cases[] = {
        {"front", Qt::Key_1, Qt::KeypadModifier, Vector3(0, 0, distance), Vector3(0, 1, 0), 4.0},
        {"back", Qt::Key_1, Qt::KeypadModifier | Qt::ControlModifier, Vector3(0, 0, -distance), Vector3(0, 1, 0), 4.0},
        {"right", Qt::Key_3, Qt::KeypadModifier, Vector3(distance, 0, 0), Vector3(0, 1, 0), 2.0},
        {"left", Qt::Key_3, Qt::KeypadModifier | Qt::ControlModifier, Vector3(-distance, 0, 0), Vector3(0, 1, 0), 2.0},
        {"top: the XZ extent", Qt::Key_7, Qt::KeypadModifier, Vector3(0, distance, 0), Vector3(0, 0, -1), 2.0},
        {"bottom", Qt::Key_7, Qt::KeypadModifier | Qt::ControlModifier, Vector3(0, -distance, 0), Vector3(0, 0, 1),
         2.0},
        // Num Lock off: the keypad sends the keys printed beside the digits.
        {"top, Num Lock off", Qt::Key_Home, Qt::KeypadModifier, Vector3(0, distance, 0), Vector3(0, 0, -1), 2.0},
        {"right, Num Lock off", Qt::Key_PageDown, Qt::KeypadModifier, Vector3(distance, 0, 0), Vector3(0, 1, 0), 2.0},
    };
    for (const Case& k : cases) {
        drag(&view, Qt::LeftButton, QPoint(100, 100), QPoint(137, 81));  // start from somewhere else
        QTest::keyClick(&frame, k.key, k.held);
        QVERIFY2(near(c.at, Vector3(0, 0, 0)) && near(c.from, k.eye) && c.up == k.up,
                 qPrintable(QString("%1: eye %2 up %3").arg(k.name, text(c.from), text(c.up))));
        const QRect drawn = meshRect(picture(*app));
        const double aspect = double(drawn.width()) / drawn.height();
        QVERIFY2(std::abs(aspect - k.aspect) < 0.05 * k.aspect, qPrintable(QString("%1: %2").arg(k.name).arg(aspect)));
    }
    QVERIFY(frame.runCommand(ID_VIEW_ISOMETRIC));
    const double s = distance / std::sqrt(3.0);
    QVERIFY2(near(c.from, Vector3(s, s, s)) && c.up == Vector3(0, 1, 0), qPrintable(text(c.from)));

    // The keys of the design are untouched: the digits above the letters load and save
    // the views, and Home is the default view, not Top.
    QTest::keyClick(&frame, Qt::Key_2);
    QCOMPARE(c.from, Vector3(8, 8, 8));
    QTest::keyClick(&frame, Qt::Key_Home);
    QCOMPARE(c.from, Vector3(0, 0, 8));
    QTest::keyClick(&frame, Qt::Key_1, Qt::ControlModifier);  // saves view one, moves nothing
    QCOMPARE(c.from, Vector3(0, 0, 8));
    QTest::keyClick(&frame, Qt::Key_F, Qt::ControlModifier);  // F wants no modifier
    QCOMPARE(c.from, Vector3(0, 0, 8));
}

void NavigationTest::orthographicKeepsTheSizeAtTheTargetAndParallelsParallel() {
    auto app = startApp(fixtures->write("two-cubes.off", kTwoCubesOff));
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    CTessaryView& view = app->view();
    QCOMPARE(view.m_camera.from, Vector3(0, 0, 12));
    const int h = view.m_clientHeight;
    // Pixels per unit at the target's depth, 12 from the eye; the columns through the
    // cubes' middles (x = -2 and 2) in the parallel view, which cross both cubes in either.
    const double perUnit = h / (2.0 * 12.0 * kTanHalfView);
    const int left = int(view.m_clientWidth / 2 - 2.0 * perUnit);
    const int right = int(view.m_clientWidth / 2 + 2.0 * perUnit);

    // Perspective: the near cube (front face 9 from the eye) looks taller than the far one (13).
    const QImage perspective = picture(*app);
    const int nearHeight = columnHeight(perspective, left);
    const int farHeight = columnHeight(perspective, right);
    QVERIFY2(nearHeight > farHeight * 1.3, qPrintable(QString("%1 and %2").arg(nearHeight).arg(farHeight)));

    QTest::keyClick(&frame, Qt::Key_5, Qt::KeypadModifier);
    QVERIFY(view.m_camera.orthographic);
    QVERIFY(frame.action(ID_VIEW_ORTHOGRAPHIC)->isChecked());
    // Parallel: both cubes are as tall as a height of 2 at the target's depth, 12 away.
    const QImage parallel = picture(*app);
    const double expected = 2.0 * perUnit;
    for (int x : {left, right}) {
        QVERIFY2(std::abs(columnHeight(parallel, x) - expected) <= 1.5,
                 qPrintable(QString("column %1: %2, not %3").arg(x).arg(columnHeight(parallel, x)).arg(expected)));
    }
    // Every column of a cube has the same height: its top and bottom edges run parallel.
    const QRect nearCube = meshRect(parallel.copy(0, 0, view.m_clientWidth / 2, h));
    for (int x = nearCube.left() + 1; x < nearCube.right(); ++x) {
        QCOMPARE_LE(std::abs(columnHeight(parallel, x) - columnHeight(parallel, left)), 1);
    }

    // The wheel and the right drag still zoom; the toggle comes back to the same picture.
    const double d = (view.m_camera.from - view.m_camera.at).length();
    drag(&view, Qt::RightButton, QPoint(100, 100), QPoint(100, 80));
    QCOMPARE_GT(columnHeight(picture(*app), left), columnHeight(parallel, left));
    drag(&view, Qt::RightButton, QPoint(100, 100), QPoint(100, 80));
    QVERIFY2(near((view.m_camera.from - view.m_camera.at).length(), 0.81 * d, 1e-9),
             qPrintable(text((view.m_camera.from - view.m_camera.at).length()) + " against " + text(0.81 * d)));
    QVERIFY(frame.runCommand(ID_VIEW_LOAD_DEFAULT));
    QVERIFY(view.m_camera.orthographic);  // the default view keeps the projection that is on
    QCOMPARE(picture(*app), parallel);
    QTest::keyClick(&frame, Qt::Key_Clear, Qt::KeypadModifier);  // keypad 5 with Num Lock off
    QVERIFY(!view.m_camera.orthographic);
    QCOMPARE(picture(*app), perspective);
}

void NavigationTest::savedViewsRememberTheProjection() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    CTessaryView& view = app->view();
    QVERIFY(frame.runCommand(ID_VIEW_ORTHOGRAPHIC));
    drag(&view, Qt::LeftButton, QPoint(100, 100), QPoint(140, 120));
    const Camera saved = view.m_camera;
    QVERIFY(frame.runCommand(ID_VIEW_SAVE_TWO));
    QVERIFY(frame.runCommand(ID_VIEW_ORTHOGRAPHIC));
    QVERIFY(frame.runCommand(ID_VIEW_SAVE_THREE));  // a perspective view
    QVERIFY(frame.runCommand(ID_VIEW_LOAD_DEFAULT));
    QVERIFY(!view.m_camera.orthographic);

    QVERIFY(frame.runCommand(ID_VIEW_LOAD_TWO));
    QVERIFY(view.m_camera.orthographic);
    QCOMPARE(view.m_camera.from, saved.from);
    QVERIFY(frame.action(ID_VIEW_ORTHOGRAPHIC)->isChecked());
    QVERIFY(frame.runCommand(ID_VIEW_LOAD_THREE));
    QVERIFY(!view.m_camera.orthographic);
    // A view one never saved (fitted to the mesh) leaves the projection as it is.
    QVERIFY(frame.runCommand(ID_VIEW_ORTHOGRAPHIC));
    QVERIFY(frame.runCommand(ID_VIEW_LOAD_ONE));
    QVERIFY(view.m_camera.orthographic);
}

void NavigationTest::pointCloudShowsItsPoints() {
    // 64 points on a ring, no faces.
    QByteArray off = "OFF\n64 0 0\n";
    for (int i = 0; i < 64; ++i) {
        const double a = 2.0 * kPi * i / 64.0;
        off += QByteArray::number(std::cos(a), 'f', 6) + " " + QByteArray::number(std::sin(a), 'f', 6) + " 0\n";
    }
    auto app = startApp(fixtures->write("ring.off", off.constData()));
    QVERIFY(app);
    QVERIFY(app->document().m_bHasMesh);
    const QImage image = picture(*app);
    // Black points of 2 x 2 pixels; neighbours on the ring may touch.
    const int points = image.width() * image.height() - pixelsUnlike(image, qRgb(0, 0, 0), 40);
    QVERIFY2(points >= 64 * 2 && points <= 64 * 4, qPrintable(QString::number(points)));
    QCOMPARE(pixelsUnlike(image, kBackground, 0), points);

    // Points over the faces of any mesh, as a toggle.
    QVERIFY(app->OpenDocumentFile(fixtures->write("cube.off", kCubeOff)));
    CMainFrame& frame = app->frame();
    QVERIFY(frame.runCommand(ID_VIEW_WIREFRAME));
    const QImage faces = picture(*app);
    QCOMPARE(faces.width() * faces.height() - pixelsUnlike(faces, qRgb(0, 0, 0), 40), 0);
    QVERIFY(frame.runCommand(ID_VIEW_POINTS));
    QVERIFY(frame.action(ID_VIEW_POINTS)->isChecked());
    const QImage dotted = picture(*app);
    // The four front corners show; the back ones hide behind the faces.
    QCOMPARE(dotted.width() * dotted.height() - pixelsUnlike(dotted, qRgb(0, 0, 0), 40), 4 * 4);
}

void NavigationTest::statusPaneShowsCountsAndKind() {
    auto app = startApp();
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    QLabel* pane = frame.meshStatusPane();
    QVERIFY(pane != nullptr && pane->isVisible());
    QCOMPARE(pane->text(), QString());

    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {kCubeOff, "8 vertices \u00b7 6 quads \u00b7 closed"},
        {kTriangleOff, "3 vertices \u00b7 1 triangle \u00b7 open"},
        {kPrismOff, "10 vertices \u00b7 7 polygons \u00b7 closed"},
        {kFinOff, "5 vertices \u00b7 3 triangles \u00b7 open \u00b7 not regular"},
        {"OFF\n1 0 0\n0 0 0\n", "1 vertex \u00b7 no faces"},
    };
    for (const Case& k : cases) {
        answerNextMessageBox();
        QVERIFY(app->OpenDocumentFile(fixtures->write("case.off", k.file)));
        QCOMPARE(takeAnsweredText(), QString());
        frame.updateCommandStates();
        QCOMPARE(pane->text(), QString::fromUtf8(k.text));
    }
    // Digits in groups of three.
    QVERIFY(app->OpenDocumentFile(QString::fromUtf8(TESSARY_TEST_DATA_DIR) + "/meshes/cow.off"));
    QCOMPARE(pane->text(), QString::fromUtf8("2,904 vertices \u00b7 5,804 triangles \u00b7 closed"));
    // After a command: the cube tessellated into triangles.
    QVERIFY(app->OpenDocumentFile(fixtures->write("cube.off", kCubeOff)));
    QVERIFY(frame.runCommand(ID_TOOLS_TESSELLATE));
    QCOMPARE(pane->text(), QString::fromUtf8("8 vertices \u00b7 12 triangles \u00b7 closed"));
    answerNextMessageBox(QMessageBox::No);  // do not save the tessellated cube
    QVERIFY(frame.runCommand(ID_FILE_NEW));
    QCOMPARE(takeAnsweredText(), QString("Save changes to cube.off?"));
    QCOMPARE(pane->text(), QString());
}

TESSARY_WINDOW_TEST_MAIN(NavigationTest)

#include "navigation_test.moc"
