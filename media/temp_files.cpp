/*
 * Builds temporary file paths by plain concatenation, so the folder text must bring its own
 * trailing separator.
 */
#include "media/temp_files.h"

#include "platform/temp_folder.h"

namespace vantrel {

std::string MediaTempPath(const char* prefix, std::int64_t position) {
    const std::string folder = GetTempFolder();
    if (folder.empty()) return {};
    return folder + prefix + std::to_string(position) + "_TMP";
}

}  // namespace vantrel
