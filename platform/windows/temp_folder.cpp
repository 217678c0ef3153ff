// The private temporary folder on Windows: the user's own temporary folder (which only that user
// may open) and a subfolder "afsvantrel" in it; $TMPDIR, when set, stands in for the former.
#include "platform/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <random>

#include "platform/paths.h"
#include "platform/windows/win32.h"

namespace vantrel {

std::string GetTempFolder() {
    std::string base;
    const wchar_t* env = ::_wgetenv(L"TMPDIR");
    if (env != nullptr && *env != L'\0') {
        base = win32::Utf8(env);
    } else {
        wchar_t buffer[MAX_PATH + 2];
        const DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
        if (n == 0 || n > MAX_PATH + 1) return {};
        base = win32::Utf8(std::wstring_view(buffer, n));
    }
    for (char& c : base)
        if (c == '\\') c = '/';
    const std::string folder = WithSlash(base) + "afsvantrel";
    const std::wstring wide = win32::SystemPath(folder);
    if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    // A link planted in its place would lead the fixed names elsewhere: refused.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return {};
    return folder + "/";
}

bool OpenScratchFile(BinaryFile& file) {
    const std::string folder = GetTempFolder();
    if (folder.empty()) return false;
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = folder + "scratch-" + std::to_string(random());
        // Removed by the system as soon as it is closed, or when the program ends.
        const HANDLE h = ::CreateFileW(win32::SystemPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return win32::Fail();
        }
        const int fd = win32::DescriptorOf(h);
        if (fd < 0) return false;
        file.Adopt(fd);
        return true;
    }
    SetLastFileError(EEXIST);
    return false;
}

}  // namespace vantrel
