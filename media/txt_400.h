// Text container (tag 0x400): a table of (length, offset) entries followed by the texts, such as
// the game's lists of names. All integers little-endian; B is the container's position.
//
//   B        tag 0x400
//   B + 4    a 32-bit value, repeated at B + 8 (the pair is how the container is recognised)
//   B + 32   entry count N (signed)
//   B + 40   N entries of 12 bytes: +4 length L of the text field (signed 16-bit),
//            +8 offset of the field from B + 32 (signed); the other bytes are not used
//
// A text field holds L bytes of ANSI text padded with zeros; the text is what precedes the
// first zero. Entries at the end of the table whose offset is 0 are unused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/media_handler.h"

namespace vantrel {

class clsTxt400 final : public clsMediaHandler {
public:
    // 4 when the container holds at least one entry in use, 0 otherwise (nothing changes then).
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit) override;

    // The text of entry nIndex, read from the file anew; lFileOffset is set to the field's length
    // L. An index out of range gives an empty text and leaves lFileOffset alone.
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;

private:
    struct Entry {
        std::int16_t length = 0;
        std::int32_t offset = 0;
    };
    std::string m_sFile;
    std::int64_t m_lBase = 0;
    std::int64_t m_lEnd = BinaryFile::kNoLimit;  // where m_sFile ends for this container
    std::vector<Entry> m_entries;
};

}  // namespace vantrel
