#pragma once
// The bytes of a file to be read, copied into memory in large chunks.
//
// Copying is what keeps reading safe. A file that another program truncates or rewrites while
// we read it gives us fewer or different bytes, which the parser then refuses with a message
// ("the file ends in the middle of ..."); a mapping of the same file would kill the process
// with SIGBUS at the first page that is gone. On a warm cache the copy costs about what the
// mapping costs once the parser has touched every page (bench/input_file_bench).
//
// Only regular files are read. A FIFO, a socket or a device is refused before it is opened,
// because opening a FIFO for reading blocks until a writer comes, and opening some devices
// has effects of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mesh/progress.h"

namespace tessary {

// Opens a regular file read-only without blocking on a FIFO that replaced it after the check.
// Returns the descriptor, or -1 with the reason in `error` ("it is not a regular file",
// "it is a folder, not a file", or the system's reason, "No such file or directory").
int openRegularFileForReading(const std::string& path, std::string& error);

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    virtual ~InputFile() = default;

    // Reads the whole file. False, with error(), when it cannot be opened or read, or when its
    // bytes do not fit in memory. A file that shrinks while it is read gives the bytes that
    // were there; one that grows gives the size it had when it was opened.
    // A check point of `progress` between chunks.
    bool read(const std::string& path, Progress& progress = noProgress());

    // Reads at most the first `maxBytes` of the file, enough to tell whether it can be a mesh
    // before the rest is read; fileSize() says how long the whole file is.
    bool readStart(const std::string& path, std::size_t maxBytes);

    // The same two reads from a descriptor already open on a regular file (see
    // openRegularFileForReading), from its first byte whatever its offset, so that one
    // descriptor serves the look at the start and then the whole read.
    bool read(int fd, Progress& progress = noProgress());
    bool readStart(int fd, std::size_t maxBytes);

    // The file's size when it was opened; size() when the whole file was read.
    std::uint64_t fileSize() const { return fileSize_; }

    const char* data() const { return size_ == 0 ? "" : bytes_.get(); }
    std::size_t size() const { return size_; }
    std::string_view bytes() const { return {data(), size_}; }
    const std::string& error() const { return error_; }

private:
    bool fail(std::string message);
    bool readUpTo(const std::string& path, std::uint64_t maxBytes, Progress& progress);
    bool readUpTo(int fd, std::uint64_t maxBytes, Progress& progress);

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::uint64_t fileSize_ = 0;
    std::string error_;
};

}  // namespace tessary
