#pragma once
// Runs a program of the build (tessary-cli) without a shell, capturing its exit status,
// standard output and standard error.

#include <string>
#include <vector>

namespace tessary::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when the program could not be started or died of a signal
    std::string out;
    std::string err;
};

// `env` entries ("NAME=value") are added to the inherited environment.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});

// Splits a command line into words: blanks separate, single or double quotes group.
std::vector<std::string> splitWords(const std::string& line);

}  // namespace tessary::test
