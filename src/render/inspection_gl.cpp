/*
 * Draws line and point marks over a model, in immediate mode and in unlit colours. drawInspection
 * works out which of two groups has anything to show, saves the GL state, turns lighting, culling
 * and smoothing off, and draws the edge marks before the pick marks. Edge marks keep the depth
 * test in the caller's state but narrow the depth range; pick marks switch the test off, so the
 * order of the groups matters. One attribute push and pop around both undoes what either changes.
 */
#include "render/inspection_gl.h"

#include <GL/gl.h>

namespace tessary {

namespace {

// Sizes in device pixels at a device-pixel ratio of 1.
constexpr float kEdgeMarkWidth = 3.0f;
constexpr float kVertexMarkSize = 9.0f;
constexpr float kPickMarkSize = 9.0f;
constexpr float kMeasureLineWidth = 2.0f;

void vertexAt(const Vector3& p) {
    glVertex3d(p.x, p.y, p.z);
}

void drawEdges(const Mesh& mesh, const std::vector<std::pair<VertexId, VertexId>>& edges) {
    glBegin(GL_LINES);
    for (const auto& [a, b] : edges) {
        vertexAt(mesh.position(a));
        vertexAt(mesh.position(b));
    }
    glEnd();
}

void drawEdgeMarks(const Mesh& mesh, const InspectionState& state, const MeshProblems& problems, float ratio) {
    // Pulled a little toward the eye, so that lines on the faces are not lost in them.
    glDepthRange(0.0, 0.9995);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(kEdgeMarkWidth * ratio);
    if (state.showBoundaries) {
        glColor3fv(kBoundaryColor);
        drawEdges(mesh, problems.boundaryEdges);
    }
    if (state.showProblems) {
        glColor3fv(kProblemColor);
        drawEdges(mesh, problems.nonManifoldEdges);
        drawEdges(mesh, problems.misorientedEdges);
        glPointSize(kVertexMarkSize * ratio);
        glBegin(GL_POINTS);
        for (const VertexId v : problems.nonManifoldVertices) {
            vertexAt(mesh.position(v));
        }
        glEnd();
    }
    glDepthRange(0.0, 1.0);
}

void drawPickMarks(const InspectionState& state, float ratio) {
    glDisable(GL_DEPTH_TEST);
    // Both ends are needed for a line; with one end picked, only its point is drawn below.
    if (state.measureFrom && state.measureTo) {
        glLineWidth(kMeasureLineWidth * ratio);
        glColor3fv(kMeasureColor);
        glBegin(GL_LINES);
        vertexAt(state.measureFrom->point);
        vertexAt(state.measureTo->point);
        glEnd();
    }
    glPointSize(kPickMarkSize * ratio);
    glColor3fv(kPickColor);
    glBegin(GL_POINTS);
    for (const auto* pick : {&state.pick, &state.measureFrom, &state.measureTo}) {
        if (*pick) {
            vertexAt((*pick)->point);
        }
    }
    glEnd();
}

}  // namespace

void drawInspection(const Mesh& mesh, const InspectionState& state, const MeshProblems* problems, float pixelRatio) {
    // drawEdgeMarks gets `problems` by reference, so the null test here has to come before the
    // dereference.
    const bool edgeMarks = problems != nullptr && (state.showBoundaries || state.showProblems);
    const bool pickMarks = state.pick || state.measureFrom || state.measureTo;
    if (!edgeMarks && !pickMarks) {
        return;
    }
    // The less obvious bits: GL_VIEWPORT_BIT holds the depth range, GL_DEPTH_BUFFER_BIT the depth
    // function, and GL_POLYGON_BIT the culling. A new state change in the helpers needs its bit
    // here.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    if (edgeMarks) {
        drawEdgeMarks(mesh, state, *problems, pixelRatio);
    }
    if (pickMarks) {
        drawPickMarks(state, pixelRatio);
    }
    glPopAttrib();
    glFinish();
}

}  // namespace tessary
