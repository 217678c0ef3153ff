/*
 * Reads a path's kind, size and last write time, turns a time into local calendar fields, and
 * stamps an open file with a modification time. Reading and stamping use the same offset and
 * scale, so a whole second written comes back unchanged.
 */
#include "platform/file_times.h"

#include "platform/windows/win32.h"

namespace vantrel {

namespace {

// FILETIME counts 100 ns from 1601; time_t seconds from 1970.
constexpr std::int64_t kFileTimeTo1970 = 116444736000000000LL;

}  // namespace

bool StatusOf(const std::string& path, FileStatus& status) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(win32::SystemPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    status.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.regular = !status.folder && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    // Widened before the shift, as a 32-bit half would lose its bits: high 1 and low 0 give
    // 4294967296 bytes.
    status.length = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const std::int64_t ticks =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Fractions of a second are dropped: 15000000 ticks past 1970 give 1.
    status.modified = static_cast<std::time_t>((ticks - kFileTimeTo1970) / 10000000);
    return true;
}

bool LocalTimeOf(std::time_t when, std::tm& local) { return ::localtime_s(&local, &when) == 0; }

void SetModifiedTime(BinaryFile& file, std::time_t when) {
    const std::int64_t ticks = static_cast<std::int64_t>(when) * 10000000 + kFileTimeTo1970;
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(ticks);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    ::SetFileTime(win32::HandleOf(file.Descriptor()), nullptr, nullptr, &written);
}

}  // namespace vantrel
