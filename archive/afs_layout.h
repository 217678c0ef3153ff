// The layout of every archive this system writes, whatever its sub-files come from: the
// regeneration of a loaded archive (clsAfsFile::RebuildAFS) and the packing of a folder both
// write through WriteAfsLayout.
//
// At `base`: the header of 16 + 8·count bytes rounded up to 2048 ("AFS", NUL, the count, each
// sub-file's start and stored size, the name block's offset and size 48·count); sub-file i in a
// slot of its reserved space starting where sub-file i − 1's slot ends; then the 48·count bytes
// of name entries, padded with zeros to a multiple of 2048. One sub-file with no space reserved
// is the single empty slot: no name block is written, bytes 32 to 47 of its entry (date and
// copy word) go into the header's padding, and the archive is 2048 bytes long.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

inline constexpr std::int64_t kAfsBlock = 2048;

// n rounded up to a multiple of 2048.
std::int64_t RoundUpToAfsBlock(std::int64_t n);

// The stored size of a slot of reserved space `space` holding `n` bytes: the larger of n and
// space − 2047, so that archives written here may record sizes larger than the data put in
// (with zero bytes after it).
std::uint32_t AfsStoredSize(std::int64_t n, std::int64_t space);

// Header of 16 + 8·count bytes rounded up to 2048.
std::int64_t AfsHeaderLength(std::int32_t count);

// Length of the archive written with these reserved spaces (2048 for the single empty slot).
std::int64_t AfsLayoutLength(const std::vector<std::int64_t>& spaces);

// The words of a header (count, then start and stored size of each sub-file) that the last
// word of each name entry copies: entry 0 the count, entry k word k − 1 of `table`.
// Regeneration takes the table of the archive as it was loaded, a pack the table of the header
// it writes (AfsLayoutTable), so both go through the one rule: AfsCopyWord.
void SetAfsCopyWords(Bytes& nameBlock, std::int32_t count, const std::vector<std::uint32_t>& table);
// The copy word of name entry k: the count for entry 0, else word k − 1 of `table` (0 past it).
std::uint32_t AfsCopyWord(std::int32_t count, const std::vector<std::uint32_t>& table, std::int64_t k);

struct AfsLayout {
    std::vector<std::int64_t> spaces;        // reserved space of each sub-file
    std::vector<std::uint32_t> storedSizes;  // the size each table entry records
    ByteView nameBlock;                      // up to 48·count bytes; entries missing are zeros
};

// The table of the header WriteAfsLayout writes for `layout`: each sub-file's start (relative
// to the archive: the header's length, then one slot after another) and stored size.
std::vector<std::uint32_t> AfsLayoutTable(const AfsLayout& layout);

// Called after every piece written with its length; false stops the writing.
using AfsWriteProgress = std::function<bool(std::int64_t bytesWritten)>;
// Writes sub-file i into its slot (at absolute offset `slotOffset`), at most its reserved
// space. False fails the writing. What it leaves of the slot stays a gap, which reads as zeros
// once the name block behind it is written.
using AfsSlotWriter = std::function<bool(std::int32_t i, std::int64_t slotOffset)>;
// Where the slot writer writes: at the output's position, which is then put at each slot's
// start first, or at offsets of its own (seeking itself where it needs to), sparing a seek per
// slot when the slots are many and small.
enum class AfsSlotWrites { AtPosition, ByOffset };

// Writes the archive at `base` of `out`: header, each slot through `writeSlot`, name block.
// A failure when an offset would not fit its 32-bit field, or a write fails or is stopped.
Outcome WriteAfsLayout(BinaryFile& out, std::int64_t base, const AfsLayout& layout, const AfsSlotWriter& writeSlot,
                       const AfsWriteProgress& onWritten = {}, AfsSlotWrites slotWrites = AfsSlotWrites::AtPosition);

}  // namespace vantrel
