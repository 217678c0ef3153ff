/*
 * Reads a path's kind, length and modification time, and sets that time through an open file, in
 * whole seconds.
 */
#include "platform/file_times.h"

#include <sys/stat.h>

namespace vantrel {

bool StatusOf(const std::string& path, FileStatus& status) {
    struct stat st {};
    // Follows links, so a link whose target is gone fails.
    if (::stat(path.c_str(), &st) != 0) return false;
    status.regular = S_ISREG(st.st_mode);
    status.folder = S_ISDIR(st.st_mode);
    status.length = static_cast<std::int64_t>(st.st_size);
    status.modified = st.st_mtime;
    return true;
}

bool LocalTimeOf(std::time_t when, std::tm& local) { return ::localtime_r(&when, &local) != nullptr; }

void SetModifiedTime(BinaryFile& file, std::time_t when) {
    // The first entry is the access time, left as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    ::futimens(file.Descriptor(), times);
}

}  // namespace vantrel
