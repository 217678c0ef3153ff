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

namespace vantrel {

class clsPic10500 final : public clsMediaHandler {
public:
    // Inflates the container into "AFS10500<position>_TMP" and reads its index. Kind 1, or 0
    // when it cannot be read, inflated or written, or holds no pictures.
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset) override;

    // The temporary file, lFileOffset 0 (all pictures live in it; the index is not looked at).
    // Empty before a load has written the file.
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;

    // Width, height, 256 colours, the shared palette and picture nIndex's pixels; untouched
    // when nIndex is not below lSubFileCount.
    void GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) override;

    void DeleteTemporaryFile() override;

private:
    std::string m_sTempPath;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_lPaletteOffset = 0;
    std::vector<std::int32_t> m_pixelOffsets;  // by picture number
};

}  // namespace vantrel
