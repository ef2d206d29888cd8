/*
 * Gives the importer its file access while confining each name it asks for to the scene's folder.
 * The constructor pins that folder with a descriptor; Open resolves a name beneath it, requires a
 * regular file, has the size admitted and hands the descriptor to a ReferencedFile, which Close
 * deletes. Reasons found while opening a reference are not thrown: the first stays in refusal_,
 * and importScene prefers it to the importer's own error.
 */
#include "io/scene_reader_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tessary {

namespace {

// A referenced file, read where the importer asks; never written.
class ReferencedFile final : public Assimp::IOStream {
public:
    // Takes over `fd`; copying is deleted because two destructors would close the same descriptor.
    ReferencedFile(int fd, std::size_t size) : fd_(fd), size_(size) {}
    ReferencedFile(const ReferencedFile&) = delete;
    ReferencedFile& operator=(const ReferencedFile&) = delete;
    ~ReferencedFile() override { ::close(fd_); }

    size_t Read(void* buffer, size_t size, size_t count) override {
        if (size == 0 || count == 0 || at_ >= size_) {
            return 0;
        }
        // Whole items only: with 30 bytes left, size 4 and count 10, min(10, 7) * 4 asks for 28
        // bytes, and 7 is returned.
        const std::size_t wanted = std::min(count, (size_ - at_) / size) * size;
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t n =
                ::pread(fd_, static_cast<char*>(buffer) + got, wanted - got, static_cast<off_t>(at_ + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Zero means the file became shorter than size_; like a read error, it ends the loop
            // with a short count.
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        at_ += got;
        return got / size;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        std::size_t to = offset;
        if (origin == aiOrigin_CUR) {
            to = at_ + offset;
        } else if (origin == aiOrigin_END) {
            // The offset counts back from the end: 10 in a file of 100 bytes gives 90, and one
            // beyond the size gives 0.
            to = size_ - std::min(size_, offset);
        }
        // The end itself is a valid position, where Read returns 0; a failed seek leaves at_ as it
        // was.
        if (to > size_) {
            return aiReturn_FAILURE;
        }
        at_ = to;
        return aiReturn_SUCCESS;
    }
    size_t Tell() const override { return at_; }
    size_t FileSize() const override { return size_; }
    void Flush() override {}

private:
    int fd_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the kernel cannot resolve beneath a folder itself (before Linux 5.6, or a filter that
// forbids the call): the name's real path must lie in the folder's, and its last step must be
// no link (a link swapped in between would otherwise be followed).
int openBeneathByPath(const std::string& folder, const char* name) {
    // Joined to the folder, an absolute name would pass for one inside it. EXDEV is also openat2's
    // answer, so openReference words both alike.
    if (name[0] == '/') {
        errno = EXDEV;
        return -1;
    }
    char realFolder[PATH_MAX];
    char realName[PATH_MAX];
    const std::string joined = folder + "/" + name;
    if (::realpath(folder.c_str(), realFolder) == nullptr || ::realpath(joined.c_str(), realName) == nullptr) {
        return -1;
    }
    // The closing slash keeps "/a/bc/x" from counting as inside "/a/b"; the root already ends in
    // one.
    const std::string inside = std::string(realFolder) + (std::strcmp(realFolder, "/") == 0 ? "" : "/");
    if (std::strncmp(realName, inside.c_str(), inside.size()) != 0) {
        errno = EXDEV;
        return -1;
    }
    return ::open(realName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
}

// The folder of the file itself: a scene opened through a link names the files beside it,
// not those beside the link.
std::string realFolderOf(const std::string& scenePath) {
    char real[PATH_MAX];
    return folderOf(::realpath(scenePath.c_str(), real) != nullptr ? std::string(real) : scenePath);
}

}  // namespace

SceneFolderIO::SceneFolderIO(const std::string& scenePath, std::function<bool(std::uint64_t)> admit)
    : folderPath_(realFolderOf(scenePath)), admit_(std::move(admit)) {
    // A failure is reported only by openReference, so a scene without references can still be
    // read.
    folder_ = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

SceneFolderIO::~SceneFolderIO() {
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

int SceneFolderIO::openReference(const char* name) const {
    const auto refuse = [&](const std::string& why) {
        if (refusal_.empty()) {
            refusal_ = "its reference \"" + std::string(name) + "\" " + why;
        }
        return -1;
    };
    if (folder_ < 0) {
        return refuse("cannot be read: the scene's folder cannot be opened");
    }
    // Non-blocking, so that opening a FIFO cannot wait for a writer before it is refused.
    open_how how{};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // ".." is allowed while it stays beneath the folder, as in "textures/../a.png"; absolute names
    // and links leading out fail with EXDEV.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, folder_, name, &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        fd = openBeneathByPath(folderPath_, name);
    }
    if (fd < 0) {
        return refuse(errno == EXDEV || errno == ELOOP ? "leads outside the scene's folder"
                                                       : std::string("cannot be opened: ") + std::strerror(errno));
    }
    // The open descriptor is examined, not the name, so the file checked is the file read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("is not a regular file");
    }
    // An empty admit_, as importSceneInThisProcess passes, sets no size limit.
    if (admit_ && !admit_(static_cast<std::uint64_t>(st.st_size))) {
        ::close(fd);
        return refuse("is larger than Tessary allows an imported file");
    }
    return fd;
}

// Records no refusal, so probing for an absent file cannot replace the reason importScene gives.
// The size is not put to admit_, so Open may still refuse a file reported here.
bool SceneFolderIO::Exists(const char* name) const {
    struct stat st {};
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, folder_, name, &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        fd = openBeneathByPath(folderPath_, name);
    }
    if (fd < 0) {
        return false;
    }
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

Assimp::IOStream* SceneFolderIO::Open(const char* name, const char* mode) {
    // "r" and "rb" pass; "r+" is refused because it could write.
    if (name == nullptr || mode == nullptr || std::strpbrk(mode, "wa+") != nullptr) {
        return nullptr;  // the importer reads only
    }
    const int fd = openReference(name);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    ::fstat(fd, &st);
    // From here the stream owns the descriptor, and reads stop at the size taken now even if the
    // file grows.
    return new ReferencedFile(fd, static_cast<std::size_t>(st.st_size));
}

void SceneFolderIO::Close(Assimp::IOStream* stream) {
    delete stream;
}

}  // namespace tessary
