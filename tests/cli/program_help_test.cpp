// The manuals behind --help and the man pages: they document what the programs really
// accept and return, and they come out as clean text and clean roff.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "cli/command_line.h"
#include "cli/step_runner.h"
#include "help/program_help.h"

namespace tessary::test {
namespace {

using help::cliHelp;
using help::HelpOption;
using help::ProgramHelp;
using help::windowHelp;

// A valid value for each argument the manual names.
const std::map<std::string, std::vector<std::string>> kSampleArguments = {
    {"PATH", {"out.off"}},
    {"SCHEME", {"loop"}},
    {"N", {"10"}},
    {"P", {"0.1"}},
    {"S", {"3"}},
    {"TOL", {"0.001"}},
    {"laplacian|taubin K", {"taubin", "5"}},
    {"\"M00 M01 M02 M10 M11 M12 M20 M21 M22 TX TY TZ\"", {"1 0 0 0 1 0 0 0 1 0 0 0"}},
    {"PATH [--size WxH]", {"picture.png"}},
};

// Builds a small command line for each option of the manual and feeds it to the real parser. An
// option whose argument reads "TOL" is tried as: in.off, the option, 0.001. Samples are found by
// the exact argument text, so new wording in the manual needs its own entry in kSampleArguments.
TEST(ProgramHelp, EveryDocumentedStepIsOneTheCommandLineAccepts) {
    for (const HelpOption& option : cliHelp().options) {
        const std::string name(option.name);
        // These ask for text rather than describe work on a mesh, so they give no step to count.
        // The prefix test also covers names that carry more after "--help".
        if (name.rfind("--help", 0) == 0 || name == "--version") {
            continue;
        }
        std::vector<std::string> args = {"in.off", name};
        if (!option.argument.empty()) {
            const auto sample = kSampleArguments.find(std::string(option.argument));
            ASSERT_NE(sample, kSampleArguments.end()) << "no sample for " << option.argument;
            // One documented argument may stand for several words: "laplacian|taubin K" adds
            // "taubin" and "5", while the twelve matrix numbers stay a single word, as quotes in a
            // shell would leave them.
            args.insert(args.end(), sample->second.begin(), sample->second.end());
        }
        std::string error;
        const auto parsed = cli::parseCommandLine(args, error);
        ASSERT_TRUE(parsed.has_value()) << name << ": " << error;
        if (name == "--progress" || name == "--quiet") {
            // How the run reports, not a step.
            EXPECT_EQ(parsed->progress, name == "--progress") << name;
            EXPECT_TRUE(parsed->steps.empty()) << name;
            continue;
        }
        if (name == "--colors") {
            EXPECT_TRUE(parsed->colors);
            EXPECT_TRUE(parsed->steps.empty());
            continue;
        }
        // Exactly one step shows that the option took its sample words as its own argument and
        // didn't leave them to start another step.
        EXPECT_EQ(parsed->steps.size(), 1u) << name;
    }
    std::string error;
    // The sample for "PATH [--size WxH]" gives only the path, so the optional part is tried here.
    ASSERT_TRUE(cli::parseCommandLine({"in.off", "--snapshot", "a.bmp", "--size", "8x6"}, error)) << error;
}

TEST(ProgramHelp, ExitStatusesAreTheOnesTheCommandLineReturns) {
    std::set<int> documented;
    for (const auto& status : cliHelp().exitStatuses) {
        documented.insert(status.code);
    }
    // Comparing whole sets fails both ways: for a status the manual lacks and for one it lists but
    // this set doesn't. A stop by signal counts as ExitBySignal plus the signal number, so a new
    // exit status or handled signal has to be added here and in the manual.
    const std::set<int> returned = {cli::ExitOk,
                                    cli::ExitUsage,
                                    cli::ExitUnreadableInput,
                                    cli::ExitRefused,
                                    cli::ExitWriteFailed,
                                    cli::ExitBySignal + SIGINT,
                                    cli::ExitBySignal + SIGTERM};
    EXPECT_EQ(documented, returned);
}

TEST(ProgramHelp, HelpTextStartsWithUsageAndFitsTheTerminal) {
    for (const ProgramHelp* help : {&cliHelp(), &windowHelp()}) {
        const std::string text = help::helpText(*help);
        // rfind with position 0 can only match at the very start, which makes it a prefix test.
        EXPECT_EQ(text.rfind("Usage: " + std::string(help->synopsis.front()) + "\n", 0), 0u) << help->name;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // The size is in bytes, so a character outside ASCII counts more than once towards the
            // 79.
            EXPECT_LE(line.size(), 79u) << help->name << ": " << line;
            EXPECT_TRUE(line.empty() || line.back() != ' ') << help->name << ": trailing space in '" << line << "'";
        }
        for (const HelpOption& option : help->options) {
            EXPECT_NE(text.find("  " + std::string(option.name)), std::string::npos) << option.name;
        }
        // Every exit status stands apart from its text, three-digit ones too.
        for (const help::HelpExitStatus& status : help->exitStatuses) {
            // The newline before and the two blanks after pin the whole number: code 1 can't be
            // satisfied by a line for 130.
            EXPECT_NE(text.find("\n  " + std::to_string(status.code) + "  "), std::string::npos) << status.code;
        }
    }
    EXPECT_EQ(cli::usageText(), help::helpText(cliHelp()));
}

// Uses a made-up page so that each special case occurs in a known place. A backslash must come out
// as \e and a dash as \-, and a paragraph starting with a dot or a quote needs \& in front, or
// roff would read the line as a request and drop its text.
TEST(ProgramHelp, ManPageEscapesWhatRoffWouldTakeForControls) {
    const ProgramHelp page{
        "tool-x",
        "a \\ b",
        {"tool-x [FILE]"},
        {".starts with a dot", "'starts with a quote"},
        "Options",
        {{"--out, -o", "PATH [--size WxH]", "writes -- somewhere"}},
        {{0, "fine"}},
        {{"tool-x -o a.txt", "Example"}},
        {},
        {"other(1)"},
    };
    const std::string roff = help::manPage(page, "9.9");
    const std::string expected =
        ".TH TOOL\\-X 1 \"\" \"Tessary 9.9\" \"User Commands\"\n"
        ".SH NAME\ntool\\-x \\- a \\e b\n"
        ".SH SYNOPSIS\ntool\\-x [FILE]\n"
        ".SH DESCRIPTION\n\\&.starts with a dot\n.PP\n\\&'starts with a quote\n"
        ".SH OPTIONS\n.TP\n\\fB\\-\\-out\\fR, \\fB\\-o\\fR \\fIPATH\\fR\\ [\\fB\\-\\-size\\fR\\ \\fIWxH\\fR]\n"
        "writes \\-\\- somewhere\n"
        ".SH \"EXIT STATUS\"\n.TP\n.B 0\nfine\n"
        ".SH EXAMPLES\n.PP\nExample:\n.PP\n.RS 4\n.nf\ntool\\-x \\-o a.txt\n.fi\n.RE\n"
        ".SH \"SEE ALSO\"\n.BR other (1)\n";
    EXPECT_EQ(roff, expected);
}

}  // namespace
}  // namespace tessary::test
