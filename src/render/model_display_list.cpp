// Compiling the model's picture into a GL display list. The model's state and its lazy
// rebuild rules are in model.cpp; here every drawing decision about the mesh is made once,
// so that a repaint is a single glCallList.
#include "render/model_display_list.h"

#include <GL/gl.h>

#include <vector>

#include "render/display_list_release.h"
#include "render/material_gl.h"

namespace tessary {

namespace {

enum class Normals { None, PerFace, PerVertex };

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
void emitFixedCorners(const CompactMesh& mesh, GLenum mode, int corners, Normals normals) {
    glBegin(mode);
    for (FaceId f : mesh.faces()) {
        emitFaceNormal(mesh, f, normals);
        HalfEdgeId h = mesh.halfEdge(f);
        for (int i = 0; i < corners; ++i) {
            emitCorner(mesh, h, normals);
            h = mesh.next(h);
        }
    }
    glEnd();
}

// Polygons: one block per face with every corner of its loop.
void emitPolygons(const CompactMesh& mesh, Normals normals) {
    for (FaceId f : mesh.faces()) {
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
}

void emitFaces(const Model& model, Normals normals) {
    switch (model.meshKind) {
        case MeshKind::None:
            return;
        case MeshKind::Triangles:
            emitFixedCorners(model.mesh, GL_TRIANGLES, 3, normals);
            return;
        case MeshKind::Quads:
            emitFixedCorners(model.mesh, GL_QUADS, 4, normals);
            return;
        case MeshKind::Polygons:
            emitPolygons(model.mesh, normals);
            return;
    }
}

// The vertices as unlit points of 2 device pixels in the wireframe colour.
void emitPoints(const Model& model) {
    glPushAttrib(GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glColor3ubv(model.wireColor.data());
    glPointSize(2.0f);
    glBegin(GL_POINTS);
    for (VertexId v : model.mesh.vertices()) {
        const Vector3& p = model.mesh.position(v);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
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

unsigned displayListOf(Model& model) {
    if (!model.listCurrent) {
        deleteReleasedDisplayLists(model);
        if (model.displayList != 0) {
            glDeleteLists(model.displayList, 1);
            model.displayList = 0;
        }
        model.displayList = compileDisplayList(model);
        model.listCurrent = true;
    }
    return model.displayList;
}

unsigned compileDisplayList(const Model& model) {
    const unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glPushAttrib(GL_LIGHTING_BIT | GL_POLYGON_BIT);

    const bool wireframe = model.hasFlag(ShowWireframe);
    // A mesh of vertices alone would show nothing at all without its points.
    const bool points = model.mesh.vertexCount() > 0 && (model.hasFlag(ShowPoints) || model.mesh.faceCount() == 0);
    if (points) {
        emitPoints(model);
    }
    if (wireframe) {
        glDisable(GL_LIGHTING);
        glColor3ubv(model.wireColor.data());
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        emitFaces(model, Normals::None);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_LIGHTING);
    }

    applyMaterial(model.outsideMaterial, GL_FRONT);
    applyMaterial(model.insideMaterial, GL_BACK);

    if (model.hasFlag(ShowFaces)) {
        // Faces lie slightly behind the lines and points drawn over them.
        const bool offset = wireframe || points;
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
        }
        if (model.hasFlag(FlatShading)) {
            glShadeModel(GL_FLAT);
            emitFaces(model, Normals::PerFace);
        } else {
            glShadeModel(GL_SMOOTH);
            emitFaces(model, Normals::PerVertex);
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
