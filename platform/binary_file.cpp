#include "platform/binary_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vantrel {

namespace {

thread_local int t_lastError = 0;

// Bytes the simulated disk still takes; negative when no full disk is simulated.
std::atomic<std::int64_t> g_simulatedRoom{-1};

// Writes still allowed before writing stops (StopWritingAfter); negative when never.
std::atomic<std::int64_t> g_writesLeft{-1};
std::atomic<bool> g_stopped{false};
std::atomic<bool> g_tearLast{false};
std::atomic<std::int64_t> g_writesMade{0};

// How many of `count` bytes the simulated disk takes now (all when none is simulated).
std::int64_t SimulatedRoom(std::int64_t count) {
    std::int64_t room = g_simulatedRoom.load();
    while (room >= 0) {
        const std::int64_t take = std::min(room, count);
        // The write that fills the disk ends the simulation.
        const std::int64_t next = take < count ? -1 : room - take;
        if (g_simulatedRoom.compare_exchange_weak(room, next)) return take;
    }
    return count;
}

// Opens `path` as a new file, removing what stands there first (a link is removed, not
// followed). A folder stays and makes the open fail.
int CreateNewFile(const std::string& path) {
    if (!CountDiskChange()) {
        errno = EIO;
        return -1;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                errno = EISDIR;
                return -1;
            }
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
        }
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Something appeared between the removal and the creation: remove it again.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::string LastFileError() { return t_lastError == 0 ? std::string() : std::string(std::strerror(t_lastError)); }

void SetLastFileError(int error) { t_lastError = error; }

void SimulateFullDiskAfter(std::int64_t bytes) { g_simulatedRoom.store(bytes < 0 ? -1 : bytes); }

void StopWritingAfter(std::int64_t writes, bool bTearLast) {
    g_tearLast.store(bTearLast);
    g_writesLeft.store(writes < 0 ? -1 : writes);
    g_stopped.store(writes == 0);
}

std::int64_t WritesMade() { return g_writesMade.load(); }

bool WritingStopped() { return g_stopped.load(); }

bool CountDiskChange(bool* pLast) {
    if (g_stopped.load()) return false;
    g_writesMade.fetch_add(1);
    if (std::int64_t left = g_writesLeft.load(); left > 0 && g_writesLeft.compare_exchange_strong(left, left - 1) && left == 1) {
        g_stopped.store(true);
        if (pLast != nullptr) *pLast = true;
    }
    return true;
}

bool IdentityOf(const BinaryFile& file, FileIdentity& id) {
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool SyncFolder(const std::string& folder) {
    if (!CountDiskChange()) return false;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        t_lastError = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) t_lastError = errno;
    ::close(fd);
    return ok;
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_end(std::exchange(other.m_end, kNoLimit)) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_end = std::exchange(other.m_end, kNoLimit);
    }
    return *this;
}

bool BinaryFile::Open(const std::string& path, Mode mode) {
    Close();
    m_end = kNoLimit;
    if (mode == Mode::Create) {
        m_fd = CreateNewFile(path);
    } else {
        const int flags = O_CLOEXEC | (mode == Mode::Read ? O_RDONLY : O_RDWR) | (mode == Mode::WriteNoLink ? O_NOFOLLOW : 0);
        do {
            m_fd = ::open(path.c_str(), flags);
        } while (m_fd < 0 && errno == EINTR);
    }
    if (m_fd < 0) {
        t_lastError = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        Close();
        t_lastError = EISDIR;
        return false;
    }
    return true;
}

void BinaryFile::Adopt(int fd) {
    Close();
    m_fd = fd;
    m_end = kNoLimit;
}

void BinaryFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool BinaryFile::Seek(std::int64_t off) { return m_fd >= 0 && off >= 0 && ::lseek(m_fd, off, SEEK_SET) == off; }

bool BinaryFile::SeekRelative(std::int64_t delta) {
    if (m_fd < 0) return false;
    const std::int64_t target = Position() + delta;
    return target >= 0 && ::lseek(m_fd, target, SEEK_SET) == target;
}

std::int64_t BinaryFile::Position() const { return m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_CUR) : -1; }

std::int64_t BinaryFile::Length() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return std::min<std::int64_t>(st.st_size, m_end);
}

std::int64_t BinaryFile::WithinLimit(std::int64_t count) const {
    if (m_end == kNoLimit) return count;
    const std::int64_t at = Position();
    return at < 0 || at >= m_end ? 0 : std::min(count, m_end - at);
}

std::int64_t BinaryFile::Read(void* data, std::int64_t count) {
    if (m_fd < 0 || count <= 0) return 0;
    count = WithinLimit(count);
    auto* p = static_cast<char*>(data);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t BinaryFile::Write(const void* data, std::int64_t count) {
    if (m_fd < 0 || count <= 0) return 0;
    bool last = false;
    if (!CountDiskChange(&last)) {
        t_lastError = EIO;
        return 0;
    }
    const auto* p = static_cast<const char*>(data);
    // Past the end of a bounded view lies another file: a write that would reach it is
    // refused whole.
    if (WithinLimit(count) < count) {
        t_lastError = EFBIG;
        return 0;
    }
    std::int64_t room = SimulatedRoom(count);
    // The last write before the process "dies"; torn, it moves half of its bytes.
    if (last && g_tearLast.load()) room = std::min(room, count / 2);
    std::int64_t done = 0;
    while (done < room) {
        const ssize_t n = ::write(m_fd, p + done, static_cast<size_t>(room - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that moves nothing without an error has met a full disk all the same.
            t_lastError = n < 0 ? errno : ENOSPC;
            return done;
        }
        done += n;
    }
    if (done < count) t_lastError = ENOSPC;
    return done;
}

bool BinaryFile::ReadAt(std::int64_t off, void* data, std::int64_t count) {
    return Seek(off) && Read(data, count) == count;
}

bool BinaryFile::WriteAt(std::int64_t off, const void* data, std::int64_t count) {
    return Seek(off) && Write(data, count) == count;
}

bool BinaryFile::Flush() {
    if (m_fd < 0 || !CountDiskChange()) return false;
    if (::fsync(m_fd) == 0) return true;
    t_lastError = errno;
    return false;
}

bool BinaryFile::Truncate(std::int64_t length) {
    if (m_fd < 0 || length < 0 || !CountDiskChange()) return false;
    if (::ftruncate(m_fd, length) == 0) return true;
    t_lastError = errno;
    return false;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

void DeleteFileAt(const std::string& path) {
    if (CountDiskChange()) ::unlink(path.c_str());
}

bool CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    if (errno == EEXIST && IsDirectory(path)) return true;
    // A file of that name: the folder cannot be made there.
    t_lastError = errno == EEXIST ? ENOTDIR : errno;
    return false;
}

bool RenameFile(const std::string& from, const std::string& to) {
    if (!CountDiskChange()) {
        t_lastError = EIO;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    t_lastError = errno;
    return false;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ClearFileAttributes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0;
}

std::string FileChangeStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

}  // namespace vantrel
