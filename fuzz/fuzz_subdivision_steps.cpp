#include "fuzz_steps.h"

namespace tessary::fuzz {

void runSubdivisionSteps(CTessaryDoc&, const std::uint8_t*, std::size_t) {}

}  // namespace tessary::fuzz
