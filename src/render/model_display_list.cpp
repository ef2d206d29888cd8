// Compiling the model's picture into a GL display list. The model's state and its lazy
// rebuild rules are in model.cpp; here every drawing decision about the mesh is made once,
// so that a repaint is a single glCallList.
#include <GL/gl.h>

#include <vector>

#include "render/display_list_release.h"
#include "scene/model.h"

namespace tessary {

namespace {

std::vector<unsigned>& releasedLists() {
    static std::vector<unsigned> lists;
    return lists;
}

void queueRelease(unsigned list) { releasedLists().push_back(list); }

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

}  // namespace

void installDisplayListReleaser() { Model::setListReleaser(&queueRelease); }

void deleteReleasedDisplayLists() {
    for (unsigned list : releasedLists()) {
        glDeleteLists(list, 1);
    }
    releasedLists().clear();
}

void forgetReleasedDisplayLists() { releasedLists().clear(); }

unsigned Model::getDisplayList() {
    if (!listCurrent) {
        buildList();
    }
    return displayList;
}

void Model::buildList() {
    installDisplayListReleaser();
    deleteReleasedDisplayLists();
    if (displayList != 0) {
        glDeleteLists(displayList, 1);
        displayList = 0;
    }
    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    glPushAttrib(GL_LIGHTING_BIT | GL_POLYGON_BIT);

    const bool wireframe = hasFlag(ShowWireframe);
    if (wireframe) {
        glDisable(GL_LIGHTING);
        glColor3ubv(wireColor.data());
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        emitFaces(*this, Normals::None);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_LIGHTING);
    }

    outsideMaterial.apply(GL_FRONT);
    insideMaterial.apply(GL_BACK);

    if (hasFlag(ShowFaces)) {
        if (wireframe) {
            glEnable(GL_POLYGON_OFFSET_FILL);
        }
        if (hasFlag(FlatShading)) {
            glShadeModel(GL_FLAT);
            emitFaces(*this, Normals::PerFace);
        } else {
            glShadeModel(GL_SMOOTH);
            emitFaces(*this, Normals::PerVertex);
        }
        if (wireframe) {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }

    glPopAttrib();
    glEndList();
    listCurrent = true;
}

}  // namespace tessary
