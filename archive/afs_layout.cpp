/*
 * Computes where the parts of an AFS archive lie and writes a whole archive from a layout of
 * reserved spaces, stored sizes and name entries. The header length fixes the first slot; adding
 * up the reserved spaces then gives each later start and, after the last slot, the name block.
 * WriteAfsLayout writes header, slots and names in that order and leaves the slots' contents to a
 * callback. Sizing and writing must treat the single empty sub-file alike, since it has no name
 * block of its own.
 */
#include "archive/afs_layout.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/afs_file.h"

namespace vantrel {

namespace {
constexpr std::int64_t kNameEntry = kAfsNameEntrySize;
}

std::int64_t RoundUpToAfsBlock(std::int64_t n) { return (n + kAfsBlock - 1) / kAfsBlock * kAfsBlock; }

// Raises a small size to the least one that still rounds up to the whole slot in 2048-byte blocks:
// 100 bytes in a space of 4096 are stored as 2049, while 3000 stay 3000. With space 0 the second
// operand is negative, so n stands.
std::uint32_t AfsStoredSize(std::int64_t n, std::int64_t space) {
    return static_cast<std::uint32_t>(std::max<std::int64_t>(n, space - 2047));
}

// The 16 bytes are signature, count and the two name-block words. With 2048-byte blocks, 254
// sub-files fill one block exactly and the 255th takes the header to 4096.
std::int64_t AfsHeaderLength(std::int32_t count) {
    return RoundUpToAfsBlock(16 + 8 * static_cast<std::int64_t>(std::max(count, 0)));
}

std::int64_t AfsLayoutLength(const std::vector<std::int64_t>& spaces) {
    const auto count = static_cast<std::int32_t>(spaces.size());
    // No name block is added here: the single empty sub-file's entry lies inside the header.
    if (count == 0 || (count == 1 && spaces[0] == 0)) return AfsHeaderLength(count);
    std::int64_t length = AfsHeaderLength(count);
    for (const std::int64_t s : spaces) length += s;
    return length + RoundUpToAfsBlock(kNameEntry * count);
}

// Entry 0 gets the count, entry 1 the start of sub-file 0, entry 2 its size, entry 3 the start of
// sub-file 1. Words past the table read as 0.
std::uint32_t AfsCopyWord(std::int32_t count, const std::vector<std::uint32_t>& table, std::int64_t k) {
    if (k == 0) return static_cast<std::uint32_t>(count);
    return k > 0 && static_cast<std::size_t>(k - 1) < table.size() ? table[static_cast<std::size_t>(k - 1)] : 0;
}

void SetAfsCopyWords(Bytes& nameBlock, std::int32_t count, const std::vector<std::uint32_t>& table) {
    // A name block cut short may end in a partial entry, which is left untouched.
    const std::int64_t entries = std::min<std::int64_t>(count, static_cast<std::int64_t>(nameBlock.size()) / kNameEntry);
    std::span<std::uint8_t> block(nameBlock);
    for (std::int64_t k = 0; k < entries; ++k) WriteUInt32LE(block, kNameEntry * k + 44, AfsCopyWord(count, table, k));
}

std::vector<std::uint32_t> AfsLayoutTable(const AfsLayout& layout) {
    std::vector<std::uint32_t> table;
    std::int64_t running = AfsHeaderLength(static_cast<std::int32_t>(layout.spaces.size()));
    for (std::size_t i = 0; i < layout.spaces.size(); ++i) {
        // The cast relies on the caller having checked the range, as WriteAfsLayout does before it
        // calls this.
        table.push_back(static_cast<std::uint32_t>(running));
        table.push_back(i < layout.storedSizes.size() ? layout.storedSizes[i] : 0);
        running += layout.spaces[i];
    }
    return table;
}

Outcome WriteAfsLayout(BinaryFile& out, std::int64_t base, const AfsLayout& layout, const AfsSlotWriter& writeSlot,
                       const AfsWriteProgress& onWritten, AfsSlotWrites slotWrites) {
    const auto cannotWrite = [] { return Outcome::Failure("cannot write the archive: " + LastFileError()); };
    const Outcome stopped = Outcome::Failure("the writing was stopped");
    const auto count = static_cast<std::int32_t>(layout.spaces.size());
    const std::int64_t headerLength = AfsHeaderLength(count);
    const bool singleEmpty = count == 1 && layout.spaces[0] == 0;

    // Every offset of the new layout must fit its 32-bit field.
    std::int64_t nameOffset = headerLength;
    for (const std::int64_t s : layout.spaces) nameOffset += s;
    if (nameOffset > std::numeric_limits<std::uint32_t>::max() || base < 0 ||
        layout.storedSizes.size() != layout.spaces.size())
        return Outcome::Failure("the archive's offsets would not fit their 32-bit fields");

    Bytes header(static_cast<std::size_t>(headerLength), 0);
    std::memcpy(header.data(), kAfsSignature, sizeof kAfsSignature);
    WriteUInt32LE(header, 4, static_cast<std::uint32_t>(count));
    const std::vector<std::uint32_t> table = AfsLayoutTable(layout);
    for (std::size_t w = 0; w < table.size(); ++w) WriteUInt32LE(header, 8 + 4 * static_cast<std::int64_t>(w), table[w]);
    WriteUInt32LE(header, 8 + 8 * static_cast<std::int64_t>(count), static_cast<std::uint32_t>(nameOffset));
    WriteUInt32LE(header, 12 + 8 * static_cast<std::int64_t>(count), static_cast<std::uint32_t>(kNameEntry * count));
    if (!out.WriteAt(base, header.data(), headerLength)) return cannotWrite();
    if (onWritten && !onWritten(headerLength)) return stopped;

    // The output grows strictly forwards: each slot is written whole before the next.
    std::int64_t slot = base + headerLength;
    for (std::int32_t i = 0; i < count; ++i) {
        if (slotWrites == AfsSlotWrites::AtPosition && !out.Seek(slot)) return cannotWrite();
        if (!writeSlot(i, slot)) return Outcome::Failure("cannot write sub-file " + std::to_string(i) + " of the archive");
        // Advances by the reserved space, however much the callback wrote, so slots stay where the
        // table says.
        slot += layout.spaces[static_cast<std::size_t>(i)];
    }

    const ByteView names = layout.nameBlock;
    if (!singleEmpty) {
        const std::int64_t nameBytes = kNameEntry * count;
        Bytes block(static_cast<std::size_t>(RoundUpToAfsBlock(nameBytes)), 0);
        // Missing entries stay zero and surplus bytes are dropped. Copy words go out as the layout
        // holds them.
        std::copy_n(names.begin(), std::min<std::size_t>(names.size(), static_cast<std::size_t>(nameBytes)), block.begin());
        const auto blockLength = static_cast<std::int64_t>(block.size());
        if (!out.WriteAt(slot, block.data(), blockLength)) return cannotWrite();
        if (onWritten && !onWritten(blockLength)) return stopped;
    } else {
        // The header's own fields end at byte 24 here, so the date and copy word fit at 32 to 47
        // without overwriting them.
        std::uint8_t tail[16] = {};
        if (names.size() >= static_cast<std::size_t>(kNameEntry)) std::memcpy(tail, names.data() + 32, 16);
        if (!out.WriteAt(base + 32, tail, 16)) return cannotWrite();
    }
    return Outcome::Success();
}

}  // namespace vantrel
