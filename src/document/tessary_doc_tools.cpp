// The mesh tools as document commands: decimation, the vertex tools and tessellation.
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

}  // namespace

Refusal CTessaryDoc::decimateRefusal() const {
    if (!m_bHasMesh) {
        return Refusal::NoMesh;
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
    if (decimateRefusal() != Refusal::None || !decimateTargetInRange(target)) {
        return false;
    }
    CWaitCursor wait;
    // The queue and the quadrics take about as much again as the mesh.
    const MeshSize result = currentSize(m_model.mesh);
    const auto refusal = [&] {
        return "Not enough memory: decimation of " + formatCount(result.faces) + " faces needs about " +
               formatBytes(2 * result.bytes());
    };
    const bool done = runWithinMemory(result, refusal, [&] {
        Decimator decimator(m_model.mesh);
        decimator.run(target);
        return true;
    });
    if (!done) {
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

Refusal CTessaryDoc::vertexToolRefusal() const { return m_bHasMesh ? Refusal::None : Refusal::NoMesh; }

bool CTessaryDoc::perturb(double limit) {
    if (vertexToolRefusal() != Refusal::None) {
        return false;
    }
    CWaitCursor wait;
    DocumentRandom random(*this);
    perturbVertices(m_model.mesh, limit, random);
    m_model.mesh.updateGeometry();
    finishMeshCommand();
    return true;
}

bool CTessaryDoc::normalize() {
    if (vertexToolRefusal() != Refusal::None) {
        return false;
    }
    normalizeVertices(m_model.mesh);
    m_model.mesh.updateGeometry();
    finishMeshCommand();
    return true;
}

bool CTessaryDoc::transform(const Vector3& row0, const Vector3& row1, const Vector3& row2,
                            const Vector3& translation) {
    if (vertexToolRefusal() != Refusal::None) {
        return false;
    }
    transformVertices(m_model.mesh, row0, row1, row2, translation);
    m_model.mesh.updateGeometry();
    finishMeshCommand();
    return true;
}

Refusal CTessaryDoc::tessellateRefusal() const {
    if (!m_bHasMesh) {
        return Refusal::NoMesh;
    }
    return m_model.meshKind == MeshKind::Triangles ? Refusal::AlreadyTriangles : Refusal::None;
}

bool CTessaryDoc::tessellate() {
    if (tessellateRefusal() != Refusal::None) {
        return false;
    }
    CWaitCursor wait;
    const MeshSize result = tessellationResultSize(m_model.mesh);
    const auto refusal = [&] { return notEnoughMemoryText("Tessellation", result); };
    const bool done = runWithinMemory(result, refusal, [&] {
        tessellateMesh(m_model.mesh);
        return true;
    });
    if (!done) {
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
