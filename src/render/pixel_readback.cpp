/*
 * Copies the pixels OpenGL has drawn into memory and hands them to the file writers. Two layouts
 * are kept apart: padded blue-green-red rows, bottom row first, for bitmaps, and tightly packed
 * RGBA, turned top row first, for the other formats. The path decides which route an export takes.
 * Both readers get their memory before they touch OpenGL, so a failed allocation reads no pixels.
 */
#include "render/pixel_readback.h"

#include <GL/gl.h>

#include <algorithm>
#include <new>

#include "io/bitmap_writer.h"

namespace tessary {

bool readBackBitmapRows(int width, int height, std::vector<unsigned char>& block) {
    block.clear();
    if (width < 0 || height < 0) {
        return false;
    }
    if (width == 0 || height == 0) {
        return true;  // a window shrunk to nothing: the file holds the headers only
    }
    // A row of 3 pixels has 9 bytes of colour and takes 12 once padded to a multiple of four, so
    // this size must agree with the pack alignment set below, or glReadPixels would write past the
    // block.
    const std::int64_t bytes = bitmapRowBytes(width) * height;
    try {
        block.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        block = {};
        return false;
    }
    // With an alignment of 4 OpenGL pads each row exactly as the bitmap format does.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, block.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

bool exportBitmapFromGl(const std::string& path, int width, int height, std::string* error) {
    std::vector<unsigned char> block;
    if (!readBackBitmapRows(width, height, block)) {
        if (error != nullptr) {
            *error =
                width >= 0 && height >= 0 ? "not enough memory for the picture" : "the picture has a negative size";
        }
        return false;
    }
    return writeBitmap(path, block.data(), width, height, error);
}

bool readBackPicture(int width, int height, Picture& picture) {
    picture = {};
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Four bytes a pixel and a pack alignment of 1 leave no gaps between rows. The width is
    // widened before multiplying, so the product is not computed in int.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> row;
    try {
        picture.rgba.resize(rowBytes * static_cast<std::size_t>(height));
        row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        // The picture's buffer may already have its size when the allocation of `row` fails, so it
        // is dropped here.
        picture = {};
        return false;
    }
    picture.width = width;
    picture.height = height;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    // OpenGL gives the bottom row first; the files want the top one first.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = picture.rgba.data() + static_cast<std::size_t>(top) * rowBytes;
        unsigned char* b = picture.rgba.data() + static_cast<std::size_t>(bottom) * rowBytes;
        // `row` holds the top row while the bottom one overwrites it. With 5 rows, 0 and 4 then 1
        // and 3 change places, and row 2 stays.
        std::copy(a, a + rowBytes, row.data());
        std::copy(b, b + rowBytes, a);
        std::copy(row.data(), row.data() + rowBytes, b);
    }
    return true;
}

bool exportPictureFromGl(const std::string& path, int width, int height, const PictureOptions& options,
                         std::string* error) {
    // A bitmap of zero width or height still reaches its writer, while the other formats fail
    // below for the same size. `options` play no part on this route.
    if (pictureFormatForPath(path) == PictureFormat::Bitmap) {
        return exportBitmapFromGl(path, width, height, error);
    }
    Picture picture;
    if (!readBackPicture(width, height, picture)) {
        if (error != nullptr) {
            *error = width > 0 && height > 0 ? "not enough memory for the picture" : "the picture has no pixels";
        }
        return false;
    }
    return writePicture(path, picture, options, error);
}

}  // namespace tessary
