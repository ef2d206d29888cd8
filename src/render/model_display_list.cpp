// Compiling the model's picture into a GL display list. The model's state and its lazy
// rebuild rules are in model.cpp; here every drawing decision about the mesh is made once,
// so that a repaint is a single glCallList.
#include "render/model_display_list.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/display_list_release.h"
#include "render/material_gl.h"

namespace tessary {

namespace {

enum class Normals { None, PerFace, PerVertex };

// Counts the faces (or points) emitted into the phase of the list being compiled. Progress
// is told only between glBegin and glEnd blocks: its listener may let the toolkit draw, which
// can make another context current for a moment.
class EmitCounter {
public:
    explicit EmitCounter(Progress& progress) : m_progress(progress) {}
    // One more record; true when a block of independent primitives should be closed here so
    // that the progress can be told.
    bool step() { return (++m_done & (kBlock - 1)) == 0; }
    void report() { m_progress.advance(m_done); }

private:
    static constexpr std::uint64_t kBlock = 4096;
    Progress& m_progress;
    std::uint64_t m_done = 0;
};

void emitCorner(const CompactMesh& mesh, HalfEdgeId h, Normals normals) {
    const VertexId v = mesh.origin(h);
    if (normals == Normals::PerVertex) {
        const Vector3& n = mesh.normal(v);
        glNormal3d(n.x, n.y, n.z);
    }
    const Vector3& p = mesh.position(v);
    glVertex3d(p.x, p.y, p.z);
}

void emitFaceNormal(const CompactMesh& mesh, FaceId f, Normals normals) {
    if (normals == Normals::PerFace) {
        const Vector3& n = mesh.normal(f);
        glNormal3d(n.x, n.y, n.z);
    }
}

// Triangles and quads: one block for the whole mesh and exactly `corners` vertices per face
// along the loop; a triangle in a quad mesh thus repeats its first corner.
void emitFixedCorners(const CompactMesh& mesh, GLenum mode, int corners, Normals normals, EmitCounter& counter) {
    glBegin(mode);
    for (FaceId f : mesh.faces()) {
        emitFaceNormal(mesh, f, normals);
        HalfEdgeId h = mesh.halfEdge(f);
        for (int i = 0; i < corners; ++i) {
            emitCorner(mesh, h, normals);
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
void emitPolygons(const CompactMesh& mesh, Normals normals, EmitCounter& counter) {
    for (FaceId f : mesh.faces()) {
        if (counter.step()) {
            counter.report();
        }
        glBegin(GL_POLYGON);
        emitFaceNormal(mesh, f, normals);
        const HalfEdgeId start = mesh.halfEdge(f);
        HalfEdgeId h = start;
        do {
            emitCorner(mesh, h, normals);
            h = mesh.next(h);
        } while (h != start && h.valid());
        glEnd();
    }
    counter.report();
}

void emitFaces(const Model& model, Normals normals, EmitCounter counter) {
    switch (model.meshKind) {
        case MeshKind::None:
            return;
        case MeshKind::Triangles:
            emitFixedCorners(model.mesh, GL_TRIANGLES, 3, normals, counter);
            return;
        case MeshKind::Quads:
            emitFixedCorners(model.mesh, GL_QUADS, 4, normals, counter);
            return;
        case MeshKind::Polygons:
            emitPolygons(model.mesh, normals, counter);
            return;
    }
}

// The vertices as unlit points of 2 device pixels in the wireframe colour.
void emitPoints(const Model& model, EmitCounter counter) {
    glPushAttrib(GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glColor3ubv(model.wireColor.data());
    glPointSize(2.0f);
    glBegin(GL_POINTS);
    for (VertexId v : model.mesh.vertices()) {
        const Vector3& p = model.mesh.position(v);
        glVertex3d(p.x, p.y, p.z);
        if (counter.step()) {
            glEnd();
            counter.report();
            glBegin(GL_POINTS);
        }
    }
    glEnd();
    counter.report();
    glEnable(GL_LIGHTING);
    glPopAttrib();
}

}  // namespace

void deleteReleasedDisplayLists(Model& model) {
    for (unsigned list : model.releasedLists) {
        glDeleteLists(list, 1);
    }
    model.releasedLists.clear();
}

void forgetReleasedDisplayLists(Model& model) { model.releasedLists.clear(); }

bool reinstateDisplayList(Model& model, unsigned list) {
    if (list == 0) {
        return false;
    }
    if (model.displayList == list) {
        model.listCurrent = true;
        return true;
    }
    auto& released = model.releasedLists;
    const auto found = std::find(released.begin(), released.end(), list);
    if (found == released.end()) {
        return false;
    }
    released.erase(found);
    if (model.displayList != 0) {
        released.push_back(model.displayList);
    }
    model.displayList = list;
    model.listCurrent = true;
    return true;
}

unsigned displayListOf(Model& model) { return displayListOf(model, noProgress()); }

unsigned displayListOf(Model& model, Progress& progress) {
    if (!model.listCurrent) {
        deleteReleasedDisplayLists(model);
        if (model.displayList != 0) {
            glDeleteLists(model.displayList, 1);
            model.displayList = 0;
        }
        model.displayList = compileDisplayList(model, progress);
        model.listCurrent = true;
    }
    return model.displayList;
}

unsigned compileDisplayList(const Model& model) { return compileDisplayList(model, noProgress()); }

unsigned compileDisplayList(const Model& model, Progress& progress) {
    const bool wireframe = model.hasFlag(ShowWireframe);
    // A mesh of vertices alone would show nothing at all without its points.
    const bool points = model.mesh.vertexCount() > 0 && (model.hasFlag(ShowPoints) || model.mesh.faceCount() == 0);
    const bool faces = model.hasFlag(ShowFaces);
    // Each pass over the mesh is a phase, its share of the bar by the records it walks.
    const auto vertexCount = static_cast<std::uint64_t>(model.mesh.vertexCount());
    const auto faceCount = static_cast<std::uint64_t>(model.mesh.faceCount());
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
        emitPoints(model, EmitCounter(progress));
    }
    if (wireframe) {
        beginPass(1);
        glDisable(GL_LIGHTING);
        glColor3ubv(model.wireColor.data());
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        emitFaces(model, Normals::None, EmitCounter(progress));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_LIGHTING);
    }

    applyMaterial(model.outsideMaterial, GL_FRONT);
    applyMaterial(model.insideMaterial, GL_BACK);

    if (faces) {
        beginPass(2);
        // Faces lie slightly behind the lines and points drawn over them.
        const bool offset = wireframe || points;
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
        }
        if (model.hasFlag(FlatShading)) {
            glShadeModel(GL_FLAT);
            emitFaces(model, Normals::PerFace, EmitCounter(progress));
        } else {
            glShadeModel(GL_SMOOTH);
            emitFaces(model, Normals::PerVertex, EmitCounter(progress));
        }
        if (offset) {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }

    glPopAttrib();
    glEndList();
    return list;
}

}  // namespace tessary
