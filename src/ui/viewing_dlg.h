#pragma once
// "Set Viewing Parameters": the camera's eye point, target, up vector, clipping distances
// and view angle, shown as they are and read back on OK. OK is refused, with the reason and
// the dialog still open, while the eye, target and up fail checkViewingParameters or the
// clipping planes enclose nothing (checkClippingPlanes).

#include <QDialog>

#include "mesh/vector3.h"

class QLineEdit;

namespace tessary {

class CViewingDlg : public QDialog {
    Q_OBJECT
public:
    double m_atX = 0.0, m_atY = 0.0, m_atZ = 0.0;
    double m_farPlane = 0.0;
    double m_fromX = 0.0, m_fromY = 0.0, m_fromZ = 0.0;
    double m_nearPlane = 0.0;
    double m_upX = 0.0, m_upY = 0.0, m_upZ = 0.0;
    double m_viewAngle = 0.0;

    explicit CViewingDlg(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

private:
    // The edits in the order the fields are declared above.
    QLineEdit* m_edits[12];
    double* fieldAt(int i);
};

// Why an entered eye, target and up cannot make a camera.
enum class ViewingProblem {
    None,
    PointsTooClose,  // the eye and the target are less than 0.05 apart
    UpAlongSight,    // the up vector is (almost) parallel to the line of sight
};

inline constexpr const char* kPointsTooCloseText = "The From point and the At point need to be further apart.";
inline constexpr const char* kUpAlongSightText = "The Up vector cannot be parallel to the line of sight.";
inline constexpr const char* kClippingPlanesText =
    "The Near Plane must be in front of the eye (above 0) and nearer than the Far Plane.";
inline constexpr const char* kViewAngleText = "The View Angle must be more than 0 and less than 180 degrees.";

// Whether the planes leave something to draw: 0 < near < far.
bool checkClippingPlanes(double nearPlane, double farPlane);
// Whether the angle makes a projection: 0 < angle < 180 degrees (0 and 180 make none).
bool checkViewAngle(double degrees);

// Checks eye `from`, target `at` and `up`; on success `up` is normalised (a vector of
// length 0.0001 or less is left as it is). The message for a problem is viewingProblemText.
ViewingProblem checkViewingParameters(const Vector3& from, const Vector3& at, Vector3& up);
const char* viewingProblemText(ViewingProblem problem);

}  // namespace tessary
