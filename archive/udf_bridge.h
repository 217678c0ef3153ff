// The UDF file system that many DVD images carry beside their ISO 9660 tree (a "bridge"): both
// describe the same files at the same sectors, so a file that changes its length or its place
// must change in both, or a reader that takes the UDF side would still find the old file.
//
// The UDF side is read from its anchor (sector 256, and the copies at the last sector and 256
// sectors before it when present) through the main and the reserve descriptor sequences, the
// partition and the logical volume, the logical volume's integrity record, the file set and
// every folder down to the file's own entry. Every descriptor's tag is checked (its checksum,
// its CRC over the length it gives and the sector it says it lies at) and every extent kept to
// the partition before anything is planned. What the change then rewrites is the file's entry
// (its length, recorded blocks and its one allocation descriptor, with the tag recomputed) and,
// when the file moves to the end of the image, the partition's length in both sequences and in
// the integrity record, and an anchor at the new last sector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/disc_image_replace.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

// The file as the ISO 9660 tree gives it, and where it goes.
struct UdfBridgeTarget {
    std::string sPath;              // as the image lists it, to tell empty files apart
    std::int64_t lOffset = 0, lSize = 0;
    std::int64_t lOldSpan = 0;      // the sectors it occupies, in bytes
    std::int64_t lNewOffset = 0, lNewSize = 0;
    bool bMoves = false;
    std::int64_t lNewImageSize = 0;  // with the one sector of the new anchor when it moves
};

// The sector of the recognition sequence after the ISO 9660 descriptors (from `lFirstSector`
// on) that names a UDF file system, or -1 when none does.
std::int64_t FindUdfBridge(BinaryFile& image, std::int64_t lImageSize, std::int64_t lFirstSector);

// Reads the image's UDF side, finds the target's file entry by its extent (an empty file by its
// path) and works out every change the target's replacement needs there. A failure says why:
// a descriptor is damaged, the two file systems disagree about the file, or the change cannot
// be kept consistent (a file in several extents, free-space records that would go stale).
Outcome PlanUdfBridgeChange(BinaryFile& image, std::int64_t lImageSize, const UdfBridgeTarget& target,
                            std::vector<DiscImagePatch>& patches);

// The 16-bit CRC of the descriptors' tags (polynomial 0x1021, starting at 0).
std::uint16_t UdfCrc(const std::uint8_t* p, std::size_t n);

}  // namespace vantrel
