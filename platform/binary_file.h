// File access by absolute offset: one small RAII class over POSIX calls.
//
// Formats open a file, position, read or write and close it within one operation; the
// destructor closes on every path out. Positions are 64-bit internally; the game's own fields
// stay 32-bit and are widened by the callers.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

class BinaryFile {
public:
    enum class Mode { Read, Write /* existing file, no truncation */, Create /* create or truncate */ };

    BinaryFile() = default;
    BinaryFile(const std::string& path, Mode mode) { Open(path, mode); }
    ~BinaryFile() { Close(); }
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;

    bool Open(const std::string& path, Mode mode);
    // Takes over a descriptor opened elsewhere (closed with this object).
    void Adopt(int fd) {
        Close();
        m_fd = fd;
    }
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    bool Seek(std::int64_t absoluteOffset);
    bool SeekRelative(std::int64_t delta);
    std::int64_t Position() const;
    std::int64_t Length() const;  // -1 when not open

    // Bytes actually moved (fewer at the end of the file or on an error).
    std::int64_t Read(void* data, std::int64_t count);
    std::int64_t Write(const void* data, std::int64_t count);

    // Positioned helpers: true only when exactly `count` bytes were moved.
    bool ReadAt(std::int64_t offset, void* data, std::int64_t count);
    bool WriteAt(std::int64_t offset, const void* data, std::int64_t count);

    bool Flush();  // fsync, for files that are renamed into place
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
std::int64_t FileLength(const std::string& path);  // -1 when it cannot be read
void DeleteFileAt(const std::string& path);         // failure is ignored
bool CreateFolder(const std::string& path);         // an existing folder is not an error
bool RenameFile(const std::string& from, const std::string& to);
// True when both paths name the same file on disk (same device and inode), whatever the
// spelling: relative paths, symbolic and hard links are all recognised.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace vantrel
