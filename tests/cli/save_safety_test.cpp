// What a save keeps and what it refuses: signals that leave no temporary file behind, long
// names, the file's owner, mode and extended attributes, hard links, read-only files, folders
// the user cannot write, and symbolic links planted by another user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "document/tessary_doc.h"
#include "io/off_writer.h"
#include "io/output_file.h"
#include "process_runner.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace tessary::test {
namespace {

// Saves small meshes over prepared targets, then checks what is left on disk: content, inode,
// owner, mode, links and the names in the folder. The inode tells the two ways of saving apart,
// since a replaced file gets a new one and a rewritten file keeps its own. Work that ends the
// process, gives up root, or sets a limit or preference for the whole process runs in a child,
// whose status carries the outcome back. Tests that need a second user are skipped unless they run
// as root.
constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kOtherGroup = 65534;

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    // A directory iterator promises no order, and callers compare the result with literal lists.
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    // lstat describes a symbolic link itself, not its destination, which the S_ISLNK checks depend
    // on. If it fails, the test is marked failed but goes on with a zeroed struct.
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

bool saveTetrahedron(const std::string& path, std::string* error = nullptr) {
    Mesh mesh;
    buildTetrahedron(mesh);
    return writeOff(path, mesh, false, error);
}

// The header and counts of a saved tetrahedron: 4 vertices, 4 faces, 6 edges. Tests compare only
// this prefix, so they do not depend on how coordinates are printed.
const std::string kSavedHead = "OFF\n4 4 6\n";

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the test running.
#define SKIP_UNLESS_ROOT()                                                       \
    if (geteuid() != 0) {                                                        \
        GTEST_SKIP() << "needs root, to act as another user in a child process"; \
    }

// Where the file system has no unnamed files, the named temporary file is removed by the
// terminating signals; the process still dies of the signal.
TEST(SaveSafety, TerminatingSignalsRemoveANamedTemporaryFile) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchDir dir;
        const std::string target = dir.file("target.off");
        writeFile(target, "the old file\n");
        const int status = runInChild([&] {
            // Set inside the child, so the preference ends with it and later tests keep the
            // default.
            OutputFile::preferNamedTemporaries(true);
            OutputFile file;
            if (!file.open(target)) {
                return 1;
            }
            file.write("half a file");
            // The two names are target.off and the temporary file. Without this check the test
            // could pass with an unnamed file, which needs no clean-up by a signal handler.
            if (namesIn(dir.path()).size() != 2) {
                return 2;  // the named temporary file should be there now
            }
            raise(sig);
            // Reached only if the process outlives the signal; 3 then differs from the expected
            // status, which for SIGTERM (15) is 143.
            return 3;
        });
        EXPECT_EQ(status, 128 + sig) << strsignal(sig) << " (1: open failed, 2: no named temporary file)";
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target.off"}) << strsignal(sig);
        EXPECT_EQ(readFile(target), "the old file\n");
    }
}

// A name of 255 bytes is legal; the temporary name must still fit beside it.
TEST(SaveSafety, TheLongestLegalNameSaves) {
    for (const bool named : {false, true}) {
        ScratchDir dir;
        // 251 letters and the 4 of \".off\" make 255 bytes, so a temporary name formed by adding
        // anything to the full target name would be too long.
        const std::string target = dir.file(std::string(251, 'n') + ".off");
        writeFile(target, "old");
        const int status = runInChild([&] {
            OutputFile::preferNamedTemporaries(named);
            return saveTetrahedron(target) ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << (named ? "named" : "unnamed") << " temporary file";
        EXPECT_EQ(readFile(target).substr(0, kSavedHead.size()), kSavedHead);
        EXPECT_EQ(namesIn(dir.path()).size(), 1u);
    }
}

TEST(SaveIdentity, KeepsOwnerGroupModeAndExtendedAttributesButNotSetuid) {
    SKIP_UNLESS_ROOT();
    ScratchDir dir;
    const std::string target = dir.file("theirs.off");
    writeFile(target, "old");
    ASSERT_EQ(chown(target.c_str(), kOtherUser, kOtherGroup), 0);
    // 06754 is setuid and setgid on top of 0754; the check after the save expects 0754 alone. The
    // mode is set after chown because on Linux a change of owner can clear those two bits.
    ASSERT_EQ(chmod(target.c_str(), 06754), 0);
    // Not every file system accepts user attributes, so a failure here only leaves out the later
    // attribute check. The stored length of 4 has no terminating zero; the zeroed buffer below
    // supplies it.
    const bool xattrs = setxattr(target.c_str(), "user.note", "kept", 4, 0) == 0;
    const ino_t before = statOf(target).st_ino;

    ASSERT_TRUE(saveTetrahedron(target));
    const struct stat st = statOf(target);
    EXPECT_NE(st.st_ino, before) << "an ordinary save replaces the file atomically";
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_gid, kOtherGroup);
    EXPECT_EQ(st.st_mode & 07777, 0754u);
    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(getxattr(target.c_str(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    EXPECT_EQ(readFile(target).substr(0, kSavedHead.size()), kSavedHead);
}

// Other names of the same file see the new content: it is rewritten, not replaced.
TEST(SaveIdentity, AHardLinkedTargetIsRewrittenInPlace) {
    ScratchDir dir;
    const std::string target = dir.file("one.off");
    const std::string other = dir.file("other.off");
    writeFile(target, std::string(10000, 'x'));  // longer than the new content
    ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
    const ino_t before = statOf(target).st_ino;

    ASSERT_TRUE(saveTetrahedron(target));
    EXPECT_EQ(statOf(target).st_ino, before);
    EXPECT_EQ(statOf(target).st_nlink, 2u);
    // Read through the other name, which shows the new content only if both names still share one
    // inode.
    const std::string saved = readFile(other);
    EXPECT_EQ(saved.substr(0, kSavedHead.size()), kSavedHead);
    EXPECT_EQ(saved, readFile(target));
    EXPECT_EQ(saved.find('x'), std::string::npos) << "the old tail was not cut off";
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"one.off", "other.off"}));
}

// With a file-size limit the in-place rewrite fails before it overwrites anything.
TEST(SaveIdentity, AnInPlaceRewriteThatCannotFitLeavesTheOldContent) {
    ScratchDir dir;
    const std::string target = dir.file("one.off");
    writeFile(target, "old content\n");
    ASSERT_EQ(link(target.c_str(), dir.file("other.off").c_str()), 0);
    const int status = runInChild([&] {
        Mesh mesh;
        buildFlatGrid(mesh, 40);
        const rlimit limit{4096, 4096};
        // The limit binds the whole process, hence the child. Going past it raises SIGXFSZ, which
        // by default ends the process, so a status of 0 also requires the writer to survive that
        // signal.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        // The sense is turned round: the child reports 0 only when the save fails and gives a
        // reason.
        return !writeOff(target, mesh, false, &error) && !error.empty() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(target), "old content\n");
}

TEST(SaveIdentity, AReadOnlyTargetIsRefusedAndTheDocumentStaysModified) {
    ScratchDir dir;
    const std::string target = dir.file("locked.off");
    writeFile(target, "read-only\n");
    // Root may open a 0444 file for writing all the same, and this test is not skipped for root,
    // so the refusal cannot rest on a failing open alone.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);

    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(sharedMeshPath("gv-cube.off")));
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.DoSave(target));
    EXPECT_NE(doc.lastError().find("Access denied"), std::string::npos) << doc.lastError();
    EXPECT_TRUE(doc.IsModified());
    // A refused save must not make the document take on the target's path.
    EXPECT_EQ(doc.GetPathName(), sharedMeshPath("gv-cube.off"));
    EXPECT_EQ(readFile(target), "read-only\n");
    EXPECT_EQ(statOf(target).st_mode & 07777, 0444u);

    const ProcessResult r = runProgram(TESSARY_CLI_PATH, {sharedMeshPath("gv-cube.off"), "--save", target});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find("Access denied"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(target), "read-only\n");
}

// Another user's file, writable by them, in a folder only root may write: they can save it
// (in place), and it stays theirs.
TEST(SaveIdentity, AFileInAFolderTheUserCannotWriteIsRewrittenInPlace) {
    SKIP_UNLESS_ROOT();
    ScratchDir dir;
    // With 0755 the other user can reach the file but cannot create or rename anything beside it,
    // which rules out a temporary file and leaves only the rewrite in place.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string target = dir.file("theirs.off");
    writeFile(target, "old");
    ASSERT_EQ(chown(target.c_str(), kOtherUser, kOtherGroup), 0);
    const ino_t before = statOf(target).st_ino;

    const int status = runInChild([&] {
        // The group has to change first: once setuid has given up root, the process may no longer
        // switch to another group.
        if (setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0) {
            return 10;
        }
        std::string error;
        return saveTetrahedron(target, &error) ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "10: could not become the other user";
    EXPECT_EQ(statOf(target).st_ino, before);
    EXPECT_EQ(statOf(target).st_uid, kOtherUser);
    EXPECT_EQ(readFile(target).substr(0, kSavedHead.size()), kSavedHead);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"theirs.off"});
}

// A link is followed as the kernel's protected_symlinks rule would follow it.
TEST(SaveLinks, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    SKIP_UNLESS_ROOT();
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string victim = dir.file("secret.off");
    writeFile(victim, "root's own\n");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);

    struct Case {
        const char* what;
        mode_t folderMode;
        bool plantedByOther;
        bool followed;
    };
    // In a sticky folder open to all, a link is followed only if it belongs to the user following
    // it or to the folder's owner. Root saves and owns the folder here, so a link owned by 65534
    // is refused in the first case; without the sticky bit the rule does not apply.
    const Case cases[] = {
        {"another user's link in a sticky folder open to all", 01777, true, false},
        {"our own link in a sticky folder open to all", 01777, false, true},
        {"another user's link in a folder that is not sticky", 0777, true, true},
    };
    for (const Case& c : cases) {
        // An earlier case may have saved through its link, so the victim gets its text back each
        // round.
        writeFile(victim, "root's own\n");
        const std::string shared = dir.file("shared");
        fs::remove_all(shared);
        ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
        // mkdir filters its mode through the umask, so the exact bits, sticky included, are set
        // separately.
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        const std::string link = shared + "/link.off";
        // A child plants the link because giving up root cannot be undone; the save below still
        // runs as root.
        const int planted = runInChild([&] {
            if (c.plantedByOther && (setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0)) {
                return 10;
            }
            return symlink(victim.c_str(), link.c_str()) == 0 ? 0 : 11;
        });
        ASSERT_EQ(planted, 0) << c.what;

        std::string error;
        EXPECT_EQ(saveTetrahedron(link, &error), c.followed) << c.what << ": " << error;
        // Followed or not, the link itself must remain: a save may replace its destination, never
        // the link.
        EXPECT_TRUE(S_ISLNK(statOf(link).st_mode)) << c.what;
        if (c.followed) {
            EXPECT_EQ(readFile(victim).substr(0, kSavedHead.size()), kSavedHead) << c.what;
        } else {
            EXPECT_EQ(readFile(victim), "root's own\n") << c.what;
            EXPECT_NE(error.find("another user"), std::string::npos) << error;
        }
    }
}

TEST(SaveLinks, ADanglingLinkCreatesItsDestination) {
    ScratchDir dir;
    const std::string link = dir.file("link.off");
    // The destination is relative, so it counts from the link's own folder and not from the
    // working directory; made.off must appear beside the link.
    ASSERT_EQ(symlink("made.off", link.c_str()), 0);
    ASSERT_TRUE(saveTetrahedron(link));
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
    EXPECT_EQ(readFile(dir.file("made.off")).substr(0, kSavedHead.size()), kSavedHead);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"link.off", "made.off"}));
}

}  // namespace
}  // namespace tessary::test
