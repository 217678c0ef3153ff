#include "platform/journal_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/windows/win32.h"

namespace vantrel {

void RemoveIfOursBeginningWith(const std::string& path, ByteView magic) {
    // The user's own folders are private to them already, so there is no owner to check; a
    // link is refused before the open, and the identities tie the name to the file read.
    bool exists = false;
    if (!IsRegularFileNoLink(path, exists)) return;
    BinaryFile file;
    if (!file.Open(path, BinaryFile::Mode::Read)) return;
    // Windows has no file without a name, so a kill between the creation and the first write
    // leaves the name holding the magic's first bytes or none: that too is ours, where any byte
    // that differs from the magic makes it the user's.
    FileIdentity held, named;
    const std::int64_t length = file.Length();
    const std::size_t n = length < 0 ? 0 : std::min(magic.size(), static_cast<std::size_t>(length));
    std::vector<std::uint8_t> start(n);
    const bool ours = length >= 0 && IdentityOf(file, held) && file.ReadAt(0, start.data(), static_cast<std::int64_t>(n)) &&
                      std::memcmp(start.data(), magic.data(), n) == 0;
    file.Close();
    // Still the file that was looked at, not one put there meanwhile.
    if (ours && IdentityAt(path, named) && named == held) DeleteFileAt(path);
}

int CreateBeginningWith(const std::string& path, ByteView first, BinaryFile& file) {
    if (!CountDiskChange()) {
        SetLastFileError(EIO);
        return EIO;
    }
    // Windows has no file without a name: the file is created exclusively under its name (the
    // user's own folders are private to them already; CREATE_NEW refuses any name there, a link
    // included) and `first` written at once.
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE h = ::CreateFileW(win32::SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const int error = win32::ErrnoOf(::GetLastError());
        SetLastFileError(error);
        return error;
    }
    file.Adopt(win32::DescriptorOf(h));
    const auto n = static_cast<std::int64_t>(first.size());
    if (file.Write(first.data(), n) == n) return 0;
    const int error = WritingStopped() ? EIO : ENOSPC;
    file.Close();
    DeleteFileAt(path);
    SetLastFileError(error);
    return error;
}

}  // namespace vantrel
