// Tessary beside OpenMesh, CGAL and meshoptimizer on the same OFF files, in one run: each
// library opens the file with its own reader and runs its own operation, in a child process
// of its own; the table gives median times, the ratio Tessary / peer (below 1: Tessary is
// faster), and the resident memory right after the open. Tessary has two columns, the
// document (which runs on the mesh) and the mesh's own reader and commands;
// the ratios are the mesh's wherever it has the operation. With --cli, a third column times
// whole tessary-cli processes (open, the step, exit and freeing included), and its memory is
// the process's peak resident size; the ratios are then that column's.
//
// --ours leaves the peers out, for timing a change to Tessary beside an earlier table;
// --open times the open alone (and its memory), leaving out the other operations.
//
// Usage: peer_bench [--runs N] [--cli PATH] [--ours] [--open] FILE.off ...   (make_closed_mesh writes test meshes)
// Only the peers found at configure time take part.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "document/tessary_doc.h"
#include "io/mesh_reader.h"
#include "peer_operations.h"
#include "subdivision/subdivider.h"
#include "tools/decimator.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

bool runTessaryDocument(PeerOperation op, const std::string& path, PeerResult& result) {
    Stopwatch clock;
    CTessaryDoc doc;
    if (!doc.OnOpenDocument(path)) {
        return false;
    }
    result.openMiB = currentMemoryMiB();
    bool ok = true;
    switch (op) {
        case PeerOperation::Open:
            break;
        case PeerOperation::Loop:
            ok = doc.subdivide(SubdivisionScheme::Loop);
            break;
        case PeerOperation::CatmullClark:
            ok = doc.subdivide(SubdivisionScheme::CatmullClark);
            break;
        case PeerOperation::DooSabin:
            ok = doc.subdivide(SubdivisionScheme::DooSabin);
            break;
        case PeerOperation::DecimateTenth:
            ok = doc.decimate(doc.m_model.mesh.faceCount() / 10);
            break;
    }
    result.seconds = clock.seconds();
    result.faces = doc.m_model.mesh.faceCount();
    return ok;
}

// The same operations on the mesh, as the document will run them once it holds one:
// the file read on all cores, the derived geometry, then the command.
bool runTessaryBare(PeerOperation op, const std::string& path, PeerResult& result) {
    Stopwatch clock;
    Mesh mesh;
    MeshFlags flags = MeshFlags::None;
    MeshFileKind kind;
    if (!readMeshFile(path, mesh, flags, kind)) {
        return false;
    }
    mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
    result.openMiB = currentMemoryMiB();
    auto subdivide = [&](SubdivisionScheme scheme) {
        return Subdivider::supports(scheme) && Subdivider().subdivide(mesh, scheme);
    };
    bool ok = true;
    switch (op) {
        case PeerOperation::Open:
            break;
        case PeerOperation::Loop:
            ok = subdivide(SubdivisionScheme::Loop);
            break;
        case PeerOperation::CatmullClark:
            ok = subdivide(SubdivisionScheme::CatmullClark);
            break;
        case PeerOperation::DooSabin:
            ok = subdivide(SubdivisionScheme::DooSabin);
            break;
        case PeerOperation::DecimateTenth:
            Decimator(mesh).run(mesh.faceCount() / 10);
            break;
    }
    result.seconds = clock.seconds();
    result.faces = mesh.faceCount();
    return ok;
}

// The command-line program to time, when given.
std::string g_cliPath;
// Tessary's columns alone.
bool g_oursOnly = false;
bool g_openOnly = false;

// The face count on an OFF file's counts line, for the decimation's target.
long long offFaceCount(const std::string& path) {
    std::ifstream in(path);
    std::string keyword;
    long long vertices = 0;
    long long faces = 0;
    in >> keyword >> vertices >> faces;
    return faces;
}

// One tessary-cli process from exec to exit, its output thrown away.
bool runTessaryCli(PeerOperation op, const std::string& path, PeerResult& result) {
    if (g_cliPath.empty()) {
        return false;
    }
    std::vector<std::string> args = {g_cliPath, path};
    switch (op) {
        case PeerOperation::Open:
            args.emplace_back("--info");
            break;
        case PeerOperation::Loop:
            args.insert(args.end(), {"--subdivide", "loop"});
            break;
        case PeerOperation::CatmullClark:
            args.insert(args.end(), {"--subdivide", "catmull-clark"});
            break;
        case PeerOperation::DooSabin:
            args.insert(args.end(), {"--subdivide", "doo-sabin"});
            break;
        case PeerOperation::DecimateTenth:
            args.insert(args.end(), {"--decimate", std::to_string(offFaceCount(path) / 10)});
            break;
    }
    args.emplace_back("--info");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Stopwatch clock;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        std::FILE* sink = std::freopen("/dev/null", "w", stdout);
        (void)sink;
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    result.seconds = clock.seconds();
    result.openMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // Its output is not read: the other columns give the faces.
    result.faces = 0;
    return true;
}

struct Library {
    const char* name;
    PeerRunner run;
};

// The first kOurColumns are Tessary's.
constexpr std::size_t kOurColumns = 3;
const Library kLibraries[] = {
    {"Tessary", runTessaryDocument},
    {"Tessary bare", runTessaryBare},
    {"tessary-cli", runTessaryCli},
#ifdef TESSARY_PEER_OPENMESH
    {"OpenMesh", runOpenMesh},
#endif
#ifdef TESSARY_PEER_CGAL
    {"CGAL", runCgal},
#endif
#ifdef TESSARY_PEER_MESHOPTIMIZER
    {"meshoptimizer", runMeshoptimizer},
#endif
};

struct Operation {
    PeerOperation op;
    const char* name;
};

const Operation kOperations[] = {
    {PeerOperation::Open, "open"},
    {PeerOperation::Loop, "open + one Loop step"},
    {PeerOperation::CatmullClark, "open + one Catmull-Clark step"},
    {PeerOperation::DooSabin, "open + one Doo-Sabin step"},
    {PeerOperation::DecimateTenth, "open + decimate to 10%"},
};

// One run in a child process; false when the library has no such operation or failed.
bool runIsolated(const Library& library, PeerOperation op, const std::string& path, PeerResult& result) {
    int channel[2];
    if (pipe(channel) != 0) {
        return false;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        PeerResult r;
        const bool ok = library.run(op, path, r);
        const char flag = ok ? 1 : 0;
        if (write(channel[1], &flag, 1) != 1 || write(channel[1], &r, sizeof r) != sizeof r) {
            _exit(2);
        }
        _exit(0);
    }
    close(channel[1]);
    char flag = 0;
    const bool got = read(channel[0], &flag, 1) == 1 && read(channel[0], &result, sizeof result) == sizeof result;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && flag == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Cell {
    bool ran = false;
    double seconds = 0.0;
    double openMiB = 0.0;
    long long faces = 0;
};

Cell measure(const Library& library, PeerOperation op, const std::string& path, int runs) {
    std::vector<double> times;
    Cell cell;
    if (g_oursOnly && &library >= kLibraries + kOurColumns) {
        return cell;
    }
    for (int i = 0; i < runs; ++i) {
        PeerResult r;
        if (!runIsolated(library, op, path, r)) {
            return Cell();
        }
        times.push_back(r.seconds);
        cell.openMiB = r.openMiB;
        cell.faces = r.faces;
    }
    std::sort(times.begin(), times.end());
    cell.ran = true;
    cell.seconds = times[times.size() / 2];
    return cell;
}

void benchFile(const std::string& path, int runs) {
    std::printf("\n%s (median of %d runs; ratio = Tessary / peer)\n\n| operation |", path.c_str(), runs);
    for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
        std::printf(" %s |%s", kLibraries[i].name, i < kOurColumns ? "" : " ratio |");
    }
    std::printf("\n|---|");
    for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
        std::printf("---|%s", i < kOurColumns ? "" : "---|");
    }
    std::printf("\n");
    std::vector<double> openMiB(std::size(kLibraries), 0.0);
    long long inputFaces = 0;
    for (const Operation& o : kOperations) {
        if (g_openOnly && o.op != PeerOperation::Open) {
            continue;
        }
        std::printf("| %s |", o.name);
        double ours = 0.0;
        for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
            const Cell c = measure(kLibraries[i], o.op, path, runs);
            if (i < kOurColumns && c.ran && (i == 1 || i == 2 || ours == 0.0)) {
                ours = c.seconds;  // the process's, else the mesh's, when it ran
            }
            if (o.op == PeerOperation::Open && c.ran) {
                openMiB[i] = c.openMiB;
                if (i == 0) {
                    inputFaces = c.faces;
                }
            }
            if (!c.ran) {
                std::printf(i < kOurColumns ? " — |" : " — | — |");
            } else if (i < kOurColumns) {
                if (c.faces > 0) {
                    std::printf(" %.3f s (%lld faces) |", c.seconds, c.faces);
                } else {
                    std::printf(" %.3f s |", c.seconds);
                }
            } else {
                std::printf(" %.3f s (%lld faces) | %.2f |", c.seconds, c.faces, ours > 0.0 ? ours / c.seconds : 0.0);
            }
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    std::printf("| memory after open |");
    for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
        const double perFace = inputFaces > 0 ? openMiB[i] * 1048576.0 / static_cast<double>(inputFaces) : 0.0;
        std::printf(" %.0f MiB (%.0f B/face) |", openMiB[i], perFace);
        if (i >= kOurColumns) {
            double ourMiB = openMiB[0];
            for (std::size_t k = 1; k < kOurColumns; ++k) {
                ourMiB = openMiB[k] > 0.0 ? openMiB[k] : ourMiB;
            }
            std::printf(" %.2f |", openMiB[i] > 0.0 ? ourMiB / openMiB[i] : 0.0);
        }
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--cli") == 0 && i + 1 < argc) {
            g_cliPath = argv[++i];
        } else if (std::strcmp(argv[i], "--ours") == 0) {
            g_oursOnly = true;
        } else if (std::strcmp(argv[i], "--open") == 0) {
            g_openOnly = true;
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: peer_bench [--runs N] [--cli PATH] [--ours] [--open] FILE.off ...\n");
        return 1;
    }
    for (const std::string& f : files) {
        benchFile(f, runs);
    }
    return 0;
}
