#include "document/disabled_reason.h"

namespace tessary {

// Butterfly's stencil reads the faces beyond every edge; Doo-Sabin takes the outside face
// for an already rebuilt neighbour. Neither can meet a boundary.
MeshNeeds subdivisionNeeds(SubdivisionScheme scheme) {
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
        case SubdivisionScheme::Loop:
            return {false, true};
        case SubdivisionScheme::Butterfly:
            return {true, true};
        case SubdivisionScheme::DooSabin:
            return {true, false};
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::QuadSplit:
            return {false, false};
    }
    return {};
}

std::string disabledReason(Refusal r, MeshNeeds needs) {
    switch (r) {
        case Refusal::None:
            return {};
        case Refusal::NoMesh:
            return "No mesh is open";
        case Refusal::NoFaces:
            return refusalText(r);
        case Refusal::NotRegular:
            // Make Regular always brings such a mesh back to one every command takes.
            return "The mesh is not regular: it has a non-manifold edge or vertex (Tools > Repair > Make "
                   "Regular fixes it)";
        case Refusal::NotClosed:
        case Refusal::NotTriangles:
            // Say everything the command needs, not only the first thing missing, so that
            // fixing one does not reveal another.
            if (needs.closed && needs.triangles) {
                return "Needs a closed triangle mesh";
            }
            return needs.closed ? "Needs a closed mesh" : "Needs a triangle mesh";
        case Refusal::AlreadyTriangles:
            return "The mesh is already all triangles";
        case Refusal::TargetOutOfRange:
        case Refusal::CoordinateOutOfRange:
        case Refusal::NothingToUndo:
        case Refusal::NothingToRedo:
        case Refusal::ValueOutOfRange:
        case Refusal::NoFaceWouldRemain:
            return refusalText(r);
        case Refusal::NoHoles:
            return "The mesh is closed: it has no holes to fill";
    }
    return {};
}

std::string undoDisabledReason(const CTessaryDoc& doc) {
    if (doc.historyOff()) {
        return "The mesh is too large for the undo history's memory: the last command cannot be undone";
    }
    return "Nothing to undo";
}

}  // namespace tessary
