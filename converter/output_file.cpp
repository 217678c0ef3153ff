/*
 * Collects bytes in a memory buffer, writes them to a side file and renames that over the
 * destination on commit. The order is Open, then Write and WriteAt, then Commit; a new Open or
 * destruction without a commit discards the side file. The first failure sticks: later writes
 * return false and Commit removes the side file, so a caller may skip the single results and test
 * Commit alone.
 */
#include "converter/output_file.h"

#include "platform/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelant {

namespace {

constexpr std::size_t kBufferSize = 32768;

// Reads errno, so it has to run before another system call can change it.
std::string SystemError() { return std::strerror(errno); }

}  // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const std::string& path) {
    Discard();
    m_path = path;
    m_error.clear();
    m_failed = false;
    m_size = 0;
    // The toolkit's side file: a name that fits whenever the destination's does, created
    // exclusively and locked while written, so a converter killed part-way leaves nothing that
    // the next conversion to the same destination does not remove.
    m_fd = vantrel::CreateSideFile(path, m_tempPath);
    if (m_fd < 0) {
        m_error = "cannot create '" + path + "': " + SystemError();
        m_tempPath.clear();
        m_failed = true;
        return false;
    }
    m_buffer.reserve(kBufferSize);
    return true;
}

bool OutputFile::Fail(const std::string& what) {
    if (!m_failed) m_error = what + " '" + m_path + "': " + SystemError();
    m_failed = true;
    return false;
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped and retries
// after a signal.
bool OutputFile::FlushBuffer() {
    const std::uint8_t* p = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("cannot write");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    m_buffer.clear();
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (m_failed || m_fd < 0) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // Takes no more than the room left in the buffer. With an empty buffer, 40000 bytes become
        // one flush of 32768 and 7232 bytes kept; m_size counts both.
        const std::size_t take = std::min(size, kBufferSize - m_buffer.size());
        m_buffer.insert(m_buffer.end(), p, p + take);
        p += take;
        size -= take;
        m_size += take;
        if (m_buffer.size() == kBufferSize && !FlushBuffer()) return false;
    }
    return true;
}

bool OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (m_failed || m_fd < 0) return false;
    // Written as a subtraction because offset + size could wrap; the first test keeps the
    // subtraction from going below zero.
    if (offset > m_size || size > m_size - offset) {
        errno = EINVAL;
        return Fail("cannot write outside what was written to");
    }
    // Bytes still in the buffer must reach the file first, or a later flush could overwrite the
    // patch. pwrite leaves the file position alone, so appending can continue.
    if (!FlushBuffer()) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("cannot write");
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool OutputFile::Commit() {
    if (m_fd < 0) return false;
    bool ok = !m_failed && FlushBuffer();
    // Synced before the rename, so that the destination's name does not come to stand for data
    // that never reached the disk.
    if (ok && ::fsync(m_fd) != 0) ok = Fail("cannot write");
    // Renamed before it is closed, so that its lock never lapses while it has its side name.
    if (ok && ::rename(m_tempPath.c_str(), m_path.c_str()) != 0) ok = Fail("cannot replace");
    if (::close(m_fd) != 0 && ok) ok = Fail("cannot write");
    m_fd = -1;
    if (!ok) {
        ::unlink(m_tempPath.c_str());
    }
    m_tempPath.clear();
    m_buffer.clear();
    return ok;
}

void OutputFile::Discard() {
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
}

// Compares device and inode numbers. A path that does not exist yet gives false, so a new
// destination counts as different.
bool IsSameExistingFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace mirelant
