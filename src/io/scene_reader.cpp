/*
 * Turns a scene file held in memory into one welded polygon mesh, with the risky parse done in a
 * forked child. readSceneData forks. In the child, runChild caps the address space, calls
 * importSceneInThisProcess and writes a flag byte, then either the mesh arrays or an error text,
 * to a pipe. The parent drains the pipe, reaps the child, decodes the bytes with Reply, checks
 * them with consistent and rebuilds the face offsets. Writer and reader share no schema, so the
 * order and element types in runChild and readSceneData must change together.
 */
#include "io/scene_reader.h"

#include <assimp/MemoryIOWrapper.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include "io/corner_welder.h"

namespace tessary {

namespace {

// Lower case, because isSceneExtension compares exactly: "glb" matches and "GLB" does not.
constexpr const char* kExtensions[] = {"gltf", "glb", "3mf", "dae", "fbx", "3ds"};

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

// Walks the meshes twice: once to count corners, so that empty or oversized scenes are refused
// before any welding, and once to fill `out`. On a failure in the second pass `out` may already
// hold some faces, so use it only when the result is true.
bool importSceneInThisProcess(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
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
        // Searching from the start again still ends, since the text put in never contains the
        // placeholder.
        for (auto at = reason.find(placeholder); at != std::string::npos; at = reason.find(placeholder)) {
            reason.replace(at, placeholder.size(), "the ." + ext + " file");
        }
        // The importer can catch a failed allocation itself and leave it only in its error text,
        // so the memory limit shows up here as well as in the catch in runChild.
        if (reason.find("bad_alloc") != std::string::npos) {
            return fail(error, "the scene asks for more memory than Tessary allows an imported file "
                               "(it is damaged, or its counts do not fit its size)");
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
    // Indices and face counts are handled as int, so the corner total must fit one.
    if (corners > static_cast<std::size_t>(INT_MAX)) {
        return fail(error, "the scene has more corners than Tessary can open");
    }
    // A closed triangle mesh has about two triangles, hence six corners, per vertex: 12,000
    // triangles have 36,000 corners and about 6,000 vertices.
    CornerWelder welder(out, corners / 6);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices < 3) {
                continue;
            }
            for (unsigned k = 0; k < face.mNumIndices; ++k) {
                // Indices are local to their mesh. The welder turns each position into an index in
                // the shared output, so no per-mesh offset is added.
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
    // Reached when the corners counted above all belonged to faces of one or two corners.
    if (out.faceCount() == 0) {
        return fail(error, "the scene holds no surface (no faces of three or more corners)");
    }
    return true;
}

namespace {

// --- the import in a child process ---
// The importer trusts the counts inside a file: a Collada file of a few hundred bytes can ask
// it for gigabytes, and a broken file can crash it. So it runs in a child process with a
// memory limit, and only its plain arrays come back through a pipe, checked like any input.

bool writeAll(int fd, const void* data, std::size_t size) {
    // A pipe may take only part of a large block, so the loop moves on by what was accepted and
    // retries when a signal interrupts it.
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Sends a 64-bit element count, then the raw elements: three floats take 8 + 12 = 20 bytes. Native
// byte order is enough because both ends are the same program, but T must be plain data without
// pointers.
template <typename T>
bool writeArray(int fd, const std::vector<T>& v) {
    const std::uint64_t n = v.size();
    return writeAll(fd, &n, sizeof n) && writeAll(fd, v.data(), n * sizeof(T));
}

[[noreturn]] void runChild(int fd, const char* data, std::size_t size, const std::string& name, std::uint64_t budget) {
#if !defined(__SANITIZE_ADDRESS__)
    // The limit counts the address space the child inherited; allow the budget on top of it.
    long pages = 0;
    // The first field of statm is the total program size in pages. If it cannot be read, the limit
    // is the budget alone.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) {
            pages = 0;
        }
        std::fclose(f);
    }
    // With 50,000 pages of 4096 bytes inherited, the limit is 204,800,000 bytes plus the budget.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + budget;
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
#else
    (void)budget;
#endif
    IndexedPolygons polygons;
    MeshReadError error;
    bool ok = false;
    // No exception may leave this function, or the child would unwind into its copy of the
    // parent's stack.
    try {
        ok = importSceneInThisProcess(data, size, name, polygons, &error);
    } catch (const std::bad_alloc&) {
        error.message = "the scene needs more memory than Tessary allows an imported file";
    } catch (...) {
        error.message = "the scene importer failed on this file";
    }
    const std::uint8_t flag = ok ? 1 : 0;
    bool sent = writeAll(fd, &flag, 1);
    if (ok) {
        // `starts` is not sent, because the parent can derive it from `counts`.
        sent = sent && writeArray(fd, polygons.coords) && writeArray(fd, polygons.counts) &&
               writeArray(fd, polygons.indices);
    } else {
        const std::vector<char> text(error.message.begin(), error.message.end());
        sent = sent && writeArray(fd, text);
    }
    ::_exit(sent ? 0 : 1);
}

// A cursor over the received bytes. `at_` never passes the end, so the subtractions below cannot
// wrap.
class Reply {
public:
    explicit Reply(std::string bytes) : bytes_(std::move(bytes)) {}
    template <typename T>
    bool array(std::vector<T>& v) {
        std::uint64_t n = 0;
        if (bytes_.size() - at_ < sizeof n) {
            return false;
        }
        std::memcpy(&n, bytes_.data() + at_, sizeof n);
        at_ += sizeof n;
        // Dividing avoids an overflow: for 4-byte elements a count of 2^62 times the size would
        // wrap to 0 and pass.
        if (n > (bytes_.size() - at_) / sizeof(T)) {
            return false;
        }
        v.resize(n);
        std::memcpy(v.data(), bytes_.data() + at_, n * sizeof(T));
        at_ += n * sizeof(T);
        return true;
    }
    bool flag(std::uint8_t& f) {
        if (at_ >= bytes_.size()) {
            return false;
        }
        f = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// The arrays that came back must describe faces over the vertices they name.
bool consistent(const IndexedPolygons& p) {
    if (p.coords.size() % 3 != 0 || p.vertexCount() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    // Summed as size_t after each count is known to be positive, so neither a negative count nor
    // int overflow can distort the total.
    std::size_t corners = 0;
    for (const int n : p.counts) {
        if (n < 1) {
            return false;
        }
        corners += static_cast<std::size_t>(n);
    }
    if (corners != p.indices.size()) {
        return false;
    }
    for (const int i : p.indices) {
        // The sign is tested before the cast, which would turn -1 into a huge value.
        if (i < 0 || static_cast<std::size_t>(i) >= p.vertexCount()) {
            return false;
        }
    }
    for (const float c : p.coords) {
        if (!std::isfinite(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// `out` is replaced only at the very end, so every failure leaves it as it was.
bool readSceneData(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
                   MeshReadError* error) {
    // Generous for honest files (the importer's structures run to tens of bytes per file byte),
    // small enough that a lying count is refused at once.
    const std::uint64_t budget = std::uint64_t{1} << 30 | static_cast<std::uint64_t>(size) * 256;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return fail(error, std::string("cannot start the scene importer: ") + std::strerror(errno));
    }
    // The child gets its own view of `data`, so the input need not be sent to it.
    const pid_t pid = fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(error, std::string("cannot start the scene importer: ") + std::strerror(errno));
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], data, size, name, budget);
    }
    ::close(fds[1]);
    std::string bytes;
    char buffer[1 << 16];
    // Read to the end before waiting: a pipe holds little, and a child blocked on a full one would
    // never exit. The end is seen only because the parent has closed its own write end.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the reply is decoded, since a killed child may have sent only part of it.
    if (WIFSIGNALED(status)) {
        return fail(error, "the scene importer failed on this file (" + std::string(strsignal(WTERMSIG(status))) +
                               "): it is damaged or not a scene it can read");
    }
    Reply reply(std::move(bytes));
    std::uint8_t ok = 0;
    if (!reply.flag(ok)) {
        return fail(error, "the scene importer failed on this file: it is damaged or not a scene it can read");
    }
    if (ok == 0) {
        std::vector<char> text;
        // If the text is cut short, `text` stays empty and the general message below is used.
        reply.array(text);
        return fail(error, text.empty() ? std::string("the scene cannot be read") : std::string(text.begin(), text.end()));
    }
    IndexedPolygons polygons;
    polygons.starts.clear();
    if (!reply.array(polygons.coords) || !reply.array(polygons.counts) || !reply.array(polygons.indices) ||
        !consistent(polygons)) {
        return fail(error, "the scene importer sent back a broken mesh");
    }
    polygons.starts.reserve(polygons.counts.size() + 1);
    // Running sums: counts 3, 4, 3 give starts 0, 3, 7, 10. The last equals the number of indices,
    // as consistent has already checked.
    polygons.starts.push_back(0);
    for (const int n : polygons.counts) {
        polygons.starts.push_back(polygons.starts.back() + static_cast<std::size_t>(n));
    }
    out = std::move(polygons);
    return true;
}

}  // namespace tessary
