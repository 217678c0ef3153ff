/*
 * Inflates a wrapped sound once, at load, into a temporary file, and afterwards answers every
 * extraction with that file and the start offset fixed at construction.
 */
#include "media/snd_compressed.h"

#include "media/compressed_wrapper.h"
#include "media/temp_files.h"
#include "platform/binary_file.h"
#include "platform/whole_file.h"

namespace vantrel {

std::string clsSndCompressed::TemporaryPath(std::int64_t lFileOffset) const {
    return MediaTempPath(m_sPrefix, lFileOffset);
}

std::int32_t clsSndCompressed::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t lFileEnd) {
    Bytes content;
    if (!InflateWrapperAt(sFilename, lFileOffset, content, lFileEnd)) return 0;
    const std::string temp = TemporaryPath(lFileOffset);
    if (!WriteWholeFile(temp, content)) return 0;
    // Members change only once the file is written, so a failed load leaves the previous path and
    // count standing.
    m_sTempFile = temp;
    lSubFileCount = 1;
    return m_nKind;
}

std::string clsSndCompressed::ExtractSingleFile(std::int32_t, std::int64_t& lFileOffset) {
    lFileOffset = m_lStreamOffset;
    return m_sTempFile;
}

void clsSndCompressed::DeleteTemporaryFile() {
    if (!m_sTempFile.empty()) DeleteFileAt(m_sTempFile);
}

}  // namespace vantrel
