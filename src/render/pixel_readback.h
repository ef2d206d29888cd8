#pragma once
// Reading the picture last drawn back from OpenGL in the row layout bitmap files store, so
// that the block goes to writeBitmap unchanged. Needs a current context.

#include <string>
#include <vector>

#include "io/picture_writer.h"

namespace tessary {

// Reads width x height pixels from the current read buffer (bottom row first, blue-green-red,
// rows padded to four bytes) into `block`. Leaves the pack alignment at 1 afterwards, which
// is what the rest of the drawing code assumes. An empty size gives an empty block; false,
// with `block` empty, for a negative size or when the memory cannot be had.
bool readBackBitmapRows(int width, int height, std::vector<unsigned char>& block);

// Reads the pixels back and writes them as a bitmap file at `path`.
bool exportBitmapFromGl(const std::string& path, int width, int height, std::string* error = nullptr);

// Reads width x height pixels as RGBA, top row first (the writers' layout), into `picture`.
// The alpha is the read buffer's: 255 everywhere for a surface without an alpha channel.
// False, with the picture empty, for a size of no pixels or when the memory cannot be had.
bool readBackPicture(int width, int height, Picture& picture);

// Reads the pixels back and writes them in the format the path's extension names. A bitmap
// is read and written exactly as exportBitmapFromGl does it; `options` say whether a PNG keeps
// the alpha channel.
bool exportPictureFromGl(const std::string& path, int width, int height, const PictureOptions& options,
                         std::string* error = nullptr);

}  // namespace tessary
