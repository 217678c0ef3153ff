/*
 * Inflates a compressed picture set into a temporary file and answers later queries from the
 * layout parsed out of the same bytes. LoadInfo has to come first, because it fills the path, the
 * layout and the count that the other methods read. Pictures are not cut out one by one: a caller
 * gets the one temporary file and finds its picture through the palette and pixel offsets that
 * GetFileInfo puts into the picture info.
 */
#include "media/pic_10500.h"

#include "media/compressed_wrapper.h"
#include "media/picture_info.h"
#include "media/temp_files.h"
#include "platform/bytes.h"
#include "platform/whole_file.h"

namespace vantrel {

namespace {
constexpr std::int64_t kHeadSize = 16;  // count, width, height, (unused), index table, palette
constexpr std::int64_t kPairSize = 8;
}  // namespace

bool ReadPictureSetLayout(ByteView content, PictureSetLayout& layout) {
    if (content.size() < kHeadSize) return false;
    const std::int16_t count = ReadInt16LE(content, 0);
    if (count <= 0) return false;
    const std::int32_t tableOffset = ReadInt32LE(content, 8);
    // The product is 64-bit through kPairSize, at most 32767 * 8 = 262136 bytes, so it cannot
    // overflow.
    if (!RangeFits(content.size(), tableOffset, kPairSize * count)) return false;

    std::vector<std::int32_t> offsets(static_cast<std::size_t>(count), 0);
    for (std::int64_t i = 0; i < count; ++i) {
        // With a count of 3, the pairs (2, 900) and (0, 500) give the offsets 500, 0, 900. The
        // inner gap stays 0 so that a picture's number remains its position; a number out of range
        // is skipped, and of two pairs with one number the later wins.
        const std::int32_t number = ReadInt32LE(content, tableOffset + kPairSize * i);
        if (number >= 0 && number < count)
            offsets[static_cast<std::size_t>(number)] = ReadInt32LE(content, tableOffset + kPairSize * i + 4);
    }
    while (!offsets.empty() && offsets.back() == 0) offsets.pop_back();
    if (offsets.empty()) return false;
    // The layout is written only after the last check, so a refusal leaves the caller's layout as
    // it was.
    layout.width = content[2];
    layout.height = content[3];
    layout.paletteOffset = ReadInt32LE(content, 12);
    layout.pixelOffsets = std::move(offsets);
    return true;
}

std::int32_t clsPic10500::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t lFileEnd) {
    Bytes content;
    // A failure here or in the write below returns before any member changes, so the state of an
    // earlier load stands.
    if (!InflateWrapperAt(sFilename, lFileOffset, content, lFileEnd)) return kMediaNone;
    const std::string temp = MediaTempPath("AFS10500", lFileOffset);
    if (!WriteWholeFile(temp, content)) return kMediaNone;

    // From here on the temporary file exists: a refusal forgets the earlier pictures (they may
    // have lived in the file just overwritten) but keeps the path so that it can be deleted.
    m_sTempPath = temp;
    lSubFileCount = 0;
    m_layout = PictureSetLayout();
    if (!ReadPictureSetLayout(content, m_layout)) return kMediaNone;
    lSubFileCount = static_cast<std::int32_t>(m_layout.pixelOffsets.size());
    return kMediaPictures;
}

std::string clsPic10500::ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) {
    (void)nIndex;
    if (m_sTempPath.empty()) return {};
    lFileOffset = 0;
    return m_sTempPath;
}

void clsPic10500::GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) {
    if (nIndex < 0 || nIndex >= lSubFileCount || static_cast<std::size_t>(nIndex) >= m_layout.pixelOffsets.size()) return;
    SetPictureSetInfo(m_layout, nIndex, hdrbuf);
}

// Does no range check of its own: nIndex must be below pixelOffsets.size(), which GetFileInfo
// ensures before it calls.
void SetPictureSetInfo(const PictureSetLayout& layout, std::int32_t nIndex, PictureInfo& hdrbuf) {
    SetInfoValue(hdrbuf, kInfoWidth, layout.width);
    SetInfoValue(hdrbuf, kInfoHeight, layout.height);
    SetInfoValue(hdrbuf, kInfoColours, 256);
    SetInfoValue(hdrbuf, kInfoSwizzled, 0);
    SetInfoValue(hdrbuf, kInfoNoPixels, 0);
    SetInfoValue(hdrbuf, kInfoPaletteOffset, layout.paletteOffset);
    SetInfoValue(hdrbuf, kInfoPixelOffset, layout.pixelOffsets[static_cast<std::size_t>(nIndex)]);
}

void clsPic10500::DeleteTemporaryFile() {
    if (!m_sTempPath.empty()) DeleteFileAt(m_sTempPath);
}

}  // namespace vantrel
