// File access by absolute offset: one small RAII class over the system's file calls.
//
// Formats open a file, position, read or write and close it within one operation; the
// destructor closes on every path out. Positions are 64-bit internally; the game's own fields
// stay 32-bit and are widened by the callers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vantrel {

class BinaryFile {
public:
    // Create makes a new file: whatever file or link stands at the path is removed first and
    // the new one is created exclusively, so a link planted there is never written through.
    // WriteNoLink is Write that refuses a link standing at the path: a file changed in place
    // after a check of its identity is never reached through a link put there since.
    // CreateOnly makes a new file that only this user may read, failing when any name (a link
    // included) stands at the path.
    enum class Mode { Read, Write /* existing file, no truncation */, Create /* a new, empty file */, WriteNoLink, CreateOnly };

    BinaryFile() = default;
    BinaryFile(const std::string& path, Mode mode) { Open(path, mode); }
    ~BinaryFile() { Close(); }
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;

    bool Open(const std::string& path, Mode mode);
    // Takes over an open descriptor (closed with the object).
    void Adopt(int fd);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    bool Seek(std::int64_t absoluteOffset);
    bool SeekRelative(std::int64_t delta);
    std::int64_t Position() const;
    std::int64_t Length() const;  // -1 when not open

    // Bytes actually moved (fewer at the end of the file or on an error).
    std::int64_t Read(void* data, std::int64_t count);
    std::int64_t Write(const void* data, std::int64_t count);
    // Read of up to `count` bytes that stops once `enough` have come: a file expected to hold
    // `enough` bytes, asked for one more to tell whether it has grown, is read in one call (a
    // read of a file that brings fewer bytes than asked has met its end).
    std::int64_t ReadEnough(void* data, std::int64_t enough, std::int64_t count);

    // Positioned helpers: true only when exactly `count` bytes were moved.
    bool ReadAt(std::int64_t offset, void* data, std::int64_t count);
    bool WriteAt(std::int64_t offset, const void* data, std::int64_t count);

    bool Flush();  // fsync, for files that are renamed into place
    // Flushes the file's bytes and what reading them back needs (its length), not its times:
    // fdatasync, for bytes written in place whose order against other steps matters.
    bool FlushData();
    // Cuts or extends the file to `length` bytes.
    bool Truncate(std::int64_t length);
    int Descriptor() const { return m_fd; }

    // Makes the open file a bounded view that ends at `end`: a file lying inside another one
    // (an archive inside a disc image) is read and written only up to the end of its extent,
    // as a file of its own is up to its length. Length() is then at most `end`, and reads,
    // writes and copies stop there. Open and Adopt lift the bound.
    void LimitTo(std::int64_t end) { m_end = end < 0 ? 0 : end; }
    // Where the view ends: the bound given, or kNoLimit when there is none.
    std::int64_t Limit() const { return m_end; }
    // The end of a file that is not bounded: it ends where it ends.
    static constexpr std::int64_t kNoLimit = INT64_MAX;

private:
    // Of `count` bytes at the current position, how many lie before the bound.
    std::int64_t WithinLimit(std::int64_t count) const;

    int m_fd = -1;
    std::int64_t m_end = kNoLimit;
};

// Why the last failed open, write, flush, rename or folder creation of this thread failed, in
// the system's words ("No space left on device"); empty when none has failed. Callers that
// report a failure add it as the reason.
std::string LastFileError();
// Records `error` (an errno value) as the reason of a failure found outside these helpers.
void SetLastFileError(int error);

// For tests: the next writes through BinaryFile stop short once `bytes` more bytes have been
// written (the write that crosses the mark writes only up to it and fails as a full disk
// does); the simulation then ends by itself. A negative count ends it at once.
void SimulateFullDiskAfter(std::int64_t bytes);

// For tests: the process "is killed" once `writes` more changes to the disk have been made
// (each write, file creation, truncation, flush, rename and removal through these helpers; the
// last, when a write and `bTearLast`, moves only half of its bytes): from then on every such
// change fails without doing anything, as if the process had died there (nothing is put back
// or cleaned up). 0 stops at once; a negative count ends it (writing works again). WritesMade
// counts the changes made so far, to find how many a change takes.
void StopWritingAfter(std::int64_t writes, bool bTearLast = false);
std::int64_t WritesMade();
bool WritingStopped();
// Every helper that changes the disk calls this first: false (make no change) once writing has
// stopped; otherwise the change is counted (`*pLast` set when it is the last one allowed).
bool CountDiskChange(bool* pLast = nullptr);

// Who a file is on disk: its device and inode, whatever path reaches it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of an open file; false when it cannot be read.
bool IdentityOf(const BinaryFile& file, FileIdentity& id);
// The identity of what `path` names, a link itself rather than what it points to; false when
// nothing is there. A file made earlier is still the one under its name only while they agree.
bool IdentityAt(const std::string& path, FileIdentity& id);
// Flushes a folder's entries (names created, renamed or removed) to the disk.
bool SyncFolder(const std::string& folder);

// Opens a C stream on `path` for reading bytes ("rb"), whatever characters the name holds;
// null when it cannot be opened.
std::FILE* OpenReadStream(const std::string& path);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
std::int64_t FileLength(const std::string& path);  // -1 when it cannot be read
void DeleteFileAt(const std::string& path);         // failure is ignored
// Makes the file writable by its owner (clears the read-only mark).
bool ClearFileAttributes(const std::string& path);
// Whether the file's owner may not write it (the read-only mark); false when it cannot be read.
bool IsWriteProtected(const std::string& path);
// The file's protection as the system keeps it (permission bits, or attributes), to be put
// back later exactly as it was; false when it cannot be read.
bool ReadFileProtection(const std::string& path, std::uint32_t& saved);
void RestoreFileProtection(const std::string& path, std::uint32_t saved);
// True when `path` is a symbolic link (or another kind of link the system follows).
bool IsSymbolicLink(const std::string& path);
// What changes whenever the file's contents may have: its device, inode, length and time of last
// change (to the nanosecond), as one text; empty when the file cannot be examined. Two equal
// stamps mean the file has not been written in between.
std::string FileChangeStamp(const std::string& path);
bool CreateFolder(const std::string& path);         // an existing folder is not an error
bool RenameFile(const std::string& from, const std::string& to);
// Renames `from` to `to` only when no name stands at `to`; never replaces anything.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Gives the file `existing` the further name `to` (a hard link), never replacing anything at `to`.
bool LinkFile(const std::string& existing, const std::string& to);
// True when `path` names a regular file itself, not through a link; `exists` tells whether
// anything at all stands there.
bool IsRegularFileNoLink(const std::string& path, bool& exists);
// True when both paths name the same file on disk (same device and inode), whatever the
// spelling: relative paths, symbolic and hard links are all recognised.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace vantrel
