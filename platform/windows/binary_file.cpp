// BinaryFile and the file helpers through the Windows file calls. Files are opened with every
// sharing mode, so that another reader, a rename or a removal of an open file behaves as it does
// on POSIX systems; the handle lives in a C runtime descriptor, which Descriptor() gives.
#include "platform/binary_file.h"

#include <algorithm>
#include <cerrno>
#include <io.h>

#include "platform/binary_file_detail.h"
#include "platform/windows/win32.h"

namespace vantrel {

namespace {

using win32::Fail;
using win32::FailAt;
using win32::HandleOf;
using win32::SystemPath;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(SystemPath(path).c_str()); }

bool IsFolderAttribute(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens `path` as a new file, removing what stands there first (a link is removed, not
// followed). A folder stays and makes the open fail.
HANDLE CreateNewFile(const std::string& path) {
    if (!CountDiskChange()) {
        SetLastFileError(EIO);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring wide = SystemPath(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                SetLastFileError(EISDIR);
                return INVALID_HANDLE_VALUE;
            }
            // A link to a folder is removed as a folder entry, a file or a link to a file as a file.
            if (!((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ::RemoveDirectoryW(wide.c_str()) : ::DeleteFileW(wide.c_str())) &&
                ::GetLastError() != ERROR_FILE_NOT_FOUND) {
                Fail();
                return INVALID_HANDLE_VALUE;
            }
        }
        // CREATE_NEW refuses whatever name stands there, a link included.
        const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        const DWORD error = ::GetLastError();
        // Something appeared between the removal and the creation: remove it again.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            FailAt(error, path);
            return INVALID_HANDLE_VALUE;
        }
    }
    SetLastFileError(EEXIST);
    return INVALID_HANDLE_VALUE;
}

bool IdentityOfHandle(HANDLE h, FileIdentity& id) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) return false;
    id = {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

}  // namespace

bool IdentityOf(const BinaryFile& file, FileIdentity& id) {
    return file.IsOpen() && IdentityOfHandle(HandleOf(file.Descriptor()), id);
}

bool IdentityAt(const std::string& path, FileIdentity& id) {
    // The name itself, a link included, not what it points to.
    const HANDLE h = ::CreateFileW(SystemPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = IdentityOfHandle(h, id);
    ::CloseHandle(h);
    return ok;
}

bool SyncFolder(const std::string&) {
    // The file system keeps its folders in its own log, written through by a rename made with
    // write-through (RenameFile); there is nothing further to flush.
    return CountDiskChange();
}

bool BinaryFile::Open(const std::string& path, Mode mode) {
    Close();
    m_end = kNoLimit;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (mode == Mode::Create) {
        h = CreateNewFile(path);
        if (h == INVALID_HANDLE_VALUE) return false;
    } else if (mode == Mode::CreateOnly) {
        if (!CountDiskChange()) {
            SetLastFileError(EIO);
            return false;
        }
        // The user's own folders are private to them already; CREATE_NEW refuses any name there.
        h = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return FailAt(path);
    } else {
        if (IsFolderAttribute(AttributesOf(path))) {
            SetLastFileError(EISDIR);
            return false;
        }
        const DWORD access = mode == Mode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        const DWORD flags = FILE_ATTRIBUTE_NORMAL | (mode == Mode::WriteNoLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
        h = ::CreateFileW(SystemPath(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
        if (h == INVALID_HANDLE_VALUE) return FailAt(path);
        if (mode == Mode::WriteNoLink) {
            FILE_ATTRIBUTE_TAG_INFO tag{};
            if (::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
                (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                ::CloseHandle(h);
                SetLastFileError(ELOOP);
                return false;
            }
        }
    }
    m_fd = win32::DescriptorOf(h);
    if (m_fd < 0) {
        SetLastFileError(EMFILE);
        return false;
    }
    return true;
}

void BinaryFile::Close() {
    if (m_fd >= 0) ::_close(m_fd);
    m_fd = -1;
}

bool BinaryFile::Seek(std::int64_t off) {
    LARGE_INTEGER to;
    to.QuadPart = off;
    return m_fd >= 0 && off >= 0 && ::SetFilePointerEx(HandleOf(m_fd), to, nullptr, FILE_BEGIN);
}

std::int64_t BinaryFile::Position() const {
    if (m_fd < 0) return -1;
    LARGE_INTEGER zero{}, at{};
    return ::SetFilePointerEx(HandleOf(m_fd), zero, &at, FILE_CURRENT) ? at.QuadPart : -1;
}

std::int64_t BinaryFile::Length() const {
    LARGE_INTEGER size{};
    if (m_fd < 0 || !::GetFileSizeEx(HandleOf(m_fd), &size)) return -1;
    return std::min<std::int64_t>(size.QuadPart, m_end);
}

namespace binary_file_detail {

std::int64_t ReadUpTo(int fd, char* p, std::int64_t count, std::int64_t enough) {
    std::int64_t done = 0;
    while (done < count) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
        if (!::ReadFile(HandleOf(fd), p + done, want, &n, nullptr) || n == 0) break;
        done += n;
        if (done >= enough) break;
    }
    return done;
}

std::int64_t WriteUpTo(int fd, const char* p, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
        if (!::WriteFile(HandleOf(fd), p + done, want, &n, nullptr) || n == 0) {
            // A write that moves nothing without an error has met a full disk all the same.
            // Refused access on an open handle means it was not opened for writing, which POSIX
            // systems call a bad descriptor.
            const DWORD error = ::GetLastError();
            SetLastFileError(error == ERROR_SUCCESS ? ENOSPC : error == ERROR_ACCESS_DENIED ? EBADF : win32::ErrnoOf(error));
            break;
        }
        done += n;
    }
    return done;
}

}  // namespace binary_file_detail

bool BinaryFile::Flush() {
    if (m_fd < 0 || !CountDiskChange()) return false;
    return ::FlushFileBuffers(HandleOf(m_fd)) || Fail();
}

// The system has no flush of the bytes alone.
bool BinaryFile::FlushData() { return Flush(); }

bool BinaryFile::Truncate(std::int64_t length) {
    if (m_fd < 0 || length < 0 || !CountDiskChange()) return false;
    // The position stays where it was, as it does on POSIX systems.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return ::SetFileInformationByHandle(HandleOf(m_fd), FileEndOfFileInfo, &end, sizeof end) || Fail();
}

bool FileExists(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !IsFolderAttribute(attributes);
}

bool IsDirectory(const std::string& path) { return IsFolderAttribute(AttributesOf(path)); }

std::int64_t FileLength(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return -1;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void DeleteFileAt(const std::string& path) {
    if (CountDiskChange()) ::DeleteFileW(SystemPath(path).c_str());
}

bool CreateFolder(const std::string& path) {
    if (::CreateDirectoryW(SystemPath(path).c_str(), nullptr)) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS && IsDirectory(path)) return true;
    // A file of that name: the folder cannot be made there.
    SetLastFileError(error == ERROR_ALREADY_EXISTS ? ENOTDIR : win32::ErrnoOf(error));
    return false;
}

bool RenameFile(const std::string& from, const std::string& to) {
    if (!CountDiskChange()) {
        SetLastFileError(EIO);
        return false;
    }
    // Replaces `to` in one step, as a POSIX rename does, and returns only once the change is on
    // the disk.
    if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return Fail(error);
    // The target is open elsewhere: renamed through a handle of the source, the POSIX way.
    const HANDLE h = ::CreateFileW(SystemPath(from).c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(error);
    const bool renamed = win32::RenameByHandle(h, to, true);
    const DWORD why = ::GetLastError();
    ::CloseHandle(h);
    return renamed || Fail(why);
}

bool IsSameFile(const std::string& a, const std::string& b) {
    const auto identity = [](const std::string& path, FileIdentity& id) {
        const HANDLE h = ::CreateFileW(SystemPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = IdentityOfHandle(h, id);
        ::CloseHandle(h);
        return ok;
    };
    FileIdentity ia, ib;
    return identity(a, ia) && identity(b, ib) && ia == ib;
}

bool ClearFileAttributes(const std::string& path) {
    const std::wstring wide = SystemPath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return ::SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (!CountDiskChange()) return false;
    return ::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH) || Fail();
}

bool LinkFile(const std::string& existing, const std::string& to) {
    if (!CountDiskChange()) return false;
    return ::CreateHardLinkW(SystemPath(to).c_str(), SystemPath(existing).c_str(), nullptr) || Fail();
}

bool IsRegularFileNoLink(const std::string& path, bool& exists) {
    const DWORD attributes = AttributesOf(path);
    exists = attributes != INVALID_FILE_ATTRIBUTES;
    return exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool IsWriteProtected(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool ReadFileProtection(const std::string& path, std::uint32_t& saved) {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    saved = attributes;
    return true;
}

void RestoreFileProtection(const std::string& path, std::uint32_t saved) {
    // Only the attributes a program may set; the system's own (folder, link) stay as they are.
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    ::SetFileAttributesW(SystemPath(path).c_str(), saved & kSettable);
}

bool IsSymbolicLink(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::FILE* OpenReadStream(const std::string& path) { return ::_wfopen(SystemPath(path).c_str(), L"rb"); }

std::string FileChangeStamp(const std::string& path) {
    // The volume and file index stand for the device and inode; the last write and the last
    // change of any kind (the change time a rename or attribute change moves) in 100 ns steps.
    const HANDLE h = ::CreateFileW(SystemPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool ok = ::GetFileInformationByHandle(h, &info) &&
                    ::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
    ::CloseHandle(h);
    if (!ok) return {};
    const auto wide = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(wide(info.nFileIndexHigh, info.nFileIndexLow)) +
           ":" + std::to_string(wide(info.nFileSizeHigh, info.nFileSizeLow)) + ":" +
           std::to_string(basic.LastWriteTime.QuadPart) + ":" + std::to_string(basic.ChangeTime.QuadPart);
}

}  // namespace vantrel
