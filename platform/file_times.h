// A file's kind, length and modification time from one status call, and its modification time
// set: the archives store their sub-files' dates as the game's machine showed them, as local
// calendar time without a time zone, which the callers convert (once per distinct date).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/binary_file.h"

namespace vantrel {

// What one look at a path tells (through a link, as the system opens it).
struct FileStatus {
    bool regular = false;
    bool folder = false;
    std::int64_t length = 0;  // a regular file's
    std::time_t modified = 0;
};
// False when nothing can be read at `path`.
bool StatusOf(const std::string& path, FileStatus& status);

// `when` as local calendar time; false when it cannot be told.
bool LocalTimeOf(std::time_t when, std::tm& local);

// Sets the open file's modification time to `when`; the access time stays. Ignored when the
// time cannot be set.
void SetModifiedTime(BinaryFile& file, std::time_t when);

}  // namespace vantrel
