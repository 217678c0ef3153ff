// Turning a game picture into a Windows bitmap, and the small bitmap-file helpers.
//
// Game pictures are stored the way the console's graphics hardware wants them: palettes of
// red-green-blue-alpha entries (256-colour palettes in the hardware's block order), 4-bit or
// 8-bit indices with rows from the top, and for some pictures the pixel order of texture memory
// ("swizzled"). Bitmaps are bottom-up palette bitmaps (BI_RGB, 4 or 8 bits per pixel) with a
// 14-byte file header, a 40-byte info header, 4 × colours palette bytes (blue, green, red and
// the stored alpha byte) and rows padded to four bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "media/media_handler.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

inline constexpr std::uint16_t kBitmapType = 0x4D42;  // "BM"
inline constexpr std::int64_t kBitmapFileHeaderSize = 14;
inline constexpr std::int64_t kBitmapInfoHeaderSize = 40;

struct BitmapFileHeader {
    std::uint16_t bfType = 0;
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;
};

struct BitmapInfoHeader {
    std::int32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows run from the bottom up
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// A bitmap in memory: headers, palette (4 bytes per entry) and bottom-up pixel rows.
struct Bitmap {
    BitmapFileHeader file;
    BitmapInfoHeader info;
    Bytes palette;
    Bytes pixels;
};

// Bytes in one stored row of a bitmap: rows are padded to a multiple of four bytes.
std::int64_t BitmapRowBytes(std::int64_t width, int bitsPerPixel);

// Builds the bitmap of the picture at `pos` of an open file described by hdrbuf. A picture
// without pixels (flag set, or width or height not positive) gives an all-zero bitmap; a
// colour count other than 16 or 256 gives headers and palette without pixels (0 bits per
// pixel). More than 256 colours are treated as 256. False, with `out` left as it was, when the
// palette or pixels do not lie inside the file.
bool BuildBitmap(BinaryFile& file, std::int64_t pos, const PictureInfo& hdrbuf, Bitmap& out);

// The same for a picture held in memory: `data` holds it at `pos`.
bool BuildBitmap(ByteView data, std::int64_t pos, const PictureInfo& hdrbuf, Bitmap& out);

// The one-byte pixels of a 4- or 8-bit bitmap's rows, top to bottom, width per row; empty when
// it has no such pixels.
Bytes BitmapTopDownIndices(const Bitmap& bitmap);

// Reorders one-byte pixels from the swizzled order into `height` bottom-up rows of `rowBytes`
// zero-filled bytes (rowBytes at least width). `colours` 16 or 256 chooses the table. Made for
// widths that are multiples of 16 and heights that are multiples of 4; other sizes give the
// pixels that fall inside the picture, the rest staying 0. Input past its end reads as 0.
Bytes UnswizzlePixels(ByteView input, std::int32_t width, std::int32_t height, std::int64_t rowBytes, std::int32_t colours);

// The inverse of UnswizzlePixels: puts `height` bottom-up rows of `rowBytes` one-byte pixels
// (the first `width` of each row used) into `stored`, one byte per pixel in the swizzled order.
// Stored bytes that no pixel comes from, or that another byte of the same pixel overrides when
// read back, keep their values, so that unswizzling the result gives the rows back.
void SwizzlePixels(ByteView rows, std::int32_t width, std::int32_t height, std::int64_t rowBytes, std::int32_t colours,
                   Bytes& stored);

// The whole bitmap file: file header, info header, palette and (when it has any) pixels.
Bytes BitmapFileBytes(const Bitmap& bitmap);

// The bitmap of picture nIndex of a loaded picture handler; false when the picture cannot be
// located or read.
bool BuildHandlerBitmap(clsMediaHandler& handler, std::int32_t nIndex, Bitmap& out);

// Writes picture nIndex of a loaded picture handler as a bitmap file (the media pack's
// SaveImage). False, with no file written, when the picture cannot be located or read or the
// output cannot be created; an existing file of that name stays as it was then.
bool SaveImage(clsMediaHandler& handler, std::int32_t nIndex, const std::string& sOutFile);

// Reads a bitmap file: the whole picture when lWidth or lHeight is 0 or less, else the region of
// lWidth × lHeight pixels whose top-left corner is byte lX of a stored row and row lY from the top.
// A region keeps the rows bottom-up; the info header then gives lWidth and lHeight. False when
// the file cannot be read or is not a bitmap, when its data does not lie inside the file, or
// when a region does not lie inside the picture or the bitmap is not of 4 or 8 bits per pixel.
// A bitmap whose own width or height is not positive succeeds with no pixels.
bool LoadBitmapFile(const std::string& sFile, std::int32_t lX, std::int32_t lY, std::int32_t lWidth, std::int32_t lHeight,
                    Bitmap& out);

// Writes a region of a bitmap file as a new bitmap file (file size field 0). False when the
// region cannot be read or the output cannot be created; an existing output stays as it was.
bool SaveBitmapRegion(const std::string& sInFile, const std::string& sOutFile, std::int32_t lX, std::int32_t lY,
                      std::int32_t lWidth, std::int32_t lHeight);

// Palette helpers on 4-byte entries.
// Entry i below n becomes blue = green = red = i (at most 256 entries); the fourth byte stays.
void MakeGreyPalette(std::span<std::uint8_t> palette, std::int32_t n);
// Exchanges bytes 0 and 2 of the first min(n, 256) entries.
void SwapRedBlue(std::span<std::uint8_t> palette, std::int32_t n);
// In each of the eight blocks of 32 entries, entries 8–15 exchange places with entries 16–23
// (the hardware's block order and linear order are each other's image under this exchange).
void ReorderPalette256(std::span<std::uint8_t> palette);

}  // namespace vantrel
