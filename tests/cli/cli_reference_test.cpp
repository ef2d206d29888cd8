// Runs every case of the command-line reference (tests/data/cli_reference.tsv) through the
// tessary-cli of this build and compares each line with the recorded one: the exit status and
// the size and hash of standard output, standard error and every file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_reference.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace tessary::test {
namespace {

const std::string kTable = std::string(TESSARY_TEST_DATA_DIR) + "/cli_reference.tsv";

std::vector<std::string> recordedLines() {
    std::vector<std::string> lines;
    std::ifstream in(kTable);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// The first field where two lines part, as "FIELD: expected ..., got ...".
std::string firstDifference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> e = splitTabs(expected);
    const std::vector<std::string> a = splitTabs(actual);
    static const char* const kLeading[] = {"mesh", "steps", "exit status"};
    for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
        const std::string want = i < e.size() ? e[i] : "(nothing)";
        const std::string got = i < a.size() ? a[i] : "(nothing)";
        if (want != got) {
            const std::string what = i < 3 ? kLeading[i] : "output";
            return what + ": expected '" + want + "', got '" + got + "'";
        }
    }
    return "none";
}

// A few processes at a time: the cases are independent, and most are short.
unsigned workers() {
    return std::clamp(std::thread::hardware_concurrency(), 2U, 8U);
}

TEST(CliReference, EveryCaseGivesTheRecordedExitStatusAndBytes) {
    const std::vector<std::string> expected = recordedLines();
    ASSERT_GE(expected.size(), 300U) << "the reference table is missing or short: " << kTable;

    std::vector<ReferenceCase> cases(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(parseReferenceCase(expected[i], cases[i])) << "line " << i + 1 << " of " << kTable;
    }
    const std::vector<std::string> actual = referenceLines(cases, workers());

    std::size_t differing = 0;
    std::ostringstream listed;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (actual[i] == expected[i]) {
            continue;
        }
        if (differing == 0) {
            ADD_FAILURE() << "first difference: " << cases[i].mesh << " " << cases[i].steps << "\n  "
                          << firstDifference(expected[i], actual[i]);
        }
        if (++differing <= 20) {
            listed << "\n  " << cases[i].mesh << " " << cases[i].steps;
        }
    }
    EXPECT_EQ(differing, 0U) << "cases that differ (up to 20):" << listed.str();
}

// A mesh of the sample folder without a case would leave its commands unguarded.
TEST(CliReference, CoversEverySampleMesh) {
    std::set<std::string> covered;
    for (const std::string& line : recordedLines()) {
        ReferenceCase c;
        if (parseReferenceCase(line, c)) {
            covered.insert(c.mesh);
        }
    }
    for (const auto& entry : fs::directory_iterator(fs::path(TESSARY_TEST_DATA_DIR) / "meshes")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(covered.count(name), 1U) << name << " has no case; run scripts/record-cli-reference.sh";
    }
}

}  // namespace
}  // namespace tessary::test
