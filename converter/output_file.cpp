#include "converter/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/replacing_file.h"

namespace mirelant {

namespace {

constexpr std::size_t kBufferSize = 32768;

// Why the last file call failed, in the system's words.
std::string SystemError() { return vantrel::LastFileError(); }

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
    const int fd = vantrel::CreateSideFile(path, m_tempPath);
    if (fd < 0) {
        m_error = "cannot create '" + path + "': " + SystemError();
        m_tempPath.clear();
        m_failed = true;
        return false;
    }
    m_file.Adopt(fd);
    m_buffer.reserve(kBufferSize);
    return true;
}

bool OutputFile::Fail(const std::string& what) {
    if (!m_failed) m_error = what + " '" + m_path + "': " + SystemError();
    m_failed = true;
    return false;
}

bool OutputFile::FlushBuffer() {
    const auto size = static_cast<std::int64_t>(m_buffer.size());
    if (m_file.Write(m_buffer.data(), size) != size) return Fail("cannot write");
    m_buffer.clear();
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (m_failed || !m_file.IsOpen()) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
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
    if (m_failed || !m_file.IsOpen()) return false;
    if (offset > m_size || size > m_size - offset) {
        vantrel::SetLastFileError(EINVAL);
        return Fail("cannot write outside what was written to");
    }
    if (!FlushBuffer()) return false;
    // Later writes go on at the end, where the buffer left off.
    const std::int64_t end = m_file.Position();
    if (!m_file.WriteAt(static_cast<std::int64_t>(offset), data, static_cast<std::int64_t>(size)) || !m_file.Seek(end))
        return Fail("cannot write");
    return true;
}

bool OutputFile::Commit() {
    if (!m_file.IsOpen()) return false;
    bool ok = !m_failed && FlushBuffer();
    if (ok && !m_file.Flush()) ok = Fail("cannot write");
    // Renamed before it is closed, so that its lock never lapses while it has its side name.
    if (ok && !vantrel::RenameFile(m_tempPath, m_path)) ok = Fail("cannot replace");
    m_file.Close();
    if (!ok) vantrel::DeleteFileAt(m_tempPath);
    m_tempPath.clear();
    m_buffer.clear();
    return ok;
}

void OutputFile::Discard() {
    if (!m_tempPath.empty()) {
        vantrel::DeleteFileAt(m_tempPath);
        m_tempPath.clear();
    }
    m_file.Close();
    m_buffer.clear();
}

bool IsSameExistingFile(const std::string& a, const std::string& b) { return vantrel::IsSameFile(a, b); }

}  // namespace mirelant
