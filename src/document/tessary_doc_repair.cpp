// The Repair commands and Smooth. Each repair step reads the mesh as the polygons it was
// built from, edits them and builds the mesh again, so that it works on the irregular meshes
// that the other commands refuse, and the result's kind, closed and regular state are the
// builder's own verdict.
#include <cmath>
#include <functional>

#include "document/command_memory.h"
#include "document/tessary_doc.h"
#include "framework/wait_cursor.h"
#include "mesh/memory_budget.h"
#include "tools/repair_cleanup.h"
#include "tools/repair_holes.h"
#include "tools/repair_orient.h"
#include "tools/repair_regular.h"
#include "tools/smoothing.h"

namespace tessary {

namespace {

// Iterations beyond this change nothing a file can show but take minutes.
constexpr int kMostSmoothingIterations = 100000;

// Quads are tested first, so a mesh with both flags set counts as Quads; Triangles is what remains
// when neither is set.
MeshKind kindFromFlags(MeshFlags flags) {
    if (hasFlag(flags, MeshFlags::HasQuads)) {
        return MeshKind::Quads;
    }
    return hasFlag(flags, MeshFlags::HasPolygons) ? MeshKind::Polygons : MeshKind::Triangles;
}

}  // namespace

Refusal CTessaryDoc::repairRefusal() const {
    return meshCommandRefusal();
}

// The general refusal goes first, so NoHoles is given only when a mesh command could otherwise
// run.
Refusal CTessaryDoc::fillHolesRefusal() const {
    if (const Refusal r = meshCommandRefusal(); r != Refusal::None) {
        return r;
    }
    return m_bClosed ? Refusal::NoHoles : Refusal::None;
}

// Runs one edit as a whole command: mesh to polygons, the caller's step, rebuild, geometry, then
// the new state and the history entry. The callers check their arguments first, since nothing here
// knows what the step needs.
bool CTessaryDoc::runRepairStep(const char* command, Progress& progress,
                                const std::function<void(RepairPolygons&, Progress&)>& step) {
    CWaitCursor wait(waitIndicator());
    // The polygons and the rebuilt mesh stand beside the copy the command works on.
    const CommandMemory result = repairMemory(m_model.mesh, true, m_bHistoryWanted);
    const auto refusal = [&] { return notEnoughMemoryText(command, result); };
    // Kept outside the lambda so that the document's own flags change only after the whole run has
    // succeeded.
    MeshFlags flags = MeshFlags::None;
    // Tells an edit that removed the last face apart from the other ways a run can end in false.
    bool nothingLeft = false;
    const bool done = runWithinMemory(result, refusal, command, progress, [&](Progress& p) {
        RepairPolygons polygons;
        {
            const Progress::Scope reading(p, 0.0, 0.1);
            polygons = polygonsFromMesh(m_model.mesh, p);
        }
        {
            const Progress::Scope editing(p, 0.1, 0.5);
            step(polygons, p);
        }
        // An empty mesh is no file any reader takes back.
        if (polygons.faceCount() == 0) {
            nothingLeft = true;
            return false;
        }
        Mesh rebuilt;
        {
            const Progress::Scope building(p, 0.5, 0.85);
            buildMeshFromRepair(polygons, rebuilt, flags, p);
        }
        // The polygons are no longer needed; letting them go here keeps their memory from adding
        // to what the geometry step takes.
        polygons = RepairPolygons();
        const Progress::Scope geometry(p, 0.85, 1.0);
        refreshGeometry(rebuilt, !hasFlag(flags, MeshFlags::BadBoundary), p);
        // Replaced only once the rebuilt mesh is complete, so an exception in an earlier stage
        // never leaves a half-built mesh in the model.
        m_model.mesh = std::move(rebuilt);
        return true;
    });
    // Has to be tested before done, which is false in this case too.
    if (nothingLeft) {
        // The mesh is the untouched copy the step began from: the same records in new arrays.
        m_model.meshChanged();
        return refuse(Refusal::NoFaceWouldRemain);
    }
    if (!done) {
        // Also clears the marks rememberState leaves for giving up the history, so a command that
        // did not finish does not make the next one drop it.
        dropPendingState();
        return false;
    }
    // captureState saves these fields along with the mesh and restoreState puts them back, so they
    // have to be updated together with it.
    m_meshFlags = flags;
    m_model.meshKind = kindFromFlags(flags);
    m_bRegular = !hasFlag(flags, MeshFlags::BadBoundary);
    m_bClosed = hasFlag(flags, MeshFlags::Closed);
    // Comes last: it records the pending state for undo, gives the document a new state id and
    // marks it modified.
    finishMeshCommand();
    return true;
}

bool CTessaryDoc::weldVertices(double tolerance, Progress& progress) {
    if (const Refusal r = repairRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    // The finite test is needed for NaN, which would pass the comparison with zero. A tolerance of
    // exactly zero is allowed.
    if (!std::isfinite(tolerance) || tolerance < 0.0) {
        return refuse(Refusal::ValueOutOfRange);
    }
    // The step needs the tessary:: prefix, because inside the class the plain name finds this
    // method instead of the function that edits polygons.
    return runRepairStep("Weld Vertices", progress, [tolerance](RepairPolygons& p, Progress& stepProgress) {
        tessary::weldVertices(p, tolerance, stepProgress);
    });
}

bool CTessaryDoc::removeUnreferencedVertices(Progress& progress) {
    if (const Refusal r = repairRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    // This edit takes no progress, so the editing stage reports nothing while it runs.
    return runRepairStep("Remove Unreferenced Vertices", progress,
                         [](RepairPolygons& p, Progress&) { tessary::removeUnreferencedVertices(p); });
}

bool CTessaryDoc::removeDegenerateFaces(Progress& progress) {
    if (const Refusal r = repairRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    // If every face is removed, runRepairStep refuses with NoFaceWouldRemain and the mesh keeps
    // its faces.
    return runRepairStep("Remove Degenerate Faces", progress, [](RepairPolygons& p, Progress& stepProgress) {
        tessary::removeDegenerateFaces(p, stepProgress);
    });
}

bool CTessaryDoc::removeSmallComponents(int minFaces, Progress& progress) {
    if (const Refusal r = repairRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    // Also protects the cast to size_t below, where a negative number would become a huge minimum.
    if (minFaces < 1) {
        return refuse(Refusal::ValueOutOfRange);
    }
    return runRepairStep("Remove Small Pieces", progress, [minFaces](RepairPolygons& p, Progress& stepProgress) {
        tessary::removeSmallComponents(p, static_cast<std::size_t>(minFaces), stepProgress);
    });
}

bool CTessaryDoc::orientFaces(Progress& progress) {
    if (const Refusal r = repairRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    return runRepairStep("Orient Faces", progress,
                         [](RepairPolygons& p, Progress& stepProgress) { tessary::orientFaces(p, stepProgress); });
}

bool CTessaryDoc::fillHoles(int maxEdges, Progress& progress) {
    if (const Refusal r = fillHolesRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    if (maxEdges < 1) {
        return refuse(Refusal::ValueOutOfRange);
    }
    std::string note;
    const bool ran = runRepairStep("Fill Holes", progress, [&](RepairPolygons& p, Progress& stepProgress) {
        // Decided before the filling adds faces of its own. A single face that is not a triangle
        // is enough to choose Polygon.
        const HoleFill fill = p.allTriangles() ? HoleFill::Triangles : HoleFill::Polygon;
        const FillHolesResult filled = tessary::fillHoles(p, static_cast<std::size_t>(maxEdges), fill, stepProgress);
        // With 2 holes left and maxEdges at 50 the note reads "2 holes are left open: longer than
        // 50 edges, or touching another hole at a vertex".
        if (filled.leftOpen > 0) {
            note = formatCount(filled.leftOpen) + (filled.leftOpen == 1 ? " hole is" : " holes are") +
                   " left open: longer than " + std::to_string(maxEdges) +
                   " edges, or touching another hole at a vertex";
        }
    });
    // The note is written during the editing stage, and the run can still be cancelled or fail
    // after that, so it is shown only on success. When no hole is left open, it sets an empty
    // message.
    if (ran) {
        m_strCommandMessage = note;
    }
    return ran;
}

// Moves vertices in place instead of going through runRepairStep: the faces and their links stay
// the same, so the kind, flags, regular and closed state need no update.
bool CTessaryDoc::smooth(SmoothingMethod method, int iterations, Progress& progress) {
    if (const Refusal r = repairRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    if (iterations < 1 || iterations > kMostSmoothingIterations) {
        return refuse(Refusal::ValueOutOfRange);
    }
    CWaitCursor wait(waitIndicator());
    // The neighbour lists and two position arrays beside the copy.
    const CommandMemory result = repairMemory(m_model.mesh, false, m_bHistoryWanted);
    const auto refusal = [&] { return notEnoughMemoryText("Smoothing", result); };
    const bool fans = fansWhole();
    const bool done = runWithinMemory(result, refusal, "Smooth", progress, [&](Progress& p) {
        Mesh& mesh = m_model.mesh;
        {
            const Progress::Scope smoothing(p, 0.0, 0.8);
            // The reading reports no progress of its own, which leaves the whole 0 to 0.8 range to
            // the smoothing.
            RepairPolygons polygons = polygonsFromMesh(mesh, noProgress());
            const std::vector<Vector3> positions = smoothedPositions(polygons, method, iterations, p);
            // All positions are computed before the first is written. The loop relies on entry v
            // belonging to vertex v, so polygonsFromMesh must keep the vertex order.
            for (std::size_t v = 0; v < positions.size(); ++v) {
                mesh.position(VertexId(static_cast<std::uint32_t>(v))) = positions[v];
            }
        }
        const Progress::Scope geometry(p, 0.8, 1.0);
        refreshGeometry(mesh, fans, p);
        return true;
    });
    if (!done) {
        dropPendingState();
        return false;
    }
    finishMeshCommand();
    return true;
}

bool CTessaryDoc::makeRegular(Progress& progress) {
    if (const Refusal r = repairRefusal(); r != Refusal::None) {
        return refuse(r);
    }
    // Success does not by itself mean a regular mesh: m_bRegular still comes from the BadBoundary
    // flag of the rebuild.
    return runRepairStep("Make Regular", progress,
                         [](RepairPolygons& p, Progress& stepProgress) { tessary::makeRegular(p, stepProgress); });
}

}  // namespace tessary
