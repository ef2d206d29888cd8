/*
 * Turns OBJ text held in memory into indexed polygons in one forward pass, then checks the corner
 * indices. nextStatement yields a logical line, LineWords cuts it into words, and the first word
 * sends the rest to readVertex or readFace, which append straight to the caller's output.
 * Statement order matters: a negative index is resolved against the vertices read so far, while a
 * positive one may point ahead and is judged at the end. A refusal returns false at once and
 * leaves in the output what was appended before it.
 */
#include "io/obj_reader.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "io/number_tokens.h"

namespace tessary {

namespace {

// Returns false in every case, so a caller can report and refuse in one return statement; with a
// null error the message is dropped.
bool fail(MeshReadError* error, int line, const std::string& message) {
    if (error != nullptr) {
        error->line = line;
        error->message = message;
    }
    return false;
}

// Words of one statement, split at spaces and tabs, up to a comment.
class LineWords {
public:
    explicit LineWords(std::string_view line) : rest_(line) {}
    // An empty view means the statement has no more words, and later calls keep returning it. The
    // words are views into the line passed in, so they last no longer than its text.
    std::string_view next() {
        std::size_t i = 0;
        while (i < rest_.size() && (rest_[i] == ' ' || rest_[i] == '\t' || rest_[i] == '\r')) {
            ++i;
        }
        if (i == rest_.size() || rest_[i] == '#') {
            rest_ = {};
            return {};
        }
        std::size_t j = i;
        // A '#' ends a word even with no blank before it: 12#x gives 12, and the next call stops
        // at the '#'.
        while (j < rest_.size() && rest_[j] != ' ' && rest_[j] != '\t' && rest_[j] != '\r' && rest_[j] != '#') {
            ++j;
        }
        const std::string_view w = rest_.substr(i, j - i);
        rest_.remove_prefix(j);
        return w;
    }

private:
    std::string_view rest_;
};

// Good for one read: the cursor and line counters are never rewound. The output must come in
// without faces, because faceLines_ is indexed by the output's face numbers.
class ObjReader {
public:
    ObjReader(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error, Progress& progress)
        : data_(data), p_(data), end_(data + size), out_(out), error_(error), progress_(progress) {}

    bool read() {
        std::string_view line;
        progress_.beginPhase(0.0, kParseShare, static_cast<std::uint64_t>(end_ - data_));
        while (nextStatement(line)) {
            progress_.advance(static_cast<std::uint64_t>(p_ - data_));
            LineWords words(line);
            const std::string_view keyword = words.next();
            if (keyword == "v") {
                if (!readVertex(words)) {
                    return false;
                }
            } else if (keyword == "f") {
                if (!readFace(words)) {
                    return false;
                }
            }
            // Everything else (vt, vn, g, o, usemtl, mtllib, s, l, p, ...) says nothing about the surface.
        }
        if (out_.vertexCount() == 0) {
            return fail(error_, 0, "the OBJ file holds no vertices (no v lines)");
        }
        // Pads for colourless vertices after the last coloured one, so that colours are either
        // absent altogether or one per vertex.
        if (!out_.vertexColors.empty()) {
            out_.vertexColors.resize(out_.vertexCount());
        }
        // Positive indices may point forward; check them against the final count.
        const std::size_t n = out_.vertexCount();
        for (std::size_t j = 0; j < out_.faceCount(); ++j) {
            for (std::size_t k = out_.starts[j]; k < out_.starts[j + 1]; ++k) {
                if (static_cast<std::size_t>(out_.indices[k]) >= n) {
                    return fail(error_, faceLines_[j],
                                "face " + std::to_string(j) + " names vertex " + std::to_string(out_.indices[k] + 1) +
                                    ", beyond the " + std::to_string(n) + " vertices of the file");
                }
            }
        }
        return true;
    }

private:
    // The next statement, with its continuation lines joined; false at the end.
    bool nextStatement(std::string_view& statement) {
        if (p_ >= end_) {
            return false;
        }
        // Clearing this buffer invalidates the view given out for an earlier joined statement, so
        // a statement must be used up before the next is fetched.
        joined_.clear();
        bool usedJoin = false;
        line_ = nextLine_;
        for (;;) {
            const char* start = p_;
            const void* nl = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
            const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end_;
            p_ = nl != nullptr ? stop + 1 : end_;
            ++nextLine_;
            std::string_view piece(start, static_cast<std::size_t>(stop - start));
            if (!piece.empty() && piece.back() == '\r') {
                piece.remove_suffix(1);
            }
            if (piece.empty() || piece.back() != '\\' || p_ >= end_) {
                if (!usedJoin) {
                    statement = piece;
                    return true;
                }
                joined_.append(piece);
                statement = joined_;
                return true;
            }
            piece.remove_suffix(1);
            joined_.append(piece);
            // Without the space, "f 1 2\" followed by "3" would read as corners 1 and 23.
            joined_ += ' ';
            usedJoin = true;
        }
    }

    bool readVertex(LineWords& words) {
        float p[3];
        for (int k = 0; k < 3; ++k) {
            const std::string_view t = words.next();
            if (t.empty()) {
                return fail(error_, line_, "a v line needs three coordinates");
            }
            if (!parseCoordinate(t, p[k])) {
                return fail(error_, line_,
                            "expected a finite decimal number for vertex " + std::to_string(out_.vertexCount() + 1) +
                                ", found " + quotedToken(t));
            }
        }
        // Keeps the vertex count and the indices within int, which readFace relies on when it
        // narrows count + i.
        if (out_.vertexCount() >= static_cast<std::size_t>(INT_MAX)) {
            return fail(error_, line_, "too many vertices for Tessary to open");
        }
        readVertexColor(words);
        out_.addVertex(p);
        return true;
    }

    // Exactly three numbers after the position are a colour, each a fraction of full. Anything
    // else (a weight, or what some exporters write as nan or a word) is not read. Vertices
    // without a colour in a file where others have one are white.
    void readVertexColor(LineWords& words) {
        float c[3];
        for (float& v : c) {
            if (!parseCoordinate(words.next(), v)) {
                return;
            }
        }
        if (!words.next().empty()) {
            return;
        }
        // Runs before addVertex, so vertexCount is still this vertex's own index. If the third
        // vertex is the first with a colour, the resize makes two filler entries and the push puts
        // its colour at index 2.
        out_.vertexColors.resize(out_.vertexCount());
        out_.vertexColors.push_back({channelFromUnit(c[0]), channelFromUnit(c[1]), channelFromUnit(c[2]), 255});
    }

    bool readFace(LineWords& words) {
        const std::size_t face = out_.faceCount();
        int corners = 0;
        for (std::string_view t = words.next(); !t.empty(); t = words.next()) {
            // Without a slash, find gives npos and substr takes the whole word; 7//3 gives 7. What
            // follows the slash is not checked.
            const std::string_view index = t.substr(0, t.find('/'));
            int i = 0;
            const IntToken kind = parseIntToken(index, i);
            if (kind == IntToken::NotAnInteger) {
                return fail(error_, line_,
                            "expected a vertex index in face " + std::to_string(face) + ", found " + quotedToken(t));
            }
            const long long count = static_cast<long long>(out_.vertexCount());
            if (kind == IntToken::TooLarge || i == 0 || (i < 0 && -static_cast<long long>(i) > count)) {
                return fail(error_, line_,
                            "face " + std::to_string(face) + " names vertex " + std::string(index) +
                                (i == 0 && kind == IntToken::Ok ? " (OBJ counts vertices from 1)"
                                                                : ", outside the vertices so far"));
            }
            // With five vertices read, -1 becomes 5 - 1 = 4, the latest vertex, and 1 becomes 0.
            out_.indices.push_back(i > 0 ? i - 1 : static_cast<int>(count + i));
            ++corners;
        }
        if (corners == 0) {
            return fail(error_, line_, "face " + std::to_string(face) + " has no corners");
        }
        out_.endFace();
        // Must stay in step with endFace, one entry per finished face, so that the final check in
        // read can name the line.
        faceLines_.push_back(line_);
        return true;
    }

    const char* data_;
    const char* p_;
    const char* end_;
    IndexedPolygons& out_;
    MeshReadError* error_;
    Progress& progress_;
    std::string joined_;
    int line_ = 1;
    int nextLine_ = 1;
    std::vector<int> faceLines_;
};

}  // namespace

bool readObjData(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error) {
    return readObjPolygons(data, size, out, error, noProgress());
}

bool readObjPolygons(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                     Progress& progress) {
    return ObjReader(data, size, out, error, progress).read();
}

}  // namespace tessary
