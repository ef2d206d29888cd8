/*
 * Saves a file by gathering its bytes in a temporary one and touching the target only at commit.
 * Opening resolves the target to a save method, creates the temporary and copies the old file's
 * identity onto it; writes then go to that descriptor, and commit either renames the temporary
 * over the target or copies it into the existing file. Devices and pipes have no temporary and get
 * the bytes as they are flushed. The first error sticks: later writes are dropped, and commit
 * reports failure after discarding what is left. The order is open, writes, commit, and a new open
 * starts over.
 */
#include "io/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "io/temporary_cleanup.h"

namespace tessary {

namespace {

constexpr std::size_t kFlushThreshold = 1 << 20;
constexpr std::size_t kCopyChunk = 1 << 20;
constexpr char kTemporarySuffix[] = ".tmp-XXXXXX";
// sizeof counts the closing zero, hence the - 1: ".tmp-XXXXXX" gives 11. That is also the length
// of ".tmp-" plus the six letters temporaryName() adds.
constexpr std::size_t kSuffixLength = sizeof kTemporarySuffix - 1;

bool g_preferNamed = false;

// A negative offset writes at the descriptor's own position and advances it; any other leaves that
// position alone.
ssize_t systemWrite(int fd, const void* data, std::size_t size, off_t offset) {
    return offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
}

// Shared by all OutputFile objects in the process. The folder sync and the closes do not go
// through it.
OutputFile::SystemCalls g_calls{systemWrite, ::fsync, ::rename};

// The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
mode_t defaultFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// "<as much of the target's name as fits>.tmp-" plus six random letters, short enough for
// the folder's name limit however long the target's own name is. The cut never splits a
// UTF-8 character.
std::string temporaryName(const OutputTarget& target) {
    // pathconf gives -1 both on failure and when there is no limit.
    long nameMax = ::pathconf(target.folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) {
        nameMax = NAME_MAX;
    }
    // With a limit of 255, a 250-byte name keeps 244 bytes, and the 11 of the suffix fill the
    // rest.
    std::size_t keep = std::min<std::size_t>(target.name.size(), static_cast<std::size_t>(nameMax) - kSuffixLength);
    // name[keep] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut
    // lies inside a character, so it moves back. An uncut name stops at once on its closing zero.
    while (keep > 0 && (static_cast<unsigned char>(target.name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    // The name need not be unique: the callers create it with O_EXCL or linkat, which refuse a
    // name already taken.
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto seed =
            static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&target));
        for (std::size_t i = 0; i < sizeof random; ++i) {
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
    }
    std::string name = target.name.substr(0, keep) + ".tmp-";
    for (unsigned char r : random) {
        name += letters[r % (sizeof letters - 1)];
    }
    return target.folder + "/" + name;
}

// Errors that mean O_TMPFILE is not available here, so a named file is worth trying. Others, such
// as EACCES, are real failures.
bool unnamedUnsupported(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

std::string systemTemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

// Carries on after a short write: if 4 of 10 bytes land at offset 100, the next call writes 6 at
// 104. A negative offset stays as it is, since the descriptor's position moves by itself.
bool writeAll(int fd, const char* p, std::size_t size, off_t offset, int& err) {
    while (size > 0) {
        const ssize_t n = g_calls.write(fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0) {
            offset += n;
        }
    }
    return true;
}

// Makes the new directory entry durable. Failure is not reported, because the file already has its
// name by then.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void OutputFile::preferNamedTemporaries(bool named) {
    g_preferNamed = named;
}

OutputFile::SystemCalls OutputFile::defaultSystemCalls() {
    return {systemWrite, ::fsync, ::rename};
}

void OutputFile::useSystemCalls(const SystemCalls& calls) {
    g_calls = calls;
}

OutputFile::~OutputFile() {
    discard();
}

// Keeps only the first message, which names the cause rather than what followed from it.
void OutputFile::fail(const std::string& what, int err) {
    if (!failed_) {
        error_ = what + ": " + std::strerror(err);
    }
    failed_ = true;
}

// May be called repeatedly, as each member is reset once released. The signal guard goes last, so
// the name stays covered until it is unlinked.
void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    tempGuard_.reset();
}

bool OutputFile::open(const std::string& path) {
    discard();
    failed_ = false;
    unnamed_ = false;
    error_.clear();
    pending_.clear();
    shownPath_ = path;
    target_ = OutputTarget{};
    ignoreFileSizeSignal();

    std::string refusal;
    // The refusal is already a full message, so it is stored without the errno text that fail()
    // would add.
    if (!resolveOutputTarget(path, target_, refusal)) {
        error_ = refusal;
        failed_ = true;
        return false;
    }
    if (target_.method == SaveMethod::Direct) {
        // A device or a pipe (/dev/stdout, a FIFO): renaming a temporary file over it would
        // replace the device node itself.
        fd_ = ::open(target_.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            fail("cannot write " + path, errno);
            return false;
        }
        return true;
    }
    if (!createTemporary()) {
        discard();
        return false;
    }
    keepIdentity();
    return true;
}

bool OutputFile::createTemporary() {
    if (target_.method == SaveMethod::RewriteInPlace) {
        // The new content waits outside the target's folder until it is complete.
        const std::string folder = systemTemporaryFolder();
        // Opened for reading too, because rewriteInPlace() reads the content back. With O_TMPFILE,
        // O_EXCL means the file can never be linked to a name.
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            std::string pattern = folder + "/tessary" + kTemporarySuffix;
            // mkostemp writes the chosen letters into the pattern. The name is unlinked at once,
            // so temp_ stays empty and the descriptor alone keeps the file.
            fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd_ >= 0) {
                ::unlink(pattern.c_str());
            }
        }
        if (fd_ < 0) {
            fail("cannot write " + shownPath_ + ": no room for the new content in " + folder, errno);
            return false;
        }
        return true;
    }
    if (!g_preferNamed) {
        // No O_EXCL here: placeTemporary() must be able to link this file to a name.
        fd_ = ::open(target_.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            unnamed_ = true;
            return true;
        }
        if (!unnamedUnsupported(errno)) {
            fail("cannot create " + shownPath_, errno);
            return false;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(target_);
        tempGuard_ = std::make_unique<TemporaryName>(name);  // registered before it exists
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            temp_ = name;
            break;
        }
        // The name was not created by this save, so the guard must let go of it before a signal
        // could remove it.
        tempGuard_.reset();
        if (errno != EEXIST) {
            fail("cannot create " + shownPath_, errno);
            return false;
        }
    }
    if (fd_ < 0) {
        fail("cannot create " + shownPath_, EEXIST);
        return false;
    }
    return true;
}

// The new file takes the old one's owner, group, mode (less setuid and setgid) and extended
// attributes; a new file gets the usual mode under the umask. Each is kept where the system
// lets us and silently left where it does not (a group we are not in, a security label).
void OutputFile::keepIdentity() {
    if (target_.method == SaveMethod::RewriteInPlace) {
        return;  // the file itself stays
    }
    if (target_.method == SaveMethod::Create) {
        ::fchmod(fd_, defaultFileMode());
        return;
    }
    const struct stat& old = target_.existing;
    // Giving a file to another owner usually needs privilege; the second try passes -1 to leave
    // the owner and set just the group.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
        (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    ::fchmod(fd_, old.st_mode & 01777);
    const ssize_t listSize = ::listxattr(target_.path.c_str(), nullptr, 0);
    if (listSize <= 0) {
        return;
    }
    std::vector<char> names(static_cast<std::size_t>(listSize));
    const ssize_t got = ::listxattr(target_.path.c_str(), names.data(), names.size());
    std::vector<char> value;
    // The list holds zero-terminated names back to back: "user.a" then "user.bc" start at 0 and 7,
    // and end at 15. A failed second listing gives -1, so the loop does not run.
    for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t size = ::getxattr(target_.path.c_str(), name, nullptr, 0);
        if (size < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t n = ::getxattr(target_.path.c_str(), name, value.data(), value.size());
        if (n >= 0) {
            ::fsetxattr(fd_, name, value.data(), static_cast<std::size_t>(n), 0);
        }
    }
}

// Buffered text goes out first, so mixing text() and write() keeps the order of the bytes.
void OutputFile::write(const void* data, std::size_t size) {
    flushText();
    if (failed_ || fd_ < 0) {
        return;
    }
    int err = 0;
    if (!writeAll(fd_, static_cast<const char*>(data), size, -1, err)) {
        fail("cannot write " + shownPath_, err);
    }
}

void OutputFile::flushText() {
    if (pending_.empty()) {
        return;
    }
    std::string chunk;
    // pending_ must be empty before write() is called, because write() calls flushText() again;
    // the inner call then returns at once.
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

// The content is synced before it gets the target's name, so that a crash cannot leave the name on
// unwritten data.
bool OutputFile::placeTemporary() {
    if (g_calls.fsync(fd_) != 0) {
        fail("cannot flush " + shownPath_, errno);
        return false;
    }
    if (unnamed_) {
        // Give the finished file a name: the target itself when there is none yet, else a
        // temporary name that the rename below takes over the target at once.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        // linkat never overwrites. If the target has appeared since open(), this fails and the
        // temporary name and rename below take over.
        if (target_.method == SaveMethod::Create &&
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            syncFolder(target_.folder);
            return true;
        }
        for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
            const std::string name = temporaryName(target_);
            tempGuard_ = std::make_unique<TemporaryName>(name);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp_ = name;
                break;
            }
            tempGuard_.reset();
            if (errno != EEXIST) {
                fail("cannot write " + shownPath_, errno);
                return false;
            }
        }
    }
    if (temp_.empty()) {
        fail("cannot write " + shownPath_, EEXIST);
        return false;
    }
    if (g_calls.rename(temp_.c_str(), target_.path.c_str()) != 0) {
        fail("cannot replace " + shownPath_, errno);
        return false;
    }
    // The temporary name is gone after the rename; forgetting it keeps discard() from unlinking it
    // later.
    temp_.clear();
    tempGuard_.reset();
    syncFolder(target_.folder);
    return true;
}

bool OutputFile::rewriteInPlace() {
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0) {
        fail("cannot write " + shownPath_, errno);
        return false;
    }
    const int out = ::open(target_.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (out < 0) {
        fail("cannot write " + shownPath_, errno);
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } closer{out};
    struct stat now {};
    // Device and inode must match the file examined at open(), otherwise the bytes would land in a
    // different file.
    if (::fstat(out, &now) != 0 || now.st_dev != target_.existing.st_dev || now.st_ino != target_.existing.st_ino) {
        fail("cannot write " + shownPath_ + ": the file was replaced while it was saved", EAGAIN);
        return false;
    }
    // Held until `out` is closed. Not waited for: the other save's content would be lost
    // under ours without a word.
    if (::flock(out, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            error_ = "cannot write " + shownPath_ + ": another save is writing it at this moment";
            failed_ = true;
        } else {
            fail("cannot write " + shownPath_, errno);
        }
        return false;
    }
    // Reserve the space first, so that a full disk or a size limit stops the save before a
    // single old byte is overwritten.
    if (size > now.st_size && ::posix_fallocate(out, 0, size) != 0) {
        const int err = errno != 0 ? errno : ENOSPC;
        fail("cannot write " + shownPath_, err == EINVAL || err == EOPNOTSUPP ? ENOSPC : err);
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    // Reads by offset, so the position left at the end by lseek does not matter. Reaching the end
    // before `size` counts as an I/O error.
    for (off_t at = 0; at < size;) {
        const ssize_t n = ::pread(fd_, buffer.get(), kCopyChunk, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            fail("cannot write " + shownPath_, n < 0 ? errno : EIO);
            return false;
        }
        int err = 0;
        if (!writeAll(out, buffer.get(), static_cast<std::size_t>(n), at, err)) {
            fail("cannot write " + shownPath_, err);
            return false;
        }
        at += n;
    }
    // Cuts off the old tail only after the copy: 300 new bytes over 500 old ones drop the last
    // 200. The sync comes while the lock is still held.
    if (::ftruncate(out, size) != 0 || g_calls.fsync(out) != 0) {
        fail("cannot write " + shownPath_, errno);
        return false;
    }
    // Closed by hand to see its error. closer.fd becomes -1 on both paths, so the descriptor is
    // not closed twice.
    if (::close(out) != 0) {
        closer.fd = -1;
        fail("cannot write " + shownPath_, errno);
        return false;
    }
    closer.fd = -1;
    return true;
}

bool OutputFile::commit() {
    flushText();
    // Catches a commit with nothing open, such as one before open() or a second one after success.
    if (fd_ < 0 && !failed_) {
        fail("cannot write " + shownPath_, EBADF);
    }
    if (!failed_) {
        switch (target_.method) {
            case SaveMethod::Direct:
                break;
            case SaveMethod::RewriteInPlace:
                rewriteInPlace();
                break;
            case SaveMethod::Create:
            case SaveMethod::Replace:
                placeTemporary();
                break;
        }
    }
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && !failed_) {
            fail("cannot close " + shownPath_, errno);
        }
        fd_ = -1;
    }
    if (failed_) {
        discard();
        return false;
    }
    return true;
}

}  // namespace tessary
