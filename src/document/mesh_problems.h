#pragma once
// The places where the document's mesh is not a clean manifold (boundary edges, non-manifold
// and misoriented edges, non-manifold vertices), found once for each state of the mesh and
// kept for the prompts and the view that show them.
//
// Finding them walks the whole mesh; asking again for the same state costs a comparison of
// the counts, flags, file and position sum. One finder runs at a time: a caller on another
// thread (a long command's worker) waits for one already running.

#include "document/tessary_doc.h"
#include "tools/mesh_stats.h"

namespace tessary {

// Empty when the document has no mesh. The finding reports to `progress`; a cancel throws
// OperationCancelled and keeps what was known before. The reference stays valid until the
// next call for another state.
const MeshProblems& meshProblems(const CTessaryDoc& doc, Progress& progress = noProgress());
// Whether meshProblems would answer at once, for a caller that would rather find them with a
// progress bar.
bool meshProblemsKnown(const CTessaryDoc& doc);

}  // namespace tessary
