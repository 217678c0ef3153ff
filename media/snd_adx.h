// A plain ADX stream as a sub-file: the sound lies where the sub-file starts. Nothing is read at
// load; the media pack has already seen the stream's signature.
#pragma once

#include "media/media_handler.h"

namespace vantrel {

class clsSndAdx final : public clsMediaHandler {
public:
    // Remembers the place; always kind 2.
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit) override;
    // The remembered file and offset, whatever the index (a sub-file holds one sound).
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;

private:
    std::string m_sFile;
    std::int64_t m_lOffset = 0;
};

}  // namespace vantrel
