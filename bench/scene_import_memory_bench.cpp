// The scene importer's memory: for scene files of each format, exported by the importer's own
// library from a closed grid of the given size, the smallest memory budget with which the
// import still succeeds, per byte of the file (and of the files it references). The budget
// the reader gives a file must stay well above these figures.
//
// scene_import_memory_bench [FACES...]   (default 100000 1000000)
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "io/input_file.h"
#include "io/scene_reader.h"

namespace {

// A w x w grid of quads split into triangles, in one mesh under the root node.
aiScene* gridScene(unsigned faces) {
    unsigned w = 1;
    while (2 * w * w < faces) {
        ++w;
    }
    auto* scene = new aiScene;
    scene->mRootNode = new aiNode;
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned[1]{0};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial };
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1];
    auto* mesh = new aiMesh;
    scene->mMeshes[0] = mesh;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = (w + 1) * (w + 1);
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    // Normals and texture coordinates too, as most exporters write them: they multiply what
    // the importer keeps per corner.
    mesh->mNormals = new aiVector3D[mesh->mNumVertices];
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned j = 0; j <= w; ++j) {
        for (unsigned i = 0; i <= w; ++i) {
            const unsigned v = j * (w + 1) + i;
            mesh->mVertices[v] = aiVector3D(static_cast<float>(i) * 0.37f, static_cast<float>(j) * 0.41f,
                                            static_cast<float>((i * 7 + j * 3) % 11) * 0.013f);
            mesh->mNormals[v] = aiVector3D(0.0f, 0.0f, 1.0f);
            mesh->mTextureCoords[0][v] = aiVector3D(static_cast<float>(i) / static_cast<float>(w),
                                                    static_cast<float>(j) / static_cast<float>(w), 0.0f);
        }
    }
    mesh->mNumFaces = 2 * w * w;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    unsigned f = 0;
    for (unsigned j = 0; j < w; ++j) {
        for (unsigned i = 0; i < w; ++i) {
            const unsigned a = j * (w + 1) + i;
            const unsigned b = a + 1;
            const unsigned c = a + w + 2;
            const unsigned d = a + w + 1;
            for (const auto& tri : {std::vector<unsigned>{a, b, c}, std::vector<unsigned>{a, c, d}}) {
                aiFace& face = mesh->mFaces[f++];
                face.mNumIndices = 3;
                face.mIndices = new unsigned[3]{tri[0], tri[1], tri[2]};
            }
        }
    }
    return scene;
}

std::uint64_t fileBytes(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool importsWith(const char* data, std::size_t size, const std::string& path, std::uint64_t budget) {
    tessary::setSceneImportTrials({-1, 0, budget});
    tessary::IndexedPolygons polygons;
    return tessary::readSceneData(data, size, path, polygons);
}

// The least budget (within about 3%) for one file, or 0 when it does not import at all. Run
// in a process of its own: the importer's child inherits its parent's heap, and memory freed
// there by an earlier export would be taken again without counting.
std::uint64_t leastBudget(const std::string& path) {
    tessary::InputFile input;
    if (!input.read(path)) {
        return 0;
    }
    std::uint64_t low = 1 << 20;
    std::uint64_t high = std::uint64_t{1} << 36;
    if (!importsWith(input.data(), input.size(), path, high)) {
        return 0;
    }
    while (high - low > (high >> 5)) {
        const std::uint64_t mid = low + (high - low) / 2;
        (importsWith(input.data(), input.size(), path, mid) ? high : low) = mid;
    }
    return high;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--least-budget") {
        std::printf("%llu\n", static_cast<unsigned long long>(leastBudget(argv[2])));
        return 0;
    }
    std::vector<unsigned> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
    }
    if (sizes.empty()) {
        sizes = {100000, 1000000};
    }
    char folder[] = "/tmp/scene-memory-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 1;
    }
    struct Format {
        const char* id;
        const char* extension;
        const char* extra;  // a file the export writes beside, or nullptr
    };
    const Format formats[] = {{"collada", "dae", nullptr},
                              {"gltf2", "gltf", "bin"},
                              {"glb2", "glb", nullptr},
                              {"fbxa", "fbx", nullptr},
                              {"3ds", "3ds", nullptr}};
    std::printf("%-8s %10s %12s %12s %14s %10s\n", "format", "faces", "file bytes", "with refs", "least budget",
                "per byte");
    for (const unsigned faces : sizes) {
        aiScene* scene = gridScene(faces);
        for (const Format& f : formats) {
            const std::string path = std::string(folder) + "/grid." + f.extension;
            Assimp::Exporter exporter;
            if (exporter.Export(scene, f.id, path) != AI_SUCCESS) {
                std::printf("%-8s %10u   (export failed: %s)\n", f.extension, faces, exporter.GetErrorString());
                continue;
            }
            std::uint64_t bytes = fileBytes(path);
            const std::uint64_t own = bytes;
            if (f.extra != nullptr) {
                bytes += fileBytes(std::string(folder) + "/grid." + f.extra);
            }
            const std::uint64_t high = tessary::bench::numberPrintedByFreshSelf("--least-budget", path);
            if (high == 0) {
                std::printf("%-8s %10u %12llu   (not imported at all)\n", f.extension, faces,
                            static_cast<unsigned long long>(own));
                continue;
            }
            std::printf("%-8s %10u %12llu %12llu %11.1f MB %10.1f\n", f.extension, faces,
                        static_cast<unsigned long long>(own), static_cast<unsigned long long>(bytes),
                        static_cast<double>(high) / 1e6, static_cast<double>(high) / static_cast<double>(bytes));
            std::fflush(stdout);
        }
        delete scene;
    }
    for (const Format& f : formats) {
        std::remove((std::string(folder) + "/grid." + f.extension).c_str());
        if (f.extra != nullptr) {
            std::remove((std::string(folder) + "/grid." + f.extra).c_str());
        }
    }
    rmdir(folder);
    tessary::setSceneImportTrials({});
    return 0;
}
