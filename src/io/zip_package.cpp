/*
 * Deflates each entry in memory as its text arrives and lays out the archive at the end. begin()
 * opens a zlib stream, add() feeds it and the running check sum, and endEntry(), called by both
 * begin() and finish(), closes it, so at most one entry is open at a time. finish() adds up the
 * archive's size first, then writes each local header with its data while it gathers the central
 * directory, which goes last.
 */
#include "io/zip_package.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

namespace tessary {

namespace {

// The largest value a 32-bit size or offset field can hold; finish() checks against it before
// narrowing sizes to 32 bits.
constexpr std::uint64_t kPlainZipLimit = 0xFFFFFFFFu;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kVersionNeeded = 20;
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, the format's first day

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low byte first on any machine: 0x04034b50 comes out as 50 4b 03 04.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Deflates `in` into `out`; `finish` ends the stream.
void deflateInto(z_stream& z, std::string_view in, std::string& out, bool finish) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char buffer[1 << 16];
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) {
            throw std::bad_alloc();
        }
        // A full buffer may mean more output is waiting, so the loop goes round again; if the
        // output just filled it, the next call adds nothing. With `finish`, the loop also runs
        // until zlib reports the end of the stream.
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (finish && result != Z_STREAM_END));
}

}  // namespace

void ZipPackage::begin(const std::string& name) {
    endEntry();
    auto z = std::make_unique<z_stream>();
    // Null allocator fields make zlib use its own defaults.
    std::memset(z.get(), 0, sizeof *z);
    // Raw deflate (negative window bits): ZIP keeps its own header and check sum. The fastest
    // level: half the time of the default for a tenth more bytes on mesh text.
    if (deflateInit2(z.get(), Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    stream_ = z.release();
    entries_.push_back({name, 0, 0, {}});
    open_ = true;
}

void ZipPackage::add(std::string_view text) {
    // Needs an entry that begin() opened and nothing has ended yet. The check sum and size are of
    // the text before deflating, as the headers require.
    Entry& e = entries_.back();
    e.crc = static_cast<std::uint32_t>(
        crc32(e.crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    e.size += text.size();
    deflateInto(*static_cast<z_stream*>(stream_), text, e.deflated, false);
}

void ZipPackage::endEntry() {
    // Lets begin() call this for the first entry, when nothing is open.
    if (!open_) {
        return;
    }
    auto* z = static_cast<z_stream*>(stream_);
    deflateInto(*z, {}, entries_.back().deflated, true);
    deflateEnd(z);
    delete z;
    stream_ = nullptr;
    open_ = false;
}

ZipPackage::~ZipPackage() {
    // True when an entry was begun but never ended, as when an exception cuts the writing short;
    // its stream is freed without being finished.
    if (open_) {
        auto* z = static_cast<z_stream*>(stream_);
        deflateEnd(z);
        delete z;
    }
}

bool ZipPackage::finish(const std::function<void(std::string_view)>& write) {
    endEntry();
    std::uint64_t total = 22;  // the end record
    for (const Entry& e : entries_) {
        // The local header takes 30 bytes and the directory record 46, each with the name after
        // it. One entry with a 16-character name and 1000 deflated bytes makes 22 + 30 + 46 + 32 +
        // 1000 = 1130.
        total += 30 + 46 + 2 * e.name.size() + e.deflated.size();
        if (e.size > kPlainZipLimit) {
            // Text this long overflows its size field however small it deflates. Later entries
            // cannot bring the total back under the limit.
            total = kPlainZipLimit + 1;
        }
    }
    if (total > kPlainZipLimit) {
        error_ = "the package is larger than 4 GiB, more than a plain ZIP file holds";
        return false;
    }
    std::string directory;
    std::uint32_t offset = 0;
    for (const Entry& e : entries_) {
        std::string header;
        put32(header, 0x04034b50);
        put16(header, kVersionNeeded);
        put16(header, 0);  // flags
        put16(header, kDeflated);
        put16(header, 0);  // time
        put16(header, kDosDate);
        put32(header, e.crc);
        put32(header, static_cast<std::uint32_t>(e.deflated.size()));
        put32(header, static_cast<std::uint32_t>(e.size));
        put16(header, static_cast<std::uint32_t>(e.name.size()));
        put16(header, 0);  // extra field
        header += e.name;
        write(header);
        write(e.deflated);

        put32(directory, 0x02014b50);
        put16(directory, kVersionNeeded);  // made by: the same level, MS-DOS attributes
        put16(directory, kVersionNeeded);
        put16(directory, 0);
        put16(directory, kDeflated);
        put16(directory, 0);
        put16(directory, kDosDate);
        put32(directory, e.crc);
        put32(directory, static_cast<std::uint32_t>(e.deflated.size()));
        put32(directory, static_cast<std::uint32_t>(e.size));
        put16(directory, static_cast<std::uint32_t>(e.name.size()));
        put16(directory, 0);  // extra field
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        // Still the start of this entry's local header, since offset grows only below.
        put32(directory, offset);
        directory += e.name;
        offset += static_cast<std::uint32_t>(header.size() + e.deflated.size());
    }
    // Taken before the end record joins the same string, as that record is not part of the
    // directory.
    const auto directorySize = static_cast<std::uint32_t>(directory.size());
    put32(directory, 0x06054b50);
    put16(directory, 0);  // this disk
    put16(directory, 0);  // the directory's disk
    put16(directory, static_cast<std::uint32_t>(entries_.size()));
    put16(directory, static_cast<std::uint32_t>(entries_.size()));
    put32(directory, directorySize);
    put32(directory, offset);  // the directory starts where the entries end
    put16(directory, 0);       // comment
    write(directory);
    return true;
}

}  // namespace tessary
