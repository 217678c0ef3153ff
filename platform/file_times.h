// A file's modification time, read and set as local calendar time: the archives store their
// sub-files' dates as the game's machine showed them, without a time zone.
#pragma once

#include <ctime>
#include <string>

#include "platform/binary_file.h"

namespace vantrel {

// The modification time of `path` as local time; false when it cannot be read.
bool ModifiedLocalTime(const std::string& path, std::tm& local);

// Sets the open file's modification time to the local time `local` (tm_isdst may be −1); the
// access time stays. Ignored when the time cannot be told or set.
void SetModifiedLocalTime(BinaryFile& file, std::tm local);

}  // namespace vantrel
