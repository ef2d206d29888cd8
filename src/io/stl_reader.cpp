/*
 * Turns the bytes of an STL file, binary or ASCII, into indexed triangles. readStlPolygons picks
 * the form: an exact size match goes to readBinary, text that begins with "solid" to AsciiStl, and
 * the rest to readBinary again, whose header check words the refusal. Both readers pass corners
 * through a CornerWelder built on the output, push the vertex number it returns and close a
 * triangle with endFace. stlStartRefused applies the same tests to the first bytes of a file
 * alone. A read that fails returns false and may leave the output partly filled.
 */
#include "io/stl_reader.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/corner_welder.h"
#include "io/number_tokens.h"

namespace tessary {

// facetCountAt80 and readBinary copy the file's little-endian bytes straight into integers and
// floats, with no swapping.
static_assert(std::endian::native == std::endian::little, "the binary STL reader assumes a little-endian host");

namespace {

constexpr std::size_t kHeader = 84;
// 12 bytes of normal and 36 of corners; the last two bytes of a record are not read.
constexpr std::size_t kRecord = 50;
// Every corner becomes at most one vertex, and vertex numbers are ints.
constexpr std::uint64_t kMaxFacets = INT_MAX / 3;

bool fail(MeshReadError* error, int line, const std::string& message) {
    if (error != nullptr) {
        error->line = line;
        error->message = message;
    }
    return false;
}

// Needs at least 84 readable bytes. The copy avoids a misaligned read, since `data` may start at
// any address.
std::uint32_t facetCountAt80(const char* data) {
    std::uint32_t n = 0;
    std::memcpy(&n, data + 80, sizeof n);
    return n;
}

// The header of a binary file of `size` bytes, of which `data` holds at least the first 84
// when there are that many.
bool checkBinaryHeader(const char* data, std::uint64_t size, MeshReadError* error) {
    if (size < kHeader) {
        return fail(error, 0, "too short for an STL file (" + std::to_string(size) + " bytes)");
    }
    const std::uint64_t n = facetCountAt80(data);
    // The count has 32 bits, so this cannot overflow 64: two facets need 84 + 2 * 50 = 184 bytes.
    // Bytes beyond the needed ones are accepted.
    const std::uint64_t needed = kHeader + n * kRecord;
    if (needed > size) {
        return fail(error, 0,
                    "the binary STL header at byte 80 claims " + std::to_string(n) + " facets, which need " +
                        std::to_string(needed) + " bytes; the file has " + std::to_string(size) +
                        " (it is cut short, or it is not an STL file)");
    }
    if (n == 0) {
        return fail(error, 0, "the STL file holds no facets");
    }
    if (n > kMaxFacets) {
        return fail(error, 0, "the STL file has " + std::to_string(n) + " facets, more than Tessary can open");
    }
    return true;
}

bool readBinary(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error, Progress& progress) {
    if (!checkBinaryHeader(data, size, error)) {
        return false;
    }
    const std::uint64_t n = facetCountAt80(data);
    // The header check has already tied n to the real file size, so a false count cannot ask for
    // more memory than the file's length justifies.
    out.coords.reserve(static_cast<std::size_t>(n) * 3);
    out.counts.reserve(static_cast<std::size_t>(n));
    out.starts.reserve(static_cast<std::size_t>(n) + 1);
    out.indices.reserve(static_cast<std::size_t>(n) * 3);
    CornerWelder welder(out, static_cast<std::size_t>(n) / 2);
    progress.beginPhase(0.0, kParseShare, n);
    for (std::uint64_t f = 0; f < n; ++f) {
        progress.advance(f);
        const char* record = data + kHeader + f * kRecord;
        float corners[9];
        // Records are 50 bytes apart, so their floats are often misaligned and have to be copied
        // out.
        std::memcpy(corners, record + 12, sizeof corners);  // after the facet normal
        for (int c = 0; c < 3; ++c) {
            const float* p = corners + 3 * c;
            for (int k = 0; k < 3; ++k) {
                if (!std::isfinite(p[k])) {
                    // For facet 1, corner 2, y this gives 84 + 50 + 12 + 7 * 4 = byte 174.
                    const std::size_t at = kHeader + f * kRecord + 12 + (3 * c + k) * 4;
                    return fail(error, 0,
                                "byte " + std::to_string(at) + ": facet " + std::to_string(f) +
                                    " has a coordinate that is not a finite number");
                }
            }
            out.indices.push_back(welder.vertexAt(p));
        }
        out.endFace();
    }
    return true;
}

// Accepts the same six characters as kSpace. The first test turns most bytes away with one
// comparison.
bool isSpace(char c) {
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r'));
}

// `b` in lower case; most files write their keywords so, which the first test catches.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    if (a == b) {
        return true;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        x = (x >= 'A' && x <= 'Z') ? static_cast<char>(x - 'A' + 'a') : x;
        y = (y >= 'A' && y <= 'Z') ? static_cast<char>(y - 'A' + 'a') : y;
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Filled at compile time. The index must be an unsigned char: a plain char can be negative for
// bytes from 0x80 up.
struct SpaceTable {
    bool entries[256] = {};
    constexpr SpaceTable() {
        for (const char c : {' ', '\t', '\n', '\r', '\v', '\f'}) {
            entries[static_cast<unsigned char>(c)] = true;
        }
    }
    constexpr bool operator[](unsigned char c) const { return entries[c]; }
};
constexpr SpaceTable kSpace{};

// The words of an ASCII STL file, with line numbers for messages. The file is mostly
// indentation and short words, so the scan is a table lookup a byte.
class Words {
public:
    Words(const char* data, std::size_t size) : p_(data), end_(data + size) {}

    // Returns a view into the file's own bytes, empty only at the end of the data, which callers
    // take as the file ending early or, between solids, as its proper end. A CR LF pair counts as
    // one line, at its LF.
    std::string_view next() {
        while (p_ < end_ && kSpace[static_cast<unsigned char>(*p_)]) {
            if (*p_ == '\n') {
                ++line_;
            } else if (*p_ == '\r' && (p_ + 1 == end_ || p_[1] != '\n')) {
                ++line_;  // a CR-only line end
            }
            ++p_;
        }
        // Taken after the white space, so that line() names the line of the word just returned.
        wordLine_ = line_;
        const char* start = p_;
        while (p_ < end_ && !kSpace[static_cast<unsigned char>(*p_)]) {
            ++p_;
        }
        return {start, static_cast<std::size_t>(p_ - start)};
    }
    // The rest of the line (a solid's name).
    void skipLine() {
        // Stops in front of the line end and leaves it for next() to count. A "solid" without a
        // name therefore does not swallow the line below it.
        while (p_ < end_ && *p_ != '\n' && *p_ != '\r') {
            ++p_;
        }
    }
    int line() const { return wordLine_; }
    const char* position() const { return p_; }

private:
    const char* p_;
    const char* end_;
    int line_ = 1;
    int wordLine_ = 1;
};

// A normal is not used, so any number, even nan, is fine there.
bool isNumberWord(std::string_view t) {
    if (isDecimalToken(t)) {
        return true;
    }
    // One sign is dropped, so that "-nan" and "+Inf" pass as well.
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        t.remove_prefix(1);
    }
    return equalsNoCase(t, "nan") || equalsNoCase(t, "inf") || equalsNoCase(t, "infinity");
}

// A recursive-descent parser with one word of lookahead at most: read() takes the solids,
// readSolid() the facets of one, readFacet() a single triangle. One welder serves the whole file,
// so corners are welded across solids too.
class AsciiStl {
public:
    AsciiStl(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error, Progress& progress)
        : data_(data), words_(data, size), out_(out), welder_(out, size / 400), error_(error), progress_(progress) {
        progress_.beginPhase(0.0, kParseShare, size);
        // About 200 bytes a facet, each vertex in about six facets.
        out.coords.reserve(size / 400 * 3);
        // A file of 4000 bytes reserves 10 vertices (30 floats), 60 indices and 20 faces. These
        // are only estimates; the vectors still grow when facets are written more tersely.
        out.indices.reserve(size / 200 * 3);
        out.counts.reserve(size / 200);
        out.starts.reserve(size / 200 + 1);
    }

    bool read() {
        std::string_view w = words_.next();
        int solids = 0;
        while (!w.empty()) {
            if (!equalsNoCase(w, "solid")) {
                return solids == 0 ? expected("solid", w) : expected("solid or the end of the file", w);
            }
            ++solids;
            // The name is free text and may itself contain words such as "facet", so it must not
            // reach the parser.
            words_.skipLine();
            if (!readSolid()) {
                return false;
            }
            w = words_.next();
        }
        // Checked once after all solids: an empty solid is accepted as long as another one has a
        // facet.
        if (out_.faceCount() == 0) {
            return fail(error_, 0, "the STL file holds no facets");
        }
        return true;
    }

private:
    // Always returns false; keyword() relies on that in its `||`.
    bool expected(const std::string& what, std::string_view found) {
        if (found.empty()) {
            return fail(error_, words_.line(), "the file ends early: expected " + what);
        }
        return fail(error_, words_.line(), "expected " + what + ", found " + quotedToken(found));
    }

    bool keyword(const char* what) {
        const std::string_view w = words_.next();
        return equalsNoCase(w, what) || expected(std::string("\"") + what + "\"", w);
    }

    bool readSolid() {
        for (;;) {
            const std::string_view w = words_.next();
            if (equalsNoCase(w, "endsolid")) {
                words_.skipLine();
                return true;
            }
            // The empty word at the end of the file lands here too, so a missing "endsolid" is an
            // error and the loop ends.
            if (!equalsNoCase(w, "facet")) {
                return expected("facet or endsolid", w);
            }
            progress_.advance(static_cast<std::uint64_t>(words_.position() - data_));
            if (!readFacet()) {
                return false;
            }
        }
    }

    bool readFacet() {
        if (!keyword("normal")) {
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            const std::string_view w = words_.next();
            if (!isNumberWord(w)) {
                return expected("a number of the facet normal", w);
            }
        }
        if (!keyword("outer") || !keyword("loop")) {
            return false;
        }
        // The line of "loop", kept because a wrong corner count is known only at "endloop", lines
        // later.
        const int facetLine = words_.line();
        int corners = 0;
        for (std::string_view w = words_.next(); !equalsNoCase(w, "endloop"); w = words_.next()) {
            progress_.advance(static_cast<std::uint64_t>(words_.position() - data_));
            if (!equalsNoCase(w, "vertex")) {
                return expected("vertex or endloop", w);
            }
            float p[3];
            for (float& v : p) {
                const std::string_view t = words_.next();
                if (!parseCoordinate(t, v)) {
                    return t.empty() ? expected("a coordinate", t)
                                     : fail(error_, words_.line(),
                                            "expected a finite decimal number for a vertex, found " + quotedToken(t));
                }
            }
            // Corners past the third are parsed and counted but not stored, so a quad is reported
            // with its true count of 4.
            if (++corners <= 3) {
                // An ASCII file states no facet count in advance, so the limit on vertex numbers
                // is checked before each corner that could add one.
                if (out_.vertexCount() >= static_cast<std::size_t>(INT_MAX)) {
                    return fail(error_, words_.line(), "too many vertices for Tessary to open");
                }
                out_.indices.push_back(welder_.vertexAt(p));
            }
        }
        if (corners != 3) {
            return fail(error_, facetLine,
                        "a facet with " + std::to_string(corners) + " corners: STL facets are triangles");
        }
        out_.endFace();
        return keyword("endfacet");
    }

    const char* data_;
    Words words_;
    IndexedPolygons& out_;
    CornerWelder welder_;
    MeshReadError* error_;
    Progress& progress_;
};

}  // namespace

bool looksLikeBinaryStl(const char* data, std::size_t size) {
    return looksLikeBinaryStl(data, size, size);
}

bool looksLikeBinaryStl(const char* start, std::size_t startSize, std::uint64_t fileSize) {
    // The size test comes first because the count lies at bytes 80 to 83. Twelve facets match a
    // file of exactly 684 bytes.
    return startSize >= kHeader && kHeader + static_cast<std::uint64_t>(facetCountAt80(start)) * kRecord == fileSize;
}

// False means "not refused yet": it is also the answer when the start is too short to decide.
bool stlStartRefused(const char* start, std::size_t startSize, std::uint64_t fileSize, MeshReadError* error) {
    if (looksLikeBinaryStl(start, startSize, fileSize)) {
        return false;
    }
    std::size_t i = 0;
    while (i < startSize && isSpace(start[i])) {
        ++i;
    }
    // With the whole file at hand, fewer than five bytes left cannot spell "solid", and the header
    // check below gives the reason.
    if (startSize - i < 5) {
        if (startSize < fileSize) {
            return false;  // only the rest can tell whether "solid" follows the white space
        }
    } else if (equalsNoCase(std::string_view(start + i, 5), "solid")) {
        return false;
    }
    // The facet count is not there yet. A complete file this short goes on, and is refused for its
    // size before the count is read.
    if (startSize < kHeader && startSize < fileSize) {
        return false;
    }
    return !checkBinaryHeader(start, fileSize, error);
}

bool readStlData(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error) {
    return readStlPolygons(data, size, out, error, noProgress());
}

bool readStlPolygons(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                     Progress& progress) {
    if (looksLikeBinaryStl(data, size)) {
        return readBinary(data, size, out, error, progress);
    }
    std::size_t i = 0;
    while (i < size && isSpace(data[i])) {
        ++i;
    }
    // Only five letters are compared here; AsciiStl then requires "solid" to be a whole word.
    if (size - i >= 5 && equalsNoCase(std::string_view(data + i, 5), "solid")) {
        return AsciiStl(data, size, out, error, progress).read();
    }
    // Reached without an exact size match: a file with extra bytes after its last record is still
    // read, and others get the header's error.
    return readBinary(data, size, out, error, progress);
}

}  // namespace tessary
