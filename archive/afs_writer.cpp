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
#include "platform/file_helpers.h"

namespace vantrel {

namespace {

constexpr std::int64_t kBlock = 2048;

std::int64_t RoundUp2048(std::int64_t n) { return (n + kBlock - 1) / kBlock * kBlock; }

// The stored size of a slot of reserved space `space` holding `n` bytes.
std::uint32_t StoredSize(std::int64_t n, std::int64_t space) {
    return static_cast<std::uint32_t>(std::max<std::int64_t>(n, space - 2047));
}

// Writes `count` zero bytes at the current position in pieces, reporting each piece.
bool WriteZeroPieces(BinaryFile& out, std::int64_t count, const clsAfsFile::WriteProgress& onWritten) {
    static const std::vector<char> zeros(static_cast<std::size_t>(kCopyBufferSize), 0);
    while (count > 0) {
        const std::int64_t piece = std::min(count, kCopyBufferSize);
        if (out.Write(zeros.data(), piece) != piece) return false;
        if (onWritten && !onWritten(piece)) return false;
        count -= piece;
    }
    return true;
}

}  // namespace

std::int64_t clsAfsFile::RebuiltHeaderLength(std::int32_t nCount) {
    return RoundUp2048(16 + 8 * static_cast<std::int64_t>(std::max(nCount, 0)));
}

std::int64_t clsAfsFile::RebuiltLength() const {
    if (m_nCount <= 0 || (m_nCount == 1 && GetNewFileSpace(0) == 0)) return RebuiltHeaderLength(m_nCount);
    std::int64_t length = RebuiltHeaderLength(m_nCount);
    for (std::int32_t i = 0; i < m_nCount; ++i) length += GetNewFileSpace(i);
    return length + RoundUp2048(kAfsNameEntrySize * m_nCount);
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
        const std::uint32_t size = StoredSize(n, space);
        std::uint8_t field[4];
        WriteUInt32LE(field, 0, size);
        if (!archive.WriteAt(m_lFileOffset + 12 + 8 * static_cast<std::int64_t>(nIndex), field, 4))
            return false;
        m_table[2 * static_cast<std::size_t>(nIndex) + 1] = size;
    }
    if (!archive.Seek(start) || CopyBytes(in, archive, n) != n) return false;
    in.Close();
    return WriteZeros(archive, space - n);
}

void clsAfsFile::SetHeaderCopyWords(const std::vector<std::uint32_t>& table) {
    // Entry k keeps the header word at offset 4 + 4k: the count, then the table's words.
    const std::int64_t entries = std::min<std::int64_t>(m_nCount, static_cast<std::int64_t>(m_nameBlock.size()) / kAfsNameEntrySize);
    std::span<std::uint8_t> block(m_nameBlock);
    for (std::int64_t k = 0; k < entries; ++k) {
        const std::uint32_t word = k == 0 ? static_cast<std::uint32_t>(m_nCount)
                                   : static_cast<std::size_t>(k - 1) < table.size() ? table[static_cast<std::size_t>(k - 1)]
                                                                                    : 0;
        WriteUInt32LE(block, kAfsNameEntrySize * k + 44, word);
    }
}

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
    const std::int64_t headerLength = RebuiltHeaderLength(count);
    const bool singleEmpty = count == 1 && GetNewFileSpace(0) == 0;

    // Every offset of the new layout must fit its 32-bit field.
    std::int64_t nameOffset = headerLength;
    for (std::int32_t i = 0; i < count; ++i) nameOffset += GetNewFileSpace(i);
    if (nameOffset > std::numeric_limits<std::uint32_t>::max() || lFileOffset < 0) return false;

    Bytes header(static_cast<std::size_t>(headerLength), 0);
    std::memcpy(header.data(), kAfsSignature, sizeof kAfsSignature);
    WriteUInt32LE(header, 4, static_cast<std::uint32_t>(count));
    std::int64_t running = headerLength;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t space = GetNewFileSpace(i);
        const std::int64_t kept = std::min<std::int64_t>(GetActualFileSize(i), space);
        WriteUInt32LE(header, 8 + 8 * static_cast<std::int64_t>(i), static_cast<std::uint32_t>(running));
        WriteUInt32LE(header, 12 + 8 * static_cast<std::int64_t>(i), StoredSize(kept, space));
        running += space;
    }
    WriteUInt32LE(header, 8 + 8 * static_cast<std::int64_t>(count), static_cast<std::uint32_t>(nameOffset));
    WriteUInt32LE(header, 12 + 8 * static_cast<std::int64_t>(count), static_cast<std::uint32_t>(kAfsNameEntrySize * count));
    if (!hOutFile.Seek(lFileOffset) || hOutFile.Write(header.data(), headerLength) != headerLength) return false;
    if (onWritten && !onWritten(headerLength)) return false;

    std::int64_t slot = lFileOffset + headerLength;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t space = GetNewFileSpace(i);
        if (IsAfsName(GetFileName(i))) {
            // Left for the nested archive: filled now by `fillGap` when given (so that the
            // output grows strictly forwards), else afterwards by the caller.
            if (fillGap && !fillGap(i, slot)) return false;
        } else {
            const std::int64_t kept = std::min<std::int64_t>(GetActualFileSize(i), space);
            const std::int64_t copied = CopyFileData(source, GetFileStartOffset(i), hOutFile, kept, onWritten);
            if (copied < 0) return false;
            // Zero bytes up to the reserved space; also where a damaged table lets a sub-file
            // run past the end of the source, so that every later offset still holds.
            if (!WriteZeroPieces(hOutFile, space - copied, onWritten)) return false;
        }
        slot += space;
        if (!hOutFile.Seek(slot)) return false;
    }

    SetHeaderCopyWords(m_loadedTable);
    if (!singleEmpty) {
        const std::int64_t nameBytes = kAfsNameEntrySize * count;
        Bytes block(static_cast<std::size_t>(RoundUp2048(nameBytes)), 0);
        std::copy_n(m_nameBlock.begin(), std::min<std::size_t>(m_nameBlock.size(), static_cast<std::size_t>(nameBytes)), block.begin());
        const auto blockLength = static_cast<std::int64_t>(block.size());
        if (hOutFile.Write(block.data(), blockLength) != blockLength) return false;
        if (onWritten && !onWritten(blockLength)) return false;
    } else {
        std::uint8_t tail[16] = {};
        if (m_nameBlock.size() >= static_cast<std::size_t>(kAfsNameEntrySize)) std::memcpy(tail, m_nameBlock.data() + 32, 16);
        if (!hOutFile.WriteAt(lFileOffset + 32, tail, 16)) return false;
    }
    m_nNewFileOffset = static_cast<std::int32_t>(std::min<std::int64_t>(lFileOffset, std::numeric_limits<std::int32_t>::max()));
    return true;
}

}  // namespace vantrel
