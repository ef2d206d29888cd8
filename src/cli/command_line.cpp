/*
 * Turns the program's arguments into a CommandLine: the input file, the steps in the order typed,
 * and flags that hold for the whole run. parseCommandLine looks each option up in one table and
 * passes its argument to fillArgument, which checks it with the strict number parsers and stores
 * it in the step. The first bad argument ends the parse with a message in `error` and no result.
 * Nothing is run or opened here, so limits that depend on the mesh are not checked.
 */
#include "cli/command_line.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "help/program_help.h"

namespace tessary::cli {

const std::string& usageText() {
    static const std::string text = help::helpText(help::cliHelp());
    return text;
}

// The whole string must be the number: "12" passes, "12x" and " 12" do not, nor does a value too
// large for long long. std::from_chars takes no leading plus, so that is skipped by hand. After a
// failure `out` may already hold the digits that did parse, so callers must go by the return
// value.
bool parseLongArg(const std::string& s, long long& out) {
    if (s.empty()) {
        return false;
    }
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    const auto res = std::from_chars(first, s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Reads the same way under any locale, with a point as the decimal sign, and accepts exponents
// such as 1e-3. std::from_chars also understands "inf" and "nan"; the isfinite test turns those
// away, so callers need only check their own range.
bool parseDoubleArg(const std::string& s, double& out) {
    if (s.empty() || s[0] == ' ') {
        return false;
    }
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    const auto res = std::from_chars(first, s.data() + s.size(), out, std::chars_format::general);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

namespace {

// With takesArgument set, the parser always consumes the next word, whatever it looks like. Words
// that are optional, the method after --smooth and the --size after a snapshot, are handled in
// parseCommandLine instead.
struct OptionSpec {
    StepKind kind;
    bool takesArgument;
};

const std::map<std::string, OptionSpec>& options() {
    static const std::map<std::string, OptionSpec> table = {
        {"--smooth", {StepKind::Smooth, false}},
        {"--flat", {StepKind::Flat, false}},
        {"--save", {StepKind::Save, true}},
        {"--export-stl", {StepKind::ExportStl, true}},
        {"--export-stl-ascii", {StepKind::ExportStlAscii, true}},
        {"--export-ply", {StepKind::ExportPly, true}},
        {"--export-obj", {StepKind::ExportObj, true}},
        {"--export-points", {StepKind::ExportPoints, true}},
        {"--export-3mf", {StepKind::ExportThreeMf, true}},
        {"--info", {StepKind::Info, false}},
        {"--subdivide", {StepKind::Subdivide, true}},
        {"--decimate", {StepKind::Decimate, true}},
        {"--perturb", {StepKind::Perturb, true}},
        {"--seed", {StepKind::Seed, true}},
        {"--normalize", {StepKind::Normalize, false}},
        {"--transform", {StepKind::Transform, true}},
        {"--tessellate", {StepKind::Tessellate, false}},
        {"--snapshot", {StepKind::Snapshot, true}},
        {"--undo", {StepKind::Undo, false}},
        {"--redo", {StepKind::Redo, false}},
        {"--history-mb", {StepKind::HistoryMb, true}},
        {"--stats", {StepKind::Stats, false}},

        {"--weld", {StepKind::Weld, true}},
        {"--remove-unreferenced", {StepKind::RemoveUnreferenced, false}},
        {"--remove-degenerate", {StepKind::RemoveDegenerate, false}},
        {"--remove-small-components", {StepKind::RemoveSmallComponents, true}},
        {"--orient", {StepKind::Orient, false}},
        {"--fill-holes", {StepKind::FillHoles, true}},
        {"--make-regular", {StepKind::MakeRegular, false}},
    };
    return table;
}

// "800x600" splits at the first x into 800 and 600; "800x600x2" fails because "600x2" is no
// number. `w` and `h` are written only once both sides are valid, and the range check comes before
// the casts so that they lose nothing.
bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) {
        return false;
    }
    long long a = 0;
    long long b = 0;
    if (!parseLongArg(s.substr(0, x), a) || !parseLongArg(s.substr(x + 1), b)) {
        return false;
    }
    constexpr long long kMaxSide = 16384;
    if (a < 1 || b < 1 || a > kMaxSide || b > kMaxSide) {
        return false;
    }
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Which field of the step receives the value depends on its kind: path, scheme, integer, real or
// matrix. The caller must have set `kind` and `option` already, since the first selects the case
// and the second appears in messages.
bool fillArgument(Step& step, const std::string& arg, std::string& error) {
    switch (step.kind) {
        case StepKind::Save:
        case StepKind::ExportStl:
        case StepKind::ExportStlAscii:
        case StepKind::ExportPly:
        case StepKind::ExportObj:
        case StepKind::ExportPoints:
        case StepKind::ExportThreeMf:
        case StepKind::Snapshot:
            if (arg.empty()) {
                error = step.option + " needs a file path";
                return false;
            }
            // "--save --info" is a forgotten path, not a file to be named --info.
            if (options().count(arg) != 0 || arg == "--size" || arg == "--progress" || arg == "--quiet" ||
                arg == "--colors") {
                error = step.option + " needs a file path, not the step " + arg;
                return false;
            }
            step.path = arg;
            return true;
        case StepKind::Subdivide: {
            const auto scheme = schemeFromName(arg);
            if (!scheme) {
                error = "unknown subdivision scheme '" + arg +
                        "' (use 4-split, 9-split, pn-split, loop, butterfly, catmull-clark, doo-sabin or quad-split)";
                return false;
            }
            step.scheme = *scheme;
            return true;
        }
        case StepKind::Decimate:
            // Only the range of a 32-bit int is enforced, so -5 passes here: the mesh's face count
            // is not known while parsing.
            if (!parseLongArg(arg, step.integer) || step.integer < -2147483648LL || step.integer > 2147483647LL) {
                error = "--decimate needs a whole number of faces, not '" + arg + "'";
                return false;
            }
            return true;
        case StepKind::Seed:
            if (!parseLongArg(arg, step.integer) || step.integer < 0 || step.integer > 4294967295LL) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + arg + "'";
                return false;
            }
            return true;
        case StepKind::HistoryMb:
            // Up to a petabyte: past that the byte count would not fit in 64 bits anyway.
            if (!parseLongArg(arg, step.integer) || step.integer < 0 || step.integer > 1000000000LL) {
                error = "--history-mb needs a whole number of megabytes from 0 to 1000000000, not '" + arg + "'";
                return false;
            }
            return true;
        case StepKind::Weld:
            // NaN cannot slip past the comparison, because parseDoubleArg has already refused it.
            if (!parseDoubleArg(arg, step.real) || step.real < 0.0) {
                error = "--weld needs a distance of 0 or more, not '" + arg + "'";
                return false;
            }
            step.path = arg;  // for messages, as typed
            return true;
        case StepKind::RemoveSmallComponents:
        case StepKind::FillHoles:
            if (!parseLongArg(arg, step.integer) || step.integer < 1 || step.integer > 2147483647LL) {
                error = step.option + " needs a whole number from 1 to 2147483647, not '" + arg + "'";
                return false;
            }
            return true;
        case StepKind::Perturb:
            if (!parseDoubleArg(arg, step.real)) {
                error = "--perturb needs a number, not '" + arg + "'";
                return false;
            }
            return true;
        case StepKind::Transform: {
            std::istringstream words(arg);
            std::string word;
            int n = 0;
            while (words >> word) {
                // The count is tested first, so a thirteenth word is refused before it is stored.
                // Both failures set n to -1, which the check after the loop reports with the same
                // message as too few numbers.
                if (n == 12 || !parseDoubleArg(word, step.matrix[n])) {
                    n = -1;
                    break;
                }
                ++n;
            }
            if (n != 12) {
                error =
                    "--transform needs one argument of 12 numbers: \"m00 m01 m02 m10 m11 m12 m20 m21 m22 tx ty tz\"";
                return false;
            }
            return true;
        }
        // Each option that the table marks as taking an argument has a case above. A new one added
        // to the table alone would land here, and its argument would be accepted and dropped.
        default:
            return true;
    }
}

}  // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    // Help and version are looked for before anything else and win wherever they stand, even in
    // the place of a step's argument: "--save --help" asks for help. The result then has no input
    // and no steps, so the caller must test these flags first.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        }
    }
    if (cl.help || cl.version) {
        return cl;
    }
    // --progress and --quiet say how the run reports, not what it does, and --colors how its
    // exports write: taken wherever they stand, except as the argument of a step.
    const auto reportingOption = [&cl](const std::string& a) {
        // Both words set the same flag, so the last one given decides.
        if (a == "--progress" || a == "--quiet") {
            cl.progress = a == "--progress";
            return true;
        }
        if (a == "--colors") {
            cl.colors = true;
            return true;
        }
        return false;
    };
    std::size_t i = 0;
    while (i < args.size() && reportingOption(args[i])) {
        ++i;
    }
    if (i >= args.size()) {
        error = "no INPUT file given";
        return std::nullopt;
    }
    // Only a double dash at the very start is refused; a file name with a single dash is taken as
    // the input.
    if (args[i].rfind("--", 0) == 0) {
        error = "the first argument must be the INPUT file, not " + args[i];
        return std::nullopt;
    }
    cl.input = args[i++];
    while (i < args.size()) {
        const std::string& opt = args[i++];
        if (reportingOption(opt)) {
            continue;
        }
        const auto it = options().find(opt);
        if (it == options().end()) {
            error = opt == "--size" ? "--size must follow --snapshot PATH" : "unknown step " + opt;
            return std::nullopt;
        }
        Step step;
        step.kind = it->second.kind;
        step.option = opt;
        // --smooth followed by a method smooths the mesh; alone it is the shading.
        if (step.kind == StepKind::Smooth && i < args.size() && (args[i] == "laplacian" || args[i] == "taubin")) {
            // Only the step's kind changes. `it` still points at the --smooth entry, which takes
            // no argument, so the general argument code below is passed over. "--smooth taubin 10"
            // gives path "taubin" and integer 10.
            step.kind = StepKind::SmoothMesh;
            step.smoothing = args[i] == "taubin" ? SmoothingMethod::Taubin : SmoothingMethod::Laplacian;
            step.path = args[i++];
            if (i >= args.size() || !parseLongArg(args[i], step.integer) || step.integer < 1 || step.integer > 100000) {
                error = "--smooth " + step.path + " needs a number of iterations from 1 to 100000";
                return std::nullopt;
            }
            ++i;
        }
        if (it->second.takesArgument) {
            if (i >= args.size()) {
                error = opt + " needs an argument";
                return std::nullopt;
            }
            if (!fillArgument(step, args[i++], error)) {
                return std::nullopt;
            }
        }
        // --size counts only directly after the path; even --quiet between them makes it an error
        // on the next round. Both of its words are skipped here, so the main loop does not see
        // them as steps.
        if (step.kind == StepKind::Snapshot && i < args.size() && args[i] == "--size") {
            if (i + 1 >= args.size() || !parseSize(args[i + 1], step.width, step.height)) {
                error = "--size needs WIDTHxHEIGHT, each from 1 to 16384";
                return std::nullopt;
            }
            i += 2;
        }
        // An option given twice becomes two steps; nothing is merged or reordered.
        cl.steps.push_back(step);
    }
    return cl;
}

}  // namespace tessary::cli
