/*
 * Picks a file format from the path's extension and hands the picture to that format's writer. PNG
 * and JPEG go to their own encoders as they are, while a bitmap is first turned into bottom-up
 * blue-green-red rows. The size check comes before the choice, since the row conversion reads the
 * pixels without bounds checks of its own. The two failure helpers give the writers one way to
 * report an error and return false.
 */
#include "io/picture_writer.h"

#include <algorithm>
#include <cctype>

#include "io/bitmap_writer.h"

namespace tessary {

namespace {

std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "shots.v2/front" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char above 127 can be, so the
    // characters pass through unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

bool pictureWriteFailed(std::string* error, const std::string& why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

bool pictureFitsEncoder(const Picture& picture, const char* formatName, std::string* error) {
    if (!picture.isWellFormed()) {
        return pictureWriteFailed(error, "the picture's pixels do not match its size");
    }
    if (picture.width == 0 || picture.height == 0) {
        return pictureWriteFailed(error, std::string("a ") + formatName + " file cannot hold a picture without pixels");
    }
    return true;
}

PictureFormat pictureFormatForPath(const std::string& path) {
    const std::string ext = lowerExtension(path);
    if (ext == "png") {
        return PictureFormat::Png;
    }
    if (ext == "jpg" || ext == "jpeg") {
        return PictureFormat::Jpeg;
    }
    return PictureFormat::Bitmap;
}

bool Picture::isWellFormed() const {
    // The signs are tested first because a negative size would turn into a huge one in the cast. A
    // picture of 0 x 0 with no bytes is well formed; pictureFitsEncoder refuses it separately.
    return width >= 0 && height >= 0 &&
           rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// The picture must be well formed, or the reads below run past its pixels. The rows start as
// zeros, so the padding needs no step of its own: at width 3 the colours fill 9 bytes and the last
// 3 of the 12 stay zero.
std::vector<unsigned char> bitmapRowsOf(const Picture& picture) {
    const auto rowBytes = static_cast<std::size_t>(bitmapRowBytes(picture.width));
    std::vector<unsigned char> rows(rowBytes * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* in = picture.rgba.data() + static_cast<std::size_t>(y) * picture.width * 4;
        // The top row goes last: with height 4, row 0 is written at row 3 and row 3 at row 0.
        unsigned char* out = rows.data() + static_cast<std::size_t>(picture.height - 1 - y) * rowBytes;
        for (int x = 0; x < picture.width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return rows;
}

bool writePicture(const std::string& path, const Picture& picture, const PictureOptions& options, std::string* error,
                  Progress* progress) {
    if (!picture.isWellFormed()) {
        return pictureWriteFailed(error, "the picture's pixels do not match its size");
    }
    switch (pictureFormatForPath(path)) {
        case PictureFormat::Png:
            return writePng(path, picture, options.keepAlpha, error, progress);
        case PictureFormat::Jpeg:
            return writeJpeg(path, picture, options.jpegQuality, error, progress);
        case PictureFormat::Bitmap:
            break;
    }
    // A bitmap is only copied out, in about the time a progress bar would take to appear.
    if (progress != nullptr) {
        // The one chance to cancel a bitmap, taken before its rows are built and before the file
        // is touched.
        progress->checkCancel();
    }
    const std::vector<unsigned char> rows = bitmapRowsOf(picture);
    return writeBitmap(path, rows.data(), picture.width, picture.height, error);
}

}  // namespace tessary
