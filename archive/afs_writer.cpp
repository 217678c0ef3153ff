// The writing side of clsAfsFile: importing a file into a sub-file's slot, rewriting the name
// block in place, and writing the archive afresh with new reserved spaces.
//
// The stored size of a slot: a sub-file of n bytes in a slot of reserved space s is recorded
// as the larger of n and s − 2047, with zero bytes from n up to s. Archives written here
// therefore may record sizes larger than the data put in.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "archive/afs_file.h"
#include "archive/afs_layout.h"
#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/in_place_writes.h"
#include "texts/system_texts.h"

namespace vantrel {

std::int64_t clsAfsFile::RebuiltLength() const {
    std::vector<std::int64_t> spaces;
    for (std::int32_t i = 0; i < m_nCount; ++i) spaces.push_back(GetNewFileSpace(i));
    return AfsLayoutLength(spaces);
}

namespace {

// Makes a file writable for as long as the object lives, then puts its protection back unless
// told to keep the file writable.
class WritableWhile {
public:
    explicit WritableWhile(std::string path) : m_path(std::move(path)) {
        m_changed = IsWriteProtected(m_path) && ReadFileProtection(m_path, m_saved) && ClearFileAttributes(m_path);
    }
    ~WritableWhile() {
        if (m_changed) RestoreFileProtection(m_path, m_saved);
    }
    WritableWhile(const WritableWhile&) = delete;
    WritableWhile& operator=(const WritableWhile&) = delete;
    void KeepWritable() { m_changed = false; }

private:
    std::string m_path;
    std::uint32_t m_saved = 0;
    bool m_changed = false;
};

}  // namespace

Outcome clsAfsFile::ImportSingleFile(std::int32_t nIndex, const std::string& sInFile, const std::function<void()>& notEnoughRoom,
                                     std::int64_t lLimitFrom, std::int64_t lLimitTo, ChangeGroup* pGroup) {
    const Outcome cannotOpen = Outcome::Failure(CannotOpenText(sInFile));
    if (!InRange(nIndex)) return cannotOpen;
    BinaryFile in(sInFile, BinaryFile::Mode::Read);
    if (!in.IsOpen()) return cannotOpen;
    const std::int64_t old = GetActualFileSize(nIndex);
    const std::int64_t space = GetFileSpace(nIndex);
    const std::int64_t n = in.Length();
    if (n < 0) return cannotOpen;
    if (n > space) {
        in.Close();
        if (notEnoughRoom) notEnoughRoom();
        return cannotOpen;
    }
    // The whole slot is overwritten, so it must lie inside the archive's file: a damaged table
    // must not make an import grow the file or write past what the archive holds.
    const std::int64_t start = GetFileStartOffset(nIndex);
    if (!RangeFits(static_cast<std::uint64_t>(std::max<std::int64_t>(FileLength(m_sFile), 0)), start, space))
        return Outcome::Failure("Sub-file " + std::to_string(nIndex) + " reaches past the end of " + m_sFile +
                                "; nothing was imported.");

    // Only now that the import goes ahead is the archive made writable; a failed import puts
    // its write protection back with everything else.
    WritableWhile writable(m_sFile);
    const auto cannotWrite = [&](const std::string& reason, const char* outcome) {
        return Outcome::Failure("Cannot write " + m_sFile + ": " + reason + outcome);
    };
    BinaryFile archive;
    if (!OpenArchiveFile(archive, true)) return cannotWrite(LastFileError(), "; nothing was imported.");
    // The slot's blocks are claimed before anything changes, so that a sparse archive on a full
    // disk fails here, untouched. (Where claiming is not supported the journal below still
    // covers a failure.)
    if (!ReserveRange(archive, start, space))
        return cannotWrite(std::strerror(ENOSPC), "; nothing was imported.");

    // One change: the data, zeros up to the end of the slot, the size field (only when the size
    // changes) and the name block with its new copy word; all of it or none of it lands.
    const std::int64_t fieldAt = m_lFileOffset + 12 + 8 * static_cast<std::int64_t>(nIndex);
    const std::uint32_t size = n != old ? AfsStoredSize(n, space) : static_cast<std::uint32_t>(old);
    std::uint8_t field[4];
    WriteUInt32LE(field, 0, size);
    const std::vector<std::uint32_t> tableBefore = m_table;
    m_table[2 * static_cast<std::size_t>(nIndex) + 1] = size;
    SetHeaderCopyWords(m_table);
    InPlaceChange change(pGroup);
    const std::size_t file = change.AddFile(archive, m_sFile);
    change.CopyFrom(file, start, in, 0, n);
    change.Zeros(file, start + n, space - n);
    if (size != old) change.Write(file, fieldAt, ByteView(field, 4));
    std::int64_t blockAt = 0;
    ByteView block;
    if (NameBlockPlace(archive.Length(), lLimitFrom, lLimitTo, blockAt, block) && !block.empty()) change.Write(file, blockAt, block);
    if (const Outcome done = change.Commit(); !done) {
        m_table = tableBefore;
        SetHeaderCopyWords(m_table);
        if (change.LeftAsBefore() && !change.Cause().empty()) return cannotWrite(change.Cause(), "; the sub-file was left as it was.");
        return cannotWrite(done.Reason(), "");
    }
    writable.KeepWritable();
    return Outcome::Success();
}

AfsLayout clsAfsFile::RebuiltLayout() const {
    AfsLayout layout;
    for (std::int32_t i = 0; i < std::max(m_nCount, 0); ++i) {
        const std::int64_t space = GetNewFileSpace(i);
        layout.spaces.push_back(space);
        layout.storedSizes.push_back(AfsStoredSize(std::min<std::int64_t>(GetActualFileSize(i), space), space));
    }
    return layout;
}

std::uint32_t clsAfsFile::RebuiltCopyWord(std::int64_t k) const { return AfsCopyWord(std::max(m_nCount, 0), m_loadedTable, k); }

void clsAfsFile::SetHeaderCopyWords(const std::vector<std::uint32_t>& table) { SetAfsCopyWords(m_nameBlock, m_nCount, table); }

bool clsAfsFile::NameBlockPlace(std::int64_t lFileLength, std::int64_t lLimitFrom, std::int64_t lLimitTo, std::int64_t& lAt,
                                ByteView& bytes) const {
    bytes = {};
    if (m_nCount <= 0) return true;
    // Writes go only where the file and the limits both allow.
    const std::int64_t from = std::max<std::int64_t>(lLimitFrom, 0);
    const std::int64_t to = std::min<std::int64_t>(lLimitTo, std::max<std::int64_t>(lFileLength, 0));
    const auto fits = [&](std::int64_t at, std::int64_t n) {
        return to > from && at >= from && RangeFits(static_cast<std::uint64_t>(to - from), at - from, n);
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
        lAt = base + 32;
        bytes = ByteView(m_nameBlock).subspan(32, 16);
        return true;
    }
    // The block held is clipped to the file, so it never reaches past the file's end.
    const std::int64_t n = std::min<std::int64_t>(kAfsNameEntrySize * m_nCount, static_cast<std::int64_t>(m_nameBlock.size()));
    lAt = base + static_cast<std::int64_t>(m_lNameBlockOffset);
    if (n <= 0) return true;
    if (!fits(lAt, n)) return false;
    bytes = ByteView(m_nameBlock).first(static_cast<std::size_t>(n));
    return true;
}

Outcome clsAfsFile::RebuildNameBlock(std::int64_t lLimitFrom, std::int64_t lLimitTo, ChangeGroup* pGroup) {
    BinaryFile file;
    if (Outcome opened = OpenArchiveFile(file, true); !opened) return opened;
    if (m_nCount <= 0) return Outcome::Success();
    SetHeaderCopyWords(m_table);
    std::int64_t at = 0;
    ByteView block;
    if (!NameBlockPlace(file.Length(), lLimitFrom, lLimitTo, at, block))
        return Outcome::Failure("the name block of the archive in " + m_sFile + " lies outside the space it may be written in");
    if (block.empty()) return Outcome::Success();
    InPlaceChange change(pGroup);
    change.Write(change.AddFile(file, m_sFile), at, block);
    return change.Commit();
}

bool clsAfsFile::SlotCopiesAsIs(BinaryFile& source, std::int64_t sourceLength, std::int32_t nIndex) const {
    // Largest gap after a sub-file's data that is read to see whether it already holds zeros.
    constexpr std::int64_t kCheckedTail = 64 * 1024;
    const std::int64_t space = GetNewFileSpace(nIndex);
    const std::int64_t start = GetFileStartOffset(nIndex);
    const std::int64_t kept = std::min<std::int64_t>(GetActualFileSize(nIndex), space);
    const std::int64_t tail = space - kept;
    if (space == 0 || tail > kCheckedTail || !RangeFits(static_cast<std::uint64_t>(std::max<std::int64_t>(sourceLength, 0)), start, space))
        return false;
    if (tail == 0) return true;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tail));
    if (!source.ReadAt(start + kept, bytes.data(), tail)) return false;
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::int32_t clsAfsFile::CopiedRunEnd(BinaryFile& source, std::int64_t sourceLength, const std::vector<char>& nested,
                                      std::int32_t nFrom) const {
    std::int32_t end = nFrom;
    std::int64_t next = GetFileStartOffset(nFrom);
    while (end < m_nCount && !nested[static_cast<std::size_t>(end)] && GetFileStartOffset(end) == next &&
           SlotCopiesAsIs(source, sourceLength, end)) {
        next += GetNewFileSpace(end);
        ++end;
    }
    return end;
}

Outcome clsAfsFile::RebuildAFS(BinaryFile& hOutFile, std::int64_t lFileOffset, const WriteProgress& onWritten,
                               const GapFiller& fillGap) {
    BinaryFile source;
    if (Outcome opened = OpenArchiveFile(source, false); !opened) return opened;
    const std::int32_t count = std::max(m_nCount, 0);
    AfsLayout layout = RebuiltLayout();
    SetHeaderCopyWords(m_loadedTable);
    layout.nameBlock = m_nameBlock;
    std::vector<char> nested(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) nested[static_cast<std::size_t>(i)] = IsAfsName(GetFileName(i));
    const std::int64_t sourceLength = source.Length();
    std::int32_t copiedUpTo = 0;  // sub-files before it went out with an earlier one's run
    const auto writeSlot = [&](std::int32_t i, std::int64_t slot) {
        // Left for the nested archive: filled now by `fillGap` when given (so that the output
        // grows strictly forwards), else afterwards by the caller.
        if (nested[static_cast<std::size_t>(i)]) return !fillGap || fillGap(i, slot);
        if (i < copiedUpTo) return true;
        if (const std::int32_t end = CopiedRunEnd(source, sourceLength, nested, i); end > i) {
            // Sub-files whose new slots hold exactly what the source holds from their start
            // (their data, then the zeros the source has already) go out in one copy.
            const std::int64_t from = GetFileStartOffset(i);
            const std::int64_t bytes = GetFileStartOffset(end - 1) + GetNewFileSpace(end - 1) - from;
            const std::int64_t copied = CopyFileData(source, from, hOutFile, bytes, onWritten);
            copiedUpTo = end;
            return copied >= 0 && WriteZeros(hOutFile, bytes - copied, onWritten);
        }
        const std::int64_t space = GetNewFileSpace(i);
        const std::int64_t kept = std::min<std::int64_t>(GetActualFileSize(i), space);
        const std::int64_t copied = CopyFileData(source, GetFileStartOffset(i), hOutFile, kept, onWritten);
        // Zero bytes up to the reserved space; also where a damaged table lets a sub-file run
        // past the end of the source, so that every later offset still holds.
        return copied >= 0 && WriteZeros(hOutFile, space - copied, onWritten);
    };
    if (Outcome written = WriteAfsLayout(hOutFile, lFileOffset, layout, writeSlot, onWritten); !written) return written;
    m_nNewFileOffset = static_cast<std::int32_t>(std::min<std::int64_t>(lFileOffset, std::numeric_limits<std::int32_t>::max()));
    return Outcome::Success();
}

}  // namespace vantrel
