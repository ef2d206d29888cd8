#pragma once
// A file written in full or not at all, that stays the file it was.
//
// The bytes go to an unnamed temporary file (O_TMPFILE) in the target's folder; commit()
// flushes it to disk, gives it a name and renames it over the target, so a failed or
// interrupted write (full disk, file-size limit, any signal, SIGKILL included) never
// destroys the file that was there and leaves nothing behind. Where the file system has no
// unnamed files a named one is used, removed again on SIGINT, SIGTERM and SIGHUP.
//
// The new file keeps the old one's owner and group (where we may set them), its mode less
// setuid and setgid, and its extended attributes (ACLs among them). Where replacing would
// change the file's identity -- other hard links, a folder we may not write, an owner we could
// not give back -- the complete new content is gathered first and then written over the old
// file in place: not atomic, but space is reserved before the first byte is overwritten.
// A read-only target is refused ("Access denied") and left alone; symbolic links are
// followed only as output_target.h describes. A device or a FIFO is written directly.
//
// Every write error is remembered; commit() reports it and then leaves the target alone.
//
// Two saves rewriting one file in place at once would interleave their bytes; the rewrite
// holds an exclusive lock (flock) on the target, and a save that finds it taken is refused.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "io/output_target.h"
#include "io/temporary_cleanup.h"

namespace tessary {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Without a successful commit() the temporary file is removed.
    virtual ~OutputFile();

    // Checks the target and creates the temporary file. False (with error()) when the save
    // is refused or the file cannot be created.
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

    // Use named temporary files even where unnamed ones exist: the path taken on file systems
    // without O_TMPFILE, made reachable for tests.
    static void preferNamedTemporaries(bool named);

    // The calls that decide whether the new content lands, replaceable so that tests can make
    // each of them fail (or pause) as a full disk or a failing drive would. `write` takes an
    // offset, or -1 for the file's position.
    struct SystemCalls {
        ssize_t (*write)(int fd, const void* data, std::size_t size, off_t offset);
        int (*fsync)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static SystemCalls defaultSystemCalls();
    static void useSystemCalls(const SystemCalls& calls);

private:
    void fail(const std::string& what, int err);
    bool createTemporary();
    void keepIdentity();
    bool placeTemporary();
    bool rewriteInPlace();
    void discard();

    OutputTarget target_;
    std::string shownPath_;                     // as the caller named it, for messages
    std::string temp_;                          // the named temporary file, when there is one
    std::unique_ptr<TemporaryName> tempGuard_;  // removes it on SIGINT, SIGTERM, SIGHUP
    std::string pending_;
    std::string error_;
    int fd_ = -1;
    bool unnamed_ = false;
    bool failed_ = false;
};

}  // namespace tessary
