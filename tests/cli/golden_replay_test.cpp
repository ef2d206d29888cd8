// Replays every recorded tessary-cli case: same exit status, same standard output, and the
// same bytes in every file the steps write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace tessary::test {
namespace {

// A case is a folder that holds a "cmd" file; anything else is passed over. The error_code
// overload turns a folder that can't be opened into an empty list instead of an exception, since
// this also runs while the tests are being registered, outside any test body.
std::vector<std::string> goldenCases() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(goldenDir(), ec)) {
        if (entry.is_directory() && fs::exists(entry.path() / "cmd")) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting keeps the order of the cases the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) {
        s.pop_back();
    }
    return s;
}

// Picks the recorded files by prefix, which leaves out "cmd", "exit" and "stdout". A step writing
// "{out}.off" creates "out.off" in the scratch folder, and that is compared with the recorded
// "out.off".
std::vector<std::string> expectedOutputs(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("out.", 0) == 0 || name.rfind("out-", 0) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, MatchesByteForByte) {
    const fs::path dir = fs::path(goldenDir()) / GetParam();
    const std::string cmd = trimmed(readFile((dir / "cmd").string()));
    const std::size_t tab = cmd.find('\t');
    // Must stop here: npos + 1 wraps to 0, so the substr below would take the whole line as the
    // steps.
    ASSERT_NE(tab, std::string::npos) << "cmd has no tab";

    const std::string input = sharedMeshPath(cmd.substr(0, tab));
    ASSERT_TRUE(fs::is_regular_file(input)) << "missing test input " << input;

    ScratchDir scratch;
    std::vector<std::string> args{input};
    for (std::string word : splitWords(cmd.substr(tab + 1))) {
        // Searches from the start after each replacement, so a word may hold several "{out}"
        // marks; 5 is the length of the mark. The loop ends because the scratch path put in
        // doesn't itself contain the mark.
        for (std::size_t at = word.find("{out}"); at != std::string::npos; at = word.find("{out}")) {
            word.replace(at, 5, scratch.file("out"));
        }
        args.push_back(word);
    }

    const ProcessResult run = runProgram(TESSARY_CLI_PATH, args);
    const int expectedExit = std::stoi(trimmed(readFile((dir / "exit").string())));
    // A wrong status ends the case before any file is compared. Standard error is shown for
    // diagnosis but not matched.
    ASSERT_EQ(run.exitCode, expectedExit) << "stderr: " << run.err;
    EXPECT_EQ(run.out, readFile((dir / "stdout").string()));

    for (const std::string& name : expectedOutputs(dir)) {
        const std::string written = scratch.file(name);
        ASSERT_TRUE(fs::exists(written)) << name << " was not written";
        // Compared as bytes; a mismatch reports sizes rather than dumping binary data.
        const std::string expected = readFile((dir / name).string());
        const std::string actual = readFile(written);
        EXPECT_TRUE(expected == actual) << name << " differs: expected " << expected.size() << " bytes, got "
                                        << actual.size();
    }
}

// Without its folder the replay would have no cases, and nothing to fail.
TEST(GoldenCases, AreThere) {
    EXPECT_GE(goldenCases().size(), 20U) << "recorded cases missing from " << goldenDir();
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenReplay, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "a-b" becomes "a_b". Names must stay unique: two folders differing
                             // only in '-' against '_' would clash.
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace tessary::test
