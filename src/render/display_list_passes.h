#pragma once
// The layout of a model's display list: which passes it has (points, wireframe, faces), the
// GL state around each pass, and each pass's share of the progress bar. The list and the
// pictures drawn from arrays (model_picture.h) follow the same passes.

#include <GL/gl.h>

#include <cstdint>

#include "mesh/progress.h"
#include "render/material_gl.h"
#include "render/model_display_list.h"

namespace tessary::display_list {

enum class Normals { None, PerFace, PerVertex };

// Counts the faces (or points) emitted into the pass being compiled. Progress is told only
// between draws (glBegin/glEnd blocks, array draws): its listener may let the toolkit draw,
// which can make another context current for a moment.
class EmitCounter {
public:
    // Records are counted in blocks of this many, independent primitives being drawn in
    // blocks of the same size.
    static constexpr std::uint64_t kBlock = 4096;

    explicit EmitCounter(Progress& progress) : m_progress(progress) {}
    // One more record; true when a block of independent primitives should be closed here so
    // that the progress can be told.
    bool step() { return (++m_done & (kBlock - 1)) == 0; }
    // `count` more records, drawn in one go.
    void add(std::uint64_t count) { m_done += count; }
    void report() { m_progress.advance(m_done); }

private:
    Progress& m_progress;
    std::uint64_t m_done = 0;
};

// The faces pass in the mesh's own colours: they track the ambient and diffuse parts of both
// sides' materials, and vertex colours blend across each face whatever the shading (the
// normals of a flat face are the same at every corner, so its light does not change).
inline void trackFaceColors(ColorSource source) {
    if (source == ColorSource::None) {
        return;
    }
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    if (source == ColorSource::Vertices) {
        glShadeModel(GL_SMOOTH);
    }
}

// Compiles the list. emitPoints(counter) draws every vertex as GL_POINTS; emitFaces(normals,
// counter) draws every face as the mesh kind says, with the normals asked for, and with the
// colours of `colors` when the normals are not None.
template <typename EmitPoints, typename EmitFaces>
unsigned compileInPasses(const DisplaySettings& settings, ColorSource colors, std::uint64_t vertexCount,
                         std::uint64_t faceCount, Progress& progress, EmitPoints&& emitPoints, EmitFaces&& emitFaces) {
    const bool wireframe = settings.hasFlag(ShowWireframe);
    // A mesh of vertices alone would show nothing at all without its points.
    const bool points = vertexCount > 0 && (settings.hasFlag(ShowPoints) || faceCount == 0);
    const bool faces = settings.hasFlag(ShowFaces);
    // Each pass over the mesh is a phase, its share of the bar by the records it walks.
    const std::uint64_t passes[3] = {points ? vertexCount : 0, wireframe ? faceCount : 0, faces ? faceCount : 0};
    const double whole = static_cast<double>(passes[0] + passes[1] + passes[2]);
    double reached = 0.0;
    auto beginPass = [&](int pass) {
        const double share = whole > 0.0 ? static_cast<double>(passes[pass]) / whole : 0.0;
        progress.beginPhase(reached, reached + share, passes[pass]);
        reached += share;
    };

    const unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glPushAttrib(GL_LIGHTING_BIT | GL_POLYGON_BIT);

    if (points) {
        beginPass(0);
        // The vertices as unlit points in the wireframe colour, of the size the frame set.
        glPushAttrib(GL_POINT_BIT);
        glDisable(GL_LIGHTING);
        glColor3ubv(settings.wireColor.data());
        EmitCounter counter(progress);
        emitPoints(counter);
        glEnable(GL_LIGHTING);
        glPopAttrib();
    }
    if (wireframe) {
        beginPass(1);
        glDisable(GL_LIGHTING);
        glColor3ubv(settings.wireColor.data());
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        EmitCounter counter(progress);
        emitFaces(Normals::None, counter);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_LIGHTING);
    }

    applyMaterial(settings.outsideMaterial, GL_FRONT);
    applyMaterial(settings.insideMaterial, GL_BACK);

    if (faces) {
        beginPass(2);
        // Faces lie slightly behind the lines and points drawn over them.
        const bool offset = wireframe || points;
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
        }
        const bool flat = settings.hasFlag(FlatShading);
        glShadeModel(flat ? GL_FLAT : GL_SMOOTH);
        trackFaceColors(colors);
        EmitCounter counter(progress);
        emitFaces(flat ? Normals::PerFace : Normals::PerVertex, counter);
        if (offset) {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }

    glPopAttrib();
    glEndList();
    return list;
}

}  // namespace tessary::display_list
