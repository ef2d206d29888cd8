// Navigation beside the saved views: the wheel zooms toward the point under the pointer,
// Fit Mesh and the standard views frame the mesh, and the projection and points toggles.
// The arithmetic is the camera's (camera_screen.cpp); here the view finds the point under
// the pointer and runs the commands.
#include <GL/gl.h>

#include <QWheelEvent>

#include "viewer/tessary_view.h"

namespace tessary {

namespace {

// Qt reports wheel turns in eighths of a degree: 120 for one notch of a mouse wheel, and
// fractions of that from touchpads that scroll smoothly.
constexpr double kAnglePerNotch = 120.0;

}  // namespace

Vector3 CTessaryView::pointUnder(const QPoint& device) {
    const int w = m_clientWidth;
    const int h = m_clientHeight;
    const bool inside = device.x() >= 0 && device.y() >= 0 && device.x() < w && device.y() < h;
    if (inside && m_doc.m_bHasMesh && makeContextCurrent()) {
        // The depth buffer still holds the last frame, drawn with m_paintedCamera.
        GLfloat depth = 1.0f;
        glReadPixels(device.x(), h - 1 - device.y(), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (depth < 1.0f) {
            return m_paintedCamera.unproject(device.x() + 0.5, device.y() + 0.5, depth);
        }
    }
    return m_camera.pointAtTargetDepth(device.x() + 0.5, device.y() + 0.5);
}

void CTessaryView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / kAnglePerNotch;
    if (notches == 0.0) {
        event->ignore();
        return;
    }
    m_camera.zoomToward(pointUnder(devicePoint(event->position())), notches);
    motionStep();
    m_motionEnd.start();
    applyCamera();
    InvalidateRect();
    event->accept();
}

void CTessaryView::OnFitMesh() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    m_camera.frameBox(m_doc.mesh().boundsMin, m_doc.mesh().boundsMax);
    applyCamera();
    InvalidateRect();
}

void CTessaryView::OnStandardView(StandardView view) {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    const StandardViewAxes axes = standardViewAxes(view);
    fitClippingPlanes();
    m_camera.viewBox(m_doc.mesh().boundsMin, m_doc.mesh().boundsMax, axes.eyeDirection, axes.up);
    applyCamera();
    InvalidateRect();
}

void CTessaryView::OnOrthographic() {
    m_camera.orthographic = !m_camera.orthographic;
    applyCamera();
    InvalidateRect();
}

void CTessaryView::OnUpdateOrthographic(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_camera.orthographic ? 1 : 0);
}

void CTessaryView::OnPoints() {
    Model& model = m_doc.m_model;
    model.setFlag(ShowPoints, !model.hasFlag(ShowPoints));
    InvalidateRect();
}

void CTessaryView::OnUpdatePoints(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_doc.m_model.hasFlag(ShowPoints) ? 1 : 0);
}

void CTessaryView::OnColors() {
    Model& model = m_doc.m_model;
    model.setFlag(ShowColors, !model.hasFlag(ShowColors));
    InvalidateRect();
}

// Only a mesh with colours of its own has anything to toggle.
void CTessaryView::OnUpdateColors(CCmdUI* pCmdUI) {
    const Mesh& mesh = m_doc.m_model.mesh;
    pCmdUI->Enable(mesh.hasVertexColors() || mesh.hasFaceColors());
    pCmdUI->SetCheck(m_doc.m_model.hasFlag(ShowColors) ? 1 : 0);
}

}  // namespace tessary
