#include "io/scene_reader.h"

#include <assimp/MemoryIOWrapper.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <climits>
#include <cmath>

#include "io/corner_welder.h"

namespace tessary {

namespace {

constexpr const char* kExtensions[] = {"gltf", "glb", "3mf", "dae", "fbx", "3ds"};

bool fail(MeshReadError* error, const std::string& message) {
    if (error != nullptr) {
        error->line = 0;
        error->message = message;
    }
    return false;
}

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

}  // namespace

bool sceneImportAvailable() { return true; }

bool isSceneExtension(const std::string& lowerCaseExtension) {
    for (const char* e : kExtensions) {
        if (lowerCaseExtension == e) {
            return true;
        }
    }
    return false;
}

bool readSceneData(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
                   MeshReadError* error) {
    if (size == 0) {
        return fail(error, "the file is empty: it holds no mesh");
    }
    Assimp::Importer importer;
    // Points and lines are dropped before they reach us; node transforms are applied to the
    // vertices; the structure is validated so that a broken file is refused, not trusted.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const unsigned flags = aiProcess_ValidateDataStructure | aiProcess_PreTransformVertices | aiProcess_SortByPType;
    const std::string ext = extensionOf(name);
    const aiScene* scene = importer.ReadFileFromMemory(data, size, flags, ext.c_str());
    if (scene == nullptr && ext == "gltf") {
        scene = importer.ReadFile(name, flags);
    }
    if (scene == nullptr) {
        // The importer names a file read from memory by a placeholder; say the real name.
        std::string reason = importer.GetErrorString();
        const std::string placeholder = std::string(AI_MEMORYIO_MAGIC_FILENAME) + "." + ext;
        for (auto at = reason.find(placeholder); at != std::string::npos; at = reason.find(placeholder)) {
            reason.replace(at, placeholder.size(), "the ." + ext + " file");
        }
        return fail(error, "the scene cannot be read: " + reason);
    }
    std::size_t corners = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            corners += mesh->mFaces[f].mNumIndices;
        }
    }
    if (corners == 0) {
        return fail(error, "the scene holds no surface (no faces of three or more corners)");
    }
    if (corners > static_cast<std::size_t>(INT_MAX)) {
        return fail(error, "the scene has more corners than Tessary can open");
    }
    CornerWelder welder(out, corners / 6);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices < 3) {
                continue;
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
            }
            out.endFace();
        }
    }
    if (out.faceCount() == 0) {
        return fail(error, "the scene holds no surface (no faces of three or more corners)");
    }
    return true;
}

}  // namespace tessary
