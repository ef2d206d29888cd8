// The bitmap file layout: row sizes, header fields, pixel block placement, failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "io/bitmap_writer.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// Writes small pictures into a scratch folder with writeBitmap, reads each file back as a string
// and compares it with the expected bytes. Header fields are decoded at fixed offsets by le32 and
// le16, lowest byte first. The layout test sizes its pixel block with bitmapRowBytes, so that
// function is first checked on its own against literal values. The remaining tests cover replacing
// a longer file and two refusals, after which no file may exist.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

std::uint16_t le16(const std::string& bytes, std::size_t at) {
    // Both bytes widen to int before the shift and the OR, so the result is narrowed back
    // explicitly. Bytes 18 00 (hex) give 24.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

TEST(BitmapRowBytes, PadsThreeBytesPerPixelToFour) {
    struct Case {
        int width;
        std::int64_t bytes;
    };
    // Rows round up to a multiple of four: width 5 needs 15 bytes and takes 16, width 641 needs
    // 1923 and takes 1924, while width 4 needs exactly 12.
    const Case cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {640, 1920}, {641, 1924}};
    for (const Case& c : cases) {
        EXPECT_EQ(bitmapRowBytes(c.width), c.bytes) << "width " << c.width;
    }
    // 24 x width overflows 32 bits here; the row size must not.
    EXPECT_EQ(bitmapRowBytes(100'000'000), 300'000'000);
}

// Widths 1, 4 and 5 (padding of 1, 0 and 1 bytes): the file size, every header field, and the pixel
// block placed at byte 54 unchanged (padding bytes included).
TEST(WriteBitmap, LaysOutHeadersAndRows) {
    test::ScratchDir dir;
    for (const int width : {1, 4, 5}) {
        const int height = 3;
        const auto rowBytes = static_cast<std::size_t>(bitmapRowBytes(width));
        std::vector<unsigned char> pixels(rowBytes * height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The pattern leaves non-zero values in the padding too, for example 22 at index 3 for
            // width 1, so a writer that cleared or dropped padding would fail the final
            // comparison.
            pixels[i] = static_cast<unsigned char>(i * 7 + 1);
        }
        const std::string path = dir.file("w" + std::to_string(width) + ".bmp");
        ASSERT_TRUE(writeBitmap(path, pixels.data(), width, height));

        const std::string f = test::readFile(path);
        SCOPED_TRACE("width " + std::to_string(width));
        // Fatal on mismatch, because the reads below index the string up to byte 53 without a
        // bounds check.
        ASSERT_EQ(f.size(), 54 + rowBytes * height);
        EXPECT_EQ(f.substr(0, 2), "BM");
        EXPECT_EQ(le32(f, 2), f.size());
        EXPECT_EQ(le32(f, 6), 0u);  // both reserved words
        EXPECT_EQ(le32(f, 10), 54u);
        EXPECT_EQ(le32(f, 14), 40u);
        EXPECT_EQ(le32(f, 18), static_cast<std::uint32_t>(width));
        EXPECT_EQ(le32(f, 22), static_cast<std::uint32_t>(height));
        EXPECT_EQ(le16(f, 26), 1);
        EXPECT_EQ(le16(f, 28), 24);
        EXPECT_EQ(le32(f, 30), 0u);
        EXPECT_EQ(le32(f, 34), rowBytes * height);
        for (std::size_t at = 38; at < 54; at += 4) {
            EXPECT_EQ(le32(f, at), 0u) << "offset " << at;
        }
        EXPECT_EQ(f.substr(54), std::string(pixels.begin(), pixels.end()));
    }
}

TEST(WriteBitmap, ReplacesAnExistingFile) {
    test::ScratchDir dir;
    const std::string path = dir.file("old.bmp");
    // Longer than the 58 bytes (54 + 4) of the new file, so any leftover tail would show in the
    // size.
    test::writeFile(path, std::string(500, 'x'));
    const unsigned char pixels[4] = {1, 2, 3, 0};
    ASSERT_TRUE(writeBitmap(path, pixels, 1, 1));
    EXPECT_EQ(test::readFile(path).size(), 58u);
}

TEST(WriteBitmap, FailsWithReasonWhereNoFileCanBeCreated) {
    test::ScratchDir dir;
    const std::string path = dir.file("missing-folder/picture.bmp");
    const unsigned char pixels[4] = {};
    std::string error;
    EXPECT_FALSE(writeBitmap(path, pixels, 1, 1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteBitmap, RefusesPicturesBeyondTheFormatsSizes) {
    test::ScratchDir dir;
    const std::string path = dir.file("huge.bmp");
    std::string error;
    // 40000 x 40000 needs 4.8 GB of rows: more than the 32-bit size fields hold.
    EXPECT_FALSE(writeBitmap(path, nullptr, 40000, 40000, &error));
    // A refusal must come without leaving an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tessary
