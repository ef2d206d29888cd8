#pragma once
// Named temporary files that SIGINT, SIGTERM and SIGHUP remove before the process dies.
//
// A save writes into an unnamed file (O_TMPFILE) that no signal can leave behind; a name
// exists only where the file system has no unnamed files, and for the instant between giving
// the finished file a name and renaming it over the target. While a name exists it is
// registered here. The handlers are installed on first use, and only for signals whose
// disposition is the default one or a handler of the program's own (which still runs after
// the removal); an ignored signal stays ignored.
//
// SIGKILL cannot be caught: only an unnamed temporary file survives it cleanly.

#include <string>

namespace tessary {

class TemporaryName {
public:
    // Registers `path` for removal on a terminating signal (up to a handful at once).
    explicit TemporaryName(const std::string& path);
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    // Unregisters the name; the file itself is left to the caller.
    virtual ~TemporaryName();

private:
    int slot_ = -1;
};

// SIGXFSZ's default kills the process the moment a file-size limit is reached; ignored, the
// write fails with EFBIG and the save reports it. Called before every save.
void ignoreFileSizeSignal();

}  // namespace tessary
