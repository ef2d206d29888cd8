// A mesh's own colours in the window: shown from the start when the file has them, face
// colours even across each face, vertex colours blending across it, and View > Display >
// Colors turning them off for the materials and on again.
#include <QTest>

#include <vector>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/window_fixtures.h"
#include "support/window_test_case.h"
#include "ui/command_ids.h"

using namespace tessary;
using namespace tessary::test;

namespace {

constexpr QRgb kBackground = qRgb(192, 192, 192);

// Two unit squares side by side, facing the default view: red on the left and green on the
// right as face colours; as vertex colours, red at the left edge and green from the middle on,
// so the left square blends from one to the other.
constexpr const char* kFaceColours =
    "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 2\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
    "property uchar blue\nend_header\n"
    "-1 -0.5 0\n0 -0.5 0\n1 -0.5 0\n1 0.5 0\n0 0.5 0\n-1 0.5 0\n"
    "4 0 1 4 5 255 0 0\n4 1 2 3 4 0 255 0\n";
constexpr const char* kVertexColours =
    "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\n"
    "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
    "-1 -0.5 0 255 0 0\n0 -0.5 0 0 255 0\n1 -0.5 0 0 255 0\n1 0.5 0 0 255 0\n0 0.5 0 0 255 0\n"
    "-1 0.5 0 255 0 0\n4 0 1 4 5\n4 1 2 3 4\n";

// The drawn pixels of the middle row, from the first that is not background to the last.
std::vector<QRgb> drawnRow(const QImage& image) {
    std::vector<QRgb> row;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (p != kBackground) {
            row.push_back(p);
        } else if (!row.empty()) {
            break;
        }
    }
    return row;
}

}  // namespace

class MeshColorsWindowTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void coloursShowWhereTheFileHasThem_data() {
        QTest::addColumn<bool>("perVertex");
        QTest::newRow("face colours") << false;
        QTest::newRow("vertex colours") << true;
    }

    void coloursShowWhereTheFileHasThem() {
        QFETCH(bool, perVertex);
        auto app = startApp(fixtures->write("squares.ply", perVertex ? kVertexColours : kFaceColours));
        QVERIFY(app);
        CMainFrame& frame = app->frame();
        frame.updateCommandStates();
        QAction* colors = frame.action(ID_VIEW_COLORS);
        QVERIFY(colors->isEnabled());
        QVERIFY(colors->isChecked());

        const std::vector<QRgb> row = drawnRow(picture(*app));
        QVERIFY(row.size() > 40);
        const std::size_t n = row.size();
        // Just past the outline the wireframe draws round the left square.
        const QRgb leftEdge = row[2];
        const QRgb leftMiddle = row[n / 4];
        const QRgb right = row[3 * n / 4];
        QCOMPARE_GT(qRed(leftEdge), qGreen(leftEdge) + 50);
        QCOMPARE_GT(qGreen(right), qRed(right) + 50);
        if (perVertex) {
            QCOMPARE_LT(qRed(leftMiddle), qRed(leftEdge) - 15);
            QCOMPARE_GT(qGreen(leftMiddle), qGreen(leftEdge) + 15);
        } else {
            QCOMPARE(leftMiddle, leftEdge);
        }

        // Off: both squares in the outside material, blue; on again: the colours as before.
        QVERIFY(frame.runCommand(ID_VIEW_COLORS));
        frame.updateCommandStates();
        QVERIFY(!colors->isChecked());
        const std::vector<QRgb> plain = drawnRow(picture(*app));
        QCOMPARE(plain.size(), n);
        QCOMPARE(plain[2], plain[3 * n / 4]);
        QCOMPARE_GT(qBlue(plain[2]), qRed(plain[2]) + 50);
        QVERIFY(frame.runCommand(ID_VIEW_COLORS));
        QCOMPARE(drawnRow(picture(*app)), row);
    }
};

TESSARY_WINDOW_TEST_MAIN(MeshColorsWindowTest)

#include "mesh_colors_window_test.moc"
