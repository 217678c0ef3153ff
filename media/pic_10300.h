// Container 0x10300: one raw picture in the compressed wrapper (tag, compressed length,
// decompressed length, zlib stream from byte 32).
//
// Loading only remembers the place; every extraction inflates the picture anew into the
// temporary file "AFS10300<position>_TMP", where the raw picture starts at offset 0.
#pragma once

#include <cstdint>
#include <string>

#include "media/media_handler.h"

namespace vantrel {

class clsPic10300 final : public clsMediaHandler {
public:
    // Remembers the source and position and reports one picture (kind 1). Nothing is read.
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit) override;

    // Inflates the picture into the temporary file and returns its path with lFileOffset 0;
    // empty (lFileOffset untouched) when the wrapper cannot be read, inflated or written out.
    // The index is not looked at: there is one picture.
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;

    // Extracts and reads the raw picture's head; hdrbuf untouched on any failure or when
    // nIndex is not 0.
    void GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) override;

    // Deletes the temporary file of the remembered position.
    void DeleteTemporaryFile() override;

private:
    std::string m_sSource;
    std::int64_t m_lPosition = 0;
    std::int64_t m_lEnd = BinaryFile::kNoLimit;  // where m_sSource ends for this picture
};

}  // namespace vantrel
