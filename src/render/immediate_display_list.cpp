// The display list of a mesh, vertex by vertex in immediate mode. Mesa's list
// compiler takes each element of an array draw through its own immediate-mode path and then
// some, so on this driver single vertices compile faster than array draws would.
#include <GL/gl.h>

#include <cstdint>

#include "render/display_list_passes.h"
#include "render/model_display_list.h"

namespace tessary {

namespace {

using display_list::EmitCounter;
using display_list::Normals;

// A colour as the array draws convert its bytes (times the float nearest 1/255, not divided by
// 255 as glColor4ub does), so that the list and the arrays give the same pixels.
void emitColor(const Rgba& c) {
    constexpr float kStep = 1.0f / 255.0f;
    glColor4f(static_cast<float>(c.r) * kStep, static_cast<float>(c.g) * kStep, static_cast<float>(c.b) * kStep,
              static_cast<float>(c.a) * kStep);
}

// The colours the faces pass gives its corners; none in the wireframe pass.
struct CornerColors {
    const Mesh& mesh;
    ColorSource source;

    void face(FaceId f) const {
        if (source == ColorSource::Faces) {
            emitColor(mesh.color(f));
        }
    }
    void corner(VertexId v) const {
        if (source == ColorSource::Vertices) {
            emitColor(mesh.color(v));
        }
    }
};

void emitCorner(const Mesh& mesh, HalfEdgeId h, Normals normals, const CornerColors& colors) {
    const VertexId v = mesh.origin(h);
    colors.corner(v);
    if (normals == Normals::PerVertex) {
        const Vector3& n = mesh.normal(v);
        glNormal3d(n.x, n.y, n.z);
    }
    const Vector3& p = mesh.position(v);
    glVertex3d(p.x, p.y, p.z);
}

void emitFaceNormal(const Mesh& mesh, FaceId f, Normals normals) {
    if (normals == Normals::PerFace) {
        const Vector3& n = mesh.normal(f);
        glNormal3d(n.x, n.y, n.z);
    }
}

// Triangles and quads: one block for the whole mesh and exactly `corners` vertices per face
// along the loop; a triangle in a quad mesh thus repeats its first corner.
void emitFixedCorners(const Mesh& mesh, GLenum mode, int corners, Normals normals, const CornerColors& colors,
                      EmitCounter& counter) {
    glBegin(mode);
    for (FaceId f : mesh.faces()) {
        emitFaceNormal(mesh, f, normals);
        colors.face(f);
        HalfEdgeId h = mesh.halfEdge(f);
        for (int i = 0; i < corners; ++i) {
            emitCorner(mesh, h, normals, colors);
            h = mesh.next(h);
        }
        // Triangles and quads are independent: closing the block between two draws the same.
        if (counter.step()) {
            glEnd();
            counter.report();
            glBegin(mode);
        }
    }
    glEnd();
    counter.report();
}

// Polygons: one block per face with every corner of its loop.
void emitPolygons(const Mesh& mesh, Normals normals, const CornerColors& colors, EmitCounter& counter) {
    for (FaceId f : mesh.faces()) {
        if (counter.step()) {
            counter.report();
        }
        glBegin(GL_POLYGON);
        emitFaceNormal(mesh, f, normals);
        colors.face(f);
        const HalfEdgeId start = mesh.halfEdge(f);
        HalfEdgeId h = start;
        do {
            emitCorner(mesh, h, normals, colors);
            h = mesh.next(h);
        } while (h != start && h.valid());
        glEnd();
    }
    counter.report();
}

void emitFaces(const Mesh& mesh, MeshKind kind, Normals normals, ColorSource source, EmitCounter& counter) {
    const CornerColors colors{mesh, normals == Normals::None ? ColorSource::None : source};
    switch (kind) {
        case MeshKind::None:
            return;
        case MeshKind::Triangles:
            emitFixedCorners(mesh, GL_TRIANGLES, 3, normals, colors, counter);
            return;
        case MeshKind::Quads:
            emitFixedCorners(mesh, GL_QUADS, 4, normals, colors, counter);
            return;
        case MeshKind::Polygons:
            emitPolygons(mesh, normals, colors, counter);
            return;
    }
}

void emitPoints(const Mesh& mesh, EmitCounter& counter) {
    glBegin(GL_POINTS);
    for (VertexId v : mesh.vertices()) {
        const Vector3& p = mesh.position(v);
        glVertex3d(p.x, p.y, p.z);
        if (counter.step()) {
            glEnd();
            counter.report();
            glBegin(GL_POINTS);
        }
    }
    glEnd();
    counter.report();
}

}  // namespace

unsigned compileImmediateDisplayList(const Mesh& mesh, const DisplaySettings& settings, Progress& progress) {
    const ColorSource colors = colorSourceOf(mesh, settings.displayFlags);
    return display_list::compileInPasses(
        settings, colors, static_cast<std::uint64_t>(mesh.vertexCount()), static_cast<std::uint64_t>(mesh.faceCount()),
        progress, [&](EmitCounter& counter) { emitPoints(mesh, counter); },
        [&](Normals normals, EmitCounter& counter) { emitFaces(mesh, settings.meshKind, normals, colors, counter); });
}

}  // namespace tessary
