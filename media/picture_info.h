// Picture info ("hdrbuf"): where a picture's palette and pixels lie and how they are stored.
//
// Seven little-endian signed 32-bit values, value i at byte 4 × i:
//   0 width in pixels          4 no pixels: nonzero when there is nothing to draw
//   1 height in pixels         5 palette offset, from the picture's position
//   2 palette colours          6 pixel offset, from the picture's position
//   3 swizzled: nonzero when the pixels are stored in the hardware's texture-memory order
// Flags are stored as -1 (true) or 0 (false).
//
// A raw picture, at position P (other bytes of its 44-byte head are not needed):
//   P + 8   limit L (32-bit): a pixel offset not below L means there is nothing to draw
//   P + 16  pixel offset (16-bit)        P + 18  palette offset (16-bit); equal to the pixel
//   P + 20  width (16-bit)                       offset when the picture has no palette
//   P + 22  height (16-bit)              P + 30  palette width, P + 31 palette height (bytes)
//   P + 40  stored width, P + 42 stored height (16-bit); they differ from the width and height
//           when the pixels are stored swizzled
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/media_handler.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

enum PictureInfoIndex : int {
    kInfoWidth = 0,
    kInfoHeight = 1,
    kInfoColours = 2,
    kInfoSwizzled = 3,
    kInfoNoPixels = 4,
    kInfoPaletteOffset = 5,
    kInfoPixelOffset = 6,
};
inline constexpr int kInfoValueCount = 7;

// Value i of the picture info; 0 for an index outside 0…6.
std::int32_t GetInfoValue(const PictureInfo& hdrbuf, int i);
// Sets value i; an index outside 0…6 changes nothing.
void SetInfoValue(PictureInfo& hdrbuf, int i, std::int32_t value);

// Reads the head of the raw picture at `position` of an open file (36 bytes from position + 8)
// and fills hdrbuf. False, with hdrbuf untouched, when the head does not lie inside the file.
bool ReadPictureInfo(PictureInfo& hdrbuf, BinaryFile& file, std::int64_t position);
// The same for the raw picture at `position` of bytes held in memory.
bool ReadPictureInfo(PictureInfo& hdrbuf, ByteView data, std::int64_t position);
// The same for the raw picture at `position` of the file at `path`.
bool ReadPictureInfo(PictureInfo& hdrbuf, const std::string& path, std::int64_t position);

// Reads a table of `count` little-endian signed 32-bit offsets at `position` into `offsets`
// (replaced); false when the table does not lie wholly inside the file, so that a damaged count
// never allocates more than the file holds.
bool ReadOffsetTable(BinaryFile& file, std::int64_t position, std::int32_t count, std::vector<std::int32_t>& offsets);

}  // namespace vantrel
