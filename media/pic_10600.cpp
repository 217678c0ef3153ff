/*
 * Inflates a compressed list into a temporary file, takes the kind of the first entry for the
 * whole list and routes each query by it. Raw pictures and texts are served from the temporary
 * file at the entry's offset. Compressed pictures get a handler each, which loads its entry from
 * that file and then answers for it. A filled m_entries is what selects the second route, so
 * LoadInfo empties it before it reads the new table.
 */
#include "media/pic_10600.h"

#include "media/compressed_wrapper.h"
#include "media/picture_info.h"
#include "media/temp_files.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/whole_file.h"

namespace vantrel {

bool ReadPictureListTable(ByteView content, std::vector<std::int32_t>& offsets, std::int64_t* tableAt,
                          std::int32_t* storedCount) {
    const std::int32_t count = ReadInt32LE(content, 0);
    if (count <= 0) return false;
    const std::int32_t tableOffset = ReadInt32LE(content, 4);
    // The count is widened before the multiplication, since 0x40000000 * 4 would overflow 32 bits.
    // Checking the range before the vector is made also keeps a damaged count from asking for more
    // memory than the content could fill.
    if (!RangeFits(content.size(), tableOffset, std::int64_t{4} * count)) return false;
    std::vector<std::int32_t> read(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) read[static_cast<std::size_t>(i)] = ReadInt32LE(content, tableOffset + 4 * i);
    while (!read.empty() && read.back() == 0) read.pop_back();
    // The table 64, 0, 128, 0, 0 leaves three entries: the inner zero is kept so that later
    // entries keep their numbers. A table of zeros alone counts as holding nothing.
    if (read.empty()) return false;
    offsets = std::move(read);
    if (tableAt != nullptr) *tableAt = tableOffset;
    // This is the count before the trailing zeros were dropped, so it can be larger than
    // offsets.size(): 5 against 3 for the table above.
    if (storedCount != nullptr) *storedCount = count;
    return true;
}

std::int32_t clsPic10600::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t lFileEnd) {
    Bytes content;
    if (!InflateWrapperAt(sFilename, lFileOffset, content, lFileEnd)) return kMediaNone;
    const std::string temp = MediaTempPath("AFS10600", lFileOffset);
    if (!WriteWholeFile(temp, content)) return kMediaNone;

    // From here on the temporary file exists: a refusal forgets the earlier entries (they may
    // have lived in the file just overwritten) but keeps the path so that it can be deleted.
    m_sTempPath = temp;
    lSubFileCount = 0;
    m_nKind = kMediaNone;
    m_entryOffsets.clear();
    m_entries.clear();

    std::vector<std::int32_t> offsets;
    if (!ReadPictureListTable(content, offsets)) return kMediaNone;

    // The offsets count within the inflated content, hence the temporary file and not sFilename.
    // The front entry exists because the table reader refuses an empty list.
    switch (DetectMediaKind(m_sTempPath, offsets.front())) {
        case MediaFormat::Pic10300:
            m_entries.reserve(offsets.size());
            for (const std::int32_t offset : offsets) {
                auto entry = std::make_unique<clsPic10300>();
                // The result is not looked at: a picture that fails to load still takes its place,
                // which keeps m_entries in step with the table.
                entry->LoadInfo(m_sTempPath, offset);
                m_entries.push_back(std::move(entry));
            }
            m_nKind = kMediaPictures;
            break;
        case MediaFormat::Txt400:
            m_nKind = kMediaTextList;
            break;
        // An entry of any other kind, recognised or not, is treated as a raw picture.
        default:
            m_nKind = kMediaPictures;
            break;
    }
    m_entryOffsets = std::move(offsets);
    lSubFileCount = static_cast<std::int32_t>(m_entryOffsets.size());
    return m_nKind;
}

std::string clsPic10600::ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) {
    if (nIndex < 0 || nIndex >= lSubFileCount || static_cast<std::size_t>(nIndex) >= m_entryOffsets.size()) return {};
    // Compressed pictures: one entry handler per table entry.
    if (!m_entries.empty()) {
        if (static_cast<std::size_t>(nIndex) >= m_entries.size()) return {};
        return m_entries[static_cast<std::size_t>(nIndex)]->ExtractSingleFile(0, lFileOffset);
    }
    lFileOffset = m_entryOffsets[static_cast<std::size_t>(nIndex)];
    return m_sTempPath;
}

void clsPic10600::GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) {
    if (m_nKind != kMediaPictures) return;  // text containers have no picture head
    std::int64_t position = 0;
    // Going through ExtractSingleFile leaves the range check and the choice of file in one place;
    // an empty path leaves hdrbuf untouched.
    const std::string path = ExtractSingleFile(nIndex, position);
    if (!path.empty()) ReadPictureInfo(hdrbuf, path, position);
}

void clsPic10600::DeleteTemporaryFile() {
    for (const auto& entry : m_entries) entry->DeleteTemporaryFile();
    if (!m_sTempPath.empty()) DeleteFileAt(m_sTempPath);
}

}  // namespace vantrel
