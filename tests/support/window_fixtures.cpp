/*
 * Supplies OFF texts and drives the application for the window tests, from start-up to counting
 * pixels of the rendered picture. startApp() uses the message-box helpers itself, so a box shown
 * during start-up becomes a null result instead of a hang. The arranged answer and the text it
 * caught live in two variables shared by the whole program, so one box at a time can be handled.
 */
#include "support/window_fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/main_frame.h"
#include "support/dialog_driver.h"
#include "viewer/tessary_view.h"

namespace tessary::test {

// Corners run counter-clockwise seen from outside: the bottom face 0 3 2 1 is therefore clockwise
// seen from above. Changing one face's order would break the outward winding.
const char* const kCubeOff =
    "OFF\n8 6 12\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n";

// Each quad a b c d of kCubeOff becomes a b c and a c d, as 0 3 2 1 becomes 0 3 2 and 0 2 1. The
// six diagonals raise the edge count from 12 to 18.
const char* const kTriangleCubeOff =
    "OFF\n8 12 18\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "3 0 3 2\n3 0 2 1\n3 4 5 6\n3 4 6 7\n3 0 1 5\n3 0 5 4\n"
    "3 2 3 7\n3 2 7 6\n3 1 2 6\n3 1 6 5\n3 0 4 7\n3 0 7 3\n";

const char* const kTriangleOff = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// All three faces use the edge between vertices 0 and 1, and the third runs it from 0 to 1 as the
// first already does.
const char* const kFinOff = "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n3 0 1 2\n3 1 0 3\n3 0 1 4\n";

// Vertex k + 5 lies straight above vertex k, so a side is k, k + 1, k + 6, k + 5, with the last
// side wrapping back to vertex 0.
const char* const kPrismOff =
    "OFF\n10 7 15\n"
    "1 0 -1\n0.309 0.951 -1\n-0.809 0.588 -1\n-0.809 -0.588 -1\n0.309 -0.951 -1\n"
    "1 0 1\n0.309 0.951 1\n-0.809 0.588 1\n-0.809 -0.588 1\n0.309 -0.951 1\n"
    "5 4 3 2 1 0\n5 5 6 7 8 9\n"
    "4 0 1 6 5\n4 1 2 7 6\n4 2 3 8 7\n4 3 4 9 8\n4 4 0 5 9\n";

// Needs at least 2 stacks and 3 slices to close up. With 4 stacks and 8 slices there are 3 rings,
// 2 + 3 * 8 = 26 vertices and 2 * 8 * 3 = 48 triangles.
std::string sphereOff(int stacks, int slices) {
    const double pi = 3.14159265358979;
    const int rings = stacks - 1;
    const int vertexCount = 2 + rings * slices;
    const int faceCount = 2 * slices * (stacks - 1);
    std::string text = "OFF\n" + std::to_string(vertexCount) + " " + std::to_string(faceCount) + " 0\n";
    text.reserve(std::size_t(vertexCount) * 32 + std::size_t(faceCount) * 24);
    char line[96];
    text += "0 0.5 0\n";  // north pole, vertex 0
    for (int r = 1; r <= rings; ++r) {
        const double theta = pi * r / stacks;
        for (int s = 0; s < slices; ++s) {
            const double phi = 2.0 * pi * s / slices;
            // The minus sign on z makes the slices run counter-clockwise seen from the north pole;
            // the corner orders below depend on it for their outward winding.
            std::snprintf(line, sizeof line, "%.7f %.7f %.7f\n", 0.5 * std::sin(theta) * std::cos(phi),
                          0.5 * std::cos(theta), -0.5 * std::sin(theta) * std::sin(phi));
            text += line;
        }
    }
    text += "0 -0.5 0\n";  // south pole, the last vertex
    const int south = vertexCount - 1;
    // The remainder closes the seam without doubled vertices: with 8 slices, at(2, 8) is 9, the
    // same vertex as at(2, 0).
    auto at = [slices](int r, int s) { return 1 + (r - 1) * slices + (s % slices); };
    for (int s = 0; s < slices; ++s) {
        std::snprintf(line, sizeof line, "3 0 %d %d\n", at(1, s), at(1, s + 1));
        text += line;
        // The ring is taken backwards here, because the south cap is seen from below.
        std::snprintf(line, sizeof line, "3 %d %d %d\n", south, at(rings, s + 1), at(rings, s));
        text += line;
    }
    // Two triangles for each cell between neighbouring rings; with 2 stacks there is one ring and
    // the caps alone make the sphere.
    for (int r = 1; r < rings; ++r) {
        for (int s = 0; s < slices; ++s) {
            std::snprintf(line, sizeof line, "3 %d %d %d\n3 %d %d %d\n", at(r, s), at(r + 1, s), at(r + 1, s + 1),
                          at(r, s), at(r + 1, s + 1), at(r, s + 1));
            text += line;
        }
    }
    return text;
}

Fixtures::Fixtures() {
    QVERIFY2(dir_.isValid(), "no scratch folder");
}

QString Fixtures::write(const QString& name, const char* text) const {
    QFile file(path(name));
    // qFatal ends the whole program, so no test runs on a fixture that was not written. The text
    // is written up to its terminating zero.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) < 0) {
        qFatal("cannot write fixture %s", qPrintable(name));
    }
    return path(name);
}

std::unique_ptr<CTessaryApp> startApp(const QString& file) {
    QStringList arguments;
    if (!file.isEmpty()) {
        if (!QFileInfo::exists(file)) {
            qWarning("missing test input: %s", qPrintable(file));
            return nullptr;
        }
        arguments << file;
    }
    failOnUnexpectedModalWindows();
    auto app = std::make_unique<CTessaryApp>();
    // A file that does not open shows a box; answer it so the test fails instead of waiting.
    answerNextMessageBox();
    const bool started = app->InitInstance(arguments, false);
    const QString message = takeAnsweredText();
    // Any box counts as a failed start, even when InitInstance() reports success.
    if (!started || !message.isEmpty()) {
        qWarning("start-up failed: %s", qPrintable(message));
        return nullptr;
    }
    CMainFrame& frame = app->frame();
    frame.resize(640, 480);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        return nullptr;
    }
    frame.activateWindow();
    // Without a window manager activation may not be reported; shortcuts then still reach
    // the frame through its focus widget.
    (void)QTest::qWaitForWindowActive(&frame);
    return app;
}

namespace {
QString g_answered;
// One answer arranged at a time: a new one replaces one still waiting.
QPointer<QObject> g_answer;
}  // namespace

void answerNextMessageBox(int standardButton) {
    g_answered.clear();
    // The QPointer turns null when its object is destroyed elsewhere, so this delete then does
    // nothing.
    delete g_answer.data();
    g_answer = whenModal<QMessageBox>([standardButton](QMessageBox* box) {
        g_answered = box->text();
        QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(standardButton));
        // A box without the wanted button is rejected, so that it closes and the test does not
        // hang.
        button != nullptr ? button->click() : box->reject();
    });
}

QString takeAnsweredText() {
    // The box comes while the code under test runs, or not at all: withdraw the answer.
    delete g_answer.data();
    QString text = g_answered;
    g_answered.clear();
    return text;
}

QImage picture(CTessaryApp& app) {
    // One fixed format with opaque pixels lets tests compare colours directly.
    return app.view().renderPicture().convertToFormat(QImage::Format_RGB32);
}

QRgb centrePixel(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

int pixelsUnlike(const QImage& image, QRgb colour, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The tolerance is inclusive and applies to each channel alone: with 2, a red of 102
            // against 100 is alike and 103 is counted. Alpha is ignored.
            if (std::abs(qRed(p) - qRed(colour)) > tolerance || std::abs(qGreen(p) - qGreen(colour)) > tolerance ||
                std::abs(qBlue(p) - qBlue(colour)) > tolerance) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace tessary::test
