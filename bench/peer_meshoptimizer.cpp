// meshoptimizer for the peer benchmark. It reads no files, so its "open" is a bare parse of
// the OFF numbers into flat arrays (no checks, triangles only): the floor any reader stands
// on. Decimation is its simplifier, given no error bound, so that it aims at the count.
#include <meshoptimizer.h>

#include <cfloat>
#include <charconv>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "peer_operations.h"

namespace tessary::bench {

namespace {

struct FlatMesh {
    // Three floats per vertex, so vertex i starts at positions[3 * i].
    std::vector<float> positions;
    // Corners of consecutive faces with no face sizes kept, so size() / 3 is the triangle count
    // only when each face has three corners.
    std::vector<unsigned> indices;
};

// Appends to `text` in blocks of up to 64 KiB. An empty file still returns true, which is why
// parseOff checks the size as well.
bool readFile(const std::string& path, std::vector<char>& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.insert(text.end(), buffer, buffer + got);
    }
    std::fclose(f);
    return true;
}

const char* skipSpace(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
        ++p;
    }
    return p;
}

// from_chars skips no leading whitespace, so skipSpace goes first. The returned position lets
// calls be chained; where no number is found, `value` keeps what the caller put there.
template <typename T>
const char* number(const char* p, const char* end, T& value) {
    p = skipSpace(p, end);
    return std::from_chars(p, end, value).ptr;
}

bool parseOff(const std::string& path, FlatMesh& mesh) {
    std::vector<char> text;
    if (!readFile(path, text) || text.size() < 3) {
        return false;
    }
    const char* p = text.data() + 3;  // "OFF"
    const char* end = text.data() + text.size();
    long long vertices = 0;
    long long faces = 0;
    long long edges = 0;
    // The innermost call runs first, so the order read is vertices, faces, edges. "8 12 18" gives
    // 24 floats and room for 36 indices; the edge count is read only to get past it.
    p = number(number(number(p, end, vertices), end, faces), end, edges);
    mesh.positions.resize(static_cast<std::size_t>(vertices) * 3);
    for (float& c : mesh.positions) {
        p = number(p, end, c);
    }
    mesh.indices.reserve(static_cast<std::size_t>(faces) * 3);
    for (long long f = 0; f < faces; ++f) {
        // The leading corner count drives the loop and is not stored: "3 0 1 2" appends 0, 1, 2.
        unsigned n = 0;
        p = number(p, end, n);
        for (unsigned k = 0; k < n; ++k) {
            unsigned index = 0;
            p = number(p, end, index);
            mesh.indices.push_back(index);
        }
    }
    return true;
}

}  // namespace

bool runMeshoptimizer(PeerOperation op, const std::string& path, PeerResult& result) {
    if (op != PeerOperation::Open && op != PeerOperation::DecimateTenth) {
        return false;
    }
    Stopwatch clock;
    FlatMesh mesh;
    if (!parseOff(path, mesh)) {
        return false;
    }
    result.openMiB = currentMemoryMiB();
    result.faces = static_cast<long long>(mesh.indices.size() / 3);
    if (op == PeerOperation::DecimateTenth) {
        // The simplifier may need room for as many indices as it was given, whatever the target.
        std::vector<unsigned> out(mesh.indices.size());
        // Rounds down to whole triangles before going back to indices: 3015 indices are 1005
        // triangles, so the target is 100 triangles, or 300 indices. Dividing 3015 by 10 directly
        // would give 301, which is not a multiple of three.
        const std::size_t target = (mesh.indices.size() / 3 / 10) * 3;
        const std::size_t kept =
            meshopt_simplify(out.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.data(),
                             mesh.positions.size() / 3, sizeof(float) * 3, target, FLT_MAX, 0, nullptr);
        // `kept` counts indices, and replaces the input's face count set above.
        result.faces = static_cast<long long>(kept / 3);
    }
    result.seconds = clock.seconds();
    return true;
}

}  // namespace tessary::bench
