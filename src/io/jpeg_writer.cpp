// JPEG files through libjpeg. Like libpng it reports an error by a long jump, back to the
// setjmp in encodeJpeg; everything with a destructor lives outside that function.
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "io/output_file.h"
#include "io/picture_writer.h"

namespace tessary {

namespace {

constexpr int kJpegMaxSide = JPEG_MAX_DIMENSION;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct JpegSink {
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    jpeg_destination_mgr destination{};
    OutputFile* file = nullptr;
    unsigned char* chunk = nullptr;  // kChunkBytes, owned by the caller
    unsigned char* row = nullptr;    // width x 3, owned by the caller
    char message[JMSG_LENGTH_MAX] = {};
};

JpegSink& sinkOf(j_common_ptr cinfo) {
    // The error manager is the sink's first member, so its address is the sink's.
    return *reinterpret_cast<JpegSink*>(cinfo->err);
}

void jpegError(j_common_ptr cinfo) {
    JpegSink& sink = sinkOf(cinfo);
    cinfo->err->format_message(cinfo, sink.message);
    std::longjmp(sink.jump, 1);
}

void jpegMessage(j_common_ptr) {}

void startDestination(j_compress_ptr cinfo) {
    JpegSink& sink = sinkOf(reinterpret_cast<j_common_ptr>(cinfo));
    cinfo->dest->next_output_byte = sink.chunk;
    cinfo->dest->free_in_buffer = kChunkBytes;
}

boolean emptyDestination(j_compress_ptr cinfo) {
    JpegSink& sink = sinkOf(reinterpret_cast<j_common_ptr>(cinfo));
    sink.file->write(sink.chunk, kChunkBytes);
    cinfo->dest->next_output_byte = sink.chunk;
    cinfo->dest->free_in_buffer = kChunkBytes;
    return TRUE;
}

void finishDestination(j_compress_ptr cinfo) {
    JpegSink& sink = sinkOf(reinterpret_cast<j_common_ptr>(cinfo));
    sink.file->write(sink.chunk, kChunkBytes - cinfo->dest->free_in_buffer);
}

enum class Encoded { Done, Failed, Cancelled };

// Counts a finished row; false once a cancel was asked for (never thrown from here, so
// the encoder can be taken down first).
bool rowDone(Progress* progress, unsigned rows) {
    if (progress == nullptr) {
        return true;
    }
    try {
        progress->advance(rows);
    } catch (const OperationCancelled&) {
        return false;
    }
    return true;
}

Encoded encodeJpeg(JpegSink& sink, const Picture& picture, int quality, Progress* progress) {
    jpeg_compress_struct cinfo{};
    cinfo.err = jpeg_std_error(&sink.errors);
    sink.errors.error_exit = jpegError;
    sink.errors.output_message = jpegMessage;
    if (setjmp(sink.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return Encoded::Failed;
    }
    jpeg_create_compress(&cinfo);
    sink.destination.init_destination = startDestination;
    sink.destination.empty_output_buffer = emptyDestination;
    sink.destination.term_destination = finishDestination;
    cinfo.dest = &sink.destination;
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (progress != nullptr) {
        progress->beginPhase(0.0, 1.0, cinfo.image_height);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char* in = picture.rgba.data() + cinfo.next_scanline * rowBytes;
        for (int x = 0; x < picture.width; ++x) {
            std::memcpy(sink.row + 3 * x, in + 4 * x, 3);
        }
        JSAMPROW rows[1] = {sink.row};
        jpeg_write_scanlines(&cinfo, rows, 1);
        if (!rowDone(progress, cinfo.next_scanline)) {
            jpeg_destroy_compress(&cinfo);
            return Encoded::Cancelled;
        }
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return Encoded::Done;
}

}  // namespace

bool writeJpeg(const std::string& path, const Picture& picture, int quality, std::string* error, Progress* progress) {
    auto fail = [&](const std::string& why) { return pictureWriteFailed(error, why); };
    if (!pictureFitsEncoder(picture, "JPEG", error)) {
        return false;
    }
    if (picture.width > kJpegMaxSide || picture.height > kJpegMaxSide) {
        return fail("the picture is too large for a JPEG file");
    }
    std::vector<unsigned char> chunk(kChunkBytes);
    std::vector<unsigned char> row(static_cast<std::size_t>(picture.width) * 3);
    OutputFile file;
    if (!file.open(path)) {
        return fail(file.error());
    }
    JpegSink sink;
    sink.file = &file;
    sink.chunk = chunk.data();
    sink.row = row.data();
    switch (encodeJpeg(sink, picture, quality < 1 ? 1 : quality > 100 ? 100 : quality, progress)) {
        case Encoded::Done:
            break;
        case Encoded::Failed:
            return fail(std::string("the JPEG encoder failed: ") + sink.message);
        case Encoded::Cancelled:
            throw OperationCancelled{};  // the file, never committed, is dropped on the way out
    }
    if (!file.commit()) {
        return fail(file.error());
    }
    return true;
}

}  // namespace tessary
