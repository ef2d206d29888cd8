#include "io/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessary {

namespace {

constexpr std::size_t kFlushThreshold = 1 << 20;

mode_t defaultFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

std::string resolveLink(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return path;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(const std::string& what, int err) {
    if (!failed_) {
        error_ = what + ": " + std::strerror(err);
    }
    failed_ = true;
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool OutputFile::open(const std::string& path) {
    discard();
    failed_ = false;
    direct_ = false;
    error_.clear();
    pending_.clear();
    target_ = resolveLink(path);

    struct stat st {};
    if (stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        fail("cannot write " + path, EISDIR);
        return false;
    }
    if (stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a pipe (/dev/stdout, a FIFO): written in place. Renaming a temporary
        // file over it would replace the device node itself.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            fail("cannot write " + path, errno);
            return false;
        }
        direct_ = true;
        return true;
    }
    const mode_t mode = stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : defaultFileMode();

    std::vector<char> pattern(target_.begin(), target_.end());
    const char suffix[] = ".tmp-XXXXXX";
    pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);  // includes the NUL
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) {
        fail("cannot create " + path, errno);
        return false;
    }
    temp_ = pattern.data();
    if (fchmod(fd_, mode) != 0) {
        fail("cannot set the mode of " + path, errno);
        discard();
        return false;
    }
    return true;
}

void OutputFile::write(const void* data, std::size_t size) {
    flushText();
    if (failed_ || fd_ < 0) {
        return;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write " + target_, errno);
            return;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OutputFile::flushText() {
    if (pending_.empty()) {
        return;
    }
    std::string chunk;
    chunk.swap(pending_);
    write(chunk.data(), chunk.size());
    chunk.clear();
    pending_.swap(chunk);  // keep the capacity for the next batch
}

void OutputFile::flushTextIfLarge() {
    if (pending_.size() >= kFlushThreshold) {
        flushText();
    }
}

bool OutputFile::commit() {
    flushText();
    if (fd_ < 0 && !failed_) {
        fail("cannot write " + target_, EBADF);
    }
    if (!failed_ && !direct_ && ::fsync(fd_) != 0) {
        fail("cannot flush " + target_, errno);
    }
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && !failed_) {
            fail("cannot close " + target_, errno);
        }
        fd_ = -1;
    }
    if (!failed_ && !direct_ && ::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail("cannot replace " + target_, errno);
    }
    if (failed_) {
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

}  // namespace tessary
