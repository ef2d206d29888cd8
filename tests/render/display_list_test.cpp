// The display list and the frame as a whole, in a bare GL context with no window, as an
// offscreen renderer would use them: the lazy rebuild rules, each way of grouping faces,
// and what each display flag puts on the screen.
#include <GL/gl.h>

#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <vector>

#include "mesh/mesh_builder.h"
#include "offscreen_gl_target.h"
#include "render/camera_gl.h"
#include "render/model_display_list.h"
#include "render/scene_renderer.h"
#include "scene/camera.h"
#include "scene/model.h"

using namespace tessary;

namespace {

constexpr int kSize = 64;
constexpr QRgb kBackground = qRgb(192, 192, 192);

void build(Model& model, const std::vector<float>& xyz, const std::vector<std::vector<int>>& faces, MeshKind kind) {
    std::vector<int> counts;
    std::vector<const int*> corners;
    for (const auto& f : faces) {
        counts.push_back(static_cast<int>(f.size()));
        corners.push_back(f.data());
    }
    MeshFlags flags = MeshFlags::None;
    QVERIFY(buildMeshFromPolygons(static_cast<int>(xyz.size() / 3), xyz.data(), static_cast<int>(faces.size()),
                                  counts.data(), corners.data(), 3, model.mesh, flags));
    model.mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
    model.meshKind = kind;
    model.meshChanged();
}

// Faces in the plane z = 0 around the origin, seen from (0, 0, 3).
void buildSquareOfQuadAndTriangle(Model& model) {
    // A quad on the left, a triangle on the right that covers the centre.
    build(model, {-1, -1, 0, -0.2f, -1, 0, -0.2f, 1, 0, -1, 1, 0, -0.3f, -1, 0, 1, 0, 0, -0.3f, 1, 0},
          {{0, 1, 2, 3}, {4, 5, 6}}, MeshKind::Quads);
}

void buildPentagon(Model& model) {
    build(model, {1, 0, 0, 0.309f, 0.951f, 0, -0.809f, 0.588f, 0, -0.809f, -0.588f, 0, 0.309f, -0.951f, 0},
          {{0, 1, 2, 3, 4}}, MeshKind::Polygons);
}

void buildTriangle(Model& model, MeshKind kind) {
    build(model, {-1, -1, 0, 1, -1, 0, 0, 1, 0}, {{0, 1, 2}}, kind);
}

int countPixels(const QImage& image, const std::function<bool(QRgb)>& test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += test(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// A grid of 2 * n * n triangles in the square -1..1 of the plane z = 0.
void buildGrid(Model& model, int n) {
    std::vector<float> xyz;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            xyz.insert(xyz.end(), {-1.0f + 2.0f * i / n, -1.0f + 2.0f * j / n, 0.0f});
        }
    }
    std::vector<std::vector<int>> faces;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            faces.push_back({a, a + 1, a + n + 2});
            faces.push_back({a, a + n + 2, a + n + 1});
        }
    }
    build(model, xyz, faces, MeshKind::Triangles);
}

// Keeps every fraction it is told.
class RecordedProgress final : public Progress {
public:
    ~RecordedProgress() = default;
    std::vector<double> fractions;

protected:
    void onProgress(double fraction) override { fractions.push_back(fraction); }
};

}  // namespace

class DisplayListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unchangedFlagKeepsTheCompiledList();
    void hiddenWireframeColourLeavesListCurrentAndShowsLater();
    void emptyMeshNeedsNoList();
    void whatIsDrawn_data();
    void whatIsDrawn();
    void pointsShowTheVertices();
    void listLeavesStateAsItFoundIt();
    void compilingReportsEveryPassUpToTheWhole();
    void aDroppedListCanBeTakenBack();

private:
    QImage render(Model& model);

    test::OffscreenGlTarget gl_;
};

void DisplayListTest::initTestCase() {
    QVERIFY(gl_.open(kSize));
}

void DisplayListTest::cleanupTestCase() {
    gl_.close();
}

QImage DisplayListTest::render(Model& model) {
    Camera camera;
    camera.from = Vector3(0, 0, 3);
    camera.nearPlane = 0.1;
    camera.farPlane = 10;
    SceneParameters scene;
    scene.model = &model;
    scene.hasMesh = true;
    scene.camera = &camera;
    scene.width = kSize;
    scene.height = kSize;
    renderScene(scene);
    return gl_.picture();
}

void DisplayListTest::unchangedFlagKeepsTheCompiledList() {
    Model model;
    buildTriangle(model, MeshKind::Triangles);
    QVERIFY(!model.listCurrent);
    const unsigned list = displayListOf(model);
    QVERIFY(list != 0);
    QVERIFY(glIsList(list));
    model.setFlag(ShowFaces, true);  // already set
    QVERIFY(model.listCurrent);
    QCOMPARE(displayListOf(model), list);
    model.setFlag(ShowFaces, false);
    QVERIFY(!model.listCurrent);
    QVERIFY(displayListOf(model) != 0);
    QVERIFY(model.listCurrent);
}

void DisplayListTest::hiddenWireframeColourLeavesListCurrentAndShowsLater() {
    Model model;
    buildTriangle(model, MeshKind::Triangles);
    model.setFlag(ShowFaces, false);
    render(model);
    QVERIFY(!model.setWireColor(0x0000FF));  // red, while the wireframe is hidden
    QVERIFY(model.listCurrent);
    model.setFlag(ShowWireframe, true);
    const QImage image = render(model);
    const int red = countPixels(image, [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 40 && qBlue(p) < 40; });
    QVERIFY(red > 0);
    QCOMPARE(countPixels(image, [](QRgb p) { return p != kBackground; }), red);
}

void DisplayListTest::emptyMeshNeedsNoList() {
    Model model;
    model.meshChanged();
    QVERIFY(model.listCurrent);
    QCOMPARE(displayListOf(model), 0u);
    buildTriangle(model, MeshKind::Triangles);
    QVERIFY(displayListOf(model) != 0);
    model.clear();
    QVERIFY(model.listCurrent);
    QCOMPARE(model.displayList, 0u);
}

void DisplayListTest::whatIsDrawn_data() {
    QTest::addColumn<int>("shape");  // 0 triangle, 1 quad and triangle in a quad mesh, 2 pentagon
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("faces");
    QTest::addColumn<bool>("wireframe");
    QTest::addColumn<bool>("centreLit");  // blue face at the centre
    QTest::addColumn<bool>("anything");   // anything but background at all
    QTest::newRow("triangle") << 0 << int(MeshKind::Triangles) << true << false << true << true;
    QTest::newRow("triangle of a quad mesh") << 1 << int(MeshKind::Quads) << true << true << true << true;
    QTest::newRow("pentagon") << 2 << int(MeshKind::Polygons) << true << true << true << true;
    QTest::newRow("kind none draws no geometry") << 0 << int(MeshKind::None) << true << true << false << false;
    QTest::newRow("faces and wireframe off") << 2 << int(MeshKind::Polygons) << false << false << false << false;
    QTest::newRow("wireframe only") << 2 << int(MeshKind::Polygons) << false << true << false << true;
}

void DisplayListTest::whatIsDrawn() {
    QFETCH(int, shape);
    QFETCH(int, kind);
    QFETCH(bool, faces);
    QFETCH(bool, wireframe);
    QFETCH(bool, centreLit);
    QFETCH(bool, anything);
    Model model;
    if (shape == 0) {
        buildTriangle(model, static_cast<MeshKind>(kind));
    } else if (shape == 1) {
        buildSquareOfQuadAndTriangle(model);
    } else {
        buildPentagon(model);
    }
    model.setFlag(ShowFaces, faces);
    model.setFlag(ShowWireframe, wireframe);
    const QImage image = render(model);
    const QRgb centre = image.pixel(kSize / 2, kSize / 2);
    QCOMPARE(qBlue(centre) > 200 && qRed(centre) < qBlue(centre), centreLit);
    QCOMPARE(countPixels(image, [](QRgb p) { return p != kBackground; }) > 0, anything);
    if (shape == 1 && faces) {
        // The quad's upper left half, which only its fourth corner reaches, is drawn too.
        const QRgb quad = image.pixel(11, 16);
        QVERIFY2(qBlue(quad) > 100 && qRed(quad) < qBlue(quad), qPrintable(QString::number(quad, 16)));
    }
}

void DisplayListTest::pointsShowTheVertices() {
    // Each vertex is a point of 2 by 2 pixels in the wireframe colour, unlit, over any face.
    constexpr int kPointPixels = 3 * 4;
    auto isRed = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 40 && qBlue(p) < 40; };
    auto notBackground = [](QRgb p) { return p != kBackground; };
    {
        // No faces: the points show whatever the face and wireframe flags say.
        Model model;
        build(model, {-1, -1, 0, 1, -1, 0, 0, 1, 0}, {}, MeshKind::Triangles);
        model.setWireColor(0x0000FF);
        for (bool faces : {true, false}) {
            model.setFlag(ShowFaces, faces);
            const QImage image = render(model);
            QCOMPARE(countPixels(image, isRed), kPointPixels);
            QCOMPARE(countPixels(image, notBackground), kPointPixels);
        }
    }
    Model model;
    buildTriangle(model, MeshKind::Triangles);
    model.setWireColor(0x0000FF);
    QCOMPARE(countPixels(render(model), isRed), 0);
    model.setFlag(ShowPoints, true);
    QVERIFY(!model.listCurrent);
    const QImage image = render(model);
    QCOMPARE(countPixels(image, isRed), kPointPixels);
    const QRgb centre = image.pixel(kSize / 2, kSize / 2);
    QVERIFY(qBlue(centre) > 200 && qRed(centre) < qBlue(centre));
}

void DisplayListTest::listLeavesStateAsItFoundIt() {
    Model model;
    buildPentagon(model);
    model.setFlag(ShowPoints, true);
    model.setFlag(ShowWireframe, true);
    model.setFlag(FlatShading, false);
    render(model);
    GLint shade = 0;
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    QCOMPARE(shade, GLint(GL_FLAT));
    QCOMPARE(modes[0], GLint(GL_FILL));
    QVERIFY(glIsEnabled(GL_LIGHTING));
    QVERIFY(!glIsEnabled(GL_POLYGON_OFFSET_FILL));
    QVERIFY(!glIsEnabled(GL_CULL_FACE));
    GLfloat pointSize = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    QCOMPARE(pointSize, 1.0f);
}

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    DisplayListTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "display_list_test.moc"

// Points, wireframe and faces are each a pass over the mesh: the bar moves through all three,
// never back, and ends full; and the list draws what a list compiled without a listener draws.
void DisplayListTest::compilingReportsEveryPassUpToTheWhole() {
    Model model;
    buildGrid(model, 100);  // 20,000 faces: several blocks of primitives in each pass
    model.setFlag(ShowWireframe, true);
    model.setFlag(ShowPoints, true);
    const QImage silent = render(model);
    model.meshChanged();
    RecordedProgress progress;
    displayListOf(model, progress);
    QVERIFY(model.listCurrent);
    QVERIFY(progress.fractions.size() >= 6);
    QVERIFY(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
    QVERIFY(progress.fractions.front() > 0.0);
    QCOMPARE(progress.fractions.back(), 1.0);
    QVERIFY(render(model) == silent);
}

// After a cancelled command the mesh is as it was, so the list it dropped is taken back; a
// list the model no longer has is not.
void DisplayListTest::aDroppedListCanBeTakenBack() {
    Model model;
    buildTriangle(model, MeshKind::Triangles);
    const unsigned list = displayListOf(model);
    model.meshChanged();
    QVERIFY(!model.listCurrent);
    QVERIFY(reinstateDisplayList(model, list));
    QVERIFY(model.listCurrent);
    QCOMPARE(model.displayList, list);
    QVERIFY(model.releasedLists.empty());
    QCOMPARE(displayListOf(model), list);  // not compiled again
    QVERIFY(glIsList(list));

    model.meshChanged();
    displayListOf(model);  // the dropped list is deleted here
    QVERIFY(!reinstateDisplayList(model, list));
    QVERIFY(!reinstateDisplayList(model, 0));
}
