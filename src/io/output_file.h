#pragma once
// A file written in full or not at all. The bytes go to a temporary file beside the target;
// commit() flushes it to disk and renames it over the target, so a failed or interrupted
// write (full disk, killed process) never destroys the file that was there before.
// A target that is a symbolic link is written through: the link's destination is replaced.
// A target that is a device or a pipe is written in place.
//
// Every write error is remembered; commit() reports it and then leaves the target alone.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessary {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Without a successful commit() the temporary file is removed.
    ~OutputFile();

    // Creates the temporary file. False (with error()) when the folder is not writable.
    bool open(const std::string& path);
    void write(const void* data, std::size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Buffered text: append to text(), and call flushText() now and then to bound memory.
    std::string& text() { return pending_; }
    void flushText();
    // Flushes once about a megabyte of text has gathered.
    void flushTextIfLarge();

    bool commit();
    const std::string& error() const { return error_; }

private:
    void fail(const std::string& what, int err);
    void discard();

    std::string target_;
    std::string temp_;
    std::string pending_;
    std::string error_;
    int fd_ = -1;
    bool failed_ = false;
    bool direct_ = false;  // a device or pipe, written in place
};

}  // namespace tessary
