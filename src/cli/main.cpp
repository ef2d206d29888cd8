// tessary-cli: the document commands of Tessary, run on files without a window.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/interrupt_watch.h"
#include "cli/step_progress.h"
#include "cli/step_runner.h"
#include "help/program_version.h"
#include "mesh/malloc_arenas.h"
#ifdef TESSARY_HAS_SNAPSHOT
#include "cli/snapshot_renderer.h"
#endif

namespace {

// A build with the address sanitizer frees everything on the way out, so that its leak
// check still sees every run end with nothing left allocated.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEndWithoutFreeing = false;
#else
constexpr bool kEndWithoutFreeing = true;
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace tessary::cli;
    tessary::shareMallocArenasUnderAddressLimit();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto cl = parseCommandLine(args, error);
    if (!cl) {
        std::cerr << "tessary-cli: " << error << "\n\n" << usageText();
        return ExitUsage;
    }
    if (cl->help) {
        std::cout << usageText();
        return ExitOk;
    }
    if (cl->version) {
        std::cout << "tessary-cli " << tessary::programVersion() << '\n';
        return ExitOk;
    }
#ifdef TESSARY_HAS_SNAPSHOT
    const SnapshotRenderer snapshot = &renderSnapshot;
#else
    const SnapshotRenderer snapshot = nullptr;
#endif
    // The signal handlers reach the progress for as long as the process lives.
    static StepProgress progress(std::cerr, cl->progress.value_or(isatty(STDERR_FILENO) == 1));
    static InterruptWatch watch(progress);
    try {
        tessary::CTessaryDoc doc;
        const int status = runCommandLine(doc, *cl, std::cout, std::cerr, snapshot, {&progress, &watch.signal()});
        if (kEndWithoutFreeing || status > ExitBySignal) {
            // Every file is dealt with (or the run was stopped by a signal): the process ends
            // at once rather than first handing back the memory of a large mesh, page by page.
            std::cout.flush();
            std::cerr.flush();
            std::_Exit(status);
        }
        return status;
    } catch (const std::bad_alloc&) {
        // The document refuses what it can foresee and catches the rest at each command;
        // this is the last guard, so that running out of memory never ends in an abort.
        std::cout.flush();
        std::cerr << "tessary-cli: Not enough memory\n";
        return ExitRefused;
    }
}
