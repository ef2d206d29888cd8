// Reading a mesh file's bytes: copied into memory in 8 MiB chunks (what Tessary does) against
// a read-only mapping, each followed by one pass over every byte as the parser makes. The
// file is read once before timing, so both run on a warm page cache.
// Usage: input_file_bench [MEGABYTES] [FOLDER]   (default 400, the system's temporary folder)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "io/input_file.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

// Counts newlines, touching every page the way a parser would.
std::size_t countLines(const char* p, std::size_t n) {
    std::size_t lines = 0;
    for (const char* end = p + n; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p) {
        ++lines;
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 400;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 2 ? argv[2] : (tmp != nullptr ? tmp : "/tmp");
    const std::string path = folder + "/tessary-input-bench-" + std::to_string(getpid()) + ".off";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const std::string line = "0.123456 -1.23456 12.3456\n";
        std::string block;
        while (block.size() < (1u << 20)) {
            block += line;
        }
        for (long long i = 0; i < megabytes; ++i) {
            std::fwrite(block.data(), 1, block.size(), f);
        }
        std::fclose(f);
    }

    std::printf("%10s %12s %10s %10s\n", "method", "file MB", "seconds", "MB/s");
    for (int round = 0; round < 3; ++round) {
        Stopwatch copy;
        InputFile file;
        if (!file.read(path)) {
            std::fprintf(stderr, "read failed: %s\n", file.error().c_str());
            return 1;
        }
        const std::size_t a = countLines(file.data(), file.size());
        const double copySeconds = copy.seconds();
        const double mb = static_cast<double>(file.size()) / 1e6;

        Stopwatch map;
        const int fd = open(path.c_str(), O_RDONLY);
        struct stat st {};
        fstat(fd, &st);
        void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        const std::size_t b = countLines(static_cast<const char*>(p), static_cast<std::size_t>(st.st_size));
        munmap(p, static_cast<std::size_t>(st.st_size));
        close(fd);
        const double mapSeconds = map.seconds();
        if (a != b) {
            std::fprintf(stderr, "the two readings differ\n");
            return 1;
        }
        if (round > 0) {  // the first round warms the cache
            std::printf("%10s %12.1f %10.3f %10.0f\n", "chunks", mb, copySeconds, mb / copySeconds);
            std::printf("%10s %12.1f %10.3f %10.0f\n", "mmap", mb, mapSeconds, mb / mapSeconds);
        }
    }
    std::remove(path.c_str());
    return 0;
}
