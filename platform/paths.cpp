/*
 * Splits and joins paths purely as text, never asking the disk. The split falls after the last
 * separator, so folder part and name part joined again give the path unchanged: "a/b.afs" gives
 * "a/" and "b.afs".
 */
#include "platform/paths.h"

namespace vantrel {

namespace {
std::size_t LastSeparator(const std::string& path) {
    // The index is tested before it is decremented, so the unsigned count stops after 0 and an
    // empty path skips the loop.
    for (std::size_t i = path.size(); i-- > 0;)
        if (IsPathSeparator(path[i])) return i;
    return std::string::npos;
}
}  // namespace

std::string WithSlash(std::string folder) {
    // An empty folder also gets the slash and becomes "/", not the working folder.
    if (folder.empty() || !IsPathSeparator(folder.back())) folder += '/';
    return folder;
}

std::string FolderPart(const std::string& path) {
    const auto slash = LastSeparator(path);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
    const auto slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vantrel
