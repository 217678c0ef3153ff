#include "media/txt_400.h"

#include "platform/ansi_text.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

namespace {
constexpr std::int64_t kEntrySize = 12;
}

std::int32_t clsTxt400::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t lFileEnd) {
    BinaryFile file;
    if (!OpenMediaSource(file, sFilename, lFileEnd) || lFileOffset < 0) return 0;
    std::uint8_t countBytes[4];
    if (!file.ReadAt(lFileOffset + 32, countBytes, sizeof countBytes)) return 0;
    const std::int32_t count = ReadInt32LE(countBytes, 0);
    if (count <= 0) return 0;
    // The whole table must lie inside the file: a damaged count can never make the table larger
    // than the file that holds it.
    const std::int64_t tableBytes = kEntrySize * count;
    if (!RangeFits(static_cast<std::uint64_t>(file.Length()), lFileOffset + 40, tableBytes)) return 0;
    Bytes table(static_cast<std::size_t>(tableBytes));
    if (!file.ReadAt(lFileOffset + 40, table.data(), tableBytes)) return 0;
    file.Close();

    std::int64_t used = count;
    while (used > 0 && ReadInt32LE(table, kEntrySize * (used - 1) + 8) == 0) --used;
    if (used == 0) return 0;
    std::vector<Entry> entries(static_cast<std::size_t>(used));
    for (std::int64_t i = 0; i < used; ++i)
        entries[static_cast<std::size_t>(i)] = {ReadInt16LE(table, kEntrySize * i + 4), ReadInt32LE(table, kEntrySize * i + 8)};

    m_sFile = sFilename;
    m_lBase = lFileOffset;
    m_lEnd = lFileEnd;
    m_entries = std::move(entries);
    lSubFileCount = static_cast<std::int32_t>(used);
    return kMediaText;
}

std::string clsTxt400::ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) {
    if (nIndex < 0 || nIndex >= lSubFileCount || static_cast<std::size_t>(nIndex) >= m_entries.size()) return {};
    BinaryFile file;
    if (!OpenMediaSource(file, m_sFile, m_lEnd)) return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(nIndex)];
    lFileOffset = entry.length;
    if (entry.length <= 0) return {};
    // A field that runs past the end of the file reads as zeros there; one that starts before
    // the file reads as empty.
    Bytes field(static_cast<std::size_t>(entry.length), 0);
    const std::int64_t position = m_lBase + 32 + entry.offset;
    if (position < 0 || !file.Seek(position)) return {};
    file.Read(field.data(), entry.length);
    return ReadFixedString(field, 0, entry.length);
}

}  // namespace vantrel
