// Test-side writers of the game's picture containers: raw pictures of 16 and 256 colours (with
// or without a palette, swizzled or not), the compressed single picture (0x10300), lists of
// pictures (0x10600), same-sized sets with a shared palette (0x10500), named lists (0x200) and
// lists of lists (0x600). Compression goes through zlib directly (see container_builder.h).
//
// Pictures are given as images: rows top to bottom, one palette index per byte. The builder
// stores them the way the game does, so a reader that decodes them must give the image back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace vantrel::testkit {

// One picture to store.
struct PictureDesc {
    std::int16_t width = 0;
    std::int16_t height = 0;
    int colours = 256;        // 16 or 256 (palette width × height; 16 = 8 × 2, 256 = 16 × 16)
    Bytes image;              // width × height indices, rows top to bottom
    Bytes palette;            // 4 × colours bytes (red, green, blue, alpha) in linear order;
                              // stored in the hardware's block order for 256 colours
    bool hasPalette = true;   // false: the palette offset equals the pixel offset
    bool swizzled = false;    // store the pixels in texture-memory order
    bool noPixels = false;    // set the limit so that the picture has nothing to draw
};

// An image of w × h indices that differ from pixel to pixel (and differ in both nibbles'
// positions for 16 colours), so misplaced pixels show.
Bytes TestImage(int w, int h, int colours, std::uint8_t seed = 0);
// A palette of `colours` entries in linear order, every entry distinct.
Bytes TestPalette(int colours, std::uint8_t seed = 0);

// A picture of TestImage pixels and a TestPalette, of either colour count.
PictureDesc TestPicture(int w, int h, int colours, bool swizzled = false, std::uint8_t seed = 0, bool hasPalette = true);

// The hardware's 256-entry block order: entries 8–15 and 16–23 of every 32 exchange places.
Bytes ToBlockOrder(const Bytes& linearPalette);

// The stored order of an image's pixels (one byte per pixel): the image put into texture-memory
// order, so that unswizzling gives it back. `colours` chooses the 16- or 256-colour layout.
Bytes SwizzleImage(const Bytes& image, int w, int h, int colours);

// A raw picture: 44-byte head (limit at 8, pixel offset 16, palette offset 18, width 20,
// height 22, palette width 30 and height 31, stored width 40 and height 42), then the palette
// (when it has one) and the pixels. 16-colour pixels are packed two per byte, the first pixel
// in the low nibble (the high nibble when swizzled).
Bytes RawPicture(const PictureDesc& picture);

// A compressed single picture: tag 0x10300 around the raw picture.
Bytes Picture10300(const PictureDesc& picture);

// A compressed list (tag 0x10600): count at 0, table offset at 4, entry offsets from the
// content's start, then the entries (raw pictures, 0x10300 containers or text containers).
// `zeroTail` offsets of 0 end the table and are counted.
Bytes List10600(const std::vector<Bytes>& entries, int zeroTail = 0);

// A compressed set of same-sized 256-colour pictures (tag 0x10500) with one shared palette
// (linear order given; stored in block order). `tableOrder` lists the picture numbers in the
// order of the index table (empty: 0, 1, 2 …); a picture whose image is empty gets offset 0.
Bytes Set10500(int w, int h, const Bytes& palette, const std::vector<Bytes>& images,
               const std::vector<std::int32_t>& tableOrder = {});

// A named list (tag 0x200): count at 32, the name table and the data table (offsets from byte
// 32), 16-byte names (raw bytes, cut to 16, zero-padded) and the 0x10300 containers.
struct NamedPicture {
    std::string name;
    Bytes container;  // a 0x10300 container
};
Bytes NamedList200(const std::vector<NamedPicture>& pictures);

// A list of lists (tag 0x600): count at 32, table offset at 36, entry offsets from byte 32,
// then the entries (0x10600 containers, or text containers).
Bytes List600(const std::vector<Bytes>& entries);

// Pictures that look like something, for the demo archive: a 16-colour tricolour flag (three
// RGB colours, stripes side by side or one above the other) and a 256-colour disc shaded from
// its centre.
PictureDesc FlagPicture(int w, int h, std::uint32_t first, std::uint32_t second, std::uint32_t third, bool vertical);
PictureDesc DiscPicture(int size, bool swizzled);

// The one-byte pixels of a bitmap's rows read back top to bottom, w per row, from a whole
// bitmap file of 4 or 8 bits per pixel; empty when the file is not such a bitmap.
Bytes BitmapImage(const Bytes& bitmapFile);

}  // namespace vantrel::testkit
