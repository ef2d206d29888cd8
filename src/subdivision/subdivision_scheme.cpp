/*
 * Maps schemes to command-line names and back through one table indexed by enum value.
 */
#include "subdivision/subdivision_scheme.h"

#include <array>

namespace tessary {

namespace {
// Order must follow the enum: "loop" sits at index 3, the value of Loop.
constexpr std::array<std::string_view, kSubdivisionSchemeCount> kNames = {
    "4-split", "9-split", "pn-split", "loop", "butterfly", "catmull-clark", "doo-sabin", "quad-split",
};
}

// Matches the whole name, case-sensitively; an unknown or empty one gives nullopt.
std::optional<SubdivisionScheme> schemeFromName(std::string_view name) {
    for (int i = 0; i < kSubdivisionSchemeCount; ++i) {
        if (kNames[i] == name) {
            return static_cast<SubdivisionScheme>(i);
        }
    }
    return std::nullopt;
}

// `scheme` must be a declared enumerator, since its value indexes the table directly.
std::string_view schemeName(SubdivisionScheme scheme) {
    return kNames[static_cast<int>(scheme)];
}

}  // namespace tessary
