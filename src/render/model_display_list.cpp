// The model's display list: its lazy rebuild and release rules (the model's state is in
// model.cpp; the list itself is drawn from the compact mesh in compact_immediate_display_list.cpp),
// and the same picture of a pointer mesh in immediate mode, the reference the compact
// list is checked against while that kernel is kept.
#include "render/model_display_list.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/display_list_passes.h"
#include "render/display_list_release.h"

namespace tessary {

namespace {

using display_list::EmitCounter;
using display_list::Normals;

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
void emitFixedCorners(const Mesh& mesh, GLenum mode, int corners, Normals normals, EmitCounter& counter) {
    glBegin(mode);
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        emitFaceNormal(f, normals);
        const HalfEdge* h = f->halfEdge;
        for (int i = 0; i < corners; ++i) {
            emitCorner(h, normals);
            h = h->next;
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
void emitPolygons(const Mesh& mesh, Normals normals, EmitCounter& counter) {
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        if (counter.step()) {
            counter.report();
        }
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
    counter.report();
}

void emitFaces(const Mesh& mesh, MeshKind kind, Normals normals, EmitCounter& counter) {
    switch (kind) {
        case MeshKind::None:
            return;
        case MeshKind::Triangles:
            emitFixedCorners(mesh, GL_TRIANGLES, 3, normals, counter);
            return;
        case MeshKind::Quads:
            emitFixedCorners(mesh, GL_QUADS, 4, normals, counter);
            return;
        case MeshKind::Polygons:
            emitPolygons(mesh, normals, counter);
            return;
    }
}

void emitPoints(const Mesh& mesh, EmitCounter& counter) {
    glBegin(GL_POINTS);
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        glVertex3d(v->position.x, v->position.y, v->position.z);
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

DisplaySettings displaySettingsOf(const Model& model) {
    return {model.meshKind, model.displayFlags, model.outsideMaterial, model.insideMaterial, model.wireColor};
}

unsigned compileDisplayList(const Model& model, Progress& progress) {
    return compileImmediateDisplayList(model.mesh, displaySettingsOf(model), progress);
}

unsigned compileDisplayList(const Mesh& mesh, const DisplaySettings& settings) {
    return compileDisplayList(mesh, settings, noProgress());
}

unsigned compileDisplayList(const Mesh& mesh, const DisplaySettings& settings, Progress& progress) {
    const auto vertexCount = static_cast<std::uint64_t>(mesh.vertexCount());
    const auto faceCount = static_cast<std::uint64_t>(mesh.faceCount());
    return display_list::compileInPasses(
        settings, vertexCount, faceCount, progress, [&](EmitCounter& counter) { emitPoints(mesh, counter); },
        [&](Normals normals, EmitCounter& counter) { emitFaces(mesh, settings.meshKind, normals, counter); });
}

}  // namespace tessary
