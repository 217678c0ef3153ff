/*
 * Turns UTF-8 paths into the forms Windows calls take, renames through an open handle, and carries
 * errors and handles over to the C runtime's terms. Path text is widened first, then given
 * backslashes and, where needed, an absolute prefixed form. Failures pass through ErrnoOf into
 * SetLastFileError, and the Fail helpers return false so that a caller can return their result
 * directly. Without an explicit code they read the thread's last error, so they must run before
 * another system call changes it.
 */
#include "platform/windows/win32.h"

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <io.h>
#include <vector>

#include "platform/binary_file.h"

namespace vantrel::win32 {

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // or written and the string gets its exact size.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring SystemPath(const std::string& path) {
    std::wstring w = Wide(path);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    // Short paths go as they are, so that relative ones and device names behave as users know.
    if (w.size() < 240 || w.rfind(L"\\\\?\\", 0) == 0) return w;
    // Asked with no buffer, the call returns the size including the terminator. The prefix turns
    // off the system's own path clean-up, so the path must be made absolute before it is added.
    const DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return w;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
    full.resize(got);
    // A network path needs its own form: "\\server\share" becomes "\\?\UNC\server\share".
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring HandleRenamePath(const std::string& path) {
    std::wstring w = Wide(path);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    if (w.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + w.substr(4);
    const DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return w;
    std::wstring full(n, L'\0');
    // On success the count leaves out the terminator, so the resize trims it: "C:\a" asks for 5
    // characters and ends with 4.
    full.resize(::GetFullPathNameW(w.c_str(), n, full.data(), nullptr));
    if (full.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + full.substr(2);
    return L"\\??\\" + full;
}

namespace {

// Of Windows 10 and later; the headers name them only when built for those alone.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

}  // namespace

bool RenameByHandle(HANDLE handle, const std::string& to, bool replace) {
    const std::wstring name = HandleRenamePath(to);
    // The name runs past the end of the declared structure, so the buffer is sized for both and
    // zeroed.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (name.size() + 1) * sizeof(wchar_t), 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->RootDirectory = nullptr;
    // Counted in bytes, without the terminator: a name of 10 characters gives 20.
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    // The extended form takes flags where the plain one takes one byte; systems without it take
    // the plain one, which replaces only a target nobody holds open.
    const DWORD flags = (replace ? kRenameReplaceIfExists : 0) | kRenamePosixSemantics;
    // Copied as four bytes because the declared field holds only one; the flags are 3 when
    // replacing and 2 when not.
    std::memcpy(&info->ReplaceIfExists, &flags, sizeof flags);
    if (::SetFileInformationByHandle(handle, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()))) return true;
    std::memset(&info->ReplaceIfExists, 0, sizeof flags);
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    return ::SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// Several Windows codes share one errno value, so the step cannot be undone: a sharing violation
// and a denied access both read as EACCES. A caller that must tell them apart has to look at the
// Windows code itself.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME:
            return EINVAL;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return ENOSYS;
        default:
            return EIO;
    }
}

bool Fail(DWORD error) {
    SetLastFileError(ErrnoOf(error));
    return false;
}

bool Fail() { return Fail(::GetLastError()); }

bool FailAt(DWORD error, const std::string& path) {
    if (error == ERROR_PATH_NOT_FOUND) {
        // The nearest part of the path that exists: a file there, where a folder should be, is
        // what POSIX systems tell as "not a directory".
        std::string part = path;
        // Cuts one part off the end per round. For "a/b/c" where "a" is a file, "a/b" is not
        // found, then "a" is found to be no folder and the result is ENOTDIR. A separator at the
        // very start ends the search.
        for (auto slash = part.find_last_of("/\\"); slash != std::string::npos && slash > 0; slash = part.find_last_of("/\\")) {
            part.resize(slash);
            const DWORD attributes = ::GetFileAttributesW(SystemPath(part).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) continue;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                SetLastFileError(ENOTDIR);
                return false;
            }
            // The nearest existing part is a folder, so something below it is simply missing and
            // the plain ENOENT applies.
            break;
        }
    }
    // Uses the code passed in, since the lookups above may have replaced the thread's last error.
    return Fail(error);
}

bool FailAt(const std::string& path) { return FailAt(::GetLastError(), path); }

HANDLE HandleOf(int fd) {
    if (fd < 0) return INVALID_HANDLE_VALUE;
    // The handle still belongs to the descriptor: closing the descriptor ends it, and the caller
    // must not close it separately.
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int DescriptorOf(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    // Ownership passes on failure too, so a caller that gets −1 must not close the handle again.
    if (fd < 0) ::CloseHandle(handle);
    return fd;
}

}  // namespace vantrel::win32
