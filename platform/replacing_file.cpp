#include "platform/replacing_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

std::string SideName(const std::string& target, int attempt) {
    return target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// An unnamed file is named through its descriptor's entry under /proc.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool CanNameDescriptors() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target)) {
    struct stat st {};
    const bool exists = ::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!exists && CanNameDescriptors()) {
        const int fd = ::open(FolderOf(m_target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_file.Adopt(fd);
            m_unnamed = true;
            return;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = SideName(m_target, attempt);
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

bool ReplacingFile::NameBesideTarget() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = SideName(m_target, attempt);
        if (::linkat(AT_FDCWD, DescriptorPath(m_file.Descriptor()).c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_tempPath = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

ReplacingFile::~ReplacingFile() {
    if (!m_done) Discard();
}

bool ReplacingFile::Commit(Sync sync) {
    if (m_done || !m_file.IsOpen()) return false;
    const bool flushed = sync == Sync::NoFlush || m_file.Flush();
    if (flushed && m_unnamed) {
        // The target's name, unless something took it meanwhile: then beside it and renamed
        // over it as a named file would be.
        if (::linkat(AT_FDCWD, DescriptorPath(m_file.Descriptor()).c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_file.Close();
            m_done = true;
            return true;
        }
        if (errno != EEXIST || !NameBesideTarget()) {
            Discard();
            return false;
        }
    }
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
