// The real window on a real GL context: what is drawn (pixels read back), how the mouse and
// the keys move the camera, the menus' enabled and checked states on meshes of each kind,
// and the file commands (open, bad file, save, revert).
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <functional>

#include "app/main_frame.h"
#include "document/tessary_doc.h"
#include "support/window_fixtures.h"
#include "support/window_input.h"
#include "support/window_test_case.h"
#include "ui/chooser_answers.h"
#include "ui/command_ids.h"
#include "ui/file_filter_qt.h"
#include "viewer/tessary_view.h"

using namespace tessary;
using namespace tessary::test;

namespace {

// Starts the application afresh in each test that needs its window, usually on a small mesh
// written to a fixture file, then drives it through menu commands, key clicks and mouse events or
// by direct calls on document and view. Results are read from the camera, the action states, the
// window title, saved files and pixels of the drawn picture. Message boxes and file choosers are
// answered from a queue, so an answer has to be set before the call that asks, and the box's text
// is taken afterwards. The menu test is table-driven: its data rows describe meshes, and a list of
// rules predicts from those facts which commands are enabled.
constexpr QRgb kBackground = qRgb(192, 192, 192);

// The face of the cube that looks at the default eye is lit head on by the start-up light
// (from behind the eye): ambient 0.3 and diffuse 1 of the material's 0.7, plus a full
// specular highlight of 0.7 in every channel. So the material's own channel saturates and
// the two others show the highlight alone.
void verifyHeadOnColour(QRgb p, int saturated) {
    // The highlight alone gives 0.7 * 255 = 178.5, hence 178 with a tolerance of 3. The material's
    // own channel sums to 0.7 * 0.3 + 0.7 * 1 + 0.7 = 1.61 and clamps to 255, so 250 is a loose
    // lower bound.
    const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
    for (int c = 0; c < 3; ++c) {
        if (c == saturated) {
            // A failing check here returns from this helper alone. The test is marked as failed,
            // but the calling test function carries on with its next statement.
            QVERIFY2(channels[c] >= 250, qPrintable(QString("channel %1 is %2").arg(c).arg(channels[c])));
        } else {
            QVERIFY2(std::abs(channels[c] - 178) <= 3, qPrintable(QString("channel %1 is %2").arg(c).arg(channels[c])));
        }
    }
}

// Mirrors the mesh in x, as a matrix transform with a negative determinant does: every face
// then shows its other side to the eye.
void mirrorInX(CTessaryDoc& doc) {
    // The three axis images have determinant -1, which reverses the winding of the faces. The cube
    // is symmetric about x = 0, so its outline stays put and just its orientation changes. Tests
    // also use this as a quick way to get a modified document, since it changes the mesh without
    // passing through a menu command.
    QVERIFY(doc.transform(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(0, 0, 0)));
}

// Distance from the eye to the target, the quantity a zoom changes and an orbit keeps.
double eyeDistance(const Camera& c) {
    return (c.from - c.at).length();
}

// The title as the window system shows it: the modified marker resolved.
QString shownTitle(const QWidget& window) {
    // QWidget::windowTitle() would return the text with its placeholder for the marker still in
    // it, so the title is read from the native window. That handle exists only once the window has
    // been created, so call this on a window that is already shown.
    return window.windowHandle()->title();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A test that needs a window builds
// its own application object as a local, so document, camera and menu states start fresh and no
// test relies on what an earlier one did to them.
class WindowTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void noMeshShowsOnlyTheBackground();
    void cubeShowsOutsideMaterialAndMirroredCubeTheInside();
    void displayTogglesChangeWhatIsDrawn();
    void smoothShadingChangesTheShading();
    void leftDragOrbitsAndRightDragZooms();
    void keysLoadAndSaveViewsAndToggleFreeCamera();
    // A slot with the _data suffix is not a test of its own: Qt Test calls it first to fill the
    // table, then runs the slot of the same name once per row.
    void menuStatesFollowTheDocument_data();
    void menuStatesFollowTheDocument();
    void startStateOfChecksToolbarAndStatusBar();
    void menusHaveTheirTextsInOrder();
    void statusBarShowsPromptOfHighlightedItem();
    void revertRereadsTheFileAndRefitsTheView();
    void badFileShowsErrorAndKeepsTheDocument();
    void saveWritesOffWhenFlatAndNoffWhenSmooth();
    void secondFileResetsCameraAndMode();
    void failedSaveReportsAndKeepsTheDocument();
    void saveOverAReadOnlyFileIsRefused();
    void closingAModifiedDocumentAsksFirst();
    void badFileOnTheCommandLineLeavesTheWindowOpen();
    void fileFiltersListBothLetterCases();
    void recentFileOpensLikeFileOpen();
    void openAndSaveAsTakeTheChoosersAnswer();
    void profileColoursShowAtStartUp();
};

// Pins the state before any file is loaded, both as pixels and as camera values.
void WindowTest::noMeshShowsOnlyTheBackground() {
    auto app = startApp();
    QVERIFY(app);
    QVERIFY(!app->document().m_bHasMesh);
    const QImage image = picture(*app);
    // A null image has no pixels that could differ, so without this check the count below could be
    // zero for a picture that was never taken.
    QVERIFY(!image.isNull());
    QCOMPARE(pixelsUnlike(image, kBackground, 0), 0);
    // The default view of the empty document: bounds -1..1, eye at (0, 0, 4), far plane 20.
    const Camera& c = app->view().m_camera;
    // The eye stands twice the largest extent away from the centre and the far plane is ten times
    // the extent: for bounds -1..1 the extent is 2, giving 4 and 20. The second-file test checks
    // the same proportions with an extent of 1.
    QCOMPARE(c.from, Vector3(0, 0, 4));
    QCOMPARE(c.farPlane, 20.0);
}

// Tells the two sides of a face apart by colour: the same front face is looked at before and after
// its orientation is reversed.
void WindowTest::cubeShowsOutsideMaterialAndMirroredCubeTheInside() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    QVERIFY(app->document().m_bHasMesh);
    const QImage drawn = picture(*app);
    verifyHeadOnColour(centrePixel(drawn), 2);  // blue outside
    // The read-back of the last frame is that frame, in device pixels.
    const QImage last = app->view().lastPicture().convertToFormat(QImage::Format_RGB32);
    // Comparing sizes first makes a scaling mistake show up as two sizes rather than as a bare
    // image mismatch. The image was converted to RGB32 because QImage equality also takes the
    // pixel format into account.
    QCOMPARE(last.size(), QSize(app->view().m_clientWidth, app->view().m_clientHeight));
    QCOMPARE(last, drawn);
    // This changes the mesh behind the view's back, without a command, so the view is told to
    // repaint before the next picture is taken.
    mirrorInX(app->document());
    app->view().InvalidateRect();
    verifyHeadOnColour(centrePixel(picture(*app)), 0);  // red inside
}

// Walks through the four combinations of wireframe and shaded, starting from both on. The commands
// are toggles, so the order matters: each step builds on the state the previous one left.
void WindowTest::displayTogglesChangeWhatIsDrawn() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    const QImage both = picture(*app);
    // The helper counts pixels that differ from a colour, so the number of black ones is the total
    // minus that count. The tolerance of 40 stays well below the background's 192 and the
    // highlight's 178, so neither is taken for black.
    const int blackInBoth = both.width() * both.height() - pixelsUnlike(both, qRgb(0, 0, 0), 40);
    QCOMPARE_GT(blackInBoth, 0);

    QVERIFY(frame.runCommand(ID_VIEW_SHADED));  // wireframe only: unlit black lines
    const QImage lines = picture(*app);
    // With the faces off one looks straight through the cube, and no edge crosses the middle of
    // the picture.
    QCOMPARE(centrePixel(lines), kBackground);
    const int blackInLines = lines.width() * lines.height() - pixelsUnlike(lines, qRgb(0, 0, 0), 40);
    QCOMPARE_GT(blackInLines, 0);
    // Whatever is not background must be black: if the lines were lit or tinted, some pixels would
    // be in the first count and not in the second, and the difference would be above zero.
    QCOMPARE(pixelsUnlike(lines, kBackground, 0) - blackInLines, 0);

    QVERIFY(frame.runCommand(ID_VIEW_WIREFRAME));  // neither: background only
    QCOMPARE(pixelsUnlike(picture(*app), kBackground, 0), 0);

    QVERIFY(frame.runCommand(ID_VIEW_SHADED));  // faces only: no lines over them
    const QImage faces = picture(*app);
    verifyHeadOnColour(centrePixel(faces), 2);
    // Zero black pixels shows that the wireframe is really off and that the front face's shading
    // has no dark spots that the counts above could have mistaken for lines.
    QCOMPARE(faces.width() * faces.height() - pixelsUnlike(faces, qRgb(0, 0, 0), 40), 0);
}

// Compares one curved mesh under flat and smooth shading. On the cube seen head on, a change of
// normals would be much harder to tell from the picture.
void WindowTest::smoothShadingChangesTheShading() {
    auto app = startApp(QString::fromUtf8(TESSARY_TEST_DATA_DIR) + "/meshes/blobby.off");
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    // The wireframe is switched off first so that black lines do not cover part of the shading
    // being compared.
    QVERIFY(frame.runCommand(ID_VIEW_WIREFRAME));
    const QImage flat = picture(*app);
    QVERIFY(frame.runCommand(ID_VIEW_SMOOTH));
    // Smooth is stored as the absence of the FlatShading flag, so the flag is checked as well as
    // the picture.
    QVERIFY(!app->document().m_model.hasFlag(FlatShading));
    const QImage smooth = picture(*app);
    QCOMPARE_NE(flat, smooth);
    // Same silhouette: shading changes colours, not coverage.
    QCOMPARE(pixelsUnlike(flat, kBackground, 0), pixelsUnlike(smooth, kBackground, 0));
}

// Covers the mouse mapping in sequence on a single camera, so each expected distance is built on
// the one before it.
void WindowTest::leftDragOrbitsAndRightDragZooms() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CTessaryView& view = app->view();
    const Vector3 at = view.m_camera.at;
    QCOMPARE(view.m_camera.from, Vector3(0, 0, 4));

    drag(&view, Qt::LeftButton, QPoint(100, 100), QPoint(190, 100));  // 90 pixels right
    QCOMPARE(view.m_camera.at, at);
    // One pixel turns by one degree, so 90 pixels carry the eye from (0, 0, 4) onto the x axis at
    // distance 4 with z back at 0. The absolute value accepts either side, and 1e-9 absorbs the
    // rounding of the trigonometry.
    QCOMPARE_LT(std::abs(std::abs(view.m_camera.from.x) - 4.0), 1e-9);
    QCOMPARE_LT(std::abs(view.m_camera.from.z), 1e-9);

    const double d = eyeDistance(view.m_camera);
    drag(&view, Qt::RightButton, QPoint(100, 100), QPoint(100, 130));  // down: farther
    // The expected factor is 1.1 for this 30-pixel drag and 0.9 for the 40-pixel one below, so
    // direction counts here. Starting from d = 4 the distances are 4.4 and then 3.96: a step down
    // and a step up do not cancel out.
    QCOMPARE_LT(std::abs(eyeDistance(view.m_camera) - 1.1 * d), 1e-9);
    drag(&view, Qt::RightButton, QPoint(100, 100), QPoint(100, 60));  // up: nearer
    QCOMPARE_LT(std::abs(eyeDistance(view.m_camera) - 0.9 * 1.1 * d), 1e-9);
    drag(&view, Qt::RightButton, QPoint(100, 100), QPoint(150, 100));  // sideways: stays
    QCOMPARE_LT(std::abs(eyeDistance(view.m_camera) - 0.9 * 1.1 * d), 1e-9);

    // Both buttons: nothing moves.
    const Camera before = view.m_camera;
    // The events are sent one by one because the second press has to arrive while the first button
    // is still down, which a single-button drag cannot express.
    sendMouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
    sendMouse(&view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
    // Qt gives a move event no causing button, hence NoButton here; the buttons that count are the
    // two pressed before.
    sendMouse(&view, QEvent::MouseMove, Qt::NoButton, QPoint(60, 80));
    QCOMPARE(view.m_camera.from, before.from);
    // Both buttons are released again, so the drag below starts with none held.
    sendMouse(&view, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(60, 80));
    sendMouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(60, 80));

    // Free camera: a left drag turns the target about the eye.
    view.OnFreeCamera();
    // In free mode the roles are swapped: the eye has to stay exactly where it was while the
    // target moves, the reverse of the orbit checked at the top of this test.
    const Vector3 eye = view.m_camera.from;
    drag(&view, Qt::LeftButton, QPoint(100, 100), QPoint(120, 90));
    QCOMPARE(view.m_camera.from, eye);
    QCOMPARE_NE(view.m_camera.at, at);
}

// Sends the keys to the frame rather than to the view, since the shortcuts belong to the menu
// commands, and reads the effect from the view's camera.
void WindowTest::keysLoadAndSaveViewsAndToggleFreeCamera() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    CTessaryView& view = app->view();
    // Bounds -1..1: centre 0, largest extent 2.
    QTest::keyClick(&frame, Qt::Key_2);
    // View two is the centre plus twice the extent along each axis: 0 + 2 * 2 = 4 three times.
    QCOMPARE(view.m_camera.from, Vector3(4, 4, 4));
    QTest::keyClick(&frame, Qt::Key_3);
    QCOMPARE(view.m_camera.from, Vector3(0, -4, 0));
    // From (0, -4, 0) the line of sight runs along y, so an up vector along y would be parallel to
    // it and leave the camera's roll undefined. This view therefore uses z as up.
    QCOMPARE(view.m_camera.up, Vector3(0, 0, 1));
    QTest::keyClick(&frame, Qt::Key_Home);
    QCOMPARE(view.m_camera.from, Vector3(0, 0, 4));

    // An uneven drag leaves the camera in a position that matches none of the preset views, so
    // finding it again later proves that it came from the saved slot.
    drag(&view, Qt::LeftButton, QPoint(100, 100), QPoint(133, 121));
    const Camera turned = view.m_camera;
    QTest::keyClick(&frame, Qt::Key_1, Qt::ControlModifier);  // save view one
    QCOMPARE(view.m_camera.from, turned.from);                // saving does not move
    // Going Home first moves the camera away. Without it the load below would pass even if the key
    // did nothing.
    QTest::keyClick(&frame, Qt::Key_Home);
    QTest::keyClick(&frame, Qt::Key_1);
    QCOMPARE(view.m_camera.from, turned.from);
    QCOMPARE(view.m_camera.at, turned.at);
    QCOMPARE(view.m_camera.up, turned.up);

    QCOMPARE(view.m_cameraMode, CameraMode::Orbit);
    // Ctrl+C is Copy (disabled), not the toggle; the plain keys want no modifier at all.
    for (Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
        QTest::keyClick(&frame, Qt::Key_C, held);
        QCOMPARE(view.m_cameraMode, CameraMode::Orbit);
    }
    // Alt+2 must not load view two. The eye is still at the turned position, whereas a load would
    // have put it at (4, 4, 4).
    QTest::keyClick(&frame, Qt::Key_2, Qt::AltModifier);
    QCOMPARE(view.m_camera.from, turned.from);
    QTest::keyClick(&frame, Qt::Key_C);
    QCOMPARE(view.m_cameraMode, CameraMode::Free);
    // The menu's check mark has to follow the mode when the change comes from the keyboard too.
    QVERIFY(frame.action(ID_VIEW_FREE_CAMERA)->isChecked());
    QTest::keyClick(&frame, Qt::Key_C);
    QCOMPARE(view.m_cameraMode, CameraMode::Orbit);
}

// --- menu states ---

namespace {

// What the enable rules need to know of a document. The test fills it from the expected columns of
// its data row, not from the document, so a wrong flag in the document cannot bend the expectation
// to match.
struct DocFacts {
    bool hasMesh;
    bool regular;
    bool closed;
    MeshKind kind;
};

// Judges the kind alone; a mesh-less document has MeshKind::None, so it is false there as well.
bool isTriangles(const DocFacts& f) {
    return f.kind == MeshKind::Triangles;
}

// The enable rules of the menus, command by command.
const std::vector<std::pair<unsigned, std::function<bool(const DocFacts&)>>>& enableRules() {
    // Built on the first call and then shared by the data rows, which is why a reference can be
    // returned. The rules describe a freshly opened document, and the test overrides Revert and
    // Undo after an edit. A command is checked only if it has an entry here, so adding one to the
    // menus calls for adding one to this list.
    static const std::vector<std::pair<unsigned, std::function<bool(const DocFacts&)>>> rules = {
        {ID_FILE_NEW, [](const DocFacts&) { return true; }},
        {ID_FILE_OPEN, [](const DocFacts&) { return true; }},
        {ID_FILE_SAVE, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_FILE_SAVE_AS, [](const DocFacts& f) { return f.hasMesh; }},  // an empty file would not read back
        {ID_FILE_REVERT, [](const DocFacts&) { return false; }},         // nothing modified yet
        {ID_APP_EXIT, [](const DocFacts&) { return true; }},
        {ID_EDIT_UNDO, [](const DocFacts&) { return false; }},  // nothing done yet
        {ID_EDIT_REDO, [](const DocFacts&) { return false; }},
        {ID_EDIT_HISTORY_MEMORY, [](const DocFacts&) { return true; }},
        {ID_EDIT_CUT, [](const DocFacts&) { return false; }},
        {ID_EDIT_COPY, [](const DocFacts&) { return false; }},
        {ID_EDIT_PASTE, [](const DocFacts&) { return false; }},
        {ID_FILE_PRINT, [](const DocFacts&) { return false; }},
        {ID_VIEW_WIREFRAME, [](const DocFacts&) { return true; }},
        {ID_VIEW_SHADED, [](const DocFacts&) { return true; }},
        {ID_VIEW_SMOOTH, [](const DocFacts&) { return true; }},
        {ID_COLOR_OUTSIDE_SET, [](const DocFacts&) { return true; }},
        {ID_COLOR_OUTSIDE_DEFAULT, [](const DocFacts&) { return true; }},
        {ID_COLOR_INSIDE_SET, [](const DocFacts&) { return true; }},
        {ID_COLOR_INSIDE_DEFAULT, [](const DocFacts&) { return true; }},
        {ID_COLOR_WIREFRAME_SET, [](const DocFacts&) { return true; }},
        {ID_COLOR_WIREFRAME_DEFAULT, [](const DocFacts&) { return true; }},
        {ID_COLOR_BACKGROUND_SET, [](const DocFacts&) { return true; }},
        {ID_COLOR_BACKGROUND_DEFAULT, [](const DocFacts&) { return true; }},
        {ID_LIGHTING_SET, [](const DocFacts&) { return true; }},
        {ID_LIGHTING_DEFAULT, [](const DocFacts&) { return true; }},
        {ID_VIEW_FREE_CAMERA, [](const DocFacts&) { return true; }},
        {ID_VIEW_ORTHOGRAPHIC, [](const DocFacts&) { return true; }},
        {ID_VIEW_POINTS, [](const DocFacts&) { return true; }},
        {ID_VIEW_COLORS, [](const DocFacts&) { return false; }},  // no fixture here has colours of its own
        {ID_VIEW_TOOLBAR, [](const DocFacts&) { return true; }},
        {ID_VIEW_STATUS_BAR, [](const DocFacts&) { return true; }},
        {ID_EXPORT_IMAGE, [](const DocFacts&) { return true; }},
        {ID_APP_ABOUT, [](const DocFacts&) { return true; }},
        // the shared rule: a mesh
        {ID_TOOLS_MATRIX_TRANSFORM, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_MESH_INFO, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_TOOLS_PERTURB, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_TOOLS_NORMALIZE, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_EXPORT_POINTS, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_EXPORT_PLY, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_EXPORT_OBJ, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_EXPORT_3MF, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEWING_SET, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_LOAD_DEFAULT, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_LOAD_ONE, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_LOAD_TWO, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_LOAD_THREE, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_SAVE_ONE, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_SAVE_TWO, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_SAVE_THREE, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_LOOKAT_CENTER, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_LOOKAT_CENTROID, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_LOOKAT_ZERO, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_FIT_MESH, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_FRONT, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_BACK, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_LEFT, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_RIGHT, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_TOP, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_BOTTOM, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_VIEW_ISOMETRIC, [](const DocFacts& f) { return f.hasMesh; }},
        // rules of their own
        {ID_EXPORT_STL_ASCII, [](const DocFacts& f) { return f.hasMesh && isTriangles(f); }},
        {ID_EXPORT_STL_BINARY, [](const DocFacts& f) { return f.hasMesh && isTriangles(f); }},
        {ID_TOOLS_DECIMATE, [](const DocFacts& f) { return f.hasMesh && f.regular && isTriangles(f); }},
        {ID_TOOLS_TESSELLATE, [](const DocFacts& f) { return f.hasMesh && !isTriangles(f); }},
        {ID_SUBDIVIDE_4SPLIT, [](const DocFacts& f) { return f.hasMesh && f.regular && isTriangles(f); }},
        {ID_SUBDIVIDE_9SPLIT, [](const DocFacts& f) { return f.hasMesh && f.regular && isTriangles(f); }},
        {ID_SUBDIVIDE_LOOP, [](const DocFacts& f) { return f.hasMesh && f.regular && isTriangles(f); }},
        {ID_SUBDIVIDE_PN_SPLIT, [](const DocFacts& f) { return f.hasMesh && f.regular && isTriangles(f); }},
        {ID_SUBDIVIDE_BUTTERFLY,
         [](const DocFacts& f) { return f.hasMesh && f.regular && f.closed && isTriangles(f); }},
        {ID_SUBDIVIDE_CATMULL_CLARK, [](const DocFacts& f) { return f.hasMesh && f.regular; }},
        {ID_SUBDIVIDE_QUAD_SPLIT, [](const DocFacts& f) { return f.hasMesh && f.regular; }},
        {ID_SUBDIVIDE_DOO_SABIN, [](const DocFacts& f) { return f.hasMesh && f.regular && f.closed; }},
        // Repair and Smooth take an irregular mesh too: they are what makes one regular.
        {ID_TOOLS_SMOOTH, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_REPAIR_WELD, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_REPAIR_REMOVE_UNREFERENCED, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_REPAIR_REMOVE_DEGENERATE, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_REPAIR_REMOVE_SMALL_PIECES, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_REPAIR_ORIENT, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_REPAIR_MAKE_REGULAR, [](const DocFacts& f) { return f.hasMesh; }},
        {ID_REPAIR_FILL_HOLES, [](const DocFacts& f) { return f.hasMesh && !f.closed; }},
    };
    return rules;
}

}  // namespace

// Each row names a fixture and the facts expected of it once it has been loaded and, where asked
// for, subdivided. Values are streamed in the order of the columns, so a new column has to be
// added to every row in the same place.
void WindowTest::menuStatesFollowTheDocument_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("catmullClarkFirst");
    QTest::addColumn<bool>("hasMesh");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("kind");
    // An empty name means starting without a file. The kind travels as an int and is cast back by
    // the test.
    QTest::newRow("no mesh") << QString() << false << false << false << false << int(MeshKind::None);
    QTest::newRow("open triangles") << "tri" << false << true << true << false << int(MeshKind::Triangles);
    QTest::newRow("closed triangles") << "tricube" << false << true << true << true << int(MeshKind::Triangles);
    QTest::newRow("quads") << "cube" << false << true << true << true << int(MeshKind::Quads);
    QTest::newRow("polygons") << "prism" << false << true << true << true << int(MeshKind::Polygons);
    // The one irregular row. It is open and made of triangles, so it separates commands that need
    // a regular mesh, such as Decimate and Loop, from the repair commands and Smooth, which stay
    // enabled.
    QTest::newRow("irregular") << "fin" << false << true << false << false << int(MeshKind::Triangles);
    // Catmull-Clark splits each triangle into three quads, so the expected kind is Quads although
    // the file holds triangles. Commands such as Loop must therefore be disabled by the edit, and
    // Tessellate enabled.
    QTest::newRow("after catmull-clark") << "tricube" << true << true << true << true << int(MeshKind::Quads);
}

// Loads the row's mesh, confirms that the document classifies it as the row says, then compares
// the actions with the rules. Checking the facts first separates a wrong classification from a
// wrong enable rule.
void WindowTest::menuStatesFollowTheDocument() {
    QFETCH(QString, file);
    QFETCH(bool, catmullClarkFirst);
    QFETCH(bool, hasMesh);
    QFETCH(bool, regular);
    QFETCH(bool, closed);
    QFETCH(int, kind);

    const std::map<QString, const char*> texts = {{"tri", kTriangleOff},
                                                  {"tricube", kTriangleCubeOff},
                                                  {"cube", kCubeOff},
                                                  {"prism", kPrismOff},
                                                  {"fin", kFinOff}};
    // The test for an empty name comes first because at() throws for a key that is not in the map.
    auto app = startApp(file.isEmpty() ? QString() : fixtures->write(file + ".off", texts.at(file)));
    QVERIFY(app);
    CTessaryDoc& doc = app->document();
    CMainFrame& frame = app->frame();

    // Tracks whether the row edited the mesh; it decides below what Revert and Undo should be.
    bool modified = false;
    if (catmullClarkFirst) {
        QVERIFY(frame.runCommand(ID_SUBDIVIDE_CATMULL_CLARK));
        QCOMPARE(int(doc.m_model.meshKind), int(MeshKind::Quads));
        modified = true;
    }
    QCOMPARE(doc.m_bHasMesh, hasMesh);
    // Without a mesh the regular, closed and kind columns are not compared with the document. They
    // still go into the rules, where hasMesh being false settles the result.
    if (hasMesh) {
        QCOMPARE(doc.m_bRegular, regular);
        QCOMPARE(doc.m_bClosed, closed);
        QCOMPARE(int(doc.m_model.meshKind), kind);
    }

    // As the user would see them: the states are those set when the menu opens.
    for (QAction* menu : frame.menuBar()->actions()) {
        // The signal is emitted by hand, so the states get refreshed without a menu popping up on
        // screen.
        emit menu->menu()->aboutToShow();
    }
    const DocFacts f{hasMesh, regular, closed, static_cast<MeshKind>(kind)};
    for (const auto& [id, rule] : enableRules()) {
        QAction* a = frame.action(id);
        QVERIFY2(a != nullptr, qPrintable(QString::number(id)));
        bool expected = rule(f);
        // These two depend on the document's history rather than on its mesh, so the table's false
        // holds only until the first edit. Redo stays false in either case, because nothing has
        // been undone.
        if (id == ID_FILE_REVERT || id == ID_EDIT_UNDO) {
            expected = modified;
        }
        QVERIFY2(a->isEnabled() == expected,
                 qPrintable(QString("%1 (%2) enabled %3").arg(a->text()).arg(id).arg(a->isEnabled())));
        // A disabled item's command never runs; an enabled one does.
        if (!expected) {
            // Running is tried for the disabled commands alone. The enabled ones include Exit and
            // the subdivisions, which would end the session or change the mesh that the remaining
            // rules are judged by.
            QVERIFY2(!frame.runCommand(id), qPrintable(a->text()));
        }
    }
}

// Pins the defaults a user meets at start-up, then switches two of them to see that the check
// marks follow.
void WindowTest::startStateOfChecksToolbarAndStatusBar() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    struct Check {
        unsigned id;
        bool checked;
    };
    for (const Check c :
         {Check{ID_VIEW_WIREFRAME, true}, Check{ID_VIEW_SHADED, true}, Check{ID_VIEW_SMOOTH, false},
          Check{ID_VIEW_FREE_CAMERA, false}, Check{ID_VIEW_ORTHOGRAPHIC, false}, Check{ID_VIEW_POINTS, false},
          Check{ID_VIEW_COLORS, false}, Check{ID_VIEW_TOOLBAR, false}, Check{ID_VIEW_STATUS_BAR, true}}) {
        QAction* a = frame.action(c.id);
        QVERIFY2(a->isCheckable() && a->isChecked() == c.checked, qPrintable(a->text()));
    }
    // isHidden() tells that the toolbar itself is switched off; a false isVisible() could also
    // come from a parent that is not on screen.
    QVERIFY(frame.toolBar()->isHidden());
    QVERIFY(frame.statusBar()->isVisible());
    QCOMPARE(frame.statusBar()->currentMessage(), QString("Ready"));
    QVERIFY(frame.runCommand(ID_VIEW_TOOLBAR));
    QVERIFY(frame.toolBar()->isVisible());
    QVERIFY(frame.action(ID_VIEW_TOOLBAR)->isChecked());
    QVERIFY(frame.runCommand(ID_VIEW_SMOOTH));
    QVERIFY(frame.action(ID_VIEW_SMOOTH)->isChecked());
    // Toolbar buttons of commands without handlers are disabled like their menu items.
    for (QAction* a : frame.toolBar()->actions()) {
        // Toolbar actions carry their command id as data. One without data, such as a separator,
        // yields 0 from toUInt().
        const unsigned id = a->data().toUInt();
        if (id == ID_EDIT_CUT || id == ID_EDIT_COPY || id == ID_EDIT_PASTE || id == ID_FILE_PRINT) {
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        }
    }
}

namespace {

// A menu as text: items by their text, "-" for a separator, submenus in brackets.
QString describe(const QMenu* menu) {
    // Calls itself for submenus, so nesting appears as nested brackets. Separators and submenus
    // are listed whether visible or not, while a plain item is listed only when visible; the
    // unused recent-file entries therefore do not show up in the result.
    QStringList items;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            items << "-";
        } else if (a->menu() != nullptr) {
            items << a->text() + " [" + describe(a->menu()) + "]";
        } else if (a->isVisible()) {
            items << a->text();
        }
    }
    return items.join(" | ");
}

}  // namespace

// Compares whole menus as single strings, so a missing, moved or renamed item fails the test.
// Mnemonic ampersands and the shortcut after the tab are part of an action's text and have to
// match as well.
void WindowTest::menusHaveTheirTextsInOrder() {
    auto app = startApp();
    QVERIFY(app);
    QStringList bar;
    QStringList menus;
    for (QAction* a : app->frame().menuBar()->actions()) {
        bar << a->text();
        menus << describe(a->menu());
    }
    // Checked before the menus are indexed: a mismatch ends the test here, so the indexes 0 to 6
    // below are known to exist.
    QCOMPARE(bar, QStringList({"&File", "&Edit", "&View", "&Subdivision", "E&xport", "&Tools", "&Help"}));
    // No file has been opened, so a single "Recent File" entry stands where the list of names
    // would be.
    QCOMPARE(menus[0], QString("&New\tCtrl+N | &Open...\tCtrl+O | &Save\tCtrl+S | Save &As... | Revert | - | "
                               "Recent File | - | E&xit"));
    QCOMPARE(menus[1], QString("&Undo\tCtrl+Z | &Redo\tCtrl+Y | - | Cu&t\tCtrl+X | &Copy\tCtrl+C | &Paste\tCtrl+V | "
                               "Copy &Image\tCtrl+Shift+C | - | &History Memory..."));
    // The same texts, such as "&Default", occur at several levels; the brackets show which submenu
    // each one belongs to.
    QCOMPARE(
        menus[2],
        QString(
            "Mesh &Info... | - | &Display [&Wireframe | &Shaded | S&mooth | &Points | &Colors | &Orthographic\tNum+5 | "
            "&Boundaries | P&roblems] | "
            "&Colors [&Mesh [&Outside [&Set... | &Default] | &Inside [&Set... | &Default] | "
            "&Wireframe [&Set... | &Default]] | &Background [&Set... | &Default]] | "
            "&Lighting [&Set... | &Default] | "
            "Vie&wing [&Set... | &Load [&Default\tHome | View One\t&1 | View Two\t&2 | View Three\t&3] | "
            "&Save [View One\tCtrl+&1 | View Two\tCtrl+&2 | View Three\tCtrl+&3] | "
            "Look &At [&Center | Cen&troid | &Zero] | - | Free &camera\tC] | &Fit Mesh\tF | "
            "Standard &Views [&Front\tNum+1 | &Back\tCtrl+Num+1 | &Left\tCtrl+Num+3 | &Right\tNum+3 | "
            "&Top\tNum+7 | B&ottom\tCtrl+Num+7 | &Isometric] | - | &Toolbar | &Status Bar"));
    QCOMPARE(menus[3], QString("&4-Split | &9-Split | &Butterfly | &Catmull-Clark | &Doo-Sabin | &Loop | &PN-Split | "
                               "&Quad-Split"));
    QCOMPARE(menus[4], QString("&Image to BMP... | I&mage... | - | Mesh to &ASCII STL.. | Mesh to &Binary STL.. | "
                               "Mesh to Point &Cloud... | Mesh to &PLY... | Mesh to &OBJ... | Mesh to &3MF..."));
    QCOMPARE(menus[5], QString("&Matrix Transform... | &Decimate... | &Perturb... | &Tessellate | &Normalize | - | "
                               "M&easure Distance\tM | - | "
                               "&Smooth... | &Repair [&Weld Vertices... | Remove &Unreferenced Vertices | "
                               "Remove &Degenerate Faces | Remove Small &Pieces... | &Orient Faces | &Fill Holes... | "
                               "- | Make &Regular]"));
    QCOMPARE(menus[6], QString("&About Tessary..."));
}

// Follows the prompt through a menu's life: it appears when an item is highlighted and gives way
// to "Ready" once the menu is gone.
void WindowTest::statusBarShowsPromptOfHighlightedItem() {
    auto app = startApp();
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    QMenu* file = frame.menuBar()->actions().first()->menu();
    frame.menuBar()->setActiveAction(frame.menuBar()->actions().first());
    // The menu has to be on screen before an item in it is highlighted. The QTRY forms keep the
    // event loop running while they wait, which lets the popup and the status bar catch up.
    QTRY_VERIFY(file->isVisible());
    file->setActiveAction(frame.action(ID_FILE_OPEN));
    QTRY_COMPARE(frame.statusBar()->currentMessage(), QString("Open an existing document"));
    // The prompt and the tool tip are separate texts: the long one goes to the status bar, the
    // short one to the tip.
    QCOMPARE(frame.action(ID_FILE_OPEN)->toolTip(), QString("Open"));
    // Closing the popup and clearing the bar's active entry are two steps; the check that follows
    // expects the prompt to be gone after both.
    file->hide();
    frame.menuBar()->setActiveAction(nullptr);
    QTRY_COMPARE(frame.statusBar()->currentMessage(), QString("Ready"));
}

// Disturbs the mesh, a saved view, the camera position and the camera mode, then reverts and
// checks which of them are reset and which one survives.
void WindowTest::revertRereadsTheFileAndRefitsTheView() {
    const QString path = fixtures->write("cube.off", kCubeOff);
    auto app = startApp(path);
    QVERIFY(app);
    CTessaryDoc& doc = app->document();
    CMainFrame& frame = app->frame();
    CTessaryView& view = app->view();
    QVERIFY(!frame.action(ID_FILE_REVERT)->isEnabled());

    mirrorInX(doc);
    view.saveView(1);
    view.OnFreeCamera();
    drag(&view, Qt::RightButton, QPoint(10, 10), QPoint(10, 40));
    // The document was changed directly and no menu was opened, so the states are refreshed here
    // before the action is read.
    frame.updateCommandStates();
    QVERIFY(frame.action(ID_FILE_REVERT)->isEnabled());
    // A value that no fit of this cube would give: if the slot still held it after the revert, the
    // saved views would not have been refitted.
    view.m_viewSlots[1].from = Vector3(9, 9, 9);

    // The answer is set before the command runs because the box is modal: the command does not
    // return until it has been answered.
    answerNextMessageBox(QMessageBox::Yes);
    QVERIFY(frame.runCommand(ID_FILE_REVERT));
    QCOMPARE(takeAnsweredText(),
             QString("Revert to the saved file? Changes since the last save are lost, and Revert cannot be undone."));
    QVERIFY(!doc.IsModified());
    QVERIFY(!frame.action(ID_FILE_REVERT)->isEnabled());
    verifyHeadOnColour(centrePixel(picture(*app)), 2);     // outside again: the file's orientation
    QCOMPARE(view.m_camera.from, Vector3(0, 0, 4));        // default view of the re-read mesh
    // The slot index is the digit of its key, so this is view one. Its default for the cube is (0,
    // 4, 4), twice the extent of 2 along y and z.
    QCOMPARE(view.m_viewSlots[1].from, Vector3(0, 4, 4));  // saved views refitted
    // This is where Revert differs from opening another file, which puts the camera back into
    // Orbit.
    QCOMPARE(view.m_cameraMode, CameraMode::Free);         // the mode is kept
}

// Opens a broken file over a modified document and checks that its mesh, name, title, modified
// flag and picture are as before.
void WindowTest::badFileShowsErrorAndKeepsTheDocument() {
    const QString good = fixtures->write("cube.off", kCubeOff);
    // The faulty line is the fourth: the header, the counts and the first vertex come before it,
    // and "zero" stands where the second vertex needs a number.
    const QString bad = fixtures->write("bad.off", "OFF\n3 1 0\n0 0 0\n1 0 zero\n0 1 0\n3 0 1 2\n");
    auto app = startApp(good);
    QVERIFY(app);
    CTessaryDoc& doc = app->document();
    mirrorInX(doc);
    // Taken after the mirroring, so the comparison at the end also notices if the unsaved change
    // was lost and the file's own cube came back.
    const QImage before = picture(*app);
    // The file is read before anything is asked: no save prompt, only the reason.
    answerNextMessageBox();
    QVERIFY(!app->OpenDocumentFile(bad));
    const QString message = takeAnsweredText();
    QVERIFY2(message.contains("bad.off") && message.contains("line 4"), qPrintable(message));
    QVERIFY(doc.m_bHasMesh);
    QCOMPARE(doc.mesh().faceCount(), 6);
    QVERIFY(doc.IsModified());
    QCOMPARE(QString::fromStdString(doc.m_strMeshName), QString("cube"));
    QCOMPARE(shownTitle(app->frame()), QString("cube.off* - Tessary"));
    QCOMPARE(picture(*app), before);
    // The list holds absolute paths, so the name is made absolute first; otherwise the entry could
    // be present and still not be found.
    QVERIFY(!app->recentFiles().contains(QFileInfo(bad).absoluteFilePath()));
}

// The shading mode picks the header: smooth shading needs a normal per vertex, which the NOFF
// variant of the format carries. The file is then opened again to show that it reads back.
void WindowTest::saveWritesOffWhenFlatAndNoffWhenSmooth() {
    const QString path = fixtures->write("cube.off", kCubeOff);
    auto app = startApp(path);
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    CTessaryDoc& doc = app->document();
    const auto firstLine = [](const QString& p) {
        QFile f(p);
        // A file that cannot be opened gives a text that matches neither header, so the failure
        // message shows what went wrong.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString("(unreadable)");
    };

    const QString flat = fixtures->path("flat.off");
    // Saving under a new path makes that path the document's own: the name and the title change
    // with it, and the plain Save further down writes there too.
    QVERIFY(app->DoSave(flat));
    QCOMPARE(firstLine(flat), QString("OFF"));
    QCOMPARE(QString::fromStdString(doc.m_strMeshName), QString("flat"));
    QCOMPARE(shownTitle(frame), QString("flat.off - Tessary"));

    QVERIFY(frame.runCommand(ID_VIEW_SMOOTH));
    QVERIFY(frame.runCommand(ID_FILE_SAVE));  // Save goes to the document's own file
    QCOMPARE(firstLine(flat), QString("NOFF"));

    QVERIFY(app->OpenDocumentFile(flat));
    QVERIFY(doc.m_bHasMesh);
    QCOMPARE(doc.mesh().faceCount(), 6);
    // The kind and the closed flag are worked out again on loading, so these lines show that the
    // faces and their shared vertices survived the trip.
    QCOMPARE(int(doc.m_model.meshKind), int(MeshKind::Quads));
    QVERIFY(doc.m_bClosed);
    QCOMPARE(app->recentFiles().first(), QFileInfo(flat).absoluteFilePath());
}

// The counterpart of the revert test: a different file brings the camera, the saved views and the
// mode all back to their defaults.
void WindowTest::secondFileResetsCameraAndMode() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CTessaryView& view = app->view();
    view.OnFreeCamera();
    view.saveView(2);
    // Free mode and a view saved for the cube are in place by now, so leftovers from the first
    // file would show in the checks below.
    QVERIFY(app->OpenDocumentFile(fixtures->write("tri.off", kTriangleOff)));
    // Triangle bounds (0,0,0)-(1,1,0): centre (0.5, 0.5, 0), largest extent 1.
    QCOMPARE(view.m_camera.from, Vector3(0.5, 0.5, 2.0));
    QCOMPARE(view.m_camera.at, Vector3(0.5, 0.5, 0.0));
    // The near plane is a tenth of the extent and the far plane ten times it, so an extent of 1
    // gives 0.1 and 10.
    QCOMPARE(view.m_camera.nearPlane, 0.1);
    QCOMPARE(view.m_camera.farPlane, 10.0);
    // View two again lies twice the extent from the centre along each axis: 0.5 + 2, 0.5 + 2 and 0
    // + 2.
    QCOMPARE(view.m_viewSlots[2].from, Vector3(2.5, 2.5, 2.0));
    QCOMPARE(view.m_cameraMode, CameraMode::Orbit);
}

// A save that fails must not take over the new name or clear the modified flag, otherwise the
// change would look saved.
void WindowTest::failedSaveReportsAndKeepsTheDocument() {
    const QString path = fixtures->write("cube.off", kCubeOff);
    auto app = startApp(path);
    QVERIFY(app);
    CTessaryDoc& doc = app->document();
    mirrorInX(doc);
    answerNextMessageBox();
    // The parent folder does not exist, so the file cannot be created.
    QVERIFY(!app->DoSave(fixtures->path("no-such-folder/copy.off")));
    QVERIFY(!takeAnsweredText().isEmpty());
    QVERIFY(doc.IsModified());
    QCOMPARE(QString::fromStdString(doc.m_strMeshName), QString("cube"));
    QCOMPARE(shownTitle(app->frame()), QString("cube.off* - Tessary"));
    // Revert still has both things it needs: the original file and a change to discard.
    QVERIFY(doc.canRevert());
}

// File > Save refuses a read-only file as the save dialog does: the box, the file untouched,
// the document still modified.
void WindowTest::saveOverAReadOnlyFileIsRefused() {
    const QString path = fixtures->write("locked.off", kCubeOff);
    // Write permission is taken away before the application starts, so the file is read-only from
    // the moment it is opened.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    auto app = startApp(path);
    QVERIFY(app);
    CTessaryDoc& doc = app->document();
    mirrorInX(doc);
    answerNextMessageBox();
    // The result tells that the command was run, not that the save worked; the refusal shows in
    // the box and in the modified flag.
    QVERIFY(app->frame().runCommand(ID_FILE_SAVE));
    const QString message = takeAnsweredText();
    QVERIFY2(message.contains("Access denied"), qPrintable(message));
    QVERIFY(doc.IsModified());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole content is compared, so a file that was truncated or partly written before the
    // refusal would be caught.
    QCOMPARE(QString::fromLatin1(file.readAll()), QString::fromLatin1(kCubeOff));
}

// Closes the same window twice. Cancel has to keep it open with the change still pending, so that
// the second attempt asks again.
void WindowTest::closingAModifiedDocumentAsksFirst() {
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    mirrorInX(app->document());
    answerNextMessageBox(QMessageBox::Cancel);
    QVERIFY(!frame.close());
    QCOMPARE(takeAnsweredText(), QString("Save changes to cube.off?"));
    QVERIFY(frame.isVisible());

    // "No" discards the change and lets the window close.
    answerNextMessageBox(QMessageBox::No);
    QVERIFY(frame.close());
    QVERIFY(!takeAnsweredText().isEmpty());
}

// Builds the application object directly instead of through startApp, because the result of
// InitInstance is itself under test. The answer is set first, as the box comes up during start-up.
void WindowTest::badFileOnTheCommandLineLeavesTheWindowOpen() {
    const QString bad = fixtures->write("notoff.off", "PLY\n");
    CTessaryApp app;
    answerNextMessageBox();
    // Start-up counts as successful even though the file could not be read: the user is left with
    // an empty, untitled document.
    QVERIFY(app.InitInstance({bad}, false));
    QVERIFY2(takeAnsweredText().contains("notoff.off"), "the box names the file");
    QVERIFY(!app.document().m_bHasMesh);
    QCOMPARE(QString::fromStdString(app.document().GetTitle()), QString("Untitled"));
}

// Checks the translation from pairs of label and patterns, separated by bars, to Qt's form with
// ";;" between filters. The patterns in the label's brackets are replaced by the real ones in both
// letter cases, and "*.*" becomes "*", which also matches names without a dot.
void WindowTest::fileFiltersListBothLetterCases() {
    QCOMPARE(qtFileFilter("Windows Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*||"),
             QString("Windows Bitmaps (*.bmp *.BMP);;All Files (*)"));
    QCOMPARE(qtFileFilter("OFF Meshes (*.OFF)|*.off|All Files (*.*)|*.*||"),
             QString("OFF Meshes (*.off *.OFF);;All Files (*)"));
    // Two patterns that differ only in case share their lower and upper forms. These appear once,
    // and the mixed-case spelling is kept after them.
    QCOMPARE(qtFileFilter("STL Files (*.stl)|*.stl;*.Stl||"), QString("STL Files (*.stl *.STL *.Stl)"));
}

// Opening a file puts it at the front of the list, and choosing it from the menu does the same.
void WindowTest::recentFileOpensLikeFileOpen() {
    const QString cube = fixtures->write("cube.off", kCubeOff);
    const QString tri = fixtures->write("tri.off", kTriangleOff);
    auto app = startApp(cube);
    QVERIFY(app);
    QVERIFY(app->OpenDocumentFile(tri));
    QCOMPARE(app->recentFiles(), QStringList({QFileInfo(tri).absoluteFilePath(), QFileInfo(cube).absoluteFilePath()}));
    CMainFrame& frame = app->frame();
    // The entries are refreshed by hand because no menu is opened here.
    frame.updateRecentFileMenu();
    // Entry 0 is the triangle opened last, so the cube is entry 1.
    QVERIFY2(frame.action(ID_FILE_MRU_FIRST + 1)->text().endsWith("cube.off"),
             qPrintable(frame.action(ID_FILE_MRU_FIRST + 1)->text()));
    QVERIFY(frame.runCommand(ID_FILE_MRU_FIRST + 1));
    // The kind shows that the mesh really changed: the triangle would report Triangles.
    QCOMPARE(int(app->document().m_model.meshKind), int(MeshKind::Quads));
    QCOMPARE(shownTitle(frame), QString("cube.off - Tessary"));
    QVERIFY2(app->recentFiles().first().endsWith("cube.off"), qPrintable(app->recentFiles().first()));
    // Unused entries are hidden and disabled.
    QVERIFY(!frame.action(ID_FILE_MRU_FIRST + 2)->isVisible());
    QVERIFY(!frame.runCommand(ID_FILE_MRU_FIRST + 2));
}

// Runs Open and Save As with prepared answers in place of a dialog, and checks both what the
// application asked for and what it did with the reply.
void WindowTest::openAndSaveAsTakeTheChoosersAnswer() {
    const QString cube = fixtures->write("cube.off", kCubeOff);
    auto app = startApp();
    QVERIFY(app);
    CMainFrame& frame = app->frame();
    CTessaryDoc& doc = app->document();
    // Nothing hands this object to the application, yet it receives the requests, so it has to
    // exist before the first command that asks for a file.
    ChooserAnswers chooser;

    chooser.cancel();
    // A cancelled chooser still counts as a command that ran, hence true, and the document stays
    // empty.
    QVERIFY(frame.runCommand(ID_FILE_OPEN));
    QVERIFY(!doc.m_bHasMesh);
    chooser.choose(cube.toStdString());
    QVERIFY(frame.runCommand(ID_FILE_OPEN));
    // The cancelled request is recorded too, so the one that was answered is at index 1.
    QCOMPARE(chooser.requests.size(), std::size_t(2));
    QCOMPARE(chooser.requests[1].kind, FileChooserRequest::Kind::Open);
#ifdef TESSARY_HAS_SCENE_IMPORT
    // The leading space lets the list be appended straight after the other patterns; mid(1) drops
    // it where the list opens a bracket of its own.
    const QString scenes = " *.gltf *.GLTF *.glb *.GLB *.3mf *.3MF *.dae *.DAE *.fbx *.FBX *.3ds *.3DS";
    const QString sceneFilter = "Scenes (" + scenes.mid(1) + ");;";
#else
    // Both stay empty without scene import, so the expected filter below needs no second version.
    const QString scenes, sceneFilter;
#endif
    QCOMPARE(qtFileFilter(chooser.requests[1].filter),
             "Meshes (*.off *.OFF *.stl *.STL *.ply *.PLY *.obj *.OBJ" + scenes +
                 ");;OFF Meshes (*.off *.OFF);;"
                 "STL Files (*.stl *.STL);;PLY Files (*.ply *.PLY);;OBJ Files (*.obj *.OBJ);;" +
                 sceneFilter + "All Files (*)");
    QCOMPARE(int(doc.m_model.meshKind), int(MeshKind::Quads));
    QCOMPARE(shownTitle(frame), QString("cube.off - Tessary"));

    // Save As offers the document's own path and the OFF extension, and writes where it is told.
    const QString copy = fixtures->path("copy.off");
    chooser.choose(copy.toStdString());
    QVERIFY(frame.runCommand(ID_FILE_SAVE_AS));
    // Held by reference into the recorded requests, so it is read before another request is added.
    const FileChooserRequest& saveAs = chooser.requests.back();
    QCOMPARE(saveAs.kind, FileChooserRequest::Kind::Save);
    // The first save name offered is the full path of the open file, not just its name.
    QCOMPARE(QString::fromStdString(saveAs.initialName), QFileInfo(cube).absoluteFilePath());
    QCOMPARE(saveAs.defaultExtension, std::string("off"));
    QCOMPARE_GT(QFileInfo(copy).size(), 0);
    QCOMPARE(shownTitle(frame), QString("copy.off - Tessary"));
}

// Colours stored in the settings must reach the picture, and a material value that was not stored
// must keep its preset.
void WindowTest::profileColoursShowAtStartUp() {
    {
        // The inner block ends the settings object's life before the application starts, which
        // writes the values out in time to be read.
        QSettings settings("Quillworks", "Tessary");
        // The lowest byte is red, the opposite of QRgb, where the lowest byte is blue. 0x0000FF is
        // therefore compared with qRgb(255, 0, 0) below.
        settings.setValue("Colors/BgColor", 0x0000FF);      // red
        settings.setValue("Colors/Wireframe", 0x7F00FF00);  // green; the top byte is ignored
        settings.setValue("Colors/OutsideDiffuse", 0x00FF00);
    }
    auto app = startApp(fixtures->write("cube.off", kCubeOff));
    QVERIFY(app);
    const QImage image = picture(*app);
    // The corner lies outside the cube, so it shows the plain background.
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    // Counts exact matches with tolerance 0, which works because the lines are unlit and keep
    // their colour unchanged.
    const int green = image.width() * image.height() - pixelsUnlike(image, qRgb(0, 255, 0), 0);
    QCOMPARE_GT(green, 0);
    const Material outside = app->document().m_model.getOutsideMaterial();
    QCOMPARE(outside.getDiffuse(), 0x00FF00u);
    // Setting the diffuse colour alone must leave the other parts of the material at their
    // defaults.
    QCOMPARE(outside.getAmbient(), Material(kPresetDefaultOutside).getAmbient());
    // The stored value holds no usable alpha, so the material must come out fully opaque rather
    // than take 0 from the top byte.
    QCOMPARE(outside.diffuse[3], 1.0f);
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TESSARY_WINDOW_TEST_MAIN(WindowTest)

#include "window_test.moc"
