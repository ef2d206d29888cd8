// Inspecting a mesh in the real window: a click picks a face and its nearest vertex, two picks
// of Measure Distance give the distance and a line, and Boundaries and Problems draw their
// marks where those edges are. Checked in the status bar and in the pixels read back.
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <cmath>

#include "app/main_frame.h"
#include "document/mesh_problems.h"
#include "document/tessary_doc.h"
#include "render/inspection_gl.h"
#include "support/window_fixtures.h"
#include "support/window_input.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// Four unit quads in the plane z = 0, -1..1 both ways: vertex 3j + i at (i - 1, j - 1, 0),
// face 2j + i the cell whose lower left corner is vertex 3j + i. Its boundary is the outer
// square; the lines x = 0 and y = 0 are inner edges.
const char* const kGridOff =
    "OFF\n9 4 0\n"
    "-1 -1 0\n0 -1 0\n1 -1 0\n-1 0 0\n0 0 0\n1 0 0\n-1 1 0\n0 1 0\n1 1 0\n"
    "4 0 1 4 3\n4 1 2 5 4\n4 3 4 7 6\n4 4 5 8 7\n";

// Three triangles on the edge from (-1, 0, 0) to (1, 0, 0): one above it, one below, one
// standing toward the eye.
const char* const kFinOnAnEdgeOff = "OFF\n5 3 0\n-1 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n3 0 1 2\n3 1 0 3\n3 0 1 4\n";

constexpr double kPi = 3.14159265358979323846;

// Where a point of the plane z = 0 shows in the fitted front view (eye at (0, 0, 4), a
// 45-degree view): widget pixels, one per device pixel here.
QPoint pixelOf(const CTessaryView& view, double x, double y) {
    const Camera& c = view.m_camera;
    const double halfHeight = c.from.z * std::tan(22.5 * kPi / 180.0);
    const double w = view.m_clientWidth;
    const double h = view.m_clientHeight;
    const double halfWidth = halfHeight * w / h;
    return {static_cast<int>(std::floor(w / 2 + x / halfWidth * w / 2)),
            static_cast<int>(std::floor(h / 2 - y / halfHeight * h / 2))};
}

QRgb rgb(const float (&c)[3]) {
    return qRgb(static_cast<int>(c[0] * 255), static_cast<int>(c[1] * 255), static_cast<int>(c[2] * 255));
}

bool like(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

QString colourText(QRgb c) {
    return QString("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Whether the colour shows within a pixel or two of `at` (lines fall on either side of it).
bool showsNear(const QImage& image, QPoint at, QRgb colour) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && like(image.pixel(p), colour)) {
                return true;
            }
        }
    }
    return false;
}

// A frame with the edge marks: the first frame after a change finds the problems (behind a bar
// when that takes long) and the next one draws them.
QImage markedPicture(CTessaryApp& app) {
    picture(app);
    if (!QTest::qWaitFor([&app] { return meshProblemsKnown(app.document()); })) {
        return {};  // never found: every check on it fails
    }
    return picture(app);
}

}  // namespace

class InspectWindowTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void aClickPicksTheFaceAndItsNearestVertex() {
        auto app = startApp(fixtures->write("grid.off", kGridOff));
        QVERIFY(app);
        CTessaryView& view = app->view();
        QCOMPARE(view.m_camera.from, Vector3(0, 0, 4));
        picture(*app);  // the depth the pick reads
        const QPoint at = pixelOf(view, 0.8, 0.6);
        click(&view, at);
        QVERIFY(view.inspection().pick.has_value());
        const SurfacePick pick = *view.inspection().pick;
        QCOMPARE(pick.face.index(), 3u);
        QCOMPARE(pick.vertex.index(), 8u);
        QVERIFY2(std::fabs(pick.point.x - 0.8) < 0.02 && std::fabs(pick.point.y - 0.6) < 0.02 && pick.point.z == 0.0,
                 qPrintable(view.inspectionText()));
        const QString status = app->frame().statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QString::fromUtf8("vertex 8 (1, 1, 0) \u00b7 face 3 \u00b7 point (0.")),
                 qPrintable(status));
        QVERIFY(showsNear(picture(*app), at, rgb(kPickColor)));
        // At the window's default width the pick's text is wider than the room beside the
        // counts: their pane gives way while it shows, and comes back with the idle text.
        auto* counts = app->frame().statusBar()->findChild<QLabel*>(QStringLiteral("meshStatus"));
        QVERIFY(counts != nullptr);
        const QString longPick = QString::fromUtf8(
            "vertex 1,662 (0.018997, \u22120.00829344, 0.109188) \u00b7 face 3,765 \u00b7 point (0.01899689, "
            "\u22120.008293441, 0.1091883)");
        app->frame().statusBar()->showMessage(longPick);
        QVERIFY2(!counts->isVisible(), qPrintable(counts->text()));
        app->frame().statusBar()->showMessage(QStringLiteral("Ready"));
        QVERIFY(counts->isVisible());

        // The lower left cell, nearest its corner at (-1, 0).
        click(&view, pixelOf(view, -0.9, -0.2));
        QCOMPARE(view.inspection().pick->face.index(), 0u);
        QCOMPARE(view.inspection().pick->vertex.index(), 3u);
        QVERIFY(app->frame().statusBar()->currentMessage().startsWith(
            QString::fromUtf8("vertex 3 (\u22121, 0, 0) \u00b7 face 0")));
        QVERIFY(!showsNear(picture(*app), at, rgb(kPickColor)));

        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.inspection().pick.has_value());
        QVERIFY(!showsNear(picture(*app), pixelOf(view, -0.9, -0.2), rgb(kPickColor)));

        // A drag orbits and picks nothing; the background picks nothing.
        drag(&view, Qt::LeftButton, at, at + QPoint(5, 0));
        QVERIFY(!view.inspection().pick.has_value());
        picture(*app);
        click(&view, QPoint(2, 2));
        QVERIFY(!view.inspection().pick.has_value());
        QVERIFY(!app->document().IsModified());
        QVERIFY(!app->document().canUndo());
    }

    void twoPicksMeasureTheDistance() {
        auto app = startApp(fixtures->write("grid.off", kGridOff));
        QVERIFY(app);
        CTessaryView& view = app->view();
        picture(*app);
        QTest::keyClick(&app->frame(), Qt::Key_M);
        QVERIFY(view.inspection().measuring);
        click(&view, pixelOf(view, -0.5, -0.5));
        click(&view, pixelOf(view, 0.5, 0.5));
        const InspectionState& s = view.inspection();
        QVERIFY(s.measureFrom && s.measureTo);
        const Vector3 d = s.measureTo->point - s.measureFrom->point;
        QVERIFY2(std::fabs(d.length() - std::sqrt(2.0)) < 0.03, qPrintable(view.inspectionText()));
        // The status bar says it to seven digits, with the three differences.
        const QString expected =
            QString("distance %1 (dx %2, dy %3, dz 0)")
                .arg(QString::number(d.length(), 'g', 7), QString::number(d.x, 'g', 7), QString::number(d.y, 'g', 7));
        QCOMPARE(app->frame().statusBar()->currentMessage(), expected);
        // The line crosses the middle, between the two ends.
        const QImage measured = picture(*app);
        QVERIFY2(showsNear(measured, pixelOf(view, 0.0, 0.0), rgb(kMeasureColor)),
                 qPrintable(colourText(measured.pixel(pixelOf(view, 0.0, 0.0)))));
        QVERIFY(showsNear(measured, pixelOf(view, 0.5, 0.5), rgb(kPickColor)));

        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.inspection().measuring);
        QVERIFY(!showsNear(picture(*app), pixelOf(view, 0.0, 0.0), rgb(kMeasureColor)));
        // M again while measuring ends it too, as its check mark says.
        QTest::keyClick(&app->frame(), Qt::Key_M);
        QVERIFY(app->frame().action(ID_TOOLS_MEASURE_DISTANCE)->isChecked());
        QTest::keyClick(&app->frame(), Qt::Key_M);
        QVERIFY(!view.inspection().measuring);
    }

    void boundariesAreDrawnOnTheBoundaryOnly() {
        auto app = startApp(fixtures->write("grid.off", kGridOff));
        QVERIFY(app);
        CTessaryView& view = app->view();
        const QRgb boundary = rgb(kBoundaryColor);
        QVERIFY(!showsNear(markedPicture(*app), pixelOf(view, 1.0, 0.5), boundary));
        QVERIFY(app->frame().runCommand(ID_VIEW_BOUNDARIES));
        const QImage shown = markedPicture(*app);
        for (const auto& [x, y] : {std::pair{1.0, 0.5}, {-1.0, -0.5}, {0.5, 1.0}, {-0.5, -1.0}}) {
            QVERIFY2(showsNear(shown, pixelOf(view, x, y), boundary), qPrintable(QString("%1, %2").arg(x).arg(y)));
        }
        // The inner edges are no boundary.
        QVERIFY(!showsNear(shown, pixelOf(view, 0.0, 0.5), boundary));
        QVERIFY(!showsNear(shown, pixelOf(view, 0.5, 0.0), boundary));
        QVERIFY(app->frame().runCommand(ID_VIEW_BOUNDARIES));
        QVERIFY(!showsNear(markedPicture(*app), pixelOf(view, 1.0, 0.5), boundary));
    }

    void problemsMarkTheNonManifoldEdgeAndItsEnds() {
        auto app = startApp(fixtures->write("fin.off", kFinOnAnEdgeOff));
        QVERIFY(app);
        CTessaryView& view = app->view();
        const QRgb problem = rgb(kProblemColor);
        QVERIFY(!showsNear(markedPicture(*app), pixelOf(view, 0.5, 0.0), problem));
        QVERIFY(app->frame().runCommand(ID_VIEW_PROBLEMS));
        const QImage shown = markedPicture(*app);
        QVERIFY(showsNear(shown, pixelOf(view, 0.5, 0.0), problem));
        QVERIFY(showsNear(shown, pixelOf(view, -0.5, 0.0), problem));
        // Inside a triangle, and along its boundary edges, nothing is marked.
        QVERIFY(!showsNear(shown, pixelOf(view, 0.0, 0.4), problem));
        QVERIFY(!showsNear(shown, pixelOf(view, 0.5, 0.5), problem));
        QVERIFY(!app->document().IsModified());
    }
};

TESSARY_WINDOW_TEST_MAIN(InspectWindowTest)

#include "inspect_window_test.moc"
