// Decimation: generated closed triangle meshes decimated to a tenth, and optionally a file
// refined by one 9-Split step decimated to 10 faces (the flat regions of a CAD part grow fans
// of hundreds of edges), or, with --crawl, a file after two Loop steps and after one 9-Split
// step each decimated to 200 faces. The time per removed face sets any mesh beside the smooth
// torus. The time covers the decimation and
// the geometry refresh after it (the mesh is built first); the peak is the process's resident
// peak during that time. Each row runs in a child process of its own.
// With --heap-floor each row also records every call the run made to its queue and replays
// them alone on a fresh queue: the time the exact order costs by itself, which no work around
// the heap can go below (the recording takes 16 bytes per call, gigabytes on the crawl rows,
// and its time counts in the row's own).
// Usage: decimation_kernels_bench [--heap-floor] [--nine-split FILE.off] [--crawl FILE.off] [faces ...]
//        (faces 100000 1000000 4000000 by default)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "io/mesh_reader.h"
#include "mesh/mesh_builder.h"
#include "subdivision/subdivider.h"
#include "tools/decimator.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

struct Polygons {
    std::vector<float> coords;
    std::vector<int> counts;
    std::vector<int> indices;
    std::vector<const int*> starts;

    void index() {
        starts.clear();
        std::size_t at = 0;
        for (int n : counts) {
            starts.push_back(indices.data() + at);
            at += static_cast<std::size_t>(n);
        }
    }
};

Polygons fromTorus(long long faces) {
    IndexedMesh t = makeTorus(faces, true);
    Polygons p{std::move(t.coords), std::move(t.counts), std::move(t.indices), {}};
    p.index();
    return p;
}

// The corner lists a freshly read mesh was built from: its records are in input order.
Polygons fromMesh(const Mesh& mesh) {
    Polygons p;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(mesh.vertexCount()); ++i) {
        float f[3];
        mesh.position(VertexId(i)).toFloats(f);
        p.coords.insert(p.coords.end(), f, f + 3);
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(mesh.faceCount()); ++i) {
        int n = 0;
        for (HalfEdgeId h : mesh.faceLoop(FaceId(i))) {
            p.indices.push_back(static_cast<int>(mesh.origin(h).index()));
            ++n;
        }
        p.counts.push_back(n);
    }
    p.index();
    return p;
}

// A digest of what the run left (positions bit for bit, then each face's corners): two builds
// that decide alike print the same one.
std::uint64_t resultDigest(const Mesh& mesh) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    auto add = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ULL;
        }
    };
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(mesh.vertexCount()); ++i) {
        const Vector3& p = mesh.position(VertexId(i));
        add(&p.x, sizeof p.x);
        add(&p.y, sizeof p.y);
        add(&p.z, sizeof p.z);
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(mesh.faceCount()); ++i) {
        for (HalfEdgeId h : mesh.faceLoop(FaceId(i))) {
            const std::uint32_t corner = mesh.origin(h).index();
            add(&corner, sizeof corner);
        }
    }
    return hash;
}

// The time at which the run reached each phase's end (the bar's shares are fixed).
class PhaseClock final : public Progress {
public:
    ~PhaseClock() = default;
    std::vector<std::pair<double, double>> marks;  // (fraction, seconds)

protected:
    void onProgress(double fraction) override { marks.emplace_back(fraction, clock_.seconds()); }

private:
    Stopwatch clock_;
};

// Seconds spent in each phase, from the reports at the phases' ends.
std::string phaseTimes(const PhaseClock& p) {
    const double ends[] = {0.08, 0.2, 0.9, 0.94, 1.0};
    const char* names[] = {"quadrics", "candidates", "collapses", "compaction", "normals"};
    std::string out;
    double last = 0.0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        while (at < p.marks.size() && p.marks[at].first < ends[i] - 1e-9) {
            ++at;
        }
        const double t = at < p.marks.size() ? p.marks[at].second : last;
        char cell[64];
        std::snprintf(cell, sizeof cell, "%s%s %.3f", out.empty() ? "" : ", ", names[i], t - last);
        out += cell;
        last = t;
    }
    return out;
}

// Seconds the recorded calls take on a fresh queue, and a digest of what it removed and kept,
// which must be the same on every replay.
double replaySeconds(const QueueRecording& recording, std::uint64_t& digest) {
    CandidateQueue queue;
    queue.assign(recording.startKeys);
    digest = 14695981039346656037ULL;
    Stopwatch clock;
    for (const QueueRecording::Entry& e : recording.calls) {
        switch (e.call) {
            case QueueRecording::Call::SetKey:
                queue.setKey(e.item, e.key);
                break;
            case QueueRecording::Call::RemoveTop:
                digest = (digest ^ static_cast<std::uint64_t>(queue.top())) * 1099511628211ULL;
                queue.removeTop();
                break;
            case QueueRecording::Call::Repair:
                queue.repair();
                break;
            case QueueRecording::Call::Heapify:
                queue.heapify();
                break;
        }
    }
    return clock.seconds();
}

bool g_heapFloor = false;

// A generated mesh is made in the row's own process, so that no other row's input counts in
// its peak.
struct Case {
    const char* name;
    Polygons file;
    long long torusFaces = 0;              // or a generated torus of about this many faces
    std::vector<SubdivisionScheme> steps;  // run on the mesh before it is decimated
    double keep = 0.1;                     // of the faces after the steps; 0: down to `target` faces
    int target = 10;
};

void row(const Case& c) {
    Polygons in = c.torusFaces > 0 ? fromTorus(c.torusFaces) : c.file;
    in.index();  // a copy's corner pointers still point into the original
    const int vertexCount = static_cast<int>(in.coords.size() / 3);
    const int faceCount = static_cast<int>(in.counts.size());
    MeshFlags flags = MeshFlags::None;
    Mesh mesh;
    buildMeshFromPolygons(vertexCount, in.coords.data(), faceCount, in.counts.data(), in.starts.data(), 3, mesh, flags);
    mesh.updateGeometry(true);
    for (SubdivisionScheme scheme : c.steps) {
        Subdivider().subdivide(mesh, scheme);
    }
    const int start = mesh.faceCount();
    const int target = c.keep > 0.0 ? static_cast<int>(start * c.keep) : c.target;
    resetPeakMemory();
    Stopwatch clock;
    Decimator d(mesh);
    QueueRecording recording;
    if (g_heapFloor) {
        d.recordQueueInto(&recording);
    }
    PhaseClock phaseClock;
    d.run(target, phaseClock);
    std::string phases = phaseTimes(phaseClock);
    const double seconds = clock.seconds();
    if (g_heapFloor) {
        std::uint64_t digest = 0;
        const double alone = replaySeconds(recording, digest);
        char cell[160];
        std::snprintf(cell, sizeof cell, ", heap alone %.3f (%zu calls, removed %016llx)", alone,
                      recording.calls.size(), static_cast<unsigned long long>(digest));
        phases += cell;
    }
    const double perRemoved = seconds * 1e9 / std::max(1, start - mesh.faceCount());
    std::printf("| %-16s | %9d | %8d | %8d | %8.3f | %8.0f | %8.0f | %8d | %8lld |\n", c.name, start, target,
                mesh.faceCount(), seconds, perRemoved, peakMemoryMiB(), d.stats().largestFan,
                static_cast<long long>(d.stats().refusals));
    std::printf("|                  | (s) %s | digest %016llx |\n", phases.c_str(),
                static_cast<unsigned long long>(resultDigest(mesh)));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Case> cases;
    std::vector<long long> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--heap-floor") == 0) {
            g_heapFloor = true;
        } else if (std::strcmp(argv[i], "--nine-split") == 0 && i + 1 < argc) {
            Mesh mesh;
            MeshFlags flags;
            MeshFileKind kind;
            if (!readMeshFile(argv[++i], mesh, flags, kind)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            cases.push_back({"file + 9-Split", fromMesh(mesh), 0, {SubdivisionScheme::NineSplit}, 0.0, 10});
        } else if (std::strcmp(argv[i], "--crawl") == 0 && i + 1 < argc) {
            Mesh mesh;
            MeshFlags flags;
            MeshFileKind kind;
            if (!readMeshFile(argv[++i], mesh, flags, kind)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            const Polygons file = fromMesh(mesh);
            cases.push_back({"file + 2 Loop", file, 0, {SubdivisionScheme::Loop, SubdivisionScheme::Loop}, 0.0, 200});
            cases.push_back({"file + 9-Split", file, 0, {SubdivisionScheme::NineSplit}, 0.0, 200});
        } else {
            sizes.push_back(std::atoll(argv[i]));
        }
    }
    if (sizes.empty() && cases.empty()) {
        sizes = {100000, 1000000, 4000000};
    }
    for (long long faces : sizes) {
        cases.push_back({"torus", {}, faces, {}, 0.1, 0});
    }
    std::printf(
        "| mesh             |     faces |   target |   result | time s   | ns/face  | peak MiB | most fan | refused  "
        "|\n");
    std::printf(
        "|------------------|-----------|----------|----------|----------|----------|----------|----------|----------|"
        "\n");
    for (const Case& c : cases) {
        runIsolated([&] { row(c); });
    }
    return 0;
}
