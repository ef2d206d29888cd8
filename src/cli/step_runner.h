#pragma once
// Runs a parsed command line on a document: open INPUT, then each step through the
// document's own operations, stopping at the first step that fails.

#include <atomic>
#include <iosfwd>

#include "cli/command_line.h"
#include "cli/step_progress.h"
#include "document/tessary_doc.h"

namespace tessary::cli {

enum ExitStatus {
    ExitOk = 0,
    ExitUsage = 1,
    ExitUnreadableInput = 2,
    ExitRefused = 3,
    ExitWriteFailed = 4,
    // Stopped by a signal: 128 + its number (130 for SIGINT, 143 for SIGTERM).
    ExitBySignal = 128,
};

// How a run reports and is stopped: the document reports to `progress` (which prints each
// step's line, or nothing), and whoever cancels it sets `signal` first to the signal that
// asked for it. Without them a run reports nowhere and cannot be stopped.
struct RunControl {
    StepProgress* progress = nullptr;
    const std::atomic<int>* signal = nullptr;
};

// Renders the document into a picture file: the GL layer's, in a build that has one.
using SnapshotRenderer = bool (*)(CTessaryDoc& doc, const std::string& path, int width, int height, std::string& error);

// Without a renderer, --snapshot is not available.
// A stopped run abandons the step it was in (a file being written is removed, an existing
// one stays as it was), keeps what earlier steps wrote, and says so in one line.
// The run works on `doc`, a fresh document.
int runCommandLine(CTessaryDoc& doc, const CommandLine& cl, std::ostream& out, std::ostream& err,
                   SnapshotRenderer snapshot = nullptr, RunControl control = {});

}  // namespace tessary::cli
