// PNG, JPEG and bitmap files from one RGBA picture: the format the name picks, pixels that
// come back as written, alpha only where asked, and failures that leave no file behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/bitmap_writer.h"
#include "io/picture_writer.h"
#include "support/picture_files.h"
#include "support/recorded_progress.h"
#include "support/test_support.h"

namespace tessary {
namespace {

using test::ScratchDir;

// Every pixel a different colour and alpha, so a swapped channel, a flipped or shifted row
// shows. Three wide, so bitmap rows need padding.
Picture distinctPixels(int width = 3, int height = 2) {
    // Pixels are appended row by row, four bytes each, so pixel (x, y) starts at byte 4 * (y *
    // width + x). In the default size, pixel (2, 1) is 81, 92, 54, 130. Larger pictures wrap
    // modulo 256: at x = 15 the first channel is 601, stored as 89.
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            p.rgba.push_back(static_cast<unsigned char>(40 * x + 1));
            p.rgba.push_back(static_cast<unsigned char>(90 * y + 2));
            p.rgba.push_back(static_cast<unsigned char>(17 * (x + y) + 3));
            // The first column has alpha 0 but colour bytes that are not zero, so an encoder that
            // clears or premultiplies the colour of transparent pixels fails the comparison.
            p.rgba.push_back(static_cast<unsigned char>(x == 0 ? 0 : 60 * x + 10 * y));
        }
    }
    return p;
}

// Works on its own copy, so a test can still compare against the picture it passed in. Alpha is
// the fourth byte of each pixel, hence the start at 3 and the step of 4.
Picture opaque(Picture p) {
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) {
        p.rgba[i] = 255;
    }
    return p;
}

TEST(PictureFormat, ComesFromTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        PictureFormat format;
    };
    // Only the last extension of the last path component counts: dots in folder names are ignored,
    // and "shot.png.old" is no PNG. Names with an unknown extension or none fall back to a bitmap.
    // A bare ".png" counts as an extension, although std::filesystem would call it a stem.
    const Case cases[] = {
        {"shot.png", PictureFormat::Png},
        {"SHOT.PNG", PictureFormat::Png},
        {"a/b.c/shot.jpg", PictureFormat::Jpeg},
        {"shot.JPEG", PictureFormat::Jpeg},
        {"shot.bmp", PictureFormat::Bitmap},
        {"shot", PictureFormat::Bitmap},
        {"shot.tif", PictureFormat::Bitmap},
        {"shot.png.old", PictureFormat::Bitmap},
        {"pictures.png/shot", PictureFormat::Bitmap},
        {".png", PictureFormat::Png},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureFormatForPath(c.path), c.format) << c.path;
    }
    EXPECT_TRUE(pictureFormatHasAlpha(PictureFormat::Png));
    EXPECT_FALSE(pictureFormatHasAlpha(PictureFormat::Jpeg));
    EXPECT_FALSE(pictureFormatHasAlpha(PictureFormat::Bitmap));
}

TEST(PngWriter, KeepsEveryPixelAndAlphaOnlyWhenAsked) {
    ScratchDir dir;
    const Picture picture = distinctPixels();
    for (const bool keepAlpha : {false, true}) {
        const std::string path = dir.file(keepAlpha ? "alpha.png" : "opaque.png");
        std::string error;
        ASSERT_TRUE(writePng(path, picture, keepAlpha, &error)) << error;
        const auto back = test::readPngFile(path);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width, 3);
        EXPECT_EQ(back->height, 2);
        // Without alpha the reader is expected to fill in 255, while the colours must match even
        // where the source alpha was 0.
        EXPECT_EQ(back->rgba, keepAlpha ? picture.rgba : opaque(picture).rgba) << "keepAlpha " << keepAlpha;
    }
}

TEST(JpegWriter, WritesThePictureSizeAndCloseColours) {
    ScratchDir dir;
    // Flat areas: JPEG is lossy, but a colour block of 8 x 8 comes back nearly as it was.
    Picture picture;
    picture.width = 24;
    picture.height = 8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 24; ++x) {
            // The alphas 0, 255 and 7 differ on purpose: the colours must come back the same
            // whatever the alpha, neither blended nor blackened.
            const unsigned char block[3][4] = {{200, 30, 30, 0}, {30, 200, 30, 255}, {30, 30, 200, 7}};
            picture.rgba.insert(picture.rgba.end(), block[x / 8], block[x / 8] + 4);
        }
    }
    const std::string path = dir.file("shot.jpg");
    std::string error;
    ASSERT_TRUE(writePicture(path, picture, {}, &error)) << error;
    const auto back = test::readPictureFile(path);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->width, 24);
    ASSERT_EQ(back->height, 8);
    for (int x : {3, 11, 19}) {
        // A row is 4 * 24 = 96 bytes, so 4 * 8 * 24 / 2 = 384 is the start of row 4. The columns
        // 3, 11 and 19 lie near the middle of their blocks, away from the edges where lossy coding
        // blurs most; x = 11 gives byte 428.
        const std::size_t i = static_cast<std::size_t>(4 * 8 * 24 / 2 + 4 * x);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(back->rgba[i + c], picture.rgba[i + c], 8) << "x " << x << " channel " << c;
        }
    }
}

// Through writePicture a bitmap name gives exactly what the bitmap writer gives for the
// same pixels, padding included.
TEST(PictureWriter, BitmapNamesWriteTheBitmapFile) {
    ScratchDir dir;
    const Picture picture = distinctPixels();
    const std::vector<unsigned char> rows = bitmapRowsOf(picture);
    // Three pixels of 3 bytes make 9, padded to 12 for the four-byte row alignment of bitmaps; two
    // rows make 24.
    ASSERT_EQ(rows.size(), 24u);
    ASSERT_TRUE(writeBitmap(dir.file("direct.bmp"), rows.data(), 3, 2));
    ASSERT_TRUE(writePicture(dir.file("through.bmp"), picture));
    ASSERT_TRUE(writePicture(dir.file("noext"), picture));
    const std::string direct = test::readFile(dir.file("direct.bmp"));
    EXPECT_EQ(test::readFile(dir.file("through.bmp")), direct);
    EXPECT_EQ(test::readFile(dir.file("noext")), direct);
    const auto back = test::readPictureFile(dir.file("through.bmp"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rgba, opaque(picture).rgba);
}

TEST(PictureWriter, RefusesWhatCannotBeWrittenAndKeepsTheOldFile) {
    ScratchDir dir;
    const std::string existing = dir.file("keep.png");
    test::writeFile(existing, "old bytes");
    Picture empty;
    // One byte short: 23 where 3 * 2 pixels need 24.
    Picture torn = distinctPixels();
    torn.rgba.pop_back();
    struct Case {
        const char* what;
        std::string path;
        Picture picture;
    };
    const Case cases[] = {
        {"PNG without pixels", existing, empty},
        {"JPEG without pixels", dir.file("keep.jpg"), empty},
        {"pixels short of the size", existing, torn},
        {"a folder that does not exist", dir.file("missing/shot.png"), distinctPixels()},
        {"a JPEG in a missing folder", dir.file("missing/shot.jpg"), distinctPixels()},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writePicture(c.path, c.picture, {}, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Two of the cases aimed at this path, so neither may have truncated or replaced it before
    // failing.
    EXPECT_EQ(test::readFile(existing), "old bytes");
    EXPECT_FALSE(std::filesystem::exists(dir.file("keep.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// The encoders count rows to the end; a cancel part way leaves the old file and no other.
TEST(PictureWriter, CountsRowsAndStopsAtACancel) {
    ScratchDir dir;
    const Picture picture = distinctPixels(16, 64);
    for (const char* name : {"shot.png", "shot.jpg"}) {
        const std::string path = dir.file(name);
        test::RecordedProgress full;
        ASSERT_TRUE(writePicture(path, picture, {}, nullptr, &full)) << name;
        // Must stop the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(full.reports.empty()) << name;
        EXPECT_DOUBLE_EQ(full.reports.back(), 1.0) << name;
        const std::string written = test::readFile(path);
        test::RecordedProgress stopped(0.5);
        // One pixel wider than the picture already on disk, so a write that went through despite
        // the cancel would change the bytes compared below.
        EXPECT_THROW(writePicture(path, distinctPixels(17, 64), {}, nullptr, &stopped), OperationCancelled) << name;
        EXPECT_LT(stopped.reports.back(), 1.0) << name;
        EXPECT_EQ(test::readFile(path), written) << name;
    }
    // Just shot.png and shot.jpg: a temporary file left by a cancelled write would raise the
    // count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace tessary
