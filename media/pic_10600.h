// Container 0x10600: a compressed list of raw pictures, of 0x10300 pictures or of text
// containers. Decompressed content: entry count N (32-bit) at 0, offset of the entry table at
// 4, N entry offsets. Every entry is of the kind of the first one; zero offsets at the end of
// the table are unused entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_handler.h"
#include "platform/bytes.h"
#include "media/pic_10300.h"

namespace vantrel {

// Reads the entry table of a decompressed list into `offsets` (trailing zero offsets dropped),
// with where the table lies and the count it states when asked; false when the table does not
// lie inside the content or holds no entries.
bool ReadPictureListTable(ByteView content, std::vector<std::int32_t>& offsets, std::int64_t* tableAt = nullptr,
                          std::int32_t* storedCount = nullptr);

class clsPic10600 final : public clsMediaHandler {
public:
    // Inflates the container into "AFS10600<position>_TMP" and reads its table. Kind 1
    // (pictures), 3 (text containers) or 0 when it cannot be read, inflated or written, or
    // holds no entries.
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit) override;

    // Raw pictures and text containers: the temporary file with lFileOffset at the entry.
    // Compressed pictures: that picture's own temporary file, lFileOffset 0. Empty when nIndex
    // is not below lSubFileCount.
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;

    void GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) override;

    // The entries' temporary files, then its own.
    void DeleteTemporaryFile() override;

private:
    std::string m_sTempPath;
    std::vector<std::int32_t> m_entryOffsets;
    std::int32_t m_nKind = 0;  // what the last load found: 1 pictures, 3 text containers
    // One handler per entry when the entries are compressed pictures, else none.
    std::vector<std::unique_ptr<clsPic10300>> m_entries;
};

}  // namespace vantrel
