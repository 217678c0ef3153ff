/*
 * Finds the running program's folder and applies the rule that paths are absolute when they begin
 * with '/'.
 */
#include "platform/paths.h"

#include <unistd.h>
#include <vector>

namespace vantrel {

bool IsPathSeparator(char c) { return c == '/'; }

std::string GetAppFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "./";
    // readlink adds no terminator, so the length comes from its result.
    std::string path(buf.data(), static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace vantrel
