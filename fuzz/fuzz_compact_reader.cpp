// Fuzz target of the compact mesh's reader beside the pointer mesh's: any bytes go to both
// (OFF, or any format when TESSARY_FUZZ_ANY_FORMAT is set), with the parallel OFF parse cut
// into chunks of a size the first byte picks. Both must accept or refuse alike, with the
// same reason and line, and what they accept must be the same records, links, positions and
// flags; both meshes must keep every invariant.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/compact_mesh_reader.h"
#include "io/compact_off_reader.h"
#include "io/mesh_reader.h"
#include "mesh/compact_mesh_validation.h"
#include "mesh/mesh_validation.h"

namespace {

using namespace tessary;

// Reads one input into a pointer mesh and into a compact mesh and aborts at the first
// disagreement. One mesh links by address and the other by index, so each signature overload
// flattens its mesh into a list of doubles where links are list positions, and two lists can then
// be compared directly. The entry point compares success first, then refusals, then flags and
// signatures, and checks invariants last. A mismatch ends in abort, which the fuzzer records as a
// crash, so no code after a call to fault runs.
[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// Per half-edge newest first: twin, next, face, origin as list positions; then positions.
std::vector<double> signature(const Mesh& mesh) {
    // Addresses differ from run to run, so each record is numbered by its place in its list, the
    // head being 0. One map serves vertices, faces and half-edges, since their addresses are
    // distinct.
    std::unordered_map<const void*, double> at;
    double n = 0;
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) at[v] = n++;
    n = 0;
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) at[f] = n++;
    n = 0;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) at[h] = n++;
    // The outside face is a member of the mesh, not an entry in the face list, so it needs its own
    // number; -2 cannot clash with a position or with -1 for null.
    at[&mesh.outside] = -2;
    // at.at throws for an address that is in none of the lists, so a stray link ends the run
    // instead of passing as a number.
    auto id = [&](const void* p) { return p == nullptr ? -1.0 : at.at(p); };
    std::vector<double> out;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        out.insert(out.end(), {id(h->twin), id(h->next), id(h->face), id(h->origin)});
    }
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        out.insert(out.end(), {id(v->halfEdge), v->position.x, v->position.y, v->position.z});
    }
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) out.push_back(id(f->halfEdge));
    return out;
}

std::vector<double> signature(const CompactMesh& mesh) {
    // Indices are turned round to match the pointer lists, which count from the newest record:
    // with 5 records, index 4 gives 0 and index 0 gives 4. An invalid id gives -1, like null in
    // the other overload.
    auto pos = [](auto id, int count) { return id.valid() ? static_cast<double>(count - 1) - id.index() : -1.0; };
    const int halfEdges = mesh.halfEdgeCount();
    const int faces = mesh.faceCount();
    const int vertices = mesh.vertexCount();
    std::vector<double> out;
    for (HalfEdgeId h : mesh.halfEdges()) {
        const FaceId f = mesh.face(h);
        // The outside face is tested before pos and gets the same -2 as in the pointer overload.
        // The order of values must stay the same in both overloads, or equal meshes would compare
        // as different.
        out.insert(out.end(), {pos(mesh.twin(h), halfEdges), pos(mesh.next(h), halfEdges),
                               CompactMesh::isOutside(f) ? -2.0 : pos(f, faces), pos(mesh.origin(h), vertices)});
    }
    for (VertexId v : mesh.vertices()) {
        const Vector3& p = mesh.position(v);
        out.insert(out.end(), {pos(mesh.halfEdge(v), halfEdges), p.x, p.y, p.z});
    }
    for (FaceId f : mesh.faces()) out.push_back(pos(mesh.halfEdge(f), halfEdges));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const char* data = reinterpret_cast<const char*>(bytes);
    // Gives a size from 1 to 61, taken from the last byte: 200 % 61 is 17, so 18. Empty input has
    // no last byte to read and passes 0.
    setCompactOffChunkBytes(size > 0 ? 1 + bytes[size - 1] % 61 : 0);
    Mesh mesh;
    CompactMesh compact;
    MeshFlags flags{};
    MeshFlags compactFlags{};
    MeshReadError error;
    MeshReadError compactError;
#ifdef TESSARY_FUZZ_ANY_FORMAT
    MeshFileKind kind;
    MeshFileKind compactKind;
    const bool ok = readMeshData(data, size, "input", mesh, flags, kind, &error);
    const bool compactOk = readCompactMeshData(data, size, "input", compact, compactFlags, compactKind, &compactError);
#else
    OffFormat format = OffPlain;
    OffFormat compactFormat = OffPlain;
    const bool ok = readOffData(data, size, mesh, flags, format, &error);
    const bool compactOk = readCompactOffData(data, size, compact, compactFlags, compactFormat, &compactError);
#endif
    // The chunk size is set outside the reader's arguments, so it is put back to 0 before any of
    // the returns below.
    setCompactOffChunkBytes(0);
    if (ok != compactOk) {
        fault("one kernel read what the other refused: " + error.message + " / " + compactError.message);
    }
    if (!ok) {
        if (error.message != compactError.message || error.line != compactError.line) {
            fault("different refusals: " + error.message + " / " + compactError.message);
        }
        return 0;
    }
    // Positions are compared exactly, without tolerance; a NaN coordinate would count as a
    // difference even if both meshes held it.
    if (toBits(flags) != toBits(compactFlags) || signature(mesh) != signature(compact)) {
        fault("the kernels read different meshes");
    }
    // The flags are known to be equal here, so one level serves both meshes. A bad boundary lowers
    // the check to the structural rules.
    const MeshCheck level = hasFlag(flags, MeshFlags::BadBoundary) ? MeshCheck::Structural : MeshCheck::Consistent;
    const std::string problem = checkMeshInvariants(mesh, level);
    if (!problem.empty()) {
        fault("invariant broken after reading: " + problem);
    }
    const std::string compactProblem = checkMeshInvariants(compact, level);
    if (!compactProblem.empty()) {
        fault("invariant of the compact mesh broken after reading: " + compactProblem);
    }
    return 0;
}
