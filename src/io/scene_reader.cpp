#include "io/scene_reader.h"

#include <assimp/MemoryIOWrapper.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "io/corner_colors.h"
#include "io/corner_welder.h"
#include "io/scene_reader_folder.h"
#include "io/scene_reader_import.h"

namespace tessary {

namespace {

constexpr const char* kExtensions[] = {"gltf", "glb", "3mf", "dae", "fbx", "3ds"};
constexpr const char* kNoSurface = "the scene holds no surface (no faces of three or more corners)";

// Above what the child inherited, for what the importer makes of a file and the files it
// references. The least budgets measured for honest files stay below half of this per byte
// (ASCII FBX about 20, Collada 9, glTF and 3DS 5: bench/scene_import_memory_bench).
constexpr ChildMemory kImporterMemory = {std::uint64_t{256} << 20, 48};

// Returns false so that callers can report and leave in one statement; a null `error` drops the
// message. The line is set to 0 because a scene failure has no text line to point at.
bool fail(MeshReadError* error, const std::string& message) {
    if (error != nullptr) {
        error->line = 0;
        error->message = message;
    }
    return false;
}

// Takes what follows the last dot, so "part.v2.GLB" gives "glb" and a name without a dot gives an
// empty string. Only A to Z are lowered, which keeps the result independent of the locale.
std::string extensionOf(const std::string& name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return {};
    }
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return ext;
}

// The importer's colours are fractions of one (glTF's normalised integers too); a part of the
// scene without colours reads as opaque white.
Rgba colorOf(const aiColor4D& c) {
    return {channelFromUnit(c.r), channelFromUnit(c.g), channelFromUnit(c.b), channelFromUnit(c.a)};
}

}  // namespace

bool sceneImportAvailable() {
    return true;
}

bool isSceneExtension(const std::string& lowerCaseExtension) {
    for (const char* e : kExtensions) {
        if (lowerCaseExtension == e) {
            return true;
        }
    }
    return false;
}

bool importScene(Assimp::Importer& importer, const char* data, std::size_t size, const std::string& name,
                 IndexedPolygons& out, MeshReadError* error, AdmitReference admitReference) {
    if (size == 0) {
        return fail(error, "the file is empty: it holds no mesh");
    }
    // Every file the scene names is read through the folder rule; the importer owns it.
    auto* folder = new SceneFolderIO(name, std::move(admitReference));
    importer.SetIOHandler(folder);
    // Node transforms are applied to the vertices; the structure is validated so that a
    // broken file is refused, not trusted. Points and lines stay in the meshes and are
    // skipped below: the importer's own filter would call a scene of lines alone broken.
    const unsigned flags = aiProcess_ValidateDataStructure | aiProcess_PreTransformVertices;
    const std::string ext = extensionOf(name);
    const aiScene* scene = importer.ReadFileFromMemory(data, size, flags, ext.c_str());
    if (scene == nullptr) {
        if (!folder->refusal().empty()) {
            return fail(error, "the scene cannot be read: " + folder->refusal());
        }
        // The importer names a file read from memory by a placeholder; say the real name.
        std::string reason = importer.GetErrorString();
        const std::string placeholder = std::string(AI_MEMORYIO_MAGIC_FILENAME) + "." + ext;
        for (auto at = reason.find(placeholder); at != std::string::npos; at = reason.find(placeholder)) {
            reason.replace(at, placeholder.size(), "the ." + ext + " file");
        }
        if (reason.find("bad_alloc") != std::string::npos) {
            return fail(error,
                        "the scene asks for more memory than Tessary allows an imported file "
                        "(it is damaged, or its counts do not fit its size)");
        }
        return fail(error, "the scene cannot be read: " + reason);
    }
    std::size_t corners = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            if (mesh->mFaces[f].mNumIndices >= 3) {
                corners += mesh->mFaces[f].mNumIndices;
            }
        }
    }
    if (corners == 0) {
        return fail(error, kNoSurface);
    }
    if (corners > static_cast<std::size_t>(INT_MAX)) {
        return fail(error, "the scene has more corners than Tessary can open");
    }
    CornerWelder welder(out, corners / 6);
    bool anyColor = false;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        anyColor = anyColor || scene->mMeshes[m]->HasVertexColors(0);
    }
    std::vector<Rgba> cornerColors;
    if (anyColor) {
        cornerColors.reserve(corners);
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        const aiColor4D* colors = mesh->HasVertexColors(0) ? mesh->mColors[0] : nullptr;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices < 3) {
                continue;  // a point or a line: no surface
            }
            for (unsigned k = 0; k < face.mNumIndices; ++k) {
                const unsigned i = face.mIndices[k];
                if (i >= mesh->mNumVertices) {
                    return fail(error, "mesh " + std::to_string(m) + " names vertex " + std::to_string(i) +
                                           ", beyond its " + std::to_string(mesh->mNumVertices) + " vertices");
                }
                const aiVector3D& v = mesh->mVertices[i];
                const float p[3] = {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
                if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
                    return fail(error, "mesh " + std::to_string(m) + " has a vertex that is not a finite point");
                }
                out.indices.push_back(welder.vertexAt(p));
                if (anyColor) {
                    cornerColors.push_back(colors != nullptr ? colorOf(colors[i]) : Rgba());
                }
            }
            out.endFace();
        }
    }
    if (out.faceCount() == 0) {
        return fail(error, kNoSurface);
    }
    if (anyColor) {
        keepCornerColors(out, cornerColors);
    }
    return true;
}

bool readSceneData(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
                   MeshReadError* error, const Progress* progress) {
    const ChildRead import = [&](IndexedPolygons& polygons, MeshReadError& failure, const AdmitReference& admit) {
        // Never destroyed: the result is sent and the process ends while the importer still
        // holds the scene, as its destructor crashes on some files.
        auto* importer = new Assimp::Importer;
        return importScene(*importer, data, size, name, polygons, &failure, admit);
    };
    return readInChild(import, size, {"scene importer", "scene"}, kImporterMemory, out, error, progress);
}

bool importSceneInThisProcess(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
                              MeshReadError* error) {
    Assimp::Importer importer;
    return importScene(importer, data, size, name, out, error, nullptr);
}

}  // namespace tessary
