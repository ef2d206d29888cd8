// A dense mesh as the window and the command-line picture show it: a sphere one unit across
// of about a million faces, each so small that its unnormalised normal is shorter than the
// normalisation guard. It must still show lit and graded, not as a flat ambient silhouette,
// and not hidden under its own wireframe.
#include <QApplication>
#include <QFile>
#include <QSet>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/test_support.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

constexpr QRgb kBackground = qRgb(192, 192, 192);

// The sphere's pixels (those unlike the background) and how many shades of blue they take.
struct Shading {
    int pixels = 0;
    int blueLevels = 0;
    QRgb centre = 0;
};

Shading shadingOf(const QImage& image) {
    Shading s;
    QSet<int> blues;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p != kBackground) {
                ++s.pixels;
                blues.insert(qBlue(p));
            }
        }
    }
    s.blueLevels = int(blues.size());
    s.centre = image.pixel(image.width() / 2, image.height() / 2);
    return s;
}

// Lit head on, the outside material's blue saturates; lit from the side it fades to the
// ambient term, through many shades. Unlit faces would all show the ambient colour alone.
void verifyLitAndGraded(const Shading& s, const char* what) {
    QVERIFY2(s.pixels > 10000, what);
    QVERIFY2(qBlue(s.centre) >= 230, qPrintable(QString("%1: centre blue %2").arg(what).arg(qBlue(s.centre))));
    QVERIFY2(s.blueLevels >= 40, qPrintable(QString("%1: %2 shades of blue").arg(what).arg(s.blueLevels)));
}

}  // namespace

class DenseMeshPictureTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void initTestCase() {
        sharedFiles = std::make_unique<Fixtures>();
        spherePath = sharedFiles->path("sphere.off");
        QFile file(spherePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const std::string text = sphereOff(500, 1000);
        QCOMPARE(file.write(text.data(), qint64(text.size())), qint64(text.size()));
    }

    void denseMeshShowsLitWithoutItsWireframe() {
        auto app = startApp(spherePath);
        QVERIFY(app);
        CTessaryDoc& doc = app->document();
        QCOMPARE(doc.mesh().faceCount(), 998000);
        // Every face is below the guard: its stored normal keeps its short length.
        const FaceId f = *doc.mesh().faces().begin();
        QCOMPARE_LT(doc.mesh().normal(f).length(), 0.0001);

        QVERIFY(!doc.m_model.hasFlag(ShowWireframe));
        QCOMPARE(app->frame().statusBar()->currentMessage(), QStringLiteral("Wireframe off for a large mesh"));
        app->frame().updateCommandStates();
        QVERIFY(!app->frame().action(ID_VIEW_WIREFRAME)->isChecked());

        verifyLitAndGraded(shadingOf(picture(*app)), "flat");
        QVERIFY(app->frame().runCommand(ID_VIEW_SMOOTH));
        verifyLitAndGraded(shadingOf(picture(*app)), "smooth");
        QCOMPARE_LT(doc.mesh().normal(f).length(), 0.0001);  // drawing normalised nothing in the mesh
    }

    // The window's own framebuffer draws the million faces without those too small to cover a
    // pixel centre, and the picture is the one of every face, flat and smooth.
    void theSmallestTrianglesLeftOutChangeNoPixel() {
        auto app = startApp(spherePath);
        QVERIFY(app);
        for (const int command : {0, int(ID_VIEW_SMOOTH)}) {
            if (command != 0) {
                QVERIFY(app->frame().runCommand(command));
            }
            app->view().setSmallTriangles(SmallTriangles::Drawn);
            const QImage every = picture(*app);
            app->view().setSmallTriangles(SmallTriangles::LeftOutOfLargeDraws);
            const QImage leftOut = picture(*app);
            QVERIFY(pixelsUnlike(every, kBackground, 0) > 10000);
            QCOMPARE(leftOut, every);
        }
    }

    // The command-line picture goes through the same open rule and start state.
    void commandLinePictureOfTheDenseMeshIsLit() {
        ScratchDir dir;
        const std::string bmp = dir.file("sphere.bmp");
        const std::string command = "env -u DISPLAY '" TESSARY_CLI_PATH "' '" + spherePath.toStdString() +
                                    "' --snapshot '" + bmp + "' --size 320x240";
        QCOMPARE(std::system(command.c_str()), 0);
        QImage image;
        QVERIFY(image.load(QString::fromStdString(bmp)));
        verifyLitAndGraded(shadingOf(image.convertToFormat(QImage::Format_RGB32)), "snapshot");
    }

private:
    std::unique_ptr<Fixtures> sharedFiles;
    QString spherePath;
};

TESSARY_WINDOW_TEST_MAIN(DenseMeshPictureTest)

#include "dense_mesh_picture_test.moc"
