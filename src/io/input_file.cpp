/*
 * Opens regular files and copies their bytes, or just the first part, into a buffer the object
 * owns. The path overloads open a descriptor, pass it to the descriptor overload that does the
 * reading, and close it afterwards; a descriptor given by the caller stays open. Each read drops
 * the previous result first, and a read that returns false leaves no bytes, only the error text.
 */
#include "io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "mesh/memory_budget.h"

namespace tessary {

namespace {

// Large enough that the system call overhead vanishes, small enough to stay in the cache
// between the kernel's copy and the parser's first look.
constexpr std::size_t kChunkBytes = std::size_t{8} << 20;

const char* kindRefusal(mode_t mode) {
    return S_ISDIR(mode) ? "it is a folder, not a file" : "it is not a regular file";
}

}  // namespace

int openRegularFileForReading(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = kindRefusal(st.st_mode);
        return -1;
    }
    // O_NONBLOCK: should the path have become a FIFO since the check, open returns at once
    // instead of waiting for a writer; on a regular file it changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Checks the opened descriptor itself, because the path may have come to name something else
    // since the stat above.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = kindRefusal(st.st_mode);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Returns false so that callers can fail in one statement. Zeroing size_ matters because data()
// decides by it whether to use the buffer.
bool InputFile::fail(std::string message) {
    bytes_.reset();
    size_ = 0;
    fileSize_ = 0;
    error_ = std::move(message);
    return false;
}

bool InputFile::read(const std::string& path, Progress& progress) {
    // The limit is capped by the file size later, so the largest value means the whole file.
    return readUpTo(path, UINT64_MAX, progress);
}

bool InputFile::readStart(const std::string& path, std::size_t maxBytes) {
    return readUpTo(path, maxBytes, noProgress());
}

bool InputFile::read(int fd, Progress& progress) {
    return readUpTo(fd, UINT64_MAX, progress);
}

bool InputFile::readStart(int fd, std::size_t maxBytes) {
    return readUpTo(fd, maxBytes, noProgress());
}

bool InputFile::readUpTo(const std::string& path, std::uint64_t maxBytes, Progress& progress) {
    std::string why;
    const int fd = openRegularFileForReading(path, why);
    if (fd < 0) {
        return fail(why);
    }
    // A destructor closes the descriptor even when a cancel leaves the read by an exception.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    return readUpTo(fd, maxBytes, progress);
}

bool InputFile::readUpTo(int fd, std::uint64_t maxBytes, Progress& progress) {
    bytes_.reset();
    size_ = 0;
    fileSize_ = 0;
    error_.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return fail("cannot read the file: " + std::string(std::strerror(errno)));
    }
    fileSize_ = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t size = std::min(fileSize_, maxBytes);
    // An empty file, or a limit of 0, is a success with no buffer; data() then returns an empty
    // string.
    if (size == 0) {
        return true;
    }
    // Asked before allocating, since a system that overcommits memory may grant the allocation and
    // run out only when the pages are touched.
    if (size > memoryHeadroomBytes()) {
        return fail("not enough memory to read the file (" + formatBytes(size) + ")");
    }
    try {
        // Skips zeroing the buffer; only the bytes that pread fills are later exposed through
        // size_.
        bytes_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return fail("not enough memory to read the file (" + formatBytes(size) + ")");
    }
    if (size == fileSize_) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    std::size_t done = 0;
    progress.beginPhase(0.0, 1.0, size);
    while (done < size) {
        progress.advance(done);
        // A 20 MiB file is asked for in pieces of 8, 8 and 4 MiB. A shorter read is fine, as the
        // next one continues at done.
        const std::size_t want = std::min<std::size_t>(kChunkBytes, static_cast<std::size_t>(size) - done);
        const ssize_t n = ::pread(fd, bytes_.get() + done, want, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                // A signal interrupted the call before any byte was read, so the same offset is
                // tried again.
                continue;
            }
            return fail("cannot read the file: " + std::string(std::strerror(errno)));
        }
        if (n == 0) {
            break;  // it shrank while we read it: parse what was there
        }
        done += static_cast<std::size_t>(n);
    }
    // Set only after the loop, so a cancel thrown from it leaves size() at 0. It is below
    // fileSize() after a limited read or when the file shrank.
    size_ = done;
    return true;
}

}  // namespace tessary
