// Side files and folders, and replacing a file whole, on Windows. A side file is created anew
// (CREATE_NEW refuses any name standing there, a link included) and locked whole with
// LockFileEx for as long as its writer holds it; a side folder is held open without leave to
// delete it, so a clean-up that cannot open it for deleting knows its writer is alive. A killed
// writer's locks and handles go with its process. Windows has no file without a name, so every
// new file is written beside its target and renamed over it.
#include "platform/replacing_file.h"

#include <cerrno>
#include <io.h>
#include <vector>

#include "platform/file_copy.h"
#include "platform/folder_search.h"
#include "platform/paths.h"
#include "platform/side_names.h"
#include "platform/windows/win32.h"

namespace vantrel {

namespace {

using namespace side_names;
using win32::SystemPath;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The longest name the Windows file systems take.
constexpr long kNameLimit = 255;

bool LockWhole(HANDLE h, bool wait) {
    OVERLAPPED at{};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return ::LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

// Removes everything inside `folder` without following any link: a link is removed as the
// entry it is, never entered.
void RemoveContents(const std::string& folder, int depth) {
    for (const std::string& name : ListFolder(folder)) {
        const std::string path = WithSlash(folder) + name;
        const std::wstring wide = SystemPath(path);
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ::DeleteFileW(wide.c_str());
        } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            ::RemoveDirectoryW(wide.c_str());
        } else if (depth <= 256) {
            RemoveContents(path, depth + 1);
            ::RemoveDirectoryW(wide.c_str());
        }
    }
}

// Removes the side file or folder `name` of `folder` when its writer is gone: a file nobody
// holds locked, or a folder nobody holds open. One in use, or a link, stays.
void RemoveIfAbandoned(const std::string& folder, const std::string& name) {
    const std::string path = folder + name;
    const std::wstring wide = SystemPath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // A writer at work holds it open without leave to delete: the open fails.
        const HANDLE h = ::CreateFileW(wide.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return;
        ::CloseHandle(h);
        RemoveContents(path, 0);
        ::RemoveDirectoryW(wide.c_str());
        return;
    }
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    if (LockWhole(h, false)) {
        // Deleted through the handle that was checked, not a file put there meanwhile.
        FILE_DISPOSITION_INFO dispose{};
        dispose.DeleteFile = TRUE;
        ::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
    }
    ::CloseHandle(h);
}

void RemoveAbandoned(const std::string& folder, const std::string& name) {
    const std::string stems[2] = {SideStem(name, kFileKind, kNameLimit), SideStem(name, kFolderKind, kNameLimit)};
    std::vector<std::string> found;
    for (const std::string& entry : ListFolder(folder.empty() ? "." : folder)) {
        const bool ours = !name.empty() ? IsSideName(entry, stems[0]) || IsSideName(entry, stems[1]) : IsSideNameOfAnyTarget(entry);
        if (ours) found.push_back(entry);
    }
    for (const std::string& entry : found) RemoveIfAbandoned(folder, entry);
}

// A new file created exclusively under `path` and locked at once.
int CreateLocked(const std::string& path) {
    if (!CountDiskChange()) {
        SetLastFileError(EIO);
        return -1;
    }
    const HANDLE h = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        win32::FailAt(path);
        return -1;
    }
    LockWhole(h, true);
    return win32::DescriptorOf(h);
}

}  // namespace

void RemoveAbandonedSideFiles(const std::string& target) { RemoveAbandoned(FolderPart(target), NamePart(target)); }

void RemoveAbandonedSideFilesIn(const std::string& folder) { RemoveAbandoned(WithSlash(folder), std::string()); }

int CreateSideFile(const std::string& target, std::string& sidePath, bool clearAbandoned) {
    const std::string folder = FolderPart(target);
    if (clearAbandoned) RemoveAbandonedSideFiles(target);
    const std::string stem = folder + SideStem(NamePart(target), kFileKind, kNameLimit);
    for (int attempt = 0; attempt < kSideAttempts; ++attempt) {
        const std::string candidate = stem + RandomPart();
        const int fd = CreateLocked(candidate);
        if (fd >= 0) {
            sidePath = candidate;
            return fd;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return -1;
}

int CreateSideFolder(const std::string& target, std::string& sidePath) {
    const std::string folder = FolderPart(target);
    RemoveAbandonedSideFiles(target);
    const std::string stem = folder + SideStem(NamePart(target), kFolderKind, kNameLimit);
    for (int attempt = 0; attempt < kSideAttempts; ++attempt) {
        const std::string candidate = stem + RandomPart();
        const std::wstring wide = SystemPath(candidate);
        if (!::CreateDirectoryW(wide.c_str(), nullptr)) {
            if (::GetLastError() == ERROR_ALREADY_EXISTS) continue;
            win32::Fail();
            return -1;
        }
        // Held open without leave for others to delete or rename it, until the writer is done.
        const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            win32::Fail();
            ::RemoveDirectoryW(wide.c_str());
            return -1;
        }
        const int fd = win32::DescriptorOf(h);
        if (fd >= 0) sidePath = candidate;
        return fd;
    }
    SetLastFileError(EEXIST);
    return -1;
}

SideFolder::SideFolder(const std::string& target) : m_target(target), m_fd(CreateSideFolder(target, m_path)) {
    if (m_fd < 0) m_path.clear();
}

SideFolder::~SideFolder() {
    if (m_fd >= 0) ::_close(m_fd);
    if (!m_path.empty()) {
        RemoveContents(m_path, 0);
        ::RemoveDirectoryW(SystemPath(m_path).c_str());
    }
}

bool SideFolder::Commit() {
    // A folder does not replace another on Windows: an empty target folder goes first.
    if (IsDirectory(m_target) && FolderIsEmpty(m_target)) ::RemoveDirectoryW(SystemPath(m_target).c_str());
    // Renamed through the handle that holds it, so the hold never lapses on the way.
    if (!win32::RenameByHandle(win32::HandleOf(m_fd), m_target, false)) {
        // Systems that rename only by path: the hold ends just before the rename.
        ::_close(m_fd);
        m_fd = -1;
        if (!::MoveFileExW(SystemPath(m_path).c_str(), SystemPath(m_target).c_str(), MOVEFILE_WRITE_THROUGH)) return win32::Fail();
    }
    m_path.clear();
    return true;
}

ReplacingFile::ReplacingFile(std::string target, Folder known, const OpenFolder*) : m_target(std::move(target)) {
    const int fd = CreateSideFile(m_target, m_tempPath, known == Folder::Unknown);
    if (fd < 0) {
        m_done = true;
        return;
    }
    m_file.Adopt(fd);
}

ReplacingFile::~ReplacingFile() {
    if (!m_done) Discard();
}

bool ReplacingFile::Commit(Sync sync) {
    if (m_done || !m_file.IsOpen()) return false;
    // Renamed while still open, so the lock never lapses while the file has its side name. A
    // read-only target is replaced all the same, as a rename replaces it on POSIX systems.
    std::uint32_t protection = 0;
    const bool protectedTarget = IsWriteProtected(m_target) && ReadFileProtection(m_target, protection);
    if (protectedTarget) ClearFileAttributes(m_target);
    if ((sync == Sync::Flush && !m_file.Flush()) || !RenameFile(m_tempPath, m_target)) {
        if (protectedTarget) RestoreFileProtection(m_target, protection);
        Discard();
        return false;
    }
    if (protectedTarget) RestoreFileProtection(m_target, protection);
    m_file.Close();
    m_done = true;
    return true;
}

bool ReplacingFile::CommitUnnamed(Sync sync) { return Commit(sync); }

void ReplacingFile::Discard() {
    if (!m_tempPath.empty()) DeleteFileAt(m_tempPath);
    m_file.Close();
    m_done = true;
}

}  // namespace vantrel
