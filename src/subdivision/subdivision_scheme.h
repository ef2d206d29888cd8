#pragma once
// The eight refinement schemes, numbered as Subdivider::subdivide takes them.

#include <optional>
#include <string_view>

namespace tessary {

enum class SubdivisionScheme : int {
    FourSplit = 0,
    NineSplit = 1,
    PnSplit = 2,
    Loop = 3,
    Butterfly = 4,
    CatmullClark = 5,
    DooSabin = 6,
    QuadSplit = 7,
};

inline constexpr int kSubdivisionSchemeCount = 8;

// Command-line names: "4-split", "9-split", "pn-split", "loop", "butterfly",
// "catmull-clark", "doo-sabin", "quad-split".
std::optional<SubdivisionScheme> schemeFromName(std::string_view name);
std::string_view schemeName(SubdivisionScheme scheme);

}  // namespace tessary
