// Pictures as PNG files: read back with libpng, every pixel has the colour the bitmap file of
// the same picture gives it; 16 colours make a 4-bit PNG; pictures without pixels give none.
#include <gtest/gtest.h>

#include <cstring>
#include <png.h>

#include "media/bitmap.h"
#include "media/media_pack.h"
#include "media/png_file.h"
#include "testkit/afs_builder.h"
#include "testkit/picture_builder.h"

namespace vantrel {
namespace {

// Both readers return this form, so a PNG and a bitmap can be compared byte by byte. After a
// failed read it is empty with size 0.
struct Rgb {
    Bytes pixels;  // red, green, blue, rows from the top
    std::uint32_t width = 0, height = 0;
};

Rgb ReadPng(const std::string& path) {
    Rgb out;
    png_image image;
    // libpng's simplified interface requires a zeroed structure with its version set before
    // reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // The format has to be chosen between the two read calls: libpng then converts palette indexes
    // to RGB, and the size computed next depends on it. A 16 x 4 picture needs 16 * 4 * 3 = 192
    // bytes.
    image.format = PNG_FORMAT_RGB;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
    out.width = image.width;
    out.height = image.height;
    return out;
}

// The colours of a bitmap file's pixels, rows from the top.
Rgb ReadBmp(const std::string& path) {
    Rgb out;
    Bitmap b;
    if (!LoadBitmapFile(path, 0, 0, 0, 0, b)) return out;
    out.width = static_cast<std::uint32_t>(b.info.biWidth);
    out.height = static_cast<std::uint32_t>(b.info.biHeight);
    // Bitmap rows are padded to a multiple of four bytes: 6 pixels of 8 bits take 8 bytes, not 6.
    const std::int64_t row = BitmapRowBytes(b.info.biWidth, b.info.biBitCount);
    // The rows are stored from the bottom up, so starting with the last one gives the order of the
    // PNG.
    for (std::int32_t y = b.info.biHeight - 1; y >= 0; --y) {
        for (std::int32_t x = 0; x < b.info.biWidth; ++x) {
            const std::uint8_t byte = b.pixels[static_cast<std::size_t>(y * row + (b.info.biBitCount == 8 ? x : x / 2))];
            // With 4 bits, two pixels share a byte and the left one is in the high half: 0x3A
            // gives 3 for an even x and 10 for an odd one.
            const int index = b.info.biBitCount == 8 ? byte : x % 2 == 0 ? byte >> 4 : byte & 0x0F;
            // Bitmap palette entries are four bytes in the order blue, green, red, reserved, so 2,
            // 1, 0 yields red first.
            for (int c : {2, 1, 0}) out.pixels.push_back(b.palette[static_cast<std::size_t>(4 * index + c)]);
        }
    }
    return out;
}

TEST(PngFile, EveryPixelHasTheColourOfTheBitmap) {
    struct Case {
        const char* what;
        testkit::PictureDesc picture;
        int bitDepth;
    } cases[] = {
        {"16 colours", testkit::TestPicture(16, 4, 16), 4},
        {"16 colours, odd width, grey ramp", testkit::TestPicture(10, 3, 16, false, 2, false), 4},
        {"256 colours, rows padded in the bitmap", testkit::TestPicture(6, 3, 256), 8},
        {"256 colours, swizzled", testkit::TestPicture(16, 4, 256, true, 5), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempDir dir;
        const testkit::TmpdirOverride tmp(dir.Path());  // the inflated container stays this test's own
        ASSERT_TRUE(testkit::WriteFile(dir.File("pic"), testkit::Picture10300(c.picture)));
        clsMediaPack pack;
        ASSERT_EQ(pack.LoadInfo(dir.File("pic"), 0), kMediaPictures);
        // The ending selects the format regardless of case. The same picture is then saved as a
        // bitmap to compare with.
        ASSERT_TRUE(pack.SavePicture(0, dir.File("p.PNG")));
        ASSERT_TRUE(pack.SavePicture(0, dir.File("p.bmp")));
        pack.DeleteTemporaryFile();
        const Bytes file = testkit::ReadFile(dir.File("p.PNG"));
        // The signature takes 8 bytes and the IHDR chunk 25, so bytes 24 and 25 can be read
        // afterwards.
        ASSERT_GT(file.size(), 33u);
        EXPECT_EQ(file[24], c.bitDepth);  // IHDR: bit depth, then colour type 3 (palette)
        EXPECT_EQ(file[25], 3);
        const Rgb png = ReadPng(dir.File("p.PNG"));
        const Rgb bmp = ReadBmp(dir.File("p.bmp"));
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(c.picture.width));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(c.picture.height));
        // Both readers return no pixels on failure, so without this check two failed reads would
        // compare as equal.
        EXPECT_FALSE(png.pixels.empty());
        EXPECT_TRUE(png.pixels == bmp.pixels);
        // And the colour of the first pixel is the one the picture stores for it.
        if (c.picture.hasPalette) {
            // The picture's own palette is in red, green, blue order with four bytes per entry, so
            // index 5 starts at byte 20.
            const std::size_t index = c.picture.image[0];
            for (int k = 0; k < 3; ++k) EXPECT_EQ(png.pixels[static_cast<std::size_t>(k)], c.picture.palette[4 * index + k]) << k;
        }
    }
}

// Bitmaps at the edges of what PngFileBytes takes, built by hand: rows from the bottom, each
// padded to four bytes; colour i of the palette is blue 3i, green 5i, red 7i.
TEST(PngFile, BitmapsAtTheEdgesGiveTheirColoursOrNoFile) {
    struct Case {
        const char* what;
        std::int32_t width, height;
        int bits, colours;
        Bytes pixels;
        std::vector<int> shown;  // palette entry of each pixel, rows from the top; empty: no file
    };
    const Case cases[] = {
        {"one pixel, one colour", 1, 1, 8, 1, {0, 0, 0, 0}, {0}},
        {"rows from the bottom", 1, 2, 8, 2, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1}},
        {"an index past a short palette shows its last colour", 3, 1, 8, 2, {0, 1, 200, 0}, {0, 1, 1}},
        {"the same with 4 bits", 3, 1, 4, 3, {0xF0, 0x20, 0, 0}, {2, 0, 2}},
        {"256 colours", 2, 1, 8, 256, {255, 128, 0, 0}, {255, 128}},
        {"pixels one byte short", 3, 2, 8, 4, Bytes(7, 0), {}},
        {"no palette", 1, 1, 8, 0, {0, 0, 0, 0}, {}},
        {"more than 256 colours", 1, 1, 8, 257, {0, 0, 0, 0}, {}},
        {"24 bits", 1, 1, 24, 16, {0, 0, 0, 0}, {}},
        {"no rows", 1, 0, 8, 16, {}, {}},
    };
    testkit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap bitmap;
        bitmap.info.biWidth = c.width;
        bitmap.info.biHeight = c.height;
        bitmap.info.biBitCount = static_cast<std::uint16_t>(c.bits);
        for (int i = 0; i < c.colours; ++i)
            bitmap.palette.insert(bitmap.palette.end(), {static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(5 * i),
                                                         static_cast<std::uint8_t>(7 * i), 0x80});
        bitmap.pixels = c.pixels;
        const Bytes png = PngFileBytes(bitmap);
        if (c.shown.empty()) {
            EXPECT_TRUE(png.empty());
            continue;
        }
        ASSERT_TRUE(testkit::WriteFile(dir.File("edge.png"), png));
        const Rgb read = ReadPng(dir.File("edge.png"));
        EXPECT_EQ(read.width, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(read.height, static_cast<std::uint32_t>(c.height));
        Bytes expected;
        for (const int i : c.shown)
            expected.insert(expected.end(), {static_cast<std::uint8_t>(7 * i), static_cast<std::uint8_t>(5 * i), static_cast<std::uint8_t>(3 * i)});
        EXPECT_EQ(read.pixels, expected);
    }
}

TEST(PngFile, APictureWithoutPixelsGivesNoFile) {
    testkit::TempDir dir;
    const testkit::TmpdirOverride tmp(dir.Path());
    testkit::PictureDesc picture = testkit::TestPicture(16, 4, 256);
    picture.noPixels = true;
    ASSERT_TRUE(testkit::WriteFile(dir.File("pic"), testkit::Picture10300(picture)));
    // An existing file at the target shows that a refused save neither truncates nor replaces it.
    ASSERT_TRUE(testkit::WriteFile(dir.File("old.png"), Bytes{1, 2, 3}));
    clsMediaPack pack;
    // Loading still succeeds, as the missing pixels are only noticed when the picture is saved.
    ASSERT_EQ(pack.LoadInfo(dir.File("pic"), 0), kMediaPictures);
    EXPECT_FALSE(pack.SavePicture(0, dir.File("old.png")));
    EXPECT_EQ(testkit::ReadFile(dir.File("old.png")), (Bytes{1, 2, 3}));
    EXPECT_FALSE(pack.SavePicture(0, dir.File("no/such/folder/x.png")));
    pack.DeleteTemporaryFile();
    EXPECT_TRUE(IsPngPath("a.Png"));
    // Only the end of the path decides, not a .png further inside it.
    EXPECT_FALSE(IsPngPath("a.png.bmp"));
}

}  // namespace
}  // namespace vantrel
