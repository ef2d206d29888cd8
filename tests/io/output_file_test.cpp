// The safe output file when the system lets it down: a flush, a sync or a rename that fails
// is reported and leaves the old file as it was, with nothing behind; and two saves rewriting
// one hard-linked file at once never leave a mix of both.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "support/test_support.h"

namespace tessary {
namespace {

using test::ScratchDir;

// Installs replacement calls for the life of the test and puts the real ones back after.
class FaultyCalls {
public:
    // The replacement is static state of OutputFile, not tied to one object, so it affects
    // whichever output files are used while this guard lives. Guards must not be nested: the
    // destructor puts back the default calls, not those that were installed before. Copying is
    // deleted because the end of a copy would restore the defaults too early.
    explicit FaultyCalls(const OutputFile::SystemCalls& calls) { OutputFile::useSystemCalls(calls); }
    FaultyCalls(const FaultyCalls&) = delete;
    FaultyCalls& operator=(const FaultyCalls&) = delete;
    ~FaultyCalls() { OutputFile::useSystemCalls(OutputFile::defaultSystemCalls()); }
};

// Fails as the system call would, with -1 and the reason in errno; the expected "No space left on
// device" is the system's text for ENOSPC.
ssize_t failingWrite(int, const void*, std::size_t, off_t) {
    errno = ENOSPC;
    return -1;
}
int failingSync(int) {
    errno = EIO;
    return -1;
}
// Nothing is moved, so a temporary file that has a name is still in the folder and must be removed
// by the failed save. The folder comparison in the test would show it.
int failingRename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

// readdir promises no order, so the names are sorted to make two listings comparable. A folder
// that cannot be opened gives an empty list, the same as an empty folder.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            // The name is copied at once, as the next readdir call may reuse the entry.
            const std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Selects the state of the path before the save: a file with one name, a file with a second hard
// link, which is rewritten in place, or no file.
enum class Target { Existing, HardLinked, New };

TEST(OutputFileFaults, EachFailedStepIsReportedAndTheOldFileStays) {
    // Holding the default calls lets a case swap a single step and keep the other two working, so
    // the failure can come only from that step.
    const auto real = OutputFile::defaultSystemCalls();
    struct Case {
        const char* name;
        OutputFile::SystemCalls calls;
        Target target;
        const char* says;
    };
    const Case cases[] = {
        {"flush, replacing", {failingWrite, real.fsync, real.rename}, Target::Existing, "No space left on device"},
        {"sync, replacing", {real.write, failingSync, real.rename}, Target::Existing, "cannot flush"},
        {"rename, replacing", {real.write, real.fsync, failingRename}, Target::Existing, "cannot replace"},
        {"sync, a new file", {real.write, failingSync, real.rename}, Target::New, "cannot flush"},
        {"flush, in place", {failingWrite, real.fsync, real.rename}, Target::HardLinked, "No space left on device"},
        {"sync, in place", {real.write, failingSync, real.rename}, Target::HardLinked, "Input/output error"},
    };
    for (const bool named : {false, true}) {
        // This setting is static as well and outlives the objects of a round, hence the reset
        // after the loops.
        OutputFile::preferNamedTemporaries(named);
        for (const Case& c : cases) {
            ScratchDir dir;
            const std::string path = dir.file("mesh.off");
            if (c.target != Target::New) {
                test::writeFile(path, "old content\n");
            }
            if (c.target == Target::HardLinked) {
                ASSERT_EQ(link(path.c_str(), dir.file("other-name.off").c_str()), 0);
            }
            // Listed before the output file is opened, so a temporary created by open or by commit
            // counts as a difference.
            const std::vector<std::string> before = folderEntries(dir.path());
            OutputFile out;
            bool committed = false;
            {
                // The faults cover both open and commit and end with this block, so the real calls
                // are back before the results are examined. The output file is declared outside
                // because its error text is read afterwards.
                const FaultyCalls faults(c.calls);
                ASSERT_TRUE(out.open(path)) << c.name << ": " << out.error();
                out.text() = std::string(3 << 20, 'x');  // more than one flush
                committed = out.commit();
            }
            const std::string where = std::string(c.name) + (named ? ", named temporary" : "");
            EXPECT_FALSE(committed) << where;
            EXPECT_NE(out.error().find(c.says), std::string::npos) << where << ": " << out.error();
            if (c.target == Target::New) {
                EXPECT_TRUE(folderEntries(dir.path()).empty()) << where;
                continue;
            }
            EXPECT_EQ(folderEntries(dir.path()), before) << where << ": a temporary file was left";
            // The content is compared only where the save goes through a replacement; a
            // hard-linked target is written over directly, and for it just the folder listing is
            // compared.
            if (c.target == Target::Existing) {
                EXPECT_EQ(test::readFile(path), "old content\n") << where;
            }
        }
    }
    OutputFile::preferNamedTemporaries(false);
}

// The first save's rewrite pauses after its first chunk, and the second save runs to its end
// in that pause: without a lock the file would hold the second save's start and the first
// one's rest.
OutputFile* g_second = nullptr;
int g_inPlaceWrites = 0;
// Starts as true so that the test fails if the hook never runs the second save: only a commit that
// was really refused sets it to false.
bool g_secondCommitted = true;

ssize_t writeLettingASecondSaveIn(int fd, const void* data, std::size_t size, off_t offset) {
    // A negative offset is left out of the count, so only writes at a given position in the file
    // advance it. At the second of these the first save's first chunk is already written and its
    // next one is still held back here.
    if (offset >= 0 && g_second != nullptr && ++g_inPlaceWrites == 2) {
        OutputFile* second = g_second;
        // Cleared before the commit below, because that commit may write through this same
        // function and must not start another save from inside itself.
        g_second = nullptr;
        second->text() = std::string(3 << 20, 'b');
        g_secondCommitted = second->commit();
    }
    // The held-back write is then carried out with its own arguments, so the first save continues
    // as if nothing had happened.
    return OutputFile::defaultSystemCalls().write(fd, data, size, offset);
}

TEST(OutputFileFaults, TwoInPlaceSavesAtOnceGiveOneWholeFileAndARefusal) {
    ScratchDir dir;
    const std::string path = dir.file("mesh.off");
    test::writeFile(path, "old content\n");
    // The second name makes both saves rewrite the file in place; with a single name they would
    // replace it instead.
    ASSERT_EQ(link(path.c_str(), dir.file("other-name.off").c_str()), 0);
    OutputFile first;
    OutputFile second;
    // Both are opened before either commits, so the clash must be detected during the commit and
    // not at open.
    ASSERT_TRUE(first.open(path)) << first.error();
    ASSERT_TRUE(second.open(path)) << second.error();
    const std::string content(3 << 20, 'a');
    first.text() = content;
    bool firstCommitted = false;
    {
        auto calls = OutputFile::defaultSystemCalls();
        calls.write = writeLettingASecondSaveIn;
        const FaultyCalls pause(calls);
        g_second = &second;
        // The second save runs to its end inside this call, on the same thread, which makes the
        // overlap the same in every run.
        firstCommitted = first.commit();
    }
    EXPECT_TRUE(firstCommitted) << first.error();
    EXPECT_FALSE(g_secondCommitted);
    EXPECT_NE(second.error().find("another save is writing it"), std::string::npos) << second.error();
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two strings
    // of 3 MiB. The check of the other name shows that the link still leads to the same content.
    EXPECT_TRUE(test::readFile(path) == content) << "the file mixes both saves";
    EXPECT_TRUE(test::readFile(dir.file("other-name.off")) == content);
}

}  // namespace
}  // namespace tessary
