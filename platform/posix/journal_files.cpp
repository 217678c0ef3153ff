/*
 * Creates files that already hold their first bytes when they appear under their name, where the
 * file system allows, and removes files recognised by such bytes. Removal goes by what the open
 * descriptor shows, then checks that the path still names that same file.
 */
#include "platform/journal_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"

namespace vantrel {

void RemoveIfOursBeginningWith(const std::string& path, ByteView magic) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held {};
    std::vector<std::uint8_t> start(magic.size());
    // The kind is checked before reading, and a file shorter than the magic fails on pread's
    // count.
    const bool ours = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
                      ::pread(fd, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size()) &&
                      std::memcmp(start.data(), magic.data(), magic.size()) == 0;
    ::close(fd);
    // Still the file that was looked at, not one put there meanwhile.
    FileIdentity named;
    if (ours && IdentityAt(path, named) &&
        named == FileIdentity{static_cast<std::uint64_t>(held.st_dev), static_cast<std::uint64_t>(held.st_ino)})
        DeleteFileAt(path);
}

int CreateBeginningWith(const std::string& path, ByteView first, BinaryFile& file) {
    const auto failed = [](int error) {
        SetLastFileError(error);
        return error;
    };
    if (!CountDiskChange()) return failed(EIO);
    const std::string folder = FolderPart(path);
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    // Without unnamed files the path is visible before its content; O_EXCL makes an existing file
    // an error.
    if (!unnamed) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return failed(errno);
    file.Adopt(fd);
    const auto n = static_cast<std::int64_t>(first.size());
    int error = file.Write(first.data(), n) == n ? 0 : WritingStopped() ? EIO : ENOSPC;
    // linkat never replaces: a path already taken gives EEXIST, and the unnamed file vanishes on
    // closing.
    if (unnamed && error == 0 &&
        !(CountDiskChange() &&
          ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0))
        error = WritingStopped() ? EIO : errno;
    if (error == 0) return 0;
    // Only a file made under the name is removed; an unnamed one goes with its descriptor.
    if (!unnamed) DeleteFileAt(path);
    file.Close();
    return failed(error);
}

}  // namespace vantrel
