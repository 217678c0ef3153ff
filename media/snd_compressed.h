// Compressed sound containers: the 32-byte compressed wrapper around either a 32-byte header and
// an ADX stream (tag 0x10700) or a CES sound (tag 0x10C00). The container is inflated once, at
// load, into a temporary file of the private temporary folder named after its tag and its
// offset ("AFS10700123456_TMP" for a 0x10700 container at 123456); the same offset in another
// archive reuses, and overwrites, that name.
#pragma once

#include "media/media_handler.h"

namespace vantrel {

class clsSndCompressed : public clsMediaHandler {
public:
    // Inflates the container into the temporary file; the handler's kind, 0 when the file
    // cannot be read, the wrapper is damaged or the temporary file cannot be written (nothing
    // changes then and no temporary file is left behind).
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit) override;
    // The temporary file, with the sound's position in it; any index.
    std::string ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) override;
    // Deletes the temporary file of the last load.
    void DeleteTemporaryFile() override;

    // Path of the temporary file a container at `lFileOffset` gets; empty when there is no
    // private temporary folder.
    std::string TemporaryPath(std::int64_t lFileOffset) const;

protected:
    clsSndCompressed(const char* sPrefix, std::int32_t nKind, std::int64_t lStreamOffset)
        : m_sPrefix(sPrefix), m_nKind(nKind), m_lStreamOffset(lStreamOffset) {}

private:
    const char* m_sPrefix;
    std::int32_t m_nKind;
    std::int64_t m_lStreamOffset;  // where the sound starts in the inflated content
    std::string m_sTempFile;
};

// Tag 0x10700: an ADX stream after a 32-byte header of its own (not read here).
class clsSnd10700 final : public clsSndCompressed {
public:
    clsSnd10700() : clsSndCompressed("AFS10700", kMediaAdx, 32) {}
};

// Tag 0x10C00: a CES sound from the first inflated byte.
class clsSnd10C00 final : public clsSndCompressed {
public:
    clsSnd10C00() : clsSndCompressed("AFS10C00", kMediaCes, 0) {}
};

}  // namespace vantrel
