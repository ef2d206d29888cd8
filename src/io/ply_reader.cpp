/*
 * Parses a PLY mesh held in memory into IndexedPolygons, with colours when red, green and blue are
 * all there. PlyReader reads the header into a list of elements, finds the properties that matter,
 * checks the counts against the file size, then walks the body in the header's order. These steps
 * share pos_, the next byte to read, and line_, the line for messages. An ASCII body is split into
 * tokens a line at a time; a binary one is loaded from pos_. The first failure ends the read, and
 * the output may then hold part of the mesh.
 */
#include "io/ply_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/number_tokens.h"

namespace tessary {

namespace {

constexpr const char* kNotPly = "not a PLY file: it must begin with the line \"ply\"";

enum class Encoding { Ascii, LittleEndian, BigEndian };

enum class Type { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

// PLY types go by two sets of names, the old C-like ones and the ones with a bit count, and both
// lead to the same Type. An unknown name gives nullopt, which the header reader turns into an
// error, since a property of unknown size would leave the rest of a binary body unreadable.
std::optional<Type> typeNamed(std::string_view name) {
    struct Name {
        const char* text;
        Type type;
    };
    static const Name names[] = {
        {"char", Type::Int8},     {"int8", Type::Int8},       {"uchar", Type::UInt8},    {"uint8", Type::UInt8},
        {"short", Type::Int16},   {"int16", Type::Int16},     {"ushort", Type::UInt16},  {"uint16", Type::UInt16},
        {"int", Type::Int32},     {"int32", Type::Int32},     {"uint", Type::UInt32},    {"uint32", Type::UInt32},
        {"float", Type::Float32}, {"float32", Type::Float32}, {"double", Type::Float64}, {"float64", Type::Float64},
    };
    for (const Name& n : names) {
        if (name == n.text) {
            return n.type;
        }
    }
    return std::nullopt;
}

// The bytes a value takes in a binary body. ASCII values have no fixed size and do not use this
// for moving ahead.
std::size_t sizeOf(Type t) {
    switch (t) {
        case Type::Int8:
        case Type::UInt8:
            return 1;
        case Type::Int16:
        case Type::UInt16:
            return 2;
        case Type::Int32:
        case Type::UInt32:
        case Type::Float32:
            return 4;
        case Type::Float64:
            return 8;
    }
    return 1;
}

bool isInteger(Type t) {
    return t != Type::Float32 && t != Type::Float64;
}

// One property line of the header. For a list, type is that of the items and countType that of the
// number before them; for a single value countType has no meaning.
struct Property {
    std::string name;
    Type type = Type::Float32;
    bool isList = false;
    Type countType = Type::UInt8;
};

// One element line with the properties that followed it. Their order is the order of the values in
// the body, so it must be kept. The count was parsed as an int, so it is at most 2147483647.
struct Element {
    std::string name;
    std::uint64_t count = 0;
    std::vector<Property> properties;
};

// Where a vertex's position and a face's corners are found.
struct Layout {
    int vertexElement = -1;
    int faceElement = -1;
    int x = -1, y = -1, z = -1;  // property numbers in the vertex element
    int corners = -1;            // the list property in the face element
    // red, green, blue, alpha property numbers; colours count only when all of r, g, b are there
    int vertexColor[4] = {-1, -1, -1, -1};
    int faceColor[4] = {-1, -1, -1, -1};
};

int channelOf(const std::string& name) {
    if (name == "red") {
        return 0;
    }
    if (name == "green") {
        return 1;
    }
    if (name == "blue") {
        return 2;
    }
    return name == "alpha" ? 3 : -1;
}

// The first single-valued property of a colour name wins; a later one of the same name, or a list,
// leaves the slot alone and is skipped in the body.
void noteColorProperty(const Property& p, int k, int (&slots)[4]) {
    const int c = channelOf(p.name);
    if (c >= 0 && !p.isList && slots[c] < 0) {
        slots[c] = k;
    }
}

// Alpha is not asked for: without it the entries stay opaque.
bool hasRgb(const int (&slots)[4]) {
    return slots[0] >= 0 && slots[1] >= 0 && slots[2] >= 0;
}

// The reverse of the slots: given a property number, which channel it feeds. With slots {3, 4, 5,
// -1}, property 4 gives 1 (green) and property 0 gives -1.
int channelAt(const int (&slots)[4], int k) {
    for (int c = 0; c < 4; ++c) {
        if (slots[c] == k) {
            return c;
        }
    }
    return -1;
}

bool fail(MeshReadError* error, int line, const std::string& message) {
    if (error != nullptr) {
        error->line = line;
        error->message = message;
    }
    return false;
}

// The words are views into the line and so into the file's data; they are copied into strings
// where they must outlast the header loop. Runs of blanks count as one gap, and an empty line
// gives no words.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

class PlyReader {
public:
    PlyReader(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error, Progress& progress)
        : data_(data), size_(size), out_(out), error_(error), progress_(progress) {}

    // The order matters: the layout needs the elements, the count check needs pos_ at the start of
    // the body, and the body indexes elements by the layout and reserves memory by counts that
    // must have been checked. The && stops at the first step that fails.
    bool read() { return readHeader() && findLayout() && checkCounts() && readBody(); }

private:
    // --- header ---
    bool nextHeaderLine(std::string_view& line) {
        if (pos_ >= size_) {
            return fail(error_, line_, "the header ends without end_header");
        }
        const char* start = data_ + pos_;
        // The search is bounded by the bytes left, as the data need not end in a zero. Without a
        // newline the rest of the file is the line.
        const void* nl = std::memchr(start, '\n', size_ - pos_);
        const std::size_t len =
            nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : size_ - pos_;
        pos_ += len + (nl != nullptr ? 1 : 0);
        line = std::string_view(start, len);
        // Lines may end in "\r\n"; the "\r" has to go, or "ply" and "end_header" would not match.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++line_;
        return true;
    }

    bool readHeader() {
        std::string_view line;
        // An empty file fails here as well, and its message about a missing end_header is replaced
        // by the one that says it is no PLY file.
        if (!nextHeaderLine(line) || line != "ply") {
            return fail(error_, 1, kNotPly);
        }
        bool haveFormat = false;
        for (;;) {
            if (!nextHeaderLine(line)) {
                return false;
            }
            const std::vector<std::string_view> w = splitWords(line);
            if (w.empty() || w[0] == "comment" || w[0] == "obj_info") {
                continue;
            }
            if (w[0] == "end_header") {
                break;
            }
            if (w[0] == "format") {
                // The line must be three words, such as "format ascii 1.0". Should several format
                // lines appear, the last one decides the encoding.
                if (w.size() != 3 || w[2] != "1.0") {
                    return fail(error_, line_, "unknown PLY format line");
                }
                if (w[1] == "ascii") {
                    encoding_ = Encoding::Ascii;
                } else if (w[1] == "binary_little_endian") {
                    encoding_ = Encoding::LittleEndian;
                } else if (w[1] == "binary_big_endian") {
                    encoding_ = Encoding::BigEndian;
                } else {
                    return fail(error_, line_, "unknown PLY format " + quotedToken(w[1]));
                }
                haveFormat = true;
            } else if (w[0] == "element") {
                int count = 0;
                if (w.size() != 3) {
                    return fail(error_, line_, "an element line needs a name and a count");
                }
                // Counts are held to the range of int because vertex indices are stored as int
                // later on. A number too large gets its own message, apart from a word that is no
                // number at all.
                const IntToken kind = parseIntToken(w[2], count);
                if (kind == IntToken::TooLarge) {
                    return fail(error_, line_,
                                "the " + std::string(w[1]) + " count " + std::string(w[2]) +
                                    " is too large (Tessary reads at most 2147483647)");
                }
                if (kind != IntToken::Ok || count < 0) {
                    return fail(
                        error_, line_,
                        "expected the " + std::string(w[1]) + " count (a whole number), found " + quotedToken(w[2]));
                }
                // Elements of any name are kept, since their entries take up room in the body and
                // must be stepped over to reach what follows.
                elements_.push_back({std::string(w[1]), static_cast<std::uint64_t>(count), {}});
            } else if (w[0] == "property") {
                // A property belongs to the element line last seen, so there must be one before
                // it.
                if (elements_.empty()) {
                    return fail(error_, line_, "a property before any element");
                }
                Property p;
                // A list line has five words, as in "property list uchar int vertex_indices": the
                // count type, the item type, then the name. A float count type is refused, so the
                // length of a list is a whole number from the start.
                if (w.size() == 5 && w[1] == "list") {
                    const auto countType = typeNamed(w[2]);
                    const auto itemType = typeNamed(w[3]);
                    if (!countType || !itemType || !isInteger(*countType)) {
                        return fail(error_, line_, "unknown list property types");
                    }
                    p = {std::string(w[4]), *itemType, true, *countType};
                } else if (w.size() == 3) {
                    const auto type = typeNamed(w[1]);
                    if (!type) {
                        return fail(error_, line_, "unknown property type " + quotedToken(w[1]));
                    }
                    p = {std::string(w[2]), *type, false, Type::UInt8};
                } else {
                    return fail(error_, line_, "a property line needs a type and a name");
                }
                elements_.back().properties.push_back(p);
            }
            // Any other line ("Created by ..." from some exporters) says nothing about the
            // layout and is passed over, as comments are.
        }
        if (!haveFormat) {
            return fail(error_, line_, "the header has no format line");
        }
        ++line_;  // the body's first line
        return true;
    }

    // Turns names into element and property numbers, so that the body loop compares integers only.
    // The first element named "vertex" and the first named "face" are used; later ones of the same
    // name are stepped over like unknown elements.
    bool findLayout() {
        for (std::size_t e = 0; e < elements_.size(); ++e) {
            const Element& el = elements_[e];
            if (el.name == "vertex" && layout_.vertexElement < 0) {
                layout_.vertexElement = static_cast<int>(e);
                for (std::size_t k = 0; k < el.properties.size(); ++k) {
                    const Property& p = el.properties[k];
                    int* slot = p.name == "x"   ? &layout_.x
                                : p.name == "y" ? &layout_.y
                                : p.name == "z" ? &layout_.z
                                                : nullptr;
                    // Lists cannot be a coordinate, and the first x, y or z wins. The three may
                    // stand in any order and with other properties between them.
                    if (slot != nullptr && !p.isList && *slot < 0) {
                        *slot = static_cast<int>(k);
                    }
                    noteColorProperty(p, static_cast<int>(k), layout_.vertexColor);
                }
            } else if (el.name == "face" && layout_.faceElement < 0) {
                layout_.faceElement = static_cast<int>(e);
                for (std::size_t k = 0; k < el.properties.size(); ++k) {
                    const Property& p = el.properties[k];
                    if (p.isList && (p.name == "vertex_indices" || p.name == "vertex_index") && layout_.corners < 0) {
                        layout_.corners = static_cast<int>(k);
                    }
                    noteColorProperty(p, static_cast<int>(k), layout_.faceColor);
                }
            }
        }
        if (layout_.vertexElement < 0) {
            return fail(error_, 0, "the PLY file has no vertex element");
        }
        if (layout_.x < 0 || layout_.y < 0 || layout_.z < 0) {
            return fail(error_, 0, "the vertex element lacks an x, y or z property");
        }
        // The index check in readList relies on this: it prints the highest valid index as the
        // count less one, which would wrap round for a count of 0.
        if (elements_[layout_.vertexElement].count == 0) {
            return fail(error_, 0, "the vertex count is 0: the file holds no mesh");
        }
        // A file without a face element, or with one that has no entries, passes: it is read as
        // vertices alone.
        if (layout_.faceElement >= 0 && layout_.corners < 0 && elements_[layout_.faceElement].count > 0) {
            return fail(error_, 0, "the face element has no vertex_indices list");
        }
        // A corner list is found only inside the face element, so faceElement is valid whenever
        // corners is.
        if (layout_.corners >= 0 && !isInteger(elements_[layout_.faceElement].properties[layout_.corners].type)) {
            return fail(error_, 0, "the face corners are not integers");
        }
        // Colours with a channel missing are dropped as a whole, and their properties are then
        // skipped like unknown ones. A lone alpha goes the same way.
        if (!hasRgb(layout_.vertexColor)) {
            std::fill(std::begin(layout_.vertexColor), std::end(layout_.vertexColor), -1);
        }
        if (layout_.corners < 0 || !hasRgb(layout_.faceColor)) {
            std::fill(std::begin(layout_.faceColor), std::end(layout_.faceColor), -1);
        }
        return true;
    }

    // Each entry takes at least one byte per property in binary, two per value in ascii;
    // a count that cannot fit in the rest of the file is refused before anything is taken.
    bool checkCounts() {
        std::uint64_t least = 0;
        for (const Element& el : elements_) {
            std::uint64_t perEntry = 0;
            for (const Property& p : el.properties) {
                // A list may be empty, so only its count is certain to be there. In binary, a face
                // made of one list with a uchar count needs at least 1 byte, and a vertex of three
                // floats needs 12, so 1000 such vertices need 12000 bytes.
                perEntry += encoding_ == Encoding::Ascii ? 2 : (p.isList ? sizeOf(p.countType) : sizeOf(p.type));
            }
            // An element without properties is charged one byte per entry, so that its count is
            // held to the file size too and cannot keep the body loop running over nothing.
            least += el.count * (perEntry == 0 ? 1 : perEntry);
            // Tested after each element, so the sum is stopped as soon as it passes the bytes
            // left. pos_ stands at the first byte of the body here.
            if (least > size_ - pos_) {
                return fail(error_, 0,
                            "the element counts (" + std::to_string(el.count) + " " + el.name +
                                ") cannot fit in a file of " + std::to_string(size_) + " bytes");
            }
        }
        return true;
    }

    // --- body ---
    bool readBody() {
        const Element& vertices = elements_[layout_.vertexElement];
        // These reserves follow the header's numbers, which is why checkCounts has to run first: a
        // few bytes of header could otherwise ask for gigabytes.
        out_.coords.reserve(vertices.count * 3);
        if (layout_.faceElement >= 0) {
            out_.counts.reserve(elements_[layout_.faceElement].count);
            out_.starts.reserve(elements_[layout_.faceElement].count + 1);
        }
        const bool vertexColors = hasRgb(layout_.vertexColor);
        const bool faceColors = hasRgb(layout_.faceColor);
        if (vertexColors) {
            out_.vertexColors.reserve(vertices.count);
        }
        if (faceColors) {
            out_.faceColors.reserve(elements_[layout_.faceElement].count);
        }
        // Progress is measured in bytes of the file, which suits entries of uneven length better
        // than counting them.
        progress_.beginPhase(0.0, kParseShare, size_);
        for (std::size_t e = 0; e < elements_.size(); ++e) {
            const Element& el = elements_[e];
            const bool isVertex = static_cast<int>(e) == layout_.vertexElement;
            const bool isFace = static_cast<int>(e) == layout_.faceElement;
            const char* what = isVertex ? "vertices" : isFace ? "faces" : "element data";
            for (std::uint64_t i = 0; i < el.count; ++i) {
                progress_.advance(pos_);
                // An ASCII entry has its whole line split before its properties are read; the
                // value readers then take tokens. In binary there is nothing to prepare.
                if (encoding_ == Encoding::Ascii && !beginAsciiEntry(el, i, what)) {
                    return false;
                }
                float p[3] = {0, 0, 0};
                // Starts opaque white, so an entry whose element has no alpha property keeps alpha
                // 255.
                std::uint8_t rgba[4] = {255, 255, 255, 255};
                for (std::size_t k = 0; k < el.properties.size(); ++k) {
                    const Property& prop = el.properties[k];
                    const int kk = static_cast<int>(k);
                    const int channel = isVertex && vertexColors ? channelAt(layout_.vertexColor, kk)
                                        : isFace && faceColors   ? channelAt(layout_.faceColor, kk)
                                                                 : -1;
                    // Colours are tested first. A property that feeds nothing still has to be
                    // consumed by skipValue or readList, or the next one would start at the wrong
                    // byte or token.
                    if (channel >= 0) {
                        if (!readChannel(prop, rgba[channel], what, i)) {
                            return false;
                        }
                    } else if (prop.isList) {
                        const bool corners = isFace && kk == layout_.corners;
                        if (!readList(prop, corners, el, i)) {
                            return false;
                        }
                    } else if (isVertex && (kk == layout_.x || kk == layout_.y || kk == layout_.z)) {
                        // The value goes to its axis by property number, so a file that lists z
                        // before x still fills p as x, y, z.
                        if (!readCoordinate(prop, p[kk == layout_.x ? 0 : kk == layout_.y ? 1 : 2], i)) {
                            return false;
                        }
                    } else if (!skipValue(prop.type)) {
                        return false;
                    }
                }
                // Added after the last property, as the coordinates may be spread over the whole
                // entry. A face needs no such step: readList has closed it already.
                if (isVertex) {
                    out_.addVertex(p);
                }
                // One colour for each vertex or face, pushed in the same order, so entry i of the
                // colours belongs to vertex or face i. It waits for the end of the entry because
                // the channels may stand before or after the corner list.
                if ((isVertex && vertexColors) || (isFace && faceColors)) {
                    (isVertex ? out_.vertexColors : out_.faceColors).push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
                }
            }
        }
        return true;
    }

    // --- reading values ---
    bool cutShort(const std::string& what) {
        return fail(error_, encoding_ == Encoding::Ascii ? line_ : 0,
                    encoding_ == Encoding::Ascii
                        ? "the file ends in the middle of the " + what
                        : "byte " + std::to_string(pos_) + ": the file ends in the middle of the " + what);
    }

    std::string where() const {
        return encoding_ == Encoding::Ascii ? std::string() : "byte " + std::to_string(pos_) + ": ";
    }

    static bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // In ASCII every entry of an element is one line. The next line that is not blank is split
    // into its values, and its number of values must be what the element's properties take,
    // list counts included: a header whose counts disagree with its lines is refused at the
    // first line that does not fit instead of being read across line ends.
    bool beginAsciiEntry(const Element& el, std::uint64_t entry, const char* what) {
        // Steps over the newline that ended the previous entry, and over blank lines, counting
        // each so that line_ names the line about to be split.
        while (pos_ < size_ && isAsciiSpace(data_[pos_])) {
            if (data_[pos_] == '\n') {
                ++line_;
            }
            ++pos_;
        }
        if (pos_ >= size_) {
            return cutShort(what);
        }
        const void* nl = std::memchr(data_ + pos_, '\n', size_ - pos_);
        const std::size_t lineEnd =
            nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - data_) : size_;
        // The tokens are views into the file's data, and the vector is reused from line to line,
        // which saves an allocation for each entry. A "\r" counts as space, so it does not end up
        // in the last token.
        tokens_.clear();
        nextToken_ = 0;
        for (std::size_t i = pos_; i < lineEnd;) {
            while (i < lineEnd && isAsciiSpace(data_[i])) {
                ++i;
            }
            const std::size_t start = i;
            while (i < lineEnd && !isAsciiSpace(data_[i])) {
                ++i;
            }
            if (i > start) {
                tokens_.emplace_back(data_ + start, i - start);
            }
        }
        // Stops on the newline, not after it: errors found while the tokens are read still report
        // this line, and the next call counts the newline.
        pos_ = lineEnd;

        // The values the properties take; unknown when a list count is not a sane number,
        // which the read itself then reports.
        std::size_t expected = 0;
        bool atLeast = false;
        for (const Property& prop : el.properties) {
            if (!prop.isList) {
                ++expected;
                continue;
            }
            if (expected >= tokens_.size()) {
                ++expected;  // the count is missing, and so is whatever it would count
                atLeast = true;
                continue;
            }
            int n = 0;
            // Not an error yet: returning true lets listInteger or readList meet the same token
            // and describe it better. The limit also keeps a wild count from being added to
            // expected.
            if (parseIntToken(tokens_[expected], n) != IntToken::Ok || n < 0 ||
                static_cast<std::uint64_t>(n) > (size_ - pos_) / 2 + tokens_.size()) {
                return true;
            }
            expected += 1 + static_cast<std::size_t>(n);
        }
        if (tokens_.size() == expected) {
            return true;
        }
        // No newline was found before the end of the data, so too few values here mean a file cut
        // off rather than a header that disagrees with its lines.
        if (tokens_.size() < expected && lineEnd == size_) {
            return cutShort(what);  // the file stops inside its last line
        }
        return fail(error_, line_,
                    el.name + " " + std::to_string(entry) + " has " + std::to_string(tokens_.size()) +
                        (tokens_.size() == 1 ? " value" : " values") + ", expected " + (atLeast ? "at least " : "") +
                        std::to_string(expected) + ": in an ASCII PLY file each " + el.name + " is one line");
    }

    // An empty view means that the line has run out. It cannot be mistaken for a value, since
    // empty tokens are not stored.
    std::string_view asciiToken() { return nextToken_ < tokens_.size() ? tokens_[nextToken_++] : std::string_view(); }

    // Copies the bytes out with memcpy because a value in the body may start at any address, while
    // a direct read through a typed pointer needs alignment. The bounds are the caller's to check
    // first. For a big-endian file the bytes are reversed: 3F 80 00 00 becomes 00 00 80 3F, which
    // a little-endian machine reads as the float 1.
    template <typename T>
    T load(std::size_t at) const {
        T v;
        std::memcpy(&v, data_ + at, sizeof v);
        if (encoding_ == Encoding::BigEndian) {
            unsigned char b[sizeof v];
            std::memcpy(b, &v, sizeof v);
            for (std::size_t i = 0; i < sizeof v / 2; ++i) {
                std::swap(b[i], b[sizeof v - 1 - i]);
            }
            std::memcpy(&v, b, sizeof v);
        }
        return v;
    }

    // A binary value as a double (every PLY integer type fits exactly).
    bool binaryValue(Type t, double& out) {
        const std::size_t n = sizeOf(t);
        // Written as a subtraction, which cannot wrap because pos_ stays within size_. On failure
        // pos_ is not moved, so a message can name the byte where the value should have begun.
        if (n > size_ - pos_) {
            return false;
        }
        switch (t) {
            case Type::Int8:
                out = load<std::int8_t>(pos_);
                break;
            case Type::UInt8:
                out = load<std::uint8_t>(pos_);
                break;
            case Type::Int16:
                out = load<std::int16_t>(pos_);
                break;
            case Type::UInt16:
                out = load<std::uint16_t>(pos_);
                break;
            case Type::Int32:
                out = load<std::int32_t>(pos_);
                break;
            case Type::UInt32:
                out = load<std::uint32_t>(pos_);
                break;
            case Type::Float32:
                out = load<float>(pos_);
                break;
            case Type::Float64:
                out = load<double>(pos_);
                break;
        }
        pos_ += n;
        return true;
    }

    // In ASCII the token is dropped without being parsed, so a word that is no number passes in a
    // property nobody uses. In binary only the size matters.
    bool skipValue(Type t) {
        if (encoding_ == Encoding::Ascii) {
            const std::string_view w = asciiToken();
            if (w.empty()) {
                return cutShort("element data");
            }
            return true;
        }
        if (sizeOf(t) > size_ - pos_) {
            return cutShort("element data");
        }
        pos_ += sizeOf(t);
        return true;
    }

    bool readCoordinate(const Property& prop, float& out, std::uint64_t vertex) {
        const std::string what = "vertex " + std::to_string(vertex);
        if (encoding_ == Encoding::Ascii) {
            const std::string_view w = asciiToken();
            if (w.empty()) {
                return cutShort("vertices");
            }
            if (!parseCoordinate(w, out)) {
                return fail(error_, line_,
                            "expected a finite decimal number for " + what + ", found " + quotedToken(w));
            }
            return true;
        }
        // binaryValue moves pos_ past the value; the start is kept for the second load and for the
        // message.
        const std::size_t at = pos_;
        double v = 0;
        if (!binaryValue(prop.type, v)) {
            return cutShort("vertices");
        }
        // A float32 is taken as stored, while the other types are narrowed from double. The finite
        // test comes after that, so it judges the float that would be kept and not the number in
        // the file.
        out = prop.type == Type::Float32 ? load<float>(at) : static_cast<float>(v);
        if (!std::isfinite(out)) {
            return fail(error_, 0,
                        "byte " + std::to_string(at) + ": " + what + " has a coordinate that is not a finite float");
        }
        return true;
    }

    // A colour channel: integers are the channel itself (clamped to 0..255), floats a fraction of full.
    bool readChannel(const Property& prop, std::uint8_t& out, const char* what, std::uint64_t entry) {
        double v = 0;
        if (encoding_ == Encoding::Ascii) {
            const std::string_view w = asciiToken();
            if (w.empty()) {
                return cutShort(what);
            }
            int whole = 0;
            float fraction = 0;
            // The declared type decides how the word is parsed: an integer property takes whole
            // numbers, a float one any finite decimal.
            if (isInteger(prop.type) ? parseIntToken(w, whole) != IntToken::Ok : !parseCoordinate(w, fraction)) {
                return fail(error_, line_,
                            "expected a colour value for " + entryName(what) + " " + std::to_string(entry) +
                                ", found " + quotedToken(w));
            }
            v = isInteger(prop.type) ? whole : fraction;
        } else if (!binaryValue(prop.type, v)) {
            return cutShort(what);
        }
        if (!isInteger(prop.type)) {
            out = channelFromUnit(v);
        } else {
            // Integer types are not scaled by their range: a ushort of 300 becomes 255, not 1, and
            // a char of -5 becomes 0. The clamp must come before the cast, which is undefined for
            // a double outside the target's range.
            out = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
        return true;
    }

    static std::string entryName(const char* what) {
        // The callers pass the plural used in the cut-short messages; this gives the singular for
        // a message about one entry.
        return std::string_view(what) == "vertices" ? "vertex" : std::string_view(what) == "faces" ? "face" : "entry";
    }

    // An integer value of a list (its count or an item).
    bool listInteger(Type t, long long& out, const char* what) {
        if (encoding_ == Encoding::Ascii) {
            const std::string_view w = asciiToken();
            if (w.empty()) {
                return cutShort(what);
            }
            int v = 0;
            const IntToken kind = parseIntToken(w, v);
            if (kind == IntToken::NotAnInteger) {
                return fail(error_, line_,
                            std::string("expected a whole number in the ") + what + ", found " + quotedToken(w));
            }
            // Right for a number that fits in an int; one that is too large is parsed again below.
            out = v;
            if (kind == IntToken::TooLarge) {
                // Kept as the number it is for the message; beyond even 64 bits, its sign's limit.
                const std::string_view digits = w.front() == '+' ? w.substr(1) : w;
                // from_chars does not accept a leading "+", hence the shortened view. When the
                // number passes 64 bits it leaves out unchanged, so the limit is set by hand.
                // Either way the caller's range check refuses the value, and the message can show
                // it.
                if (std::from_chars(digits.data(), digits.data() + digits.size(), out).ec != std::errc()) {
                    out = w.front() == '-' ? LLONG_MIN : LLONG_MAX;
                }
            }
            return true;
        }
        double v = 0;
        if (!binaryValue(t, v)) {
            return cutShort(what);
        }
        if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9e15) {
            return fail(error_, 0, where() + std::string("a ") + what + " value that is not a whole number");
        }
        out = static_cast<long long>(v);
        return true;
    }

    bool readList(const Property& prop, bool corners, const Element& el, std::uint64_t entry) {
        // Both are noted before the count is read, so that a message about the claimed length
        // points at the count itself.
        const std::size_t at = pos_;
        const int atLine = line_;
        long long n = 0;
        if (!listInteger(prop.countType, n, corners ? "faces" : "element data")) {
            return false;
        }
        // ASCII values take two bytes each after this line, and the line holds the rest of its own.
        const std::uint64_t room = encoding_ == Encoding::Ascii ? (tokens_.size() - nextToken_) + (size_ - pos_) / 2 + 1
                                                                : (size_ - pos_) / sizeOf(prop.type) + 1;
        // The count is weighed against the bytes left before the loops trust it. With 16 bytes
        // left and int items the room is 16 / 4 + 1 = 5: a list of 6 is refused here, while one of
        // 5 gets through and ends as cut short at its last item.
        if (n < 0 || static_cast<std::uint64_t>(n) > room) {
            return fail(error_, encoding_ == Encoding::Ascii ? atLine : 0,
                        (encoding_ == Encoding::Ascii ? "" : "byte " + std::to_string(at) + ": ") + el.name + " " +
                            std::to_string(entry) + " claims a list of " + std::to_string(n) +
                            " values, more than the rest of the file can hold");
        }
        if (!corners) {
            for (long long k = 0; k < n; ++k) {
                // A single list can be a large part of the file, so progress is also reported
                // inside it and not just between entries.
                progress_.advance(pos_);
                if (!skipValue(prop.type)) {
                    return false;
                }
            }
            return true;
        }
        // Negative counts were refused above, so this catches 0. Faces of one or two corners are
        // let through.
        if (n < 1) {
            return fail(error_, encoding_ == Encoding::Ascii ? atLine : 0,
                        where() + "face " + std::to_string(entry) + " has 0 corners; a face needs at least one");
        }
        // The count the header declares, not the number of vertices read so far, so a file that
        // puts its faces before its vertices is checked correctly too.
        const std::uint64_t vertexCount = elements_[layout_.vertexElement].count;
        for (long long k = 0; k < n; ++k) {
            progress_.advance(pos_);
            long long index = 0;
            const std::size_t indexAt = pos_;
            if (!listInteger(prop.type, index, "faces")) {
                return false;
            }
            // With 8 vertices the valid indices are 0 to 7. This check is also what makes the cast
            // to int below lossless, as the vertex count itself fits in an int.
            if (index < 0 || static_cast<std::uint64_t>(index) >= vertexCount) {
                return fail(error_, encoding_ == Encoding::Ascii ? line_ : 0,
                            (encoding_ == Encoding::Ascii ? "" : "byte " + std::to_string(indexAt) + ": ") + "face " +
                                std::to_string(entry) + " names vertex " + std::to_string(index) + ", outside 0.." +
                                std::to_string(vertexCount - 1));
            }
            // Corners go straight into the shared index list, and endFace then closes the face
            // over those added since the last one. A failure in mid-list leaves corners without a
            // face, one more reason not to use the output after false.
            out_.indices.push_back(static_cast<int>(index));
        }
        out_.endFace();
        return true;
    }

    // Borrowed, not copied: the data must stay in place for as long as the reader runs, since
    // tokens_ points into it.
    const char* data_;
    std::size_t size_;
    IndexedPolygons& out_;
    MeshReadError* error_;
    Progress& progress_;
    // Stays at or below size_, which the subtractions size_ - pos_ throughout the class depend on.
    std::size_t pos_ = 0;
    // In the header, the number of lines read so far; in an ASCII body, the line of the current
    // entry. A binary body does not move it.
    int line_ = 0;
    Encoding encoding_ = Encoding::Ascii;
    std::vector<Element> elements_;
    Layout layout_;
    std::vector<std::string_view> tokens_;  // the values of the ASCII line being read
    std::size_t nextToken_ = 0;
};

}  // namespace

// An early look at the first bytes of a file, to turn away one that is no PLY before the rest is
// loaded. True means refused, the opposite of the readers below. The start must hold at least five
// bytes unless it is the whole file, or "ply\r\n" could not be recognised.
bool plyStartRefused(const char* start, std::size_t startSize, std::uint64_t fileSize, MeshReadError* error) {
    if (startSize == fileSize) {
        return false;  // the whole file: the reader itself says what is wrong
    }
    const std::string_view head(start, startSize);
    // The same two line ends that readHeader takes, so a file turned away here would have failed
    // there with the same message.
    if (head.starts_with("ply\n") || head.starts_with("ply\r\n")) {
        return false;
    }
    if (error != nullptr) {
        *error = {1, kNotPly};
    }
    return true;
}

bool readPlyData(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error) {
    return readPlyPolygons(data, size, out, error, noProgress());
}

bool readPlyPolygons(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                     Progress& progress) {
    // The reader's position and layout belong to one pass, so each call makes a new one.
    return PlyReader(data, size, out, error, progress).read();
}

}  // namespace tessary
