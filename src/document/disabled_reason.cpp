#include "document/disabled_reason.h"

#include "document/mesh_problems.h"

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
            return "The mesh is not regular: it has a non-manifold edge or vertex (Tools \u203a Repair \u203a Make "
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

std::string notRegularReason(std::size_t problems) {
    // The builder also refuses faces that no edge or vertex count shows.
    if (problems == 0) {
        return "The mesh is not regular: a face has fewer than three corners or names a vertex twice (Tools "
               "\u203a Repair \u203a Make Regular fixes it)";
    }
    const std::string count = problems == 1 ? "1 problem" : std::to_string(problems) + " problems";
    return "The mesh is not regular: it has " + count +
           " (non-manifold or misoriented edges, non-manifold vertices); View \u203a Display \u203a Problems "
           "shows them, Tools \u203a Repair \u203a Make Regular fixes them";
}

std::string disabledReason(const CTessaryDoc& doc, Refusal r, MeshNeeds needs) {
    if (r != Refusal::NotRegular) {
        return disabledReason(r, needs);
    }
    // A prompt is asked for as the pointer moves over a menu: a large mesh is counted only
    // once something else has found its problems (the Problems display, behind a bar).
    if (doc.mesh().faceCount() > kLargeMeshFaces && !meshProblemsKnown(doc)) {
        return "The mesh is not regular: View \u203a Display \u203a Problems shows its non-manifold and "
               "misoriented edges and non-manifold vertices, Tools \u203a Repair \u203a Make Regular fixes them";
    }
    return notRegularReason(meshProblems(doc).count());
}

std::string undoDisabledReason(const CTessaryDoc& doc) {
    if (doc.historyOff()) {
        return "The mesh is too large for the undo history's memory: the last command cannot be undone";
    }
    return "Nothing to undo";
}

}  // namespace tessary
