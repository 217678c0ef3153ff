// Copying between files on Windows. The system has no call that copies a range of one open file
// into another (its whole-file copy and its block cloning, which only one file system offers,
// do not fit a sub-file inside an archive), so the bytes go through one buffer of 1 MiB, read
// and written with the file calls directly: pieces that large keep the calls few, and of 1, 4, 8
// and 16 MiB it copied fastest under wine (bench/windows/copy_ways.cpp; docs/decisions.md).
#include "platform/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/windows/win32.h"

namespace vantrel {

bool ReserveForWriting(BinaryFile& file, std::int64_t length) {
    if (length <= 0) return true;
    // Allocates the blocks without changing the file's length; where reserving is not supported
    // the file is written all the same.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = length;
    if (::SetFileInformationByHandle(win32::HandleOf(file.Descriptor()), FileAllocationInfo, &allocation, sizeof allocation))
        return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL) return true;
    SetLastFileError(ENOSPC);
    return false;
}

bool ReserveRange(BinaryFile& file, std::int64_t offset, std::int64_t length) {
    // Files here are not sparse: what lies inside the file has its blocks, and what lies beyond
    // its end is claimed as for a new file.
    return length <= 0 || offset + length <= file.Length() || ReserveForWriting(file, offset + length);
}

void SimulateCopyRefusal(int, std::int64_t, int) {
    // No system copy call is made here, so there is none to refuse: every copy takes the buffer.
}

std::int64_t CopyFileData(BinaryFile& from, std::int64_t fromOffset, BinaryFile& to, std::int64_t count,
                          const std::function<bool(std::int64_t)>& onWritten) {
    constexpr std::int64_t kPiece = 1 << 20;
    const std::int64_t toAt = to.Position();
    // The source ends at its bound, and a copy that would write past the destination's is
    // refused before anything moves.
    if (fromOffset < 0) return 0;
    count = std::min(count, std::max<std::int64_t>(0, from.Limit() - fromOffset));
    if (toAt >= 0 && count > to.Limit() - toAt) {
        SetLastFileError(EFBIG);
        return -1;
    }
    if (count <= 0 || !from.Seek(fromOffset)) return 0;
    const std::int64_t size = std::min(count, kPiece);
    // Left uninitialised: zeroing it first would cost as much memory traffic again as the copy.
    const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
    std::int64_t copied = 0;
    while (copied < count) {
        const std::int64_t got = from.Read(buffer.get(), std::min(count - copied, size));
        if (got <= 0) break;  // the source ends early
        if (to.Write(buffer.get(), got) != got) return -1;
        copied += got;
        if (onWritten && !onWritten(got)) return -1;
    }
    return copied;
}

}  // namespace vantrel
