#include "platform/binary_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vantrel {

BinaryFile::BinaryFile(BinaryFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool BinaryFile::Open(const std::string& path, Mode mode) {
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::Write: flags |= O_RDWR; break;
        case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    do {
        m_fd = ::open(path.c_str(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        Close();
        return false;
    }
    return true;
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
    return st.st_size;
}

std::int64_t BinaryFile::Read(void* data, std::int64_t count) {
    if (m_fd < 0 || count <= 0) return 0;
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
    const auto* p = static_cast<const char*>(data);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

bool BinaryFile::ReadAt(std::int64_t off, void* data, std::int64_t count) {
    return Seek(off) && Read(data, count) == count;
}

bool BinaryFile::WriteAt(std::int64_t off, const void* data, std::int64_t count) {
    return Seek(off) && Write(data, count) == count;
}

bool BinaryFile::Flush() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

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

void DeleteFileAt(const std::string& path) { ::unlink(path.c_str()); }

bool CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return errno == EEXIST && IsDirectory(path);
}

bool RenameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace vantrel
