#pragma once
// The viewing parameters of the one view: eye (`from`), target (`at`), `up`, a perspective
// or parallel projection and the viewport size, with the four navigation operations that
// mouse drags drive, and the screen-tied operations (pan, zoom toward a point, framing a
// box, pixels to world points; camera_screen.cpp). All of it is plain vector arithmetic on
// the fields and loads no matrix; the caller uploads with applyCamera afterwards
// (render/camera_gl.h, the only part that needs GL).
//
// Pixels are device pixels of the viewport, x to the right and y growing downward from the
// top-left corner, as mouse positions arrive.

#include "mesh/vector3.h"

namespace tessary {

enum class CameraMode : int { Orbit = 0, Free = 1 };

class Camera {
public:
    double aspect = 0.0;
    double viewAngle = 45.0;  // vertical field of view, degrees
    double nearPlane = 1.0;
    double farPlane = 500.0;
    double viewportWidth = 1.0;
    double viewportHeight = 1.0;
    double moveStep = 0.1;  // fraction of eye-to-target per free move
    Vector3 from{10.0, 0.0, 0.0};
    Vector3 at{0.0, 0.0, 0.0};
    Vector3 up{0.0, 1.0, 0.0};
    // Parallel projection. Its half-height is the perspective's at the target's depth, so
    // switching keeps what lies at that depth the same size, and moving the eye nearer or
    // farther still zooms.
    bool orthographic = false;

    Camera() = default;
    Camera(const Camera&) = default;
    Camera& operator=(const Camera&) = default;
    virtual ~Camera() = default;

    // Width over height; a zero height (a minimised window) gives 1 rather than a division
    // by zero, so the projection stays finite.
    static double aspectOf(double width, double height);

    // Eye circles the target: a degrees about the side axis, then b about the axis that is
    // the line of sight turned by 90 degrees; `at` stays bit for bit. When the up vector is
    // parallel to the line of sight the axes are undefined and nothing turns.
    void orbit(double a, double b);
    // Target circles the eye; `from` stays bit for bit. Same guard as orbit.
    void freeLook(double a, double b);
    // Only the sign of dy counts: down (dy > 0) 1.1 times farther, up 0.9 times nearer,
    // but never nearer than 0.05.
    void zoom(double dy);
    // Eye and target move together by moveStep of their distance, forward or back.
    void freeMove(bool forward);

    // --- screen geometry (camera_screen.cpp) ---
    // Half the height of the view at the target's depth, in world units.
    double halfHeightAtTarget() const;
    // World units per pixel at the target's depth (everywhere, when orthographic).
    double unitsPerPixel() const;
    // Eye-space depths of the near and far clipping planes as the projection uses them.
    // Perspective: nearPlane and farPlane. Orthographic: farPlane on either side of the
    // target, so an eye moved close to the target cuts nothing away.
    void clipRange(double& zNear, double& zFar) const;
    // The world point under pixel (x, y) at a depth-buffer value (0 the near plane, 1 the far).
    Vector3 unproject(double x, double y, double depth) const;
    // The world point under pixel (x, y) on the plane through the target facing the eye.
    Vector3 pointAtTargetDepth(double x, double y) const;

    // Eye and target move together in the view plane so that what lies at the target's depth
    // follows the pointer by (dx, dy) pixels. Nothing moves while `up` is along the line of sight.
    void pan(double dx, double dy);
    // Eye and target scale about `pivot` by 0.9 per notch (notches > 0 nearer, fractions
    // allowed), so the pivot keeps its place on screen. Clamped as zoom() is: nearer stops
    // once the eye is 0.05 or less from the target, and one step never brings it below 0.045.
    void zoomToward(const Vector3& pivot, double notches);
    // Frames the box: the target at its centre and the eye along the present line of sight
    // (`up` kept) at the distance where the box's bounding sphere, enlarged by kFitMargin,
    // fits the narrower of the two fields of view. The clipping planes widen where they
    // would cut the sphere; they never narrow. A box of no size is framed as a unit sphere.
    void frameBox(const Vector3& boxMin, const Vector3& boxMax);
    // The same from the side `eyeDirection` points to (eye = target + distance × direction).
    void viewBox(const Vector3& boxMin, const Vector3& boxMax, const Vector3& eyeDirection, const Vector3& newUp);

    static constexpr double kWheelStep = 0.9;  // distance factor of one notch nearer
    static constexpr double kFitMargin = 1.05;
};

}  // namespace tessary
