#pragma once
// Reading picture files back in the tests: PNG (any colour type, expanded to RGBA), JPEG and
// 24-bit bitmaps, all to the writers' own layout (RGBA, top row first). Nothing when the
// file is missing or not a picture of its kind.

#include <optional>
#include <string>

#include "io/picture_writer.h"

namespace tessary::test {

std::optional<Picture> readPngFile(const std::string& path);
std::optional<Picture> readJpegFile(const std::string& path);
std::optional<Picture> readBitmapFile(const std::string& path);

// By the file's first bytes, whatever its name.
std::optional<Picture> readPictureFile(const std::string& path);

// Whether two pictures have the same size and the same colour in every pixel (alpha ignored,
// since a bitmap has none).
bool sameColours(const Picture& a, const Picture& b);

}  // namespace tessary::test
