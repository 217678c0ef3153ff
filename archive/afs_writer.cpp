// The writing side of clsAfsFile: importing a file into a sub-file's slot, rewriting the name
// block in place, and writing the archive afresh with new reserved spaces.
//
// The stored size of a slot: a sub-file of n bytes in a slot of reserved space s is recorded
// as the larger of n and s − 2047, with zero bytes from n up to s. Archives written here
// therefore may record sizes larger than the data put in.
#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/afs_file.h"
#include "archive/afs_layout.h"
#include "platform/file_helpers.h"

namespace vantrel {

std::int64_t clsAfsFile::RebuiltHeaderLength(std::int32_t nCount) { return AfsHeaderLength(nCount); }

std::int64_t clsAfsFile::RebuiltLength() const {
    std::vector<std::int64_t> spaces;
    for (std::int32_t i = 0; i < m_nCount; ++i) spaces.push_back(GetNewFileSpace(i));
    return AfsLayoutLength(spaces);
}

bool clsAfsFile::ImportSingleFile(std::int32_t nIndex, const std::string& sInFile,
                                  const std::function<void()>& notEnoughRoom) {
    if (!InRange(nIndex)) return false;
    BinaryFile archive;
    if (!OpenArchiveFile(archive, true)) return false;
    BinaryFile in(sInFile, BinaryFile::Mode::Read);
    if (!in.IsOpen()) return false;
    const std::int64_t old = GetActualFileSize(nIndex);
    const std::int64_t space = GetFileSpace(nIndex);
    const std::int64_t n = in.Length();
    if (n < 0) return false;
    if (n > space) {
        in.Close();
        archive.Close();
        if (notEnoughRoom) notEnoughRoom();
        return false;
    }
    // The whole slot is overwritten, so it must lie inside the archive's file: a damaged table
    // must not make an import grow the file or write past what the archive holds.
    const std::int64_t start = GetFileStartOffset(nIndex);
    if (!RangeFits(static_cast<std::uint64_t>(std::max<std::int64_t>(archive.Length(), 0)), start, space)) return false;

    if (n != old) {
        const std::uint32_t size = AfsStoredSize(n, space);
        std::uint8_t field[4];
        WriteUInt32LE(field, 0, size);
        if (!archive.WriteAt(static_cast<std::int64_t>(m_lFileOffset) + 12 + 8 * static_cast<std::int64_t>(nIndex), field, 4))
            return false;
        m_table[2 * static_cast<std::size_t>(nIndex) + 1] = size;
    }
    if (!archive.Seek(start) || CopyBytes(in, archive, n) != n) return false;
    in.Close();
    return WriteZeros(archive, space - n);
}

void clsAfsFile::SetHeaderCopyWords(const std::vector<std::uint32_t>& table) { SetAfsCopyWords(m_nameBlock, m_nCount, table); }

bool clsAfsFile::RebuildNameBlock(std::int64_t lLimitFrom, std::int64_t lLimitTo) {
    BinaryFile file;
    if (!OpenArchiveFile(file, true)) return false;
    if (m_nCount <= 0) return true;
    SetHeaderCopyWords(m_table);
    // Writes go only where the file and the limits both allow.
    const std::int64_t from = std::max<std::int64_t>(lLimitFrom, 0);
    const std::int64_t to = std::min<std::int64_t>(lLimitTo, std::max<std::int64_t>(file.Length(), 0));
    const auto fits = [&](std::int64_t at, std::int64_t bytes) {
        return to > from && at >= from && RangeFits(static_cast<std::uint64_t>(to - from), at - from, bytes);
    };
    const std::int64_t base = m_lFileOffset;
    if (m_nCount == 1 && m_loadedTable.size() >= 2 && m_loadedTable[1] == 0) {
        // The single empty slot keeps its name entry at the archive's own start, where bytes
        // 0 to 31 are the header; its date and copy word (bytes 32 to 47) are header padding
        // only when the sub-file starts after them. The stored name block offset points past
        // the archive and is never written. The entry held was read from the archive's start
        // even when an import has filled the slot since: written at the name block offset it
        // would put header bytes over the name stored there.
        if (m_nameBlock.size() < static_cast<std::size_t>(kAfsNameEntrySize) || m_table[0] < kAfsNameEntrySize ||
            !fits(base + 32, 16))
            return true;
        return file.WriteAt(base + 32, m_nameBlock.data() + 32, 16);
    }
    // The block held is clipped to the file, so it never reaches past the file's end.
    const std::int64_t bytes = std::min<std::int64_t>(kAfsNameEntrySize * m_nCount, static_cast<std::int64_t>(m_nameBlock.size()));
    const std::int64_t at = base + static_cast<std::int64_t>(m_lNameBlockOffset);
    if (bytes <= 0) return true;
    if (!fits(at, bytes)) return false;
    return file.WriteAt(at, m_nameBlock.data(), bytes);
}

bool clsAfsFile::RebuildAFS(BinaryFile& hOutFile, std::int64_t lFileOffset, const WriteProgress& onWritten,
                            const GapFiller& fillGap) {
    BinaryFile source;
    if (!OpenArchiveFile(source, false)) return false;
    const std::int32_t count = std::max(m_nCount, 0);
    AfsLayout layout;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t space = GetNewFileSpace(i);
        layout.spaces.push_back(space);
        layout.storedSizes.push_back(AfsStoredSize(std::min<std::int64_t>(GetActualFileSize(i), space), space));
    }
    SetHeaderCopyWords(m_loadedTable);
    layout.nameBlock = m_nameBlock;
    const auto writeSlot = [&](std::int32_t i, std::int64_t slot) {
        // Left for the nested archive: filled now by `fillGap` when given (so that the output
        // grows strictly forwards), else afterwards by the caller.
        if (IsAfsName(GetFileName(i))) return !fillGap || fillGap(i, slot);
        const std::int64_t space = GetNewFileSpace(i);
        const std::int64_t kept = std::min<std::int64_t>(GetActualFileSize(i), space);
        const std::int64_t copied = CopyFileData(source, GetFileStartOffset(i), hOutFile, kept, onWritten);
        // Zero bytes up to the reserved space; also where a damaged table lets a sub-file run
        // past the end of the source, so that every later offset still holds.
        return copied >= 0 && WriteZeroPieces(hOutFile, space - copied, onWritten);
    };
    if (!WriteAfsLayout(hOutFile, lFileOffset, layout, writeSlot, onWritten)) return false;
    m_nNewFileOffset = static_cast<std::int32_t>(std::min<std::int64_t>(lFileOffset, std::numeric_limits<std::int32_t>::max()));
    return true;
}

}  // namespace vantrel
