#include "platform/open_folder.h"

#include <cerrno>

#include "platform/paths.h"
#include "platform/windows/win32.h"

namespace vantrel {

// Windows has no folder descriptors to look up names from: the folder is kept by its path, and
// each name is joined to it. A link is known from the listing's attributes and refused when a
// file is opened. The listing reads no file: each is opened when it is needed.

OpenFolder::~OpenFolder() = default;

bool OpenFolder::Open(const std::string& path) {
    m_path = path;
    m_fd = IsDirectory(path) ? 0 : -1;
    if (m_fd < 0) SetLastFileError(ENOTDIR);
    return m_fd >= 0;
}

bool OpenFolder::OpenChild(const OpenFolder& parent, const std::string& name) {
    m_path = WithSlash(parent.m_path) + name;
    const DWORD attributes = ::GetFileAttributesW(win32::SystemPath(m_path).c_str());
    m_fd = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                   (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0
               ? 0
               : -1;
    if (m_fd < 0) SetLastFileError(ENOTDIR);
    return m_fd >= 0;
}

bool OpenFolder::IsOpen() const { return m_fd >= 0; }

int OpenFolder::Descriptor() const { return -1; }

bool OpenFolder::List(std::vector<FolderEntry>& entries, SmallFileReads*) const {
    entries.clear();
    WIN32_FIND_DATAW data;
    const HANDLE h = ::FindFirstFileExW(win32::SystemPath(WithSlash(m_path.empty() ? "." : m_path) + "*").c_str(),
                                        FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return win32::Fail();
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry entry;
        entry.name = win32::Utf8(name);
        entry.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (!entry.link) StatusOf(WithSlash(m_path) + entry.name, entry.status);
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(h, &data));
    const DWORD error = ::GetLastError();
    ::FindClose(h);
    return error == ERROR_NO_MORE_FILES || win32::Fail(error);
}

bool OpenFolder::OpenFile(const std::string& name, BinaryFile& file) const {
    file.Close();
    // The link itself is opened, and refused, rather than what it points to.
    const HANDLE h = ::CreateFileW(win32::SystemPath(WithSlash(m_path) + name).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return win32::Fail();
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        ::CloseHandle(h);
        SetLastFileError((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : ELOOP);
        return false;
    }
    const int fd = win32::DescriptorOf(h);
    if (fd < 0) {
        SetLastFileError(EMFILE);
        return false;
    }
    file.Adopt(fd);
    return true;
}

}  // namespace vantrel
