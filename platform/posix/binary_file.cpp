// BinaryFile and the file helpers through POSIX calls.
#include "platform/binary_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/binary_file_detail.h"

namespace vantrel {

namespace {

// Opens `path` as a new file, removing what stands there first (a link is removed, not
// followed). A folder stays and makes the open fail.
int CreateNewFile(const std::string& path) {
    // Refused before anything is removed. The error goes into errno because the caller,
    // BinaryFile::Open, records errno as the last file error for each failed open.
    if (!CountDiskChange()) {
        errno = EIO;
        return -1;
    }
    // O_EXCL makes the creation fail on any existing name, a link included, so an old file is
    // never opened and truncated here; it has to be unlinked first.
    constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // Mostly nothing stands there yet: then the creation alone does.
    if (const int fd = ::open(path.c_str(), kFlags, 0666); fd >= 0 || errno != EEXIST) return fd;
    // Bounded, so a program that keeps recreating the name cannot hold this up for ever. After
    // eight rounds the result is −1 with errno still EEXIST from the last creation.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                errno = EISDIR;
                return -1;
            }
            // ENOENT means the entry went away after the look, which is what the removal wanted
            // anyway.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
        }
        const int fd = ::open(path.c_str(), kFlags, 0666);
        // Something appeared between the removal and the creation: remove it again.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace


// Asks the descriptor, not the name, so the answer stays with the open file even when its path has
// since been renamed or replaced.
bool IdentityOf(const BinaryFile& file, FileIdentity& id) {
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

// lstat gives a link's own identity, so a link put at the path does not compare equal to the file
// it points to.
bool IdentityAt(const std::string& path, FileIdentity& id) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

// Flushes the folder's entries: a created, renamed or removed name is only sure to survive a power
// cut once its folder is flushed, however well the file itself was. An empty folder, as FolderPart
// gives for a bare name, means the working folder.
bool SyncFolder(const std::string& folder) {
    if (!CountDiskChange()) return false;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastFileError(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) SetLastFileError(errno);
    ::close(fd);
    return ok;
}


bool BinaryFile::Open(const std::string& path, Mode mode) {
    Close();
    // The object may be used again for another file, and a limit left from the previous one would
    // shorten what Length reports.
    m_end = kNoLimit;
    if (mode == Mode::Create) {
        m_fd = CreateNewFile(path);
    } else if (mode == Mode::CreateOnly) {
        if (!CountDiskChange()) {
            SetLastFileError(EIO);
            return false;
        }
        // Unlike Create, an existing name is a failure (EEXIST) and stays untouched. Mode 0600
        // keeps the new file readable and writable by its owner alone.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else {
        // O_NOFOLLOW refuses a link only as the last part of the path; links among the folders
        // before it are still followed.
        const int flags = O_CLOEXEC | (mode == Mode::Read ? O_RDONLY : O_RDWR) | (mode == Mode::WriteNoLink ? O_NOFOLLOW : 0);
        do {
            m_fd = ::open(path.c_str(), flags);
        } while (m_fd < 0 && errno == EINTR);
    }
    if (m_fd < 0) {
        SetLastFileError(errno);
        return false;
    }
    // A file just created is no folder; one opened by name may be.
    struct stat st {};
    // The system opens a folder for reading without complaint, so it has to be turned away here,
    // before a caller meets the failure in its first read.
    if (mode != Mode::Create && mode != Mode::CreateOnly && (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        Close();
        SetLastFileError(EISDIR);
        return false;
    }
    return true;
}

void BinaryFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// An offset beyond the end is accepted, since lseek allows it; only a negative one or a closed
// file is refused.
bool BinaryFile::Seek(std::int64_t off) { return m_fd >= 0 && off >= 0 && ::lseek(m_fd, off, SEEK_SET) == off; }

std::int64_t BinaryFile::Position() const { return m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_CUR) : -1; }

// The file's size cut to the limit `m_end`: with 1000 bytes on disk and a limit of 400 this gives
// 400. −1 when the file is closed or cannot be looked at.
std::int64_t BinaryFile::Length() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return std::min<std::int64_t>(st.st_size, m_end);
}


namespace binary_file_detail {

// One read may return less than asked, so it repeats until `count` bytes are there, stopping early
// once `enough` have come. With count 65536 and enough 100, a first read of 4096 ends it. The end
// of the file and a read error both show as a short count.
std::int64_t ReadUpTo(int fd, char* p, std::int64_t count, std::int64_t enough) {
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
        if (done >= enough) break;
    }
    return done;
}

// Repeats after partial writes. A result below `count` means failure, with the reason recorded,
// and the bytes counted so far have already been written.
std::int64_t WriteUpTo(int fd, const char* p, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that moves nothing without an error has met a full disk all the same.
            SetLastFileError(n < 0 ? errno : ENOSPC);
            break;
        }
        done += n;
    }
    return done;
}

}  // namespace binary_file_detail

// fsync waits for the data and all of the file's metadata; FlushData leaves out metadata not
// needed to read the data back, such as the times, but a changed length is still flushed.
bool BinaryFile::Flush() {
    if (m_fd < 0 || !CountDiskChange()) return false;
    if (::fsync(m_fd) == 0) return true;
    SetLastFileError(errno);
    return false;
}

bool BinaryFile::FlushData() {
    if (m_fd < 0 || !CountDiskChange()) return false;
    if (::fdatasync(m_fd) == 0) return true;
    SetLastFileError(errno);
    return false;
}

// Works both ways: a greater length extends the file with zero bytes. The file position does not
// move, so after a cut it may lie beyond the new end.
bool BinaryFile::Truncate(std::int64_t length) {
    if (m_fd < 0 || length < 0 || !CountDiskChange()) return false;
    if (::ftruncate(m_fd, length) == 0) return true;
    SetLastFileError(errno);
    return false;
}

// stat follows links, so a link to a regular file counts as existing, while a dangling link or a
// folder does not.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// −1 keeps a missing file or a folder apart from an empty file, whose length is 0.
std::int64_t FileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

// The result is dropped: a file already gone or one that cannot be removed goes unreported. A link
// is removed itself, not its target.
void DeleteFileAt(const std::string& path) {
    if (CountDiskChange()) ::unlink(path.c_str());
}

// Makes one level only, so the parent must exist. A folder already there, even through a link,
// counts as success.
bool CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    if (errno == EEXIST && IsDirectory(path)) return true;
    // A file of that name: the folder cannot be made there.
    SetLastFileError(errno == EEXIST ? ENOTDIR : errno);
    return false;
}

// Replaces an existing file at `to` in one step, so that name never goes missing in between. Both
// paths must be on the same file system.
bool RenameFile(const std::string& from, const std::string& to) {
    if (!CountDiskChange()) {
        SetLastFileError(EIO);
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    SetLastFileError(errno);
    return false;
}

// Device and inode together name a file, so hard links, symbolic links and different spellings of
// one path all match. If either cannot be looked at, the answer is false.
bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Adds read and write for the owner and keeps the other permission bits: 0444 becomes 0644.
bool ClearFileAttributes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (!CountDiskChange()) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean the system lacks the operation. Others, EEXIST for a taken name
    // among them, are real refusals and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename: a new link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool LinkFile(const std::string& existing, const std::string& to) {
    if (!CountDiskChange()) {
        SetLastFileError(EIO);
        return false;
    }
    if (::link(existing.c_str(), to.c_str()) == 0) return true;
    SetLastFileError(errno);
    return false;
}

// `exists` is true for whatever has the name, a link or folder included, so a caller can tell
// "nothing there" from "something else there".
bool IsRegularFileNoLink(const std::string& path, bool& exists) {
    struct stat st {};
    exists = ::lstat(path.c_str(), &st) == 0;
    return exists && S_ISREG(st.st_mode);
}

bool IsWriteProtected(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// Saves the twelve permission bits without the file type, in the form RestoreFileProtection hands
// back to chmod.
bool ReadFileProtection(const std::string& path, std::uint32_t& saved) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    saved = st.st_mode & 07777;
    return true;
}

void RestoreFileProtection(const std::string& path, std::uint32_t saved) { ::chmod(path.c_str(), static_cast<mode_t>(saved)); }

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::FILE* OpenReadStream(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

// Meant for comparing as a whole, not for parsing: the nanoseconds are not padded, so 5 ns after
// second 100 reads "100.5". The change time is included because it moves even when a program sets
// the modification time back. Empty when the file cannot be looked at.
std::string FileChangeStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

}  // namespace vantrel
