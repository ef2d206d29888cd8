/*
 * Writes a compact mesh as OFF text: a keyword, the three counts, then one line per vertex and one
 * per face. Both sets of lines go through a block-wise formatter that fills strings in parallel
 * and then appends them in line order to the output file's text. Face lines name vertices by line
 * number, so both passes must reverse the vertex order in the same way. Success is reported only
 * once the output file has been committed.
 */
#include "io/compact_off_writer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "io/number_text.h"
#include "io/output_file.h"
#include "mesh/parallel_for.h"

namespace tessary {

namespace {

void appendVector(std::string& out, const Vector3& v) {
    appendGeneral6(out, v.x);
    out += ' ';
    appendGeneral6(out, v.y);
    out += ' ';
    appendGeneral6(out, v.z);
}

// Lines [0, count) formatted by line(i, out), in blocks that fit in memory together; each
// block's lines are split among the cores, and the pieces written in line order.
template <typename Line>
void writeLines(OutputFile& file, std::size_t count, Line line) {
    constexpr std::size_t kLinesPerPiece = 16384;
    constexpr std::size_t kPiecesPerBlock = 64;
    std::vector<std::string> pieces(kPiecesPerBlock);
    for (std::size_t block = 0; block < count; block += kLinesPerPiece * kPiecesPerBlock) {
        const std::size_t blockEnd = std::min(count, block + kLinesPerPiece * kPiecesPerBlock);
        // Rounds up so that a short last piece counts: 20000 lines give (20000 + 16383) / 16384 =
        // 2 pieces, the second with 3616 lines.
        const std::size_t pieceCount = (blockEnd - block + kLinesPerPiece - 1) / kLinesPerPiece;
        parallelFor(
            pieceCount,
            [&](std::size_t begin, std::size_t end) {
                // A task writes only to the strings in its own range. line() runs on several
                // threads at once, so it must not change shared state.
                for (std::size_t p = begin; p < end; ++p) {
                    std::string& text = pieces[p];
                    // The strings are reused by every block; without this, the previous block's
                    // lines would be written again.
                    text.clear();
                    const std::size_t first = block + p * kLinesPerPiece;
                    const std::size_t last = std::min(blockEnd, first + kLinesPerPiece);
                    for (std::size_t i = first; i < last; ++i) {
                        line(i, text);
                    }
                }
            },
            1);
        for (std::size_t p = 0; p < pieceCount; ++p) {
            file.text() += pieces[p];
            file.flushTextIfLarge();
        }
    }
}

}  // namespace

bool writeCompactOff(const std::string& path, const CompactMesh& mesh, bool withNormals, std::string* error) {
    OutputFile file;
    if (!file.open(path)) {
        if (error != nullptr) {
            *error = file.error();
        }
        return false;
    }
    const auto vertices = static_cast<std::size_t>(mesh.vertexCount());
    const auto faces = static_cast<std::size_t>(mesh.faceCount());
    std::string& out = file.text();
    out += withNormals ? "NOFF\n" : "OFF\n";
    appendInt(out, mesh.vertexCount());
    out += ' ';
    appendInt(out, mesh.faceCount());
    out += ' ';
    appendInt(out, mesh.edgeCount());
    out += '\n';
    // Line i is the i-th record newest first; a vertex's number is its line.
    writeLines(file, vertices, [&](std::size_t i, std::string& text) {
        const VertexId v(static_cast<std::uint32_t>(vertices - 1 - i));
        appendVector(text, mesh.position(v));
        if (withNormals) {
            text += ' ';
            appendVector(text, mesh.normal(v));
        }
        text += '\n';
    });
    writeLines(file, faces, [&](std::size_t i, std::string& text) {
        const FaceId f(static_cast<std::uint32_t>(faces - 1 - i));
        int n = 0;
        // The loop is walked twice because the corner count has to come before the indices.
        for (HalfEdgeId h : mesh.faceLoop(f)) {
            (void)h;
            ++n;
        }
        appendInt(text, n);
        for (HalfEdgeId h : mesh.faceLoop(f)) {
            text += ' ';
            // Must match the reversal used for the vertex lines: with 5 vertices, the vertex with
            // index 3 is written as 1.
            appendInt(text, static_cast<long long>(vertices - 1 - mesh.origin(h).index()));
        }
        text += '\n';
    });
    if (file.commit()) {
        return true;
    }
    if (error != nullptr) {
        *error = file.error();
    }
    return false;
}

}  // namespace tessary
