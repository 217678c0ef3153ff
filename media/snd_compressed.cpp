#include "media/snd_compressed.h"

#include "media/compressed_wrapper.h"
#include "workbench/platform/binary_file.h"
#include "workbench/platform/file_helpers.h"

namespace vantrel {

std::string clsSndCompressed::TemporaryPath(std::int64_t lFileOffset) const {
    const std::string folder = GetTempFolder();
    if (folder.empty()) return {};
    return folder + m_sPrefix + std::to_string(lFileOffset) + "_TMP";
}

std::int32_t clsSndCompressed::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset) {
    BinaryFile file(sFilename, BinaryFile::Mode::Read);
    if (!file.IsOpen() || lFileOffset < 0) return 0;
    std::uint8_t head[wrapper::kHeaderSize];
    if (!file.ReadAt(lFileOffset, head, sizeof head)) return 0;
    const std::int32_t compressed = ReadInt32LE(head, wrapper::kCompressedLength);
    if (compressed <= 0) return 0;
    // The stream must lie inside the file: a damaged length never allocates more than the file.
    const std::int64_t total = wrapper::kHeaderSize + compressed;
    if (!RangeFits(static_cast<std::uint64_t>(file.Length()), lFileOffset, total)) return 0;
    Bytes packed(static_cast<std::size_t>(total));
    if (!file.ReadAt(lFileOffset, packed.data(), total)) return 0;
    file.Close();

    Bytes content;
    if (InflateWrapperBuffer(packed, content) <= 0) return 0;
    const std::string temp = TemporaryPath(lFileOffset);
    if (temp.empty()) return 0;
    {
        BinaryFile out(temp, BinaryFile::Mode::Create);
        if (!out.IsOpen()) return 0;
        if (out.Write(content.data(), static_cast<std::int64_t>(content.size())) != static_cast<std::int64_t>(content.size())) {
            out.Close();
            DeleteFileAt(temp);
            return 0;
        }
    }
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
