// What the two system sides of BinaryFile (posix/ and windows/) share with its portable part.
#pragma once

#include <cstdint>

namespace vantrel::binary_file_detail {

// How many of the `count` bytes about to be written a simulated full disk or a simulated death
// of the process (the last write allowed, torn) lets through: all when neither is simulated.
std::int64_t RoomForWrite(std::int64_t count, bool last);

}  // namespace vantrel::binary_file_detail
