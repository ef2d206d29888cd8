#pragma once
// tessary-cli's command line: INPUT (OFF, STL, PLY or OBJ) followed by steps, all checked before INPUT is
// opened so that a usage error never depends on the file.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "mesh/vector3.h"
#include "subdivision/subdivision_scheme.h"
#include "tools/smoothing.h"

namespace tessary::cli {

enum class StepKind {
    Smooth,
    Flat,
    Save,
    ExportStl,
    ExportStlAscii,
    ExportPly,
    ExportObj,
    ExportPoints,
    ExportThreeMf,
    Info,
    Subdivide,
    Decimate,
    Perturb,
    Seed,
    Normalize,
    Transform,
    Tessellate,
    Snapshot,
    Undo,
    Redo,
    HistoryMb,
    Stats,

    Weld,
    RemoveUnreferenced,
    RemoveDegenerate,
    RemoveSmallComponents,
    Orient,
    FillHoles,
    SmoothMesh,  // --smooth laplacian|taubin K; --smooth alone is smooth shading
    MakeRegular,
};

struct Step {
    StepKind kind = StepKind::Info;
    std::string option;  // as typed, for messages
    std::string path;
    SubdivisionScheme scheme = SubdivisionScheme::FourSplit;
    long long integer = 0;
    double real = 0.0;
    std::array<double, 12> matrix{};  // m00 m01 m02 m10 m11 m12 m20 m21 m22 tx ty tz
    int width = 0;                    // snapshot size; 0 = default
    int height = 0;
    SmoothingMethod smoothing = SmoothingMethod::Laplacian;
};

struct CommandLine {
    bool help = false;
    bool version = false;
    // --progress (true) or --quiet (false), the last one given; unset: shown when standard
    // error is a terminal. They may stand anywhere, also before INPUT.
    std::optional<bool> progress;
    // --colors: PLY, OBJ and 3MF exports write the mesh's colours (without it, the shape alone,
    // as scripts that compare the bytes expect). It too may stand anywhere.
    bool colors = false;
    std::string input;
    std::vector<Step> steps;
};

// Parses argv[1..]; on a usage error returns nullopt and sets `error`.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);

// The --help text, also printed after a usage error.
const std::string& usageText();

// Locale-independent number parsing of whole arguments.
bool parseLongArg(const std::string& s, long long& out);
bool parseDoubleArg(const std::string& s, double& out);

}  // namespace tessary::cli
