// The mesh tools as document commands: decimation, the vertex tools and tessellation.
#include <cmath>
#include <limits>
#include <vector>

#include "document/tessary_doc.h"
#include "framework/wait_cursor.h"
#include "mesh/memory_budget.h"
#include "tools/decimator.h"
#include "tools/tessellation.h"
#include "tools/vertex_tools.h"

namespace tessary {

namespace {

class DocumentRandom : public RandomSource {
public:
    explicit DocumentRandom(CTessaryDoc& doc) : doc_(doc) {}
    int next() override { return doc_.nextRandom(); }

private:
    CTessaryDoc& doc_;
};

// The positions before a vertex tool, to put back when its result is refused.
class SavedPositions {
public:
    explicit SavedPositions(const Mesh& mesh) {
        positions_.reserve(static_cast<std::size_t>(mesh.vertexCount()));
        for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
            positions_.push_back(v->position);
        }
    }
    void restore(Mesh& mesh) const {
        std::size_t i = 0;
        for (Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
            v->position = positions_[i++];
        }
    }

private:
    std::vector<Vector3> positions_;
};

// Files carry 32-bit floats (the binary exports) or their six-digit text: a coordinate
// beyond the float range has no form that any of our readers takes back.
constexpr double kLargestFileCoordinate = std::numeric_limits<float>::max();

bool fitsAFile(double c) { return std::isfinite(c) && std::fabs(c) <= kLargestFileCoordinate; }

bool positionsFitAFile(const Mesh& mesh) {
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        if (!fitsAFile(v->position.x) || !fitsAFile(v->position.y) || !fitsAFile(v->position.z)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Refusal CTessaryDoc::decimateRefusal() const {
    if (const Refusal r = meshCommandRefusal(); r != Refusal::None) {
        return r;
    }
    if (!m_bRegular) {
        return Refusal::NotRegular;
    }
    return m_model.meshKind == MeshKind::Triangles ? Refusal::None : Refusal::NotTriangles;
}

bool CTessaryDoc::decimateTargetInRange(int target) const { return target > 3 && target < mesh().faceCount(); }

bool CTessaryDoc::decimate(int target) {
    // The prompt refuses a target out of range; so does the command, rather than marking
    // an untouched mesh modified.
    if (const Refusal r = decimateRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    if (!decimateTargetInRange(target)) {
        return refuse(Refusal::TargetOutOfRange);
    }
    CWaitCursor wait(waitIndicator());
    // The queue and the quadrics take about as much again as the mesh.
    const MeshSize result = currentSize(m_model.mesh);
    const auto refusal = [&] {
        return "Not enough memory: decimation of " + formatCount(result.faces) + " faces needs about " +
               formatBytes(2 * result.bytes());
    };
    const bool done = runWithinMemory(result, refusal, [&] {
        rememberState("Decimate", false);
        Decimator decimator(m_model.mesh);
        decimator.run(target);
        return true;
    });
    if (!done) {
        dropPendingState();
        return false;
    }
    m_model.mesh.updateGeometry();
    if (m_model.mesh.faceCount() > target) {
        m_strCommandMessage = "stopped at " + formatCount(static_cast<std::uint64_t>(m_model.mesh.faceCount())) +
                              " faces: no collapse left is allowed";
    }
    finishMeshCommand();
    return true;
}

Refusal CTessaryDoc::vertexToolRefusal() const { return meshCommandRefusal(); }

bool CTessaryDoc::perturb(double limit) {
    if (const Refusal r = vertexToolRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    CWaitCursor wait(waitIndicator());
    const SavedPositions before(m_model.mesh);
    rememberState("Perturb", true);
    DocumentRandom random(*this);
    perturbVertices(m_model.mesh, limit, random);
    if (!positionsFitAFile(m_model.mesh)) {
        before.restore(m_model.mesh);
        return refuse(Refusal::CoordinateOutOfRange);
    }
    m_model.mesh.updateGeometry();
    finishMeshCommand();
    return true;
}

bool CTessaryDoc::normalize() {
    if (const Refusal r = vertexToolRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    rememberState("Normalize", true);
    normalizeVertices(m_model.mesh);
    m_model.mesh.updateGeometry();
    finishMeshCommand();
    return true;
}

bool CTessaryDoc::transform(const Vector3& row0, const Vector3& row1, const Vector3& row2,
                            const Vector3& translation) {
    if (const Refusal r = vertexToolRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    const SavedPositions before(m_model.mesh);
    rememberState("Matrix Transform", true);
    transformVertices(m_model.mesh, row0, row1, row2, translation);
    if (!positionsFitAFile(m_model.mesh)) {
        before.restore(m_model.mesh);
        return refuse(Refusal::CoordinateOutOfRange);
    }
    m_model.mesh.updateGeometry();
    finishMeshCommand();
    return true;
}

Refusal CTessaryDoc::tessellateRefusal() const {
    if (const Refusal r = meshCommandRefusal(); r != Refusal::None) {
        return r;
    }
    return m_model.meshKind == MeshKind::Triangles ? Refusal::AlreadyTriangles : Refusal::None;
}

bool CTessaryDoc::tessellate() {
    if (const Refusal r = tessellateRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    CWaitCursor wait(waitIndicator());
    const MeshSize result = tessellationResultSize(m_model.mesh);
    const auto refusal = [&] { return notEnoughMemoryText("Tessellation", result); };
    const bool done = runWithinMemory(result, refusal, [&] {
        rememberState("Tessellate", false);
        tessellateMesh(m_model.mesh);
        return true;
    });
    if (!done) {
        dropPendingState();
        return false;
    }
    Mesh& mesh = m_model.mesh;
    mesh.updateGeometry();
    if (mesh.triangleCount() == mesh.faceCount()) {
        m_model.meshKind = MeshKind::Triangles;
    }
    finishMeshCommand();
    return true;
}

}  // namespace tessary
