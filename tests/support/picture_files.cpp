/*
 * Decodes picture files into one RGBA layout, so that tests can compare what the writers produced.
 * PNG goes through libpng's simplified API and JPEG through libjpeg, while bitmaps are unpacked by
 * hand. readPictureFile picks the reader from the leading bytes, and that reader then opens the
 * path again.
 */
#include "support/picture_files.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <jpeglib.h>

namespace tessary::test {

namespace {

// Opens at the end so that tellg() gives the size. A file that can't be opened yields an empty
// string, which fails the callers' length checks.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

}  // namespace

std::optional<Picture> readPngFile(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

std::optional<Picture> readJpegFile(const std::string& path) {
    const std::string bytes = fileBytes(path);
    // Checked before libjpeg sees the data, so a missing file or another format returns nothing
    // instead of ending the program.
    if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8) {
        return std::nullopt;
    }
    // The files read here were written by our own encoder, so the library's default error
    // handling (which ends the program) is good enough for a test.
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    // The decoder reads straight from `bytes`, which must stay alive and unchanged until
    // decompression ends.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header chooses a default here and jpeg_start_decompress acts on it, so the
    // override belongs between them.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Picture picture;
    picture.width = static_cast<int>(cinfo.output_width);
    picture.height = static_cast<int>(cinfo.output_height);
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    std::vector<unsigned char> row(static_cast<std::size_t>(picture.width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Computed before the read, because jpeg_read_scanlines advances output_scanline.
        unsigned char* out = picture.rgba.data() + static_cast<std::size_t>(cinfo.output_scanline) * picture.width * 4;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < picture.width; ++x) {
            std::memcpy(out + 4 * x, row.data() + 3 * x, 3);
            out[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return picture;
}

std::optional<Picture> readBitmapFile(const std::string& path) {
    const std::string bytes = fileBytes(path);
    // Little-endian, high byte first into v: 2C 01 00 00 gives 300. It checks no bounds, so call
    // it only after the length test below.
    auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        }
        return v;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(le32(18));
    picture.height = static_cast<int>(le32(22));
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16, width 4 takes
    // exactly 12.
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
    if (bytes.size() < 54 + rowBytes * static_cast<std::size_t>(picture.height)) {
        return std::nullopt;
    }
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        // The file stores the bottom row first: with height 3, y = 0 reads stored row 2.
        const char* in = bytes.data() + 54 + static_cast<std::size_t>(picture.height - 1 - y) * rowBytes;
        unsigned char* out = picture.rgba.data() + static_cast<std::size_t>(y) * picture.width * 4;
        for (int x = 0; x < picture.width; ++x) {
            // Pixels are stored blue, green, red, so the outer two swap.
            out[4 * x + 0] = static_cast<unsigned char>(in[3 * x + 2]);
            out[4 * x + 1] = static_cast<unsigned char>(in[3 * x + 1]);
            out[4 * x + 2] = static_cast<unsigned char>(in[3 * x + 0]);
            out[4 * x + 3] = 255;
        }
    }
    return picture;
}

std::optional<Picture> readPictureFile(const std::string& path) {
    const std::string head = fileBytes(path).substr(0, 8);
    if (head.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.data()), 0, 8) == 0) {
        return readPngFile(path);
    }
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
        return readBitmapFile(path);
    }
    // Whatever is left, an empty or missing file included, is settled by the JPEG reader's own
    // check.
    return readJpegFile(path);
}

bool sameColours(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
        return false;
    }
    // Steps a pixel at a time and compares three bytes: at i = 4 it checks 4 to 6 and skips the
    // alpha at 7.
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        if (std::memcmp(&a.rgba[i], &b.rgba[i], 3) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace tessary::test
