#include "platform/open_folder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace vantrel {

namespace {

// Opening a FIFO or device put where a file was found must not wait for a writer.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int Opened(int fd) {
    if (fd < 0) SetLastFileError(errno);
    return fd;
}

void TakeStatus(const struct stat& st, FolderEntry& entry) {
    entry.link = S_ISLNK(st.st_mode);
    entry.status.regular = S_ISREG(st.st_mode);
    entry.status.folder = S_ISDIR(st.st_mode);
    entry.status.length = static_cast<std::int64_t>(st.st_size);
    entry.status.modified = st.st_mtime;
}

// Looks at the regular file `name` of `dir` through one open, reading it whole when it is small
// enough; false when it cannot be opened as a file (it is then looked at by name).
bool LookThroughOpen(int dir, const char* name, FolderEntry& entry, SmallFileReads& reads) {
    const int fd = ::openat(dir, name, kReadFlags);
    if (fd < 0) return false;
    struct stat st {};
    const bool looked = ::fstat(fd, &st) == 0;
    if (looked) TakeStatus(st, entry);
    const std::int64_t length = entry.status.length;
    if (looked && entry.status.regular && length <= reads.fileBytes && length <= reads.budget) {
        // One byte more than the status told shows a file that grew meanwhile: it is then read
        // later, like a large one.
        entry.content.resize(static_cast<std::size_t>(length) + 1);
        BinaryFile file;
        file.Adopt(fd);
        const std::int64_t got = file.ReadEnough(entry.content.data(), length, length + 1);
        entry.read = got == length;
        entry.content.resize(entry.read ? static_cast<std::size_t>(length) : 0);
        if (entry.read) reads.budget -= length;
        return true;
    }
    ::close(fd);
    return looked;
}

}  // namespace

OpenFolder::~OpenFolder() {
    if (m_fd >= 0) ::close(m_fd);
}

bool OpenFolder::Open(const std::string& path) {
    if (m_fd >= 0) ::close(m_fd);
    m_path = path;
    m_fd = Opened(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return m_fd >= 0;
}

bool OpenFolder::OpenChild(const OpenFolder& parent, const std::string& name) {
    if (m_fd >= 0) ::close(m_fd);
    m_path = WithSlash(parent.m_path) + name;
    m_fd = Opened(::openat(parent.m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return m_fd >= 0;
}

bool OpenFolder::IsOpen() const { return m_fd >= 0; }

int OpenFolder::Descriptor() const { return m_fd; }

bool OpenFolder::List(std::vector<FolderEntry>& entries, SmallFileReads* reads) const {
    entries.clear();
    const int listing = Opened(::dup(m_fd));
    if (listing < 0) return false;
    DIR* d = ::fdopendir(listing);
    if (d == nullptr) {
        SetLastFileError(errno);
        ::close(listing);
        return false;
    }
    // The listing starts at the beginning however often the folder is listed.
    ::rewinddir(d);
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = e->d_name;
        // Only what the listing calls a regular file is opened to be looked at (a device or a
        // FIFO never is); the rest, and a file that cannot be opened, by one status call that
        // does not follow a link.
        if (reads == nullptr || e->d_type != DT_REG || !LookThroughOpen(m_fd, e->d_name, entry, *reads)) {
            struct stat st {};
            if (::fstatat(m_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) TakeStatus(st, entry);
        }
        entries.push_back(std::move(entry));
        errno = 0;
    }
    const int error = errno;
    ::closedir(d);
    if (error != 0) SetLastFileError(error);
    return error == 0;
}

bool OpenFolder::OpenFile(const std::string& name, BinaryFile& file) const {
    file.Close();
    const int fd = Opened(::openat(m_fd, name.c_str(), kReadFlags));
    if (fd < 0) return false;
    file.Adopt(fd);
    return true;
}

}  // namespace vantrel
