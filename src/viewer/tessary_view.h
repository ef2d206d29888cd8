#pragma once
// The program's one view: an OpenGL widget that draws the document's model through the
// camera, turns mouse drags into camera moves, keeps the four view slots, and handles the
// commands of the view itself: display modes, camera, saved views, picking (the main frame
// routes them here, with their update handlers). The commands that change the mesh are
// MeshCommands in the shell, and run through runDocumentCommand.
//
// GL work outside paintGL needs the widget's context current: call makeContextCurrent()
// first; it is false until the widget has been shown once (its context does not exist yet),
// and camera uploads asked for before then happen when the context is created.

#include <QImage>
#include <QOpenGLWidget>
#include <QPoint>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/tessary_doc.h"
#include "framework/profile.h"
#include "io/picture_writer.h"
#include "render/model_picture.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/model_stand_in.h"
#include "scene/standard_views.h"
#include "scene/surface_pick.h"
#include "ui/command_update_qt.h"

namespace tessary {

class CommandRunner;

// What loading a slot does to the projection: the user's saved views bring back the one
// they were saved with; fitted slots leave the present one alone.
enum class SlotProjection { Unchanged, Perspective, Orthographic };

struct SavedView {
    Vector3 at;
    Vector3 from;
    Vector3 up;
    SlotProjection projection = SlotProjection::Unchanged;
};

inline constexpr int kViewSlotCount = 4;  // 0 the default view, 1 to 3 the user's views

// The largest side of a picture drawn off-screen (Export > Image...).
inline constexpr int kMaxPictureSide = 8192;

class CTessaryView : public QOpenGLWidget {
public:
    // The colour settings are read from, and the colour commands write to, `profile`.
    CTessaryView(CTessaryDoc& document, ProfileStore& profile, QWidget* parent = nullptr);
    CTessaryView(const CTessaryView&) = delete;
    CTessaryView& operator=(const CTessaryView&) = delete;
    ~CTessaryView() override;

    // The surface every view asks for: compatibility profile, RGBA 8-8-8, 32-bit depth,
    // double buffered.
    static QSurfaceFormat surfaceFormat();

    CTessaryDoc* GetDocument() const { return &m_doc; }
    ProfileStore& profile() const { return m_profile; }

    // --- document notifications ---
    // For every new, opened or reverted-by-framework document: OnUpdate, then the colour
    // settings from the profile.
    void OnInitialUpdate();
    // Fit the slots, load the default view, orbit mode, redraw.
    void OnUpdate();
    // Wireframe colour and both materials from the profile into the model.
    void loadColorSettings();

    // --- view slots ---
    // All four slots and the projection from the mesh bounds; loads nothing.
    void fitViews();
    // The slot's at, from and up (and its projection, when it was saved with one) into the
    // camera, then the camera uploaded.
    void loadView(int slot);
    void saveView(int slot);

    // --- services for the commands ---
    // Repaint the whole view soon, without erasing.
    void InvalidateRect() { update(); }
    // True when the context exists and is now current.
    bool makeContextCurrent();
    // applyCamera in the view's context (deferred to context creation if there is none).
    void applyCamera();
    // Light fields to GL (colours, position in eye coordinates), camera again, redraw.
    void uploadLight();
    // Clear colour from m_bgColor (needs no redraw request of its own from the caller).
    void applyBackgroundColor();
    // When the document has a mesh, its display list (compiled first when stale).
    void drawModel();
    // The picture as last drawn, read back from the view's framebuffer (device pixels).
    QImage lastPicture();
    // Renders a fresh frame and returns it.
    QImage renderPicture() { return grabFramebuffer(); }

    // --- fields (the commands read and write them directly) ---
    int m_clientWidth = 0;  // device pixels, from the last resize
    int m_clientHeight = 0;
    bool m_bLeftDown = false;
    bool m_bRightDown = false;
    QPoint m_lastMouse;  // device pixels, y down
    // The button of a pan drag (middle, or Shift with left), Qt::NoButton when none.
    Qt::MouseButton m_panButton = Qt::NoButton;
    Camera m_camera;
    PackedColor m_bgColor;
    CameraMode m_cameraMode = CameraMode::Orbit;
    Light m_light;
    std::array<SavedView, kViewSlotCount> m_viewSlots{};

    // --- commands of the view itself (tessary_view_commands.cpp) ---
    void OnWireframe();
    void OnUpdateWireframe(CCmdUI* pCmdUI);
    void OnShaded();
    void OnUpdateShaded(CCmdUI* pCmdUI);
    void OnSmooth();
    void OnUpdateSmooth(CCmdUI* pCmdUI);
    void OnFreeCamera();
    void OnUpdateFreeCamera(CCmdUI* pCmdUI);
    void OnLookAtCenter();
    void OnLookAtCentroid();
    void OnLookAtZero();
    // Navigation beside the saved views (tessary_view_navigation.cpp): frame the mesh,
    // standard views, projection, points and colours toggles.
    void OnFitMesh();
    void OnStandardView(StandardView view);
    void OnOrthographic();
    void OnUpdateOrthographic(CCmdUI* pCmdUI);
    void OnPoints();
    void OnUpdatePoints(CCmdUI* pCmdUI);
    void OnColors();
    void OnUpdateColors(CCmdUI* pCmdUI);
    // The world point under a device pixel: on the surface drawn there in the last frame,
    // else at the target's depth.
    Vector3 pointUnder(const QPoint& device);
    // Enabled exactly when the document has a mesh.
    void OnUpdateNeedsMesh(CCmdUI* pCmdUI);

    // --- inspecting the mesh (tessary_view_inspect.cpp): picks, Measure Distance, and the
    // Boundaries and Problems displays; all read the mesh only ---
    // A left click that did not drag: the surface point under `device`, its face and nearest
    // vertex in the status bar and marked; in Measure Distance, the next end of the distance.
    void pickAt(const QPoint& device);
    // Escape: the marks and the measurement go.
    void endInspection();
    void OnMeasureDistance();
    void OnUpdateMeasureDistance(CCmdUI* pCmdUI);
    void OnBoundaries();
    void OnUpdateBoundaries(CCmdUI* pCmdUI);
    void OnProblems();
    void OnUpdateProblems(CCmdUI* pCmdUI);
    const InspectionState& inspection() const { return m_inspection; }
    // What the last pick or measurement said in the status bar.
    const QString& inspectionText() const { return m_inspectionText; }

    // --- View > Viewing: the saved views (tessary_view_commands.cpp) ---
    void OnViewDefault();    // Home
    void OnLoadViewOne();    // 1
    void OnLoadViewTwo();    // 2
    void OnLoadViewThree();  // 3
    void OnSaveViewOne();    // Ctrl+1
    void OnSaveViewTwo();    // Ctrl+2
    void OnSaveViewThree();  // Ctrl+3
    void OnUpdateSavedView(CCmdUI* pCmdUI);

    // The picture as last drawn into a bitmap file (drawn first if the view never painted).
    // On failure `error`, when given, says why.
    bool exportImage(const std::string& path, std::string* error = nullptr);
    // The frame drawn afresh off-screen at width x height (1 to kMaxPictureSide a side), with
    // the view's camera and the picture's own aspect, into `picture` (tessary_view_picture.cpp).
    // `transparent` gives the background an alpha of 0; the mesh stays opaque.
    bool drawPicture(int width, int height, bool transparent, Picture& picture, std::string* error = nullptr);
    // The near and far planes the fitted views start with, widened to hold the whole mesh
    // from the eye: what Home and the standard views bring back after planes were typed.
    void fitClippingPlanes();

    // --- long commands ---
    // The runner long commands go through (the main frame's); without one they run at once,
    // on the GUI thread.
    void setCommandRunner(CommandRunner* runner) { m_runner = runner; }
    CommandRunner* commandRunner() const { return m_runner; }
    // Runs `work` through the runner. Until it has ended the view shows the frame it showed
    // and reads nothing of the document, which the work may be changing; then the saved
    // views an undo or redo brought back are loaded, and the view is drawn once, afresh.
    bool runLong(const QString& title, const QString& label, const std::function<bool(Progress&)>& work);
    // The same for an operation of the view's document, which is handed the progress to
    // report to; `name` is the command's, as the menus and the undo history say it ("Loop
    // Subdivision").
    bool runDocumentCommand(const QString& name, const std::function<bool(Progress&)>& operation);
    // Whether the user stopped the last long command: it changed nothing, and nothing is
    // reported for it.
    bool lastCommandCancelled() const { return m_bLastCancelled; }
    // Whether a long command is running now (the view is showing its last frame).
    bool isFrozen() const { return m_bFrozen; }
    // Prepares a stale picture now rather than in the next paint, with a bar and Cancel once
    // it takes a while (a large mesh): the arrays are filled on a worker, the old picture
    // staying on screen meanwhile, and a cancel keeps it there until the model next changes.
    // A display list is compiled on this thread, in the view's context, without Cancel.
    void compileDisplayListWithProgress();

    // --- the picture in motion (tessary_view_motion.cpp) ---
    // How the model is drawn; Automatic unless a test or a setting asks for another path.
    void setDrawPath(DrawPath path);
    DrawPath drawPath() const { return m_drawPath; }
    // Whether the faces pass leaves out the triangles that cover no pixel centre; the picture
    // is the same either way, so only a benchmark or a test asks for another than the default.
    void setSmallTriangles(SmallTriangles smallTriangles) { m_smallTriangles = smallTriangles; }
    // Above this many faces a stand-in is built after the first picture and drawn while the
    // camera moves; the budget shrinks by itself while the stand-in's frames are slow.
    void setStandInFaces(std::uint64_t faces) { m_standInFaces = faces; }
    std::uint64_t standInFaces() const { return m_standInFaces; }
    // Whether the camera is moving now (a drag, or a wheel turned a moment ago).
    bool isMoving() const { return m_bMoving; }
    // Whether the model has a stand-in ready to be drawn.
    bool hasStandIn() const;
    // The motion ends now, as at a button's release: the next frame is the full picture.
    void endMotion();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Zoom toward the point under the pointer (tessary_view_navigation.cpp).
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPoint devicePoint(const QPointF& logical) const;
    // The saved views and the fitted projection, as the document keeps them with a state.
    std::vector<double> packViews() const;
    void unpackViews(const std::vector<double>& views);
    void releaseGL();
    // Around a long command: keep the last list to draw from, and the saved views as they
    // were, for the document to pack from the worker; afterwards apply what it handed back.
    void freeze();
    void thaw(bool cancelled);
    bool runLongWork(const QString& title, const QString& label, const std::function<bool(Progress&)>& work,
                     const std::function<bool()>& documentCancelled);
    bool onGuiThread() const;
    // The inspection marks over the frame just drawn.
    void drawInspectionMarks();
    // Points, lines and marks are drawn this many times their size at 1, to look the same.
    float pixelRatio() const { return static_cast<float>(devicePixelRatioF()); }
    void showInspectionText(const QString& text);
    // Finds the boundaries and problems of the mesh as it stands, behind a bar that can stop it.
    void findProblemsWithProgress();

    // The camera moved: frames draw the stand-in until the motion ends.
    void motionStep();
    // After a full picture: the stand-in is built off this thread when the model needs one
    // (or, to `replace` it, has one).
    void startStandInBuild(bool replace = false);
    void measureStandInFrame(double milliseconds);
    void stopStandInBuild();
    void standInBuilt(const std::shared_ptr<const MeshArrays>& source, std::shared_ptr<const MeshArrays> standIn);
    // The frame itself, as the view's state says: frozen, kept, moving or at rest.
    void paintPicture();
    // A picture kept on screen (while a command runs, or in place of a cancelled one), drawn
    // only when the last frame was not this very picture in the same setting: a frame of
    // many faces costs as much as the work it would hold up on this thread.
    void paintStillPicture(const PictureToDraw& picture);
    // After a full frame: the picture's buffers filled once the frame is on the screen.
    void uploadPictureWhenIdle();
    void compileListWithProgress(const QString& label);

    CTessaryDoc& m_doc;
    ProfileStore& m_profile;
    bool m_bCameraPending = false;
    // The camera the last frame was drawn with, to turn its depth buffer into world points.
    Camera m_paintedCamera;
    QMetaObject::Connection m_contextConnection;
    bool m_bReportedNoContext = false;

    CommandRunner* m_runner = nullptr;
    bool m_bLastCancelled = false;
    bool m_bFrozen = false;
    bool m_bFrozenHasMesh = false;
    // What the last frame drew, and what a frozen view draws; whether it was the model's
    // picture as it stood.
    PictureToDraw m_shownPicture;
    PictureToDraw m_frozenPicture;
    bool m_bFrozenPictureCurrent = false;
    // A cancelled Drawing step leaves the old picture on screen until the model changes.
    bool m_bKeepingShownPicture = false;
    std::uint64_t m_keptChangeCount = 0;
    bool m_bDrawingStep = false;

    // Counts what changes the frame besides the picture (camera, light, background, size),
    // and the frame last drawn: its picture and that count, or none when it showed anything
    // else (marks, the stand-in, a stale model).
    std::uint64_t m_frameSetting = 0;
    struct DrawnFrame {
        const void* arrays = nullptr;
        unsigned list = 0;
        std::uint64_t setting = 0;
        bool valid = false;
    } m_lastFrame;
    bool m_bUploadQueued = false;

    DrawPath m_drawPath = DrawPath::Automatic;
    SmallTriangles m_smallTriangles = SmallTriangles::LeftOutOfLargeDraws;
    std::uint64_t m_standInFaces = kDefaultStandInFaces;
    int m_slowStandInFrames = 0;
    bool m_bMoving = false;
    // A wheel has no release: its motion ends once it has stood still this long.
    QTimer m_motionEnd;
    std::thread m_standInBuilder;
    std::shared_ptr<std::atomic<bool>> m_standInStop;
    std::shared_ptr<const MeshArrays> m_standInSource;
    std::vector<double> m_frozenViews;
    std::vector<double> m_pendingViews;
    bool m_bViewsPending = false;
    bool m_bCompiling = false;

    InspectionState m_inspection;
    QString m_inspectionText;
    // Whether the left button moved since it was pressed (then its release orbited, not picked).
    bool m_bLeftDragged = false;
};

}  // namespace tessary
