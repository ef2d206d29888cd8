// Camera navigation as plain arithmetic: what stays fixed, what moves by how much, and that
// a degenerate camera never turns into NaNs.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/camera.h"
#include "scene/standard_views.h"

namespace tessary {
namespace {

Camera lookingDownZ() {
    Camera c;
    c.at = Vector3(0.5, -0.25, 1.0);
    c.from = c.at + Vector3(0.0, 0.0, 4.0);
    c.up = Vector3(0.0, 1.0, 0.0);
    return c;
}

double distance(const Camera& c) {
    return (c.from - c.at).length();
}

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(CameraOrbit, KeepsTargetBitForBitAndDistance) {
    Camera c = lookingDownZ();
    const Vector3 at = c.at;
    c.orbit(-17.0, 33.0);
    EXPECT_EQ(c.at, at);
    EXPECT_NEAR(distance(c), 4.0, 1e-12);
    EXPECT_NE(c.from, lookingDownZ().from);
}

TEST(CameraOrbit, HorizontalDragTurnsAboutUp) {
    // One pixel is one degree: 90 pixels to the left puts the eye on the side of the target.
    Camera c = lookingDownZ();
    c.orbit(0.0, 90.0);
    const Vector3 d = c.from - c.at;
    EXPECT_NEAR(std::fabs(d.x), 4.0, 1e-9);
    EXPECT_NEAR(d.y, 0.0, 1e-9);
    EXPECT_NEAR(d.z, 0.0, 1e-9);
}

TEST(CameraOrbit, FullTurnReturnsToStart) {
    Camera many = lookingDownZ();
    for (int i = 0; i < 360; ++i) {
        many.orbit(0.0, 1.0);
    }
    Camera once = lookingDownZ();
    once.orbit(0.0, 360.0);
    for (const Camera* c : {&many, &once}) {
        EXPECT_NEAR(c->from.x, 0.5, 1e-9);
        EXPECT_NEAR(c->from.y, -0.25, 1e-9);
        EXPECT_NEAR(c->from.z, 5.0, 1e-9);
    }
}

TEST(CameraFreeLook, KeepsEyeBitForBit) {
    Camera c = lookingDownZ();
    const Vector3 from = c.from;
    c.freeLook(12.0, -40.0);
    EXPECT_EQ(c.from, from);
    EXPECT_NEAR(distance(c), 4.0, 1e-12);
    EXPECT_NE(c.at, lookingDownZ().at);
}

TEST(CameraDegenerate, UpAlongLineOfSightLeavesCameraUntouched) {
    struct Case {
        const char* name;
        Vector3 up;
        Vector3 offset;  // from - at
    };
    const Case cases[] = {
        {"up parallel", Vector3(0.0, 0.0, 1.0), Vector3(0.0, 0.0, 4.0)},
        {"up opposite", Vector3(0.0, 0.0, -2.0), Vector3(0.0, 0.0, 4.0)},
        {"eye on target", Vector3(0.0, 1.0, 0.0), Vector3(0.0, 0.0, 0.0)},
        {"zero up", Vector3(0.0, 0.0, 0.0), Vector3(0.0, 0.0, 4.0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Camera c;
        c.at = Vector3(1.0, 2.0, 3.0);
        c.from = c.at + k.offset;
        c.up = k.up;
        const Camera before = c;
        c.orbit(5.0, 7.0);
        c.freeLook(5.0, 7.0);
        EXPECT_TRUE(finite(c.from) && finite(c.at) && finite(c.up));
        EXPECT_EQ(c.from, before.from);
        EXPECT_EQ(c.at, before.at);
        EXPECT_EQ(c.up, before.up);
    }
}

TEST(CameraZoom, OnlyTheSignCountsAndTheNearestDistanceIsBounded) {
    struct Case {
        double dy;
        double factor;
    };
    for (const Case k : {Case{3.0, 1.1}, Case{250.0, 1.1}, Case{-1.0, 0.9}, Case{-90.0, 0.9}, Case{0.0, 1.0}}) {
        SCOPED_TRACE(k.dy);
        Camera c = lookingDownZ();
        c.zoom(k.dy);
        EXPECT_NEAR(distance(c), 4.0 * k.factor, 1e-12);
        EXPECT_EQ(c.at, lookingDownZ().at);
    }
    Camera c = lookingDownZ();
    for (int i = 0; i < 200; ++i) {
        c.zoom(-1.0);
    }
    EXPECT_GT(distance(c), 0.045);
    EXPECT_LE(distance(c), 0.05);
}

TEST(CameraFreeMove, StepsATenthOfTheDistanceBothWays) {
    Camera c = lookingDownZ();
    c.freeMove(true);
    EXPECT_NEAR(c.from.z, 1.0 + 4.0 - 0.4, 1e-12);
    EXPECT_NEAR(c.at.z, 1.0 - 0.4, 1e-12);
    EXPECT_NEAR(distance(c), 4.0, 1e-12);
    c.freeMove(false);
    EXPECT_NEAR(c.from.z, 5.0, 1e-12);
    EXPECT_NEAR(c.at.z, 1.0, 1e-12);
}

// The unit cube (0..1) seen head on from 3 units in front of its centre, with a 90-degree
// field of view so that tan(45) = 1 keeps the values easy to work out by hand: at the
// target's depth the view is 6 units high and 12 wide over 400 x 200 pixels, 0.03 a pixel.
Camera unitCubeView(bool orthographic = false) {
    Camera c;
    c.viewAngle = 90.0;
    c.nearPlane = 1.0;
    c.farPlane = 9.0;
    c.viewportWidth = 400.0;
    c.viewportHeight = 200.0;
    c.at = Vector3(0.5, 0.5, 0.5);
    c.from = Vector3(0.5, 0.5, 3.5);
    c.up = Vector3(0.0, 1.0, 0.0);
    c.orthographic = orthographic;
    return c;
}

void expectNear(const Vector3& actual, const Vector3& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Where a point shows on the unit cube view, in pixels: the eye looks down -z with +x to the
// right and +y up, so the projection is simple enough to write out independently.
void screenOf(const Camera& c, const Vector3& p, double& x, double& y) {
    const double depth = c.from.z - p.z;
    const double halfHeight = c.orthographic ? (c.from - c.at).length() : depth;  // tan(45) = 1
    x = (1.0 + (p.x - c.from.x) / (2.0 * halfHeight)) * c.viewportWidth / 2.0;
    y = (1.0 - (p.y - c.from.y) / halfHeight) * c.viewportHeight / 2.0;
}

TEST(CameraScreen, PixelsToWorldPoints) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        const Camera c = unitCubeView(ortho);
        EXPECT_NEAR(c.halfHeightAtTarget(), 3.0, 1e-12);
        EXPECT_NEAR(c.unitsPerPixel(), 0.03, 1e-12);
        expectNear(c.pointAtTargetDepth(200.0, 100.0), c.at);
        expectNear(c.pointAtTargetDepth(400.0, 0.0), Vector3(6.5, 3.5, 0.5));    // top right
        expectNear(c.pointAtTargetDepth(0.0, 200.0), Vector3(-5.5, -2.5, 0.5));  // bottom left
    }
    // Perspective, near 1 and far 9: depth 0.5625 lies 2 units from the eye, where the view
    // is 4 high and 8 wide.
    expectNear(unitCubeView().unproject(400.0, 0.0, 0.5625), Vector3(4.5, 2.5, 1.5));
    expectNear(unitCubeView().unproject(200.0, 100.0, 0.0), Vector3(0.5, 0.5, 2.5));
    expectNear(unitCubeView().unproject(200.0, 100.0, 1.0), Vector3(0.5, 0.5, -5.5), 1e-9);
    // Orthographic: the depth range is 9 on either side of the target, -6 to 12 from the eye,
    // so a point may lie behind the eye and still be seen.
    expectNear(unitCubeView(true).unproject(400.0, 0.0, 0.5), Vector3(6.5, 3.5, 0.5));
    expectNear(unitCubeView(true).unproject(400.0, 0.0, 0.25), Vector3(6.5, 3.5, 5.0));
    double zNear = 0.0;
    double zFar = 0.0;
    unitCubeView(true).clipRange(zNear, zFar);
    EXPECT_DOUBLE_EQ(zNear, -6.0);
    EXPECT_DOUBLE_EQ(zFar, 12.0);
}

TEST(CameraPan, MovesEyeAndTargetByThePixelsAtTheTargetsDepth) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera c = unitCubeView(ortho);
        // 100 right and 50 up: the scene follows, so the camera goes 3 left and 1.5 down.
        c.pan(100.0, -50.0);
        expectNear(c.at, Vector3(-2.5, -1.0, 0.5));
        expectNear(c.from, Vector3(-2.5, -1.0, 3.5));
        EXPECT_EQ(c.up, Vector3(0.0, 1.0, 0.0));
        // What was under pixel (150, 120) at the target's depth is now 100 right and 50 up.
        const Vector3 before = unitCubeView(ortho).pointAtTargetDepth(150.0, 120.0);
        expectNear(c.pointAtTargetDepth(250.0, 70.0), before);
    }
    // A turned camera pans in its own view plane: the line of sight stays as it was.
    Camera c = unitCubeView();
    c.orbit(20.0, 35.0);
    const Vector3 sight = c.at - c.from;
    c.pan(-40.0, 25.0);
    expectNear(c.at - c.from, sight);
}

TEST(CameraZoomToward, ScalesAboutThePivotAndKeepsItOnScreen) {
    const Vector3 corner(1.0, 1.0, 1.0);
    struct Case {
        double notches;
        double factor;
    };
    for (bool ortho : {false, true}) {
        for (const Case k : {Case{1.0, 0.9}, Case{3.0, 0.729}, Case{-1.0, 1.0 / 0.9}, Case{0.5, std::sqrt(0.9)}}) {
            SCOPED_TRACE(testing::Message() << (ortho ? "orthographic " : "perspective ") << k.notches);
            Camera c = unitCubeView(ortho);
            double x0 = 0.0;
            double y0 = 0.0;
            screenOf(c, corner, x0, y0);
            c.zoomToward(corner, k.notches);
            expectNear(c.from, corner + (Vector3(0.5, 0.5, 3.5) - corner) * k.factor);
            expectNear(c.at, corner + (Vector3(0.5, 0.5, 0.5) - corner) * k.factor);
            EXPECT_NEAR(distance(c), 3.0 * k.factor, 1e-12);
            double x1 = 0.0;
            double y1 = 0.0;
            screenOf(c, corner, x1, y1);
            EXPECT_NEAR(x1, x0, 1e-9);
            EXPECT_NEAR(y1, y0, 1e-9);
        }
    }
    // One notch nearer: (0.5, 0.5, 3.5) becomes (1, 1, 1) + 0.9 (-0.5, -0.5, 2.5).
    Camera c = unitCubeView();
    c.zoomToward(corner, 1.0);
    expectNear(c.from, Vector3(0.55, 0.55, 3.25));
}

TEST(CameraZoomToward, NearerStopsAsTheDragZoomStops) {
    Camera c = unitCubeView();
    c.from = c.at + Vector3(0.0, 0.0, 0.06);
    c.zoomToward(c.at, 10.0);  // 0.9^10 would give 0.021: one step stops at 0.045
    EXPECT_NEAR(distance(c), 0.045, 1e-12);
    c.zoomToward(c.at, 1.0);  // 0.05 or less: no nearer
    EXPECT_NEAR(distance(c), 0.045, 1e-12);
    c.zoomToward(c.at, -1.0);  // farther is always allowed
    EXPECT_NEAR(distance(c), 0.05, 1e-12);
    const Camera before = c;
    c.zoomToward(Vector3(7.0, 8.0, 9.0), 0.0);
    EXPECT_EQ(c.from, before.from);
    EXPECT_EQ(c.at, before.at);
}

TEST(CameraFrame, FitsTheBoundingSphereInTheNarrowerFieldOfView) {
    const Vector3 lo(0.0, 0.0, 0.0);
    const Vector3 hi(1.0, 1.0, 1.0);
    const double radius = std::sqrt(3.0) / 2.0;
    struct Case {
        const char* name;
        double width;
        double height;
        double distance;  // 1.05 r / sin(half the narrower angle)
    };
    const Case cases[] = {
        // Wide: the vertical 90 degrees is the narrower; sin 45 = 1/sqrt(2).
        {"wide", 400.0, 200.0, 1.05 * radius * std::sqrt(2.0)},
        // Tall: horizontally tan(half) = 0.5, so sin(half) = 1/sqrt(5).
        {"tall", 200.0, 400.0, 1.05 * radius * std::sqrt(5.0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Camera c = unitCubeView();
        c.viewportWidth = k.width;
        c.viewportHeight = k.height;
        c.at = Vector3(9.0, 9.0, 9.0);  // anywhere: framing moves the target to the centre
        c.from = c.at + Vector3(0.0, 0.0, 20.0);
        c.frameBox(lo, hi);
        expectNear(c.at, Vector3(0.5, 0.5, 0.5));
        expectNear(c.from, Vector3(0.5, 0.5, 0.5 + k.distance));
        EXPECT_EQ(c.up, Vector3(0.0, 1.0, 0.0));
        // The clipping planes widen to hold the sphere: near 1 becomes (d - r) / 2, far 9 stays.
        EXPECT_NEAR(c.nearPlane, (k.distance - radius) / 2.0, 1e-12);
        EXPECT_DOUBLE_EQ(c.farPlane, 9.0);
    }
    // The line of sight and up are kept; a box of no size frames as a unit sphere.
    Camera c = unitCubeView();
    c.orbit(30.0, -50.0);
    const Vector3 sight = c.from - c.at;
    const Vector3 up = c.up;
    const Vector3 point(2.0, 3.0, 4.0);
    c.frameBox(point, point);
    expectNear(c.at, point);
    expectNear(c.from - c.at, sight * (1.05 * std::sqrt(2.0) / sight.length()));
    EXPECT_EQ(c.up, up);
    c.farPlane = 1.0;
    c.frameBox(Vector3(-10.0, -10.0, -10.0), Vector3(10.0, 10.0, 10.0));
    EXPECT_NEAR(c.farPlane, (1.05 * std::sqrt(2.0) + 1.0) * std::sqrt(300.0), 1e-9);
}

TEST(CameraFrame, ViewBoxLooksFromTheGivenSide) {
    // From above with -z up on screen: +x runs to the right, -z upward.
    Camera c = unitCubeView();
    c.viewBox(Vector3(0.0, 0.0, 0.0), Vector3(4.0, 1.0, 2.0), Vector3(0.0, 5.0, 0.0), Vector3(0.0, 0.0, -1.0));
    expectNear(c.at, Vector3(2.0, 0.5, 1.0));
    EXPECT_NEAR(c.from.x, 2.0, 1e-12);
    EXPECT_GT(c.from.y, 0.5);
    EXPECT_NEAR(c.from.z, 1.0, 1e-12);
    const Vector3 right = c.pointAtTargetDepth(400.0, 100.0) - c.at;
    const Vector3 top = c.pointAtTargetDepth(200.0, 0.0) - c.at;
    EXPECT_GT(right.x, 0.0);
    EXPECT_NEAR(right.z, 0.0, 1e-12);
    EXPECT_LT(top.z, 0.0);
    EXPECT_NEAR(top.x, 0.0, 1e-12);
}

TEST(CameraFrame, StandardViewsPutTheExpectedAxesRightAndUp) {
    const double s = 1.0 / std::sqrt(2.0);
    struct Case {
        StandardView view;
        const char* name;
        Vector3 right;  // world direction that runs to the right on screen
        Vector3 up;     // and upward
    };
    const Case cases[] = {
        {StandardView::Front, "front", Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {StandardView::Back, "back", Vector3(-1, 0, 0), Vector3(0, 1, 0)},
        {StandardView::Left, "left", Vector3(0, 0, 1), Vector3(0, 1, 0)},
        {StandardView::Right, "right", Vector3(0, 0, -1), Vector3(0, 1, 0)},
        {StandardView::Top, "top", Vector3(1, 0, 0), Vector3(0, 0, -1)},
        {StandardView::Bottom, "bottom", Vector3(1, 0, 0), Vector3(0, 0, 1)},
        // Along the main diagonal with +y up: x toward the right, z toward the left.
        {StandardView::Isometric, "isometric", Vector3(s, 0, -s), Vector3(-1, 2, -1) * (1.0 / std::sqrt(6.0))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Camera c = unitCubeView();
        const StandardViewAxes axes = standardViewAxes(k.view);
        c.viewBox(Vector3(0, 0, 0), Vector3(1, 1, 1), axes.eyeDirection, axes.up);
        expectNear(c.at, Vector3(0.5, 0.5, 0.5));
        Vector3 right = c.pointAtTargetDepth(400.0, 100.0) - c.at;
        Vector3 up = c.pointAtTargetDepth(200.0, 0.0) - c.at;
        right.normalize();
        up.normalize();
        expectNear(right, k.right, 1e-12);
        expectNear(up, k.up, 1e-12);
    }
}

TEST(CameraAspect, ZeroHeightGivesOne) {
    EXPECT_DOUBLE_EQ(Camera::aspectOf(640.0, 480.0), 640.0 / 480.0);
    EXPECT_DOUBLE_EQ(Camera::aspectOf(640.0, 0.0), 1.0);
}

}  // namespace
}  // namespace tessary
