#include "viewer/tessary_view.h"

#include <GL/gl.h>

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "document/history_settings.h"
#include "mesh/memory_budget.h"
#include "render/camera_gl.h"
#include "render/display_list_release.h"
#include "render/light_gl.h"
#include "render/model_display_list.h"
#include "render/model_picture.h"
#include "render/scene_renderer.h"
#include "scene/color_settings.h"
#include "scene/model_arrays.h"
#include "ui/command_runner_qt.h"
#include "ui/ui_services.h"

namespace tessary {

namespace {

// How long a wheel stands still before its motion counts as ended.
constexpr int kWheelMotionEndMs = 250;

}  // namespace

QSurfaceFormat CTessaryView::surfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(1, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(32);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

CTessaryView::CTessaryView(CTessaryDoc& document, ProfileStore& profile, QWidget* parent)
    : QOpenGLWidget(parent), m_bgColor(readBackgroundColor(profile)), m_doc(document), m_profile(profile) {
    setFormat(surfaceFormat());
    // The GL clear paints every pixel; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A frame that would only draw the last one again leaves the framebuffer as it is.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
    m_motionEnd.setSingleShot(true);
    m_motionEnd.setInterval(kWheelMotionEndMs);
    connect(&m_motionEnd, &QTimer::timeout, this, [this] { endMotion(); });
    // A command running on a worker packs the views as they were when it began, and hands
    // back the ones to bring again; the view applies them on its own thread once it ends.
    m_doc.setViewStateHooks({[this] { return onGuiThread() ? packViews() : m_frozenViews; },
                             [this](const std::vector<double>& v) {
                                 if (onGuiThread()) {
                                     unpackViews(v);
                                 } else {
                                     m_pendingViews = v;
                                     m_bViewsPending = true;
                                 }
                             }});
    applyHistorySetting(m_doc, profile);
}

CTessaryView::~CTessaryView() {
    stopStandInBuild();
    m_doc.setViewStateHooks({});
    releaseGL();
    // The base class destroys the context after this destructor has run; nothing of ours
    // may be called back then.
    disconnect(m_contextConnection);
}

// The lists live in this context: delete them while it is current, and let the model build
// afresh should another context ever draw it.
void CTessaryView::releaseGL() {
    if (!makeContextCurrent()) {
        return;
    }
    stopStandInBuild();
    releaseModelGL(m_doc.m_model);
    m_shownPicture = {};
    m_frozenPicture = {};
    doneCurrent();
}

void CTessaryView::showEvent(QShowEvent* event) {
    QOpenGLWidget::showEvent(event);
    // The context is made while the widget is first shown; without one the window stays up
    // but cannot draw, and the user should know why.
    QTimer::singleShot(0, this, [this] {
        if (!m_bReportedNoContext && isVisible() && (context() == nullptr || !context()->isValid())) {
            m_bReportedNoContext = true;
            AfxMessageBox("Bad Pixel Format");
        }
    });
}

bool CTessaryView::makeContextCurrent() {
    if (context() == nullptr || !context()->isValid()) {
        return false;
    }
    makeCurrent();
    return true;
}

void CTessaryView::initializeGL() {
    disconnect(m_contextConnection);
    m_contextConnection = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { releaseGL(); });
    // The lists of a previous context cannot be called in this one.
    Model& model = m_doc.m_model;
    forgetReleasedDisplayLists(model);
    model.releasedBuffers.clear();
    model.displayList = 0;
    model.picture = {};
    model.standIn = {};
    model.listCurrent = model.mesh.isEmpty();
    m_shownPicture = {};
    setupStartState(m_light, m_bgColor);
    m_bCameraPending = true;
    ++m_frameSetting;
}

void CTessaryView::resizeGL(int w, int h) {
    const qreal ratio = devicePixelRatioF();
    m_clientWidth = static_cast<int>(w * ratio + 0.5);
    m_clientHeight = static_cast<int>(h * ratio + 0.5);
    setViewport(m_camera, 0, 0, m_clientWidth, m_clientHeight);
    tessary::applyCamera(m_camera);
    m_bCameraPending = false;
    ++m_frameSetting;
}

void CTessaryView::paintGL() {
    // A paint forced while the list is being compiled (a resize) draws nothing into it.
    if (m_bCompiling) {
        return;
    }
    // Moved to a screen of another scale, the window keeps its size but not its number of
    // device pixels, and no resize says so: the viewport follows the framebuffer here.
    const qreal ratio = devicePixelRatioF();
    if (static_cast<int>(width() * ratio + 0.5) != m_clientWidth ||
        static_cast<int>(height() * ratio + 0.5) != m_clientHeight) {
        resizeGL(width(), height());
    }
    if (m_bCameraPending) {
        tessary::applyCamera(m_camera);
        m_bCameraPending = false;
    }
    // The widget may have rebound its viewport for its own framebuffer; ours is the camera's.
    glViewport(0, 0, m_clientWidth, m_clientHeight);
    paintPicture();
    m_paintedCamera = m_camera;
}

void CTessaryView::drawModel() {
    if (m_doc.m_bHasMesh) {
        tessary::drawModel(m_doc.m_model, {m_drawPath, false, pixelRatio(), m_smallTriangles});
    }
}

void CTessaryView::applyCamera() {
    ++m_frameSetting;
    if (makeContextCurrent()) {
        tessary::applyCamera(m_camera);
    } else {
        m_bCameraPending = true;
    }
}

void CTessaryView::uploadLight() {
    ++m_frameSetting;
    if (makeContextCurrent()) {
        tessary::uploadLight(m_light, m_camera);
    }
    InvalidateRect();
}

void CTessaryView::applyBackgroundColor() {
    ++m_frameSetting;
    if (makeContextCurrent()) {
        setClearColor(m_bgColor);
    }
}

QImage CTessaryView::lastPicture() {
    if (!makeContextCurrent() || m_clientWidth <= 0 || m_clientHeight <= 0) {
        return {};
    }
    QImage image(m_clientWidth, m_clientHeight, QImage::Format_RGB888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_clientWidth, m_clientHeight, GL_RGB, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored();
}

// --- document notifications ---

void CTessaryView::OnInitialUpdate() {
    OnUpdate();
    loadColorSettings();
}

void CTessaryView::OnUpdate() {
    endInspection();
    fitViews();
    loadView(0);
    m_cameraMode = CameraMode::Orbit;
    InvalidateRect();
}

void CTessaryView::loadColorSettings() {
    Model& model = m_doc.m_model;
    if (model.setWireColor(readWireframeColor(m_profile))) {
        model.meshChanged();
    }
    model.setOutsideMaterial(readMaterial(m_profile, MaterialSide::Outside));
    model.setInsideMaterial(readMaterial(m_profile, MaterialSide::Inside));
}

// --- view slots ---

void CTessaryView::fitViews() {
    const Vector3 m = m_doc.boundsCenter();
    const double s = m_doc.largestExtent();
    const Vector3 yUp(0.0, 1.0, 0.0);
    m_viewSlots[0] = {m, m + Vector3(0.0, 0.0, 2.0 * s), yUp};
    m_viewSlots[1] = {m, m + Vector3(0.0, 2.0 * s, 2.0 * s), yUp};
    m_viewSlots[2] = {m, m + Vector3(2.0 * s, 2.0 * s, 2.0 * s), yUp};
    m_viewSlots[3] = {m, m + Vector3(0.0, -2.0 * s, 0.0), Vector3(0.0, 0.0, 1.0)};
    // Fitted slots keep whichever projection is on when they are loaded.
    m_camera.viewAngle = 45.0;
    m_camera.nearPlane = 0.1;
    m_camera.farPlane = 10.0 * s;
}

void CTessaryView::fitClippingPlanes() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    // The planes the views were fitted with, widened (as Fit widens them) to the mesh's
    // bounding sphere as seen from the eye.
    m_camera.nearPlane = 0.1;
    m_camera.farPlane = 10.0 * m_doc.largestExtent();
    const Vector3 centre = m_doc.boundsCenter();
    const double radius = (m_doc.mesh().boundsMax - m_doc.mesh().boundsMin).length() * 0.5;
    const double distance = (m_camera.from - centre).length();
    if (std::isfinite(radius) && std::isfinite(distance)) {
        if (distance - radius > 0.0) {
            m_camera.nearPlane = std::min(m_camera.nearPlane, (distance - radius) / 2.0);
        }
        m_camera.farPlane = std::max(m_camera.farPlane, distance + radius);
    }
}

std::vector<double> CTessaryView::packViews() const {
    std::vector<double> out;
    out.reserve(kViewSlotCount * 10 + 3);
    for (const SavedView& s : m_viewSlots) {
        for (const Vector3* v : {&s.at, &s.from, &s.up}) {
            out.insert(out.end(), {v->x, v->y, v->z});
        }
        out.push_back(static_cast<double>(s.projection));
    }
    out.insert(out.end(), {m_camera.viewAngle, m_camera.nearPlane, m_camera.farPlane});
    return out;
}

// Undoing or redoing a command that refitted the views: its fit comes back, and the default
// view is loaded as the command loaded it.
void CTessaryView::unpackViews(const std::vector<double>& in) {
    if (in.size() != kViewSlotCount * 10 + 3) {
        return;
    }
    const double* p = in.data();
    for (SavedView& s : m_viewSlots) {
        for (Vector3* v : {&s.at, &s.from, &s.up}) {
            *v = Vector3(p[0], p[1], p[2]);
            p += 3;
        }
        s.projection = static_cast<SlotProjection>(static_cast<int>(*p++));
    }
    m_camera.viewAngle = p[0];
    m_camera.nearPlane = p[1];
    m_camera.farPlane = p[2];
    loadView(0);
}

void CTessaryView::loadView(int slot) {
    if (slot < 0 || slot >= kViewSlotCount) {
        return;
    }
    m_camera.at = m_viewSlots[slot].at;
    m_camera.from = m_viewSlots[slot].from;
    m_camera.up = m_viewSlots[slot].up;
    if (m_viewSlots[slot].projection != SlotProjection::Unchanged) {
        m_camera.orthographic = m_viewSlots[slot].projection == SlotProjection::Orthographic;
    }
    applyCamera();
}

void CTessaryView::saveView(int slot) {
    if (slot < 0 || slot >= kViewSlotCount) {
        return;
    }
    m_viewSlots[slot] = {m_camera.at, m_camera.from, m_camera.up,
                         m_camera.orthographic ? SlotProjection::Orthographic : SlotProjection::Perspective};
}

// --- mouse navigation ---

QPoint CTessaryView::devicePoint(const QPointF& logical) const {
    const qreal ratio = devicePixelRatioF();
    return QPoint(static_cast<int>(logical.x() * ratio), static_cast<int>(logical.y() * ratio));
}

void CTessaryView::mousePressEvent(QMouseEvent* event) {
    const bool panButton = event->button() == Qt::MiddleButton ||
                           (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (panButton) {
        m_lastMouse = devicePoint(event->position());
        m_panButton = event->button();
    } else if (event->button() == Qt::LeftButton) {
        m_lastMouse = devicePoint(event->position());
        m_bLeftDown = true;
        m_bLeftDragged = false;
    } else if (event->button() == Qt::RightButton) {
        m_lastMouse = devicePoint(event->position());
        m_bRightDown = true;
    }
    QOpenGLWidget::mousePressEvent(event);
}

void CTessaryView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == m_panButton) {
        m_panButton = Qt::NoButton;
    } else if (event->button() == Qt::LeftButton) {
        m_bLeftDown = false;
        if (!m_bLeftDragged && !m_bRightDown) {
            pickAt(devicePoint(event->position()));
        }
    } else if (event->button() == Qt::RightButton) {
        m_bRightDown = false;
    }
    if (!m_bLeftDown && !m_bRightDown && m_panButton == Qt::NoButton) {
        endMotion();
    }
    QOpenGLWidget::mouseReleaseEvent(event);
}

void CTessaryView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = devicePoint(event->position());
    // The camera turns and moves by logical pixels, so a gesture does the same on a screen
    // of any scale.
    const qreal ratio = devicePixelRatioF();
    const double dx = (p.x() - m_lastMouse.x()) / ratio;
    const double dy = (p.y() - m_lastMouse.y()) / ratio;
    bool moved = false;
    if (m_bLeftDown && m_bRightDown) {
        // both held: nothing moves, but the pointer is followed below
    } else if (m_bLeftDown) {
        m_bLeftDragged = m_bLeftDragged || p != m_lastMouse;
        if (m_cameraMode == CameraMode::Orbit) {
            m_camera.orbit(-dy, -dx);
        } else {
            m_camera.freeLook(-dy, dx);
        }
        moved = true;
    } else if (m_bRightDown) {
        if (m_cameraMode == CameraMode::Orbit) {
            m_camera.zoom(dy);
        } else {
            m_camera.freeMove(dy < 0.0);
        }
        moved = true;
    } else if (m_panButton != Qt::NoButton) {
        // The same in both camera modes: eye and target slide together.
        m_camera.pan(dx, dy);
        moved = true;
    }
    if (moved) {
        motionStep();
        applyCamera();
        InvalidateRect();
    }
    m_lastMouse = p;
    QOpenGLWidget::mouseMoveEvent(event);
}

}  // namespace tessary

namespace tessary {

// --- long commands ---

bool CTessaryView::onGuiThread() const {
    return QThread::currentThread() == thread();
}

void CTessaryView::freeze() {
    const Model& model = m_doc.m_model;
    // The picture stays valid in the context until the GL thread deletes it, which it does
    // not do while frozen. What is frozen is what the screen shows, which after a cancelled
    // Drawing step is a picture of an earlier mesh.
    m_frozenPicture = m_bKeepingShownPicture || model.listCurrent ? m_shownPicture : PictureToDraw{};
    m_bFrozenPictureCurrent = !m_bKeepingShownPicture && model.listCurrent;
    m_bKeepingShownPicture = false;
    m_bFrozenHasMesh = m_doc.m_bHasMesh;
    m_bMoving = false;
    stopStandInBuild();
    m_frozenViews = packViews();
    m_bViewsPending = false;
    m_bFrozen = true;
}

void CTessaryView::thaw(bool cancelled) {
    m_bFrozen = false;
    // A cancelled command put the mesh back exactly: the picture it was drawn from still
    // shows it, and building it again would keep the user waiting after the cancel.
    if (cancelled && m_bFrozenPictureCurrent) {
        reinstatePicture(m_doc.m_model, m_frozenPicture);
    }
    // Until the new picture is ready, the old one stays on screen.
    m_shownPicture = m_frozenPicture;
    m_frozenPicture = {};
    if (m_bViewsPending) {
        m_bViewsPending = false;
        unpackViews(m_pendingViews);
        m_pendingViews.clear();
    }
    compileDisplayListWithProgress();
    InvalidateRect();
}

void CTessaryView::compileDisplayListWithProgress() {
    Model& model = m_doc.m_model;
    // Within another command the next paint draws it, as without a runner.
    if (m_runner == nullptr || m_runner->isRunning() || m_bCompiling || !m_doc.m_bHasMesh || model.listCurrent ||
        !makeContextCurrent()) {
        return;
    }
    const QString label =
        QStringLiteral("Drawing %1 faces\u2026")
            .arg(QString::fromStdString(formatCount(static_cast<std::uint64_t>(model.mesh.faceCount()))));
    const DrawPath path = resolveDrawPath(m_drawPath);
    if (path == DrawPath::DisplayList) {
        compileListWithProgress(label);
        return;
    }
    // The worker reads the mesh while the screen keeps the picture it showed.
    std::shared_ptr<const MeshArrays> arrays;
    m_bDrawingStep = true;
    bool built = false;
    try {
        built = m_runner->run(QStringLiteral("Drawing the Mesh"), label, [&](Progress& progress) {
            arrays = buildMeshArrays(model.mesh, model.meshKind, model.displayFlags, progress);
            return true;
        });
    } catch (...) {
        m_bDrawingStep = false;
        throw;
    }
    m_bDrawingStep = false;
    if (built && arrays != nullptr && makeContextCurrent()) {
        installPicture(model, std::move(arrays), path, Upload::Later);
    } else if (m_runner->lastRunCancelAsked()) {
        m_bKeepingShownPicture = true;
        m_keptChangeCount = model.changeCount;
    }
    InvalidateRect();
}

void CTessaryView::compileListWithProgress(const QString& label) {
    Model& model = m_doc.m_model;
    // The widget must not paint while its context is in the middle of a list.
    m_bCompiling = true;
    setUpdatesEnabled(false);
    try {
        m_runner->runOnGuiThread(
            QStringLiteral("Drawing the Mesh"), label,
            [&model](Progress& progress) { preparePicture(model, DrawPath::DisplayList, progress); },
            [this] { makeCurrent(); });
    } catch (...) {
        setUpdatesEnabled(true);
        m_bCompiling = false;
        throw;
    }
    setUpdatesEnabled(true);
    m_bCompiling = false;
}

bool CTessaryView::runLong(const QString& title, const QString& label, const std::function<bool(Progress&)>& work) {
    return runLongWork(title, label, work, {});
}

bool CTessaryView::runLongWork(const QString& title, const QString& label, const std::function<bool(Progress&)>& work,
                               const std::function<bool()>& documentCancelled) {
    m_bLastCancelled = false;
    if (m_runner == nullptr) {
        return work(noProgress());
    }
    if (m_runner->isRunning()) {
        return false;
    }
    freeze();
    bool result = false;
    try {
        result = m_runner->run(title, label, work);
    } catch (...) {
        thaw(false);
        throw;
    }
    // The document tells a cancel from a failure; it is asked only after a cancel was asked
    // for, so an answer left from an earlier command cannot count.
    m_bLastCancelled = m_runner->lastRunCancelled() ||
                       (!result && m_runner->lastRunCancelAsked() && documentCancelled && documentCancelled());
    thaw(m_bLastCancelled);
    return result;
}

bool CTessaryView::runDocumentCommand(const QString& name, const std::function<bool(Progress&)>& operation) {
    // A pick names records of the mesh as it was.
    endInspection();
    return runLongWork(name, name + QStringLiteral("\u2026"), operation,
                       [this] { return m_doc.lastCommandCancelled(); });
}

}  // namespace tessary
