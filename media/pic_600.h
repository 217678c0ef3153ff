// Container 0x600: a list of 0x10600 picture lists, or of text containers when the first
// entry begins with the tag 0x400. At position B (offsets count from B + 32):
//   B + 32  entry count N (signed)
//   B + 36  offset of the entry table: N entry offsets
// The pictures of all lists are numbered one after the other, in table order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_handler.h"
#include "media/pic_10600.h"

namespace vantrel {

class clsPic600 final : public clsMediaHandler {
public:
    // Kind 1 (picture lists; a list that fails to load simply has no pictures), 3 (text
    // containers, possibly none) or 0 when the file or its table cannot be read.
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit) override;

    // Text mode: the source path with lFileOffset at text container nIndex. Picture mode: the
    // list that holds picture nIndex answers. Empty for an index out of range.
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;
    void GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) override;

    void DeleteTemporaryFile() override;

private:
    // The child holding picture nIndex and the picture's index in it; null when out of range.
    clsPic10600* FindChild(std::int32_t nIndex, std::int32_t& nChildIndex) const;

    std::int32_t m_nMode = 0;  // 1 picture lists, 3 text containers
    std::string m_sSource;
    std::int64_t m_lBase = 0;
    std::vector<std::int32_t> m_entryOffsets;  // text mode
    // Picture mode, in table order. A list listed twice is loaded once and shared.
    std::vector<std::shared_ptr<clsPic10600>> m_children;
};

}  // namespace vantrel
