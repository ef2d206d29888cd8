// tessary-cli's progress lines and its stop on SIGINT and SIGTERM.
//
// A run is stopped at a known point without any timing: its standard error is a pipe that the
// test fills beforehand, leaving room for exactly the bytes the program writes up to a chosen
// progress update (taken from an identical run that was not held). The program then waits in
// that write, inside the step, until the test has sent the signal and drains the pipe.
#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process_runner.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

struct CliRun {
    int exitCode = -1;
    std::string err;
};

// Runs tessary-cli in `dir` (so that paths and progress lines stay short) with standard
// error on a pipe. With `room` set, the pipe is first filled but for `room` bytes, `signal`
// is sent once the program has written them, and the pipe is drained only then.
CliRun runInDir(const std::string& dir, const std::vector<std::string>& args, std::optional<std::size_t> room = {},
                int signal = 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    std::size_t filler = 0;
    if (room) {
        // The filler leaves the room in the pipe's last page, where the program's small
        // writes are added until the next one does not fit; then it waits.
        const int capacity = fcntl(fds[1], F_GETPIPE_SZ);
        constexpr std::size_t kPage = 4096;
        if (capacity <= 0 || *room >= kPage) {
            ADD_FAILURE() << "no room for " << *room << " bytes in the pipe's last page";
            return {};
        }
        filler = static_cast<std::size_t>(capacity) - *room;
        const std::string bytes(filler, '#');
        if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            return {};
        }
    }
    std::vector<std::string> argv = {TESSARY_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // Watched before the program starts, so that no write goes unseen.
    const int notify = room ? inotify_init1(IN_CLOEXEC) : -1;
    const int watch =
        notify >= 0 ? inotify_add_watch(notify, ("/proc/self/fd/" + std::to_string(fds[0])).c_str(), IN_MODIFY) : -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(120);
        }
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(fds[1], 2);
        std::vector<char*> cargs;
        for (std::string& a : argv) {
            cargs.push_back(a.data());
        }
        cargs.push_back(nullptr);
        execv(cargs[0], cargs.data());
        _exit(121);
    }
    close(fds[1]);
    if (room) {
        // Waiting on the condition itself: every byte of room taken. Each write the program
        // makes to the pipe is an inotify event, so the test sleeps until one comes.
        int queued = 0;
        while (ioctl(fds[0], FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) < filler + *room) {
            char event[sizeof(inotify_event) + NAME_MAX + 1];
            if (watch < 0 || read(notify, event, sizeof event) <= 0) {
                ADD_FAILURE() << "no write events from the pipe";
                break;
            }
        }
        kill(pid, signal);
    }
    if (notify >= 0) {
        close(notify);
    }
    CliRun run;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        run.err.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    run.err.erase(0, filler);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Where the update after the first `updates` updates of the line of `label` begins.
std::size_t offsetOfUpdate(const std::string& err, const std::string& label, int updates) {
    std::size_t at = err.find('\r' + label + "  ");
    for (int i = 0; i < updates && at != std::string::npos; ++i) {
        at = err.find('\r', at + 1);
    }
    return at;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ProgressAndSignals : public ::testing::Test {
protected:
    void SetUp() override {
        // Small, so that every step's line stays within the bytes the test can hold.
        writeFile(dir_.file("in.off"), readFile(sharedMeshPath("gv-octa.off")));
    }
    ScratchDir dir_;
};

// One update of a progress line: "<label>  <percent>%", the label in lower-case letters,
// digits, dots, dashes and spaces.
bool parseUpdate(const std::string& segment, std::string& label, int& percent) {
    const std::size_t gap = segment.rfind("  ");
    if (gap == std::string::npos || gap == 0 || segment.size() < gap + 4 || segment.back() != '%') {
        return false;
    }
    label = segment.substr(0, gap);
    const std::string digits = segment.substr(gap + 2, segment.size() - gap - 3);
    const auto labelChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ' ';
    };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !std::all_of(label.begin(), label.end(), labelChar)) {
        return false;
    }
    percent = std::stoi(digits);
    return true;
}

// The held step's line ended, then the one line that says why the run stopped:
// "\r...\ntessary-cli: <what>: stopped by <signal>\n".
bool endsWithStopMessage(const std::string& tail, const std::string& signalName) {
    const std::size_t lineEnd = tail.find('\n');
    if (tail.empty() || tail.front() != '\r' || lineEnd == std::string::npos) {
        return false;
    }
    const std::string message = tail.substr(lineEnd + 1);
    const std::string prefix = "tessary-cli: ";
    const std::string suffix = ": stopped by " + signalName + "\n";
    return message.size() > prefix.size() + suffix.size() && message.starts_with(prefix) && message.ends_with(suffix) &&
           message.find('\n') == message.size() - 1;
}

TEST_F(ProgressAndSignals, EachStepHasOneLineUpdatedInPlaceAndEnded) {
    const CliRun run =
        runInDir(dir_.path(), {"in.off", "--progress", "--subdivide", "loop", "--info", "--save", "a.off"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> labels;
    std::size_t start = 0;
    while (start < run.err.size()) {
        const std::size_t end = run.err.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "a line is not ended";
        const std::string line = run.err.substr(start, end - start);
        start = end + 1;
        ASSERT_EQ(line.front(), '\r');
        std::string label;
        int last = -1;
        std::size_t at = 1;
        while (at <= line.size()) {
            const std::size_t next = std::min(line.find('\r', at), line.size());
            const std::string segment = line.substr(at, next - at);
            std::string segmentLabel;
            int percent = -1;
            ASSERT_TRUE(parseUpdate(segment, segmentLabel, percent)) << segment;
            if (label.empty()) {
                label = segmentLabel;
            }
            EXPECT_EQ(segmentLabel, label);
            EXPECT_GT(percent, last);
            last = percent;
            at = next + 1;
        }
        EXPECT_EQ(last, 100) << label;
        labels.push_back(label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"reading in.off", "loop subdivision", "saving a.off"}));
}

TEST_F(ProgressAndSignals, QuietOrAPipeShowsNoProgress) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"in.off", "--save", "a.off"},
                                               {"--progress", "in.off", "--quiet", "--save", "a.off"},
                                               {"--quiet", "in.off", "--save", "a.off"}}) {
        const CliRun run = runInDir(dir_.path(), args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
    }
    // "--save --quiet" names no file: the option is not taken for a path.
    EXPECT_EQ(runInDir(dir_.path(), {"in.off", "--save", "--quiet"}).exitCode, 1);
}

TEST_F(ProgressAndSignals, ASignalStopsTheRunAndKeepsEveryFileWhole) {
    const std::string existing = "the file that was there\n";
    const struct Case {
        const char* heldIn;  // the step whose line the run is held in
        std::vector<std::string> steps;
        std::vector<std::string> keptFiles;  // written by the steps before
    } cases[] = {
        {"reading in.off", {"--save", "a.off"}, {}},
        {"saving b.off", {"--save", "a.off", "--save", "b.off"}, {"a.off"}},
        {"loop subdivision", {"--export-ply", "a.ply", "--subdivide", "loop", "--save", "b.off"}, {"a.ply"}},
        {"exporting b.off", {"--flat", "--save", "a.off", "--export-obj", "b.off"}, {"a.off"}},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(c.heldIn) + (signal == SIGINT ? ", SIGINT" : ", SIGTERM"));
            for (const auto& name : {"a.off", "a.ply", "b.off"}) {
                std::filesystem::remove(dir_.file(name));
            }
            std::vector<std::string> args = {"in.off", "--progress"};
            args.insert(args.end(), c.steps.begin(), c.steps.end());
            // The run as it goes when nobody stops it: what the kept files hold, and where to hold it.
            const CliRun whole = runInDir(dir_.path(), args);
            ASSERT_EQ(whole.exitCode, 0) << whole.err;
            std::vector<std::string> keptBytes;
            for (const std::string& name : c.keptFiles) {
                keptBytes.push_back(readFile(dir_.file(name)));
            }
            const std::size_t room = offsetOfUpdate(whole.err, c.heldIn, 2);
            ASSERT_NE(room, std::string::npos) << whole.err;

            for (const auto& name : {"a.off", "a.ply", "b.off"}) {
                std::filesystem::remove(dir_.file(name));
            }
            writeFile(dir_.file("b.off"), existing);
            const CliRun held = runInDir(dir_.path(), args, room, signal);
            EXPECT_EQ(held.exitCode, 128 + signal) << held.err;
            EXPECT_EQ(held.err.substr(0, room), whole.err.substr(0, room));
            // The held step's line is ended, then one line says why the run stopped.
            const std::string tail = held.err.substr(held.err.rfind('\r'));
            EXPECT_TRUE(endsWithStopMessage(tail, signal == SIGINT ? "SIGINT" : "SIGTERM")) << tail;

            std::vector<std::string> expected = {"b.off", "in.off"};
            expected.insert(expected.end(), c.keptFiles.begin(), c.keptFiles.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(filesIn(dir_.path()), expected);
            EXPECT_EQ(readFile(dir_.file("b.off")), existing);
            for (std::size_t i = 0; i < c.keptFiles.size(); ++i) {
                EXPECT_EQ(readFile(dir_.file(c.keptFiles[i])), keptBytes[i]) << c.keptFiles[i];
            }
        }
    }
}

}  // namespace
}  // namespace tessary::test
