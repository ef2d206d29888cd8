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

void emitCorner(const HalfEdge* h, Normals normals) {
    const Vertex* v = h->origin;
    if (normals == Normals::PerVertex) {
        glNormal3d(v->normal.x, v->normal.y, v->normal.z);
    }
    glVertex3d(v->position.x, v->position.y, v->position.z);
}

void emitFaceNormal(const Face* f, Normals normals) {
    if (normals == Normals::PerFace) {
        glNormal3d(f->normal.x, f->normal.y, f->normal.z);
    }
}

// Triangles and quads: one block for the whole mesh and exactly `corners` vertices per face
// along the loop; a triangle in a quad mesh thus repeats its first corner.
void emitFixedCorners(const Mesh& mesh, GLenum mode, int corners, Normals normals) {
    glBegin(mode);
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        emitFaceNormal(f, normals);
        const HalfEdge* h = f->halfEdge;
        for (int i = 0; i < corners; ++i) {
            emitCorner(h, normals);
            h = h->next;
        }
    }
    glEnd();
}

// Polygons: one block per face with every corner of its loop.
void emitPolygons(const Mesh& mesh, Normals normals) {
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        glBegin(GL_POLYGON);
        emitFaceNormal(f, normals);
        const HalfEdge* start = f->halfEdge;
        const HalfEdge* h = start;
        do {
            emitCorner(h, normals);
            h = h->next;
        } while (h != start && h != nullptr);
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
    for (const Vertex* v = model.mesh.vertices; v != nullptr; v = v->listNext) {
        glVertex3d(v->position.x, v->position.y, v->position.z);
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
    const bool points = model.mesh.vertices != nullptr && (model.hasFlag(ShowPoints) || model.mesh.faces == nullptr);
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
