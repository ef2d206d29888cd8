/*
 * Returns the TESSARY_VERSION macro, which must expand to a C string.
 */
#include "help/program_version.h"

namespace tessary {

const char* programVersion() {
    return TESSARY_VERSION;
}

}  // namespace tessary
