// Window figures on a mesh of about a million faces: how long compiling the display list
// takes (vertex by vertex, as the model's list is, and from arrays), and how many frames per second an
// orbit gets, once in a bare GL context (the cost of the frame itself) and once through the
// real window (with the toolkit's composition).
// Run it on an X server, e.g. tests/support/run_under_xvfb.sh build/release/bench/window_bench [FACES]
// [--compile-only] (the last: the compile times alone, for profiling them).
#include <GL/gl.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/tessary_app.h"
#include "bench_support.h"
#include "document/tessary_doc.h"
#include "render/camera_gl.h"
#include "render/model_display_list.h"
#include "render/scene_renderer.h"
#include "scene/camera.h"
#include "scene/model.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using tessary::bench::Stopwatch;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 60;

void fitCamera(Camera& camera, const Mesh& mesh) {
    const Vector3 centre = (mesh.boundsMin + mesh.boundsMax) * 0.5;
    const Vector3 d = mesh.boundsMax - mesh.boundsMin;
    const double s = std::max(d.x, std::max(d.y, d.z));
    camera.at = centre;
    camera.from = centre + Vector3(0, 0, 2 * s);
    camera.up = Vector3(0, 1, 0);
    camera.nearPlane = 0.1;
    camera.farPlane = 10 * s;
}

// The best of three compiles of the model's list: the first one also pays for the
// allocator's fresh pages.
double compileSeconds(Model& model, std::uint32_t flags) {
    model.displayFlags = flags;
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        model.meshChanged();
        Stopwatch watch;
        displayListOf(model);
        glFinish();
        best = std::min(best, watch.seconds());
    }
    return best;
}

// The best of three compiles of the mesh's list drawn from arrays.
double arrayCompileSeconds(const Mesh& mesh, DisplaySettings settings, std::uint32_t flags) {
    settings.displayFlags = flags;
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        Stopwatch watch;
        const unsigned list = compileDisplayList(mesh, settings);
        glFinish();
        best = std::min(best, watch.seconds());
        glDeleteLists(list, 1);
    }
    return best;
}

void bareContext(Model& model, bool compileOnly) {
    QSurfaceFormat format = CTessaryView::surfaceFormat();
    format.setDepthBufferSize(24);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no GL context\n");
        std::exit(1);
    }
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    {
        QOpenGLFramebufferObject target(kWidth, kHeight, QOpenGLFramebufferObject::Depth);
        target.bind();
        std::printf("compile, flat faces + wireframe: %.3f s\n", compileSeconds(model, ShowFaces | ShowWireframe | FlatShading));
        std::printf("compile, smooth faces:           %.3f s\n", compileSeconds(model, ShowFaces));
        std::printf("compile, flat faces:             %.3f s\n", compileSeconds(model, ShowFaces | FlatShading));
        const DisplaySettings settings = displaySettingsOf(model);
        std::printf("mesh from arrays, flat faces + wireframe: %.3f s\n",
                    arrayCompileSeconds(model.mesh, settings, ShowFaces | ShowWireframe | FlatShading));
        std::printf("mesh from arrays, smooth faces:           %.3f s\n",
                    arrayCompileSeconds(model.mesh, settings, ShowFaces));
        std::printf("mesh from arrays, flat faces:             %.3f s\n",
                    arrayCompileSeconds(model.mesh, settings, ShowFaces | FlatShading));
        model.displayFlags = ShowFaces | ShowWireframe | FlatShading;
        model.meshChanged();
        if (compileOnly) {
            return;
        }

        Camera camera;
        fitCamera(camera, model.mesh);
        SceneParameters scene;
        scene.model = &model;
        scene.hasMesh = true;
        scene.camera = &camera;
        scene.width = kWidth;
        scene.height = kHeight;
        renderScene(scene);  // compiles the list
        Stopwatch watch;
        for (int i = 0; i < kFrames; ++i) {
            camera.orbit(0.0, 1.0);
            applyCamera(camera);
            drawFrame(model, true);
        }
        std::printf("orbit, bare context %dx%d, faces + wireframe: %.1f frames/s\n", kWidth, kHeight,
                    kFrames / watch.seconds());
        model.setFlag(ShowWireframe, false);
        drawFrame(model, true);  // compiles the faces-only list
        Stopwatch facesOnly;
        for (int i = 0; i < kFrames; ++i) {
            camera.orbit(0.0, 1.0);
            applyCamera(camera);
            drawFrame(model, true);
        }
        std::printf("orbit, bare context %dx%d, faces only:        %.1f frames/s\n", kWidth, kHeight,
                    kFrames / facesOnly.seconds());
        model.setFlag(ShowWireframe, true);
    }
    // The lists die with this context; the window builds its own.
    model.displayList = 0;
    model.listCurrent = false;
    context.doneCurrent();
}

void markListStale(CTessaryView& view) { view.GetDocument()->m_model.meshChanged(); }

void realWindow(CTessaryApp& app) {
    CMainFrame& frame = app.frame();
    frame.resize(kWidth, kHeight + 60);
    frame.show();
    CTessaryView& view = app.view();
    Stopwatch wait;
    while (!(frame.windowHandle() != nullptr && frame.windowHandle()->isExposed()) && wait.seconds() < 10.0) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (view.makeContextCurrent()) {
        GLint depth = 0;
        GLint red = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_RED_BITS, &red);
        std::printf("window surface: %d bits per colour, %d depth bits\n", red, depth);
    }
    // A frame counts once the toolkit has put it on the screen.
    int swapped = 0;
    QObject::connect(&view, &QOpenGLWidget::frameSwapped, [&swapped] { ++swapped; });
    auto paintOnce = [&] {
        const int before = swapped;
        view.update();
        Stopwatch limit;
        while (swapped == before && limit.seconds() < 30.0) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    view.m_camera.orbit(0.0, 1.0);
    view.applyCamera();
    markListStale(view);
    Stopwatch first;
    paintOnce();
    std::printf("first frame of the window (compiles the list): %.3f s\n", first.seconds());
    Stopwatch watch;
    for (int i = 0; i < kFrames; ++i) {
        view.m_camera.orbit(0.0, 1.0);
        view.applyCamera();
        paintOnce();
    }
    std::printf("orbit, real window %dx%d, faces + wireframe: %.1f frames/s\n", view.m_clientWidth,
                view.m_clientHeight, kFrames / watch.seconds());
}

}  // namespace

int main(int argc, char** argv) {
    QSurfaceFormat::setDefaultFormat(CTessaryView::surfaceFormat());
    QApplication application(argc, argv);
    const long long faces = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const bool compileOnly = argc > 2 && std::string(argv[2]) == "--compile-only";

    CTessaryApp app;
    if (!app.InitInstance({}, false)) {
        return 1;
    }
    CTessaryDoc& doc = app.document();
    const bench::IndexedMesh torus = bench::makeTorus(faces, true);
    Stopwatch build;
    bench::buildFrom(torus, doc.mesh());
    doc.m_model.meshKind = MeshKind::Triangles;
    doc.m_bHasMesh = true;
    std::printf("torus: %d faces, %d vertices, built in %.2f s\n", doc.mesh().faceCount(), doc.mesh().vertexCount(),
                build.seconds());

    bareContext(doc.m_model, compileOnly);
    if (compileOnly) {
        return 0;
    }
    app.view().OnInitialUpdate();
    realWindow(app);
    std::printf("peak memory: %.0f MiB\n", bench::peakMemoryMiB());
    return 0;
}
