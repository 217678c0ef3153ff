#include "platform/file_times.h"

#include <sys/stat.h>

namespace vantrel {

bool ModifiedLocalTime(const std::string& path, std::tm& local) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && ::localtime_r(&st.st_mtime, &local) != nullptr;
}

void SetModifiedLocalTime(BinaryFile& file, std::tm local) {
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) return;
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    ::futimens(file.Descriptor(), times);
}

}  // namespace vantrel
