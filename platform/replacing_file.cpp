#include "platform/replacing_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target)) {
    struct stat st {};
    const bool exists = ::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = m_target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // Kept open: opening the name again could follow a link planted there meanwhile.
        m_tempPath = candidate;
        m_file.Adopt(fd);
        // Only once open: a read-only target's bits would otherwise forbid writing the file.
        if (exists) ::fchmod(m_file.Descriptor(), st.st_mode & 07777);
        return;
    }
    m_done = true;
}

ReplacingFile::~ReplacingFile() {
    if (!m_done) Discard();
}

bool ReplacingFile::Commit(Sync sync) {
    if (m_done || !m_file.IsOpen()) return false;
    const bool flushed = sync == Sync::NoFlush || m_file.Flush();
    m_file.Close();
    if (!flushed || !RenameFile(m_tempPath, m_target)) {
        Discard();
        return false;
    }
    m_done = true;
    return true;
}

void ReplacingFile::Discard() {
    m_file.Close();
    if (!m_tempPath.empty()) DeleteFileAt(m_tempPath);
    m_done = true;
}

}  // namespace vantrel
