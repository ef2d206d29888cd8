/*
 * Renders a ProgramHelp as man page source. manPage writes the sections in order into one string,
 * with every request starting a line, and passes the texts through roff so that their characters
 * are not taken as markup. Font changes are added around pieces already escaped, since escaping
 * them afterwards would make them print as text. The examples, files and see-also sections appear
 * only when they have entries.
 */
#include <cctype>
#include <string>

#include "help/program_help.h"

namespace tessary::help {

namespace {

// Roff text: backslashes escaped, hyphens as minus signs (so options can be searched and
// copied), and a line that would start with a control character guarded.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // Only the first character is checked, so a text should hold no line breaks of its own. The
    // inserted \& prints nothing but keeps the dot or quote from standing first on the line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // toupper is defined only for unsigned char values and EOF, so a negative char must be
        // converted first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// "--save, -s" in bold, each name on its own.
std::string optionNames(std::string_view names) {
    std::string out;
    while (!names.empty()) {
        const std::size_t comma = names.find(", ");
        if (!out.empty()) {
            out += ", ";
        }
        out += "\\fB" + roff(names.substr(0, comma)) + "\\fR";
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 2);
    }
    return out;
}

// "PATH [--size WxH]": the placeholders in italics, the brackets and the options as they are.
std::string optionArgument(std::string_view argument) {
    std::string out;
    std::size_t i = 0;
    while (i < argument.size()) {
        const std::size_t end = argument.find_first_of(" []", i);
        const std::string_view word = argument.substr(i, end == std::string_view::npos ? end : end - i);
        if (!word.empty()) {
            const bool literal = word.rfind("--", 0) == 0;
            out += (literal ? "\\fB" : "\\fI") + roff(word) + "\\fR";
        }
        if (end == std::string_view::npos) {
            break;
        }
        // The escaped space can be neither broken nor stretched, which keeps the argument together
        // on one line.
        out += argument[end] == ' ' ? std::string("\\ ") : std::string(1, argument[end]);
        i = end + 1;
    }
    return out;
}

}  // namespace

std::string manPage(const ProgramHelp& help, std::string_view version) {
    std::string out;
    // Capitals come before escaping, because upper would otherwise turn the e of an escaped
    // backslash into E.
    out += ".TH " + roff(upper(help.name)) + " 1 \"\" \"Tessary " + roff(version) + "\" \"User Commands\"\n";
    out += ".SH NAME\n" + roff(help.name) + " \\- " + roff(help.summary) + "\n";
    out += ".SH SYNOPSIS\n";
    for (std::size_t i = 0; i < help.synopsis.size(); ++i) {
        if (i > 0) {
            out += ".br\n";
        }
        out += roff(help.synopsis[i]) + "\n";
    }
    out += ".SH DESCRIPTION\n";
    for (std::size_t i = 0; i < help.description.size(); ++i) {
        if (i > 0) {
            out += ".PP\n";
        }
        out += roff(help.description[i]) + "\n";
    }
    out += ".SH " + roff(upper(help.optionsHeading)) + "\n";
    for (const HelpOption& option : help.options) {
        // .TP takes the next line as the tag and what follows as the indented text, so the names
        // and the argument must share one line.
        out += ".TP\n" + optionNames(option.name);
        if (!option.argument.empty()) {
            out += " " + optionArgument(option.argument);
        }
        out += "\n" + roff(option.text) + "\n";
    }
    out += ".SH \"EXIT STATUS\"\n";
    for (const HelpExitStatus& status : help.exitStatuses) {
        out += ".TP\n.B " + std::to_string(status.code) + "\n" + roff(status.meaning) + "\n";
    }
    if (!help.examples.empty()) {
        out += ".SH EXAMPLES\n";
        for (const HelpExample& example : help.examples) {
            // The colon is added here, so an example's text should end without punctuation: "Open
            // mesh.off" becomes "Open mesh.off:". Between .nf and .fi the command keeps its own
            // line.
            out += ".PP\n" + roff(example.text) + ":\n.PP\n.RS 4\n.nf\n" + roff(example.command) + "\n.fi\n.RE\n";
        }
    }
    if (!help.files.empty()) {
        out += ".SH FILES\n";
        for (std::size_t i = 0; i < help.files.size(); ++i) {
            if (i > 0) {
                out += ".PP\n";
            }
            out += roff(help.files[i]) + "\n";
        }
    }
    if (!help.seeAlso.empty()) {
        out += ".SH \"SEE ALSO\"\n";
        for (std::size_t i = 0; i < help.seeAlso.size(); ++i) {
            const std::string_view ref = help.seeAlso[i];
            const std::size_t paren = ref.find('(');
            // Each reference needs a parenthesis, or the second substr throws std::out_of_range.
            // .BR alternates bold and roman: "tessary(1)" becomes ".BR tessary (1)", the name bold
            // and the section roman.
            out += ".BR " + roff(ref.substr(0, paren)) + " " + std::string(ref.substr(paren)) +
                   (i + 1 < help.seeAlso.size() ? " ," : "") + "\n";
        }
    }
    return out;
}

}  // namespace tessary::help
