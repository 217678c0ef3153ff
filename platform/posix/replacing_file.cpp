#include "platform/replacing_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_copy.h"
#include "platform/paths.h"
#include "platform/side_names.h"

namespace vantrel {

namespace {

using namespace side_names;

// The file system's limit for one name in `folder`.
long NameLimit(const std::string& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

// Removes everything inside the open folder `dir` without following any link.
void RemoveContents(int dir, int depth) {
    const int listing = ::dup(dir);
    if (listing < 0) return;
    DIR* d = ::fdopendir(listing);
    if (d == nullptr) {
        ::close(listing);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : names) {
        if (::unlinkat(dir, name.c_str(), 0) == 0 || errno != EISDIR) continue;
        // A folder (only those are refused as files): emptied first, never entered through a link.
        if (depth > 256) continue;
        const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        RemoveContents(sub, depth + 1);
        ::close(sub);
        ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    }
}

// Removes the side file or folder `name` of the open folder `dir` when its writer is gone: a
// regular file or folder of this user that nobody holds locked. One in use, anyone else's, or
// a link stays.
void RemoveIfAbandoned(int dir, const std::string& name) {
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && (S_ISREG(held.st_mode) || S_ISDIR(held.st_mode)) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        // Still the one that was checked, not one put there meanwhile.
        ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        if (S_ISDIR(held.st_mode)) {
            RemoveContents(fd, 0);
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dir, name.c_str(), 0);
        }
    }
    ::close(fd);
}

// Removes the abandoned side files and folders in `folder`: those of the target `name`, or of
// any target when `name` is empty.
void RemoveAbandoned(const std::string& folder, const std::string& name) {
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const long limit = NameLimit(folder);
    const std::string stems[2] = {SideStem(name, kFileKind, limit), SideStem(name, kFolderKind, limit)};
    std::vector<std::string> found;
    if (const int listing = ::dup(dir); listing >= 0) {
        if (DIR* d = ::fdopendir(listing)) {
            while (const dirent* e = ::readdir(d)) {
                const std::string_view entry(e->d_name);
                bool ours = false;
                if (!name.empty()) {
                    ours = IsSideName(entry, stems[0]) || IsSideName(entry, stems[1]);
                } else {
                    ours = IsSideNameOfAnyTarget(entry);
                }
                if (ours) found.emplace_back(entry);
            }
            ::closedir(d);
        } else {
            ::close(listing);
        }
    }
    for (const std::string& entry : found) RemoveIfAbandoned(dir, entry);
    ::close(dir);
}

// A file without a name is named through its descriptor's entry under /proc.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives the unnamed file `fd` the name `path` (relative to the open folder `dir`, or to the
// working folder when `dir` is AT_FDCWD), never replacing anything. Newer systems name it
// straight from the descriptor (which the process made itself); elsewhere that is refused to
// those without the privilege, and the name goes through the descriptor's entry under /proc,
// which costs a walk of two more paths.
int LinkUnnamed(int fd, int dir, const char* path) {
    static std::atomic<bool> direct{true};
    if (direct) {
        if (::linkat(fd, "", dir, path, AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM) return -1;
    }
    const int linked = ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), dir, path, AT_SYMLINK_FOLLOW);
    // Refused straight but taken through /proc: the system does not allow the first way.
    if (linked == 0) direct = false;
    return linked;
}

// A new, locked file, unnamed where the file system allows (it then appears under `path`
// already locked), else created exclusively under `path` and locked at once.
int CreateLocked(const std::string& folder, const std::string& path) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX) == 0 && LinkUnnamed(fd, AT_FDCWD, path.c_str()) == 0) return fd;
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

bool CanNameDescriptors() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

}  // namespace

void RemoveAbandonedSideFiles(const std::string& target) { RemoveAbandoned(FolderPart(target), NamePart(target)); }

void RemoveAbandonedSideFilesIn(const std::string& folder) { RemoveAbandoned(WithSlash(folder), std::string()); }

int CreateSideFile(const std::string& target, std::string& sidePath, bool clearAbandoned) {
    const std::string folder = FolderPart(target);
    if (clearAbandoned) RemoveAbandonedSideFiles(target);
    const std::string stem = folder + SideStem(NamePart(target), kFileKind, NameLimit(folder));
    for (int attempt = 0; attempt < kSideAttempts; ++attempt) {
        const std::string candidate = stem + RandomPart();
        const int fd = CreateLocked(folder, candidate);
        if (fd >= 0) {
            sidePath = candidate;
            return fd;
        }
        if (errno != EEXIST) break;
    }
    SetLastFileError(errno);
    return -1;
}

int CreateSideFolder(const std::string& target, std::string& sidePath) {
    const std::string folder = FolderPart(target);
    RemoveAbandonedSideFiles(target);
    const std::string stem = folder + SideStem(NamePart(target), kFolderKind, NameLimit(folder));
    for (int attempt = 0; attempt < kSideAttempts; ++attempt) {
        const std::string candidate = stem + RandomPart();
        if (::mkdir(candidate.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            break;
        }
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) {
            sidePath = candidate;
            return fd;
        }
        const int error = errno;
        if (fd >= 0) ::close(fd);
        errno = error;
        break;
    }
    SetLastFileError(errno);
    return -1;
}

ReplacingFile::ReplacingFile(std::string target, Folder known, const OpenFolder* in)
    : m_target(std::move(target)), m_folder(in != nullptr ? in->Descriptor() : -1) {
    struct stat st {};
    const bool fresh = known == Folder::Fresh;
    const bool exists = !fresh && ::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!exists && CanNameDescriptors()) {
        const std::string folder = FolderPart(m_target);
        const int fd = m_folder >= 0 ? ::openat(m_folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666)
                                     : ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_file.Adopt(fd);
            m_unnamed = true;
            // Nothing of this writer will ever lie beside the target, but what killed writers
            // left there goes now, as it does for every other write of the target.
            if (known == Folder::Unknown) RemoveAbandonedSideFiles(m_target);
            return;
        }
    }
    const int fd = CreateSideFile(m_target, m_tempPath, known == Folder::Unknown);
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
    const bool relative = m_folder >= 0;
    if (LinkUnnamed(m_file.Descriptor(), relative ? m_folder : AT_FDCWD, relative ? NamePart(m_target).c_str() : m_target.c_str()) == 0) {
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
    const int fd = CreateSideFile(m_target, m_tempPath, false);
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

SideFolder::SideFolder(const std::string& target) : m_target(target), m_fd(CreateSideFolder(target, m_path)) {
    if (m_fd < 0) m_path.clear();
}

SideFolder::~SideFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    if (m_fd >= 0) ::close(m_fd);
}

bool SideFolder::Commit() {
    // The folder was made private while it was filled; it gets the permissions a folder made
    // by the user would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0777 & ~mask);
    if (::rename(m_path.c_str(), m_target.c_str()) != 0) {
        SetLastFileError(errno);
        return false;
    }
    m_path.clear();
    return true;
}

}  // namespace vantrel
