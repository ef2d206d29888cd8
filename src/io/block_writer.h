#pragma once
// Writing a file of many records from all cores with the bytes of one sequential pass:
// records are formatted in blocks that fit in memory together, each block's records split
// into pieces among the cores, and the pieces written in record order. Between blocks the
// writer counts the records done on `progress` (a check point); the threads stop early
// when a cancel is asked for, and the block is not written.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "mesh/parallel_for.h"
#include "mesh/progress.h"

namespace tessary {

inline constexpr std::size_t kRecordsPerPiece = 16384;
inline constexpr std::size_t kPiecesPerBlock = 64;

// Formats text records [block, blockEnd) into pieces[0..] of kRecordsPerPiece records each,
// on all cores; returns how many pieces it filled. Stops early when a cancel is asked for.
template <typename Line>
std::size_t formatRecordPieces(std::vector<std::string>& pieces, std::size_t block, std::size_t blockEnd,
                               const Progress& progress, Line& line) {
    const std::size_t pieceCount = (blockEnd - block + kRecordsPerPiece - 1) / kRecordsPerPiece;
    parallelFor(
        pieceCount,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end && !progress.cancelRequested(); ++p) {
                std::string& text = pieces[p];
                text.clear();
                const std::size_t first = block + p * kRecordsPerPiece;
                const std::size_t last = std::min(blockEnd, first + kRecordsPerPiece);
                for (std::size_t i = first; i < last; ++i) {
                    line(i, text);
                }
            }
        },
        1);
    return pieceCount;
}

// Text records [0, count): line(i, out) appends record i to out.
template <typename Line>
void writeRecordBlocks(OutputFile& file, std::size_t count, Progress& progress, Line line) {
    std::vector<std::string> pieces(kPiecesPerBlock);
    for (std::size_t block = 0; block < count; block += kRecordsPerPiece * kPiecesPerBlock) {
        const std::size_t blockEnd = std::min(count, block + kRecordsPerPiece * kPiecesPerBlock);
        const std::size_t pieceCount = formatRecordPieces(pieces, block, blockEnd, progress, line);
        progress.checkCancel();
        for (std::size_t p = 0; p < pieceCount; ++p) {
            file.text() += pieces[p];
            file.flushTextIfLarge();
        }
        progress.advance(blockEnd);
    }
}

// Binary records of `size` bytes each: put(i, at) writes record i's bytes at `at`.
template <typename Put>
void writeFixedRecordBlocks(OutputFile& file, std::size_t count, std::size_t size, Progress& progress, Put put) {
    constexpr std::size_t kRecordsPerBlock = std::size_t{1} << 18;
    std::string bytes;
    for (std::size_t block = 0; block < count; block += kRecordsPerBlock) {
        const std::size_t blockEnd = std::min(count, block + kRecordsPerBlock);
        bytes.resize((blockEnd - block) * size);
        char* base = bytes.data();
        parallelFor(blockEnd - block, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end && !progress.cancelRequested(); ++i) {
                put(block + i, base + i * size);
            }
        });
        progress.checkCancel();
        file.write(bytes.data(), bytes.size());
        progress.advance(blockEnd);
    }
}

}  // namespace tessary
