#pragma once
// The places where the document's mesh is not a clean manifold (boundary edges, non-manifold
// and misoriented edges, non-manifold vertices), found once for each state of the mesh and
// kept for the prompts and the view that show them.
//
// Finding them walks the whole mesh; asking again for the same state costs a comparison of
// the counts, flags, file and position sum. For the GUI thread only.

#include "document/tessary_doc.h"
#include "tools/mesh_stats.h"

namespace tessary {

// Empty when the document has no mesh.
const MeshProblems& meshProblems(const CTessaryDoc& doc);

}  // namespace tessary
