// One AFS archive lying at a byte offset inside a file (0 for an archive file of its own, a
// sub-file's start for a nested archive).
//
// Layout, all integers little-endian, offsets relative to the archive's own start ("base"):
//   0            "AFS\0"
//   4            count (signed 32-bit)
//   8 + 8i       start of sub-file i        12 + 8i   stored size of sub-file i
//   8 + 8count   name block offset          12 + 8count  name block size
// The name block holds one 48-byte entry per sub-file: 32 bytes of name (ANSI, NUL-padded; a
// 32-character name has no NUL), six signed 16-bit date fields (year, month, day, hour, minute,
// second) and a copy of header word k (entry k holds the word at offset 4 + 4k).
// The single empty sub-file (count 1, size 0) keeps its one name entry in the archive's own
// first 48 bytes, so its name reads "AFS".
// The reserved space of a sub-file is the distance to the next sub-file's start, for the last
// one to the name block.
//
// The object never keeps its file open between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "archive/afs_date.h"
#include "archive/afs_layout.h"
#include "platform/binary_file.h"
#include "platform/outcome.h"
#include "platform/replacing_file.h"
#include "platform/bytes.h"

namespace vantrel {

class ChangeGroup;


// The four bytes every archive begins with: "AFS" and a NUL.
inline constexpr std::uint8_t kAfsSignature[4] = {'A', 'F', 'S', 0};
inline constexpr std::int64_t kAfsNameEntrySize = 48;
inline constexpr std::int64_t kAfsNameLength = 32;

// True when the four bytes at `lOffset` of the file are the archive signature.
bool HasAfsSignatureAt(BinaryFile& file, std::int64_t lOffset);

// True when a sub-file's name marks a nested archive: it ends in ".AFS", ignoring case.
bool IsAfsName(const std::string& name);

class clsAfsFile {
public:
    clsAfsFile() = default;

    std::int32_t m_nCount = 0;
    std::int32_t m_nNewFileOffset = 0;

    // Reads the header table and the name block of the archive at `lFileOffset` in `sFile`.
    // On failure the object describes no archive (count 0) under the new path and base. An
    // archive whose table and name block would take more than `lMaxHeldBytes` (as HeldBytes
    // counts them) is refused before anything is allocated. `lFileEnd` is where the file the
    // archive lies in ends: the end of its extent for an archive inside a disc image. Every
    // read and write of the archive then stops there, as it stops at the end of a file of its
    // own, so a damaged table never reaches the image's next file. The reason of a failure
    // says what of the archive could not be read ("the file does not begin with an AFS
    // archive's signature and a count").
    Outcome LoadAFSInfo(const std::string& sFile, std::int64_t lFileOffset,
                        std::int64_t lMaxHeldBytes = std::numeric_limits<std::int64_t>::max(),
                        std::int64_t lFileEnd = std::numeric_limits<std::int64_t>::max());
    // The same, read through `source`: `sFile` already open for reading with its limit set to
    // `lFileEnd`, and `lSourceLength` its Length(). Loading a whole nest this way opens the file
    // once instead of once per archive.
    Outcome LoadAFSInfo(BinaryFile& source, std::int64_t lSourceLength, const std::string& sFile, std::int64_t lFileOffset,
                        std::int64_t lMaxHeldBytes, std::int64_t lFileEnd);
    // Bytes the loaded archive holds in memory for its sub-files: table, sizes as loaded, new
    // reserved spaces and name block.
    std::int64_t HeldBytes() const;

    // Adds, through `addNode`, one (sub-file index, name) per sub-file whose 32-byte name field
    // ends in ".AFS" (ignoring case) after its trailing NULs: the nested archives.
    void GetAFSFileList(const std::function<void(std::int32_t nIndex, const std::string& sName)>& addNode) const;

    std::string GetFileName(std::int32_t nIndex) const;
    std::int64_t GetFileStartOffset(std::int32_t nIndex) const;  // absolute
    std::uint32_t GetActualFileSize(std::int32_t nIndex) const;
    std::int64_t GetFileSpace(std::int32_t nIndex) const;
    // The entry's date after carry-over; nothing when none is stored or it is senseless.
    std::optional<DateTimeParts> GetFileDate(std::int32_t nIndex) const;
    // "YYYY-MM-DD HH:MM:SS", empty when out of range or no date (windows format GetFileDate
    // in the user's own formats instead).
    std::string GetFileDateTime(std::int32_t nIndex) const;
    // Writes sub-file nIndex to sOutFile; the reason of a failure names the file not written.
    Outcome ExtractSingleFile(std::int32_t nIndex, const std::string& sOutFile) const;
    // The same from the archive's file already open as `source` (one open for many sub-files);
    // `folder` tells what the caller knows of the output's folder (ReplacingFile::Folder), `in`
    // is that folder already open when the caller has it (a batch).
    Outcome ExtractSingleFile(BinaryFile& source, std::int32_t nIndex, const std::string& sOutFile,
                           ReplacingFile::Folder folder = ReplacingFile::Folder::Unknown, const OpenFolder* in = nullptr) const;
    // Opens the archive's file for reading (bounded by the end given at load), for the
    // overload above.
    Outcome OpenForReading(BinaryFile& source) const { return OpenArchiveFile(source, false); }

    void SetNewFileSpace(std::int32_t nIndex, std::int64_t lValue);
    std::int64_t GetNewFileSpace(std::int32_t nIndex) const;

    // --- writer side (archive/afs_writer.cpp) ---
    // Writes `sInFile` into the slot of sub-file nIndex: data and padding of the whole slot,
    // the size field and the name block with its new copy word (where it lies inside
    // [lLimitFrom, lLimitTo) of the file, as for RebuildNameBlock), as one change through the
    // rollback journal: it completes or leaves the archive byte for byte as it was, whether a
    // write fails (a full disk) or the process is killed. The archive is made writable only
    // once the import goes ahead, and made read-only again when it fails. `notEnoughRoom` is
    // called (once) when the file is larger than the slot's reserved space; nothing is changed
    // then. The reason of a failure is the sentence to show: "Cannot open <sInFile>." when the
    // file cannot be read or does not fit, else what could not be written and why. With a
    // group, the import is the group's next step (platform/in_place_writes.h).
    Outcome ImportSingleFile(std::int32_t nIndex, const std::string& sInFile, const std::function<void()>& notEnoughRoom = {},
                             std::int64_t lLimitFrom = 0, std::int64_t lLimitTo = std::numeric_limits<std::int64_t>::max(),
                             ChangeGroup* pGroup = nullptr);
    // Rewrites the name block in place with the header copy words of the current table, through
    // the rollback journal (only bytes that change are written). It is written only inside
    // [lLimitFrom, lLimitTo) of the file (for a nested archive: the slot its parents reserve for
    // it); a failure when the block lies outside or cannot be written.
    Outcome RebuildNameBlock(std::int64_t lLimitFrom = 0, std::int64_t lLimitTo = std::numeric_limits<std::int64_t>::max(),
                             ChangeGroup* pGroup = nullptr);
    // Called after every piece written with its length; returning false stops the rebuild,
    // which then fails.
    using WriteProgress = std::function<bool(std::int64_t bytesWritten)>;
    // Called for each sub-file whose name ends in ".AFS" with the absolute offset of its new
    // slot, the output positioned there; it may write the nested archive into the slot at
    // once. False fails the rebuild. Without it such slots are skipped and left to the caller.
    using GapFiller = std::function<bool(std::int32_t nIndex, std::int64_t lSlotOffset)>;
    Outcome RebuildAFS(BinaryFile& hOutFile, std::int64_t lFileOffset, const WriteProgress& onWritten = {},
                    const GapFiller& fillGap = {});
    // The layout RebuildAFS writes: the new reserved spaces and, for each, the stored size of
    // the slot (the sub-file cut to its space, by the stored-size rule). No name block.
    AfsLayout RebuiltLayout() const;
    // The copy word RebuildAFS gives name entry k: from the table as loaded (AfsCopyWord).
    std::uint32_t RebuiltCopyWord(std::int64_t k) const;
    // Length of the archive as RebuildAFS writes it with the current new reserved spaces:
    // header, every new reserved space and the name block padded to 2048 (2048 in all for
    // the single empty slot).
    std::int64_t RebuiltLength() const;

    // Accessors for the windows and the regeneration.
    const std::string& Path() const { return m_sFile; }
    std::int64_t BaseOffset() const { return m_lFileOffset; }
    std::int64_t FileEnd() const { return m_lFileEnd; }
    std::uint32_t NameBlockOffset() const { return m_lNameBlockOffset; }
    bool InRange(std::int32_t nIndex) const { return m_nCount > 0 && nIndex >= 0 && nIndex < m_nCount; }
    // The 48 bytes of name entry nIndex, or nothing when the name block does not hold it.
    std::optional<ByteView> NameEntry(std::int32_t nIndex) const;

private:
    Outcome OpenArchiveFile(BinaryFile& file, bool bForWriting) const;
    // True when the new slot of sub-file nIndex holds exactly the source's bytes from the
    // sub-file's start: they lie inside the source and what follows the data kept is zero.
    bool SlotCopiesAsIs(BinaryFile& source, std::int64_t sourceLength, std::int32_t nIndex) const;
    // End (exclusive) of the run of sub-files from nFrom on that are not nested archives, lie
    // one after another in the source as in the new layout and copy as they are.
    std::int32_t CopiedRunEnd(BinaryFile& source, std::int64_t sourceLength, const std::vector<char>& nested,
                              std::int32_t nFrom) const;
    void Reset();
    // Sets the last word of every name entry held from the count and `table` (entry k gets
    // the header word at offset 4 + 4k).
    void SetHeaderCopyWords(const std::vector<std::uint32_t>& table);
    // Where the name block held is written in a file of `lFileLength` bytes, kept inside the
    // limits: `bytes` empty when nothing is to be written; false when it lies outside.
    bool NameBlockPlace(std::int64_t lFileLength, std::int64_t lLimitFrom, std::int64_t lLimitTo, std::int64_t& lAt,
                        ByteView& bytes) const;

    std::string m_sFile;
    // 64-bit: an archive inside a disc image may lie past 2 GiB; the format's own fields stay
    // 32-bit and relative to it.
    std::int64_t m_lFileOffset = 0;
    std::int64_t m_lFileEnd = std::numeric_limits<std::int64_t>::max();
    std::vector<std::uint32_t> m_table;   // 2·count words as stored
    Bytes m_nameBlock;                    // as stored (clipped to the file)
    std::uint32_t m_lNameBlockOffset = 0;  // relative
    std::uint32_t m_lNameBlockSize = 0;    // as stored in the header
    std::vector<std::int64_t> m_newSpaces;
    std::vector<std::uint32_t> m_loadedTable;  // the table before any import changed it
};

}  // namespace vantrel
