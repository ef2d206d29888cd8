// Leaving the triangles that cover no pixel centre out of the faces pass must not change a
// single pixel: the colour and the depth buffers of the draw with them left out are compared
// with the draw of every triangle, for dense meshes seen from far and near, from inside, cut by
// the near plane, at odd sizes and at a device-pixel ratio of 2; and for triangles placed
// on the pixel grid, where a wrong margin or a wrong idea of the pixel centre shows.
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
#include "render/model_picture.h"
#include "render/pixel_centre_cull.h"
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

constexpr PackedColor kBackground = 0xC0C0C0;

// An open tube of radius 1 along z from 0 to 6, wavy along its length: seen from inside, far
// down it its triangles are specks, near the eye they are large.
Polygons tube() {
    Polygons p;
    const double pi = std::acos(-1.0);
    constexpr int around = 90;
    constexpr int along = 240;
    for (int i = 0; i <= along; ++i) {
        for (int j = 0; j < around; ++j) {
            const double z = 6.0 * i / along;
            const double v = 2 * pi * j / around;
            const double r = 1.0 + 0.05 * std::sin(5 * z + 3 * v);
            p.xyz.push_back(static_cast<float>(r * std::cos(v)));
            p.xyz.push_back(static_cast<float>(r * std::sin(v)));
            p.xyz.push_back(static_cast<float>(z));
        }
    }
    auto at = [&](int i, int j) { return i * around + (j % around); };
    for (int i = 0; i < along; ++i) {
        for (int j = 0; j < around; ++j) {
            p.faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            p.faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return p;
}

void paintFaces(Mesh& mesh) {
    std::vector<Rgba> faces(mesh.faceRecordCount());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        faces[i] = Rgba{static_cast<std::uint8_t>(40 + (i * 97) % 200), static_cast<std::uint8_t>(30 + (i * 53) % 210),
                        static_cast<std::uint8_t>(20 + (i * 31) % 220), 255};
    }
    mesh.setFaceColors(std::move(faces));
}

enum Shape { DenseTorus, DenseQuadTorus, OpenTube };
enum View { Far, Near, CutByNearPlane, FromInside };

Camera cameraFor(View view) {
    Camera camera;
    camera.nearPlane = 0.1;
    camera.farPlane = 40;
    camera.up = Vector3(0, 0, 1);
    switch (view) {
        case Far:
            camera.from = Vector3(1.8, -4.0, 2.9);
            break;
        case Near:
            camera.from = Vector3(0.9, -1.6, 1.1);
            break;
        case CutByNearPlane:
            // The near plane passes through the tube of the torus in front of the eye.
            camera.from = Vector3(1.35, -0.35, 0.15);
            camera.nearPlane = 0.5;
            break;
        case FromInside:
            camera.from = Vector3(0.2, 0.3, -0.5);
            camera.at = Vector3(0.0, 0.0, 6.0);
            camera.up = Vector3(0, 1, 0);
            break;
    }
    return camera;
}

struct Drawn {
    QImage colours;
    std::vector<GLuint> depths;
};

int countDrawn(const QImage& image) {
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            drawn += image.pixel(x, y) != QRgb(0xFF000000 | kBackground) ? 1 : 0;
        }
    }
    return drawn;
}

int countDiffering(const Drawn& a, const Drawn& b) {
    int differing = 0;
    for (int y = 0; y < a.colours.height(); ++y) {
        for (int x = 0; x < a.colours.width(); ++x) {
            differing += a.colours.pixel(x, y) != b.colours.pixel(x, y) ? 1 : 0;
        }
    }
    for (std::size_t i = 0; i < a.depths.size(); ++i) {
        differing += a.depths[i] != b.depths[i] ? 1 : 0;
    }
    return differing;
}

// Triangles given in window coordinates (x and y in pixels from the lower left corner).
using WindowTriangles = std::vector<std::array<float, 6>>;

}  // namespace

class SmallTrianglesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void denseMeshesLookTheSame_data();
    void denseMeshesLookTheSame();
    void trianglesOnThePixelGrid_data();
    void trianglesOnThePixelGrid();
    void contextsThatMaySampleElsewhereLeaveNothingOut();

private:
    Drawn draw(const PictureToDraw& picture, SmallTriangles smallTriangles, float ratio);

    test::OffscreenGlTarget gl_;
};

void SmallTrianglesTest::initTestCase() {
    QVERIFY(gl_.open(64));
}

void SmallTrianglesTest::cleanupTestCase() {
    gl_.close();
}

Drawn SmallTrianglesTest::draw(const PictureToDraw& picture, SmallTriangles smallTriangles, float ratio) {
    drawFrameOfPicture(picture, ratio, smallTriangles);
    return {gl_.picture(), gl_.depths()};
}

void SmallTrianglesTest::denseMeshesLookTheSame_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("faceColours");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("ratio");
    // The share of the triangles that must be left out, so that a pass that leaves out too
    // little, or nothing, shows too.
    QTest::addColumn<double>("leftOutAtLeast");
    const int flat = ShowFaces | FlatShading;
    const int smooth = ShowFaces;
    const int lines = ShowWireframe | ShowPoints;
    QTest::newRow("torus far, flat") << int(DenseTorus) << int(Far) << flat << false << 97 << 61 << 1 << 0.85;
    QTest::newRow("torus far, smooth") << int(DenseTorus) << int(Far) << smooth << false << 61 << 97 << 1 << 0.8;
    QTest::newRow("torus near, flat") << int(DenseTorus) << int(Near) << flat << false << 97 << 61 << 1 << 0.6;
    QTest::newRow("torus near, smooth") << int(DenseTorus) << int(Near) << smooth << false << 64 << 64 << 1 << 0.6;
    QTest::newRow("quad torus far, smooth")
        << int(DenseQuadTorus) << int(Far) << smooth << false << 97 << 61 << 1 << 0.85;
    QTest::newRow("torus cut by the near plane")
        << int(DenseTorus) << int(CutByNearPlane) << smooth << false << 97 << 61 << 1 << 0.4;
    QTest::newRow("inside an open tube, flat")
        << int(OpenTube) << int(FromInside) << flat << false << 97 << 61 << 1 << 0.5;
    QTest::newRow("inside an open tube, smooth")
        << int(OpenTube) << int(FromInside) << smooth << false << 33 << 129 << 1 << 0.3;
    QTest::newRow("face colours, a vertex per corner")
        << int(DenseTorus) << int(Far) << flat << true << 97 << 61 << 1 << 0.85;
    QTest::newRow("ratio 2, under lines and points")
        << int(DenseTorus) << int(Far) << (flat | lines) << false << 97 << 61 << 2 << 0.7;
    QTest::newRow("ratio 2, smooth") << int(OpenTube) << int(FromInside) << smooth << false << 61 << 33 << 2 << 0.5;
}

void SmallTrianglesTest::denseMeshesLookTheSame() {
    QFETCH(int, shape);
    QFETCH(int, view);
    QFETCH(int, flags);
    QFETCH(bool, faceColours);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, ratio);
    QFETCH(double, leftOutAtLeast);
    Mesh built;
    build(shape == OpenTube ? tube() : torus(240, 100, shape == DenseTorus), built);
    if (faceColours) {
        paintFaces(built);
    }
    PictureToDraw picture;
    picture.settings.meshKind = shape == DenseQuadTorus ? MeshKind::Quads : MeshKind::Triangles;
    picture.settings.displayFlags = static_cast<std::uint32_t>(flags) | (faceColours ? ShowColors : 0U);
    picture.settings.wireColor = {0xE0, 0x80, 0x20};
    picture.settings.insideMaterial = Material(kPresetMatteGray);
    picture.picture.arrays =
        buildMeshArrays(built, picture.settings.meshKind, picture.settings.displayFlags, noProgress());
    QCOMPARE(picture.picture.arrays->triangles.empty(), faceColours);

    QVERIFY(gl_.resize(width * ratio, height * ratio));
    Camera camera = cameraFor(static_cast<View>(view));
    Light light;
    setupStartState(light, kBackground);
    setViewport(camera, 0, 0, width * ratio, height * ratio);
    applyCamera(camera);
    uploadLight(light, camera);

    const Drawn every = draw(picture, SmallTriangles::Drawn, static_cast<float>(ratio));
    const Drawn culled = draw(picture, SmallTriangles::LeftOut, static_cast<float>(ratio));
    // The triangles left are read from client memory beside vertices in buffer objects too.
    Model model;
    installPicture(model, picture.picture.arrays, DrawPath::Buffers);
    picture.picture.buffers = model.picture.buffers;
    QVERIFY(picture.picture.buffers.positions != 0);
    picture.useBuffers = true;
    const Drawn culledFromBuffers = draw(picture, SmallTriangles::LeftOut, static_cast<float>(ratio));
    releaseModelGL(model);
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    QVERIFY(countDrawn(every.colours) > width * height / 20);
    QCOMPARE(countDiffering(every, culled), 0);
    QCOMPARE(countDiffering(every, culledFromBuffers), 0);

    WindowMapping mapping;
    QVERIFY(pixelCentreRuleHolds(mapping));
    const MeshArrays& arrays = *picture.picture.arrays;
    const std::size_t triangles = arrays.triangles.empty() ? arrays.faceCount : arrays.triangles.size() / 3;
    std::vector<std::uint32_t> kept;
    keepTrianglesCoveringPixelCentres(arrays.positions.data(), arrays.vertexCount(),
                                      arrays.triangles.empty() ? nullptr : arrays.triangles.data(), triangles, mapping,
                                      kept);
    const double leftOut = 1.0 - static_cast<double>(kept.size() / 3) / static_cast<double>(triangles);
    QVERIFY2(leftOut >= leftOutAtLeast, qPrintable(QString("left out %1 of the triangles").arg(leftOut)));
}

// Window coordinates straight from the model's: one unit a pixel, the origin at the lower left.
void SmallTrianglesTest::trianglesOnThePixelGrid_data() {
    QTest::addColumn<WindowTriangles>("triangles");
    QTest::addColumn<int>("pixels");             // what the draw of every triangle covers
    QTest::addColumn<bool>("leftOut");           // whether the test must leave every triangle out
    constexpr float below = 7.5f - 1.0f / 1024;  // snapped by the rasterizer onto the row's centres
    const auto rectangle = [](float x0, float y0, float x1, float y1) {
        return WindowTriangles{{x0, y0, x1, y0, x1, y1}, {x0, y0, x1, y1, x0, y1}};
    };
    QTest::newRow("a speck around one centre")
        << WindowTriangles{{10.4f, 10.4f, 10.62f, 10.45f, 10.5f, 10.63f}} << 1 << false;
    QTest::newRow("a speck between centres")
        << WindowTriangles{{10.6f, 10.6f, 10.9f, 10.6f, 10.7f, 10.9f}} << 0 << true;
    QTest::newRow("a sliver along a row") << rectangle(4.2f, 7.49f, 20.8f, 7.51f) << 17 << false;
    QTest::newRow("a sliver along a column") << rectangle(7.49f, 4.2f, 7.51f, 20.8f) << 17 << false;
    // Snapped onto the centres, an edge covers them or not by the rasterizer's tie rule: here
    // the lower edge does, so a box not grown by a margin loses the row.
    QTest::newRow("ending just below a row") << rectangle(4.2f, 7.2f, 20.8f, below) << 0 << false;
    QTest::newRow("starting just above a row") << rectangle(4.2f, 15.0f - below, 20.8f, 7.8f) << 17 << false;
    QTest::newRow("a sliver through two centres")
        << WindowTriangles{{20.3f, 20.3f, 21.7f, 21.8f, 21.8f, 21.7f}} << 2 << false;
    QTest::newRow("a sliver between four centres")
        << WindowTriangles{{20.3f, 21.9f, 21.9f, 20.3f, 21.9f, 20.35f}} << 0 << true;
}

void SmallTrianglesTest::trianglesOnThePixelGrid() {
    QFETCH(WindowTriangles, triangles);
    QFETCH(int, pixels);
    QFETCH(bool, leftOut);
    constexpr int kSide = 32;
    Polygons p;
    for (const auto& t : triangles) {
        const int first = static_cast<int>(p.xyz.size() / 3);
        for (int corner = 0; corner < 3; ++corner) {
            p.xyz.insert(p.xyz.end(), {t[2 * corner], t[2 * corner + 1], 0.0f});
        }
        p.faces.push_back({first, first + 1, first + 2});
    }
    Mesh built;
    build(p, built);
    PictureToDraw picture;
    picture.settings.meshKind = MeshKind::Triangles;
    picture.settings.displayFlags = ShowFaces | FlatShading;
    picture.picture.arrays = buildMeshArrays(built, MeshKind::Triangles, picture.settings.displayFlags, noProgress());

    QVERIFY(gl_.resize(kSide, kSide));
    Light light;
    setupStartState(light, kBackground);
    glViewport(0, 0, kSide, kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSide, 0, kSide, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const Drawn every = draw(picture, SmallTriangles::Drawn, 1.0f);
    const Drawn culled = draw(picture, SmallTriangles::LeftOut, 1.0f);
    QCOMPARE(countDrawn(every.colours), pixels);
    QCOMPARE(countDiffering(every, culled), 0);

    WindowMapping mapping;
    QVERIFY(pixelCentreRuleHolds(mapping));
    const MeshArrays& arrays = *picture.picture.arrays;
    std::vector<std::uint32_t> kept;
    keepTrianglesCoveringPixelCentres(arrays.positions.data(), arrays.vertexCount(),
                                      arrays.triangles.empty() ? nullptr : arrays.triangles.data(), arrays.faceCount,
                                      mapping, kept);
    QCOMPARE(kept.empty(), leftOut);
}

// Lines in place of filled faces, or smoothed edges, make fragments away from the centres.
void SmallTrianglesTest::contextsThatMaySampleElsewhereLeaveNothingOut() {
    WindowMapping mapping;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    QVERIFY(pixelCentreRuleHolds(mapping));
    glPolygonMode(GL_BACK, GL_LINE);
    QVERIFY(!pixelCentreRuleHolds(mapping));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_SMOOTH);
    QVERIFY(!pixelCentreRuleHolds(mapping));
    glDisable(GL_POLYGON_SMOOTH);
    QVERIFY(pixelCentreRuleHolds(mapping));
}

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    SmallTrianglesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "small_triangles_test.moc"
