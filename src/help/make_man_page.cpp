// Writes the man page of one program from its manual: make_man_page tessary|tessary-cli OUTPUT
#include <cstdio>
#include <fstream>
#include <string>

#include "help/program_help.h"
#include "help/program_version.h"

// Returns 1 for a wrong argument count, an unknown program name or a failed write, and 0
// otherwise, so a build can stop on it.
int main(int argc, char** argv) {
    using namespace tessary::help;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_man_page tessary|tessary-cli OUTPUT\n");
        return 1;
    }
    const std::string program = argv[1];
    const ProgramHelp* help = program == "tessary" ? &windowHelp() : program == "tessary-cli" ? &cliHelp() : nullptr;
    if (help == nullptr) {
        std::fprintf(stderr, "make_man_page: no manual for '%s'\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << manPage(*help, tessary::programVersion());
    // Closing flushes the buffer, so the test after it also catches an error that shows only then,
    // such as a full disk.
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_man_page: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
