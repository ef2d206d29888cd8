// PNG files through libpng. libpng reports an error by a long jump back to the setjmp in
// encodePng, so that function holds no object whose destructor a jump could skip: the file
// and the message live in its caller.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "io/output_file.h"
#include "io/picture_writer.h"

namespace tessary {

namespace {

struct PngSink {
    OutputFile* file = nullptr;
    char message[200] = {};
};

void pngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::strncpy(sink->message, message, sizeof sink->message - 1);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngWrite(png_structp png, png_bytep data, png_size_t size) {
    static_cast<PngSink*>(png_get_io_ptr(png))->file->write(data, size);
}

void pngFlush(png_structp) {}

enum class Encoded { Done, Failed, Cancelled };

// Counts a finished row; false once a cancel was asked for (never thrown from here, so
// the encoder can be taken down first).
bool rowDone(Progress* progress, int rows) {
    if (progress == nullptr) {
        return true;
    }
    try {
        progress->advance(static_cast<std::uint64_t>(rows));
    } catch (const OperationCancelled&) {
        return false;
    }
    return true;
}

// Failed when libpng gave up; the sink then holds its message.
Encoded encodePng(PngSink& sink, const Picture& picture, bool keepAlpha, Progress* progress) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngError, pngWarning);
    if (png == nullptr) {
        std::strncpy(sink.message, "not enough memory for the PNG encoder", sizeof sink.message - 1);
        return Encoded::Failed;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        if (info == nullptr) {
            std::strncpy(sink.message, "not enough memory for the PNG encoder", sizeof sink.message - 1);
        }
        png_destroy_write_struct(&png, &info);
        return Encoded::Failed;
    }
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!keepAlpha) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows' fourth byte is dropped
    }
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    if (progress != nullptr) {
        progress->beginPhase(0.0, 1.0, static_cast<std::uint64_t>(picture.height));
    }
    for (int y = 0; y < picture.height; ++y) {
        // libpng takes a non-const row but only reads it.
        png_write_row(png, const_cast<png_bytep>(picture.rgba.data() + static_cast<std::size_t>(y) * rowBytes));
        if (!rowDone(progress, y + 1)) {
            png_destroy_write_struct(&png, &info);
            return Encoded::Cancelled;
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return Encoded::Done;
}

}  // namespace

bool writePng(const std::string& path, const Picture& picture, bool keepAlpha, std::string* error, Progress* progress) {
    auto fail = [&](const std::string& why) { return pictureWriteFailed(error, why); };
    if (!pictureFitsEncoder(picture, "PNG", error)) {
        return false;
    }
    OutputFile file;
    if (!file.open(path)) {
        return fail(file.error());
    }
    PngSink sink;
    sink.file = &file;
    switch (encodePng(sink, picture, keepAlpha, progress)) {
        case Encoded::Done:
            break;
        case Encoded::Failed:
            return fail(std::string("the PNG encoder failed: ") + sink.message);
        case Encoded::Cancelled:
            throw OperationCancelled{};  // the file, never committed, is dropped on the way out
    }
    if (!file.commit()) {
        return fail(file.error());
    }
    return true;
}

}  // namespace tessary
