#include "platform/paths.h"

#include <cctype>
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
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && IsPathSeparator(path[2]);
    const bool share = path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
    return drive || share;
}

std::string AbsolutePath(const std::string& path) {
    if (IsAbsolutePath(path)) return path;
    const std::wstring wide = win32::Wide(path);
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> buffer(n);
    const DWORD got = ::GetFullPathNameW(wide.c_str(), n, buffer.data(), nullptr);
    if (got == 0 || got >= n) return path;
    std::string full = win32::Utf8(std::wstring_view(buffer.data(), got));
    for (char& c : full)
        if (c == '\\') c = '/';
    return full;
}

}  // namespace vantrel
