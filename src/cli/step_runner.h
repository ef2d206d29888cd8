#pragma once
// Runs a parsed command line on a document: open INPUT, then each step through the
// document's own operations, stopping at the first step that fails.

#include <iosfwd>

#include "document/tessary_doc.h"
#include "cli/command_line.h"

namespace tessary::cli {

enum ExitStatus {
    ExitOk = 0,
    ExitUsage = 1,
    ExitUnreadableInput = 2,
    ExitRefused = 3,
    ExitWriteFailed = 4,
};

// Renders the document into a picture file; installed by the GL layer when it is linked.
using SnapshotRenderer = bool (*)(CTessaryDoc& doc, const std::string& path, int width, int height,
                                  std::string& error);
void setSnapshotRenderer(SnapshotRenderer renderer);

int runCommandLine(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace tessary::cli
