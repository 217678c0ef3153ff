#include "platform/file_times.h"

#include "platform/windows/win32.h"

namespace vantrel {

namespace {

// FILETIME counts 100 ns from 1601; time_t seconds from 1970.
constexpr std::int64_t kFileTimeTo1970 = 116444736000000000LL;

}  // namespace

bool ModifiedLocalTime(const std::string& path, std::tm& local) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(win32::SystemPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    const std::int64_t ticks =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    const std::time_t when = static_cast<std::time_t>((ticks - kFileTimeTo1970) / 10000000);
    return ::localtime_s(&local, &when) == 0;
}

void SetModifiedLocalTime(BinaryFile& file, std::tm local) {
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) return;
    const std::int64_t ticks = static_cast<std::int64_t>(when) * 10000000 + kFileTimeTo1970;
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(ticks);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    ::SetFileTime(win32::HandleOf(file.Descriptor()), nullptr, nullptr, &written);
}

}  // namespace vantrel
