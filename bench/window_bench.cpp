// Window figures for big meshes, in the real window (the toolkit's composition included):
// how long the first picture of a new mesh takes (the Drawing step as the window runs it, and
// the display list compiled vertex by vertex, as the window drew before), and how many frames
// per second an orbit gets at rest, in full (beside the same with every triangle drawn, those
// that cover no pixel centre too), and dragged, from the stand-in; then how long the stand-in
// takes to build and the full picture to come back after the button's release.
// Run it on an X server, e.g. tests/support/run_under_xvfb.sh build/release/bench/window_bench
// [FACES...] [--stand-in=FACES] [--loop] [--cull-every-draw] (1,000,000 and 4,000,000 faces
// when none are given, each mesh in turn in one window; the stand-in's budget as the window
// has it unless given; --loop adds, for meshes of up to 2,000,000 faces, a Loop step from the
// menu beside the same step of the document alone: a larger one would outgrow the memory of a
// shared machine; --cull-every-draw leaves the triangles that cover no pixel centre out of
// every draw, however few it has, to find the size from which that pays).
//
// window_bench --open=FILE [--loop] opens FILE as the program does when started with it, and
// times its first full picture from the start of the process: the kernel's record of when the
// process began, so loading the program and the toolkit count too. The picture counts once a
// frame drawn from the new mesh's picture has been put on the screen. The shares are timed
// after, each alone: the file read again (from the page cache by then), the arrays filled, the
// buffers filled, a frame. Then the same figures as for a generated mesh.
#include <GL/gl.h>

#include <unistd.h>
#include <QApplication>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/startup_read.h"
#include "app/tessary_app.h"
#include "bench_support.h"
#include "document/tessary_doc.h"
#include "render/model_picture.h"
#include "scene/model.h"
#include "scene/model_arrays.h"
#include "subdivision/subdivision_scheme.h"
#include "ui/command_ids.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using tessary::bench::Stopwatch;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 30;
constexpr long long kLargestLoopFaces = 2000000;

// What the frames at rest leave out: --cull-every-draw tests every draw for the triangles that
// cover no pixel centre, whatever its size, to find where the test starts to pay.
SmallTriangles smallTriangles = SmallTriangles::LeftOutOfLargeDraws;

// Seconds since the kernel started this process (to its clock's tick).
double secondsSinceProcessStart() {
    std::string line;
    if (FILE* stat = std::fopen("/proc/self/stat", "r")) {
        char buffer[1024] = {};
        line.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, stat));
        std::fclose(stat);
    }
    // The fields after the command's name, which ends at the last ')': the start time is the 20th.
    std::size_t at = line.rfind(')');
    if (at == std::string::npos) {
        return 0.0;
    }
    at += 2;
    for (int field = 3; field < 22 && at != std::string::npos; ++field) {
        at = line.find(' ', at) + 1;
    }
    const double started = std::atof(line.c_str() + at) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
}

struct Figures {
    long long faces = 0;
    double firstPicture = 0;      // the Drawing step and the first frame on screen
    double firstPictureList = 0;  // the display list compiled, and its first frame
    double orbitList = 0;         // at rest, from the display list
    double orbitFull = 0;
    double orbitEveryTriangle = 0;  // at rest, the triangles that cover no pixel centre drawn too
    double orbitFullWire = 0;
    double orbitStandIn = 0;
    double orbitStandInWire = 0;
    double standInBuilt = 0;  // after the first picture
    double backAfterRelease = 0;
    unsigned long long standInFaces = 0;  // the budget, once the drags have measured it
    double loopWindow = 0;                // a Loop step from the menu until its picture is on screen
    double loopDocument = 0;              // the same step of the document alone, as the command line runs it
    // Opening a file: from the start of the process, then the shares, each timed alone.
    double fromStart = 0;
    double beforeMain = 0;
    double read = 0;
    double arrays = 0;
    double upload = 0;
    double frame = 0;
};

class Window {
public:
    explicit Window(CTessaryApp& app) : app_(app), view_(app.view()) {
        QObject::connect(&view_, &QOpenGLWidget::frameSwapped, [this] { ++swapped_; });
    }

    // Asks for a frame and waits until the toolkit has put it on the screen.
    void paintOnce() {
        const int before = swapped_;
        view_.update();
        Stopwatch limit;
        while (swapped_ == before && limit.seconds() < 60.0) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // The mesh's picture made stale and drawn again, as after an open or a command.
    double firstPicture(DrawPath path) {
        view_.setDrawPath(path);
        paintOnce();  // the old picture made afresh for this path
        app_.document().m_model.meshChanged();
        Stopwatch watch;
        view_.compileDisplayListWithProgress();
        paintOnce();
        return watch.seconds();
    }

    double orbitAtRest() {
        Stopwatch watch;
        for (int i = 0; i < kFrames; ++i) {
            view_.m_camera.orbit(0.0, 1.0);
            view_.applyCamera();
            paintOnce();
        }
        return kFrames / watch.seconds();
    }

    // A drag as the user makes it: every move turns the camera and draws a frame.
    double orbitDragged() {
        const QPoint centre(view_.width() / 2, view_.height() / 2);
        send(QEvent::MouseButtonPress, centre);
        Stopwatch watch;
        for (int i = 1; i <= kFrames; ++i) {
            send(QEvent::MouseMove, centre + QPoint(i, 0));
            paintOnce();
        }
        return kFrames / watch.seconds();
    }

    double release() {
        const QPoint at(view_.width() / 2 + kFrames, view_.height() / 2);
        Stopwatch watch;
        send(QEvent::MouseButtonRelease, at);
        paintOnce();
        return watch.seconds();
    }

    // Until a frame drawn from the model's current full picture has been put on the screen.
    double waitForFullPicture(CTessaryDoc& doc) {
        Stopwatch limit;
        int seen = swapped_;
        auto isCurrent = [&] {
            return doc.m_bHasMesh && !view_.isFrozen() && doc.m_model.listCurrent &&
                   (doc.m_model.picture || doc.m_model.displayList != 0);
        };
        bool current = isCurrent();
        while (limit.seconds() < 300.0) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (swapped_ != seen && current) {
                break;
            }
            seen = swapped_;
            // Checked between swaps: the next one shows what is current now.
            current = isCurrent();
        }
        return limit.seconds();
    }

    double waitForStandIn() {
        Stopwatch watch;
        while (!view_.hasStandIn() && watch.seconds() < 60.0) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return watch.seconds();
    }

    void setWireframe(bool on) {
        app_.document().m_model.setFlag(ShowWireframe, on);
        view_.compileDisplayListWithProgress();
        paintOnce();
    }

private:
    void send(QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), view_.mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view_, &event);
    }

    CTessaryApp& app_;
    CTessaryView& view_;
    int swapped_ = 0;
};

// Through the menu's command, as a click runs it.
void measureLoop(CTessaryApp& app, Window& window, Figures& f) {
    CMainFrame& frame = app.frame();
    Stopwatch inWindow;
    frame.runCommand(ID_SUBDIVIDE_LOOP);
    window.paintOnce();
    f.loopWindow = inWindow.seconds();
    frame.runCommand(ID_EDIT_UNDO);
    window.paintOnce();
    Stopwatch alone;
    app.document().subdivide(SubdivisionScheme::Loop);
    f.loopDocument = alone.seconds();
    frame.runCommand(ID_EDIT_UNDO);
    window.paintOnce();
}

void measureMesh(CTessaryApp& app, Window& window, bool loop, Figures& f) {
    CTessaryDoc& doc = app.document();
    f.faces = doc.mesh().faceCount();
    f.firstPictureList = window.firstPicture(DrawPath::DisplayList);
    f.orbitList = window.orbitAtRest();
    f.firstPicture = window.firstPicture(DrawPath::Automatic);
    f.standInBuilt = window.waitForStandIn();
    f.orbitFull = window.orbitAtRest();
    app.view().setSmallTriangles(SmallTriangles::Drawn);
    f.orbitEveryTriangle = window.orbitAtRest();
    app.view().setSmallTriangles(smallTriangles);
    f.orbitStandIn = window.orbitDragged();
    f.backAfterRelease = window.release();
    window.setWireframe(true);
    window.waitForStandIn();
    f.orbitFullWire = window.orbitAtRest();
    f.orbitStandInWire = window.orbitDragged();
    window.release();
    window.setWireframe(false);
    f.standInFaces = app.view().standInFaces();
    if (loop && f.faces <= kLargestLoopFaces) {
        measureLoop(app, window, f);
    }
}

Figures measure(CTessaryApp& app, Window& window, long long faces, bool loop) {
    CTessaryDoc& doc = app.document();
    Figures f;
    {
        const bench::IndexedMesh torus = bench::makeTorus(faces, true);
        bench::buildFrom(torus, doc.mesh());
    }
    doc.m_model.meshKind = MeshKind::Triangles;
    doc.m_bHasMesh = true;
    doc.m_bRegular = true;  // a closed torus, as the document's open would find it
    doc.m_bClosed = true;
    doc.m_model.displayFlags = ShowFaces | FlatShading;
    app.view().OnUpdate();
    std::printf("torus: %d faces, %d vertices\n", doc.mesh().faceCount(), doc.mesh().vertexCount());
    measureMesh(app, window, loop, f);
    return f;
}

// The shares of an open's first picture, each timed alone once the window has shown it.
void measureShares(CTessaryApp& app, Window& window, const std::string& path, Figures& f) {
    Stopwatch read;
    const OpenedFile again = CTessaryDoc::readFile(path);
    f.read = read.seconds();
    const Model& model = app.document().m_model;
    Stopwatch arrays;
    std::shared_ptr<const MeshArrays> built =
        buildMeshArrays(model.mesh, model.meshKind, model.displayFlags, noProgress());
    f.arrays = arrays.seconds();
    if (app.view().makeContextCurrent()) {
        Model scratch;
        Stopwatch upload;
        installPicture(scratch, built, DrawPath::Buffers);
        glFinish();
        f.upload = upload.seconds();
        releaseModelGL(scratch);
    }
    // A frame first, so that what the window does once a picture is on the screen (its buffers
    // filled) is not counted in the frame timed.
    window.paintOnce();
    Stopwatch frame;
    window.paintOnce();
    f.frame = frame.seconds();
}

void printTables(const std::vector<Figures>& rows, bool loop) {
    std::printf(
        "\n| faces | first picture | the same, display list | orbit at rest | every triangle drawn | the same, display "
        "list "
        "| at rest + wireframe | drag, stand-in | drag, stand-in + wireframe | stand-in built "
        "| full picture after release | stand-in budget |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Figures& f : rows) {
        std::printf(
            "| %lld | %.2f s | %.2f s | %.1f /s | %.1f /s | %.1f /s | %.1f /s | %.1f /s | %.1f /s | %.2f s | %.2f s "
            "| %llu |\n",
            f.faces, f.firstPicture, f.firstPictureList, f.orbitFull, f.orbitEveryTriangle, f.orbitList,
            f.orbitFullWire, f.orbitStandIn, f.orbitStandInWire, f.standInBuilt, f.backAfterRelease, f.standInFaces);
    }
    if (loop) {
        std::printf(
            "\n| faces | Loop step, window until its picture | the step of the document alone |\n|---|---|---|\n");
        for (const Figures& f : rows) {
            if (f.loopDocument > 0) {
                std::printf("| %lld | %.2f s | %.2f s |\n", f.faces, f.loopWindow, f.loopDocument);
            }
        }
    }
    std::printf("peak memory: %.0f MiB\n", bench::peakMemoryMiB());
}

}  // namespace

int main(int argc, char** argv) {
    const double beforeMain = secondsSinceProcessStart();
    // As the program does: the file starts reading before the toolkit starts.
    std::unique_ptr<StartupRead> startupRead;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--open=", 0) == 0) {
            startupRead = std::make_unique<StartupRead>(QString::fromLocal8Bit(argv[i] + 7));
        }
    }
    QSurfaceFormat::setDefaultFormat(CTessaryView::surfaceFormat());
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::vector<long long> sizes;
    long long standInFaces = 0;
    bool loop = false;
    std::string open;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--loop") {
            loop = true;
        } else if (arg.rfind("--open=", 0) == 0) {
            open = arg.substr(7);
        } else if (arg == "--cull-every-draw") {
            smallTriangles = SmallTriangles::LeftOut;
        } else if (arg.rfind("--stand-in=", 0) == 0) {
            standInFaces = std::atoll(arg.c_str() + 11);
        } else {
            sizes.push_back(std::atoll(argv[i]));
        }
    }
    if (sizes.empty()) {
        sizes = {1000000, 4000000};
    }

    CTessaryApp app;
    if (!open.empty()) {
        // As the program starts with a file: the window shown, then the file opened.
        app.setStartupRead(std::move(startupRead));
        if (!app.InitInstance({QString::fromStdString(open)})) {
            return 1;
        }
        Window window(app);
        Figures f;
        window.waitForFullPicture(app.document());
        f.fromStart = secondsSinceProcessStart();
        f.beforeMain = beforeMain;
        std::printf("%s: %d faces, %d vertices; view %dx%d device pixels\n", open.c_str(),
                    app.document().mesh().faceCount(), app.document().mesh().vertexCount(), app.view().m_clientWidth,
                    app.view().m_clientHeight);
        measureShares(app, window, open, f);
        measureMesh(app, window, loop, f);
        std::printf(
            "\n| faces | first full picture from start | of it before main | read alone | arrays alone "
            "| buffers alone | a frame |\n|---|---|---|---|---|---|---|\n");
        std::printf("| %lld | %.2f s | %.2f s | %.2f s | %.2f s | %.2f s | %.2f s |\n", f.faces, f.fromStart,
                    f.beforeMain, f.read, f.arrays, f.upload, f.frame);
        sizes.clear();
        std::vector<Figures> rows{f};
        printTables(rows, loop);
        return 0;
    }
    if (!app.InitInstance({}, false)) {
        return 1;
    }
    CMainFrame& frame = app.frame();
    frame.resize(kWidth, kHeight + 60);
    frame.show();
    Stopwatch wait;
    while (!(frame.windowHandle() != nullptr && frame.windowHandle()->isExposed()) && wait.seconds() < 10.0) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (standInFaces > 0) {
        app.view().setStandInFaces(static_cast<std::uint64_t>(standInFaces));
    }
    app.view().setSmallTriangles(smallTriangles);
    Window window(app);
    window.paintOnce();
    if (app.view().makeContextCurrent()) {
        std::printf("GL renderer: %s, %s; buffer objects: %s\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)), contextHasBuffers() ? "yes" : "no");
    }
    std::printf("view %dx%d device pixels, stand-in above %llu faces\n", app.view().m_clientWidth,
                app.view().m_clientHeight, static_cast<unsigned long long>(app.view().standInFaces()));

    std::vector<Figures> rows;
    for (long long faces : sizes) {
        rows.push_back(measure(app, window, faces, loop));
    }
    printTables(rows, loop);
    return 0;
}
