/*
 * Serves one compressed picture on demand: the place kept at load drives the inflating and also
 * names the temporary file, so bad data shows up only at extraction.
 */
#include "media/pic_10300.h"

#include "media/compressed_wrapper.h"
#include "media/picture_info.h"
#include "media/temp_files.h"
#include "platform/binary_file.h"
#include "platform/whole_file.h"

namespace vantrel {

std::int32_t clsPic10300::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t lFileEnd) {
    m_sSource = sFilename;
    m_lPosition = lFileOffset;
    m_lEnd = lFileEnd;
    // Before any load the count is 0, which makes GetFileInfo return early.
    lSubFileCount = 1;
    return kMediaPictures;
}

std::string clsPic10300::ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) {
    (void)nIndex;
    if (m_sSource.empty()) return {};
    Bytes picture;
    if (!InflateWrapperAt(m_sSource, m_lPosition, picture, m_lEnd)) return {};
    const std::string temp = MediaTempPath("AFS10300", m_lPosition);
    if (!WriteWholeFile(temp, picture)) return {};
    lFileOffset = 0;
    return temp;
}

void clsPic10300::GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) {
    if (nIndex < 0 || nIndex >= lSubFileCount) return;
    std::int64_t position = 0;
    // Asking for the info also writes the temporary file, which stays until it is deleted.
    const std::string path = ExtractSingleFile(nIndex, position);
    if (!path.empty()) ReadPictureInfo(hdrbuf, path, position);
}

void clsPic10300::DeleteTemporaryFile() {
    if (m_sSource.empty()) return;
    // The name is rebuilt from the remembered position, so delete before loading another place.
    const std::string temp = MediaTempPath("AFS10300", m_lPosition);
    if (!temp.empty()) DeleteFileAt(temp);
}

}  // namespace vantrel
