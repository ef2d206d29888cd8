// The Subdivision commands and their enable rule. The menus enable an item exactly when
// subdivideRefusal() says None, so a disabled item and a refused command always agree.
#include "document/disabled_reason.h"
#include "document/tessary_doc.h"
#include "framework/wait_cursor.h"
#include "subdivision/subdivider.h"

namespace tessary {

namespace {

// The command as the Edit menu names it, from the Subdivision menu's tip.
const char* schemeCommandName(SubdivisionScheme scheme) {
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
            return "4-Split";
        case SubdivisionScheme::NineSplit:
            return "9-Split";
        case SubdivisionScheme::PnSplit:
            return "PN-Split";
        case SubdivisionScheme::Loop:
            return "Loop Subdivision";
        case SubdivisionScheme::Butterfly:
            return "Butterfly Subdivision";
        case SubdivisionScheme::CatmullClark:
            return "Catmull-Clark Subdivision";
        case SubdivisionScheme::DooSabin:
            return "Doo-Sabin Subdivision";
        case SubdivisionScheme::QuadSplit:
            return "Quad-Split";
    }
    return "Subdivision";
}

}  // namespace

Refusal CTessaryDoc::subdivideRefusal(SubdivisionScheme scheme) const {
    if (const Refusal r = meshCommandRefusal(); r != Refusal::None) {
        return r;
    }
    if (!m_bRegular) {
        return Refusal::NotRegular;
    }
    const MeshNeeds needs = subdivisionNeeds(scheme);
    if (needs.closed && !m_bClosed) {
        return Refusal::NotClosed;
    }
    if (needs.triangles && m_model.meshKind != MeshKind::Triangles) {
        return Refusal::NotTriangles;
    }
    return Refusal::None;
}

// No scheme changes whether the mesh is closed or regular, so those stay as the reader left
// them; the derived geometry is refreshed by the step itself.
bool CTessaryDoc::subdivide(SubdivisionScheme scheme, Progress& progress) {
    if (const Refusal r = subdivideRefusal(scheme); r != Refusal::None) {
        return refuse(r);
    }
    CWaitCursor wait(waitIndicator());
    CommandMemory need = subdivisionMemory(m_model.mesh, scheme, m_bHistoryWanted);
    if (m_model.mesh.hasVertexColors()) {
        // The colours are mixed by the same step on a copy of the mesh, while the result is held.
        need.peakBytes += subdivisionMemory(m_model.mesh, scheme, false).peakBytes;
    }
    const auto refusal = [&] { return notEnoughMemoryText(subdivisionCommandName(scheme), need); };
    const bool done = runWithinMemory(need, refusal, schemeCommandName(scheme), progress, [&](Progress& p) {
        Subdivider subdivider;
        return subdivider.subdivide(m_model.mesh, scheme, p);
    });
    if (!done) {
        dropPendingState();
        return false;
    }
    if (scheme == SubdivisionScheme::CatmullClark || scheme == SubdivisionScheme::QuadSplit) {
        m_model.meshKind = MeshKind::Quads;
    } else if (scheme == SubdivisionScheme::DooSabin) {
        m_model.meshKind = MeshKind::Polygons;
    }
    finishMeshCommand();
    return true;
}

}  // namespace tessary
