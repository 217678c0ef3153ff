/*
 * Answers questions about path syntax and finds the folder the running program was started from,
 * with forward slashes and a slash at the end, or "./" when it cannot be told.
 */
#include "platform/paths.h"

#include <vector>

#include "platform/windows/win32.h"

namespace vantrel {

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string GetAppFolder() {
    // The buffer grows until the whole path fits (long paths exceed MAX_PATH).
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return "./";
        // A cut-off path returns the full buffer size, so only a smaller count proves that the
        // whole path arrived.
        if (n < buffer.size()) {
            std::string path = win32::Utf8(std::wstring_view(buffer.data(), n));
            for (char& c : path)
                if (c == '\\') c = '/';
            const auto slash = path.rfind('/');
            return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool IsAbsolutePath(const std::string& path) {
    if (!path.empty() && IsPathSeparator(path.front())) return true;
    // "C:/x" is absolute, but "C:x" is not: it depends on the drive's current folder.
    const bool letter = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return letter && path[1] == ':' && IsPathSeparator(path[2]);
}

}  // namespace vantrel
