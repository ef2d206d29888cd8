// Reading and writing OFF files of closed triangle meshes from 10k to 4M faces: seconds to
// read and build, the text rate, seconds to write, peak memory and memory per face.
// Usage: mesh_io_bench [MAX_FACES] [FOLDER]   (default 4000000, the system's temporary folder)
#include <sys/stat.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "io/off_reader.h"
#include "io/off_writer.h"

using namespace tessary;
using namespace tessary::bench;

int main(int argc, char** argv) {
    const long long maxFaces = argc > 1 ? std::atoll(argv[1]) : 4000000;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 2 ? argv[2] : (tmp != nullptr ? tmp : "/tmp");
    const std::string in = folder + "/tessary-io-bench-" + std::to_string(getpid()) + ".off";
    const std::string out = in + ".out.off";

    std::printf("%10s %10s %10s %9s %9s %9s %11s\n", "faces", "file MB", "read s", "MB/s", "write s", "peak MiB",
                "bytes/face");
    // Sizes rise, so the first one above the limit ends the loop: a limit of 500000 measures 10000
    // and 100000 only.
    for (long long faces : {10000LL, 100000LL, 1000000LL, 4000000LL}) {
        if (faces > maxFaces) {
            break;
        }
        {
            // The inner block frees the generated torus before the memory baseline is taken;
            // otherwise its arrays would count in the peak of the read.
            const IndexedMesh generated = makeTorus(faces, true);
            writeOff(generated, in);
        }
        struct stat st {};
        stat(in.c_str(), &st);
        const double mb = static_cast<double>(st.st_size) / 1e6;

        resetPeakMemory();
        // The peak column is the resident size of the whole process, this baseline included, while
        // bytes per face counts only the growth beyond it.
        const double before = currentMemoryMiB();
        Mesh mesh;
        MeshFlags flags{};
        MeshReadError error;
        Stopwatch read;
        if (!readOffMesh(in, OffPlain, mesh, flags, &error)) {
            std::fprintf(stderr, "read failed: %s\n", error.message.c_str());
            return 1;
        }
        // The derived geometry is part of the read time, as is the building of the mesh inside
        // readOffMesh.
        mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
        const double readSeconds = read.seconds();
        // Both memory figures are taken before the write starts, so nothing the writer allocates
        // enters them.
        const double peak = peakMemoryMiB();
        const double held = currentMemoryMiB() - before;

        Stopwatch write;
        if (!writeOff(out, mesh, false)) {
            std::fprintf(stderr, "write failed\n");
            return 1;
        }
        const double writeSeconds = write.seconds();
        // The rate uses megabytes of 1000000 bytes, the memory columns MiB of 1048576: a 30 MB
        // file read in 0.5 s gives 60 MB/s.
        std::printf("%10d %10.1f %10.3f %9.1f %9.3f %9.1f %11.0f\n", mesh.faceCount(), mb, readSeconds,
                    mb / readSeconds, writeSeconds, peak, held * 1048576.0 / mesh.faceCount());
        std::remove(in.c_str());
        std::remove(out.c_str());
    }
    return 0;
}
