#pragma once
// The command-line reference: tessary-cli run on the sample meshes, each case reduced to one
// line of a table (the command line, the exit status, and the size and FNV-1a hash of standard
// output, standard error and every file the steps wrote). The table in tests/data is recorded
// from these lines and compared with them, so no output byte needs to be kept in the repository.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::test {

struct ReferenceCase {
    std::string mesh;   // a file of tests/data/meshes
    std::string steps;  // the steps as typed; {out} stands for a scratch path prefix
};

// 64-bit FNV-1a.
std::uint64_t fnv1a64(std::string_view bytes);

// Runs one case in a scratch folder of its own and returns its line of the table:
//   MESH <tab> STEPS <tab> EXIT <tab> stdout SIZE HASH <tab> stderr SIZE HASH <tab> FILE SIZE HASH ...
// with the written files in name order. In standard error the input path reads {in} and the
// scratch prefix {out}, so the line does not depend on where the run happened.
std::string referenceLine(const ReferenceCase& c);

// Every case's line, in the order of `cases`, run by up to `workers` child processes at a time.
std::vector<std::string> referenceLines(const std::vector<ReferenceCase>& cases, unsigned workers);

// The case of a table line or of a case-list line (MESH <tab> STEPS); false when there is no tab.
bool parseReferenceCase(const std::string& line, ReferenceCase& c);

// The separate fields of a table line.
std::vector<std::string> splitTabs(const std::string& line);

}  // namespace tessary::test
