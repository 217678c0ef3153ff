// What the two system sides of BinaryFile (posix/ and windows/) share with its portable part.
#pragma once

#include <cstdint>

namespace vantrel::binary_file_detail {

// How many of the `count` bytes about to be written a simulated full disk or a simulated death
// of the process (the last write allowed, torn) lets through: all when neither is simulated.
std::int64_t RoomForWrite(std::int64_t count, bool last);

// The system side: reads up to `count` bytes at the descriptor's position (fewer at the end of
// the file or on an error; no further read once `enough` have come), and writes them, stopping
// at the first failure with LastFileError set. Both return the bytes moved.
std::int64_t ReadUpTo(int fd, char* p, std::int64_t count, std::int64_t enough);
std::int64_t WriteUpTo(int fd, const char* p, std::int64_t count);

}  // namespace vantrel::binary_file_detail
