#pragma once
// The strict OFF body laid out one record per line, parsed on all cores as its bytes arrive:
// the file is read a few megabytes at a time into one buffer, which every core then parses
// a piece of, so that no copy of the whole file is ever held. After the header line, line r
// is vertex r for r < V and face r - V after that; lines past the last face are not read. A
// line that does not hold exactly its record, or holds anything the sequential parse would
// refuse, stops the parse with nothing decided: the caller then reads the file as a whole.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/mesh_builder_flat.h"
#include "mesh/progress.h"
#include "mesh/rgba.h"

namespace tessary {

// Where the bytes come from: a file being read, or bytes already in memory.
class OffByteSource {
public:
    virtual ~OffByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies `n` bytes from `offset` (offset + n <= size()); false when they cannot all be read.
    virtual bool readAt(std::uint64_t offset, char* out, std::size_t n) = 0;
};

class MemoryByteSource : public OffByteSource {
public:
    MemoryByteSource(const char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, char* out, std::size_t n) override;

private:
    const char* data_;
    std::size_t size_;
};

// A regular file open for reading, of the size it had when it was opened; a file that
// shrinks meanwhile fails the read.
class FileByteSource : public OffByteSource {
public:
    FileByteSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, char* out, std::size_t n) override;

private:
    int fd_;
    std::uint64_t size_;
};

struct OffLineRecords {
    CornerLists polygons;
    std::vector<Rgba> faceColors;  // one per face, or none when no face line holds one
};

// Parses the lines from `bodyOffset` (the first byte after the header line) into `out`, with
// `stride` numbers a vertex line. Reports bytes of the source on `progress`, whose phase the
// caller has begun; a cancel throws OperationCancelled.
bool parseOffLines(OffByteSource& source, std::uint64_t bodyOffset, int vertexCount, int faceCount, int stride,
                   OffLineRecords& out, Progress& progress);

}  // namespace tessary
