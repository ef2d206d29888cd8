#pragma once
// Uncompressed 24-bit Windows bitmaps, written from a block of pixel rows exactly as an
// OpenGL read-back with GL_BGR and a pack alignment of 4 delivers them: bottom row first,
// blue-green-red bytes, every row padded to a multiple of four bytes. No conversion is
// made, so the block goes to the file behind the two headers as it is.
//
// Pure C++: no OpenGL, so the command-line tool and the core tests can use it.

#include <cstdint>
#include <string>

namespace tessary {

// Bytes per stored row: 3 x width rounded up to a multiple of 4 (1 -> 4, 4 -> 12, 5 -> 16).
// Computed in 64 bits, so no width overflows it.
std::int64_t bitmapRowBytes(int width);

// The whole file size for a picture of width x height: 54 + rowBytes x height.
std::int64_t bitmapFileBytes(int width, int height);

// Writes `pixels` (bitmapRowBytes(width) x height bytes) behind the file and information
// headers. The file is written in full or not at all: false when it cannot be created,
// when a write fails, or when the picture is too large for the format's 32-bit sizes; an
// existing file at `path` is then left as it was. `error`, when given, says why.
bool writeBitmap(const std::string& path, const unsigned char* pixels, int width, int height,
                 std::string* error = nullptr);

}  // namespace tessary
