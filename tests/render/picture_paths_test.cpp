// The ways a mesh is drawn: the display list vertex by vertex, and the arrays without a list,
// from buffer objects and from client memory (all an OpenGL 1.1 context has). Drawn in the
// same frame setup, the pictures read back must agree in every pixel, for each way of
// grouping faces, each display flag, and with and without the mesh's own colours.
#include <GL/gl.h>

#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <vector>

#include "mesh/mesh_builder.h"
#include "offscreen_gl_target.h"
#include "render/camera_gl.h"
#include "render/light_gl.h"
#include "render/model_display_list.h"
#include "render/model_picture.h"
#include "render/scene_renderer.h"
#include "render_test_shapes.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/model_arrays.h"

using namespace tessary;
using tessary::test::build;
using tessary::test::Polygons;
using tessary::test::torus;

namespace {

constexpr int kSize = 128;
constexpr PackedColor kBackground = 0xC0C0C0;

// An open, wavy sheet of quads with boundaries all round; its last row's quads are split
// into a triangle pair and one corner is a pentagon, so fixed-corner kinds meet every size.
Polygons wavySheet() {
    Polygons p;
    constexpr int n = 7;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double x = -1.0 + 2.0 * i / (n - 1);
            const double y = -1.0 + 2.0 * j / (n - 1);
            p.xyz.push_back(static_cast<float>(x));
            p.xyz.push_back(static_cast<float>(y));
            p.xyz.push_back(static_cast<float>(0.25 * std::sin(2.5 * x) * std::cos(2.0 * y)));
        }
    }
    auto at = [](int i, int j) { return i * n + j; };
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j + 1 < n; ++j) {
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (i == 0 && j == 0) {
                continue;  // filled by the pentagon below
            }
            if (i == 1 && j == 0) {
                continue;
            }
            if (j == n - 2) {
                p.faces.push_back({a, b, c});
                p.faces.push_back({a, c, d});
            } else {
                p.faces.push_back({a, b, c, d});
            }
        }
    }
    // The two first quads of the first column as one pentagon (its middle corner on the line).
    p.faces.push_back({at(0, 0), at(1, 0), at(2, 0), at(2, 1), at(0, 1)});
    p.faces.push_back({at(0, 1), at(2, 1), at(1, 1)});
    return p;
}

// A closed pentagonal prism: two pentagons and five quads, drawn as polygons.
Polygons prism() {
    Polygons p;
    const double pi = std::acos(-1.0);
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 5; ++i) {
            p.xyz.push_back(static_cast<float>(std::cos(2 * pi * i / 5 + 0.3 * k)));
            p.xyz.push_back(static_cast<float>(std::sin(2 * pi * i / 5 + 0.3 * k)));
            p.xyz.push_back(k == 0 ? -0.6f : 0.7f);
        }
    }
    p.faces.push_back({4, 3, 2, 1, 0});
    p.faces.push_back({5, 6, 7, 8, 9});
    for (int i = 0; i < 5; ++i) {
        const int j = (i + 1) % 5;
        p.faces.push_back({i, j, 5 + j, 5 + i});
    }
    return p;
}

// Colours of their own for the mesh's records (0: none, 1: faces, 2: vertices, 3: both),
// varied enough that neighbours differ in every channel.
void paint(Mesh& mesh, int which) {
    auto colorOf = [](std::size_t i) {
        return Rgba{static_cast<std::uint8_t>(40 + (i * 97) % 200), static_cast<std::uint8_t>(30 + (i * 53) % 210),
                    static_cast<std::uint8_t>(20 + (i * 31) % 220), 255};
    };
    if ((which & 1) != 0) {
        std::vector<Rgba> faces(mesh.faceRecordCount());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            faces[i] = colorOf(i);
        }
        mesh.setFaceColors(std::move(faces));
    }
    if ((which & 2) != 0) {
        std::vector<Rgba> vertices(mesh.vertexRecordCount());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            vertices[i] = colorOf(i + 7);
        }
        mesh.setVertexColors(std::move(vertices));
    }
}

Polygons shape(int which) {
    switch (which) {
        case 0:
            return torus(12, 8, true);
        case 1:
            return torus(10, 6, false);
        case 2:
            return wavySheet();
        case 3:
            return prism();
        case 4:
            return {};  // empty
        default:
            return {{-1, -1, 0, 1, -1, 0, 0, 1, 0.5f}, {}};  // vertices alone
    }
}

}  // namespace

class PicturePathsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void arraysAndTheListGiveTheSamePixels_data();
    void arraysAndTheListGiveTheSamePixels();

private:
    QImage draw(unsigned list);
    QImage draw(const PictureToDraw& picture);
    void setUpFrame();

    test::OffscreenGlTarget gl_;
};

void PicturePathsTest::initTestCase() {
    QVERIFY(gl_.open(kSize));
}

void PicturePathsTest::cleanupTestCase() {
    gl_.close();
}

// The list in a fresh frame, seen from above one side so that the inside of open sheets and
// the sides of closed shapes show, with the light placed.
QImage PicturePathsTest::draw(unsigned list) {
    setUpFrame();
    drawFrameOfList(list);
    return gl_.picture();
}

QImage PicturePathsTest::draw(const PictureToDraw& picture) {
    setUpFrame();
    drawFrameOfPicture(picture);
    return gl_.picture();
}

void PicturePathsTest::setUpFrame() {
    Camera camera;
    camera.from = Vector3(1.2, -1.9, 2.4);
    camera.nearPlane = 0.1;
    camera.farPlane = 10;
    Light light;
    setupStartState(light, kBackground);
    setViewport(camera, 0, 0, kSize, kSize);
    applyCamera(camera);
    uploadLight(light, camera);
}

void PicturePathsTest::arraysAndTheListGiveTheSamePixels_data() {
    QTest::addColumn<int>("shape");  // see shape()
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("colors");  // see paint()
    const int points = ShowPoints;
    const int flat = ShowFaces | FlatShading;
    const int smooth = ShowFaces;
    const int wire = ShowWireframe;
    const int triangles = int(MeshKind::Triangles);
    const int quads = int(MeshKind::Quads);
    const int polygons = int(MeshKind::Polygons);
    QTest::newRow("triangles flat") << 0 << triangles << flat << 0;
    QTest::newRow("triangles smooth") << 0 << triangles << smooth << 0;
    QTest::newRow("triangles flat + wireframe") << 0 << triangles << (flat | wire) << 0;
    QTest::newRow("triangles smooth + wireframe + points") << 0 << triangles << (smooth | wire | points) << 0;
    QTest::newRow("triangles wireframe only") << 0 << triangles << wire << 0;
    QTest::newRow("quads smooth + wireframe") << 1 << quads << (smooth | wire) << 0;
    QTest::newRow("quad mesh drawn as triangles") << 1 << triangles << (flat | wire) << 0;
    QTest::newRow("boundaries, quads kind, flat + wireframe") << 2 << quads << (flat | wire) << 0;
    QTest::newRow("boundaries, quads kind, smooth") << 2 << quads << smooth << 0;
    QTest::newRow("boundaries, polygons, smooth + points") << 2 << polygons << (smooth | points) << 0;
    QTest::newRow("polygons flat + wireframe") << 3 << polygons << (flat | wire) << 0;
    QTest::newRow("polygons smooth") << 3 << polygons << smooth << 0;
    QTest::newRow("polygons wireframe only") << 3 << polygons << wire << 0;
    QTest::newRow("kind none") << 0 << int(MeshKind::None) << (flat | wire) << 0;
    QTest::newRow("empty mesh") << 4 << triangles << (flat | wire | points) << 0;
    QTest::newRow("vertices alone") << 5 << triangles << flat << 0;
    const int colored = ShowColors;
    QTest::newRow("face colours, triangles flat") << 0 << triangles << (flat | colored) << 1;
    QTest::newRow("vertex colours, triangles flat") << 0 << triangles << (flat | colored) << 2;
    QTest::newRow("vertex colours, triangles smooth + wireframe") << 0 << triangles << (smooth | wire | colored) << 2;
    QTest::newRow("face colours, quads smooth + points") << 1 << quads << (smooth | points | colored) << 1;
    QTest::newRow("vertex colours, quads flat") << 1 << quads << (flat | colored) << 2;
    QTest::newRow("vertex colours, boundaries, quads kind") << 2 << quads << (flat | wire | colored) << 2;
    QTest::newRow("face colours, polygons smooth") << 3 << polygons << (smooth | colored) << 1;
    QTest::newRow("vertex colours, polygons flat") << 3 << polygons << (flat | colored) << 2;
    QTest::newRow("both kinds of colour") << 0 << triangles << (smooth | colored) << 3;
}

void PicturePathsTest::arraysAndTheListGiveTheSamePixels() {
    QFETCH(int, shape);
    QFETCH(int, kind);
    QFETCH(int, flags);
    QFETCH(int, colors);
    Mesh built;
    build(::shape(shape), built);
    paint(built, colors);
    DisplaySettings settings;
    settings.meshKind = static_cast<MeshKind>(kind);
    settings.displayFlags = static_cast<std::uint32_t>(flags);
    settings.wireColor = {0xE0, 0x80, 0x20};
    settings.insideMaterial = Material(kPresetMatteGray);

    const unsigned immediateList = compileImmediateDisplayList(built, settings, noProgress());
    const QImage expected = draw(immediateList);
    glDeleteLists(immediateList, 1);
    if (colors != 0) {
        // The colours show: the same mesh in the materials alone looks otherwise.
        DisplaySettings plain = settings;
        plain.displayFlags &= ~std::uint32_t{ShowColors};
        const unsigned plainList = compileImmediateDisplayList(built, plain, noProgress());
        QVERIFY(draw(plainList) != expected);
        glDeleteLists(plainList, 1);
    }
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));

    // The picture drawn without any list, from buffer objects and from client memory as a
    // context of OpenGL 1.1 has to.
    Model model;
    PictureToDraw picture;
    picture.settings = settings;
    picture.picture.arrays = buildMeshArrays(built, settings.meshKind, settings.displayFlags, noProgress());
    installPicture(model, picture.picture.arrays, DrawPath::Buffers);
    QCOMPARE(model.picture.buffers.positions != 0, !picture.picture.arrays->positions.empty());
    QCOMPARE(model.picture.buffers.colors != 0, colors != 0);
    picture.picture.buffers = model.picture.buffers;
    picture.useBuffers = true;
    const QImage fromBuffers = draw(picture);
    picture.useBuffers = false;
    const QImage fromClientMemory = draw(picture);
    releaseModelGL(model);
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));

    int drawn = 0;
    int differing[2] = {0, 0};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            drawn += expected.pixel(x, y) != QRgb(0xFF000000 | kBackground) ? 1 : 0;
            differing[0] += expected.pixel(x, y) != fromBuffers.pixel(x, y) ? 1 : 0;
            differing[1] += expected.pixel(x, y) != fromClientMemory.pixel(x, y) ? 1 : 0;
        }
    }
    QCOMPARE(differing[0], 0);
    QCOMPARE(differing[1], 0);
    // A comparison of two empty pictures proves nothing where there is something to draw.
    const bool something = built.vertexCount() > 0 && (kind != int(MeshKind::None) || built.faceCount() == 0);
    QCOMPARE(drawn > 0, something);
}

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    PicturePathsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "picture_paths_test.moc"
