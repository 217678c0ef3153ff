/*
 * Decodes the head of a raw picture into the picture info values. The path overload opens the
 * file, the file overload copies the head into a buffer, and both end in the overload for bytes in
 * memory, which alone knows the field layout. That one checks the range before its first write, so
 * a failed read leaves hdrbuf as it was. ReadOffsetTable stands apart and loads a table of offsets
 * with the same care.
 */
#include "media/picture_info.h"

#include "platform/bytes.h"

namespace vantrel {

namespace {
// The part of a raw picture's head that describes it: 36 bytes from position + 8.
constexpr std::int64_t kHeadStart = 8;
constexpr std::int64_t kHeadSize = 36;
// Offsets inside that part.
constexpr std::int64_t kLimit = 0;
constexpr std::int64_t kPixelOffset = 8;
constexpr std::int64_t kPaletteOffset = 10;
constexpr std::int64_t kWidth = 12;
constexpr std::int64_t kHeight = 14;
constexpr std::int64_t kPaletteWidth = 22;
constexpr std::int64_t kPaletteHeight = 23;
constexpr std::int64_t kStoredWidth = 32;
constexpr std::int64_t kStoredHeight = 34;

constexpr std::int32_t Flag(bool value) { return value ? -1 : 0; }
}  // namespace

std::int32_t GetInfoValue(const PictureInfo& hdrbuf, int i) {
    if (i < 0 || i >= kInfoValueCount) return 0;
    return ReadInt32LE(hdrbuf, 4 * i);
}

void SetInfoValue(PictureInfo& hdrbuf, int i, std::int32_t value) {
    if (i < 0 || i >= kInfoValueCount) return;
    WriteInt32LE(hdrbuf, 4 * i, value);
}

bool ReadPictureInfo(PictureInfo& hdrbuf, ByteView data, std::int64_t position) {
    if (position < 0 || !RangeFits(data.size(), position + kHeadStart, kHeadSize)) return false;
    const ByteView view = data.subspan(static_cast<std::size_t>(position + kHeadStart), kHeadSize);
    const std::int16_t width = ReadInt16LE(view, kWidth);
    const std::int16_t height = ReadInt16LE(view, kHeight);
    const std::int16_t pixelOffset = ReadInt16LE(view, kPixelOffset);
    SetInfoValue(hdrbuf, kInfoWidth, width);
    SetInfoValue(hdrbuf, kInfoHeight, height);
    // The colour count is the palette's area: 16 × 16 gives 256, 8 × 2 gives 16, and a zero side
    // gives 0.
    SetInfoValue(hdrbuf, kInfoColours, std::int32_t{view[kPaletteWidth]} * view[kPaletteHeight]);
    SetInfoValue(hdrbuf, kInfoSwizzled,
                 Flag(width != ReadInt16LE(view, kStoredWidth) || height != ReadInt16LE(view, kStoredHeight)));
    // An offset equal to the limit already counts as no pixels: with a limit of 64, offset 64 sets
    // the flag and 63 does not.
    SetInfoValue(hdrbuf, kInfoNoPixels, Flag(pixelOffset >= ReadInt32LE(view, kLimit)));
    SetInfoValue(hdrbuf, kInfoPaletteOffset, ReadInt16LE(view, kPaletteOffset));
    SetInfoValue(hdrbuf, kInfoPixelOffset, pixelOffset);
    return true;
}

bool ReadPictureInfo(PictureInfo& hdrbuf, BinaryFile& file, std::int64_t position) {
    if (!file.IsOpen() || position < 0) return false;
    // The first 8 bytes stay zero, as the decoder never looks at them; keeping their room lets it
    // run at position 0 with unchanged offsets.
    std::uint8_t head[kHeadStart + kHeadSize] = {};
    if (!file.ReadAt(position + kHeadStart, head + kHeadStart, kHeadSize)) return false;
    return ReadPictureInfo(hdrbuf, ByteView(head, sizeof head), 0);
}

bool ReadPictureInfo(PictureInfo& hdrbuf, const std::string& path, std::int64_t position) {
    BinaryFile file(path, BinaryFile::Mode::Read);
    return ReadPictureInfo(hdrbuf, file, position);
}

bool ReadOffsetTable(BinaryFile& file, std::int64_t position, std::int32_t count, std::vector<std::int32_t>& offsets) {
    // Taken in 64 bits so that a large count cannot wrap past the range check. The caller's vector
    // is resized only after the read succeeds, so a failure keeps its old contents.
    const std::int64_t bytes = std::int64_t{4} * count;
    if (count < 0 || !RangeFits(static_cast<std::uint64_t>(file.Length()), position, bytes)) return false;
    Bytes table(static_cast<std::size_t>(bytes));
    if (!file.ReadAt(position, table.data(), bytes)) return false;
    offsets.resize(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) offsets[static_cast<std::size_t>(i)] = ReadInt32LE(table, 4 * i);
    return true;
}

}  // namespace vantrel
