#include "media/bitmap.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "media/picture_info.h"
#include "platform/whole_file.h"

namespace vantrel {

namespace {

// Column bases A and B and row bases R (as offsets from the height) of the texture-memory
// order, one table per colour depth: eight columns each, one per position in the cycle of
// row pairs.
struct SwizzleTable {
    // The first column of the first group of four pixels; columnB gives that of the second group.
    // In each entry one is 0 and the other 4, so together they cover columns 0 to 7, and the same
    // again 8 further right.
    std::array<std::int32_t, 8> columnA;
    std::array<std::int32_t, 8> columnB;
    // Added to height - j to give the output row for source line j. Even entries serve even lines
    // and odd entries odd lines.
    std::array<std::int32_t, 8> rowFromHeight;
};
constexpr SwizzleTable kSwizzle16 = {{4, 0, 4, 0, 0, 4, 0, 4}, {0, 4, 0, 4, 4, 0, 4, 0}, {-3, 0, -2, 1, -3, 0, -2, 1}};
constexpr SwizzleTable kSwizzle256 = {{0, 4, 0, 4, 4, 0, 4, 0}, {4, 0, 4, 0, 0, 4, 0, 4}, {-1, -2, 0, -1, -1, -2, 0, -1}};

constexpr std::int32_t kMaxColours = 256;

// Reads `count` bytes at `position`; false unless they all lie inside the file.
bool ReadBlock(BinaryFile& file, std::int64_t position, std::int64_t count, Bytes& out) {
    // The range is tested before the buffer is sized, so a damaged header cannot ask for more
    // memory than the file has bytes.
    if (!RangeFits(static_cast<std::uint64_t>(file.Length()), position, count)) return false;
    out.assign(static_cast<std::size_t>(count), 0);
    // An empty block counts as read, which lets a picture or bitmap without palette entries pass.
    return count == 0 || file.ReadAt(position, out.data(), count);
}

// Fields are written one by one because the file format has no alignment padding: the 32-bit
// bfSize sits at byte 2, where copying a struct could not be relied on to put it.
void PutFileHeader(Bytes& out, const BitmapFileHeader& h) {
    std::uint8_t b[kBitmapFileHeaderSize] = {};
    const std::span<std::uint8_t> s(b);
    WriteInt16LE(s, 0, static_cast<std::int16_t>(h.bfType));
    WriteUInt32LE(s, 2, h.bfSize);
    WriteInt16LE(s, 6, static_cast<std::int16_t>(h.bfReserved1));
    WriteInt16LE(s, 8, static_cast<std::int16_t>(h.bfReserved2));
    WriteUInt32LE(s, 10, h.bfOffBits);
    out.insert(out.end(), b, b + kBitmapFileHeaderSize);
}

// The offsets here and in ParseInfoHeader must stay the same, or a bitmap saved here would load
// with its fields mixed up.
void PutInfoHeader(Bytes& out, const BitmapInfoHeader& h) {
    std::uint8_t b[kBitmapInfoHeaderSize] = {};
    const std::span<std::uint8_t> s(b);
    WriteInt32LE(s, 0, h.biSize);
    WriteInt32LE(s, 4, h.biWidth);
    WriteInt32LE(s, 8, h.biHeight);
    WriteInt16LE(s, 12, static_cast<std::int16_t>(h.biPlanes));
    WriteInt16LE(s, 14, static_cast<std::int16_t>(h.biBitCount));
    WriteUInt32LE(s, 16, h.biCompression);
    WriteUInt32LE(s, 20, h.biSizeImage);
    WriteInt32LE(s, 24, h.biXPelsPerMeter);
    WriteInt32LE(s, 28, h.biYPelsPerMeter);
    WriteUInt32LE(s, 32, h.biClrUsed);
    WriteUInt32LE(s, 36, h.biClrImportant);
    out.insert(out.end(), b, b + kBitmapInfoHeaderSize);
}

// Needs 40 bytes in b, as the last field is read from bytes 36 to 39.
BitmapInfoHeader ParseInfoHeader(ByteView b) {
    BitmapInfoHeader h;
    h.biSize = ReadInt32LE(b, 0);
    h.biWidth = ReadInt32LE(b, 4);
    h.biHeight = ReadInt32LE(b, 8);
    h.biPlanes = ReadUInt16LE(b, 12);
    h.biBitCount = ReadUInt16LE(b, 14);
    h.biCompression = ReadUInt32LE(b, 16);
    h.biSizeImage = ReadUInt32LE(b, 20);
    h.biXPelsPerMeter = ReadInt32LE(b, 24);
    h.biYPelsPerMeter = ReadInt32LE(b, 28);
    h.biClrUsed = ReadUInt32LE(b, 32);
    h.biClrImportant = ReadUInt32LE(b, 36);
    return h;
}

// Pixels of a 16-colour picture: each stored byte gives two one-byte pixels, the low nibble
// first in plain pictures and the high nibble first in swizzled ones. The bitmap packs them
// again, the left pixel of each pair in the high nibble.
Bytes Build16(const Bytes& stored, std::int32_t w, std::int32_t h, bool swizzled, std::int64_t rowBytes) {
    const std::int64_t rowPixels = rowBytes * 2;
    // Unpacked to a byte per pixel first because rows are stored without padding, so with an odd
    // width a row can start in the middle of a byte. With w = 5, row 1 starts at pixel 5, the
    // second nibble of byte 2.
    Bytes expanded(stored.size() * 2);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::uint8_t lo = stored[i] & 0x0F, hi = stored[i] >> 4;
        expanded[2 * i] = swizzled ? hi : lo;
        expanded[2 * i + 1] = swizzled ? lo : hi;
    }
    Bytes rows;
    if (swizzled) {
        rows = UnswizzlePixels(expanded, w, h, rowPixels, 16);
    } else {
        rows.assign(static_cast<std::size_t>(rowPixels * h), 0);
        for (std::int64_t j = 0; j < h; ++j) {
            const std::int64_t from = j * w;
            const std::int64_t count = std::clamp<std::int64_t>(static_cast<std::int64_t>(expanded.size()) - from, 0, w);
            // Source row j goes to row h - 1 - j, which turns top-down data into bottom-up rows;
            // pixels from w to rowPixels stay zero as padding.
            std::copy_n(expanded.begin() + from, count, rows.begin() + (h - 1 - j) * rowPixels);
        }
    }
    Bytes packed(static_cast<std::size_t>(rowBytes * h), 0);
    // With an odd w the last pair takes its right pixel from column w. That column exists because
    // rowPixels is a multiple of 8, and it is zero. A left pixel 9 and a right pixel 3 give 9 * 16
    // + 3 = 0x93.
    for (std::int64_t r = 0; r < h; ++r)
        for (std::int64_t c = 0; c < w; c += 2)
            packed[static_cast<std::size_t>(r * rowBytes + c / 2)] =
                static_cast<std::uint8_t>(rows[static_cast<std::size_t>(r * rowPixels + c)] * 16 +
                                          rows[static_cast<std::size_t>(r * rowPixels + c + 1)]);
    return packed;
}

// The plain path copies w bytes per row with no bounds test, so stored must hold at least w * h
// bytes; BuildBitmap reads exactly that many.
Bytes Build256(const Bytes& stored, std::int32_t w, std::int32_t h, bool swizzled, std::int64_t rowBytes) {
    if (swizzled) return UnswizzlePixels(stored, w, h, rowBytes, 256);
    Bytes rows(static_cast<std::size_t>(rowBytes * h), 0);
    for (std::int64_t j = 0; j < h; ++j)
        std::copy_n(stored.begin() + j * w, w, rows.begin() + (h - 1 - j) * rowBytes);
    return rows;
}

// The whole file is put together in memory before ReplaceWholeFile is given the path.
bool WriteBitmapFile(const Bitmap& bitmap, const std::string& path) {
    return ReplaceWholeFile(path, BitmapFileBytes(bitmap), ReplacingFile::Sync::NoFlush);
}

}  // namespace

std::int64_t BitmapRowBytes(std::int64_t width, int bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0) return 0;
    // Rounds the row up to whole 32-bit words: 5 pixels of 4 bits are 20 bits, (20 + 31) / 32 = 1
    // word, 4 bytes; 9 pixels of 8 bits are 72 bits, 3 words, 12 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// Entry i gets level i in its first three bytes, and the fourth is left as it was. The count is
// held to n, 256 and the entries that fit the span; zero or negative n changes nothing.
void MakeGreyPalette(std::span<std::uint8_t> palette, std::int32_t n) {
    const std::int64_t entries = std::min<std::int64_t>({n, kMaxColours, static_cast<std::int64_t>(palette.size() / 4)});
    for (std::int64_t i = 0; i < entries; ++i)
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<std::uint8_t>(i);
}

// Bitmap palettes hold blue first, so bytes 0 and 2 of each entry change places. Running it twice
// restores the input, so it must run exactly once per palette read.
void SwapRedBlue(std::span<std::uint8_t> palette, std::int32_t n) {
    const std::int64_t entries = std::min<std::int64_t>({n, kMaxColours, static_cast<std::int64_t>(palette.size() / 4)});
    for (std::int64_t i = 0; i < entries; ++i) std::swap(palette[4 * i], palette[4 * i + 2]);
}

// Swaps entries 8 to 15 with 16 to 23 in each of the eight blocks of 32, so entry 8 trades with 16
// and entry 40 with 48. It undoes itself when repeated, and a palette under 256 entries is left
// alone.
void ReorderPalette256(std::span<std::uint8_t> palette) {
    if (palette.size() < 4 * kMaxColours) return;
    for (std::size_t block = 0; block < 8; ++block) {
        std::uint8_t* first = palette.data() + (block * 32 + 8) * 4;
        std::swap_ranges(first, first + 8 * 4, first + 8 * 4);
    }
}

namespace {

// Walks the texture-memory order: `visit` (b, row, column) hears, for every stored byte index b
// in the order the hardware lays them down, the bottom-up row and the column it belongs to. Two
// passes over alternate row pairs; blocks of 16 columns take stored bytes b and b + 2 to columns
// d and d + 8, d running from the block's column base.
template <typename Visit>
void WalkSwizzle(std::int32_t width, std::int32_t height, std::int32_t colours, Visit&& visit) {
    const SwizzleTable& table = colours == 16 ? kSwizzle16 : kSwizzle256;
    for (int pass = 0; pass < 2; ++pass) {
        int a = pass;
        std::int64_t b = pass;
        for (std::int64_t j = pass; j < height; j += 2) {
            const std::int64_t row = height + table.rowFromHeight[a] - j;
            for (std::int64_t x = 0; x < width; x += 16) {
                for (const auto* bases : {&table.columnA, &table.columnB}) {
                    std::int64_t d = (*bases)[a];
                    for (int i = 0; i < 4; ++i, b += 4, ++d) {
                        visit(b, row, x + d);
                        visit(b + 2, row, x + d + 8);
                    }
                }
            }
            a = a + 2 < 8 ? a + 2 : a - 6;
        }
    }
}

}  // namespace

Bytes UnswizzlePixels(ByteView input, std::int32_t width, std::int32_t height, std::int64_t rowBytes,
                      std::int32_t colours) {
    if (width <= 0 || height <= 0 || rowBytes <= 0) return {};
    Bytes out(static_cast<std::size_t>(rowBytes * height), 0);
    const std::int64_t limit = std::min<std::int64_t>(width, rowBytes);
    // Pixels that would land outside the picture (sizes that are not whole 16 × 4 blocks) are
    // dropped rather than written past a row or the buffer; input past its end reads as 0.
    WalkSwizzle(width, height, colours, [&](std::int64_t b, std::int64_t row, std::int64_t column) {
        if (row >= 0 && row < height && column >= 0 && column < limit)
            out[static_cast<std::size_t>(row * rowBytes + column)] =
                b < static_cast<std::int64_t>(input.size()) ? input[static_cast<std::size_t>(b)] : 0;
    });
    return out;
}

void SwizzlePixels(ByteView rows, std::int32_t width, std::int32_t height, std::int64_t rowBytes, std::int32_t colours,
                   Bytes& stored) {
    if (width <= 0 || height <= 0 || rowBytes <= 0 || static_cast<std::int64_t>(rows.size()) < rowBytes * height) return;
    const std::int64_t limit = std::min<std::int64_t>(width, rowBytes);
    // Where the order sends two stored bytes to one pixel, the later one is what the reader
    // shows: only that one takes the pixel, so that unswizzling gives these rows back and the
    // other keeps its byte.
    std::vector<std::int64_t> owner(static_cast<std::size_t>(rowBytes * height), -1);
    WalkSwizzle(width, height, colours, [&](std::int64_t b, std::int64_t row, std::int64_t column) {
        if (row >= 0 && row < height && column >= 0 && column < limit) owner[static_cast<std::size_t>(row * rowBytes + column)] = b;
    });
    for (std::size_t p = 0; p < owner.size(); ++p)
        if (owner[p] >= 0 && owner[p] < static_cast<std::int64_t>(stored.size())) stored[static_cast<std::size_t>(owner[p])] = rows[p];
}

namespace {

// Reads `count` bytes at `position` of wherever the picture lies; false unless they all lie there.
using BlockReader = std::function<bool(std::int64_t position, std::int64_t count, Bytes& out)>;

bool BuildBitmapFrom(const BlockReader& read, std::int64_t pos, const PictureInfo& hdrbuf, Bitmap& out) {
    const std::int32_t w = GetInfoValue(hdrbuf, kInfoWidth);
    const std::int32_t h = GetInfoValue(hdrbuf, kInfoHeight);
    const bool swizzled = GetInfoValue(hdrbuf, kInfoSwizzled) != 0;
    const std::int64_t paletteOffset = GetInfoValue(hdrbuf, kInfoPaletteOffset);
    const std::int64_t pixelOffset = GetInfoValue(hdrbuf, kInfoPixelOffset);
    // A stored palette of more than 256 entries contributes its first 256, and a picture that
    // declares more than 256 colours without a palette gets the 256-entry grey ramp: either way
    // it is drawn as a 256-colour picture.
    const std::int32_t colours = std::clamp(GetInfoValue(hdrbuf, kInfoColours), 0, kMaxColours);

    Bitmap bitmap;
    if (GetInfoValue(hdrbuf, kInfoNoPixels) != 0 || w <= 0 || h <= 0) {
        out = std::move(bitmap);
        return true;
    }
    if (pos < 0) return false;

    Bytes palette(static_cast<std::size_t>(4 * colours), 0);
    if (paletteOffset == pixelOffset) {
        MakeGreyPalette(palette, colours);
    } else {
        if (!read(pos + paletteOffset, 4 * colours, palette)) return false;
        SwapRedBlue(palette, colours);
    }

    int bitsPerPixel = 0;
    const std::int64_t pixelCount = std::int64_t{w} * h;
    if (colours == 16) {
        bitsPerPixel = 4;
        // An odd pixel count ends in half a byte; the stored data may stop before it.
        Bytes stored;
        if (!read(pos + pixelOffset, pixelCount / 2, stored)) return false;
        if (pixelCount % 2 != 0) {
            Bytes last;
            stored.push_back(read(pos + pixelOffset + pixelCount / 2, 1, last) ? last[0] : 0);
        }
        // Rows of a 4-bit bitmap hold w rounded up to 8 pixels, so widths that are not
        // multiples of 8 still give rows of whole 32-bit words.
        bitmap.pixels = Build16(stored, w, h, swizzled, BitmapRowBytes(w, 4));
    } else if (colours == 256) {
        bitsPerPixel = 8;
        ReorderPalette256(palette);
        Bytes stored;
        if (!read(pos + pixelOffset, pixelCount, stored)) return false;
        bitmap.pixels = Build256(stored, w, h, swizzled, BitmapRowBytes(w, 8));
    }

    const auto imageSize = static_cast<std::uint32_t>(bitmap.pixels.size());
    bitmap.file.bfType = kBitmapType;
    bitmap.file.bfOffBits = static_cast<std::uint32_t>(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + palette.size());
    bitmap.file.bfSize = bitmap.file.bfOffBits + imageSize;
    bitmap.info.biSize = kBitmapInfoHeaderSize;
    bitmap.info.biWidth = w;
    bitmap.info.biHeight = h;
    bitmap.info.biPlanes = 1;
    bitmap.info.biBitCount = static_cast<std::uint16_t>(bitsPerPixel);
    bitmap.info.biSizeImage = imageSize;
    bitmap.info.biClrUsed = bitmap.info.biClrImportant = static_cast<std::uint32_t>(colours);
    bitmap.palette = std::move(palette);
    out = std::move(bitmap);
    return true;
}

}  // namespace

bool BuildBitmap(BinaryFile& file, std::int64_t pos, const PictureInfo& hdrbuf, Bitmap& out) {
    if (!file.IsOpen()) return false;
    return BuildBitmapFrom([&file](std::int64_t position, std::int64_t count, Bytes& block) { return ReadBlock(file, position, count, block); },
                           pos, hdrbuf, out);
}

bool BuildBitmap(ByteView data, std::int64_t pos, const PictureInfo& hdrbuf, Bitmap& out) {
    return BuildBitmapFrom(
        [data](std::int64_t position, std::int64_t count, Bytes& block) {
            if (!RangeFits(data.size(), position, count)) return false;
            block.assign(data.begin() + position, data.begin() + position + count);
            return true;
        },
        pos, hdrbuf, out);
}

Bytes BitmapTopDownIndices(const Bitmap& bitmap) {
    const std::int32_t w = bitmap.info.biWidth, h = bitmap.info.biHeight;
    const int bits = bitmap.info.biBitCount;
    if (w <= 0 || h <= 0 || (bits != 4 && bits != 8)) return {};
    const std::int64_t row = BitmapRowBytes(w, bits);
    if (static_cast<std::int64_t>(bitmap.pixels.size()) < row * h) return {};
    Bytes indices(static_cast<std::size_t>(std::int64_t{w} * h));
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* in = bitmap.pixels.data() + (h - 1 - y) * row;
        std::uint8_t* to = indices.data() + static_cast<std::int64_t>(y) * w;
        for (std::int32_t x = 0; x < w; ++x) to[x] = bits == 8 ? in[x] : (x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F);
    }
    return indices;
}

// Writes the headers as they stand and computes nothing, so bfOffBits must already match pixels
// that follow the palette directly.
Bytes BitmapFileBytes(const Bitmap& bitmap) {
    Bytes out;
    out.reserve(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + bitmap.palette.size() + bitmap.pixels.size());
    PutFileHeader(out, bitmap.file);
    PutInfoHeader(out, bitmap.info);
    out.insert(out.end(), bitmap.palette.begin(), bitmap.palette.end());
    out.insert(out.end(), bitmap.pixels.begin(), bitmap.pixels.end());
    return out;
}

// An empty path from the handler means failure. The position passed to ExtractSingleFile becomes
// the base for the picture's offsets.
bool BuildHandlerBitmap(clsMediaHandler& handler, std::int32_t nIndex, Bitmap& out) {
    PictureInfo info{};
    handler.GetFileInfo(nIndex, info);
    std::int64_t position = 0;
    const std::string path = handler.ExtractSingleFile(nIndex, position);
    if (path.empty()) return false;
    BinaryFile file(path, BinaryFile::Mode::Read);
    return file.IsOpen() && BuildBitmap(file, position, info, out);
}

bool SaveImage(clsMediaHandler& handler, std::int32_t nIndex, const std::string& sOutFile) {
    Bitmap bitmap;
    return BuildHandlerBitmap(handler, nIndex, bitmap) && WriteBitmapFile(bitmap, sOutFile);
}

// A width or height of zero or less asks for the whole image; otherwise only the region is read
// and the info header is changed to describe it. The file header keeps the source's values, so a
// caller that writes the result must set bfOffBits again.
bool LoadBitmapFile(const std::string& sFile, std::int32_t lX, std::int32_t lY, std::int32_t lWidth, std::int32_t lHeight,
                    Bitmap& out) {
    BinaryFile file(sFile, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return false;
    std::uint8_t head[kBitmapFileHeaderSize + kBitmapInfoHeaderSize];
    if (!file.ReadAt(0, head, sizeof head)) return false;
    const ByteView view(head, sizeof head);
    Bitmap bitmap;
    bitmap.file.bfType = ReadUInt16LE(view, 0);
    if (bitmap.file.bfType != kBitmapType) return false;
    bitmap.file.bfSize = ReadUInt32LE(view, 2);
    bitmap.file.bfReserved1 = ReadUInt16LE(view, 6);
    bitmap.file.bfReserved2 = ReadUInt16LE(view, 8);
    bitmap.file.bfOffBits = ReadUInt32LE(view, 10);
    bitmap.info = ParseInfoHeader(view.subspan(kBitmapFileHeaderSize));
    BitmapInfoHeader& info = bitmap.info;

    // Headers with a zero or negative size load successfully, with neither palette nor pixels.
    if (info.biWidth > 0 && info.biHeight > 0) {
        // Palette bitmaps have at most 256 entries; more means the header is damaged.
        if (info.biClrUsed > static_cast<std::uint32_t>(kMaxColours)) return false;
        if (!ReadBlock(file, kBitmapFileHeaderSize + kBitmapInfoHeaderSize, 4 * std::int64_t{info.biClrUsed}, bitmap.palette))
            return false;
        const std::int64_t pixelStart = bitmap.file.bfOffBits;
        if (lWidth <= 0 || lHeight <= 0) {
            if (!ReadBlock(file, pixelStart, info.biSizeImage, bitmap.pixels)) return false;
        } else {
            // A region is whole rows' pieces of 4-bit or 8-bit rows without compression; lX is a
            // byte offset within a stored row, lY the first row from the top.
            if (info.biCompression != 0 || (info.biBitCount != 4 && info.biBitCount != 8)) return false;
            const std::int64_t stride = BitmapRowBytes(info.biWidth, info.biBitCount);
            // lWidth counts pixels while lX counts bytes: in a 4-bit bitmap lX = 3 starts at pixel
            // 6, and lWidth = 5 takes 3 bytes.
            const std::int64_t piece = info.biBitCount == 4 ? (std::int64_t{lWidth} + 1) / 2 : lWidth;
            // Rows are stored bottom-up, so the rows under the region come first in the file. With
            // biHeight 100, lY 10 and lHeight 20, 70 rows are skipped.
            const std::int64_t below = std::int64_t{info.biHeight} - lHeight - lY;  // rows under the region
            if (lX < 0 || lY < 0 || below < 0 || piece > stride - lX) return false;
            const std::int64_t first = pixelStart + stride * below + lX;
            // The last row needs only its piece, not a full stride. Testing the whole span here
            // also comes before the output buffer is sized.
            if (!RangeFits(static_cast<std::uint64_t>(file.Length()), first, stride * (lHeight - 1) + piece)) return false;
            // Output rows need the same 4-byte padding as any bitmap: a 5-byte piece takes 8
            // bytes, the last three zero.
            const std::int64_t outRow = (piece + 3) / 4 * 4;
            bitmap.pixels.assign(static_cast<std::size_t>(outRow * lHeight), 0);
            for (std::int64_t r = 0; r < lHeight; ++r)
                if (!file.ReadAt(first + r * stride, bitmap.pixels.data() + r * outRow, piece)) return false;
            // info refers into bitmap, so these lines change the header that is returned. They
            // must follow the reads, since stride and below come from the source's size.
            info.biWidth = lWidth;
            info.biHeight = lHeight;
            info.biSizeImage = static_cast<std::uint32_t>(bitmap.pixels.size());
        }
    }
    out = std::move(bitmap);
    return true;
}

// The source is fully loaded and its file object destroyed before writing begins.
bool SaveBitmapRegion(const std::string& sInFile, const std::string& sOutFile, std::int32_t lX, std::int32_t lY,
                      std::int32_t lWidth, std::int32_t lHeight) {
    Bitmap bitmap;
    if (!LoadBitmapFile(sInFile, lX, lY, lWidth, lHeight, bitmap)) return false;
    // The output is laid out as written here: pixels right after the palette.
    bitmap.file.bfSize = 0;
    bitmap.file.bfReserved1 = bitmap.file.bfReserved2 = 0;
    // The source may have a gap between palette and pixels, which BitmapFileBytes does not
    // reproduce; its old offset would then point past the first pixels.
    bitmap.file.bfOffBits = static_cast<std::uint32_t>(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + bitmap.palette.size());
    return WriteBitmapFile(bitmap, sOutFile);
}

}  // namespace vantrel
