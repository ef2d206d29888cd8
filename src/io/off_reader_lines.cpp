#include "io/off_reader_lines.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "io/number_tokens.h"
#include "io/off_colors.h"
#include "io/off_reader.h"
#include "mesh/parallel_for.h"

namespace tessary {

namespace {

std::atomic<std::size_t> pieceBytesForTests{0};

// A line this long (a face of some hundred thousand corners, or a run of blanks) is left to
// the sequential parse, whose check points also fall inside a line.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;
// Large enough that the passes over a piece cost far more than starting them, small enough
// that a piece is still in its core's cache from the copy to the parse.
constexpr std::size_t kLargestPiece = std::size_t{1} << 18;
// Pieces a wave holds per core: a core that finishes early takes another.
constexpr std::size_t kPiecesPerCore = 4;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Newlines in [begin, end), counted in blocks the compiler turns into vector code.
std::uint64_t countNewlines(const char* begin, const char* end) {
    std::uint64_t total = 0;
    while (begin < end) {
        const auto n = static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - begin, std::ptrdiff_t{1} << 16));
        std::uint32_t block = 0;
        for (std::size_t i = 0; i < n; ++i) {
            block += begin[i] == '\n' ? 1U : 0U;
        }
        total += block;
        begin += n;
    }
    return total;
}

// The next token on the line, or an empty view at its end; `p` moves past the token.
std::string_view token(const char*& p, const char* lineEnd) {
    while (p < lineEnd && isSpace(*p)) {
        ++p;
    }
    const char* start = p;
    while (p < lineEnd && !isSpace(*p)) {
        ++p;
    }
    return {start, static_cast<std::size_t>(p - start)};
}

// What parseIntToken reads as Ok: plain digits up to nine of them here, the rest there.
bool readWhole(std::string_view t, int& out) {
    if (t.size() - 1 < 9) {
        int value = 0;
        for (char c : t) {
            const auto digit = static_cast<unsigned>(c - '0');
            if (digit > 9) {
                return parseIntToken(t, out) == IntToken::Ok;
            }
            value = value * 10 + static_cast<int>(digit);
        }
        out = value;
        return true;
    }
    return parseIntToken(t, out) == IntToken::Ok;
}

// The next token of the line as a coordinate (parseCoordinate), read in one pass where it
// has the simple form; `p` moves past it.
bool readCoordinate(const char*& p, const char* lineEnd, float& out) {
    while (p < lineEnd && isSpace(*p)) {
        ++p;
    }
    if (p == lineEnd) {
        return false;
    }
    const char* end = scanSimpleCoordinate(p, lineEnd, out);
    if (end != nullptr && (end == lineEnd || isSpace(*end))) {
        p = end;
        return true;
    }
    return parseCoordinate(token(p, lineEnd), out);
}

// The next token of the line as readWhole reads it, plain digits read in one pass; `p`
// moves past it.
bool readIndex(const char*& p, const char* lineEnd, int& out) {
    while (p < lineEnd && isSpace(*p)) {
        ++p;
    }
    const char* q = p;
    int value = 0;
    while (q < lineEnd && q - p < 9 && static_cast<unsigned>(*q - '0') <= 9) {
        value = value * 10 + (*q - '0');
        ++q;
    }
    if (q > p && (q == lineEnd || isSpace(*q))) {
        out = value;
        p = q;
        return true;
    }
    return readWhole(token(p, lineEnd), out);
}

class LineParse {
public:
    LineParse(OffByteSource& source, std::uint64_t bodyOffset, int vertexCount, int faceCount, int stride,
              OffLineRecords& out, Progress& progress)
        : source_(source),
          bodyOffset_(bodyOffset),
          vertexCount_(vertexCount),
          faceCount_(faceCount),
          stride_(stride),
          out_(out),
          progress_(progress) {}

    bool run() {
        const std::uint64_t fileSize = source_.size();
        if (bodyOffset_ > fileSize) {
            return false;
        }
        const std::uint64_t bodyBytes = fileSize - bodyOffset_;
        // Every corner takes at least two bytes of the body, and the builder numbers them (and
        // the boundary half-edges after them) in 32 bits.
        const std::uint64_t mostCorners = std::min<std::uint64_t>(bodyBytes / 2 + 1, UINT32_MAX / 2 - 1);
        cores_ = std::max(1U, std::thread::hardware_concurrency());
        const std::size_t mostPieces = kPiecesPerCore * cores_;
        std::size_t pieceBytes = pieceBytesForTests.load(std::memory_order_relaxed);
        if (pieceBytes == 0) {
            pieceBytes = std::clamp<std::size_t>(static_cast<std::size_t>(bodyBytes / mostPieces + 1),
                                                 std::size_t{1} << 14, kLargestPiece);
        }
        const std::uint64_t piecesWanted = std::max<std::uint64_t>(1, (bodyBytes + pieceBytes - 1) / pieceBytes);
        pieces_.assign(static_cast<std::size_t>(std::min<std::uint64_t>(mostPieces, piecesWanted)), Piece{});
        const auto readBytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(bodyBytes, pieces_.size() * std::uint64_t{pieceBytes}));
        const std::size_t capacity = readBytes + kLongestLine + 1;
        buffer_ = LazyArray<char>(capacity);
        // Every corner takes two bytes of its line, so each piece's corners fit in the half
        // of the scratch that its bytes give it.
        scratch_ = LazyArray<int>(capacity / 2 + 1);

        CornerLists& polygons = out_.polygons;
        polygons.vertexCount = vertexCount_;
        polygons.faceCount = faceCount_;
        polygons.stride = stride_;
        polygons.coords = LazyArray<float>(static_cast<std::size_t>(vertexCount_) * static_cast<std::size_t>(stride_));
        polygons.faceStart = LazyArray<std::uint32_t>(static_cast<std::size_t>(faceCount_) + 1);
        // Room for the corners grows with the file's lines, from what a triangle mesh needs.
        mostCorners_ = static_cast<std::size_t>(mostCorners);
        polygons.corners =
            LazyArray<int>(static_cast<std::size_t>(std::min<std::uint64_t>(mostCorners, bodyBytes / 8 + 1)));
        coords_ = polygons.coords.data();
        faceStart_ = polygons.faceStart.data();

        const std::uint64_t records = static_cast<std::uint64_t>(vertexCount_) + static_cast<std::uint64_t>(faceCount_);
        std::uint64_t offset = bodyOffset_;  // of the next byte to read
        std::size_t carried = 0;             // bytes of an unfinished line at the buffer's start
        std::uint64_t corners = 0;
        while (record_ < records) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(readBytes, fileSize - offset));
            if (want == 0 && carried == 0) {
                return false;  // fewer lines than records
            }
            if (!readInto(carried, offset, want)) {
                return false;
            }
            offset += want;
            const bool atEnd = offset == fileSize;
            const std::size_t filled = carried + want;
            // The whole lines in the buffer; at the end of the file, the last line too.
            std::size_t whole = filled;
            if (!atEnd) {
                const char* last = lastNewline(buffer_.data(), filled);
                if (last == nullptr) {
                    if (filled > kLongestLine) {
                        return false;
                    }
                    carried = filled;
                    continue;
                }
                whole = static_cast<std::size_t>(last - buffer_.data()) + 1;
            }
            bufferOffset_ = offset - filled;
            if (!parseLines(whole, atEnd, corners)) {
                return false;
            }
            if (record_ == records) {
                break;  // what follows the last face is not read
            }
            carried = filled - whole;
            if (carried > kLongestLine) {
                return false;
            }
            std::memmove(buffer_.data(), buffer_.data() + whole, carried);
            progress_.advance(offset);
            progress_.checkCancel();
            if (atEnd) {
                break;
            }
        }
        buffer_.release();
        scratch_.release();
        if (record_ < records) {
            return false;
        }
        if (anyFaceColor_.load()) {
            out_.faceColors = std::move(faceColors_);
        }
        return true;
    }

private:
    struct Piece {
        const char* begin = nullptr;
        const char* end = nullptr;
        std::uint64_t lines = 0;
        std::uint64_t firstLine = 0;
        std::uint64_t firstFace = 0;  // faces [firstFace, endFace) are on this piece's lines
        std::uint64_t endFace = 0;
        std::uint64_t firstCorner = 0;
        int* corners = nullptr;  // in the scratch
        std::size_t cornerCount = 0;
        std::size_t cornerRoom = 0;
    };

    static const char* lastNewline(const char* data, std::size_t size) {
        return static_cast<const char*>(::memrchr(data, '\n', size));
    }

    // Runs work(k) for every piece on all cores, each core taking the next piece left, so that
    // a core the system holds back delays its own piece and not a share of the wave.
    template <typename Work>
    void forEachPiece(std::size_t count, Work work) const {
        std::atomic<std::size_t> next{0};
        parallelFor(
            std::min(count, cores_),
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t t = begin; t < end; ++t) {
                    for (std::size_t k = next.fetch_add(1, std::memory_order_relaxed); k < count;
                         k = next.fetch_add(1, std::memory_order_relaxed)) {
                        work(k);
                    }
                }
            },
            1);
    }

    bool readInto(std::size_t at, std::uint64_t offset, std::size_t bytes) {
        if (bytes == 0) {
            return true;
        }
        const std::size_t count = pieces_.size();
        const std::size_t share = (bytes + count - 1) / count;
        std::atomic<bool> ok{true};
        forEachPiece(count, [&](std::size_t k) {
            const std::size_t from = std::min(bytes, k * share);
            const std::size_t to = std::min(bytes, from + share);
            if (to > from && !source_.readAt(offset + from, buffer_.data() + at + from, to - from)) {
                ok.store(false, std::memory_order_relaxed);
            }
        });
        return ok.load();
    }

    // Parses buffer_[0, size): every line of it, the last one without a newline at the end.
    bool parseLines(std::size_t size, bool atEnd, std::uint64_t& corners) {
        const char* data = buffer_.data();
        const char* end = data + size;
        const std::size_t count = pieces_.size();
        const std::size_t share = (size + count - 1) / count;
        // Where the line holding `at` ends, just past its '\n' (`at` itself at the start).
        auto lineStartFrom = [&](const char* at) {
            if (at == data) {
                return at;
            }
            const void* nl = std::memchr(at - 1, '\n', static_cast<std::size_t>(end - (at - 1)));
            return nl != nullptr ? static_cast<const char*>(nl) + 1 : end;
        };
        forEachPiece(count, [&](std::size_t k) {
            Piece& p = pieces_[k];
            p.begin = lineStartFrom(data + std::min(size, k * share));
            p.end = k + 1 == count ? end : lineStartFrom(data + std::min(size, (k + 1) * share));
            p.lines = countNewlines(p.begin, p.end);
            const auto from = static_cast<std::size_t>(p.begin - data);
            p.corners = scratch_.data() + from / 2;
            p.cornerCount = 0;
            p.cornerRoom = static_cast<std::size_t>(p.end - data) / 2 - from / 2;
            if (atEnd && p.end == end && p.begin < p.end && end[-1] != '\n') {
                ++p.lines;
            }
        });
        std::uint64_t line = record_;
        for (Piece& p : pieces_) {
            p.firstLine = line;
            line += p.lines;
        }
        forEachPiece(count, [&](std::size_t k) {
            if (!failed_.load(std::memory_order_relaxed) && !parsePiece(pieces_[k])) {
                failed_.store(true, std::memory_order_relaxed);
            }
        });
        progress_.checkCancel();
        if (failed_.load(std::memory_order_relaxed)) {
            return false;
        }
        // Each piece's corners go after those of the pieces before it.
        for (Piece& p : pieces_) {
            p.firstCorner = corners;
            corners += p.cornerCount;
        }
        if (corners > mostCorners_) {
            return false;
        }
        LazyArray<int>& room = out_.polygons.corners;
        if (corners > room.capacity()) {
            room.grow(std::min(mostCorners_,
                               std::max<std::size_t>(static_cast<std::size_t>(corners), room.capacity() / 2 * 3)));
        }
        int* flat = out_.polygons.corners.data();
        forEachPiece(count, [&](std::size_t k) {
            Piece& p = pieces_[k];
            std::copy(p.corners, p.corners + p.cornerCount, flat + p.firstCorner);
            auto at = static_cast<std::uint32_t>(p.firstCorner);
            for (std::uint64_t j = p.firstFace; j < p.endFace; ++j) {
                at += faceStart_[j + 1];  // the corner count until now
                faceStart_[j + 1] = at;
            }
        });
        const std::uint64_t records = static_cast<std::uint64_t>(vertexCount_) + static_cast<std::uint64_t>(faceCount_);
        record_ = std::min(records, line);
        return true;
    }

    bool parsePiece(Piece& c) {
        const std::uint64_t records = static_cast<std::uint64_t>(vertexCount_) + static_cast<std::uint64_t>(faceCount_);
        const auto vertices = static_cast<std::uint64_t>(vertexCount_);
        std::uint64_t r = c.firstLine;
        c.firstFace = std::clamp(r, vertices, records) - vertices;
        c.endFace = c.firstFace;
        const char* p = c.begin;
        while (p < c.end && r < records) {
            const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(c.end - p));
            const char* lineEnd = nl != nullptr ? static_cast<const char*>(nl) : c.end;
            if (static_cast<std::size_t>(lineEnd - p) > kLongestLine) {
                return false;
            }
            if (r < vertices) {
                if (!parseVertexLine(p, lineEnd, static_cast<std::size_t>(r))) {
                    return false;
                }
            } else {
                if (!parseFaceLine(p, lineEnd, static_cast<std::size_t>(r - vertices), c)) {
                    return false;
                }
                ++c.endFace;
            }
            p = lineEnd + 1;
            ++r;
            if ((r & 4095) == 0 && (progress_.cancelRequested() || failed_.load(std::memory_order_relaxed))) {
                return false;
            }
        }
        return true;
    }

    bool parseVertexLine(const char* p, const char* lineEnd, std::size_t i) const {
        float* out = coords_ + i * static_cast<std::size_t>(stride_);
        for (int k = 0; k < stride_; ++k) {
            if (!readCoordinate(p, lineEnd, out[k])) {
                return false;
            }
        }
        return token(p, lineEnd).empty();
    }

    bool parseFaceLine(const char* p, const char* lineEnd, std::size_t j, Piece& piece) {
        int n = 0;
        const bool counted = readIndex(p, lineEnd, n);
        const std::uint64_t left = source_.size() - (bufferOffset_ + static_cast<std::uint64_t>(p - buffer_.data()));
        if (!counted || n < 1 || static_cast<std::uint64_t>(n) * 2 > left ||
            static_cast<std::size_t>(n) > piece.cornerRoom - piece.cornerCount) {
            return false;
        }
        faceStart_[j + 1] = static_cast<std::uint32_t>(n);
        for (int k = 0; k < n; ++k) {
            int index = 0;
            if (!readIndex(p, lineEnd, index) || index < 0 || index >= vertexCount_) {
                return false;
            }
            piece.corners[piece.cornerCount++] = index;
        }
        // The rest of the line is a face colour or anything else.
        std::string_view tail[5];
        int tailCount = 0;
        while (tailCount < 5 && !(tail[tailCount] = token(p, lineEnd)).empty()) {
            ++tailCount;
        }
        if (const auto color = offFaceColor(tail, tailCount)) {
            faceColorsAt()[j] = *color;
        }
        return true;
    }

    // The face colours, made on the first line that holds one.
    Rgba* faceColorsAt() {
        if (!anyFaceColor_.load(std::memory_order_acquire)) {
            const std::lock_guard<std::mutex> hold(faceColorsLock_);
            if (!anyFaceColor_.load(std::memory_order_relaxed)) {
                faceColors_.assign(static_cast<std::size_t>(faceCount_), Rgba{});
                anyFaceColor_.store(true, std::memory_order_release);
            }
        }
        return faceColors_.data();
    }

    OffByteSource& source_;
    std::uint64_t bodyOffset_;
    int vertexCount_;
    int faceCount_;
    int stride_;
    OffLineRecords& out_;
    Progress& progress_;
    LazyArray<char> buffer_;
    LazyArray<int> scratch_;
    std::uint64_t bufferOffset_ = 0;  // of the buffer's first byte in the source
    std::uint64_t record_ = 0;        // records parsed so far
    std::size_t mostCorners_ = 0;     // what the body's bytes can hold
    std::vector<Piece> pieces_;
    std::size_t cores_ = 1;
    float* coords_ = nullptr;
    std::uint32_t* faceStart_ = nullptr;
    std::atomic<bool> failed_{false};
    std::mutex faceColorsLock_;
    std::vector<Rgba> faceColors_;
    std::atomic<bool> anyFaceColor_{false};
};

}  // namespace

void setOffChunkBytes(std::size_t bytes) {
    pieceBytesForTests.store(bytes, std::memory_order_relaxed);
}

bool MemoryByteSource::readAt(std::uint64_t offset, char* out, std::size_t n) {
    if (offset > size_ || n > size_ - offset) {
        return false;
    }
    std::memcpy(out, data_ + offset, n);
    return true;
}

bool FileByteSource::readAt(std::uint64_t offset, char* out, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        out += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool parseOffLines(OffByteSource& source, std::uint64_t bodyOffset, int vertexCount, int faceCount, int stride,
                   OffLineRecords& out, Progress& progress) {
    LineParse parse(source, bodyOffset, vertexCount, faceCount, stride, out, progress);
    if (!parse.run()) {
        out = OffLineRecords{};
        return false;
    }
    return true;
}

}  // namespace tessary
