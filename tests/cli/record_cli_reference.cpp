// Records the command-line reference: reads cases (MESH <tab> STEPS, one a line) on standard
// input and prints each case's table line, in the same order, on standard output.
// scripts/record-cli-reference.sh makes the cases and keeps the table.
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli_reference.h"

int main() {
    std::vector<tessary::test::ReferenceCase> cases;
    std::string line;
    while (std::getline(std::cin, line)) {
        tessary::test::ReferenceCase c;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (!tessary::test::parseReferenceCase(line, c)) {
            std::cerr << "not a case (MESH, a tab, STEPS): " << line << "\n";
            return 1;
        }
        cases.push_back(c);
    }
    for (const std::string& out : tessary::test::referenceLines(cases, std::thread::hardware_concurrency())) {
        std::cout << out << "\n";
    }
    return std::cout ? 0 : 1;
}
