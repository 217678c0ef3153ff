// Moving bytes between files: zero filling, reserving room for a file about to be written, and
// copying a range of one file into another as fast as the system allows.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/binary_file.h"

namespace vantrel {

// Largest piece any long copy moves at once.
inline constexpr std::int64_t kCopyBufferSize = 32768;

// Writes `count` zero bytes at the current position in pieces of up to 1 MiB (a gap of a
// regenerated archive is one write), telling `onWritten` of each piece, which may stop the
// writing. True when every piece was written whole (at once when count is 0 or less).
bool WriteZeros(BinaryFile& file, std::int64_t count, const std::function<bool(std::int64_t)>& onWritten = {});

// Reserves the first `length` bytes of a new `file` that is about to be written from start to
// end, where that makes the writing cheaper: a file system that allocates blocks as a file grows
// then takes them all in one go. A memory-backed one would allocate and clear the memory at
// once, only for the writing to overwrite it, so nothing is reserved there. The size of the
// file does not change. False only when the disk has no room for `length` bytes.
bool ReserveForWriting(BinaryFile& file, std::int64_t length);

// Copies `count` bytes from offset `fromOffset` of `from` to the current position of `to`
// without a buffer in the process where the system allows it: by the kernel's file-to-file
// copy where both lie at the same place within a page, else through a pipe; otherwise through
// one buffer of 1 MiB. `onWritten` hears of every piece and may cancel. Returns the bytes
// copied (fewer when `from` ends early), or −1 when a write fails or the copy is cancelled.
std::int64_t CopyFileData(BinaryFile& from, std::int64_t fromOffset, BinaryFile& to, std::int64_t count,
                          const std::function<bool(std::int64_t bytesWritten)>& onWritten = {});

// For tests of the copy's fallbacks: of the kernel's copying calls that CopyFileData makes from
// now on (file-to-file copies and the splices into and out of its pipe, counted together from
// 0), call number `call` moves at most `limit` bytes and every later one is refused with
// `error`, as a system that does not copy between two files refuses, until this is called
// again. A negative `call` ends the simulation.
void SimulateCopyRefusal(int call, std::int64_t limit, int error);

// Copies `count` bytes from the current position of `from` to that of `to` through one buffer
// of at most 32768 bytes. Returns the number of bytes copied (fewer when `from` ends early or a
// write is short).
std::int64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::int64_t count);

}  // namespace vantrel
