#include "io/off_writer.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

#include "io/block_writer.h"
#include "io/number_text.h"
#include "io/output_file.h"
#include "io/record_text.h"
#include "mesh/parallel_for.h"

namespace tessary {

namespace {

// The records' text in blocks formatted on all cores, each block written to the file while
// the next one is formatted: the bytes of one sequential pass, with the writing (and the
// copy into the file) off the formatting's path. Between blocks the records done are
// counted on `progress` (a check point); the threads stop early when a cancel is asked for,
// and that block is not written.
class OverlappedBlocks {
public:
    OverlappedBlocks(OutputFile& file, Progress& progress) : file_(file), progress_(progress) {
        for (std::vector<std::string>& pieces : sets_) {
            pieces.resize(kPiecesPerBlock);
        }
    }

    // Text records [0, count): line(i, out) appends record i to out.
    template <typename Line>
    void format(std::size_t count, Line line) {
        for (std::size_t block = 0; block < count; block += kRecordsPerPiece * kPiecesPerBlock) {
            const std::size_t blockEnd = std::min(count, block + kRecordsPerPiece * kPiecesPerBlock);
            std::size_t pieceCount = 0;
            {
                const auto writing = startBeside([this] { writeWaiting(); });
                pieceCount = formatRecordPieces(sets_[current_], block, blockEnd, progress_, line);
            }
            rethrowWriteFailure();
            progress_.checkCancel();
            waiting_ = pieceCount;
            current_ = 1 - current_;
            progress_.advance(blockEnd);
        }
    }

    // Writes the last block formatted.
    void finish() {
        writeWaiting();
        rethrowWriteFailure();
    }

private:
    // The block formatted before the current one; runs beside the formatting, and must not
    // throw there.
    void writeWaiting() noexcept {
        try {
            const std::vector<std::string>& pieces = sets_[1 - current_];
            for (std::size_t p = 0; p < waiting_; ++p) {
                file_.write(pieces[p]);
            }
        } catch (...) {
            writeFailure_ = std::current_exception();
        }
        waiting_ = 0;
    }

    void rethrowWriteFailure() {
        if (writeFailure_) {
            std::rethrow_exception(std::exchange(writeFailure_, nullptr));
        }
    }

    OutputFile& file_;
    Progress& progress_;
    std::vector<std::string> sets_[2];
    std::size_t current_ = 0;
    std::size_t waiting_ = 0;  // pieces of the other set still to be written
    std::exception_ptr writeFailure_;
};

}  // namespace

bool writeOff(const std::string& path, const Mesh& mesh, bool withNormals, std::string* error, Progress& progress) {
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
    OverlappedBlocks blocks(file, progress);
    // Line i is the i-th record newest first; a vertex's number is its line.
    progress.beginPhase(0.0, 0.4, vertices);
    blocks.format(vertices, [&](std::size_t i, std::string& text) {
        const VertexId v(static_cast<std::uint32_t>(vertices - 1 - i));
        appendVectorText(text, mesh.position(v));
        if (withNormals) {
            text += ' ';
            appendVectorText(text, mesh.normal(v));
        }
        text += '\n';
    });
    progress.beginPhase(0.4, 1.0, faces);
    blocks.format(faces, [&](std::size_t i, std::string& text) {
        appendFaceLine(text, mesh, FaceId(static_cast<std::uint32_t>(faces - 1 - i)));
    });
    blocks.finish();
    progress.checkCancel();
    if (file.commit()) {
        return true;
    }
    if (error != nullptr) {
        *error = file.error();
    }
    return false;
}

}  // namespace tessary
