// Fuzz target of one mesh reader, chosen when the target is built (TESSARY_FUZZ_READER):
// any bytes go straight to that reader; whatever it accepts must build a mesh that keeps
// every invariant, and whatever it refuses must come with a reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/mesh_reader.h"
#include "io/obj_reader.h"
#include "io/off_reader.h"
#include "io/ply_reader.h"
#include "io/scene_reader.h"
#include "io/stl_reader.h"
#include "io/three_mf_reader.h"
#include "mesh/mesh_builder.h"
#include "mesh/mesh_validation.h"

namespace {

using namespace tessary;

// Sends the input to one reader fixed at compile time and checks what comes back. The Off and Any
// readers fill the mesh themselves; the others fill an indexed polygon list, whose indices are
// checked before the mesh is built from it. Both paths end in the same mesh and flags, so the
// entry point treats them alike: a refusal needs a message, and an accepted mesh must pass the
// invariant check.
enum class Reader { Off, Stl, Ply, Obj, Scene, ThreeMf, Any };

// Returns true only when mesh and flags are filled. Cases that break out of the switch leave their
// result in ok and their faces in polygons for the shared build step below; Off and Any return
// directly and never use polygons.
bool readWith(Reader reader, const char* data, std::size_t size, Mesh& mesh, MeshFlags& flags, MeshReadError& error) {
    IndexedPolygons polygons;
    bool ok = false;
    switch (reader) {
        case Reader::Off: {
            OffFormat format = OffPlain;
            return readOffData(data, size, mesh, flags, format, &error);
        }
        case Reader::Any: {
            MeshFileKind kind;
            return readMeshData(data, size, "input", mesh, flags, kind, &error);
        }
        case Reader::Stl:
            ok = readStlData(data, size, polygons, &error);
            break;
        case Reader::Ply:
            ok = readPlyData(data, size, polygons, &error);
            break;
        case Reader::Obj:
            ok = readObjData(data, size, polygons, &error);
            break;
        case Reader::ThreeMf:
#ifdef TESSARY_HAS_3MF
            // In this process, so that the fuzzer sees the library's failures and coverage.
            ok = readThreeMfInThisProcess(data, size, polygons, &error, noProgress());
#else
            return false;
#endif
            break;
        case Reader::Scene: {
#ifdef TESSARY_HAS_SCENE_IMPORT
            // The first byte picks the importer, so one corpus reaches all of them.
            static const char* const names[] = {"in.gltf", "in.glb", "in.3mf", "in.dae", "in.fbx", "in.3ds"};
            // A first byte of 8 gives 8 % 6 = 2, so in.3mf. The cast matters because char may be
            // signed, and a negative remainder would index before the array.
            const char* name = names[size > 0 ? static_cast<unsigned char>(data[0]) % 6 : 0];
            // The importer gets the input without the byte that chose it; empty input stays empty,
            // so the size never wraps below zero.
            ok = importSceneInThisProcess(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0, name, polygons, &error);
#else
            return false;
#endif
            break;
        }
    }
    if (!ok) {
        return false;
    }
    // Checked before building, so that a bad index is reported as the reader's own and doesn't
    // reach the builder. The negative test comes first because the cast would turn -1 into a huge
    // value.
    for (const int i : polygons.indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= polygons.vertexCount()) {
            std::fprintf(stderr, "the reader passed on vertex %d of %zu\n", i, polygons.vertexCount());
            std::abort();
        }
    }
    // Each entry points into polygons.indices at that face's start: with starts 0 and 3, faces[1]
    // is the address of indices[3]. The pointers hold only while that vector is neither resized
    // nor destroyed.
    std::vector<const int*> faces(polygons.counts.size());
    for (std::size_t j = 0; j < polygons.counts.size(); ++j) {
        faces[j] = polygons.indices.data() + polygons.starts[j];
    }
    return buildMeshFromPolygons(static_cast<int>(polygons.vertexCount()), polygons.coords.data(),
                                 static_cast<int>(polygons.faceCount()), polygons.counts.data(), faces.data(), 3, mesh,
                                 flags);
}

// The macro must expand to one of the enumerator names, so Stl selects Reader::Stl and an unknown
// name fails to compile.
constexpr Reader kReader = Reader::TESSARY_FUZZ_READER;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Mesh mesh;
    MeshFlags flags{};
    MeshReadError error;
    if (!readWith(kReader, reinterpret_cast<const char*>(data), size, mesh, flags, error)) {
        if (error.message.empty()) {
            std::fprintf(stderr, "a refusal without a reason\n");
            std::abort();
        }
        return 0;
    }
    // The level follows the flags set while reading: a mesh marked with a bad boundary is held
    // only to the structural rules.
    const MeshCheck level = hasFlag(flags, MeshFlags::BadBoundary) ? MeshCheck::Structural : MeshCheck::Consistent;
    const std::string problem = checkMeshInvariants(mesh, level);
    if (!problem.empty()) {
        std::fprintf(stderr, "invariant broken after reading: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
