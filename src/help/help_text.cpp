/*
 * Renders a ProgramHelp as the plain text of --help. helpText appends the sections in a fixed
 * order to one string, and appendWrapped adds running text by measuring how far the last line of
 * that string already reaches. A label must therefore be appended before the text that belongs
 * beside it. Synopsis lines and example commands are not wrapped, and the name, summary and
 * see-also fields are not printed.
 */
#include <string>

#include "help/program_help.h"

namespace tessary::help {

namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kTextColumn = 29;   // where an option's text starts
constexpr std::size_t kStatusColumn = 7;  // where an exit status's text starts: "  130  stopped"

// Appends `text` wrapped to kWidth, every line starting with `indent` spaces; the first line
// continues whatever `out` already holds, which must end at or before the indent.
void appendWrapped(std::string& out, std::string_view text, std::size_t indent) {
    // The column is counted in bytes since the last line break, or since the start of the string
    // when there is none.
    std::size_t column = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    if (column < indent) {
        out.append(indent - column, ' ');
        column = indent;
    }
    bool lineStart = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the joining space: from column 70 a word of 8 letters ends at 79 and stays, one
        // of 9 moves down. The first word of a line is not tested, so a word longer than the line
        // runs over the edge uncut.
        if (!lineStart && column + 1 + word.size() > kWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
    }
    out += '\n';
}

}  // namespace

std::string helpText(const ProgramHelp& help) {
    std::string out;
    for (std::size_t i = 0; i < help.synopsis.size(); ++i) {
        out += i == 0 ? "Usage: " : "       ";
        out += help.synopsis[i];
        out += '\n';
    }
    for (const std::string_view paragraph : help.description) {
        out += '\n';
        appendWrapped(out, paragraph, 0);
    }
    out += '\n';
    out += help.optionsHeading;
    out += ":\n";
    for (const HelpOption& option : help.options) {
        std::string head = "  ";
        head += option.name;
        if (!option.argument.empty()) {
            head += ' ';
            head += option.argument;
        }
        out += head;
        // At least one space must separate the two columns: a head of 28 characters keeps its text
        // beside it, one of 29 sends it to the next line.
        if (head.size() + 1 > kTextColumn) {
            out += '\n';
        }
        appendWrapped(out, option.text, kTextColumn);
    }
    out += "\nExit status:\n";
    for (const HelpExitStatus& status : help.exitStatuses) {
        out += "  " + std::to_string(status.code);
        appendWrapped(out, status.meaning, kStatusColumn);
    }
    if (!help.examples.empty()) {
        out += "\nExamples:\n";
        for (const HelpExample& example : help.examples) {
            out += "  ";
            out += example.command;
            out += '\n';
            appendWrapped(out, example.text, 6);
        }
    }
    if (!help.files.empty()) {
        out += "\nFiles:\n";
        for (const std::string_view paragraph : help.files) {
            appendWrapped(out, paragraph, 2);
        }
    }
    return out;
}

}  // namespace tessary::help
