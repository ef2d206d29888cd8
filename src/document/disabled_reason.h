#pragma once
// Why a mesh command is greyed out, in the words its status-bar prompt shows instead of the
// command's own description: the same refusal the command would give, told as what the
// command needs ("Needs a closed triangle mesh") or what the mesh lacks.

#include <string>

#include "document/tessary_doc.h"
#include "subdivision/subdivision_scheme.h"

namespace tessary {

// What a command asks of the mesh beyond being there, regular and having faces.
struct MeshNeeds {
    bool closed = false;
    bool triangles = false;
};

MeshNeeds subdivisionNeeds(SubdivisionScheme scheme);

// The prompt for a command refused with `r`; empty for Refusal::None.
std::string disabledReason(Refusal r, MeshNeeds needs);
// The same for the document's mesh: a mesh refused as not regular says how many problems it
// has, and where to see them (a mesh of more than kLargeMeshFaces faces only once they are
// known: counting it would hold up the menu).
std::string disabledReason(const CTessaryDoc& doc, Refusal r, MeshNeeds needs);
// "The mesh is not regular: it has 3 problems (...); View › Display › Problems shows them";
// without any, the faces the builder refused.
std::string notRegularReason(std::size_t problems);

// Why Undo is greyed out: nothing done yet, or a mesh too large for the history's memory.
std::string undoDisabledReason(const CTessaryDoc& doc);

}  // namespace tessary
