// Container 0x200: a named list of compressed pictures. At position B (offsets count from
// B + 32):
//   B + 32  picture count N (signed)
//   B + 36  offset of the name table: N offsets of 16-byte names (ANSI, ended by a zero byte
//           or by the 16th byte)
//   B + 40  offset of the data table: N offsets of 0x10300 containers
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_handler.h"
#include "media/pic_10300.h"

namespace vantrel {

class clsPic200 final : public clsMediaHandler {
public:
    // Reads the names and places of the pictures. Kind 1, or 0 when the file cannot be read or
    // the tables do not lie inside it.
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit) override;

    // Forward to picture nIndex; empty path / untouched hdrbuf for an index out of range.
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;
    void GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) override;

    // The stored name of picture nIndex; empty for an index out of range.
    std::string GetSubFileName(std::int32_t nIndex) override;

    void DeleteTemporaryFile() override;

private:
    struct Picture {
        std::string name;
        std::unique_ptr<clsPic10300> handler;
    };
    std::vector<Picture> m_pictures;
};

}  // namespace vantrel
