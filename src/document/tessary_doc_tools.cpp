// The mesh tools as document commands: decimation, the vertex tools and tessellation.
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <vector>

#include "document/tessary_doc.h"
#include "framework/wait_cursor.h"
#include "mesh/memory_budget.h"
#include "mesh/mesh_copy.h"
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

// The tool's own share of the bar; refreshing normals and bounds takes the rest.
constexpr double kVertexToolShare = 0.3;

// Files carry 32-bit floats (the binary exports) or their six-digit text: a coordinate
// beyond the float range has no form that any of our readers takes back.
constexpr double kLargestFileCoordinate = std::numeric_limits<float>::max();

bool fitsAFile(double c) {
    return std::isfinite(c) && std::fabs(c) <= kLargestFileCoordinate;
}

bool positionsFitAFile(const Mesh& mesh) {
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

bool CTessaryDoc::decimateTargetInRange(int target) const {
    return target > 3 && target < mesh().faceCount();
}

bool CTessaryDoc::decimate(int target, Progress& progress) {
    // The prompt refuses a target out of range; so does the command, rather than marking
    // an untouched mesh modified.
    if (const Refusal r = decimateRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    if (!decimateTargetInRange(target)) {
        return refuse(Refusal::TargetOutOfRange);
    }
    CWaitCursor wait(waitIndicator());
    const CommandMemory need = decimationMemory(m_model.mesh);
    const auto refusal = [&] {
        return "Not enough memory: decimation of " + formatCount(need.resultFaces) + " faces needs about " +
               formatBytes(need.peakBytes);
    };
    const bool done = runWithinMemory(need, refusal, "Decimate", progress, [&](Progress& p) {
        // The run ends with the derived geometry refreshed.
        Decimator decimator(m_model.mesh);
        decimator.run(target, p);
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

Refusal CTessaryDoc::vertexToolRefusal() const {
    return meshCommandRefusal();
}

bool CTessaryDoc::perturb(double limit, Progress& progress) {
    if (const Refusal r = vertexToolRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    CWaitCursor wait(waitIndicator());
    // The draws a cancelled run took are given back, so that the next Perturb draws the same.
    const std::mt19937 randomBefore = m_random;
    DocumentRandom random(*this);
    const bool ran = runVertexTool("Perturb", progress, [&](Mesh& mesh, Progress& p) {
        perturbVertices(mesh, limit, random, p);
        return true;
    });
    if (m_bLastCommandCancelled) {
        m_random = randomBefore;
    }
    return ran;
}

bool CTessaryDoc::normalize(Progress& progress) {
    if (const Refusal r = vertexToolRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    return runVertexTool("Normalize", progress, [](Mesh& mesh, Progress& p) {
        normalizeVertices(mesh, p);
        return false;
    });
}

bool CTessaryDoc::transform(const Vector3& row0, const Vector3& row1, const Vector3& row2, const Vector3& translation,
                            Progress& progress) {
    if (const Refusal r = vertexToolRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    return runVertexTool("Matrix Transform", progress, [&](Mesh& mesh, Progress& p) {
        transformVertices(mesh, row0, row1, row2, translation, p);
        return true;
    });
}

bool CTessaryDoc::runVertexTool(const char* command, Progress& progress,
                                const std::function<bool(Mesh&, Progress&)>& tool) {
    m_bLastCommandCancelled = false;
    const bool fans = fansWhole();
    Progress& p = progress;
    Mesh& mesh = m_model.mesh;
    // The tool works on a copy; the mesh it started from stays aside, whole, to swap back at
    // once after a cancel or a refusal, and is packed for the history once the tool has run.
    Mesh kept;
    bool aside = false;
    m_release.wait();
    try {
        p.checkCancel();
        kept = std::move(mesh);
        aside = true;
        copyMesh(kept, mesh);
        bool checkRange = false;
        {
            const Progress::Scope scope(p, 0.0, kVertexToolShare);
            checkRange = tool(mesh, p);
        }
        if (checkRange && !positionsFitAFile(mesh)) {
            mesh = std::move(kept);
            return refuse(Refusal::CoordinateOutOfRange);
        }
        const Progress::Scope geometry(p, kVertexToolShare, 1.0);
        refreshGeometry(mesh, fans, p);
    } catch (const OperationCancelled&) {
        if (aside) {
            m_release.release(mesh);
            mesh = std::move(kept);
        }
        return cancelled();
    } catch (const std::bad_alloc&) {
        // No room for the working copy or its geometry: the mesh stays as it was.
        if (aside) {
            mesh = std::move(kept);
        }
        m_bLastCommandCancelled = false;
        m_strCommandMessage = std::string("Not enough memory: ") + command + " works on a copy of the mesh";
        dropPendingState();
        return false;
    } catch (...) {
        if (aside) {
            mesh = std::move(kept);
        }
        throw;
    }
    rememberState(command, true, &kept);
    kept = Mesh();
    finishMeshCommand();
    return true;
}

Refusal CTessaryDoc::tessellateRefusal() const {
    if (const Refusal r = meshCommandRefusal(); r != Refusal::None) {
        return r;
    }
    return m_model.meshKind == MeshKind::Triangles ? Refusal::AlreadyTriangles : Refusal::None;
}

bool CTessaryDoc::tessellate(Progress& progress) {
    if (const Refusal r = tessellateRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    CWaitCursor wait(waitIndicator());
    const CommandMemory need = tessellationMemory(m_model.mesh, m_bHistoryWanted);
    const auto refusal = [&] { return notEnoughMemoryText("Tessellation", need); };
    const bool fans = fansWhole();
    const bool done = runWithinMemory(need, refusal, "Tessellate", progress, [&](Progress& p) {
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
    const Mesh& mesh = m_model.mesh;
    if (mesh.triangleCount() == mesh.faceCount()) {
        m_model.meshKind = MeshKind::Triangles;
    }
    finishMeshCommand();
    return true;
}

}  // namespace tessary
