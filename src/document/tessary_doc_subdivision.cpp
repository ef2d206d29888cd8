// The Subdivision commands and their enable rule. The menus enable an item exactly when
// subdivideRefusal() says None, so a disabled item and a refused command always agree.
#include "framework/wait_cursor.h"
#include "document/tessary_doc.h"
#include "subdivision/subdivider.h"

namespace tessary {

namespace {

bool needsTriangles(SubdivisionScheme scheme) {
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
        case SubdivisionScheme::Loop:
        case SubdivisionScheme::Butterfly:
            return true;
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::DooSabin:
        case SubdivisionScheme::QuadSplit:
            return false;
    }
    return false;
}

// Butterfly's stencil reads the faces beyond every edge; Doo-Sabin takes the outside face
// for an already rebuilt neighbour. Neither can meet a boundary.
bool needsClosed(SubdivisionScheme scheme) {
    return scheme == SubdivisionScheme::Butterfly || scheme == SubdivisionScheme::DooSabin;
}

}  // namespace

Refusal CTessaryDoc::subdivideRefusal(SubdivisionScheme scheme) const {
    if (!m_bHasMesh) {
        return Refusal::NoMesh;
    }
    if (!m_bRegular) {
        return Refusal::NotRegular;
    }
    if (needsClosed(scheme) && !m_bClosed) {
        return Refusal::NotClosed;
    }
    if (needsTriangles(scheme) && m_model.meshKind != MeshKind::Triangles) {
        return Refusal::NotTriangles;
    }
    return Refusal::None;
}

// No scheme changes whether the mesh is closed or regular, so those stay as the reader left
// them; the derived geometry is refreshed by the step itself.
bool CTessaryDoc::subdivide(SubdivisionScheme scheme) {
    if (subdivideRefusal(scheme) != Refusal::None) {
        return false;
    }
    CWaitCursor wait;
    const MeshSize result = subdivisionResultSize(m_model.mesh, scheme);
    const auto refusal = [&] { return notEnoughMemoryText(subdivisionCommandName(scheme), result); };
    const bool done = runWithinMemory(result, refusal, [&] {
        Subdivider subdivider;
        return subdivider.subdivide(&m_model.mesh, static_cast<int>(scheme));
    });
    if (!done) {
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
