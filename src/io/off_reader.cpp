#include "io/off_reader.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <new>
#include <vector>

#include "io/input_file.h"
#include "mesh/memory_budget.h"
#include "mesh/mesh_builder.h"

namespace tessary {

std::optional<OffFormat> decodeOffKeyword(const char* bytes, std::size_t size) {
    std::size_t i = 0;
    OffFormat format = OffPlain;
    auto accept = [&](const char* letters) {
        const std::size_t n = std::strlen(letters);
        if (i + n <= size && std::memcmp(bytes + i, letters, n) == 0) {
            i += n;
            return true;
        }
        return false;
    };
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

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the body: whitespace-delimited tokens, counting lines for messages.
class Scanner {
public:
    Scanner(const char* data, std::size_t size) : p_(data), end_(data + size), size_(size) {}

    std::size_t fileSize() const { return size_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    int line() const { return line_; }

    // The next token, or an empty view at the end of the text.
    std::string_view token() {
        while (p_ < end_ && isSpace(*p_)) {
            if (*p_ == '\n') {
                ++line_;
            }
            ++p_;
        }
        const char* start = p_;
        while (p_ < end_ && !isSpace(*p_)) {
            ++p_;
        }
        tokenLine_ = line_;
        return {start, static_cast<std::size_t>(p_ - start)};
    }
    int tokenLine() const { return tokenLine_; }

    // Skips the rest of the current line, up to (not including) its newline.
    void skipLine() {
        const void* nl = std::memchr(p_, '\n', remaining());
        p_ = nl != nullptr ? static_cast<const char*>(nl) : end_;
    }

private:
    const char* p_;
    const char* end_;
    std::size_t size_;
    int line_ = 1;
    int tokenLine_ = 1;
};

std::string quoted(std::string_view token) {
    constexpr std::size_t kShown = 40;
    std::string s;
    for (char c : token.substr(0, kShown)) {
        const auto u = static_cast<unsigned char>(c);
        s += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    if (token.size() > kShown) {
        s += "...";
    }
    return "\"" + s + "\"";
}

// [+-]?[0-9]+ fitting in 32 bits.
bool parseInt(std::string_view t, int& out) {
    if (t.empty()) {
        return false;
    }
    std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size()) {
        return false;
    }
    for (std::size_t k = i; k < t.size(); ++k) {
        if (!isDigit(t[k])) {
            return false;
        }
    }
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    const auto res = std::from_chars(first, t.data() + t.size(), out);
    return res.ec == std::errc() && res.ptr == t.data() + t.size();
}

// [+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?
bool isDecimal(std::string_view t) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    std::size_t intDigits = 0;
    while (i < n && isDigit(t[i])) {
        ++i;
        ++intDigits;
    }
    std::size_t fracDigits = 0;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits == 0 && fracDigits == 0) {
        return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        std::size_t expDigits = 0;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    return i == n;
}

locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Nearest 32-bit float, rounded as strtof rounds; false unless the result is finite.
bool parseCoordinate(std::string_view t, float& out) {
    if (!isDecimal(t)) {
        return false;
    }
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    const char* last = t.data() + t.size();
    const auto res = std::from_chars(first, last, out, std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == last) {
        return std::isfinite(out);
    }
    if (res.ec != std::errc::result_out_of_range) {
        return false;
    }
    // Overflow fails; underflow rounds towards zero as strtof does.
    const std::string copy(t);
    errno = 0;
    out = strtof_l(copy.c_str(), nullptr, cLocale());
    return std::isfinite(out);
}

class BodyParser {
public:
    BodyParser(const char* data, std::size_t size, OffFormat format, OffReadError* error)
        : in_(data, size), stride_(offStride(format)), error_(error) {}

    bool parse() {
        in_.token();  // the keyword
        if (!readCount("vertex count", vertexCount_) || !readCount("face count", faceCount_) ||
            !readCount("edge count", edgeCount_)) {
            return false;
        }
        if (vertexCount_ == 0) {
            return fail(countLine_, "the vertex count is 0: the file holds no mesh");
        }
        // Every number takes at least two bytes and a face at least two numbers, so larger
        // counts cannot be honest; refusing them first keeps a tiny file from claiming gigabytes.
        const std::uint64_t numbers = static_cast<std::uint64_t>(vertexCount_) * stride_ +
                                      2 * static_cast<std::uint64_t>(faceCount_);
        if (2 * numbers > in_.fileSize()) {
            return fail(countLine_, "the counts (" + std::to_string(vertexCount_) + " vertices, " +
                                        std::to_string(faceCount_) + " faces) cannot fit in a file of " +
                                        std::to_string(in_.fileSize()) + " bytes");
        }
        // The least this mesh can take (one corner a face) must fit in what memory is left,
        // or the reader refuses before allocating instead of failing half-way.
        const std::uint64_t least =
            numbers * sizeof(float) + 4 * sizeof(int) * static_cast<std::uint64_t>(faceCount_) +
            meshRecordBytes(static_cast<std::uint64_t>(vertexCount_), static_cast<std::uint64_t>(faceCount_),
                            static_cast<std::uint64_t>(faceCount_));
        if (least > memoryHeadroomBytes()) {
            return fail(countLine_, "not enough memory for " + formatCount(static_cast<std::uint64_t>(vertexCount_)) +
                                        " vertices and " + formatCount(static_cast<std::uint64_t>(faceCount_)) +
                                        " faces (at least " + formatBytes(least) + ")");
        }
        coords_.resize(static_cast<std::size_t>(vertexCount_) * stride_);
        for (std::size_t i = 0; i < coords_.size(); ++i) {
            const std::string_view t = in_.token();
            if (t.empty()) {
                return endedEarly("vertex coordinates");
            }
            if (!parseCoordinate(t, coords_[i])) {
                return fail(in_.tokenLine(), "expected a finite decimal number for vertex " +
                                                 std::to_string(i / stride_) + ", found " + quoted(t));
            }
        }
        counts_.resize(static_cast<std::size_t>(faceCount_));
        faceStart_.resize(static_cast<std::size_t>(faceCount_) + 1, 0);
        for (int j = 0; j < faceCount_; ++j) {
            if (!readFace(j)) {
                return false;
            }
        }
        return true;
    }

    // The records the builder is about to make, with every corner known now.
    std::uint64_t meshBytes() const {
        const auto corners = static_cast<std::uint64_t>(indices_.size());
        return meshRecordBytes(static_cast<std::uint64_t>(vertexCount_), corners,
                               static_cast<std::uint64_t>(faceCount_));
    }
    int vertexCount() const { return vertexCount_; }
    int faceCount() const { return faceCount_; }

    bool build(Mesh& mesh, MeshFlags& flags, OffFormat format) {
        std::vector<const int*> faces(static_cast<std::size_t>(faceCount_));
        for (int j = 0; j < faceCount_; ++j) {
            faces[j] = indices_.data() + faceStart_[j];
        }
        return buildMeshFromPolygons(vertexCount_, coords_.data(), faceCount_, counts_.data(), faces.data(),
                                     format, mesh, flags);
    }

private:
    bool fail(int line, const std::string& message) {
        if (error_ != nullptr) {
            error_->line = line;
            error_->message = message;
        }
        return false;
    }

    bool endedEarly(const std::string& what) { return fail(in_.line(), "the file ends in the middle of the " + what); }

    bool readCount(const char* what, int& out) {
        const std::string_view t = in_.token();
        countLine_ = in_.tokenLine();
        if (t.empty()) {
            return endedEarly(std::string("header: no ") + what);
        }
        if (!parseInt(t, out)) {
            return fail(countLine_, std::string("expected the ") + what + " (a whole number), found " + quoted(t));
        }
        if (out < 0) {
            return fail(countLine_, std::string("the ") + what + " is negative (" + std::to_string(out) + ")");
        }
        return true;
    }

    bool readFace(int j) {
        const std::string_view t = in_.token();
        if (t.empty()) {
            return endedEarly("faces: face " + std::to_string(j) + " of " + std::to_string(faceCount_) + " is missing");
        }
        int n = 0;
        const int line = in_.tokenLine();
        if (!parseInt(t, n)) {
            return fail(line, "expected the corner count of face " + std::to_string(j) + ", found " + quoted(t));
        }
        if (n < 1) {
            return fail(line, "face " + std::to_string(j) + " has " + std::to_string(n) +
                                  " corners; a face needs at least one");
        }
        if (static_cast<std::uint64_t>(n) * 2 > in_.remaining()) {
            return fail(line, "face " + std::to_string(j) + " claims " + std::to_string(n) +
                                  " corners, more than the rest of the file can hold");
        }
        counts_[j] = n;
        faceStart_[j + 1] = faceStart_[j] + n;
        for (int k = 0; k < n; ++k) {
            const std::string_view it = in_.token();
            if (it.empty()) {
                return endedEarly("corners of face " + std::to_string(j));
            }
            int index = 0;
            if (!parseInt(it, index)) {
                return fail(in_.tokenLine(), "expected a vertex index in face " + std::to_string(j) + ", found " + quoted(it));
            }
            if (index < 0 || index >= vertexCount_) {
                return fail(in_.tokenLine(), "face " + std::to_string(j) + " names vertex " + std::to_string(index) +
                                                 ", outside 0.." + std::to_string(vertexCount_ - 1));
            }
            indices_.push_back(index);
        }
        in_.skipLine();  // a face colour, or anything else, up to the newline
        return true;
    }

    Scanner in_;
    int stride_;
    OffReadError* error_;
    int countLine_ = 1;
    int vertexCount_ = 0;
    int faceCount_ = 0;
    int edgeCount_ = 0;
    std::vector<float> coords_;
    std::vector<int> counts_;
    std::vector<std::size_t> faceStart_;
    std::vector<int> indices_;
};

}  // namespace

bool readOffText(const char* data, std::size_t size, OffFormat format, Mesh& mesh, MeshFlags& flags,
                 OffReadError* error) {
    auto fail = [error](std::string message) {
        if (error != nullptr) {
            *error = {0, std::move(message)};
        }
        return false;
    };
    try {
        BodyParser parser(data, size, format, error);
        if (!parser.parse()) {
            return false;
        }
        const std::uint64_t need = parser.meshBytes();
        if (need > memoryHeadroomBytes()) {
            return fail("not enough memory for a mesh of " + formatCount(static_cast<std::uint64_t>(parser.faceCount())) +
                        " faces (about " + formatBytes(need) + ")");
        }
        try {
            if (!parser.build(mesh, flags, format)) {
                return fail("the faces do not form a mesh");
            }
        } catch (const std::bad_alloc&) {
            mesh.clear();  // half built: better empty than inconsistent
            throw;
        }
    } catch (const std::bad_alloc&) {
        return fail("not enough memory to read the mesh");
    }
    return true;
}

bool readOffMesh(const std::string& path, OffFormat format, Mesh& mesh, MeshFlags& flags, OffReadError* error) {
    InputFile file;
    if (!file.read(path)) {
        if (error != nullptr) {
            *error = {0, file.error()};
        }
        return false;
    }
    return readOffText(file.data(), file.size(), format, mesh, flags, error);
}

}  // namespace tessary
