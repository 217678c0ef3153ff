// An independent reader of the archives this system writes, for tests: it parses the bytes
// itself (no clsAfsFile) and lists every way they break the written layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace vantrel::testkit {

struct WrittenArchive {
    std::int64_t base = 0;
    std::uint32_t count = 0;
    std::vector<std::uint32_t> starts, sizes;  // relative, as stored
    std::uint32_t nameOffset = 0, nameSize = 0;
};

// The little-endian 32-bit value at `at`; 0xFFFFFFFF when it does not lie inside `b`.
std::uint32_t Le32(const Bytes& b, std::int64_t at);
// True when every byte of [from, to) is zero; false when the range is not inside `b`.
bool AllZero(const Bytes& b, std::int64_t from, std::int64_t to);
// The header of the archive at `base` as stored.
WrittenArchive ParseWritten(const Bytes& file, std::int64_t base);

// Problems of the archive at `base` written with the reserved spaces `spaces`, whose name
// entries must carry `copyWords` (one per entry). Checks: signature; header of 16 + 8·count
// bytes zero-padded to a multiple of 2048; each start the previous start plus its space;
// stored sizes between space − 2047 and space; name block at the end of the last slot, 48
// bytes per entry with its copy word, zero-padded to 2048 (or, for one slot of space 0, the
// entry's tail at base + 32 and nothing after the 2048 header bytes).
std::vector<std::string> LayoutProblems(const Bytes& file, std::int64_t base, const std::vector<std::int64_t>& spaces,
                                        const std::vector<std::uint32_t>& copyWords);

// The header words at 4 + 4k of the archive at `base`: the copy words a rebuild must write.
std::vector<std::uint32_t> HeaderWords(const Bytes& file, std::int64_t base);

}  // namespace vantrel::testkit
