/*
 * Generates torus meshes as flat corner lists, hands them to the mesh builder or writes them as
 * OFF text, reads and resets the process's memory figures, and starts this same program again to
 * collect one number from it. The mesh functions share one layout: corners of successive faces lie
 * back to back in the indices, so readers add up the counts to find where the next face starts.
 */
#include "bench_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "mesh/mesh_builder.h"
#include "support/process_memory.h"

namespace tessary::bench {

IndexedMesh makeTorus(long long faces, bool triangles) {
    const long long quads = triangles ? faces / 2 : faces;
    // The grid gets about three times as many steps around the ring as around the tube. For 100000
    // triangles, 50000 quads give v = 129 and u = 387, so 99846 faces come out. The minimum of 3
    // keeps the two neighbours of a vertex distinct after wrapping.
    const int v = std::max(3, static_cast<int>(std::sqrt(static_cast<double>(quads) / 3.0)));
    const int u = std::max(3, static_cast<int>(quads / v));
    IndexedMesh m;
    m.coords.reserve(static_cast<std::size_t>(u) * v * 3);
    const double R = 3.0;
    const double r = 1.0;
    for (int i = 0; i < u; ++i) {
        const double a = 2.0 * M_PI * i / u;
        for (int j = 0; j < v; ++j) {
            const double b = 2.0 * M_PI * j / v;
            m.coords.push_back(static_cast<float>((R + r * std::cos(b)) * std::cos(a)));
            m.coords.push_back(static_cast<float>((R + r * std::cos(b)) * std::sin(a)));
            m.coords.push_back(static_cast<float>(r * std::sin(b)));
        }
    }
    // The remainders join the last row and column to the first, so no boundary is left: with u =
    // 387, at(387, j) is at(0, j).
    auto at = [u, v](int i, int j) { return ((i % u) * v) + (j % v); };
    for (int i = 0; i < u; ++i) {
        for (int j = 0; j < v; ++j) {
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (triangles) {
                m.counts.push_back(3);
                m.indices.insert(m.indices.end(), {a, b, c});
                m.counts.push_back(3);
                m.indices.insert(m.indices.end(), {a, c, d});
            } else {
                m.counts.push_back(4);
                m.indices.insert(m.indices.end(), {a, b, c, d});
            }
        }
    }
    return m;
}

void buildFrom(const IndexedMesh& m, Mesh& mesh) {
    std::vector<const int*> faces;
    faces.reserve(m.counts.size());
    std::size_t at = 0;
    for (int n : m.counts) {
        faces.push_back(m.indices.data() + at);
        at += static_cast<std::size_t>(n);
    }
    MeshFlags flags = MeshFlags::None;
    buildMeshFromPolygons(m.vertexCount(), m.coords.data(), m.faceCount(), m.counts.data(), faces.data(), 3, mesh,
                          flags);
    mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
}

void writeOff(const IndexedMesh& m, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        return;
    }
    std::fprintf(f, "OFF\n%d %d 0\n", m.vertexCount(), m.faceCount());
    for (std::size_t i = 0; i < m.coords.size(); i += 3) {
        // Nine significant digits bring a 32-bit float back exactly when the text is read.
        std::fprintf(f, "%.9g %.9g %.9g\n", m.coords[i], m.coords[i + 1], m.coords[i + 2]);
    }
    std::size_t at = 0;
    for (int n : m.counts) {
        std::fprintf(f, "%d", n);
        for (int k = 0; k < n; ++k) {
            std::fprintf(f, " %d", m.indices[at++]);
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
}

double peakMemoryMiB() {
    return static_cast<double>(peakResidentKiB()) / 1024.0;
}
double currentMemoryMiB() {
    return static_cast<double>(residentKiB()) / 1024.0;
}

void resetPeakMemory() {
    // The peak drops to what is resident now, not to zero, so memory still held counts in the next
    // peak.
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

std::uint64_t numberPrintedByFreshSelf(const std::string& option, const std::string& argument) {
    int out[2];
    if (pipe(out) != 0) {
        return 0;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const char* args[] = {"/proc/self/exe", option.c_str(), argument.c_str(), nullptr};
        execv(args[0], const_cast<char* const*>(args));
        _exit(127);
    }
    // Reading reaches the end of the pipe only once all write ends are closed; with this one open,
    // a child that prints nothing would block the parent forever.
    close(out[1]);
    unsigned long long number = 0;
    FILE* printed = fdopen(out[0], "r");
    if (printed == nullptr || std::fscanf(printed, "%llu", &number) != 1) {
        number = 0;
    }
    if (printed != nullptr) {
        std::fclose(printed);
    } else {
        close(out[0]);
    }
    // After a failed fork child is -1, and waitpid(-1) would wait for some unrelated child.
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    return number;
}

}  // namespace tessary::bench
