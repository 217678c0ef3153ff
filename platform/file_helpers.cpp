#include "platform/file_helpers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <fnmatch.h>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace vantrel {

bool WriteZeros(BinaryFile& file, std::int64_t count, const std::function<bool(std::int64_t)>& onWritten) {
    constexpr std::int64_t kZeroPiece = 1 << 20;
    static const std::vector<char> zeros(static_cast<std::size_t>(kZeroPiece), 0);
    while (count > 0) {
        const std::int64_t piece = std::min(count, kZeroPiece);
        if (file.Write(zeros.data(), piece) != piece) return false;
        if (onWritten && !onWritten(piece)) return false;
        count -= piece;
    }
    return true;
}

bool ReserveForWriting(BinaryFile& file, std::int64_t length) {
    struct statfs fs {};
    if (length <= 0 || (::fstatfs(file.Descriptor(), &fs) == 0 && fs.f_type == TMPFS_MAGIC)) return true;
    // Where reserving is not supported the file is written all the same.
    if (::fallocate(file.Descriptor(), FALLOC_FL_KEEP_SIZE, 0, length) == 0 || errno != ENOSPC) return true;
    SetLastFileError(ENOSPC);
    return false;
}

namespace {

// Pieces of 8 MiB keep the progress smooth and a cancel quick.
constexpr std::int64_t kCopyPiece = 8 << 20;
// The buffer of a copy that does not go through the kernel: large enough that the system calls
// cost nothing beside the copying, small enough to stay out of the way.
constexpr std::int64_t kBufferedPiece = 1 << 20;

// Errors that mean the system does not copy this way between these two files.
bool NotBetweenTheseFiles(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF ||
           error == EPERM;
}

// The length of the next piece of a copy with `left` bytes to go that writes at `at`: up to
// the next multiple of `piece` there. The page cache gives a write that starts at a page number
// divisible by a large power of two a block of many pages, one that starts at an odd page single
// pages. Once one piece ends on such a boundary every later one starts on it, where pieces of a
// fixed length from an odd page (a nested archive may begin at any page) would keep the whole
// copy page by page, which takes half as long again.
std::int64_t UpToBoundary(std::int64_t at, std::int64_t left, std::int64_t piece) {
    return piece > 0 ? std::min(left, piece - at % piece) : left;
}

// The refusal a test asked for (SimulateCopyRefusal); `on` keeps the copies that run without
// one from taking the lock.
struct SimulatedRefusal {
    std::atomic<bool> on{false};
    std::mutex lock;
    int callsBefore = -1;  // calls to go before the one cut short
    bool refusing = false;
    std::int64_t limit = 0;
    int error = 0;
};
SimulatedRefusal g_refusal;

// Makes one of the kernel's copying calls, `call(length)` for up to `want` bytes, as a
// simulated refusal lets it.
template <class Call>
ssize_t KernelCall(std::size_t want, Call call) {
    if (g_refusal.on.load(std::memory_order_relaxed)) {
        const std::lock_guard<std::mutex> guard(g_refusal.lock);
        if (g_refusal.refusing) {
            errno = g_refusal.error;
            return -1;
        }
        if (g_refusal.callsBefore-- == 0) {
            want = std::min<std::size_t>(want, static_cast<std::size_t>(g_refusal.limit));
            g_refusal.refusing = true;
        }
    }
    return call(want);
}

// A pipe of this thread's own for copies between places that lie at different offsets within a
// page. Pages spliced from a file into a pipe are lent, not copied, and the file system then
// copies each into the destination once, in pieces as large as the pipe: a copy through a
// buffer copies every byte twice, and the kernel's own file-to-file copy hands such a
// destination its pages in small halves, which file systems that allocate blocks pay for dearly.
class SplicePipe {
public:
    ~SplicePipe() { Close(); }

    // False when the system gives no pipe.
    bool Open() {
        if (m_read >= 0) return true;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        m_read = fds[0];
        m_write = fds[1];
        // As large as a user may make one; a system that allows less keeps a smaller pipe.
        for (const int size : {1 << 20, 256 << 10})
            if (::fcntl(m_write, F_SETPIPE_SZ, size) >= 0) break;
        const int size = ::fcntl(m_write, F_GETPIPE_SZ);
        m_size = size > 0 ? size : 64 << 10;
        return true;
    }
    void Close() {
        if (m_read >= 0) ::close(m_read);
        if (m_write >= 0) ::close(m_write);
        m_read = m_write = -1;
    }
    // What became of one piece.
    enum class Piece { Moved, SourceEnded, Unsupported, Failed };

    // Moves one piece of the `want` bytes that begin at offset `at` of `in` through the pipe
    // to `out`, which is at `outAt`: at most half the pipe (so that a piece split at every page
    // still fits in whole), ending at a multiple of that length in `out` (UpToBoundary).
    // `moved` receives its length. Unsupported when either file takes no part in a pipe before
    // anything reached `out` (the caller then copies otherwise from where this piece began);
    // Failed sets `error`.
    Piece Move(int in, std::int64_t at, int out, std::int64_t outAt, std::int64_t want, std::int64_t& moved, int& error) {
        if (!Open()) return Piece::Unsupported;
        loff_t from = static_cast<loff_t>(at);
        ssize_t n;
        do {
            n = KernelCall(static_cast<std::size_t>(UpToBoundary(outAt, want, m_size / 2)),
                           [&](std::size_t length) { return ::splice(in, &from, m_write, nullptr, length, 0); });
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            error = errno;
            return NotBetweenTheseFiles(error) ? Piece::Unsupported : Piece::Failed;
        }
        if (n == 0) return Piece::SourceEnded;
        // Every byte taken into the pipe goes out to `out` before the next piece.
        for (std::int64_t left = n; left > 0;) {
            const ssize_t m = KernelCall(static_cast<std::size_t>(left),
                                         [&](std::size_t length) { return ::splice(m_read, nullptr, out, nullptr, length, 0); });
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) {
                error = m < 0 ? errno : EIO;
                Close();  // whatever is still in the pipe goes with it
                return left == n && NotBetweenTheseFiles(error) ? Piece::Unsupported : Piece::Failed;
            }
            left -= m;
        }
        moved = n;
        return Piece::Moved;
    }

private:
    int m_read = -1;
    int m_write = -1;
    std::int64_t m_size = 0;
};

thread_local SplicePipe t_pipe;

enum class Way { KernelCopy, Splice, Buffer };

// A copy that failed for `error`, which LastFileError then tells.
std::int64_t Failed(int error) {
    SetLastFileError(error);
    return -1;
}

}  // namespace

void SimulateCopyRefusal(int call, std::int64_t limit, int error) {
    const std::lock_guard<std::mutex> guard(g_refusal.lock);
    g_refusal.callsBefore = call;
    g_refusal.refusing = false;
    g_refusal.limit = std::max<std::int64_t>(limit, 0);
    g_refusal.error = error;
    g_refusal.on = call >= 0;
}

std::int64_t CopyFileData(BinaryFile& from, std::int64_t fromOffset, BinaryFile& to, std::int64_t count,
                          const std::function<bool(std::int64_t)>& onWritten) {
    // Sub-files start at multiples of 2048, an exported file at 0: often half a page apart.
    static const std::int64_t page = std::max<long>(::sysconf(_SC_PAGESIZE), 1);
    const std::int64_t toAt = to.Position();
    // The kernel's copies pass by the views' bounds: the source ends at its bound, and a copy
    // that would write past the destination's is refused before anything moves.
    if (fromOffset < 0) return 0;
    count = std::min(count, std::max<std::int64_t>(0, from.Limit() - fromOffset));
    if (toAt >= 0 && count > to.Limit() - toAt) return Failed(EFBIG);
    Way way = toAt < 0 ? Way::Buffer : (fromOffset - toAt) % page == 0 ? Way::KernelCopy : Way::Splice;
    std::int64_t copied = 0;
    // Left uninitialised: zeroing it first would cost as much memory traffic again as the copy.
    std::unique_ptr<char[]> buffer;
    std::int64_t bufferSize = 0;
    bool seeked = false;
    while (copied < count) {
        std::int64_t got = -1;
        if (way == Way::KernelCopy) {
            off_t in = static_cast<off_t>(fromOffset + copied);
            const ssize_t n = KernelCall(static_cast<std::size_t>(UpToBoundary(toAt + copied, count - copied, kCopyPiece)),
                                         [&](std::size_t length) {
                                             return ::copy_file_range(from.Descriptor(), &in, to.Descriptor(), nullptr, length, 0);
                                         });
            if (n < 0 && NotBetweenTheseFiles(errno)) {
                // Not between these files (a refused call copies nothing, even part-way
                // through): through a pipe instead, from where the kernel stopped.
                way = Way::Splice;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Failed(errno);
            got = n;
        } else if (way == Way::Splice) {
            int error = 0;
            const auto piece = t_pipe.Move(from.Descriptor(), fromOffset + copied, to.Descriptor(), toAt + copied,
                                           count - copied, got, error);
            if (piece == SplicePipe::Piece::Unsupported) {
                way = Way::Buffer;
                continue;
            }
            if (piece == SplicePipe::Piece::Failed) return Failed(error);
            if (piece == SplicePipe::Piece::SourceEnded) got = 0;
        } else {
            if (!buffer) {
                bufferSize = std::min(count - copied, kBufferedPiece);
                buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(bufferSize));
            }
            if (!seeked && !from.Seek(fromOffset + copied)) break;
            seeked = true;
            got = from.Read(buffer.get(), std::min(count - copied, bufferSize));
            if (got > 0 && to.Write(buffer.get(), got) != got) return -1;
        }
        if (got <= 0) break;  // the source ends early
        copied += got;
        if (onWritten && !onWritten(got)) return -1;
    }
    return copied;
}

std::int64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::int64_t count) {
    if (count <= 0) return 0;
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kCopyBufferSize)));
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t want = std::min<std::int64_t>(count - done, static_cast<std::int64_t>(buffer.size()));
        const std::int64_t got = from.Read(buffer.data(), want);
        if (got <= 0) break;
        const std::int64_t put = to.Write(buffer.data(), got);
        done += put;
        if (put != got || got != want) break;
    }
    return done;
}

bool WriteWholeFile(const std::string& sFile, ByteView content) {
    if (sFile.empty()) return false;
    const auto size = static_cast<std::int64_t>(content.size());
    {
        BinaryFile file(sFile, BinaryFile::Mode::Create);
        if (!file.IsOpen()) return false;
        if (file.Write(content.data(), size) == size) return true;
    }
    DeleteFileAt(sFile);
    return false;
}

bool ReplaceWholeFile(const std::string& sFile, ByteView content, ReplacingFile::Sync sync) {
    if (sFile.empty()) return false;
    ReplacingFile out(sFile);
    const auto size = static_cast<std::int64_t>(content.size());
    return out.IsOpen() && out.File().Write(content.data(), size) == size && out.Commit(sync);
}

bool OpenScratchFile(BinaryFile& file) {
    const std::string folder = GetTempFolder();
    if (folder.empty()) return false;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Where unnamed files are not supported: a fresh name, removed at once.
        std::string name = folder + "scratch-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) {
        SetLastFileError(errno);
        return false;
    }
    file.Adopt(fd);
    return true;
}

bool ClearFileAttributes(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0;
}

std::string GetTempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string base = (env != nullptr && *env != '\0') ? env : "/tmp";
    const std::string folder = WithSlash(base) + "afsvantrel-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder + "/";
}

std::string GetAppFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "./";
    std::string path(buf.data(), static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string FoldCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::size_t FindLastNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = text.size() - part.size() + 1; i-- > 0;)
        if (EqualsNoCase(text.substr(i, part.size()), part)) return i;
    return std::string_view::npos;
}

std::string FolderPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

struct Enumeration {
    std::vector<std::string> names;
    std::size_t next = 0;
};

std::mutex g_searchLock;
std::map<std::int64_t, Enumeration> g_searches;
std::int64_t g_nextHandle = 1;

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool FolderIsEmpty(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return false;
    bool empty = true;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

std::string FindMatchingFile(std::int64_t& handle, const std::string& folder, const std::string& pattern) {
    std::lock_guard lock(g_searchLock);
    if (handle <= 0) {
        handle = g_nextHandle++;
        g_searches[handle] = Enumeration{ListFolder(WithSlash(folder)), 0};
    }
    auto it = g_searches.find(handle);
    if (it == g_searches.end()) return {};
    auto& e = it->second;
    while (e.next < e.names.size()) {
        const std::string& name = e.names[e.next++];
        // The whole pattern is matched without case, wildcards included ("DATA*.AFS").
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return name;
    }
    return {};
}

void FindEnd(std::int64_t& handle) {
    std::lock_guard lock(g_searchLock);
    g_searches.erase(handle);
    handle = -1;
}

std::vector<std::string> MatchingNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::int64_t handle = 0;
    for (std::string name = FindMatchingFile(handle, folder, pattern); !name.empty();
         name = FindMatchingFile(handle, folder, pattern))
        names.push_back(std::move(name));
    FindEnd(handle);
    return names;
}

void DeleteFiles(const std::string& folder, const std::string& pattern) {
    for (const std::string& name : MatchingNames(folder, pattern)) {
        const std::string path = WithSlash(folder) + name;
        if (!IsDirectory(path)) DeleteFileAt(path);
    }
}

std::string FindFileNoCase(const std::string& folder, std::string_view name) {
    for (const auto& entry : ListFolder(WithSlash(folder)))
        if (EqualsNoCase(entry, name)) return WithSlash(folder) + entry;
    return {};
}

FolderNames::FolderNames(const std::string& folder) {
    for (auto& entry : ListFolder(WithSlash(folder))) {
        m_folded.try_emplace(FoldCase(entry), entry);
        m_exact.insert(std::move(entry));
    }
}

std::string FolderNames::Find(const std::string& name) const {
    if (m_exact.contains(name)) return name;
    const auto it = m_folded.find(FoldCase(name));
    return it == m_folded.end() ? std::string() : it->second;
}

}  // namespace vantrel
