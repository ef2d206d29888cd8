// The window on a screen of scale 2 (run with QT_SCALE_FACTOR=2, which ctest sets): the picture is drawn over
// every device pixel of the view, an exported image has the view's device-pixel size, and the
// mouse turns the camera by the same angle per logical pixel as at scale 1; lines and marks
// are as many times as wide in device pixels as the scale, so they look as they do at 1.
#include <QApplication>
#include <QFile>
#include <QTest>
#include <cmath>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "framework/profile.h"
#include "scene/model.h"
#include "support/window_fixtures.h"
#include "support/window_input.h"
#include "support/window_test_case.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

constexpr QRgb kBackground = qRgb(192, 192, 192);

// The smallest rectangle holding every pixel that is not background.
QRect drawnArea(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kBackground) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

int littleEndian32(const QByteArray& bytes, int at) {
    int v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

// A view whose screen scale the test chooses. Qt reads a widget's scale through metric(), and
// tells it of a new screen with ScreenChangeInternal, with no resize: as when the window is
// moved to a screen of another scale.
class RescaledView : public CTessaryView {
public:
    using CTessaryView::CTessaryView;
    void moveToScreenOfScale(qreal scale) {
        m_scale = scale;
        QEvent change(QEvent::ScreenChangeInternal);
        QApplication::sendEvent(this, &change);
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        if (m_scale > 0 && m == PdmDevicePixelRatioScaled) {
            return static_cast<int>(m_scale * devicePixelRatioFScale());
        }
        if (m_scale > 0 && m == PdmDevicePixelRatio) {
            return static_cast<int>(m_scale);
        }
        return CTessaryView::metric(m);
    }

private:
    qreal m_scale = 0;  // 0: the screen's own
};

// A square in the plane of the screen, its left edge upright.
constexpr const char* kSquareOff = "OFF\n4 1 0\n-1 -1 0\n1 -1 0\n1 1 0\n-1 1 0\n4 0 1 2 3\n";

bool isWire(QRgb c) {
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}

bool isPickMark(QRgb c) {
    return qRed(c) < 60 && qGreen(c) > 200 && qBlue(c) > 200;
}

// The wireframe's thickness across the square's left edge, and the width of the pick mark at
// its centre, in device pixels.
struct MarkWidths {
    int wire = 0;
    int pick = 0;
};

MarkWidths drawnWidthsAtScale(const QString& squareFile, qreal scale) {
    CTessaryDoc doc;
    if (!doc.OnOpenDocument(QFile::encodeName(squareFile).toStdString())) {
        return {};
    }
    doc.m_model.setFlag(ShowWireframe, true);
    MemoryProfileStore profile;
    RescaledView view(doc, profile);
    view.moveToScreenOfScale(scale);
    view.resize(320, 240);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        return {};
    }
    view.OnInitialUpdate();
    (void)view.grabFramebuffer();
    click(&view, QPointF(160, 120));
    const QImage image = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    MarkWidths widths;
    const int row = image.height() / 2 + image.height() / 8;  // below the pick mark
    int x = 0;
    while (x < image.width() && !isWire(image.pixel(x, row))) {
        ++x;
    }
    for (; x < image.width() && isWire(image.pixel(x, row)); ++x) {
        ++widths.wire;
    }
    for (x = 0; x < image.width(); ++x) {
        widths.pick += isPickMark(image.pixel(x, image.height() / 2)) ? 1 : 0;
    }
    return widths;
}

}  // namespace

class HiDpiTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void runsAtScaleTwo();
    void pictureFillsTheWholeView();
    void exportedImageHasTheDevicePixelSize();
    void mouseTurnsByLogicalPixels();
    void viewportFollowsANewScaleWithoutAResize();
    void linesAndMarksScaleWithTheScreen();
};

void HiDpiTest::runsAtScaleTwo() {
    auto app = startApp();
    QVERIFY(app);
    QCOMPARE(app->view().devicePixelRatioF(), 2.0);
}

void HiDpiTest::pictureFillsTheWholeView() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CTessaryView& view = app->view();
    const QImage image = picture(*app);
    QCOMPARE(image.size(), view.size() * 2);
    // The cube is drawn about the centre of the whole framebuffer: with a viewport of the
    // logical size it would sit in the lower left quarter.
    const QRect cube = drawnArea(image);
    QVERIFY(!cube.isEmpty());
    const QPoint offset = cube.center() - image.rect().center();
    QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
             qPrintable(QString("cube centred at %1,%2 in %3x%4")
                            .arg(cube.center().x())
                            .arg(cube.center().y())
                            .arg(image.width())
                            .arg(image.height())));
    // Its height follows the view angle over the whole device height.
    QVERIFY2(cube.height() > image.height() / 3, qPrintable(QString::number(cube.height())));
}

void HiDpiTest::exportedImageHasTheDevicePixelSize() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CTessaryView& view = app->view();
    (void)picture(*app);
    const QString path = fixtures->path("view.bmp");
    QVERIFY(view.exportImage(QFile::encodeName(path).toStdString()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(26);
    QCOMPARE(header.left(2), QByteArray("BM"));
    QCOMPARE(littleEndian32(header, 18), view.width() * 2);
    QCOMPARE(std::abs(littleEndian32(header, 22)), view.height() * 2);
    // And it holds the picture the view shows.
    const QImage exported(path);
    QImage shown = picture(*app);
    shown.setDevicePixelRatio(1.0);
    QCOMPARE(exported.convertToFormat(QImage::Format_RGB32), shown);
}

void HiDpiTest::mouseTurnsByLogicalPixels() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CTessaryView& view = app->view();
    QCOMPARE(view.m_camera.from, Vector3(0, 0, 4));
    // 90 logical pixels right turn the eye a quarter round, as at scale 1.
    drag(&view, Qt::LeftButton, QPointF(100, 100), QPointF(190, 100));
    QVERIFY2(std::abs(std::abs(view.m_camera.from.x) - 4.0) < 1e-9, qPrintable(QString::number(view.m_camera.from.x)));
    QCOMPARE_LT(std::abs(view.m_camera.from.z), 1e-9);
    // 30 logical pixels down move the eye a tenth farther, as at scale 1.
    const double d = (view.m_camera.from - view.m_camera.at).length();
    drag(&view, Qt::RightButton, QPointF(100, 100), QPointF(100, 130));
    QCOMPARE_LT(std::abs((view.m_camera.from - view.m_camera.at).length() - 1.1 * d), 1e-9);
}

void HiDpiTest::viewportFollowsANewScaleWithoutAResize() {
    CTessaryDoc doc;
    QVERIFY(doc.OnOpenDocument(QFile::encodeName(fixtures->write("cube.off", kCubeOff)).toStdString()));
    MemoryProfileStore profile;
    RescaledView view(doc, profile);
    view.resize(320, 240);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.OnInitialUpdate();
    QCOMPARE(view.grabFramebuffer().size(), QSize(640, 480));

    view.moveToScreenOfScale(3.0);
    QCOMPARE(view.size(), QSize(320, 240));
    const QImage image = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(960, 720));
    const QRect cube = drawnArea(image);
    const QPoint offset = cube.center() - image.rect().center();
    QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
             qPrintable(QString("cube centred at %1,%2").arg(cube.center().x()).arg(cube.center().y())));
}

// A 1-pixel wireframe line and a 9-pixel pick mark at scale 1 are 2 and 18 device pixels wide
// at scale 2: drawn at their scale-1 sizes they would look half as thick on such a screen.
void HiDpiTest::linesAndMarksScaleWithTheScreen() {
    const QString square = fixtures->write("square.off", kSquareOff);
    const MarkWidths one = drawnWidthsAtScale(square, 1.0);
    const MarkWidths two = drawnWidthsAtScale(square, 2.0);
    QCOMPARE(one.wire, 1);
    QCOMPARE(one.pick, 9);
    QCOMPARE(two.wire, 2);
    QCOMPARE(two.pick, 18);
}

TESSARY_WINDOW_TEST_MAIN(HiDpiTest)

#include "hidpi_test.moc"
