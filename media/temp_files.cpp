#include "media/temp_files.h"

#include "workbench/platform/binary_file.h"
#include "workbench/platform/file_helpers.h"

namespace vantrel {

std::string MediaTempPath(const char* prefix, std::int64_t position) {
    const std::string folder = GetTempFolder();
    if (folder.empty()) return {};
    return folder + prefix + std::to_string(position) + "_TMP";
}

bool WriteWholeFile(const std::string& sFile, ByteView content) {
    if (sFile.empty()) return false;
    const auto size = static_cast<std::int64_t>(content.size());
    {
        BinaryFile file(sFile, BinaryFile::Mode::Create);
        if (!file.IsOpen()) return false;
        if (file.Write(content.data(), size) == size) return true;
    }
    DeleteFileAt(sFile);
    return false;
}

}  // namespace vantrel
