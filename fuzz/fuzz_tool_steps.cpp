#include "fuzz_steps.h"

namespace tessary::fuzz {

void runToolSteps(CTessaryDoc&, const std::uint8_t*, std::size_t) {}

}  // namespace tessary::fuzz
