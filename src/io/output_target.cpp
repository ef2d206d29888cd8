/*
 * Decides where a save lands and how it is to be written, without opening or changing a file. A
 * path that leads to a device or pipe is settled first. Otherwise the links at the end of the path
 * are followed one at a time, each checked before it is read, until a real file or a free name is
 * reached. A regular file then goes through the read-only, hard link, owner and folder checks,
 * which pick between Replace and RewriteInPlace. When the answer is false, the target may be
 * partly filled.
 */
#include "io/output_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tessary {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel allows

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For "/a.ply" the slash is at 0 and the part before it is empty, so the root folder has to be
    // named outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's protected_symlinks rule for a link in `folder`.
bool mayFollow(const struct stat& link, const struct stat& folder) {
    const bool sharedFolder = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    // With a /tmp of mode 1777 owned by user 0, a link made by user 1001 is refused to user 1000:
    // it is not ours, the folder is shared, and 1001 is not its owner.
    return link.st_uid == geteuid() || !sharedFolder || link.st_uid == folder.st_uid;
}

bool readLink(const std::string& path, std::string& dest) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            return false;
        }
        // readlink cuts a long destination short without an error, so a full buffer may hold only
        // part of it. Only a result shorter than the buffer counts as complete; otherwise the size
        // doubles and the link is read again.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            dest.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Root may write anything, so for root a file without any write bit counts as read-only,
// as a desktop user expects of a file marked so.
bool isReadOnly(const std::string& path, const struct stat& st) {
    if (geteuid() == 0) {
        return (st.st_mode & 0222) == 0;
    }
    // Only EACCES counts as read-only here. Another errno gives false, and the save goes on to its
    // later steps.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool mayWriteFolder(const std::string& folder) {
    // Making or renaming an entry in a folder takes both write and search permission. AT_EACCESS
    // tests the effective user, the same one that geteuid gives the other checks.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

bool resolveOutputTarget(const std::string& path, OutputTarget& target, std::string& error) {
    // A device or a pipe, however it is reached (/dev/stdout leads through /proc to a name
    // such as "pipe:[1234]" that is no path at all), is written where the kernel finds it.
    struct stat end {};
    if (::stat(path.c_str(), &end) == 0 && !S_ISREG(end.st_mode) && !S_ISDIR(end.st_mode)) {
        target.path = path;
        target.folder = folderOf(path);
        target.name = nameOf(path);
        target.method = SaveMethod::Direct;
        target.existing = end;
        return true;
    }
    std::string current = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        // lstat looks at the link itself, where stat would pass through it before mayFollow had a
        // say.
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = "cannot write " + path + ": " + std::strerror(errno);
                return false;
            }
            target.method = SaveMethod::Create;  // a new file, or a dangling link's destination
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            target.existing = st;
            if (S_ISDIR(st.st_mode)) {
                error = "cannot write " + path + ": " + std::strerror(EISDIR);
                return false;
            }
            target.method = S_ISREG(st.st_mode) ? SaveMethod::Replace : SaveMethod::Direct;
            break;
        }
        // Hops 0 to 39 may each follow a link; a 41st link in the chain ends with ELOOP, which
        // also stops links that point at each other.
        if (hops == kMaxLinkHops) {
            error = "cannot write " + path + ": " + std::strerror(ELOOP);
            return false;
        }
        struct stat folder {};
        const std::string linkFolder = folderOf(current);
        if (::stat(linkFolder.c_str(), &folder) != 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        if (!mayFollow(st, folder)) {
            error = "cannot write " + path + ": it is a link that another user made in a shared folder (" + linkFolder +
                    "); Tessary does not follow it";
            return false;
        }
        std::string dest;
        if (!readLink(current, dest)) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        // A relative destination counts from the link's own folder, not from the working
        // directory: "b.ply" read from the link "out/a.ply" becomes "out/b.ply".
        current = dest.empty() || dest[0] == '/' ? dest : linkFolder + "/" + dest;
    }
    target.path = current;
    target.folder = folderOf(current);
    target.name = nameOf(current);

    if (target.method == SaveMethod::Replace) {
        if (isReadOnly(current, target.existing)) {
            error = "Access denied: " + path + " is read-only";
            return false;
        }
        const bool otherNames = target.existing.st_nlink > 1;
        // Root is left out because it can give the new file back to its old owner.
        const bool foreignOwner = geteuid() != 0 && target.existing.st_uid != geteuid();
        if (otherNames || foreignOwner || !mayWriteFolder(target.folder)) {
            target.method = SaveMethod::RewriteInPlace;
        }
    }
    return true;
}

}  // namespace tessary
