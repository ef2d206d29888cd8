// The mesh tools as document commands: decimation, the vertex tools and tessellation.
#include "framework/wait_cursor.h"
#include "document/tessary_doc.h"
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
    rememberState("Decimate", false);
    Decimator decimator(m_model.mesh);
    decimator.run(target);
    m_model.mesh.updateGeometry();
    finishMeshCommand();
    return true;
}

Refusal CTessaryDoc::vertexToolRefusal() const { return m_bHasMesh ? Refusal::None : Refusal::NoMesh; }

bool CTessaryDoc::perturb(double limit) {
    if (vertexToolRefusal() != Refusal::None) {
        return false;
    }
    CWaitCursor wait;
    rememberState("Perturb", true);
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
    rememberState("Normalize", true);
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
    rememberState("Matrix Transform", true);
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
    rememberState("Tessellate", false);
    tessellateMesh(m_model.mesh);
    Mesh& mesh = m_model.mesh;
    mesh.updateGeometry();
    if (mesh.triangleCount() == mesh.faceCount()) {
        m_model.meshKind = MeshKind::Triangles;
    }
    finishMeshCommand();
    return true;
}

}  // namespace tessary
