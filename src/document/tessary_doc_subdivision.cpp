// The Subdivision commands and their enable rule. The menus enable an item exactly when
// subdivideRefusal() says None, so a disabled item and a refused command always agree.
#include "document/disabled_reason.h"
#include "document/tessary_doc.h"
#include "framework/wait_cursor.h"
#include "subdivision/subdivider.h"

namespace tessary {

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
bool CTessaryDoc::subdivide(SubdivisionScheme scheme) {
    if (const Refusal r = subdivideRefusal(scheme); r != Refusal::None) {
        return refuse(r);
    }
    CWaitCursor wait(waitIndicator());
    Subdivider subdivider;
    if (!subdivider.subdivide(&m_model.mesh, static_cast<int>(scheme))) {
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
