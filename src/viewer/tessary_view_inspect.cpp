// Inspecting the mesh: a click picks the surface point under the pointer (its face and the
// face's nearest vertex), Measure Distance takes two picks, and the Boundaries and Problems
// displays mark where the mesh is open or not a clean manifold. None of it changes the mesh.
#include <GL/gl.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStatusTipEvent>
#include <QTimer>
#include <array>
#include <charconv>
#include <cmath>

#include "document/mesh_problems.h"
#include "document/mesh_status_text.h"
#include "render/inspection_gl.h"
#include "viewer/tessary_view.h"

namespace tessary {

namespace {

// Seven significant digits by default, as many as the file's 32-bit numbers carry; a true
// minus sign.
QString number(double x, int significant = 7) {
    std::array<char, 32> buf{};
    const double shown = x == 0.0 ? 0.0 : x;  // no "-0"
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(shown), std::chars_format::general, significant);
    const QString digits = QString::fromLatin1(buf.data(), static_cast<int>(res.ptr - buf.data()));
    return shown < 0.0 ? QStringLiteral("\u2212") + digits : digits;
}

QString pointText(const Vector3& p, int digits = 7) {
    return QStringLiteral("(%1, %2, %3)").arg(number(p.x, digits), number(p.y, digits), number(p.z, digits));
}

// A point on a face is found from a pixel: four digits say more than the click knows.
constexpr int kPickedPointDigits = 4;

QString count(std::uint32_t n) {
    return QString::fromStdString(groupedCount(n));
}

// "vertex 1,234 (0.12, 0.5, −0.31) · face 2,301 · point (…)"
QString pickText(const Mesh& mesh, const SurfacePick& pick) {
    return QStringLiteral("vertex %1 %2 \u00b7 face %3 \u00b7 point %4")
        .arg(count(pick.vertex.index()), pointText(mesh.position(pick.vertex)), count(pick.face.index()),
             pointText(pick.point, kPickedPointDigits));
}

// "distance 1.414214 (dx 1, dy −1, dz 0)"
QString distanceText(const Vector3& from, const Vector3& to) {
    const Vector3 d = to - from;
    return QStringLiteral("distance %1 (dx %2, dy %3, dz %4)")
        .arg(number(d.length()), number(d.x), number(d.y), number(d.z));
}

constexpr const char* kMeasurePrompt = "Measure Distance: click two points on the mesh; Escape ends";

}  // namespace

void CTessaryView::showInspectionText(const QString& text) {
    m_inspectionText = text;
    // The frame's status bar shows status tips; an empty one brings back its idle text.
    QStatusTipEvent tip(text);
    QApplication::sendEvent(window(), &tip);
}

void CTessaryView::pickAt(const QPoint& device) {
    if (!m_doc.m_bHasMesh || m_bFrozen || !makeContextCurrent()) {
        return;
    }
    const int w = m_clientWidth;
    const int h = m_clientHeight;
    std::optional<SurfacePick> pick;
    if (device.x() >= 0 && device.y() >= 0 && device.x() < w && device.y() < h) {
        // The depth buffer still holds the last frame, drawn with m_paintedCamera.
        GLfloat depth = 1.0f;
        glReadPixels(device.x(), h - 1 - device.y(), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (depth < 1.0f) {
            const double x = device.x() + 0.5;
            const double y = device.y() + 0.5;
            pick = pickSurface(m_doc.mesh(), m_paintedCamera.unproject(x, y, 0.0), m_paintedCamera.unproject(x, y, 1.0),
                               m_paintedCamera.unproject(x, y, depth));
        }
    }
    const Mesh& mesh = m_doc.mesh();
    if (!m_inspection.measuring) {
        m_inspection.pick = pick;
        showInspectionText(pick ? pickText(mesh, *pick) : QStringLiteral("No surface under the pointer"));
    } else if (pick) {
        // A third pick starts the next distance.
        if (!m_inspection.measureFrom || m_inspection.measureTo) {
            m_inspection.measureFrom = pick;
            m_inspection.measureTo.reset();
            showInspectionText(
                QStringLiteral("Measure Distance: from %1; click the second point").arg(pointText(pick->point)));
        } else {
            m_inspection.measureTo = pick;
            showInspectionText(distanceText(m_inspection.measureFrom->point, pick->point));
        }
    }
    InvalidateRect();
}

void CTessaryView::endInspection() {
    const bool shown = m_inspection.pick || m_inspection.measuring;
    m_inspection.clearPicks();
    if (shown) {
        showInspectionText(QString());
        InvalidateRect();
    }
}

void CTessaryView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && (m_inspection.pick || m_inspection.measuring)) {
        endInspection();
        event->accept();
        return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

void CTessaryView::OnMeasureDistance() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    // The item is checked while measuring: choosing it again ends it, as Escape does.
    if (m_inspection.measuring) {
        endInspection();
        return;
    }
    m_inspection.clearPicks();
    m_inspection.measuring = true;
    showInspectionText(QString::fromLatin1(kMeasurePrompt));
    InvalidateRect();
}

void CTessaryView::OnUpdateMeasureDistance(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_doc.m_bHasMesh);
    pCmdUI->SetCheck(m_inspection.measuring ? 1 : 0);
}

void CTessaryView::OnBoundaries() {
    m_inspection.showBoundaries = !m_inspection.showBoundaries;
    InvalidateRect();
}

void CTessaryView::findProblemsWithProgress() {
    if (!m_doc.m_bHasMesh || m_bFrozen || meshProblemsKnown(m_doc)) {
        return;
    }
    const CTessaryDoc& doc = m_doc;
    // Stopped, the marks stay away until the next frame asks again; refused while another
    // command runs, that command's end draws afresh.
    if (runLong(QStringLiteral("Problems"), QStringLiteral("Finding boundaries and problems"),
                [&doc](Progress& progress) {
                    meshProblems(doc, progress);
                    return true;
                })) {
        InvalidateRect();
    } else if (lastCommandCancelled()) {
        m_inspection.showBoundaries = false;
        m_inspection.showProblems = false;
        InvalidateRect();
    }
}

void CTessaryView::OnUpdateBoundaries(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_inspection.showBoundaries ? 1 : 0);
}

void CTessaryView::OnProblems() {
    m_inspection.showProblems = !m_inspection.showProblems;
    InvalidateRect();
}

void CTessaryView::OnUpdateProblems(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_inspection.showProblems ? 1 : 0);
}

void CTessaryView::drawInspectionMarks() {
    if (!m_doc.m_bHasMesh) {
        return;
    }
    const bool edgeMarks = m_inspection.showBoundaries || m_inspection.showProblems;
    // Found once per state of the mesh, with a bar once that takes a while: never inside a
    // paint, which would keep the window from answering.
    const bool known = edgeMarks && meshProblemsKnown(m_doc);
    if (edgeMarks && !known) {
        QTimer::singleShot(0, this, [this] { findProblemsWithProgress(); });
    }
    drawInspection(m_doc.mesh(), m_inspection, known ? &meshProblems(m_doc) : nullptr, pixelRatio());
}

}  // namespace tessary
