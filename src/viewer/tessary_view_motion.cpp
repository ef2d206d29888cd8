// The frame as the view's state says, and the picture in motion: while the camera moves, a
// model of many faces is drawn from its stand-in, built off the GUI thread after the first
// full picture; the full picture comes back the moment the motion ends.
#include <QElapsedTimer>
#include <QMetaObject>

#include "render/model_picture.h"
#include "render/scene_renderer.h"
#include "scene/model_arrays.h"
#include "scene/model_stand_in.h"
#include "viewer/tessary_view.h"

namespace tessary {

namespace {

// A stand-in frame should leave room for the toolkit's composition within a thirtieth of a
// second; frames slower than this, several in a row, halve the budget down to the smallest.
constexpr double kStandInFrameMs = 20.0;
constexpr int kSlowFramesBeforeShrinking = 3;
constexpr std::uint64_t kSmallestStandInFaces = 25000;

}  // namespace

void CTessaryView::paintPicture() {
    Model& model = m_doc.m_model;
    if (m_bFrozen) {
        paintStillPicture(m_bFrozenHasMesh ? m_frozenPicture : PictureToDraw{});
        return;
    }
    if (m_bKeepingShownPicture && model.changeCount != m_keptChangeCount) {
        m_bKeepingShownPicture = false;
    }
    // While the new picture is filled on a worker, or after its filling was cancelled, the
    // screen keeps the old one.
    if (m_bDrawingStep || m_bKeepingShownPicture) {
        paintStillPicture(m_shownPicture);
        return;
    }
    const bool standInFrame = m_bMoving && model.standIn && model.listCurrent;
    QElapsedTimer frame;
    frame.start();
    drawFrame(model, m_doc.m_bHasMesh, {m_drawPath, m_bMoving, pixelRatio(), m_smallTriangles});
    drawInspectionMarks();
    if (standInFrame) {
        measureStandInFrame(static_cast<double>(frame.nsecsElapsed()) / 1e6);
    }
    m_shownPicture = m_doc.m_bHasMesh ? currentPicture(model, m_drawPath) : PictureToDraw{};
    const InspectionState& marks = m_inspection;
    const bool marked = m_doc.m_bHasMesh && (marks.pick || marks.measureFrom || marks.measureTo ||
                                             marks.showBoundaries || marks.showProblems);
    m_lastFrame = {m_shownPicture.picture.arrays.get(), m_shownPicture.list, m_frameSetting,
                   !m_bMoving && !marked && model.listCurrent};
    if (!m_bMoving) {
        startStandInBuild();
        uploadPictureWhenIdle();
    }
}

void CTessaryView::paintStillPicture(const PictureToDraw& picture) {
    const DrawnFrame frame{picture.picture.arrays.get(), picture.list, m_frameSetting, true};
    const bool same = m_lastFrame.valid && m_lastFrame.arrays == frame.arrays && m_lastFrame.list == frame.list &&
                      m_lastFrame.setting == frame.setting;
    // The widget keeps what was drawn into its framebuffer (it is told not to discard it).
    if (same) {
        return;
    }
    drawFrameOfPicture(picture, pixelRatio(), m_smallTriangles);
    m_lastFrame = frame;
}

void CTessaryView::uploadPictureWhenIdle() {
    const Model& model = m_doc.m_model;
    if (m_bUploadQueued || !model.picture || model.picture.buffers.any() ||
        resolveDrawPath(m_drawPath) != DrawPath::Buffers) {
        return;
    }
    m_bUploadQueued = true;
    // Queued behind the frame's composition, so the picture is on the screen first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bUploadQueued = false;
            if (m_bFrozen || m_bDrawingStep || !makeContextCurrent()) {
                return;
            }
            Model& current = m_doc.m_model;
            const bool shown = m_shownPicture.picture.arrays == current.picture.arrays;
            if (uploadPicture(current, m_drawPath) && shown) {
                m_shownPicture = currentPicture(current, m_drawPath);
            }
        },
        Qt::QueuedConnection);
}

void CTessaryView::setDrawPath(DrawPath path) {
    if (path == m_drawPath) {
        return;
    }
    stopStandInBuild();
    m_drawPath = path;
    // What was made for one path is not drawn by another: everything is made afresh.
    if (makeContextCurrent()) {
        releaseModelGL(m_doc.m_model);
        m_shownPicture = {};
    }
    InvalidateRect();
}

bool CTessaryView::hasStandIn() const {
    return static_cast<bool>(m_doc.m_model.standIn);
}

void CTessaryView::motionStep() {
    m_bMoving = true;
}

void CTessaryView::endMotion() {
    m_motionEnd.stop();
    if (m_bMoving) {
        m_bMoving = false;
        InvalidateRect();
    }
}

// The budget is what this machine draws fluently: measured on the stand-in's own frames (the
// draw waits for the last pixel), it shrinks while they are too slow, and the smaller stand-in
// replaces the old one once built.
void CTessaryView::measureStandInFrame(double milliseconds) {
    m_slowStandInFrames = milliseconds > kStandInFrameMs ? m_slowStandInFrames + 1 : 0;
    if (m_slowStandInFrames < kSlowFramesBeforeShrinking || m_standInFaces / 2 < kSmallestStandInFaces) {
        return;
    }
    m_slowStandInFrames = 0;
    m_standInFaces /= 2;
    stopStandInBuild();
    startStandInBuild(true);
}

void CTessaryView::startStandInBuild(bool replace) {
    const Model& model = m_doc.m_model;
    if (m_bFrozen || !m_doc.m_bHasMesh || !model.listCurrent || !model.picture || (model.standIn && !replace) ||
        model.picture.arrays->faceCount <= m_standInFaces || m_standInSource == model.picture.arrays) {
        return;
    }
    stopStandInBuild();
    // The worker reads the picture's arrays, which nothing changes, never the mesh, which a
    // command may be changing meanwhile.
    m_standInSource = model.picture.arrays;
    m_standInStop = std::make_shared<std::atomic<bool>>(false);
    m_standInBuilder = std::thread([this, source = m_standInSource, stop = m_standInStop,
                                    flat = model.hasFlag(FlatShading), budget = m_standInFaces] {
        std::shared_ptr<const MeshArrays> standIn = buildStandIn(*source, flat, budget, *stop);
        if (standIn == nullptr || stop->load()) {
            return;
        }
        // The view joins this thread before it goes, so it is still there to be called; the
        // call waits for the GUI thread's event loop.
        QMetaObject::invokeMethod(
            this, [this, source, standIn] { standInBuilt(source, standIn); }, Qt::QueuedConnection);
    });
}

void CTessaryView::stopStandInBuild() {
    if (m_standInStop) {
        m_standInStop->store(true);
    }
    if (m_standInBuilder.joinable()) {
        m_standInBuilder.join();
    }
    m_standInStop.reset();
    m_standInSource.reset();
}

void CTessaryView::standInBuilt(const std::shared_ptr<const MeshArrays>& source,
                                std::shared_ptr<const MeshArrays> standIn) {
    // A command running now may be changing the model; a new picture has its own stand-in.
    if (m_bFrozen || source != m_standInSource || !makeContextCurrent()) {
        return;
    }
    installStandIn(m_doc.m_model, source, std::move(standIn), m_drawPath);
    if (m_bMoving) {
        InvalidateRect();
    }
}

}  // namespace tessary
