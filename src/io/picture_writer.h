#pragma once
// Pictures as PNG, JPEG or bitmap files, the format chosen by the file's extension. The
// pixels come as 8-bit RGBA, top row first, with no padding: what a read-back gives once
// its rows are turned the right way up. PNG keeps the alpha channel when asked to; JPEG and
// bitmaps have none, so they keep the colour only.
//
// Pure C++ over libpng and libjpeg: no OpenGL and no Qt, so the command line writes every
// format without the window's image classes.

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/progress.h"

namespace tessary {

enum class PictureFormat { Bitmap, Png, Jpeg };

// ".png" is PNG, ".jpg" and ".jpeg" are JPEG, in any case; every other name (no extension
// included) is a bitmap, as every picture was before the other formats came.
PictureFormat pictureFormatForPath(const std::string& path);

// Whether the format can keep a transparent background.
inline bool pictureFormatHasAlpha(PictureFormat format) {
    return format == PictureFormat::Png;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // width x height x 4 bytes, top row first

    // False when the block does not hold width x height pixels.
    bool isWellFormed() const;
};

// The quality JPEG files are written with: high, since a picture of a mesh has sharp edges.
inline constexpr int kJpegQuality = 95;

struct PictureOptions {
    // PNG only: write the alpha channel (a transparent background). Otherwise every pixel
    // is written opaque, whatever its alpha.
    bool keepAlpha = false;
    int jpegQuality = kJpegQuality;  // 1 to 100
};

// Writes the picture in the format its extension names. The file is written in full or not
// at all: false (with `error`, when given, saying why) for a picture of no pixels or of a
// size its format cannot hold, a failed encoder or a file that cannot be written; an
// existing file at `path` is then left as it was.
//
// With `progress` the encoders count the rows they have written (a large PNG takes seconds)
// and stop at a cancel by throwing OperationCancelled, the old file again left as it was.
bool writePicture(const std::string& path, const Picture& picture, const PictureOptions& options = {},
                  std::string* error = nullptr, Progress* progress = nullptr);

// The same for one format, whatever the extension.
bool writePng(const std::string& path, const Picture& picture, bool keepAlpha, std::string* error = nullptr,
              Progress* progress = nullptr);
bool writeJpeg(const std::string& path, const Picture& picture, int quality, std::string* error = nullptr,
               Progress* progress = nullptr);

// What every encoder checks first: false, with why in `error`, for pixels that do not match
// the size or a picture without pixels (which `formatName`, "PNG" or "JPEG", cannot hold).
bool pictureFitsEncoder(const Picture& picture, const char* formatName, std::string* error);
// Sets `error` (when given) to `why`; false, for a writer to return.
bool pictureWriteFailed(std::string* error, const std::string& why);

// The bitmap rows of the picture (bottom row first, blue-green-red, rows padded to four
// bytes with zeros), as writeBitmap takes them.
std::vector<unsigned char> bitmapRowsOf(const Picture& picture);

}  // namespace tessary
