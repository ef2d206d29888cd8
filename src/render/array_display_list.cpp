// The display list of a mesh. Every corner the list draws is written into client
// arrays first, on all cores (each array element by one thread, from the mesh alone, so no
// value depends on the split), and GL takes them a block of faces per glDrawArrays: the list
// holds the very vertices the immediate-mode list holds, at a fraction of the calls. Corners are converted to float here, as GL converts the doubles it is given.
#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/parallel_for.h"
#include "render/display_list_passes.h"
#include "render/model_display_list.h"

namespace tessary {

namespace {

using display_list::EmitCounter;
using display_list::Normals;

// Arrays are filled in parallel only for meshes where starting threads pays.
constexpr std::size_t kRecordsPerThread = 16384;

void put(float* out, const Vector3& v) {
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(v.z);
}

// The live records newest first: the order both lists draw them in.
template <typename Id, typename Range>
std::vector<Id> inDrawOrder(Range range, int count) {
    std::vector<Id> order;
    order.reserve(static_cast<std::size_t>(count));
    for (Id id : range) {
        order.push_back(id);
    }
    return order;
}

// The corner arrays of one list: positions for every pass over the faces, normals for the
// faces pass. Built when a pass first needs them and shared by the passes after.
class FaceCorners {
public:
    FaceCorners(const Mesh& mesh, MeshKind kind)
        : mesh_(mesh), kind_(kind), faces_(inDrawOrder<FaceId>(mesh.faces(), mesh.faceCount())) {}

    void draw(Normals normals, EmitCounter& counter) {
        switch (kind_) {
            case MeshKind::None:
                return;
            case MeshKind::Triangles:
                drawFixed(GL_TRIANGLES, 3, normals, counter);
                return;
            case MeshKind::Quads:
                drawFixed(GL_QUADS, 4, normals, counter);
                return;
            case MeshKind::Polygons:
                drawPolygons(normals, counter);
                return;
        }
    }

private:
    // Triangles and quads: exactly `corners` corners per face along its loop, so a triangle
    // in a quad mesh repeats its first corner. Independent primitives, so drawing them a
    // block at a time draws the same as one block.
    void drawFixed(GLenum mode, int corners, Normals normals, EmitCounter& counter) {
        const std::size_t faceCount = faces_.size();
        const auto perFace = static_cast<std::size_t>(corners);
        if (positions_.empty()) {
            fillFixed(perFace, positions_, [this](HalfEdgeId h, FaceId) { return mesh_.position(mesh_.origin(h)); });
        }
        fillNormals(normals, [&](std::vector<float>& out) {
            if (normals == Normals::PerFace) {
                fillFixed(perFace, out, [this](HalfEdgeId, FaceId f) { return mesh_.normal(f); });
            } else {
                fillFixed(perFace, out, [this](HalfEdgeId h, FaceId) { return mesh_.normal(mesh_.origin(h)); });
            }
        });
        bindArrays(normals);
        for (std::size_t first = 0; first < faceCount; first += EmitCounter::kBlock) {
            const std::size_t count = std::min<std::size_t>(EmitCounter::kBlock, faceCount - first);
            glDrawArrays(mode, static_cast<GLint>(first * perFace), static_cast<GLsizei>(count * perFace));
            counter.add(count);
            counter.report();
        }
        counter.report();
        unbindArrays(normals);
    }

    // Polygons: one draw per face with every corner of its loop.
    void drawPolygons(Normals normals, EmitCounter& counter) {
        const std::size_t faceCount = faces_.size();
        if (firstCorner_.empty()) {
            countLoops();
        }
        if (positions_.empty()) {
            fillLoops(positions_, [this](HalfEdgeId h, FaceId) { return mesh_.position(mesh_.origin(h)); });
        }
        fillNormals(normals, [&](std::vector<float>& out) {
            if (normals == Normals::PerFace) {
                fillLoops(out, [this](HalfEdgeId, FaceId f) { return mesh_.normal(f); });
            } else {
                fillLoops(out, [this](HalfEdgeId h, FaceId) { return mesh_.normal(mesh_.origin(h)); });
            }
        });
        bindArrays(normals);
        for (std::size_t k = 0; k < faceCount; ++k) {
            if (counter.step()) {
                counter.report();
            }
            const std::uint32_t first = firstCorner_[k];
            glDrawArrays(GL_POLYGON, static_cast<GLint>(first), static_cast<GLsizei>(firstCorner_[k + 1] - first));
        }
        counter.report();
        unbindArrays(normals);
    }

    // The face's next half-edge; a loop of a mesh built from broken input may end without
    // coming back, and then its last corner stays.
    HalfEdgeId stepAlong(HalfEdgeId h) const {
        const HalfEdgeId next = mesh_.next(h);
        return next.valid() ? next : h;
    }

    template <typename Value>
    void fillFixed(std::size_t perFace, std::vector<float>& out, Value value) const {
        out.resize(faces_.size() * perFace * 3);
        float* base = out.data();
        parallelFor(
            faces_.size(),
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                    const FaceId f = faces_[k];
                    HalfEdgeId h = mesh_.halfEdge(f);
                    float* corner = base + k * perFace * 3;
                    for (std::size_t i = 0; i < perFace; ++i, corner += 3) {
                        put(corner, value(h, f));
                        h = stepAlong(h);
                    }
                }
            },
            kRecordsPerThread);
    }

    // Where each face's corners start in the polygon arrays; the end of the last one after.
    void countLoops() {
        const std::size_t faceCount = faces_.size();
        firstCorner_.assign(faceCount + 1, 0);
        parallelFor(
            faceCount,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                    firstCorner_[k + 1] = loopLength(faces_[k]);
                }
            },
            kRecordsPerThread);
        for (std::size_t k = 0; k < faceCount; ++k) {
            firstCorner_[k + 1] += firstCorner_[k];
        }
    }

    std::uint32_t loopLength(FaceId f) const {
        std::uint32_t n = 0;
        forEachCorner(f, [&n](HalfEdgeId) { ++n; });
        return n;
    }

    // The face's corners from its first half-edge round its loop, or up to where a broken
    // loop ends.
    template <typename Visit>
    void forEachCorner(FaceId f, Visit visit) const {
        const HalfEdgeId start = mesh_.halfEdge(f);
        HalfEdgeId h = start;
        do {
            visit(h);
            h = mesh_.next(h);
        } while (h != start && h.valid());
    }

    template <typename Value>
    void fillLoops(std::vector<float>& out, Value value) const {
        out.resize(std::size_t{firstCorner_.back()} * 3);
        float* base = out.data();
        parallelFor(
            faces_.size(),
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                    const FaceId f = faces_[k];
                    float* corner = base + std::size_t{firstCorner_[k]} * 3;
                    forEachCorner(f, [&](HalfEdgeId h) {
                        put(corner, value(h, f));
                        corner += 3;
                    });
                }
            },
            kRecordsPerThread);
    }

    // The faces pass needs its normals; the wireframe pass draws without any.
    template <typename Fill>
    void fillNormals(Normals normals, Fill fill) {
        if (normals != Normals::None) {
            fill(normals_);
        }
    }

    void bindArrays(Normals normals) const {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions_.data());
        if (normals != Normals::None) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, normals_.data());
        }
    }

    static void unbindArrays(Normals normals) {
        if (normals != Normals::None) {
            glDisableClientState(GL_NORMAL_ARRAY);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    const Mesh& mesh_;
    MeshKind kind_;
    std::vector<FaceId> faces_;
    std::vector<std::uint32_t> firstCorner_;
    std::vector<float> positions_;
    std::vector<float> normals_;
};

void drawPoints(const Mesh& mesh, EmitCounter& counter) {
    const std::vector<VertexId> vertices = inDrawOrder<VertexId>(mesh.vertices(), mesh.vertexCount());
    std::vector<float> positions(vertices.size() * 3);
    parallelFor(
        vertices.size(),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                put(positions.data() + k * 3, mesh.position(vertices[k]));
            }
        },
        kRecordsPerThread);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    for (std::size_t first = 0; first < vertices.size(); first += EmitCounter::kBlock) {
        const std::size_t count = std::min<std::size_t>(EmitCounter::kBlock, vertices.size() - first);
        glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(count));
        counter.add(count);
        counter.report();
    }
    counter.report();
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

unsigned compileDisplayList(const Mesh& mesh, const DisplaySettings& settings) {
    return compileDisplayList(mesh, settings, noProgress());
}

unsigned compileDisplayList(const Mesh& mesh, const DisplaySettings& settings, Progress& progress) {
    // The arrays are client state: they are read while the list is compiled and are no part
    // of it, and the caller's own arrays are left as they were.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    FaceCorners corners(mesh, settings.meshKind);
    const unsigned list = display_list::compileInPasses(
        settings, static_cast<std::uint64_t>(mesh.vertexCount()), static_cast<std::uint64_t>(mesh.faceCount()),
        progress, [&](EmitCounter& counter) { drawPoints(mesh, counter); },
        [&](Normals normals, EmitCounter& counter) { corners.draw(normals, counter); });
    glPopClientAttrib();
    return list;
}

}  // namespace tessary
