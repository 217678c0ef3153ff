// Container 0x10500: a compressed set of same-sized 256-colour pictures sharing one palette.
// Decompressed content (little-endian):
//   0   picture count N (16-bit)           8   offset of the index table
//   2   width of every picture (byte)      12  offset of the shared palette (256 × RGBA)
//   3   height of every picture (byte)
//   index table: N pairs of 32-bit values (picture number, offset of its pixels), 8 bytes each
//   pixels: width × height palette indices, one byte each, rows top to bottom
// The pairs may come in any order: pictures are placed by number. Pictures missing from the
// end of the numbering (offset 0) are dropped from the count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/media_handler.h"
#include "platform/bytes.h"

namespace vantrel {

// Where the pictures of a decompressed set lie: their size, the shared palette and each
// picture's pixels by number (trailing pictures without pixels dropped).
struct PictureSetLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t paletteOffset = 0;
    std::vector<std::int32_t> pixelOffsets;
};
// Reads the head and index of a decompressed set; false when it holds no pictures or its index
// does not lie inside it.
bool ReadPictureSetLayout(ByteView content, PictureSetLayout& layout);
// The picture info of picture nIndex (below the count) of a set: width, height, 256 colours, the
// shared palette and its pixels, never swizzled.
void SetPictureSetInfo(const PictureSetLayout& layout, std::int32_t nIndex, PictureInfo& hdrbuf);

class clsPic10500 final : public clsMediaHandler {
public:
    // Inflates the container into "AFS10500<position>_TMP" and reads its index. Kind 1, or 0
    // when it cannot be read, inflated or written, or holds no pictures.
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit) override;

    // The temporary file, lFileOffset 0 (all pictures live in it; the index is not looked at).
    // Empty before a load has written the file.
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;

    // Width, height, 256 colours, the shared palette and picture nIndex's pixels; untouched
    // when nIndex is not below lSubFileCount.
    void GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) override;

    void DeleteTemporaryFile() override;

private:
    std::string m_sTempPath;
    PictureSetLayout m_layout;
};

}  // namespace vantrel
