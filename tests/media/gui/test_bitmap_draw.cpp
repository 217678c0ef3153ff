// Drawing bitmap files into picture boxes: the colours land where the bitmap has them, a
// region is drawn at the top left, and a file that cannot be drawn leaves the box alone.
#include <gtest/gtest.h>

#include <QPainter>

#include "media/bitmap.h"
#include "media/gui/bitmap_draw.h"
#include "media/picture_info.h"
#include "testkit/afs_builder.h"
#include "testkit/picture_builder.h"
#include "platform/binary_file.h"

namespace vantrel {
namespace {

// Draws bitmap files into a picture box and compares its pixels with the indices and palette the
// picture was made from. MakeBitmap takes the whole route: it writes a raw picture, reads its
// description back, builds the bitmap and stores it as a file. DrawBitmapFile then gets that file,
// the left, top, width and height of a region, and whether to resize the box; a region of zeros
// stands for the whole picture.
class BitmapDraw : public ::testing::Test {
protected:
    // Decodes a w × h picture into a bitmap file; `image` and `palette` receive what it shows.
    std::string MakeBitmap(int w, int h, int colours, Bytes& image, Bytes& palette, const std::string& name = "p.bmp") {
        testkit::PictureDesc desc;
        desc.width = static_cast<std::int16_t>(w);
        desc.height = static_cast<std::int16_t>(h);
        desc.colours = colours;
        // The chained assignments give the caller the same bytes that go into the picture, so the
        // expected pixels cannot drift from the drawn ones.
        desc.image = image = testkit::TestImage(w, h, colours, 3);
        desc.palette = palette = testkit::TestPalette(colours, 3);
        EXPECT_TRUE(testkit::WriteFile(m_dir.File("raw"), testkit::RawPicture(desc)));
        BinaryFile raw(m_dir.File("raw"), BinaryFile::Mode::Read);
        PictureInfo info{};
        EXPECT_TRUE(ReadPictureInfo(info, raw, 0));
        Bitmap bitmap;
        EXPECT_TRUE(BuildBitmap(raw, 0, info, bitmap));
        const std::string path = m_dir.File(name);
        EXPECT_TRUE(testkit::WriteFile(path, BitmapFileBytes(bitmap)));
        return path;
    }

    // A palette entry has four bytes, of which the first three are red, green and blue: index 5 is
    // read from bytes 20 to 22. The fourth byte plays no part in the comparison.
    static QRgb Colour(const Bytes& palette, std::uint8_t index) {
        return qRgb(palette[4 * index], palette[4 * index + 1], palette[4 * index + 2]);
    }

    testkit::TempDir m_dir;
};

TEST_F(BitmapDraw, WholeBitmapSizesTheBoxAndShowsItsColours) {
    for (int colours : {256, 16}) {
        Bytes image, palette;
        const std::string path = MakeBitmap(24, 6, colours, image, palette);
        PictureBox box;
        // Starts at a size unlike the picture's, so that 24 by 6 can only come from the drawing.
        box.resize(200, 100);
        ASSERT_TRUE(DrawBitmapFile(path, box, 0, 0, 0, 0, true)) << colours;
        EXPECT_EQ(box.size(), QSize(24, 6)) << colours;
        ASSERT_GE(box.Surface().width(), 24);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(box.Surface().pixel(x, y), Colour(palette, image[static_cast<std::size_t>(y * 24 + x)]))
                    << colours << " at " << x << "," << y;
    }
}

TEST_F(BitmapDraw, RegionIsDrawnAtTheTopLeftWithoutResizing) {
    Bytes image, palette;
    const std::string path = MakeBitmap(32, 16, 256, image, palette);
    PictureBox box;
    box.resize(40, 30);
    box.Clear();
    // This corner is outside the 10 by 5 pixels drawn next, so it gives the plain background to
    // compare with.
    const QRgb background = box.Surface().pixel(39, 29);
    ASSERT_TRUE(DrawBitmapFile(path, box, 8, 4, 10, 5, false));
    EXPECT_EQ(box.size(), QSize(40, 30));
    // Box pixel (0, 0) must show picture pixel (8, 4), which is index 4 * 32 + 8 = 136.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(box.Surface().pixel(x, y), Colour(palette, image[static_cast<std::size_t>((4 + y) * 32 + 8 + x)])) << x << "," << y;
    // The first column to the right of the region and the first row below it show that nothing was
    // drawn past its edges.
    EXPECT_EQ(box.Surface().pixel(10, 0), background);
    EXPECT_EQ(box.Surface().pixel(0, 5), background);
}

TEST_F(BitmapDraw, UndrawableFilesLeaveTheBoxAsItWas) {
    PictureBox box;
    box.resize(20, 20);
    // A colour of its own, so that a failed call that merely cleared the box would be noticed too.
    box.Surface().fill(qRgb(1, 2, 3));
    const QImage before = box.Surface().copy();
    Bytes image, palette;
    const std::string good = MakeBitmap(8, 8, 256, image, palette);
    Bytes flat = testkit::ReadFile(good);
    WriteInt32LE(flat, 18, 0);  // no width
    ASSERT_TRUE(testkit::WriteFile(m_dir.File("flat.bmp"), flat));
    Bytes short_ = testkit::ReadFile(good);
    // Only the size stated in the header changes, not the file's length: 8 by 8 pixels of one byte
    // need 64 bytes, more than the 10 stated.
    WriteInt32LE(short_, 34, 10);  // fewer pixel bytes than the picture needs
    ASSERT_TRUE(testkit::WriteFile(m_dir.File("short.bmp"), short_));

    for (const std::string& path : {m_dir.File("missing.bmp"), m_dir.File("flat.bmp"), m_dir.File("short.bmp")}) {
        EXPECT_FALSE(DrawBitmapFile(path, box, 0, 0, 0, 0, true)) << path;
        EXPECT_EQ(box.size(), QSize(20, 20)) << path;
        EXPECT_EQ(box.Surface(), before) << path;
    }
    // 4 + 8 = 12 passes the picture's 8 pixels in both directions; such a region is refused as a
    // whole, not cut to fit.
    EXPECT_FALSE(DrawBitmapFile(good, box, 4, 4, 8, 8, false));  // region outside the picture
    EXPECT_EQ(box.Surface(), before);
}

TEST_F(BitmapDraw, DrawingSurvivesResizingTheBox) {
    Bytes image, palette;
    const std::string path = MakeBitmap(16, 4, 256, image, palette);
    PictureBox box;
    ASSERT_TRUE(DrawBitmapFile(path, box, 0, 0, 0, 0, true));
    box.resize(64, 64);
    // Brings the surface to the box's new size; what was drawn before must be carried over.
    box.FitSurface();
    EXPECT_EQ(box.Surface().size(), QSize(64, 64));
    EXPECT_EQ(box.Surface().pixel(0, 0), Colour(palette, image[0]));
    // grab() renders the widget itself, so this also proves that painting shows the surface. Index
    // 3 * 16 + 15 = 63 is the picture's last pixel.
    EXPECT_EQ(box.grab().toImage().pixel(15, 3), Colour(palette, image[3 * 16 + 15]));
}

}  // namespace
}  // namespace vantrel
