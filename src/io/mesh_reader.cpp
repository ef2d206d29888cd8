#include "io/mesh_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "io/indexed_polygons.h"
#include "io/input_file.h"
#include "io/obj_reader.h"
#include "io/off_reader.h"
#include "io/ply_reader.h"
#include "io/scene_reader.h"
#include "io/stl_reader.h"
#include "io/three_mf_reader.h"
#include "mesh/memory_budget.h"
#include "mesh/mesh_builder.h"
#include "mesh/mesh_builder_flat.h"

namespace tessary {

namespace {

// Enough for every test that tells a format from the start of a file.
constexpr std::size_t kStartBytes = 4096;

bool fail(MeshReadError* error, const std::string& message) {
    if (error != nullptr) {
        error->line = 0;
        error->message = message;
    }
    return false;
}

bool startsWith(const char* data, std::size_t size, std::string_view prefix) {
    return size >= prefix.size() && std::memcmp(data, prefix.data(), prefix.size()) == 0;
}

bool isUtf16(const char* data, std::size_t size) {
    if (startsWith(data, size, "\xFF\xFE") || startsWith(data, size, "\xFE\xFF")) {
        return true;
    }
    // ASCII text in UTF-16 without a byte order mark: every other byte is zero.
    return size >= 4 && ((data[0] != 0 && data[1] == 0 && data[2] != 0 && data[3] == 0) ||
                         (data[0] == 0 && data[1] != 0 && data[2] == 0 && data[3] != 0));
}

// Text formats never hold a zero byte or most control characters near their start.
bool looksBinary(const char* data, std::size_t size) {
    const std::size_t n = size < 512 ? size : 512;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v') {
            return true;
        }
    }
    return false;
}

// The first word of the text that is not inside a '#' comment.
std::string_view firstWord(const char* data, std::size_t size) {
    std::size_t i = 0;
    for (;;) {
        while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r')) {
            ++i;
        }
        if (i < size && data[i] == '#') {
            while (i < size && data[i] != '\n' && data[i] != '\r') {
                ++i;
            }
            continue;
        }
        break;
    }
    std::size_t j = i;
    while (j < size && data[j] != ' ' && data[j] != '\t' && data[j] != '\n' && data[j] != '\r' && data[j] != '#') {
        ++j;
    }
    return {data + i, j - i};
}

std::optional<MeshFileFormat> formatFromText(const char* data, std::size_t size) {
    const std::string_view w = firstWord(data, size);
    if (w == "solid") {
        return MeshFileFormat::Stl;
    }
    if (w == "v" || w == "vt" || w == "vn" || w == "f" || w == "o" || w == "g" || w == "mtllib" || w == "usemtl" ||
        w == "s") {
        return MeshFileFormat::Obj;
    }
    if (w.find("OFF") != std::string_view::npos || (!w.empty() && w[0] >= '0' && w[0] <= '9')) {
        return MeshFileFormat::Off;
    }
    return std::nullopt;
}

// The builder's compact lists, each array of `polygons` freed as soon as it is copied, so
// that the mesh is built with little else held; the general builder for more corners than
// the lists number.
bool buildFromPolygons(IndexedPolygons& polygons, Mesh& mesh, MeshFlags& flags, Progress& progress) {
    const std::size_t faces = polygons.faceCount();
    if (polygons.indices.size() >= UINT32_MAX / 2 || polygons.starts.size() != faces + 1) {
        std::vector<const int*> corners(faces);
        for (std::size_t j = 0; j < faces; ++j) {
            corners[j] = polygons.indices.data() + polygons.starts[j];
        }
        return buildMeshFromPolygons(static_cast<int>(polygons.vertexCount()), polygons.coords.data(),
                                     static_cast<int>(faces), polygons.counts.data(), corners.data(), 3, mesh, flags,
                                     progress);
    }
    CornerLists lists;
    lists.vertexCount = static_cast<int>(polygons.vertexCount());
    lists.faceCount = static_cast<int>(faces);
    lists.coords = LazyArray<float>(polygons.coords.size());
    std::copy(polygons.coords.begin(), polygons.coords.end(), lists.coords.data());
    std::vector<float>().swap(polygons.coords);
    lists.faceStart = LazyArray<std::uint32_t>(faces + 1);
    std::copy(polygons.starts.begin(), polygons.starts.begin() + static_cast<std::ptrdiff_t>(faces + 1),
              lists.faceStart.data());
    std::vector<std::size_t>().swap(polygons.starts);
    std::vector<int>().swap(polygons.counts);
    lists.corners = LazyArray<int>(polygons.indices.size());
    std::copy(polygons.indices.begin(), polygons.indices.end(), lists.corners.data());
    std::vector<int>().swap(polygons.indices);
    return buildMeshFromCornerLists(lists, mesh, flags, progress);
}

// The polygons a reader fills, built into the mesh aside and moved in on success.
template <typename Reader>
bool readPolygons(Reader reader, const char* data, std::size_t size, Mesh& mesh, MeshFlags& flags, MeshReadError* error,
                  Progress& progress) {
    try {
        IndexedPolygons polygons;
        if (!reader(data, size, polygons, error, progress)) {
            return false;
        }
        const std::uint64_t need =
            meshRecordBytes(polygons.vertexCount(), polygons.indices.size(), polygons.faceCount());
        if (need > memoryHeadroomBytes()) {
            return fail(error, "not enough memory for a mesh of " + formatCount(polygons.faceCount()) +
                                   " faces (about " + formatBytes(need) + ")");
        }
        Mesh built;
        {
            const Progress::Scope scope(progress, kParseShare, 1.0);
            if (!buildFromPolygons(polygons, built, flags, progress)) {
                return fail(error, "the faces do not form a mesh");
            }
        }
        built.setVertexColors(std::move(polygons.vertexColors));
        built.setFaceColors(std::move(polygons.faceColors));
        progress.checkCancel();  // a cancel heard at the very end still keeps the old mesh
        mesh = std::move(built);
    } catch (const std::bad_alloc&) {
        return fail(error, "not enough memory to read the mesh");
    }
    return true;
}

enum class Choice { Read, Refused, Undecided };

// Picks the reader from the first `size` bytes of a file of `fileSize` bytes, and refuses what
// no reader could take. The bytes are the whole file or at least kStartBytes of it; every test
// below looks only at the first 512 bytes, except the first word of text, which may come after
// a long comment: then the rest of the file decides.
Choice chooseFormat(const char* data, std::size_t size, std::uint64_t fileSize, const std::string& name,
                    MeshFileFormat& format, bool& offKeyword, MeshReadError* error) {
    const bool whole = size == fileSize;
    offKeyword = decodeOffKeyword(data, size < kOffKeywordBytes ? size : kOffKeywordBytes).has_value();
    std::optional<MeshFileFormat> chosen;
    if (offKeyword) {
        chosen = MeshFileFormat::Off;
    } else if (startsWith(data, size, "ply\n") || startsWith(data, size, "ply\r\n")) {
        chosen = MeshFileFormat::Ply;
    } else if (looksLikeBinaryStl(data, size, fileSize)) {
        chosen = MeshFileFormat::Stl;
    } else if (isUtf16(data, size)) {
        fail(error, "the file is UTF-16 text: Tessary reads mesh files written in ASCII or UTF-8");
        return Choice::Refused;
    } else if ((chosen = meshFileFormatFromName(name))) {
        // the extension decides
    } else if (looksBinary(data, size)) {
        fail(error, "binary data that is not a mesh format Tessary reads (OFF, STL, PLY or OBJ)");
        return Choice::Refused;
    } else {
        const std::string_view word = firstWord(data, size);
        if (!whole && word.data() + word.size() == data + size) {
            return Choice::Undecided;  // the word may go on past these bytes
        }
        if (!(chosen = formatFromText(data, size))) {
            fail(error, "not a mesh format Tessary reads: it is neither OFF nor STL, PLY or OBJ");
            return Choice::Refused;
        }
    }
    format = *chosen;
    switch (format) {
        case MeshFileFormat::Off:
            if (!offKeyword && looksBinary(data, size)) {
                fail(error, "binary data: not an OFF file");
                return Choice::Refused;
            }
            break;
        case MeshFileFormat::Obj:
            if (looksBinary(data, size)) {
                fail(error, "binary data: not an OBJ file");
                return Choice::Refused;
            }
            break;
        case MeshFileFormat::Stl:
            if (!whole && stlStartRefused(data, size, fileSize, error)) {
                return Choice::Refused;
            }
            break;
        case MeshFileFormat::Ply:
            if (!whole && plyStartRefused(data, size, fileSize, error)) {
                return Choice::Refused;
            }
            break;
        case MeshFileFormat::ThreeMf:
        case MeshFileFormat::Scene:
            break;  // the library needs the whole file to tell
    }
    return Choice::Read;
}

}  // namespace

bool readMeshData(const char* data, std::size_t size, const std::string& name, Mesh& mesh, MeshFlags& flags,
                  MeshFileKind& kind, MeshReadError* error, Progress& progress) {
    MeshFileFormat format = MeshFileFormat::Off;
    bool offKeyword = false;
    if (chooseFormat(data, size, size, name, format, offKeyword, error) != Choice::Read) {
        return false;
    }
    kind.format = format;
    kind.offFormat = OffPlain;
    switch (format) {
        case MeshFileFormat::Off:
            return readOffData(data, size, mesh, flags, kind.offFormat, error, progress);
        case MeshFileFormat::Stl:
            return readPolygons(readStlPolygons, data, size, mesh, flags, error, progress);
        case MeshFileFormat::Ply:
            return readPolygons(readPlyPolygons, data, size, mesh, flags, error, progress);
        case MeshFileFormat::Obj:
            return readPolygons(readObjPolygons, data, size, mesh, flags, error, progress);
        case MeshFileFormat::ThreeMf:
#ifdef TESSARY_HAS_3MF
            return readPolygons(readThreeMfPolygons, data, size, mesh, flags, error, progress);
#else
            return fail(error, "this build of Tessary cannot read 3MF files");
#endif
        case MeshFileFormat::Scene:
#ifdef TESSARY_HAS_SCENE_IMPORT
            return readPolygons(
                [&name](const char* d, std::size_t n, IndexedPolygons& out, MeshReadError* e, Progress& p) {
                    // The importer itself has no check point: a cancel ends its process.
                    return readSceneData(d, n, name, out, e, &p);
                },
                data, size, mesh, flags, error, progress);
#else
            return fail(error, "this build of Tessary cannot import scene files");
#endif
    }
    return false;
}

bool readOpenMeshFile(int fd, const std::string& path, Mesh& mesh, MeshFlags& flags, MeshFileKind& kind,
                      MeshReadError* error, Progress& progress) {
    // A file that is no mesh is refused from its first bytes, before the whole file is loaded.
    {
        InputFile start;
        if (!start.readStart(fd, kStartBytes)) {
            if (error != nullptr) {
                *error = {0, start.error()};
            }
            return false;
        }
        if (start.size() < start.fileSize()) {
            MeshFileFormat format = MeshFileFormat::Off;
            bool offKeyword = false;
            const Choice choice =
                chooseFormat(start.data(), start.size(), start.fileSize(), path, format, offKeyword, error);
            if (choice == Choice::Refused) {
                return false;
            }
            // Most OFF files are read as their bytes arrive, without a copy of the whole file.
            OffFormat offFormat = OffPlain;
            if (choice == Choice::Read && format == MeshFileFormat::Off && offKeyword &&
                readOffFileInParallel(fd, mesh, flags, offFormat, progress)) {
                kind.format = MeshFileFormat::Off;
                kind.offFormat = offFormat;
                return true;
            }
        }
    }
    return withInputFileBytes(
        fd, error,
        [&](const char* data, std::size_t size) {
            return readMeshData(data, size, path, mesh, flags, kind, error, progress);
        },
        progress);
}

bool readMeshFile(const std::string& path, Mesh& mesh, MeshFlags& flags, MeshFileKind& kind, MeshReadError* error,
                  Progress& progress) {
    std::string why;
    const int fd = openRegularFileForReading(path, why);
    if (fd < 0) {
        if (error != nullptr) {
            *error = {0, why};
        }
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    return readOpenMeshFile(fd, path, mesh, flags, kind, error, progress);
}

}  // namespace tessary
