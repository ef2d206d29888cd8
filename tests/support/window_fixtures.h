#pragma once
// Small OFF files for the window tests, written into a scratch folder, and the helpers that
// drive the real application: start it, look at its picture, answer its message boxes.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/tessary_app.h"
#include "support/screenshot.h"

namespace tessary::test {

// Cube (-1..1) of six outward quads: closed, regular, quads.
extern const char* const kCubeOff;
// The same cube as twelve triangles: closed, regular, triangles.
extern const char* const kTriangleCubeOff;
// One triangle: open, regular, triangles.
extern const char* const kTriangleOff;
// Three triangles on one edge: not regular.
extern const char* const kFinOff;
// A pentagonal prism: closed, regular, polygons.
extern const char* const kPrismOff;

// A latitude-longitude sphere of radius 0.5 about the origin, faces wound outward, as OFF
// text: 2 * slices * (stacks - 1) triangles, closed and regular.
std::string sphereOff(int stacks, int slices);

class Fixtures {
public:
    Fixtures();
    // Writes `text` to NAME in the scratch folder and returns its path.
    QString write(const QString& name, const char* text) const;
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// A started, shown and exposed application with a new document (or `file` opened); null,
// with a warning that says why, when `file` is missing or does not open.
std::unique_ptr<CTessaryApp> startApp(const QString& file = QString());

// Answers the next modal message box with the button given (OK by default). Call before the
// code that shows the box; once that code has returned, takeAnsweredText() gives the box's
// text (empty when none came) and withdraws an answer still waiting.
void answerNextMessageBox(int standardButton = 0x00000400 /* QMessageBox::Ok */);
QString takeAnsweredText();

// A fresh frame of the view, and the colour at its centre.
QImage picture(CTessaryApp& app);
QRgb centrePixel(const QImage& image);
// Pixels whose colour differs from `colour` by more than `tolerance` in some channel.
int pixelsUnlike(const QImage& image, QRgb colour, int tolerance = 2);

}  // namespace tessary::test
