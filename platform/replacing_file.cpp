#include "platform/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_helpers.h"

namespace vantrel {

namespace {

// How many writers of one target may be at work at once.
constexpr int kSideFiles = 32;

// The file system's limit for one name in `folder`.
long NameLimit(const std::string& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

std::string SideName(const std::string& folder, const std::string& name, long limit, int n) {
    const std::string suffix = ".part-" + std::to_string(n);
    const auto keep = static_cast<std::size_t>(std::max<long>(limit - static_cast<long>(suffix.size()), 1));
    return folder + name.substr(0, keep) + suffix;
}

// Removes the side file at `path` when its writer is gone: a regular file of this user that
// nobody holds locked. A file in use, or anyone else's, stays. False when nothing is there.
bool RemoveIfAbandoned(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        // Still the file that was checked, not one put there meanwhile.
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
    return true;
}

// A file without a name is named through its descriptor's entry under /proc.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A new, locked file, unnamed where the file system allows (it then appears under `path`
// already locked), else created exclusively under `path` and locked at once.
int CreateLocked(const std::string& folder, const std::string& path) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX) == 0 &&
            ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        if (error == EEXIST) {
            errno = EEXIST;
            return -1;
        }
    }
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
}

// Removes the abandoned side files of `target` as CreateSideFile does: the run from 0 up to the
// first free number and the run after it.
void RemoveAbandonedSideFiles(const std::string& target) {
    const std::string folder = FolderPart(target);
    const std::string name = NamePart(target);
    const long limit = NameLimit(folder);
    int n = 0;
    while (n < kSideFiles && RemoveIfAbandoned(SideName(folder, name, limit, n))) ++n;
    for (++n; n < kSideFiles && RemoveIfAbandoned(SideName(folder, name, limit, n)); ++n) {}
}

bool CanNameDescriptors() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

}  // namespace

int CreateSideFile(const std::string& target, std::string& sidePath) {
    const std::string folder = FolderPart(target);
    const std::string name = NamePart(target);
    const long limit = NameLimit(folder);
    // Side files take the lowest free number, so those of earlier writers form a run from 0:
    // each is looked at (and removed when abandoned) up to the first free number, which is
    // then taken, and the run after it is looked at as well.
    for (int n = 0; n < kSideFiles; ++n) {
        const std::string candidate = SideName(folder, name, limit, n);
        RemoveIfAbandoned(candidate);
        const int fd = CreateLocked(folder, candidate);
        if (fd >= 0) {
            for (int later = n + 1; later < kSideFiles && RemoveIfAbandoned(SideName(folder, name, limit, later)); ++later) {}
            sidePath = candidate;
            return fd;
        }
        if (errno != EEXIST) break;
    }
    SetLastFileError(errno);
    return -1;
}

ReplacingFile::ReplacingFile(std::string target, Folder known) : m_target(std::move(target)) {
    struct stat st {};
    const bool fresh = known == Folder::Fresh;
    const bool exists = !fresh && ::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!exists && CanNameDescriptors()) {
        const std::string folder = FolderPart(m_target);
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_file.Adopt(fd);
            m_unnamed = true;
            // Nothing of this writer will ever lie beside the target, but what killed writers
            // left there goes now, as it does for every other write of the target.
            if (!fresh) RemoveAbandonedSideFiles(m_target);
            return;
        }
    }
    const int fd = CreateSideFile(m_target, m_tempPath);
    if (fd < 0) {
        m_done = true;
        return;
    }
    m_file.Adopt(fd);
    // Only once open: a read-only target's bits would otherwise forbid writing the file.
    if (exists) ::fchmod(fd, st.st_mode & 07777);
}

ReplacingFile::~ReplacingFile() {
    if (!m_done) Discard();
}

bool ReplacingFile::Commit(Sync sync) {
    if (m_done || !m_file.IsOpen()) return false;
    if (m_unnamed) return CommitUnnamed(sync);
    // Renamed while still open, so the lock never lapses while the file has its side name.
    if ((sync == Sync::Flush && !m_file.Flush()) || !RenameFile(m_tempPath, m_target)) {
        Discard();
        return false;
    }
    m_file.Close();
    m_done = true;
    return true;
}

bool ReplacingFile::CommitUnnamed(Sync sync) {
    if (sync == Sync::Flush && !m_file.Flush()) {
        Discard();
        return false;
    }
    if (::linkat(AT_FDCWD, DescriptorPath(m_file.Descriptor()).c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        m_file.Close();
        m_done = true;
        return true;
    }
    if (errno != EEXIST) {
        SetLastFileError(errno);
        Discard();
        return false;
    }
    BinaryFile side;
    const int fd = CreateSideFile(m_target, m_tempPath);
    if (fd < 0) {
        Discard();
        return false;
    }
    side.Adopt(fd);
    const std::int64_t length = m_file.Length();
    const bool copied = length >= 0 && CopyFileData(m_file, 0, side, length) == length;
    m_file = std::move(side);
    m_unnamed = false;
    if (!copied) {
        Discard();
        return false;
    }
    return Commit(sync);
}

void ReplacingFile::Discard() {
    if (!m_tempPath.empty()) DeleteFileAt(m_tempPath);
    m_file.Close();
    m_done = true;
}

}  // namespace vantrel
