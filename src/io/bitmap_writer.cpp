/*
 * Writes a picture as a bitmap file: two headers built field by field in memory, then the pixel
 * block unchanged. writeBitmap checks the sizes before it opens the file, so a refused picture
 * does not touch the path. The row size from bitmapRowBytes fixes how many bytes are read from the
 * caller's block.
 */
#include "io/bitmap_writer.h"

#include <array>
#include <limits>

#include "io/output_file.h"

namespace tessary {

namespace {

constexpr std::int64_t kHeadersBytes = 14 + 40;

// Little-endian fields, whatever the host's byte order.
template <std::size_t N>
void put(std::array<unsigned char, kHeadersBytes>& out, std::size_t offset, std::uint64_t value) {
    for (std::size_t i = 0; i < N; ++i) {
        // The lowest byte goes first: 54 in four bytes is stored as 54, 0, 0, 0.
        out[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::array<unsigned char, kHeadersBytes> headers(int width, int height, std::uint32_t imageBytes) {
    std::array<unsigned char, kHeadersBytes> h{};
    // File header.
    h[0] = 'B';
    h[1] = 'M';
    put<4>(h, 2, imageBytes + kHeadersBytes);
    put<2>(h, 6, 0);
    put<2>(h, 8, 0);
    put<4>(h, 10, kHeadersBytes);
    // Information header. A positive height: rows run from the bottom of the picture up.
    put<4>(h, 14, 40);
    put<4>(h, 18, static_cast<std::uint32_t>(width));
    put<4>(h, 22, static_cast<std::uint32_t>(height));
    put<2>(h, 26, 1);
    put<2>(h, 28, 24);
    put<4>(h, 30, 0);
    put<4>(h, 34, imageBytes);
    // Resolution and palette fields stay 0.
    return h;
}

}  // namespace

std::int64_t bitmapRowBytes(int width) {
    // Rounds the row's bits up to a multiple of 32: width 5 gives 120 + 31 = 151, masked to 128
    // bits, which is 16 bytes.
    return ((24 * static_cast<std::int64_t>(width) + 31) & ~std::int64_t{31}) / 8;
}

std::int64_t bitmapFileBytes(int width, int height) {
    return kHeadersBytes + bitmapRowBytes(width) * height;
}

bool writeBitmap(const std::string& path, const unsigned char* pixels, int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (width < 0 || height < 0) {
        return fail("the picture has a negative size");
    }
    const std::int64_t imageBytes = bitmapRowBytes(width) * height;
    // The file size field counts the headers too, so their 54 bytes are added before the
    // comparison.
    if (imageBytes + kHeadersBytes > std::numeric_limits<std::uint32_t>::max()) {
        return fail("the picture is too large for a bitmap file");
    }
    OutputFile file;
    if (!file.open(path)) {
        return fail(file.error());
    }
    const auto h = headers(width, height, static_cast<std::uint32_t>(imageBytes));
    file.write(h.data(), h.size());
    // With a width or height of 0 the file is the headers alone, and pixels is not read.
    if (imageBytes > 0) {
        file.write(pixels, static_cast<std::size_t>(imageBytes));
    }
    // The results of the writes are not looked at one by one; success is decided here.
    if (!file.commit()) {
        return fail(file.error());
    }
    return true;
}

}  // namespace tessary
