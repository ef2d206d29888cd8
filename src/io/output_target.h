#pragma once
// Where a save really goes, and what it has to respect there.
//
// A symbolic link at the target is followed only as the kernel's protected_symlinks rule
// would follow it: when the link belongs to us, or its folder is not both sticky and
// writable by all, or the link belongs to the folder's owner. A link that another user
// planted in /tmp therefore cannot turn our save into an overwrite of one of our own files.
// A link whose destination does not exist leads to that destination, which the save creates.
//
// Regular targets are replaced by a new file (Replace), except where replacing would change
// what the file is: a file with other hard links, a file in a folder we may not write, or a
// file owned by someone else that we could not give back to them. Those are rewritten in
// place (RewriteInPlace). Devices and FIFOs are written directly (Direct).

#include <sys/stat.h>

#include <string>

namespace tessary {

enum class SaveMethod { Create, Replace, RewriteInPlace, Direct };

struct OutputTarget {
    std::string path;    // the name finally written, after links
    std::string folder;  // its folder ("." for a bare name)
    std::string name;    // its last component
    SaveMethod method = SaveMethod::Create;
    struct stat existing {};  // the file there now, unless method is Create
};

// False with the reason in `error` when the save must not go ahead: a folder as the target,
// a link we may not follow, a loop of links, or a read-only file ("Access denied").
bool resolveOutputTarget(const std::string& path, OutputTarget& target, std::string& error);

}  // namespace tessary
