// The child process of the readers that cannot be trusted with a file (child_reader.h): its
// limits, the reply it sends through the pipe, and the parent's wait for it.
#include "io/child_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "mesh/memory_budget.h"
#include "mesh/worker_pool.h"

namespace tessary {

namespace {

ChildReadTrials g_trials;

bool fail(MeshReadError* error, const std::string& message) {
    if (error != nullptr) {
        error->line = 0;
        error->message = message;
    }
    return false;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Arrays go through the pipe as their bytes.
static_assert(sizeof(Rgba) == 4 && std::is_trivially_copyable_v<Rgba>);

template <typename T>
bool writeArray(int fd, const std::vector<T>& v) {
    const std::uint64_t n = v.size();
    return writeAll(fd, &n, sizeof n) && writeAll(fd, v.data(), n * sizeof(T));
}

std::uint64_t mappedBytes() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) {
            pages = 0;
        }
        std::fclose(f);
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Never more than the memory left to the whole program, whatever the file's size.
struct MemoryLimits {
    std::uint64_t budget;   // for the file itself
    std::uint64_t ceiling;  // with every referenced file
};

MemoryLimits memoryLimits(std::size_t size, const ChildMemory& memory) {
    const std::uint64_t headroom = std::max<std::uint64_t>(memoryHeadroomBytes(), memory.baseBytes);
    if (g_trials.memoryBudgetBytes > 0) {
        return {g_trials.memoryBudgetBytes, g_trials.memoryBudgetBytes};
    }
    const std::uint64_t wanted = memory.baseBytes + static_cast<std::uint64_t>(size) * memory.bytesPerFileByte;
    return {std::min(wanted, headroom), headroom};
}

// A minute, and a second more for each megabyte: far beyond what an honest file takes.
double timeLimitSeconds(std::size_t size) {
    if (g_trials.timeLimitSeconds > 0) {
        return g_trials.timeLimitSeconds;
    }
    return 60.0 + static_cast<double>(size) / 1e6;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;  // the sanitizer reserves terabytes up front
#else
constexpr bool kLimitAddressSpace = true;
#endif

[[noreturn]] void runChild(int fd, pid_t parent, const ChildRead& read, const ChildReaderWords& words,
                           std::uint64_t bytesPerFileByte, MemoryLimits limits) {
    // Ends with the parent, whatever ends it; and the parent may already be gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(1);
    }
    // Ctrl+C reaches the whole process group: the parent decides, and ends the child itself.
    // A SIGTERM meant for the child alone ends it, whatever handler the parent had.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_DFL);
    const std::uint64_t inherited = mappedBytes();
    if (kLimitAddressSpace) {
        const rlimit r{static_cast<rlim_t>(inherited + limits.budget), static_cast<rlim_t>(inherited + limits.ceiling)};
        setrlimit(RLIMIT_AS, &r);
    }
    if (g_trials.stallReportFd >= 0) {
        const pid_t self = ::getpid();
        writeAll(g_trials.stallReportFd, &self, sizeof self);
        for (;;) {
            ::pause();
        }
    }
    // A referenced file raises the limit by what its bytes may need, up to the ceiling.
    const AdmitReference admit = [bytesPerFileByte](std::uint64_t bytes) {
        if (!kLimitAddressSpace || g_trials.memoryBudgetBytes > 0) {  // a budget given whole
            return true;
        }
        rlimit r{};
        getrlimit(RLIMIT_AS, &r);
        const std::uint64_t raise = bytes * bytesPerFileByte;
        if (r.rlim_cur == RLIM_INFINITY) {
            return true;
        }
        if (raise > r.rlim_max - r.rlim_cur) {
            return false;
        }
        r.rlim_cur += raise;
        return setrlimit(RLIMIT_AS, &r) == 0;
    };
    IndexedPolygons polygons;
    MeshReadError error;
    bool ok = false;
    try {
        ok = read(polygons, error, admit);
    } catch (const std::bad_alloc&) {
        error.message = std::string("the ") + words.thing + " needs more memory than Tessary allows an imported file";
    } catch (...) {
        error.message = std::string("the ") + words.reader + " failed on this file";
    }
    const std::uint8_t flag = ok ? 1 : 0;
    bool sent = writeAll(fd, &flag, 1);
    if (ok) {
        sent = sent && writeArray(fd, polygons.coords) && writeArray(fd, polygons.counts) &&
               writeArray(fd, polygons.indices) && writeArray(fd, polygons.vertexColors) &&
               writeArray(fd, polygons.faceColors);
    } else {
        const std::vector<char> text(error.message.begin(), error.message.end());
        sent = sent && writeArray(fd, text);
    }
    ::_exit(sent ? 0 : 1);
}

class Reply {
public:
    explicit Reply(std::string bytes) : bytes_(std::move(bytes)) {}
    template <typename T>
    bool array(std::vector<T>& v) {
        std::uint64_t n = 0;
        if (bytes_.size() - at_ < sizeof n) {
            return false;
        }
        std::memcpy(&n, bytes_.data() + at_, sizeof n);
        at_ += sizeof n;
        if (n > (bytes_.size() - at_) / sizeof(T)) {
            return false;
        }
        v.resize(n);
        if (n > 0) {  // an empty array (no colours) has no storage to copy into
            std::memcpy(v.data(), bytes_.data() + at_, n * sizeof(T));
        }
        at_ += n * sizeof(T);
        return true;
    }
    bool flag(std::uint8_t& f) {
        if (at_ >= bytes_.size()) {
            return false;
        }
        f = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// The arrays that came back must describe faces over the vertices they name.
bool consistent(const IndexedPolygons& p) {
    if (p.coords.size() % 3 != 0 || p.vertexCount() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    std::size_t corners = 0;
    for (const int n : p.counts) {
        if (n < 1) {
            return false;
        }
        corners += static_cast<std::size_t>(n);
    }
    if (corners != p.indices.size()) {
        return false;
    }
    for (const int i : p.indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= p.vertexCount()) {
            return false;
        }
    }
    for (const float c : p.coords) {
        if (!std::isfinite(c)) {
            return false;
        }
    }
    // Colours, when there are any, are one a vertex or one a face (every byte is a colour).
    return (p.vertexColors.empty() || p.vertexColors.size() == p.vertexCount()) &&
           (p.faceColors.empty() || p.faceColors.size() == p.faceCount());
}

// Ends the child at once and waits for it, so that none is left behind.
void endChild(pid_t pid) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

enum class Wait { Done, Cancelled, TimedOut };

// Reads the child's reply until it closes the pipe, looking at the cancel and the clock in
// between (a signal to the parent cuts the wait short, too).
Wait readReply(int fd, std::string& bytes, const Progress* progress, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buffer[1 << 16];
    for (;;) {
        if (progress != nullptr && progress->cancelRequested()) {
            return Wait::Cancelled;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return Wait::TimedOut;
        }
        const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        pollfd p{fd, POLLIN, 0};
        // The cancel flag has no descriptor to wait on: look at it every few hundredths.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(leftMs + 1, 20)));
        if (ready < 0 && errno != EINTR) {
            return Wait::Done;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return Wait::Done;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

void setChildReadTrials(const ChildReadTrials& trials) {
    g_trials = trials;
}

bool readInChild(const ChildRead& read, std::size_t size, const ChildReaderWords& words, const ChildMemory& memory,
                 IndexedPolygons& out, MeshReadError* error, const Progress* progress) {
    if (progress != nullptr) {
        progress->checkCancel();
    }
    const std::string reader = std::string("the ") + words.reader;
    const std::string damaged = std::string(": it is damaged or not a ") + words.thing + " it can read";
    const MemoryLimits limits = memoryLimits(size, memory);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return fail(error, "cannot start " + reader + ": " + std::strerror(errno));
    }
    const pid_t parent = ::getpid();
    WorkerPool::instance().settle();
    const pid_t pid = fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(error, "cannot start " + reader + ": " + std::strerror(errno));
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], parent, read, words, memory.bytesPerFileByte, limits);
    }
    ::close(fds[1]);
    std::string bytes;
    const double seconds = timeLimitSeconds(size);
    const Wait wait = readReply(fds[0], bytes, progress, seconds);
    ::close(fds[0]);
    if (wait != Wait::Done) {
        endChild(pid);
        if (wait == Wait::Cancelled) {
            throw OperationCancelled{};
        }
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.0f", seconds);
        return fail(error, reader + " took longer than " + std::string(limit) + " s on this file" + damaged);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (progress != nullptr) {
        progress->checkCancel();
    }
    if (WIFSIGNALED(status)) {
        return fail(error,
                    reader + " failed on this file (" + std::string(strsignal(WTERMSIG(status))) + ")" + damaged);
    }
    Reply reply(std::move(bytes));
    std::uint8_t ok = 0;
    if (!reply.flag(ok)) {
        return fail(error, reader + " failed on this file" + damaged);
    }
    if (ok == 0) {
        std::vector<char> text;
        reply.array(text);
        return fail(error, text.empty() ? std::string("the ") + words.thing + " cannot be read"
                                        : std::string(text.begin(), text.end()));
    }
    IndexedPolygons polygons;
    polygons.starts.clear();
    if (!reply.array(polygons.coords) || !reply.array(polygons.counts) || !reply.array(polygons.indices) ||
        !reply.array(polygons.vertexColors) || !reply.array(polygons.faceColors) || !consistent(polygons)) {
        return fail(error, reader + " sent back a broken mesh");
    }
    polygons.starts.reserve(polygons.counts.size() + 1);
    polygons.starts.push_back(0);
    for (const int n : polygons.counts) {
        polygons.starts.push_back(polygons.starts.back() + static_cast<std::size_t>(n));
    }
    out = std::move(polygons);
    return true;
}

}  // namespace tessary
