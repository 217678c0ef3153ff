#include "platform/file_copy.h"

#include <algorithm>
#include <limits>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <mutex>
#include <sys/vfs.h>
#include <unistd.h>

namespace vantrel {

bool ReserveForWriting(BinaryFile& file, std::int64_t length) {
    struct statfs fs {};
    if (length <= 0 || (::fstatfs(file.Descriptor(), &fs) == 0 && fs.f_type == TMPFS_MAGIC)) return true;
    // Where reserving is not supported the file is written all the same.
    if (::fallocate(file.Descriptor(), FALLOC_FL_KEEP_SIZE, 0, length) == 0 || errno != ENOSPC) return true;
    SetLastFileError(ENOSPC);
    return false;
}

bool ReserveRange(BinaryFile& file, std::int64_t offset, std::int64_t length) {
    if (length <= 0 || ::fallocate(file.Descriptor(), FALLOC_FL_KEEP_SIZE, offset, length) == 0 || errno != ENOSPC) return true;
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

// Copies up to this many bytes go through a buffer on the stack.
constexpr std::int64_t kSmallCopy = 16 << 10;
// What a view without a bound reports as its limit.
constexpr std::int64_t kNoBound = std::numeric_limits<std::int64_t>::max();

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
    // The kernel's copies pass by the views' bounds: the source ends at its bound, and a copy
    // that would write past the destination's is refused before anything moves.
    if (fromOffset < 0) return 0;
    count = std::min(count, std::max<std::int64_t>(0, from.Limit() - fromOffset));
    // A small copy costs one read and one write: the kernel's ways take more calls (a pipe's
    // two, or a copy call that costs as much as several) than they save on so few bytes, and
    // the destination's position is only needed to check its bound.
    if (count <= kSmallCopy && count > 0) {
        if (to.Limit() != kNoBound) {
            const std::int64_t toAt = to.Position();
            if (toAt < 0) return Failed(EBADF);
            if (count > to.Limit() - toAt) return Failed(EFBIG);
        }
        char small[kSmallCopy];
        std::int64_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(from.Descriptor(), small + got, static_cast<std::size_t>(count - got), static_cast<off_t>(fromOffset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Failed(errno);
            if (n == 0) break;  // the source ends early
            got += n;
        }
        if (got > 0 && to.Write(small, got) != got) return -1;
        if (got > 0 && onWritten && !onWritten(got)) return -1;
        return got;
    }
    const std::int64_t toAt = to.Position();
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

}  // namespace vantrel
