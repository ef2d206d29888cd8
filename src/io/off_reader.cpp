#include "io/off_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "io/number_tokens.h"
#include "io/off_colors.h"
#include "io/off_reader_lines.h"
#include "mesh/huge_pages.h"
#include "mesh/light_parallel_for.h"
#include "mesh/memory_budget.h"
#include "mesh/mesh_builder.h"
#include "mesh/mesh_builder_flat.h"

namespace tessary {

namespace {

std::atomic<std::uint64_t> parallelBodies{0};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strict: the grammar as Tessary has always read it (whitespace-separated tokens, lines end at
// LF). Relaxed: OFF as other tools write it: '#' comments, CR-only line ends, and vertex
// lines that carry more numbers than their keyword says.
enum class Grammar { Strict, Relaxed };

// A cursor over the body: whitespace-delimited tokens, counting lines for messages.
class Scanner {
public:
    // `fileSize`: of the whole file, when these bytes are only its start.
    Scanner(const char* data, std::size_t size, Grammar grammar, std::uint64_t fileSize)
        : p_(data),
          end_(data + size),
          nextCheck_(end_),
          size_(size),
          fileSize_(fileSize),
          relaxed_(grammar == Grammar::Relaxed) {}

    // From here on, a long run of blanks or of comment text is a check point of `progress`
    // every kCheckBytes: a file of nothing but spaces must stop as promptly as any other.
    void watch(const Progress& progress) {
        progress_ = &progress;
        scheduleCheck();
    }

    struct Mark {
        const char* p;
        int line;
    };
    Mark mark() const { return {p_, line_}; }
    void reset(Mark m) {
        p_ = m.p;
        line_ = m.line;
    }

    std::uint64_t fileSize() const { return fileSize_; }
    std::size_t position() const { return size_ - remaining(); }
    const char* data() const { return end_ - size_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    int line() const { return line_; }

    // The next token, or an empty view at the end of the text.
    std::string_view token() {
        skipBlank(true);
        return word();
    }
    // The next token if it stands on the current line, else an empty view.
    std::string_view tokenOnLine() {
        skipBlank(false);
        if (p_ < end_ && (*p_ == '\n' || *p_ == '\r')) {
            return {};
        }
        return word();
    }
    int tokenLine() const { return tokenLine_; }

    // Skips the rest of the current line, up to (not including) its line end.
    void skipLine() {
        if (!relaxed_) {
            const void* nl = std::memchr(p_, '\n', remaining());
            p_ = nl != nullptr ? static_cast<const char*>(nl) : end_;
            return;
        }
        while (p_ < end_ && *p_ != '\n' && *p_ != '\r') {
            if (p_ >= nextCheck_) {
                checkPoint();
            }
            ++p_;
        }
    }

private:
    bool endsWord(char c) const { return isSpace(c) || (relaxed_ && c == '#'); }

    static constexpr std::size_t kCheckBytes = std::size_t{1} << 22;

    void scheduleCheck() { nextCheck_ = remaining() > kCheckBytes ? p_ + kCheckBytes : end_; }
    void checkPoint() {
        if (progress_ != nullptr) {
            progress_->checkCancel();
        }
        scheduleCheck();
    }

    void skipBlank(bool crossLines) {
        while (p_ < end_) {
            if (p_ >= nextCheck_) {
                checkPoint();
            }
            const char c = *p_;
            if (relaxed_ && c == '#') {
                skipLine();
                continue;
            }
            if (!isSpace(c)) {
                return;
            }
            if (c == '\n' || c == '\r') {
                if (!crossLines) {
                    return;
                }
                // LF ends a line; so does a CR that no LF follows (old Mac files).
                if (c == '\n' || (relaxed_ && (p_ + 1 == end_ || p_[1] != '\n'))) {
                    ++line_;
                }
            }
            ++p_;
        }
    }

    std::string_view word() {
        const char* start = p_;
        while (p_ < end_ && !endsWord(*p_)) {
            ++p_;
        }
        tokenLine_ = line_;
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    const char* p_;
    const char* end_;
    const char* nextCheck_;
    const Progress* progress_ = nullptr;
    std::size_t size_;
    std::uint64_t fileSize_;
    bool relaxed_;
    int line_ = 1;
    int tokenLine_ = 1;
};

// What the first word of a relaxed file says: the keyword's letters, the dimension letters,
// and a vertex count glued to it ("OFF8").
struct RelaxedKeyword {
    OffFormat format = OffPlain;
    bool fourDimensional = false;   // "4OFF"
    bool dimensionFollows = false;  // "nOFF": the dimension is the next number
    bool binary = false;            // "OFF BINARY"
    std::string_view gluedCount;
};

std::optional<RelaxedKeyword> parseRelaxedKeyword(std::string_view t) {
    RelaxedKeyword k;
    auto accept = [&](std::string_view letters) {
        if (t.substr(0, letters.size()) == letters) {
            t.remove_prefix(letters.size());
            return true;
        }
        return false;
    };
    if (accept("ST")) {
        k.format |= OffHasTexCoords;
    }
    if (accept("C")) {
        k.format |= OffHasColors;
    }
    if (accept("N")) {
        k.format |= OffHasNormals;
    }
    k.fourDimensional = accept("4");
    k.dimensionFollows = accept("n");
    if (!accept("OFF")) {
        return std::nullopt;
    }
    // As in the strict grammar, letters after the final F are not looked at; digits there are
    // the vertex count, written without a space.
    std::size_t digits = 0;
    while (digits < t.size() && isDigit(t[digits])) {
        ++digits;
    }
    if (digits == t.size()) {
        k.gluedCount = t;
    }
    return k;
}

class BodyParser {
public:
    BodyParser(const char* data, std::size_t size, OffFormat format, Grammar grammar, MeshReadError* error)
        : BodyParser(data, size, size, format, grammar, error) {}
    // The header from the first `size` bytes of a file of `fileSize` bytes.
    BodyParser(const char* data, std::size_t size, std::uint64_t fileSize, OffFormat format, Grammar grammar,
               MeshReadError* error)
        : in_(data, size, grammar, fileSize),
          grammar_(grammar),
          format_(format),
          stride_(offStride(format)),
          error_(error) {}

    OffFormat format() const { return format_; }
    Scanner::Mark mark() const { return in_.mark(); }
    void reset(Scanner::Mark m) { in_.reset(m); }
    const char* data() const { return in_.data(); }
    std::size_t size() const { return in_.position() + in_.remaining(); }

    // The keyword and the counts, checked against the file and the memory left.
    bool parseHeader() {
        if (grammar_ == Grammar::Strict) {
            in_.token();  // the keyword
            if (!readCount("vertex count", vertexCount_)) {
                return false;
            }
        } else if (!readRelaxedHeader()) {
            return false;
        }
        if (!readCount("face count", faceCount_)) {
            return false;
        }
        if (grammar_ == Grammar::Relaxed && !edgeCountFollows()) {
            edgeCount_ = 0;  // nothing reads it, and some writers leave it out
        } else if (!readCount("edge count", edgeCount_)) {
            return false;
        }
        if (vertexCount_ == 0) {
            return fail(countLine_, "the vertex count is 0: the file holds no mesh");
        }
        // Every number takes at least two bytes and a face at least two numbers, so larger
        // counts cannot be honest; refusing them first keeps a tiny file from claiming gigabytes.
        // (A relaxed vertex line holds at least its position, whatever its keyword.)
        const int minStride = grammar_ == Grammar::Strict ? stride_ : 3;
        const std::uint64_t numbers =
            static_cast<std::uint64_t>(vertexCount_) * minStride + 2 * static_cast<std::uint64_t>(faceCount_);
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
        return true;
    }

    // The vertex and face records, token by token, after parseHeader().
    bool parseBody(Progress& progress) {
        progress.beginPhase(0.0, kParseShare, in_.fileSize());
        progress_ = &progress;
        in_.watch(progress);
        if (grammar_ == Grammar::Strict || !readVertexLines()) {
            if (!readVertexRecords()) {
                return false;
            }
        }
        counts_.resize(static_cast<std::size_t>(faceCount_));
        faceStart_.resize(static_cast<std::size_t>(faceCount_) + 1, 0);
        for (int j = 0; j < faceCount_; ++j) {
            if (!readFace(j)) {
                return false;
            }
            progress.advance(in_.position());
        }
        progress.endPhase();
        return true;
    }

    // The records the builder is about to make, with every corner known now.
    std::uint64_t meshBytes() const {
        const auto corners = static_cast<std::uint64_t>(fromLines_ ? lines_.polygons.cornerCount() : indices_.size());
        return meshRecordBytes(static_cast<std::uint64_t>(vertexCount_), corners,
                               static_cast<std::uint64_t>(faceCount_));
    }
    int faceCount() const { return faceCount_; }

    // Only after parseHeader(): the strict body laid out one record per line, read on all
    // cores from `source` (the bytes the header came from, or the same file); false (nothing
    // decided) for any other layout or anything to refuse.
    bool parseBodyInParallel(OffByteSource& source, Progress& progress) {
        if (grammar_ != Grammar::Strict) {
            return false;
        }
        progress.beginPhase(0.0, kParseShare, in_.fileSize());
        // The rest of the header line must be blank: its next token would be a coordinate.
        const char* p = in_.data() + in_.position();
        const char* end = in_.data() + in_.remaining() + in_.position();
        while (p < end && *p != '\n') {
            if (!isSpace(*p)) {
                return false;
            }
            ++p;
        }
        if (p == end) {
            return false;
        }
        const auto bodyOffset = static_cast<std::uint64_t>(p + 1 - in_.data());
        if (!parseOffLines(source, bodyOffset, vertexCount_, faceCount_, stride_, lines_, progress)) {
            return false;
        }
        fromLines_ = true;
        coordsFormat_ = format_;
        parallelBodies.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    bool build(Mesh& mesh, MeshFlags& flags, Progress& progress) {
        if (fromLines_) {
            std::vector<Rgba> colors = vertexColors(lines_.polygons.coords.data());
            if (!buildMeshFromCornerLists(lines_.polygons, mesh, flags, progress)) {
                return false;
            }
            mesh.setVertexColors(std::move(colors));
            mesh.setFaceColors(std::move(lines_.faceColors));
            return true;
        }
        std::vector<const int*> faces;
        reserveLarge(faces, static_cast<std::size_t>(faceCount_));
        faces.resize(static_cast<std::size_t>(faceCount_));
        lightParallelFor(faces.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t j = begin; j < end; ++j) {
                faces[j] = indices_.data() + faceStart_[j];
            }
        });
        if (!buildMeshFromPolygons(vertexCount_, coords_.data(), faceCount_, counts_.data(), faces.data(),
                                   offStride(coordsFormat_), mesh, flags, progress)) {
            return false;
        }
        mesh.setVertexColors(vertexColors(coords_.data()));
        mesh.setFaceColors(std::move(faceColors_));
        return true;
    }

    // A vertex's colour follows its position and normal, when the keyword says it has one.
    std::vector<Rgba> vertexColors(const float* coords) const {
        if (lineColorCount_ != 0) {
            std::vector<Rgba> colors(static_cast<std::size_t>(vertexCount_));
            for (std::size_t i = 0; i < colors.size(); ++i) {
                colors[i] = offColorFromNumbers(lineColors_.data() + i * 4, lineColorCount_);
            }
            return colors;
        }
        if ((coordsFormat_ & OffHasColors) == 0) {
            return {};
        }
        const auto stride = static_cast<std::size_t>(offStride(coordsFormat_));
        const std::size_t at = (coordsFormat_ & OffHasNormals) != 0 ? 6 : 3;
        std::vector<Rgba> colors(static_cast<std::size_t>(vertexCount_));
        for (std::size_t i = 0; i < colors.size(); ++i) {
            colors[i] = offColorFromNumbers(coords + i * stride + at, 3);
        }
        return colors;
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

    bool countFrom(std::string_view t, const char* what, int& out) {
        if (t.empty()) {
            return endedEarly(std::string("header: no ") + what);
        }
        switch (parseIntToken(t, out)) {
            case IntToken::Ok:
                break;
            case IntToken::TooLarge:
                return fail(countLine_, std::string("the ") + what + " " + std::string(t) +
                                            " is too large (Tessary reads at most 2147483647)");
            case IntToken::NotAnInteger:
                return fail(countLine_,
                            std::string("expected the ") + what + " (a whole number), found " + quotedToken(t));
        }
        if (out < 0) {
            return fail(countLine_, std::string("the ") + what + " is negative (" + std::to_string(out) + ")");
        }
        return true;
    }

    bool readCount(const char* what, int& out) {
        const std::string_view t = in_.token();
        countLine_ = in_.tokenLine();
        return countFrom(t, what, out);
    }

    // Whether an edge count comes after the face count: it does when it stands on the same line,
    // or alone on a line of its own; a line of several numbers is the first vertex.
    bool edgeCountFollows() {
        const Scanner::Mark afterFaces = in_.mark();
        bool follows = !in_.tokenOnLine().empty();
        if (!follows) {
            follows = in_.token().empty() || in_.tokenOnLine().empty();
        }
        in_.reset(afterFaces);
        return follows;
    }

    // The keyword may be missing (the file starts with its counts), carry the vertex count
    // glued to it, or announce a mesh that is not three-dimensional.
    bool readRelaxedHeader() {
        const Scanner::Mark start = in_.mark();
        const std::string_view first = in_.token();
        countLine_ = in_.tokenLine();
        if (first.empty()) {
            return fail(in_.line(), "the file is empty: it holds no mesh");
        }
        int ignored = 0;
        if (parseIntToken(first, ignored) != IntToken::NotAnInteger) {
            in_.reset(start);  // no keyword: the counts come first
            format_ = OffPlain;
            stride_ = 3;
            return readCount("vertex count", vertexCount_);
        }
        const auto keyword = parseRelaxedKeyword(first);
        if (!keyword) {
            return fail(countLine_, notOffMessage(first));
        }
        format_ = keyword->format;
        stride_ = offStride(format_);
        if (keyword->fourDimensional && !keyword->dimensionFollows) {
            return fail(countLine_,
                        "a 4-dimensional mesh (" + std::string(first) + "): Tessary opens 3-dimensional meshes");
        }
        if (keyword->dimensionFollows) {
            int dimension = 0;
            if (!readCount("dimension", dimension)) {
                return false;
            }
            const long long d = static_cast<long long>(dimension) + (keyword->fourDimensional ? 1 : 0);
            if (d != 3) {
                return fail(countLine_, "a " + std::to_string(d) + "-dimensional mesh (" + std::string(first) +
                                            "): Tessary opens 3-dimensional meshes");
            }
        }
        if (!keyword->gluedCount.empty()) {
            return countFrom(keyword->gluedCount, "vertex count", vertexCount_);
        }
        const Scanner::Mark afterKeyword = in_.mark();
        const std::string_view next = in_.token();
        if (next == "BINARY") {
            return fail(in_.tokenLine(), "a binary OFF file: Tessary reads OFF text");
        }
        in_.reset(afterKeyword);
        return readCount("vertex count", vertexCount_);
    }

    static std::string notOffMessage(std::string_view first) {
        if (first == "appearance" || first.front() == '{' || first.front() == '(') {
            return "an object description with appearance settings, not an OFF file";
        }
        return "not an OFF file: it must begin with an OFF keyword or the vertex, face and edge counts, found " +
               quotedToken(first);
    }

    // Vertex records as a stream of stride numbers each, wherever the line breaks fall.
    bool readVertexRecords() {
        coords_.resize(static_cast<std::size_t>(vertexCount_) * stride_);
        for (std::size_t i = 0; i < coords_.size(); ++i) {
            const std::string_view t = in_.token();
            if (t.empty()) {
                return endedEarly("vertex coordinates");
            }
            if (!parseCoordinate(t, coords_[i])) {
                return fail(in_.tokenLine(), "expected a finite decimal number for vertex " +
                                                 std::to_string(i / stride_) + ", found " + quotedToken(t));
            }
            progress_->advance(in_.position());
        }
        coordsFormat_ = format_;
        return true;
    }

    // One vertex per line, each line with the same count of numbers, at least three: the
    // position and then whatever the writer added (an RGBA colour, a normal), which is
    // dropped. False, with the scanner back where it was, when the file is not laid out so.
    bool readVertexLines() {
        const Scanner::Mark start = in_.mark();
        coords_.resize(static_cast<std::size_t>(vertexCount_) * 3);
        // A colour keyword's numbers follow the position (and the normal, if the keyword has
        // one): three or four of them, RGB or RGBA, whichever the writer chose.
        const bool colored = (format_ & OffHasColors) != 0;
        const int colorAt = (format_ & OffHasNormals) != 0 ? 6 : 3;
        bool colorsAreNumbers = colored;
        if (colored) {
            lineColors_.assign(static_cast<std::size_t>(vertexCount_) * 4, 0.0F);
        }
        int perLine = 0;
        for (int i = 0; i < vertexCount_; ++i) {
            int n = 0;
            for (std::string_view t = in_.token(); !t.empty(); t = in_.tokenOnLine(), ++n) {
                float value = 0;
                if (n < 3 ? !parseCoordinate(t, value) : !isDecimalToken(t)) {
                    n = -1;
                    break;
                }
                if (n < 3) {
                    coords_[static_cast<std::size_t>(i) * 3 + n] = value;
                } else if (colorsAreNumbers && n >= colorAt && n < colorAt + 4) {
                    colorsAreNumbers = parseCoordinate(t, lineColors_[static_cast<std::size_t>(i) * 4 + (n - colorAt)]);
                }
            }
            if (n < 3 || (i > 0 && n != perLine)) {
                in_.reset(start);
                lineColors_.clear();
                return false;
            }
            perLine = n;
            progress_->advance(in_.position());
        }
        coordsFormat_ = OffPlain;
        const int colorCount = perLine - colorAt - ((format_ & OffHasTexCoords) != 0 ? 2 : 0);
        lineColorCount_ = colorsAreNumbers && (colorCount == 3 || colorCount == 4) ? colorCount : 0;
        if (lineColorCount_ == 0) {
            lineColors_.clear();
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
        switch (parseIntToken(t, n)) {
            case IntToken::Ok:
                break;
            case IntToken::TooLarge:
                return fail(line, "face " + std::to_string(j) + " claims " + std::string(t) +
                                      " corners, more than the rest of the file can hold");
            case IntToken::NotAnInteger:
                return fail(line,
                            "expected the corner count of face " + std::to_string(j) + ", found " + quotedToken(t));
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
            const IntToken kind = parseIntToken(it, index);
            if (kind == IntToken::NotAnInteger) {
                return fail(in_.tokenLine(),
                            "expected a vertex index in face " + std::to_string(j) + ", found " + quotedToken(it));
            }
            if (kind == IntToken::TooLarge || index < 0 || index >= vertexCount_) {
                return fail(in_.tokenLine(), "face " + std::to_string(j) + " names vertex " + std::string(it) +
                                                 ", outside 0.." + std::to_string(vertexCount_ - 1));
            }
            indices_.push_back(index);
            progress_->advance(in_.position());  // one face may hold most of the file
        }
        // A face colour, or anything else, up to the line end.
        std::string_view tail[5];
        int tailCount = 0;
        while (tailCount < 5 && !(tail[tailCount] = in_.tokenOnLine()).empty()) {
            ++tailCount;
        }
        if (const auto color = offFaceColor(tail, tailCount)) {
            faceColors_.resize(static_cast<std::size_t>(faceCount_));
            faceColors_[static_cast<std::size_t>(j)] = *color;
        }
        in_.skipLine();
        return true;
    }

    Scanner in_;
    Progress* progress_ = &noProgress();
    Grammar grammar_;
    OffFormat format_;
    OffFormat coordsFormat_ = OffPlain;
    int stride_;
    MeshReadError* error_;
    int countLine_ = 1;
    int vertexCount_ = 0;
    int faceCount_ = 0;
    int edgeCount_ = 0;
    std::vector<float> coords_;
    std::vector<int> counts_;
    std::vector<std::size_t> faceStart_;
    std::vector<int> indices_;
    std::vector<Rgba> faceColors_;   // empty while no face line has held a colour
    std::vector<float> lineColors_;  // four a vertex, from relaxed vertex lines with colours
    int lineColorCount_ = 0;         // the colour numbers each of those lines held (3 or 4), or 0
    OffLineRecords lines_;           // instead of the five above, from the parse on all cores
    bool fromLines_ = false;
};

// "OFF8 6 12": the relaxed grammar's vertex count written against the keyword.
bool countGluedToKeyword(const char* data, std::size_t size) {
    std::size_t letters = 0;
    while (letters < size && letters < kOffKeywordBytes && !isSpace(data[letters]) && !isDigit(data[letters])) {
        ++letters;
    }
    return letters < size && isDigit(data[letters]);
}

// What a file read as it arrives looks at before its body.
constexpr std::size_t kHeaderBytes = std::size_t{1} << 16;

bool parseAndBuild(BodyParser& parser, Mesh& mesh, MeshFlags& flags, MeshReadError* error, Progress& progress) {
    auto fail = [error](std::string message) {
        if (error != nullptr) {
            *error = {0, std::move(message)};
        }
        return false;
    };
    try {
        if (!parser.parseHeader()) {
            return false;
        }
        const Scanner::Mark body = parser.mark();
        MemoryByteSource bytes(parser.data(), parser.size());
        if (!parser.parseBodyInParallel(bytes, progress)) {
            parser.reset(body);
            if (!parser.parseBody(progress)) {
                return false;
            }
        }
        const std::uint64_t need = parser.meshBytes();
        if (need > memoryHeadroomBytes()) {
            return fail("not enough memory for a mesh of " +
                        formatCount(static_cast<std::uint64_t>(parser.faceCount())) + " faces (about " +
                        formatBytes(need) + ")");
        }
        // Built aside, so that a refusal, a cancel or a failed allocation leaves `mesh` alone.
        Mesh built;
        {
            const Progress::Scope scope(progress, kParseShare, 1.0);
            if (!parser.build(built, flags, progress)) {
                return fail("the faces do not form a mesh");
            }
        }
        progress.checkCancel();  // a cancel heard at the very end still keeps the old mesh
        mesh = std::move(built);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory to read the mesh");
    }
    return true;
}

}  // namespace

std::uint64_t compactOffParallelBodies() {
    return parallelBodies.load(std::memory_order_relaxed);
}

bool readOffText(const char* data, std::size_t size, OffFormat format, Mesh& mesh, MeshFlags& flags,
                 MeshReadError* error, Progress& progress) {
    BodyParser parser(data, size, format, Grammar::Strict, error);
    return parseAndBuild(parser, mesh, flags, error, progress);
}

bool readOffData(const char* data, std::size_t size, Mesh& mesh, MeshFlags& flags, OffFormat& format,
                 MeshReadError* error, Progress& progress) {
    // A keyword at the first byte with nothing glued to it: the strict grammar first, so every
    // file it reads keeps exactly the result it always had.
    const auto keyword = decodeOffKeyword(data, size < kOffKeywordBytes ? size : kOffKeywordBytes);
    if (keyword) {
        if (!countGluedToKeyword(data, size)) {
            BodyParser strict(data, size, *keyword, Grammar::Strict, nullptr);
            if (parseAndBuild(strict, mesh, flags, nullptr, progress)) {
                format = *keyword;
                return true;
            }
        }
    }
    // A UTF-8 byte order mark says nothing about the mesh.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    BodyParser relaxed(data, size, OffPlain, Grammar::Relaxed, error);
    if (!parseAndBuild(relaxed, mesh, flags, error, progress)) {
        return false;
    }
    format = relaxed.format();
    return true;
}

bool readOffFileInParallel(int fd, Mesh& mesh, MeshFlags& flags, OffFormat& format, Progress& progress) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    FileByteSource source(fd, fileSize);
    // The header and the rest of its line must stand in the first bytes.
    std::vector<char> head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kHeaderBytes)));
    if (!source.readAt(0, head.data(), head.size())) {
        return false;
    }
    const auto keyword = decodeOffKeyword(head.data(), std::min(head.size(), kOffKeywordBytes));
    if (!keyword || countGluedToKeyword(head.data(), head.size())) {
        return false;
    }
    try {
        BodyParser parser(head.data(), head.size(), fileSize, *keyword, Grammar::Strict, nullptr);
        if (!parser.parseHeader() || !parser.parseBodyInParallel(source, progress) ||
            parser.meshBytes() > memoryHeadroomBytes()) {
            return false;
        }
        Mesh built;
        MeshFlags builtFlags{};
        {
            const Progress::Scope scope(progress, kParseShare, 1.0);
            if (!parser.build(built, builtFlags, progress)) {
                return false;
            }
        }
        progress.checkCancel();  // a cancel heard at the very end still keeps the old mesh
        mesh = std::move(built);
        flags = builtFlags;
    } catch (const std::bad_alloc&) {
        return false;  // the whole read says what did not fit
    }
    format = *keyword;
    return true;
}

bool readOffMesh(const std::string& path, OffFormat format, Mesh& mesh, MeshFlags& flags, MeshReadError* error,
                 Progress& progress) {
    return withInputFileBytes(
        path, error,
        [&](const char* data, std::size_t size) {
            return readOffText(data, size, format, mesh, flags, error, progress);
        },
        progress);
}

}  // namespace tessary
