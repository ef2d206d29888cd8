// The mesh tools as document commands: decimation, the vertex tools and tessellation.
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "document/tessary_doc.h"
#include "framework/wait_cursor.h"
#include "mesh/memory_budget.h"
#include "mesh/compact_mesh_snapshot.h"
#include "tools/compact_decimator.h"
#include "tools/compact_tessellation.h"
#include "tools/compact_vertex_tools.h"

namespace tessary {

namespace {

class DocumentRandom : public RandomSource {
public:
    explicit DocumentRandom(CTessaryDoc& doc) : doc_(doc) {}
    int next() override { return doc_.nextRandom(); }

private:
    CTessaryDoc& doc_;
};

// The positions before a vertex tool, to put back when its result is refused or cancelled.
// Normals, bounds and the position sum always follow from the positions (every command ends
// by refreshing them), so they are computed again rather than kept.
class SavedGeometry {
public:
    explicit SavedGeometry(const CompactMesh& mesh) {
        positions_.reserve(static_cast<std::size_t>(mesh.vertexCount()));
        for (VertexId v : mesh.vertices()) {
            positions_.push_back(mesh.position(v));
        }
    }
    void restorePositions(CompactMesh& mesh) const {
        std::size_t i = 0;
        for (VertexId v : mesh.vertices()) {
            mesh.position(v) = positions_[i++];
        }
    }
    void restore(CompactMesh& mesh, bool fansWhole) const {
        restorePositions(mesh);
        mesh.updateGeometry(fansWhole);
    }

private:
    std::vector<Vector3> positions_;
};

// The tool's own share of the bar; refreshing normals and bounds takes the rest.
constexpr double kVertexToolShare = 0.3;

// After a cancel: the state the history kept is exact and already paid for; the saved
// positions only stand in where the history kept none.
void putBack(bool historyKept, const PackedCompactMesh& kept, const SavedGeometry& before, bool fansWhole,
             CompactMesh& mesh) {
    if (historyKept) {
        unpackCompactMesh(kept, mesh);
    } else {
        before.restore(mesh, fansWhole);
    }
}

// Files carry 32-bit floats (the binary exports) or their six-digit text: a coordinate
// beyond the float range has no form that any of our readers takes back.
constexpr double kLargestFileCoordinate = std::numeric_limits<float>::max();

bool fitsAFile(double c) { return std::isfinite(c) && std::fabs(c) <= kLargestFileCoordinate; }

bool positionsFitAFile(const CompactMesh& mesh) {
    for (VertexId v : mesh.vertices()) {
        const Vector3& p = mesh.position(v);
        if (!fitsAFile(p.x) || !fitsAFile(p.y) || !fitsAFile(p.z)) {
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
    const bool done = runWithinMemory(result, refusal, "Decimate", [&] {
        // The run ends with the derived geometry refreshed.
        CompactDecimator decimator(m_model.mesh);
        decimator.run(target, progress());
        return true;
    });
    if (!done) {
        dropPendingState();
        return false;
    }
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
    m_bLastCommandCancelled = false;
    const bool fans = fansWhole();
    // The draws a cancelled run took are given back, so that the next Perturb draws the same.
    const std::mt19937 randomBefore = m_random;
    rememberState("Perturb", true);
    const SavedGeometry before(m_model.mesh);
    DocumentRandom random(*this);
    Progress& p = progress();
    try {
        {
            const Progress::Scope tool(p, 0.0, kVertexToolShare);
            perturbVertices(m_model.mesh, limit, random, p);
        }
        if (!positionsFitAFile(m_model.mesh)) {
            before.restorePositions(m_model.mesh);
            return refuse(Refusal::CoordinateOutOfRange);
        }
        const Progress::Scope geometry(p, kVertexToolShare, 1.0);
        refreshGeometry(m_model.mesh, fans, p);
    } catch (const OperationCancelled&) {
        putBack(m_bPending, m_pending.state.mesh, before, fans, m_model.mesh);
        dropPendingState();
        m_random = randomBefore;
        return cancelled();
    }
    finishMeshCommand();
    return true;
}

bool CTessaryDoc::normalize() {
    if (const Refusal r = vertexToolRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    m_bLastCommandCancelled = false;
    const bool fans = fansWhole();
    rememberState("Normalize", true);
    // A cancel puts back the state the history keeps; only without one is the geometry saved.
    std::optional<SavedGeometry> before;
    if (!m_bPending) {
        before.emplace(m_model.mesh);
    }
    Progress& p = progress();
    try {
        {
            const Progress::Scope tool(p, 0.0, kVertexToolShare);
            normalizeVertices(m_model.mesh, p);
        }
        const Progress::Scope geometry(p, kVertexToolShare, 1.0);
        refreshGeometry(m_model.mesh, fans, p);
    } catch (const OperationCancelled&) {
        if (before) {
            before->restore(m_model.mesh, fans);
        } else {
            unpackCompactMesh(m_pending.state.mesh, m_model.mesh);
            dropPendingState();
        }
        return cancelled();
    }
    finishMeshCommand();
    return true;
}

bool CTessaryDoc::transform(const Vector3& row0, const Vector3& row1, const Vector3& row2,
                            const Vector3& translation) {
    if (const Refusal r = vertexToolRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    m_bLastCommandCancelled = false;
    const bool fans = fansWhole();
    rememberState("Matrix Transform", true);
    const SavedGeometry before(m_model.mesh);
    Progress& p = progress();
    try {
        {
            const Progress::Scope tool(p, 0.0, kVertexToolShare);
            transformVertices(m_model.mesh, row0, row1, row2, translation, p);
        }
        if (!positionsFitAFile(m_model.mesh)) {
            before.restorePositions(m_model.mesh);
            return refuse(Refusal::CoordinateOutOfRange);
        }
        const Progress::Scope geometry(p, kVertexToolShare, 1.0);
        refreshGeometry(m_model.mesh, fans, p);
    } catch (const OperationCancelled&) {
        putBack(m_bPending, m_pending.state.mesh, before, fans, m_model.mesh);
        dropPendingState();
        return cancelled();
    }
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
    const bool fans = fansWhole();
    const bool done = runWithinMemory(result, refusal, "Tessellate", [&] {
        Progress& p = progress();
        {
            const Progress::Scope cuts(p, 0.0, 0.7);
            tessellateMesh(m_model.mesh, p);
        }
        const Progress::Scope geometry(p, 0.7, 1.0);
        refreshGeometry(m_model.mesh, fans, p);
        return true;
    });
    if (!done) {
        dropPendingState();
        return false;
    }
    const CompactMesh& mesh = m_model.mesh;
    if (mesh.triangleCount() == mesh.faceCount()) {
        m_model.meshKind = MeshKind::Triangles;
    }
    finishMeshCommand();
    return true;
}

}  // namespace tessary
