/*
 * Both writers pass all the bytes in one Write and take any other count than the full size as
 * failure.
 */
#include "platform/whole_file.h"

#include <cstdint>

namespace vantrel {

bool WriteWholeFile(const std::string& sFile, ByteView content) {
    if (sFile.empty()) return false;
    const auto size = static_cast<std::int64_t>(content.size());
    {
        BinaryFile file(sFile, BinaryFile::Mode::Create);
        // Returns before the deletion below, which would otherwise hit a file this call did not
        // create.
        if (!file.IsOpen()) return false;
        if (file.Write(content.data(), size) == size) return true;
    }
    // The inner block has closed the file by now.
    DeleteFileAt(sFile);
    return false;
}

bool ReplaceWholeFile(const std::string& sFile, ByteView content, ReplacingFile::Sync sync) {
    if (sFile.empty()) return false;
    ReplacingFile out(sFile);
    const auto size = static_cast<std::int64_t>(content.size());
    // The order matters: Commit is reached only after a full write.
    return out.IsOpen() && out.File().Write(content.data(), size) == size && out.Commit(sync);
}

}  // namespace vantrel
