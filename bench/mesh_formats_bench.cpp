// Opening the same closed triangle mesh in each format Tessary reads: file size, seconds to
// read and build (best of five), and the ratio to OFF. STL includes welding the corners.
// Usage: mesh_formats_bench [FACES] [FOLDER]   (default 1000000, the system's temporary folder)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "io/mesh_reader.h"
#include "io/mesh_writers.h"
#include "io/off_writer.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

// Each run reads into a new Mesh, so none starts with the storage of the one before, and the mesh
// is destroyed after the watch has been read, outside the measured time. The face count handed
// back is that of the last run. A failed read ends the whole program.
double bestReadSeconds(const std::string& path, int& faces) {
    // Larger than any real time, so the first run always replaces it.
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        Mesh mesh;
        MeshFlags flags{};
        MeshFileKind kind;
        MeshReadError error;
        Stopwatch watch;
        if (!readMeshFile(path, mesh, flags, kind, &error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.message.c_str());
            std::exit(1);
        }
        mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
        const double s = watch.seconds();
        best = s < best ? s : best;
        faces = mesh.faceCount();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long long faces = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 2 ? argv[2] : (tmp != nullptr ? tmp : "/tmp");
    const std::string base = folder + "/tessary-formats-bench-" + std::to_string(getpid());

    Mesh mesh;
    // The temporary torus lives until buildFrom returns, which is as long as the face pointers
    // made there are needed; only the built mesh stays for the writers.
    buildFrom(makeTorus(faces, true), mesh);
    struct Format {
        const char* name;
        std::string path;
        bool (*write)(const std::string&, const Mesh&);
    };
    // OFF has to come first, because the first time measured becomes the base of the ratio column.
    // The lambdas capture nothing, so they convert to the plain function pointer, and they fill in
    // the extra arguments some writers take.
    const Format formats[] = {
        {"OFF", base + ".off", [](const std::string& p, const Mesh& m) { return writeOff(p, m, false); }},
        {"STL binary", base + ".stl", [](const std::string& p, const Mesh& m) { return writeStlBinary(p, m); }},
        {"STL ASCII", base + "-ascii.stl",
         [](const std::string& p, const Mesh& m) { return writeStlAscii(p, m, "b"); }},
        {"PLY ASCII", base + ".ply", [](const std::string& p, const Mesh& m) { return writePly(p, m); }},
        {"OBJ", base + ".obj", [](const std::string& p, const Mesh& m) { return writeObj(p, m); }},
    };
    std::printf("%-12s %10s %9s %9s %9s\n", "format", "faces", "file MB", "read s", "vs OFF");
    double offSeconds = 0;
    for (const Format& f : formats) {
        if (!f.write(f.path, mesh)) {
            std::fprintf(stderr, "cannot write %s\n", f.path.c_str());
            return 1;
        }
        struct stat st {};
        stat(f.path.c_str(), &st);
        int read = 0;
        const double s = bestReadSeconds(f.path, read);
        // Zero means no base yet. If OFF takes 0.5 s its own row shows 1.00, and a format taking
        // 0.75 s shows 1.50.
        if (offSeconds == 0) {
            offSeconds = s;
        }
        std::printf("%-12s %10d %9.1f %9.3f %9.2f\n", f.name, read, static_cast<double>(st.st_size) / 1e6, s,
                    s / offSeconds);
        // Removed before the next format is written, so the folder holds one of these files at a
        // time.
        std::remove(f.path.c_str());
    }
    return 0;
}
