// Camera navigation as plain arithmetic: what stays fixed, what moves by how much, and that
// a degenerate camera never turns into NaNs.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/camera.h"

namespace tessary {
namespace {

Camera lookingDownZ() {
    Camera c;
    c.at = Vector3(0.5, -0.25, 1.0);
    c.from = c.at + Vector3(0.0, 0.0, 4.0);
    c.up = Vector3(0.0, 1.0, 0.0);
    return c;
}

double distance(const Camera& c) { return (c.from - c.at).length(); }

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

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

TEST(CameraAspect, ZeroHeightGivesOne) {
    EXPECT_DOUBLE_EQ(Camera::aspectOf(640.0, 480.0), 640.0 / 480.0);
    EXPECT_DOUBLE_EQ(Camera::aspectOf(640.0, 0.0), 1.0);
}

}  // namespace
}  // namespace tessary
