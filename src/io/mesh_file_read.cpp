/*
 * Decodes the keyword that opens an OFF file, and loads an input file to hand its bytes to a
 * callback. The path and descriptor loaders share one template, which splits the progress between
 * loading and the callback. The bytes belong to a local object, so the callback must not keep the
 * pointer after it returns.
 */
#include "io/mesh_file_read.h"

#include <cstring>

#include "io/input_file.h"

namespace tessary {

std::optional<OffFormat> decodeOffKeyword(const char* bytes, std::size_t size) {
    std::size_t i = 0;
    OffFormat format = OffPlain;
    auto accept = [&](const char* letters) {
        const std::size_t n = std::strlen(letters);
        // The length test comes first so the comparison cannot run past the bytes; i moves only on
        // a full match.
        if (i + n <= size && std::memcmp(bytes + i, letters, n) == 0) {
            i += n;
            return true;
        }
        return false;
    };
    // The prefixes are optional but their order is fixed: "STNOFF" gives texture coordinates and
    // normals, while "NCOFF" fails because C is no longer accepted after N.
    if (accept("ST")) {
        format |= OffHasTexCoords;
    }
    if (accept("C")) {
        format |= OffHasColors;
    }
    if (accept("N")) {
        format |= OffHasNormals;
    }
    if (!accept("OFF")) {
        return std::nullopt;
    }
    return format;
}

namespace {

template <typename Source>
bool withBytesOf(const Source& source, MeshReadError* error,
                 const std::function<bool(const char* data, std::size_t size)>& read, Progress& progress) {
    InputFile file;
    {
        // The inner block ends this scope before the callback's scope begins on the same progress.
        const Progress::Scope scope(progress, 0.0, kFileReadShare);
        if (!file.read(source, progress)) {
            if (error != nullptr) {
                *error = {0, file.error()};
            }
            return false;
        }
    }
    const Progress::Scope scope(progress, kFileReadShare, 1.0);
    return read(file.data(), file.size());
}

}  // namespace

bool withInputFileBytes(const std::string& path, MeshReadError* error,
                        const std::function<bool(const char* data, std::size_t size)>& read, Progress& progress) {
    return withBytesOf(path, error, read, progress);
}

bool withInputFileBytes(int fd, MeshReadError* error,
                        const std::function<bool(const char* data, std::size_t size)>& read, Progress& progress) {
    return withBytesOf(fd, error, read, progress);
}

}  // namespace tessary
