#include "render/pixel_readback.h"

#include <GL/gl.h>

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
            *error = width >= 0 && height >= 0 ? "not enough memory for the picture" : "the picture has a negative size";
        }
        return false;
    }
    return writeBitmap(path, block.data(), width, height, error);
}

}  // namespace tessary
