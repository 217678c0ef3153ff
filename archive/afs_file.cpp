#include "archive/afs_file.h"

#include <algorithm>
#include <cstring>

#include "platform/ansi_text.h"
#include "platform/file_copy.h"
#include "platform/replacing_file.h"
#include "platform/text_case.h"

namespace vantrel {

bool HasAfsSignatureAt(BinaryFile& file, std::int64_t lOffset) {
    std::uint8_t sig[sizeof kAfsSignature];
    return lOffset >= 0 && file.ReadAt(lOffset, sig, sizeof sig) && std::memcmp(sig, kAfsSignature, sizeof sig) == 0;
}

bool IsAfsName(const std::string& name) { return EndsWithNoCase(name, ".AFS"); }

void clsAfsFile::Reset() {
    m_nCount = 0;
    m_table.clear();
    m_nameBlock.clear();
    m_lNameBlockOffset = 0;
    m_lNameBlockSize = 0;
    m_newSpaces.clear();
    m_loadedTable.clear();
}

Outcome clsAfsFile::OpenArchiveFile(BinaryFile& file, bool bForWriting) const {
    if (!file.Open(m_sFile, bForWriting ? BinaryFile::Mode::Write : BinaryFile::Mode::Read))
        return Outcome::Failure("cannot open " + m_sFile + (bForWriting ? " for writing: " : ": ") + LastFileError());
    file.LimitTo(m_lFileEnd);
    return Outcome::Success();
}

namespace {
// Held per sub-file besides its name entry: its two table words, their copy as loaded and its
// new reserved space.
constexpr std::int64_t kHeldPerEntry = 8 + 8 + 8;
}  // namespace

std::int64_t clsAfsFile::HeldBytes() const {
    return kHeldPerEntry * m_nCount + static_cast<std::int64_t>(m_nameBlock.size());
}

Outcome clsAfsFile::LoadAFSInfo(const std::string& sFile, std::int64_t lFileOffset, std::int64_t lMaxHeldBytes,
                                std::int64_t lFileEnd) {
    BinaryFile file;
    if (lFileOffset >= 0 && file.Open(sFile, BinaryFile::Mode::Read)) file.LimitTo(lFileEnd);
    const std::string why = lFileOffset >= 0 && !file.IsOpen() ? LastFileError() : std::string();
    Outcome loaded = LoadAFSInfo(file, file.Length(), sFile, lFileOffset, lMaxHeldBytes, lFileEnd);
    if (!why.empty()) return Outcome::Failure("cannot open " + sFile + ": " + why);
    return loaded;
}

Outcome clsAfsFile::LoadAFSInfo(BinaryFile& file, std::int64_t length, const std::string& sFile, std::int64_t lFileOffset,
                                std::int64_t lMaxHeldBytes, std::int64_t lFileEnd) {
    // A failed load must never leave the object describing an earlier archive under the new
    // path: callers would import into the wrong place.
    Reset();
    m_sFile = sFile;
    m_lFileOffset = lFileOffset;
    m_lFileEnd = lFileEnd;
    const auto fail = [&](const std::string& why) {
        return Outcome::Failure("no archive at byte " + std::to_string(lFileOffset) + " of " + sFile + ": " + why);
    };
    if (lFileOffset < 0) return fail("the offset is negative");
    if (!file.IsOpen()) return fail("the file is not open");
    const std::int64_t base = lFileOffset;

    // The signature and the count in one read.
    std::uint8_t head[8];
    if (!file.ReadAt(base, head, sizeof head) || std::memcmp(head, kAfsSignature, sizeof kAfsSignature) != 0)
        return fail("it does not begin with an AFS archive's signature and a count");
    const std::int32_t count = ReadInt32LE(head, 4);
    if (count <= 0) return Outcome::Success();  // an archive without sub-files

    // The table and the two name-block words must lie inside the file; a damaged count can
    // therefore never make us allocate more than the file holds.
    const std::int64_t tableBytes = 8 * static_cast<std::int64_t>(count) + 8;
    if (!RangeFits(static_cast<std::uint64_t>(length), base + 8, tableBytes))
        return fail("its table of sub-files runs past the end of the file");
    const auto tooLarge = [&] { return fail("its table and names would take more memory than allowed"); };
    if (kHeldPerEntry * count > lMaxHeldBytes) return tooLarge();
    Bytes table(static_cast<std::size_t>(tableBytes));
    if (!file.ReadAt(base + 8, table.data(), tableBytes)) return fail("its table of sub-files cannot be read");

    m_table.resize(2 * static_cast<std::size_t>(count));
    for (std::size_t w = 0; w < m_table.size(); ++w) m_table[w] = ReadUInt32LE(table, static_cast<std::int64_t>(4 * w));
    m_lNameBlockOffset = ReadUInt32LE(table, 8 * static_cast<std::int64_t>(count));
    m_lNameBlockSize = ReadUInt32LE(table, 8 * static_cast<std::int64_t>(count) + 4);
    m_loadedTable = m_table;

    // The single empty sub-file keeps its name entry at the archive's own start.
    const bool singleEmpty = count == 1 && m_table[1] == 0;
    const std::int64_t namePlace = singleEmpty ? base : base + m_lNameBlockOffset;
    // Clipped to the file: entries past its end are missing and read as empty names.
    const std::int64_t available = namePlace < length ? length - namePlace : 0;
    const std::int64_t nameBytes = std::min<std::int64_t>(m_lNameBlockSize, available);
    if (kHeldPerEntry * count + nameBytes > lMaxHeldBytes) {
        Reset();
        return tooLarge();
    }
    m_nameBlock.resize(static_cast<std::size_t>(nameBytes));
    if (nameBytes > 0) {
        file.Seek(namePlace);
        m_nameBlock.resize(static_cast<std::size_t>(file.Read(m_nameBlock.data(), nameBytes)));
    }

    m_nCount = count;
    m_newSpaces.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) m_newSpaces[static_cast<std::size_t>(i)] = GetFileSpace(i);
    return Outcome::Success();
}

std::optional<ByteView> clsAfsFile::NameEntry(std::int32_t nIndex) const {
    if (!InRange(nIndex)) return std::nullopt;
    const std::int64_t at = kAfsNameEntrySize * nIndex;
    if (!RangeFits(m_nameBlock.size(), at, kAfsNameEntrySize)) return std::nullopt;
    return ByteView(m_nameBlock).subspan(static_cast<std::size_t>(at), kAfsNameEntrySize);
}

void clsAfsFile::GetAFSFileList(const std::function<void(std::int32_t, const std::string&)>& addNode) const {
    for (std::int32_t i = 0; i < m_nCount; ++i) {
        const auto entry = NameEntry(i);
        if (!entry) continue;
        // From the end of the name field, skip NULs down to byte 3; the four bytes ending at
        // the first other byte must read ".AFS".
        const std::string_view field(reinterpret_cast<const char*>(entry->data()), kAfsNameLength);
        for (std::size_t end = kAfsNameLength; end >= 4; --end) {
            if (field[end - 1] == '\0') continue;
            if (EqualsNoCase(field.substr(end - 4, 4), ".AFS")) addNode(i, GetFileName(i));
            break;
        }
    }
}

std::string clsAfsFile::GetFileName(std::int32_t nIndex) const {
    const auto entry = NameEntry(nIndex);
    return entry ? ReadFixedString(*entry, 0, kAfsNameLength) : std::string();
}

std::int64_t clsAfsFile::GetFileStartOffset(std::int32_t nIndex) const {
    if (!InRange(nIndex)) return 0;
    return m_lFileOffset + m_table[2 * static_cast<std::size_t>(nIndex)];
}

std::uint32_t clsAfsFile::GetActualFileSize(std::int32_t nIndex) const {
    return InRange(nIndex) ? m_table[2 * static_cast<std::size_t>(nIndex) + 1] : 0;
}

std::int64_t clsAfsFile::GetFileSpace(std::int32_t nIndex) const {
    if (!InRange(nIndex)) return 0;
    const std::int64_t start = m_table[2 * static_cast<std::size_t>(nIndex)];
    const std::int64_t next = nIndex + 1 < m_nCount ? static_cast<std::int64_t>(m_table[2 * static_cast<std::size_t>(nIndex) + 2])
                                                    : static_cast<std::int64_t>(m_lNameBlockOffset);
    // A damaged table may put the next start before this one; no space is then reserved.
    return std::max<std::int64_t>(0, next - start);
}

std::optional<DateTimeParts> clsAfsFile::GetFileDate(std::int32_t nIndex) const {
    const auto entry = NameEntry(nIndex);
    if (!entry) return std::nullopt;
    return NormalizeDateTime(ReadInt16LE(*entry, 32), ReadInt16LE(*entry, 34), ReadInt16LE(*entry, 36),
                             ReadInt16LE(*entry, 38), ReadInt16LE(*entry, 40), ReadInt16LE(*entry, 42));
}

std::string clsAfsFile::GetFileDateTime(std::int32_t nIndex) const {
    const auto parts = GetFileDate(nIndex);
    return parts ? FormatDateTimeIso(*parts) : std::string();
}

Outcome clsAfsFile::ExtractSingleFile(std::int32_t nIndex, const std::string& sOutFile) const {
    BinaryFile in;
    if (Outcome opened = OpenArchiveFile(in, false); !opened) return opened;
    return ExtractSingleFile(in, nIndex, sOutFile);
}

Outcome clsAfsFile::ExtractSingleFile(BinaryFile& source, std::int32_t nIndex, const std::string& sOutFile,
                                      ReplacingFile::Folder folder, const OpenFolder* in) const {
    // Written beside the output and renamed over it when complete, so a failed extraction
    // leaves an existing file of that name as it was.
    ReplacingFile out(sOutFile, folder, in);
    if (!out.IsOpen()) return Outcome::Failure("cannot create " + sOutFile + ": " + LastFileError());
    const std::int64_t n = GetActualFileSize(nIndex);
    // A sub-file that runs past the end of the archive file cannot be copied whole; that is a
    // failure, not a success with a shorter file.
    if (n > 0 && CopyFileData(source, GetFileStartOffset(nIndex), out.File(), n) != n)
        return Outcome::Failure("cannot copy sub-file " + std::to_string(nIndex) + " whole into " + sOutFile);
    if (!out.Commit(ReplacingFile::Sync::NoFlush)) return Outcome::Failure("cannot write " + sOutFile + ": " + LastFileError());
    return Outcome::Success();
}

void clsAfsFile::SetNewFileSpace(std::int32_t nIndex, std::int64_t lValue) {
    if (InRange(nIndex)) m_newSpaces[static_cast<std::size_t>(nIndex)] = std::max<std::int64_t>(0, lValue);
}

std::int64_t clsAfsFile::GetNewFileSpace(std::int32_t nIndex) const {
    return InRange(nIndex) ? m_newSpaces[static_cast<std::size_t>(nIndex)] : 0;
}

}  // namespace vantrel
