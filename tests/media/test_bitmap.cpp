// Decoding game pictures into bitmaps, and reading, cropping and writing bitmap files.
#include <gtest/gtest.h>

#include <numeric>

#include "media/bitmap.h"
#include "media/picture_info.h"
#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "testkit/picture_builder.h"

namespace vantrel {
namespace {

using testkit::PictureDesc;

// The position is above 0 so that picture offsets have to be added to it: a reader that counted
// from the start of the file would land in the 0x5A filler that Build puts in front.
constexpr std::int64_t kAt = 36;  // pictures lie at this position of their file

// The last two parameters are in the opposite order to those of TestPicture, so a test can drop
// the palette without also naming a seed.
PictureDesc Desc(int w, int h, int colours, bool swizzled, bool hasPalette = true, std::uint8_t seed = 0) {
    return testkit::TestPicture(w, h, colours, swizzled, seed, hasPalette);
}

// One overload of Build returns the result of BuildBitmap, for damaged input; the other expects
// success and hands back the bitmap.
class BitmapTest : public ::testing::Test {
protected:
    // Builds the bitmap of a raw picture, read with its own head as the handlers do.
    bool Build(const Bytes& raw, Bitmap& bitmap) {
        Bytes file(kAt, 0x5A);
        file.insert(file.end(), raw.begin(), raw.end());
        EXPECT_TRUE(testkit::WriteFile(m_dir.File("raw"), file));
        BinaryFile in(m_dir.File("raw"), BinaryFile::Mode::Read);
        PictureInfo info{};
        // The head has to parse even for the damaged pictures of DataOutsideTheFileIsRefused, so
        // that a refusal there comes from BuildBitmap and not from reading the head.
        EXPECT_TRUE(ReadPictureInfo(info, in, kAt));
        return BuildBitmap(in, kAt, info, bitmap);
    }
    // A failed build is recorded without ending the test, and the bitmap is returned in whatever
    // state it was left.
    Bitmap Build(const PictureDesc& desc) {
        Bitmap bitmap;
        EXPECT_TRUE(Build(testkit::RawPicture(desc), bitmap));
        return bitmap;
    }

    // Each Build writes the same name, raw, into this folder, so the file on disk is that of the
    // latest picture only.
    testkit::TempDir m_dir;
};

// The palette the bitmap should carry: blue, green, red, alpha per entry, linear order.
Bytes BitmapPalette(const Bytes& rgba) {
    Bytes bgra = rgba;
    // Only bytes 0 and 2 of an entry trade places, so 10 20 30 80 becomes 30 20 10 80 with green
    // and alpha kept. The bound i + 3 keeps the swap inside the buffer if the last entry is
    // incomplete.
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    return bgra;
}

TEST_F(BitmapTest, PicturesDecodeToTheirImage) {
    // The swizzled sizes are all whole 16 × 4 blocks; partial blocks are left to
    // UnusualPicturesStayInsideTheirBuffers. The plain ones include widths such as 6 and 13, whose
    // rows need padding.
    struct Case {
        int w, h, colours;
        bool swizzled;
    } cases[] = {
        {8, 2, 16, false},   {24, 5, 16, false}, {16, 4, 16, true},   {64, 32, 16, true}, {128, 8, 16, true},
        {6, 3, 256, false},  {16, 4, 256, false}, {13, 7, 256, false}, {16, 4, 256, true}, {32, 16, 256, true},
        {128, 64, 256, true},
    };
    for (const Case& c : cases) {
        const PictureDesc desc = Desc(c.w, c.h, c.colours, c.swizzled);
        const Bitmap bitmap = Build(desc);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + "/" + std::to_string(c.colours) +
                                 (c.swizzled ? " swizzled" : "");
        const int bits = c.colours == 16 ? 4 : 8;
        EXPECT_EQ(bitmap.info.biBitCount, bits) << what;
        EXPECT_EQ(bitmap.info.biWidth, c.w) << what;
        EXPECT_EQ(bitmap.info.biHeight, c.h) << what;
        // The size counts padded rows: 13 × 7 at 8 bits takes 16 bytes a row, so 112 and not 91.
        EXPECT_EQ(bitmap.info.biSizeImage, BitmapRowBytes(c.w, bits) * c.h) << what;
        EXPECT_EQ(bitmap.info.biClrUsed, static_cast<std::uint32_t>(c.colours)) << what;
        // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per
        // colour: 54 + 64 = 118 for 16 colours, 54 + 1024 = 1078 for 256.
        EXPECT_EQ(bitmap.file.bfOffBits, 54u + 4u * c.colours) << what;
        EXPECT_EQ(bitmap.file.bfSize, bitmap.file.bfOffBits + bitmap.info.biSizeImage) << what;
        EXPECT_EQ(bitmap.palette, BitmapPalette(desc.palette)) << what;
        // Going through the file bytes also checks that the headers lead to the right pixels,
        // since the comparison takes one value per pixel with rows from the top.
        EXPECT_EQ(testkit::BitmapImage(BitmapFileBytes(bitmap)), desc.image) << what;
    }
}

// Hand-worked texture-memory order of a 16 × 4 block: stored bytes 0…63 land in these image
// places (rows from the top), independent of the test builder. Rows 1 and 3 take the bytes 32
// further on than rows 0 and 2.
TEST_F(BitmapTest, SwizzledBlockLandsInTheHardwareOrder) {
    // For either colour count the two rows together hold 0 to 31 once each, one row the even and
    // the other the odd numbers. With the 32 added for rows 1 and 3, all 64 stored bytes are
    // accounted for.
    struct Case {
        int colours;
        std::uint8_t row0[16], row2[16];
    } cases[] = {
        {256, {0, 4, 8, 12, 16, 20, 24, 28, 2, 6, 10, 14, 18, 22, 26, 30},
              {17, 21, 25, 29, 1, 5, 9, 13, 19, 23, 27, 31, 3, 7, 11, 15}},
        {16, {1, 5, 9, 13, 17, 21, 25, 29, 3, 7, 11, 15, 19, 23, 27, 31},
             {16, 20, 24, 28, 0, 4, 8, 12, 18, 22, 26, 30, 2, 6, 10, 14}},
    };
    Bytes stored(64);
    // Each stored byte holds its own position, so a value found in the result names the byte it
    // came from.
    std::iota(stored.begin(), stored.end(), 0);
    for (const Case& c : cases) {
        const Bytes rows = UnswizzlePixels(stored, 16, 4, 16, c.colours);  // bottom-up
        ASSERT_EQ(rows.size(), 64u);
        for (int x = 0; x < 16; ++x) {
            // The result is bottom-up, so image row 0 starts at index 48. With 256 colours, column
            // 1 of that row must hold stored byte 4, and the same column of row 1, at index 33,
            // must hold byte 36.
            EXPECT_EQ(rows[3 * 16 + x], c.row0[x]) << c.colours << " row 0 column " << x;
            EXPECT_EQ(rows[2 * 16 + x], c.row0[x] + 32) << c.colours << " row 1 column " << x;
            EXPECT_EQ(rows[1 * 16 + x], c.row2[x]) << c.colours << " row 2 column " << x;
            EXPECT_EQ(rows[0 * 16 + x], c.row2[x] + 32) << c.colours << " row 3 column " << x;
        }
    }
}

TEST_F(BitmapTest, SixteenColourRowsSwapTheirNibbles) {
    // An 8 × 2 picture whose first stored row is 0x21 0x43 0x65 0x87: the first pixel of each
    // pair is the low nibble, and the bitmap puts it in the high one.
    PictureDesc desc = Desc(8, 2, 16, false);
    Bytes raw = testkit::RawPicture(desc);
    // The head keeps the pixel offset as a 16-bit value at byte 16, counted from the start of the
    // picture. It can index raw directly because the filler is only added later, in Build.
    const std::int64_t pixels = ReadInt16LE(raw, 16);
    const std::uint8_t stored[8] = {0x21, 0x43, 0x65, 0x87, 0, 0, 0, 0};
    std::copy(stored, stored + 8, raw.begin() + pixels);
    Bitmap bitmap;
    ASSERT_TRUE(Build(raw, bitmap));
    ASSERT_EQ(bitmap.pixels.size(), 8u);
    // Eight pixels of 4 bits make rows of 4 bytes without padding. Rows are bottom-up, so the
    // first stored row is the second half of the buffer and the zero row comes first.
    EXPECT_EQ(Bytes(bitmap.pixels.begin() + 4, bitmap.pixels.end()), (Bytes{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(Bytes(bitmap.pixels.begin(), bitmap.pixels.begin() + 4), (Bytes{0, 0, 0, 0}));
}

TEST_F(BitmapTest, RowsArePaddedToWholeWords) {
    // 256 colours, 6 wide: rows of 8 bytes whose last two are 0.
    const Bitmap wide = Build(Desc(6, 3, 256, false));
    ASSERT_EQ(wide.pixels.size(), 24u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(wide.pixels[r * 8 + 6], 0) << r;
        EXPECT_EQ(wide.pixels[r * 8 + 7], 0) << r;
    }
    // 16 colours, widths that are not multiples of 8: each row still fills whole 32-bit words.
    for (int w : {4, 12, 5}) {
        const PictureDesc desc = Desc(w, 3, 16, false);
        const Bitmap bitmap = Build(desc);
        // Widths 4, 12 and 5 need 16, 48 and 20 bits, which round up to rows of 4, 8 and 4 bytes.
        // At width 5 the third byte of a row carries just one pixel.
        EXPECT_EQ(bitmap.pixels.size(), static_cast<std::size_t>(BitmapRowBytes(w, 4) * 3)) << w;
        EXPECT_EQ(BitmapRowBytes(w, 4) % 4, 0) << w;
        EXPECT_EQ(testkit::BitmapImage(BitmapFileBytes(bitmap)), desc.image) << w;
    }
}

TEST_F(BitmapTest, PaletteIsPutIntoLinearOrderWithRedAndBlueExchanged) {
    Bytes linear = testkit::TestPalette(256);
    // Four different values, so that an exchange of the wrong two bytes would show.
    linear[0] = 0x10, linear[1] = 0x20, linear[2] = 0x30, linear[3] = 0x80;
    PictureDesc desc = Desc(16, 4, 256, false);
    desc.palette = linear;
    const Bitmap bitmap = Build(desc);
    EXPECT_EQ(Bytes(bitmap.palette.begin(), bitmap.palette.begin() + 4), (Bytes{0x30, 0x20, 0x10, 0x80}));
    // The builder stores entry 8 of the linear palette at 16 and 16 at 8.
    EXPECT_EQ(bitmap.palette[8 * 4 + 2], linear[8 * 4]);
    EXPECT_EQ(bitmap.palette[16 * 4 + 2], linear[16 * 4]);
    // Entries 7 and 255 lie outside the two groups of eight that change places in each block of
    // 32, so they keep their positions. Red is byte 2 of an entry in the bitmap and byte 0 in the
    // linear palette.
    EXPECT_EQ(bitmap.palette[7 * 4 + 2], linear[7 * 4]);
    EXPECT_EQ(bitmap.palette[255 * 4 + 2], linear[255 * 4]);
}

TEST_F(BitmapTest, PictureWithoutPaletteGetsAGreyRamp) {
    // The 16-colour ramp runs from 0 to 15, not stretched to full brightness, and entries 8 to 15
    // stay where they are: the block reordering applies to 256 colours only.
    const Bitmap grey16 = Build(Desc(8, 2, 16, false, false));
    ASSERT_EQ(grey16.palette.size(), 64u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Bytes(grey16.palette.begin() + 4 * i, grey16.palette.begin() + 4 * i + 4),
                                           (Bytes{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0})) << i;
    // 256 colours: the ramp is taken as stored in block order, so it comes out reordered.
    const Bitmap grey256 = Build(Desc(16, 4, 256, false, false));
    ASSERT_EQ(grey256.palette.size(), 1024u);
    for (int i : {0, 7, 8, 15, 16, 23, 24, 40, 255}) {
        const int block = i % 32;
        // Entries 8 to 15 trade with 16 to 23 in every block of 32: entry 8 holds 16, entry 16
        // holds 8, and entry 40, which is 8 within its block, holds 48.
        const int expected = (block >= 8 && block < 16) ? i + 8 : (block >= 16 && block < 24) ? i - 8 : i;
        EXPECT_EQ(grey256.palette[4 * i], expected) << i;
        EXPECT_EQ(grey256.palette[4 * i + 2], expected) << i;
    }
}

// What the bitmap of pictures beyond the usual shapes holds.
TEST_F(BitmapTest, UnusualPicturesStayInsideTheirBuffers) {
    // Swizzled sizes that are not whole 16 × 4 blocks: the bitmap has the picture's size.
    for (const auto& [w, h, colours] : {std::tuple{24, 6, 256}, {8, 4, 256}, {16, 3, 16}, {20, 10, 16}, {1, 1, 256}}) {
        const Bitmap bitmap = Build(Desc(w, h, colours, true));
        const int bits = colours == 16 ? 4 : 8;
        // Only the size is checked here. It follows the picture and not the blocks: 20 × 10 at 4
        // bits gives 12 × 10 = 120 bytes, and 1 × 1 at 8 bits gives a single padded row of 4.
        EXPECT_EQ(bitmap.pixels.size(), static_cast<std::size_t>(BitmapRowBytes(w, bits) * h)) << w << "x" << h;
    }
    // Neither 16 nor 256 colours: headers and palette, no pixels.
    const Bitmap odd = Build(Desc(8, 8, 32, false));
    EXPECT_EQ(odd.info.biBitCount, 0);
    EXPECT_EQ(odd.info.biSizeImage, 0u);
    EXPECT_TRUE(odd.pixels.empty());
    // The palette keeps its 32 entries of 4 bytes, and the pixel offset still counts them, 54 +
    // 128 = 182, although no pixels follow.
    EXPECT_EQ(odd.palette.size(), 128u);
    EXPECT_EQ(odd.file.bfOffBits, 54u + 128u);

    // More than 256 colours: the first 256 entries of a stored palette and a 256-colour
    // picture; without a palette, the 256-entry grey ramp.
    for (bool hasPalette : {true, false}) {
        PictureDesc desc = Desc(16, 4, 256, false, hasPalette);
        // The count is raised after Desc has made the image, so the pixel values remain those of a
        // 256-colour picture and the image can still be compared at the end.
        desc.colours = 512;
        desc.palette = testkit::TestPalette(512);
        Bytes raw = testkit::RawPicture(desc);  // 512 entries stored (16 × 32), not reordered
        Bitmap bitmap;
        ASSERT_TRUE(Build(raw, bitmap));
        EXPECT_EQ(bitmap.info.biBitCount, 8) << hasPalette;
        EXPECT_EQ(bitmap.info.biClrUsed, 256u) << hasPalette;
        // 256 entries of 4 bytes; the 512 declared colours would have made 2048.
        EXPECT_EQ(bitmap.palette.size(), 1024u) << hasPalette;
        EXPECT_EQ(testkit::BitmapImage(BitmapFileBytes(bitmap)), desc.image) << hasPalette;
    }
}

TEST_F(BitmapTest, DataOutsideTheFileIsRefused) {
    const Bytes raw = testkit::RawPicture(Desc(16, 8, 256, false));
    Bitmap kept;
    // A marker value: a refused picture must leave the caller's bitmap as it was, so 99 has to
    // survive each case.
    kept.info.biWidth = 99;
    // The damage is done in the head's 16-bit fields: pixel offset at 16, palette offset at 18,
    // width at 20 and height at 22. An offset of -200 from a picture at 36 points to -164, before
    // the file begins. The huge size asks for about 2^30 bytes of pixels from a picture that has
    // 128.
    struct Case {
        const char* what;
        Bytes raw;
    } cases[] = {
        {"pixels cut short", Bytes(raw.begin(), raw.end() - 1)},
        {"palette offset past the end", [&] { Bytes b = raw; WriteInt16LE(b, 18, 0x7FF0); return b; }()},
        {"pixel offset negative", [&] { Bytes b = raw; WriteInt16LE(b, 16, -200); return b; }()},
        {"huge size on a small file", [&] { Bytes b = raw; WriteInt16LE(b, 20, 32767); WriteInt16LE(b, 22, 32767); return b; }()},
    };
    for (const Case& c : cases) {
        Bitmap bitmap = kept;
        EXPECT_FALSE(Build(c.raw, bitmap)) << c.what;
        EXPECT_EQ(bitmap.info.biWidth, 99) << c.what;
    }
}

TEST(PaletteHelpers, ChangeOnlyTheEntriesAsked) {
    Bytes palette(1100, 0xEE);
    // Three entries touch the first 12 bytes only. The fourth byte of each entry keeps its 0xEE,
    // so the helper leaves alpha to the caller, and byte 12 shows that it stops after the count.
    MakeGreyPalette(palette, 3);
    EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 13),
              (Bytes{0, 0, 0, 0xEE, 1, 1, 1, 0xEE, 2, 2, 2, 0xEE, 0xEE}));

    Bytes colours(4 * 300);
    // The values wrap after 255, but neighbouring bytes still differ, so a swap inside an entry
    // can be seen.
    std::iota(colours.begin(), colours.end(), 0);
    Bytes swapped = colours;
    // The buffer holds 300 entries, so the stop at 256 comes from the limit and not from the end
    // of the data: entry 255 is swapped and entry 256 is not.
    SwapRedBlue(swapped, 1000);  // at most 256 entries
    EXPECT_EQ(swapped[0], colours[2]);
    EXPECT_EQ(swapped[2], colours[0]);
    EXPECT_EQ(swapped[255 * 4], colours[255 * 4 + 2]);
    EXPECT_EQ(swapped[256 * 4], colours[256 * 4]);
    // Two entries against a request for 256. No value is compared; the calls just have to stay
    // inside the 8 bytes.
    Bytes small(8, 1);
    SwapRedBlue(small, 256);  // shorter than asked: stops at its end
    MakeGreyPalette(small, 256);

    Bytes reordered = colours;
    // Blocks 0 and 7 are the first and last of the 256 entries. For i = 8 the source is entry 16,
    // so byte 33 must now hold what was byte 65.
    ReorderPalette256(reordered);
    for (int block : {0, 7})
        for (int i = 0; i < 32; ++i) {
            const int from = i >= 8 && i < 16 ? i + 8 : i >= 16 && i < 24 ? i - 8 : i;
            EXPECT_EQ(reordered[(block * 32 + i) * 4 + 1], colours[(block * 32 + from) * 4 + 1]) << block << ":" << i;
        }
    // The exchange is its own inverse, so a second pass restores the palette. Comparing the whole
    // buffer covers entries 256 to 299 as well.
    ReorderPalette256(reordered);
    EXPECT_EQ(reordered, colours);
}

// Bitmap files: a known bitmap written through BitmapFileBytes, read whole and in regions.
class BitmapFiles : public ::testing::Test {
protected:
    // A w × h bitmap of 8 or 4 bits whose image (rows from the top) is returned in `image`.
    std::string Write(int w, int h, int bits, Bytes& image, const std::string& name = "in.bmp") {
        // The bitmap is put together by hand instead of by BuildBitmap, so these tests don't
        // depend on the picture decoder.
        Bitmap bitmap;
        const int colours = bits == 4 ? 16 : 256;
        image = testkit::TestImage(w, h, colours, 9);
        const std::int64_t stride = BitmapRowBytes(w, bits);
        // The zero fill gives the padding its value and lets the 4-bit case below merge two pixels
        // into one byte.
        bitmap.pixels.assign(static_cast<std::size_t>(stride * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are stored bottom-up: with h = 8, image row 0 goes to stored row 7. At 4
                // bits, pixels x and x + 1 share byte x / 2 when x is even.
                std::uint8_t& cell = bitmap.pixels[static_cast<std::size_t>(stride * (h - 1 - y) + (bits == 8 ? x : x / 2))];
                const std::uint8_t v = image[static_cast<std::size_t>(y * w + x)];
                // An even pixel sets the high nibble and an odd one the low nibble, each keeping
                // the other half: 3 followed by 0xA gives 0x3A.
                cell = bits == 8 ? v : static_cast<std::uint8_t>(x % 2 == 0 ? (cell & 0x0F) | v << 4 : (cell & 0xF0) | v);
            }
        bitmap.palette = testkit::TestPalette(colours);
        // The headers are filled by position, so the values must stay in the order of the fields.
        // For 16 × 8 at 8 bits the pixels start at 1078 and the file is 1206 bytes long.
        bitmap.file = {kBitmapType, static_cast<std::uint32_t>(54 + 4 * colours + bitmap.pixels.size()), 0, 0,
                       static_cast<std::uint32_t>(54 + 4 * colours)};
        bitmap.info = {40, w, h, 1, static_cast<std::uint16_t>(bits), 0, static_cast<std::uint32_t>(bitmap.pixels.size()),
                       0, 0, static_cast<std::uint32_t>(colours), static_cast<std::uint32_t>(colours)};
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(testkit::WriteFile(path, BitmapFileBytes(bitmap)));
        return path;
    }

    // Works on one byte per pixel with rows from the top and doesn't check the region, which must
    // lie inside the image. For x = 4, y = 2, cw = 6 in a picture 16 wide, the first row copied is
    // bytes 36 to 41.
    static Bytes Crop(const Bytes& image, int w, int x, int y, int cw, int ch) {
        Bytes out;
        for (int r = y; r < y + ch; ++r)
            out.insert(out.end(), image.begin() + r * w + x, image.begin() + r * w + x + cw);
        return out;
    }

    testkit::TempDir m_dir;
};

TEST_F(BitmapFiles, RegionsAreCutFromTheTopLeft) {
    Bytes image;
    const std::string sheet = Write(510, 256, 8, image);
    Bitmap third;
    // The middle one of three 170-pixel columns. The source rows take 512 bytes and the region's
    // own rows 172, so the padding has to be worked out again for the new width.
    ASSERT_TRUE(LoadBitmapFile(sheet, 170, 0, 170, 256, third));
    EXPECT_EQ(third.info.biWidth, 170);
    EXPECT_EQ(third.info.biHeight, 256);
    EXPECT_EQ(third.info.biSizeImage, 172u * 256u);
    EXPECT_EQ(third.pixels.size(), 172u * 256u);
    EXPECT_EQ(third.palette.size(), 1024u);

    // Written out again, the region reads back as that part of the picture.
    struct Case {
        // x counts pixels and must be even for 4 bits, because a region starts on a whole byte: 2
        // becomes byte 1, while the width stays 6 pixels. The third region ends exactly on the
        // last row, 5 + 3 = 8, which is still allowed.
        int bits, w, h, x, y, cw, ch;
    } cases[] = {{8, 510, 256, 170, 0, 170, 256}, {8, 16, 8, 4, 2, 6, 3}, {8, 16, 8, 0, 5, 16, 3}, {4, 16, 8, 2, 1, 6, 4}};
    for (const Case& c : cases) {
        const std::string in = Write(c.w, c.h, c.bits, image);
        const std::string out = m_dir.File("region.bmp");
        // For 4-bit pictures the horizontal start is a byte of the row: two pixels per byte.
        const int byteX = c.bits == 4 ? c.x / 2 : c.x;
        ASSERT_TRUE(SaveBitmapRegion(in, out, byteX, c.y, c.cw, c.ch)) << c.x << "," << c.y;
        const Bytes written = testkit::ReadFile(out);
        EXPECT_EQ(ReadInt32LE(written, 2), 0);  // file size field
        EXPECT_EQ(ReadInt32LE(written, 10), 54 + 4 * (c.bits == 4 ? 16 : 256));
        EXPECT_EQ(testkit::BitmapImage(written), Crop(image, c.w, c.x, c.y, c.cw, c.ch)) << c.x << "," << c.y;
    }
}

TEST_F(BitmapFiles, WholeFileReadsBack) {
    Bytes image;
    const std::string path = Write(13, 5, 8, image);
    Bitmap bitmap;
    // A width and height of 0 ask for the whole picture.
    ASSERT_TRUE(LoadBitmapFile(path, 0, 0, 0, 0, bitmap));
    EXPECT_EQ(bitmap.info.biWidth, 13);
    // Equality of the complete files covers headers, palette and row padding too; 13 pixels are
    // stored in rows of 16 bytes.
    EXPECT_EQ(BitmapFileBytes(bitmap), testkit::ReadFile(path));
}

TEST_F(BitmapFiles, UnreadableRequestsFail) {
    Bytes image;
    const std::string good = Write(16, 8, 8, image);
    const Bytes bytes = testkit::ReadFile(good);
    // Makes a damaged copy of the good file: keep cuts it to that many bytes unless it is 0, and a
    // negative position means that nothing is overwritten. The value always takes 4 bytes, so the
    // one written at 28 for the bit count also covers the first half of the compression field,
    // which is 0 anyway.
    const auto variant = [&](const char* name, std::int64_t at, std::int32_t value, std::size_t keep = 0) {
        Bytes b = bytes;
        if (keep) b.resize(keep);
        if (at >= 0) WriteInt32LE(b, at, value);
        testkit::WriteFile(m_dir.File(name), b);
        return m_dir.File(name);
    };
    // The good picture is 16 × 8, so 12 + 5 and 6 + 3 each go one past its edge. In the last case
    // the top row is the one stored at the end of the file; losing 10 bytes removes its columns 6
    // to 15, and the region needs 12 to 15.
    struct Case {
        const char* what;
        std::string path;
        std::int32_t x, y, w, h;
    } cases[] = {
        {"missing file", m_dir.File("none.bmp"), 0, 0, 0, 0},
        {"not a bitmap", variant("t.bmp", 0, 0x12345678), 0, 0, 0, 0},
        {"shorter than its headers", variant("s.bmp", -1, 0, 30), 0, 0, 0, 0},
        {"image size past the end", variant("i.bmp", 34, 1 << 30), 0, 0, 0, 0},
        {"palette count damaged", variant("p.bmp", 46, 70000), 0, 0, 0, 0},
        {"region right of the picture", good, 12, 0, 5, 2},
        {"region below the picture", good, 0, 6, 4, 3},
        {"region left of the picture", good, -1, 0, 4, 3},
        {"region above the picture", good, 0, -1, 4, 3},
        {"region of a 24-bit bitmap", variant("c.bmp", 28, 24), 0, 0, 4, 3},
        {"region of a compressed bitmap", variant("r.bmp", 30, 1), 0, 0, 4, 3},
        {"region past the end of the file", variant("e.bmp", -1, 0, bytes.size() - 10), 12, 0, 4, 4},
    };
    for (const Case& c : cases) {
        Bitmap bitmap;
        EXPECT_FALSE(LoadBitmapFile(c.path, c.x, c.y, c.w, c.h, bitmap)) << c.what;
        EXPECT_FALSE(SaveBitmapRegion(c.path, m_dir.File("out.bmp"), c.x, c.y, c.w, c.h)) << c.what;
        // A refused request must not leave an output behind, not even an empty one.
        EXPECT_FALSE(FileExists(m_dir.File("out.bmp"))) << c.what;
    }
    // A bitmap without size is read, without pixels.
    Bitmap flat;
    // The width field at byte 18 is set to 0. This counts as success even though a 4 × 4 region is
    // asked for.
    EXPECT_TRUE(LoadBitmapFile(variant("z.bmp", 18, 0), 0, 0, 4, 4, flat));
    EXPECT_TRUE(flat.pixels.empty());
}

// SaveImage over a loaded handler: a picture without pixels and a picture that cannot be read.
class SaveImageTest : public ::testing::Test {
protected:
    // A handler that gives back its own fields whatever index is asked for, so a test sets the
    // path, position and picture info that SaveImage works from.
    struct FixedHandler final : clsMediaHandler {
        std::string path;
        std::int64_t position = 0;
        PictureInfo info{};
        std::int32_t LoadInfo(const std::string&, std::int64_t, std::int64_t) override { return kMediaPictures; }
        std::string ExtractSingleFile(std::int32_t, std::int64_t& lFileOffset) override {
            lFileOffset = position;
            return path;
        }
        void GetFileInfo(std::int32_t, PictureInfo& hdrbuf) override { hdrbuf = info; }
    };
    testkit::TempDir m_dir;
};

TEST_F(SaveImageTest, PictureWithoutPixelsGivesFiftyFourZeroBytes) {
    PictureDesc desc = Desc(16, 4, 256, false);
    desc.noPixels = true;
    ASSERT_TRUE(testkit::WriteFile(m_dir.File("raw"), testkit::RawPicture(desc)));
    FixedHandler handler;
    handler.path = m_dir.File("raw");
    BinaryFile in(handler.path, BinaryFile::Mode::Read);
    // Read at 0 to match the handler's default position; these tests write the picture without
    // filler in front.
    ASSERT_TRUE(ReadPictureInfo(handler.info, in, 0));
    // Makes sure the mark came through from the stored head; otherwise the test would be
    // exercising an ordinary picture.
    ASSERT_NE(GetInfoValue(handler.info, kInfoNoPixels), 0);
    ASSERT_TRUE(SaveImage(handler, 0, m_dir.File("out.bmp")));
    // 54 bytes is the length of the two headers, all zero here and with no palette after them.
    EXPECT_EQ(testkit::ReadFile(m_dir.File("out.bmp")), Bytes(54, 0));
}

TEST_F(SaveImageTest, NothingIsWrittenWhenThePictureCannotBeRead) {
    FixedHandler handler;
    handler.path = m_dir.File("missing");
    // There is no file to read a head from, so plausible values are set by hand: 16 × 4 with 256
    // colours.
    SetInfoValue(handler.info, kInfoWidth, 16);
    SetInfoValue(handler.info, kInfoHeight, 4);
    SetInfoValue(handler.info, kInfoColours, 256);
    EXPECT_FALSE(SaveImage(handler, 0, m_dir.File("out.bmp")));
    handler.path.clear();
    EXPECT_FALSE(SaveImage(handler, 0, m_dir.File("out.bmp")));
    // One check for both failures above, the missing input and the empty path.
    EXPECT_FALSE(FileExists(m_dir.File("out.bmp")));
    // An output that cannot be created.
    ASSERT_TRUE(testkit::WriteFile(m_dir.File("raw"), testkit::RawPicture(Desc(16, 4, 256, false))));
    handler.path = m_dir.File("raw");
    EXPECT_FALSE(SaveImage(handler, 0, m_dir.File("no/such/folder/out.bmp")));
}

}  // namespace
}  // namespace vantrel
