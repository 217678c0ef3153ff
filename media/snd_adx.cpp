/*
 * Presents a sound as one sub-file: LoadInfo keeps its path and offset, which ExtractSingleFile
 * later hands back without copying any data.
 */
#include "media/snd_adx.h"

namespace vantrel {

std::int32_t clsSndAdx::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t) {
    m_sFile = sFilename;
    m_lOffset = lFileOffset;
    lSubFileCount = 1;
    return kMediaAdx;
}

std::string clsSndAdx::ExtractSingleFile(std::int32_t, std::int64_t& lFileOffset) {
    lFileOffset = m_lOffset;
    return m_sFile;
}

}  // namespace vantrel
