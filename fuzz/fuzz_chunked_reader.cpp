// Fuzz target of the mesh's reader: any bytes (OFF, or any format when
// TESSARY_FUZZ_ANY_FORMAT is set), with the parallel OFF parse cut into chunks of a size the
// last byte picks. What it accepts must keep every invariant; the same bytes read as one
// chunk must give the same answer: the same refusal and line, or the same records, links,
// positions and flags.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/mesh_reader.h"
#include "io/off_reader.h"
#include "mesh/mesh_validation.h"

namespace {

using namespace tessary;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// Per half-edge newest first: twin, next, face, origin as list positions; then positions.
std::vector<double> signature(const Mesh& mesh) {
    auto pos = [](auto id, int count) { return id.valid() ? static_cast<double>(count - 1) - id.index() : -1.0; };
    const int halfEdges = mesh.halfEdgeCount();
    const int faces = mesh.faceCount();
    const int vertices = mesh.vertexCount();
    std::vector<double> out;
    for (HalfEdgeId h : mesh.halfEdges()) {
        const FaceId f = mesh.face(h);
        out.insert(out.end(), {pos(mesh.twin(h), halfEdges), pos(mesh.next(h), halfEdges),
                               Mesh::isOutside(f) ? -2.0 : pos(f, faces), pos(mesh.origin(h), vertices)});
    }
    for (VertexId v : mesh.vertices()) {
        const Vector3& p = mesh.position(v);
        out.insert(out.end(), {pos(mesh.halfEdge(v), halfEdges), p.x, p.y, p.z});
    }
    for (FaceId f : mesh.faces())
        out.push_back(pos(mesh.halfEdge(f), halfEdges));
    return out;
}

struct Read {
    bool ok = false;
    Mesh mesh;
    MeshFlags flags{};
    MeshReadError error;
};

void read(const char* data, std::size_t size, std::size_t chunkBytes, Read& r) {
    setOffChunkBytes(chunkBytes);
#ifdef TESSARY_FUZZ_ANY_FORMAT
    MeshFileKind kind;
    r.ok = readMeshData(data, size, "input", r.mesh, r.flags, kind, &r.error);
#else
    OffFormat format = OffPlain;
    r.ok = readOffData(data, size, r.mesh, r.flags, format, &r.error);
#endif
    setOffChunkBytes(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const char* data = reinterpret_cast<const char*>(bytes);
    Read chunked;
    read(data, size, size > 0 ? 1 + bytes[size - 1] % 61 : 0, chunked);
    Read whole;
    read(data, size, std::size_t{1} << 40, whole);
    if (chunked.ok != whole.ok) {
        fault("the chunked read and the one-chunk read disagree: " + chunked.error.message + " / " +
              whole.error.message);
    }
    if (!chunked.ok) {
        if (chunked.error.message != whole.error.message || chunked.error.line != whole.error.line) {
            fault("different refusals: " + chunked.error.message + " / " + whole.error.message);
        }
        return 0;
    }
    if (toBits(chunked.flags) != toBits(whole.flags) || signature(chunked.mesh) != signature(whole.mesh)) {
        fault("the chunked read and the one-chunk read made different meshes");
    }
    const MeshCheck level =
        hasFlag(chunked.flags, MeshFlags::BadBoundary) ? MeshCheck::Structural : MeshCheck::Consistent;
    const std::string problem = checkMeshInvariants(chunked.mesh, level);
    if (!problem.empty()) {
        fault("invariant broken after reading: " + problem);
    }
    return 0;
}
