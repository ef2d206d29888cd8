#pragma once
// The manual of each program, written once: `--help` prints it as plain text and the build
// turns the same text into the man page, so the two cannot say different things.

#include <string>
#include <string_view>
#include <vector>

namespace tessary::help {

struct HelpOption {
    std::string_view name;      // "--save"; alternatives separated by ", "
    std::string_view argument;  // "PATH", or empty
    std::string_view text;
};

struct HelpExitStatus {
    int code;
    std::string_view meaning;
};

struct HelpExample {
    std::string_view command;
    std::string_view text;
};

struct ProgramHelp {
    std::string_view name;                      // the command, also the man page's title
    std::string_view summary;                   // one line: what the program is
    std::vector<std::string_view> synopsis;     // usage lines, without the "Usage: " prefix
    std::vector<std::string_view> description;  // paragraphs
    std::string_view optionsHeading;            // "Steps", "Options"
    std::vector<HelpOption> options;
    std::vector<HelpExitStatus> exitStatuses;
    std::vector<HelpExample> examples;
    std::vector<std::string_view> files;    // paragraphs; empty when the program keeps nothing
    std::vector<std::string_view> seeAlso;  // "tessary(1)"
};

const ProgramHelp& cliHelp();
const ProgramHelp& windowHelp();

// Plain text for --help, wrapped to 79 columns; the first line is the first synopsis line.
std::string helpText(const ProgramHelp& help);

// The man page in roff (man macros), section 1, stamped with `version` and no date, so
// that a rebuild writes the same bytes.
std::string manPage(const ProgramHelp& help, std::string_view version);

}  // namespace tessary::help
