#pragma once
// The mesh commands the fuzz target runs after a successful open. Each runs only what the
// document's preconditions allow (on small meshes, to keep every input fast), and checks
// the mesh invariants after every step, aborting on a violation.

#include <cstddef>
#include <cstdint>

#include "document/tessary_doc.h"

namespace tessary::fuzz {

// Aborts with the checker's message when the mesh is not consistent.
void requireInvariants(const CTessaryDoc& doc, const char* after);

// `choice` bytes come from the input, so the fuzzer steers which commands run.
void runSubdivisionSteps(CTessaryDoc& doc, const std::uint8_t* choice, std::size_t size);
void runToolSteps(CTessaryDoc& doc, const std::uint8_t* choice, std::size_t size);

}  // namespace tessary::fuzz
