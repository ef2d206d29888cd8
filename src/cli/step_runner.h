#pragma once
// Runs a parsed command line on a document: open INPUT, then each step through the
// document's own operations, stopping at the first step that fails.

#include <iosfwd>

#include "cli/command_line.h"
#include "document/tessary_doc.h"

namespace tessary::cli {

enum ExitStatus {
    ExitOk = 0,
    ExitUsage = 1,
    ExitUnreadableInput = 2,
    ExitRefused = 3,
    ExitWriteFailed = 4,
};

// Renders the document into a picture file: the GL layer's, in a build that has one.
using SnapshotRenderer = bool (*)(CTessaryDoc& doc, const std::string& path, int width, int height,
                                  std::string& error);

// Without a renderer, --snapshot is not available.
int runCommandLine(const CommandLine& cl, std::ostream& out, std::ostream& err,
                   SnapshotRenderer snapshot = nullptr);

}  // namespace tessary::cli
