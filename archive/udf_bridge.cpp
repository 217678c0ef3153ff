/*
 * Plans the byte patches that keep a disc image's UDF structures in step when one file in it gets
 * a new size or place; it only reads the image and hands the patches back. FindUdfBridge looks for
 * the mark of a UDF file system, and PlanUdfBridgeChange runs a fresh UdfPlanner. The planner goes
 * from the anchors to the descriptor sequences, the partition, the integrity record and the folder
 * tree, each step relying on fields the earlier ones filled. The walk gathers the entries matching
 * the target and notes what else overlaps its sectors; patches are made only after exactly one
 * match and no overlap.
 */
#include "archive/udf_bridge.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>

#include "platform/binary_file.h"
#include "platform/text_case.h"

namespace vantrel {

namespace {

constexpr std::int64_t kBlock = 2048;
// This anchor must be present and valid; the copies near the end of the volume are optional.
constexpr std::uint32_t kAnchorSector = 256;
constexpr int kRecognitionSectors = 16;
// Descriptor sequences and the integrity sequence are a few sectors; more is not a real image.
constexpr std::uint32_t kMaxSequenceSectors = 64;
// Bounds the recursion of WalkFolder: the root has depth 0, a folder at depth 64 is still read and
// one at depth 65 is refused.
constexpr int kMaxFolderDepth = 64;
// A folder is read whole; a real one holds thousands of records, not millions.
constexpr std::uint64_t kMaxFolderBytes = 64u << 20;
// An allocation descriptor keeps its length in 30 bits, and a recorded extent ends a block short
// of that: the largest file one extent holds.
constexpr std::int64_t kMaxExtent = 0x3FFFFFFF - (kBlock - 1);

// Tag identifiers.
enum : std::uint16_t {
    kTagAnchor = 2, kTagPointer = 3, kTagPartition = 5, kTagLogicalVolume = 6, kTagTerminator = 8,
    kTagIntegrity = 9, kTagFileSet = 256, kTagFileId = 257, kTagFileEntry = 261, kTagExtendedEntry = 266,
};

// A tag: identifier, version, checksum (of the tag's other 15 bytes), serial, CRC and its
// length (of the bytes after the tag), and the sector the descriptor says it lies at (an
// absolute sector for the volume's descriptors, a block of the partition for the file set's).
constexpr int kTagSize = 16;
constexpr int kTagChecksum = 4, kTagCrc = 8, kTagCrcLength = 10, kTagLocation = 12;

// Offsets in the descriptors.
constexpr int kAnchorMain = 16, kAnchorReserve = 24;
constexpr int kPdNumber = 22, kPdContents = 24, kPdHeader = 56, kPdHeaderSize = 40, kPdAccess = 184, kPdStart = 188,
              kPdLength = 192, kPdEnd = 196;
constexpr int kLvdBlockSize = 212, kLvdFileSet = 248, kLvdMapLength = 264, kLvdMapCount = 268, kLvdIntegrity = 432,
              kLvdMaps = 440;
// With one partition the tables are two 32-bit values, its free space at offset 80 and its size at
// 84, so the size is read and written at kLvidTables + 4.
constexpr int kLvidType = 28, kLvidNext = 32, kLvidPartitions = 72, kLvidImplUse = 76, kLvidTables = 80;
constexpr int kFsdRoot = 400, kFsdEnd = 416;
constexpr int kFidCharacteristics = 18, kFidNameLength = 19, kFidIcb = 20, kFidImplUse = 36, kFidFixed = 38;
constexpr std::uint8_t kFidFolder = 0x02, kFidDeleted = 0x04, kFidParent = 0x08;
// File entries: the ICB tag, then the fields that differ between the two kinds.
constexpr int kIcbStrategy = 16 + 4, kIcbFileType = 16 + 11, kIcbFlags = 16 + 18;
// These two offsets hold for plain and extended entries alike; the count of recorded blocks (64 or
// 72) and the end of the fixed part (176 or 216) do not.
constexpr int kEntryLinks = 48, kEntryLength = 56;
constexpr std::uint8_t kFileTypeFolder = 4;
// The value of the low three bits of the ICB flags: how an entry lists its extents, or, for
// kEmbedded, that the data itself takes the place of the list.
enum AdKind { kShort = 0, kLong = 1, kExtended = 2, kEmbedded = 3 };

// The Get and Put helpers go byte by byte, little-endian, so they depend neither on the host's
// byte order nor on the alignment of the pointer.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
    // The top byte is widened to unsigned before the shift, as a value of 0x80 or more shifted by
    // 24 would not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Get64(const std::uint8_t* p) { return Get32(p) | (std::uint64_t(Get32(p + 4)) << 32); }
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::uint8_t* p, std::uint64_t v) {
    Put32(p, static_cast<std::uint32_t>(v));
    Put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// The root's path is the empty string, which would leave a gap in a message.
std::string Shown(const std::string& sPath) { return sPath.empty() ? std::string("/") : sPath; }

// The sum of the tag's bytes modulo 256. The checksum's own byte is left out, so the result is the
// same before and after it is stored.
std::uint8_t TagChecksum(const std::uint8_t* tag) {
    unsigned sum = 0;
    for (int i = 0; i < kTagSize; ++i)
        if (i != kTagChecksum) sum += tag[i];
    return static_cast<std::uint8_t>(sum);
}

// Sets the tag's CRC length, CRC and checksum after its descriptor changed.
void Retag(std::uint8_t* desc, std::size_t nLength, std::uint32_t nLocation) {
    // The order matters: the checksum covers the location, the CRC length and the CRC, so it comes
    // last. nLength counts from the tag's first byte; 512 gives a CRC length of 496.
    Put32(desc + kTagLocation, nLocation);
    Put16(desc + kTagCrcLength, static_cast<std::uint16_t>(nLength - kTagSize));
    Put16(desc + kTagCrc, UdfCrc(desc + kTagSize, nLength - kTagSize));
    desc[kTagChecksum] = TagChecksum(desc);
}

// A run of blocks from one allocation descriptor. nLength is in bytes and need not be a multiple
// of the block size; bRecorded is false for space that holds no written data.
struct Extent {
    std::uint32_t nBlock = 0;  // in the partition
    std::uint32_t nLength = 0;
    bool bRecorded = true;
};

// A file entry as ReadEntry leaves it: the whole block, so that PlanEntry can change it in place,
// and the fields taken from it. `extents` stays empty when the data is embedded.
struct Entry {
    std::uint32_t nBlock = 0;
    std::array<std::uint8_t, kBlock> bytes{};
    bool bExtended = false;
    std::uint8_t nFileType = 0;
    int nAdKind = 0;
    std::uint64_t lLength = 0;
    std::uint32_t nAdAt = 0, nAdLength = 0;  // the allocation descriptors in `bytes`
    std::vector<Extent> extents;
};

// A file that matches the target. Only the block of its entry is kept; PlanEntry reads the entry
// again from there.
struct Candidate {
    std::string sPath;
    std::uint32_t nEntry = 0;
};

// Serves one call of Plan, since the fields gather state and are not reset. Methods that return
// bool store the reason through Fail or Damaged before they return false, and callers pass the
// false straight up.
class UdfPlanner {
public:
    // A partial sector at the image's end is not counted, so it is never read. The target is
    // copied, but the image is held by reference and must outlive the planner.
    UdfPlanner(BinaryFile& image, std::int64_t lImageSize, const UdfBridgeTarget& target)
        : m_image(image), m_nSectors(static_cast<std::uint64_t>(lImageSize / kBlock)), m_target(target) {}

    // Appends to `patches`. After a failure the vector may already hold some, as the entry's patch
    // is added before the partition's growth is checked, so its content counts only with Success.
    Outcome Plan(std::vector<DiscImagePatch>& patches);

private:
    // Returns false so that a check can end with `return Fail(...)`. Used directly it reports a
    // layout this change does not handle; Damaged is for structures that contradict themselves or
    // each other.
    bool Fail(std::string s) {
        m_sReason = std::move(s);
        return false;
    }
    bool Damaged(const std::string& sWhat) { return Fail("The image's UDF file system is damaged: " + sWhat + "."); }

    // The sector is 64 bits wide so that a partition start plus a block, both 32-bit, cannot wrap
    // before it is compared with the image's size.
    bool ReadSector(std::uint64_t nSector, std::uint8_t* p) {
        return nSector < m_nSectors && m_image.ReadAt(static_cast<std::int64_t>(nSector) * kBlock, p, kBlock);
    }
    // Checks a descriptor's tag: identifier, checksum, location and a CRC that covers at least
    // the `nUsed` bytes read from it and stays inside its sector.
    bool CheckTag(const std::uint8_t* p, std::uint16_t nId, std::uint32_t nLocation, std::size_t nUsed,
                  std::size_t nAvailable, const std::string& sWhat) {
        // The identifier is tested first, so a sector that holds something else is reported as
        // missing rather than as a bad checksum.
        if (Get16(p) != nId) return Damaged(sWhat + " is missing");
        if (TagChecksum(p) != p[kTagChecksum]) return Damaged(sWhat + " has a bad tag checksum");
        if (Get32(p + kTagLocation) != nLocation) return Damaged(sWhat + " gives the wrong location");
        const std::size_t nCrc = Get16(p + kTagCrcLength);
        // Must come before the CRC is computed: the stored length can be up to 65535, far past the
        // buffer. For an anchor (32 bytes used, 512 available) it accepts CRC lengths from 16 to
        // 496.
        if (kTagSize + nCrc < nUsed || kTagSize + nCrc > nAvailable) return Damaged(sWhat + " has a bad CRC length");
        if (UdfCrc(p + kTagSize, nCrc) != Get16(p + kTagCrc)) return Damaged(sWhat + " has a bad CRC");
        return true;
    }
    bool ReadAnchors();
    bool ReadSequence(std::uint32_t nLength, std::uint32_t nSector, const std::string& sName);
    bool ReadIntegrity();
    bool ReadEntry(std::uint32_t nBlock, Entry& entry, const std::string& sPath);
    bool WalkFolder(const Entry& folder, const std::string& sPath, int nDepth);
    void InTheWay(std::uint32_t nBlock, std::uint64_t lLength, const std::string& sWhat);
    bool PlanEntry(const Candidate& c, std::vector<DiscImagePatch>& patches);

    BinaryFile& m_image;
    // Whole sectors in the image; ReadSector refuses any sector at or past this.
    std::uint64_t m_nSectors;
    UdfBridgeTarget m_target;
    std::string m_sReason;

    // The anchor of sector 256. It gives the place of both descriptor sequences and is later the
    // template for the anchor at the grown image's end.
    std::array<std::uint8_t, 512> m_anchor{};
    std::vector<std::uint32_t> m_anchors;  // the sectors of the anchors found
    struct Sequence {
        std::uint32_t nStart = 0, nLength = 0;  // sectors
        std::uint32_t nPartitionSector = 0;     // where its partition descriptor lies
        std::array<std::uint8_t, kBlock> partition{}, volume{};
    };
    // The main sequence is first, then the reserve one when it lies at another sector. Both
    // partition descriptors are patched when the partition grows.
    std::vector<Sequence> m_sequences;
    // In sectors, from the main sequence. Plan sets them before ReadIntegrity and ReadEntry, which
    // both check against them.
    std::uint32_t m_nPartStart = 0, m_nPartLength = 0;
    // The sequence's extent in sectors, and the sector of the last record found in it; that one
    // stays 0 until a record is found.
    std::uint32_t m_nIntegrityStart = 0, m_nIntegrityLength = 0, m_nIntegritySector = 0;
    std::array<std::uint8_t, kBlock> m_integrity{};
    // Blocks of the folder entries walked so far, which stops loops in the tree.
    std::set<std::uint32_t> m_visited;
    std::uint64_t m_lFolderBytes = 0;
    // Holds two at most: one is the match Plan needs, and a second is kept so that the message can
    // name it.
    std::vector<Candidate> m_candidates;
    // What was first found in the target's sectors; empty means nothing was. It is judged only
    // after the whole walk.
    std::string m_sInTheWay;
};

// Requires the anchor at sector 256 and gathers any copies that agree with it. An image of 1000
// sectors is searched for copies at sectors 999 and 743.
bool UdfPlanner::ReadAnchors() {
    std::uint8_t s[kBlock];
    if (!ReadSector(kAnchorSector, s)) return Damaged("the anchor at sector 256 cannot be read");
    if (!CheckTag(s, kTagAnchor, kAnchorSector, 32, 512, "the anchor at sector 256")) return false;
    std::copy_n(s, m_anchor.size(), m_anchor.begin());
    m_anchors.push_back(kAnchorSector);
    // The copies at the end of the volume, where present, must agree with it.
    for (const std::uint64_t nCopy : {m_nSectors - 1, m_nSectors - 1 - kAnchorSector}) {
        // In a small image these places can fall on or before sector 256, which is already
        // handled. An unreadable copy counts as absent.
        if (nCopy <= kAnchorSector || nCopy >= m_nSectors || !ReadSector(nCopy, s)) continue;
        // Without an anchor's identifier and its own sector number this is ordinary data, not a
        // damaged copy. Once both fit, the copy must pass every check.
        if (Get16(s) != kTagAnchor || Get32(s + kTagLocation) != nCopy) continue;
        const std::string sWhat = "the anchor at sector " + std::to_string(nCopy);
        if (!CheckTag(s, kTagAnchor, static_cast<std::uint32_t>(nCopy), 32, 512, sWhat)) return false;
        // Bytes 16 to 31 are the extents of the main and reserve sequences. The tags are not
        // compared, as each gives its own location.
        if (!std::equal(s + kAnchorMain, s + 32, m_anchor.begin() + kAnchorMain))
            return Damaged(sWhat + " disagrees with the one at sector 256");
        m_anchors.push_back(static_cast<std::uint32_t>(nCopy));
    }
    return true;
}

// One descriptor sequence: exactly one partition (of the file set's kind, with no free-space
// records) and one logical volume of 2048-byte blocks with one plain partition map.
bool UdfPlanner::ReadSequence(std::uint32_t nLength, std::uint32_t nSector, const std::string& sName) {
    // The extent's length is in bytes; what does not fill a sector is ignored. The sum in the next
    // test is made in 64 bits so that a large start cannot wrap past it.
    const std::uint32_t nSectors = static_cast<std::uint32_t>(nLength / kBlock);
    if (nSectors == 0 || nSectors > kMaxSequenceSectors || std::uint64_t(nSector) + nSectors > m_nSectors)
        return Damaged("the " + sName + " lies outside the image");
    Sequence seq;
    seq.nStart = nSector;
    seq.nLength = nSectors;
    int nPartitions = 0, nVolumes = 0;
    std::uint8_t s[kBlock];
    for (std::uint32_t n = nSector; n < nSector + nSectors; ++n) {
        if (!ReadSector(n, s)) return Damaged("the " + sName + " cannot be read");
        const std::uint16_t nId = Get16(s);
        // A tag of zeros is an unwritten sector and ends the sequence like a terminator.
        // Identifier 0 with other bytes set falls through and is refused as unknown.
        if (nId == 0 && std::all_of(s, s + kTagSize, [](std::uint8_t b) { return b == 0; })) break;
        const std::string sWhat = "a descriptor of the " + sName + " (sector " + std::to_string(n) + ")";
        if (nId == kTagPointer) return Fail("The image's UDF descriptors continue elsewhere, which this change does not follow.");
        if (nId < 1 || nId > kTagTerminator) return Damaged(sWhat + " is of no known kind");
        const std::uint32_t nMaps = Get32(s + kLvdMapLength);
        // Bounded before it is added to the used length below: the maps start at byte 440, so at
        // most 1608 bytes of them fit in the sector.
        if (nId == kTagLogicalVolume && nMaps > kBlock - kLvdMaps) return Damaged(sWhat + " has too long a partition map");
        // The CRC must cover every field read from the descriptor.
        const std::size_t nUsed = nId == kTagPartition ? kPdEnd : nId == kTagLogicalVolume ? kLvdMaps + nMaps : kTagSize;
        if (!CheckTag(s, nId, n, nUsed, kBlock, sWhat)) return false;
        if (nId == kTagTerminator) break;
        if (nId == kTagPartition) {
            ++nPartitions;
            // Kept for each sequence because the patched descriptor must go back to its own sector
            // and name that sector in its tag.
            seq.nPartitionSector = n;
            std::copy_n(s, kBlock, seq.partition.begin());
        } else if (nId == kTagLogicalVolume) {
            ++nVolumes;
            std::copy_n(s, kBlock, seq.volume.begin());
        }
    }
    // Counted rather than stopped at the first, so a sequence with two partition descriptors is
    // refused instead of one being picked.
    if (nPartitions != 1 || nVolumes != 1)
        return Fail("The " + sName + " of the image's UDF file system holds " + std::to_string(nPartitions) + " partitions and " +
                    std::to_string(nVolumes) + " logical volumes, where this change handles one of each.");
    const std::uint8_t* pd = seq.partition.data();
    const std::uint8_t* lvd = seq.volume.data();
    // The contents field starts with a flag byte, which is skipped; the six characters after it
    // name the standard.
    const std::string_view sContents(reinterpret_cast<const char*>(pd + kPdContents + 1), 6);
    if (sContents != "+NSR02" && sContents != "+NSR03") return Fail("The image's UDF partition holds no UDF file set.");
    // Forty zero bytes mean there is no space table or bitmap. With one, blocks taken or freed by
    // the change would have to be marked there too.
    if (std::any_of(pd + kPdHeader, pd + kPdHeader + kPdHeaderSize, [](std::uint8_t b) { return b != 0; }))
        return Fail("The image's UDF partition keeps records of its free space, which this change does not update.");
    if (Get32(lvd + kLvdBlockSize) != kBlock) return Fail("The image's UDF file system does not use 2048-byte blocks.");
    const std::uint8_t* map = lvd + kLvdMaps;
    // The one map must be of type 1 and 6 bytes long and name the partition just read. Then a
    // block number in the file system is an offset from the partition's start, with no further
    // translation.
    if (Get32(lvd + kLvdMapCount) != 1 || Get32(lvd + kLvdMapLength) < 6 || map[0] != 1 || map[1] != 6 ||
        Get16(map + 4) != Get16(pd + kPdNumber))
        return Fail("The image's UDF volume maps its partition in a way this change does not follow.");
    if (!m_sequences.empty()) {
        // The reserve sequence must describe the same partition and volume as the main one.
        const Sequence& main = m_sequences.front();
        // The ranges leave out the tags, whose location, checksum and CRC may rightly differ. The
        // volume's range runs from the block size through the 6 bytes of its one map.
        if (!std::equal(pd + kPdNumber, pd + kPdEnd, main.partition.begin() + kPdNumber) ||
            !std::equal(lvd + kLvdBlockSize, lvd + kLvdMaps + 6, main.volume.begin() + kLvdBlockSize))
            return Damaged("the " + sName + " disagrees with the main one");
    }
    m_sequences.push_back(seq);
    return true;
}

// The integrity sequence's last record: a closed volume with one partition, whose size it keeps.
bool UdfPlanner::ReadIntegrity() {
    // The main sequence serves for both, since the compared range of the reserve one includes the
    // integrity extent.
    const std::uint8_t* lvd = m_sequences.front().volume.data();
    const std::uint32_t nSectors = static_cast<std::uint32_t>(Get32(lvd + kLvdIntegrity) / kBlock);
    m_nIntegrityStart = Get32(lvd + kLvdIntegrity + 4);
    m_nIntegrityLength = nSectors;
    if (nSectors == 0 || nSectors > kMaxSequenceSectors || std::uint64_t(m_nIntegrityStart) + nSectors > m_nSectors)
        return Damaged("its integrity record lies outside the image");
    std::uint8_t s[kBlock];
    for (std::uint32_t n = m_nIntegrityStart; n < m_nIntegrityStart + nSectors; ++n) {
        if (!ReadSector(n, s)) return Damaged("its integrity record cannot be read");
        const std::uint16_t nId = Get16(s);
        if (nId == 0 && std::all_of(s, s + kTagSize, [](std::uint8_t b) { return b == 0; })) break;
        const std::string sWhat = "the integrity record at sector " + std::to_string(n);
        if (nId == kTagTerminator) {
            if (!CheckTag(s, nId, n, kTagSize, kBlock, sWhat)) return false;
            break;
        }
        // The fixed fields, two 4-byte table values for one partition, then the implementation's
        // own data: 46 bytes of that give 80 + 8 + 46 = 134 bytes the CRC must cover.
        const std::uint32_t nUsed = kLvidTables + 8 + Get32(s + kLvidImplUse);
        if (nUsed > kBlock) return Damaged(sWhat + " is too long");
        if (!CheckTag(s, kTagIntegrity, n, nUsed, kBlock, sWhat)) return false;
        // Each later record replaces the one before, so what remains after the loop is the last,
        // which is the one in force.
        m_nIntegritySector = n;
        std::copy_n(s, kBlock, m_integrity.begin());
    }
    if (m_nIntegritySector == 0) return Damaged("it has no integrity record");
    const std::uint8_t* lvid = m_integrity.data();
    // A length other than 0 here means a further extent of records, so the one found would not be
    // the last.
    if (Get32(lvid + kLvidNext) != 0) return Fail("The image's UDF integrity records continue elsewhere, which this change does not follow.");
    if (Get32(lvid + kLvidType) != 1) return Fail("The image's UDF file system was left open (not closed by its writer).");
    // The size table must agree with the partition descriptor, as both get the same new length
    // when the partition grows.
    if (Get32(lvid + kLvidPartitions) != 1 || Get32(lvid + kLvidTables + 4) != m_nPartLength)
        return Damaged("its integrity record disagrees with its partition");
    return true;
}

// A file entry (plain or extended) at a block of the partition, its allocation descriptors read
// and kept to the partition.
bool UdfPlanner::ReadEntry(std::uint32_t nBlock, Entry& entry, const std::string& sPath) {
    const std::string sShown = Shown(sPath), sWhat = "the file entry of " + sShown;
    // Block numbers count from the partition's start, while ReadSector takes sectors of the image.
    // The tag is checked against the block number, not the sector.
    if (nBlock >= m_nPartLength || !ReadSector(std::uint64_t(m_nPartStart) + nBlock, entry.bytes.data()))
        return Damaged(sWhat + " lies outside its partition");
    const std::uint8_t* p = entry.bytes.data();
    entry.nBlock = nBlock;
    // Read ahead of the tag check because the kind decides where the two lengths lie. Any
    // identifier but the extended one is taken as a plain entry, and CheckTag then refuses it if
    // it is not.
    entry.bExtended = Get16(p) == kTagExtendedEntry;
    const int nFixed = entry.bExtended ? 216 : 176;
    // The last two fields of the fixed part: the length of the extended attributes, then that of
    // the allocation descriptors that follow them.
    const std::uint32_t nEa = Get32(p + nFixed - 8), nAd = Get32(p + nFixed - 4);
    // Each length is bounded by itself first, so that the sum cannot wrap and pass as a small one.
    if (nEa > kBlock || nAd > kBlock || nFixed + nEa + nAd > kBlock) return Damaged(sWhat + " runs past its block");
    if (!CheckTag(p, entry.bExtended ? kTagExtendedEntry : kTagFileEntry, nBlock, nFixed + nEa + nAd, kBlock, sWhat))
        return false;
    // Strategy 4 is the plain one, in which a single entry describes the file.
    if (Get16(p + kIcbStrategy) != 4) return Fail(sShown + " is recorded in several UDF entries, which this change does not follow.");
    entry.nFileType = p[kIcbFileType];
    entry.nAdKind = Get16(p + kIcbFlags) & 7;
    entry.lLength = Get64(p + kEntryLength);
    entry.nAdAt = nFixed + nEa;
    entry.nAdLength = nAd;
    if (entry.nAdKind == kEmbedded) {
        // The data lies in the descriptor area itself, so the area must hold at least the file's
        // length. WalkFolder copies that many bytes without a further check.
        if (entry.lLength > nAd) return Damaged(sWhat + " holds less than its length");
        return true;
    }
    if (entry.nAdKind != kShort && entry.nAdKind != kLong)
        return Fail(sShown + " uses UDF allocation descriptors this change does not follow.");
    // A short descriptor is a length and a block. A long one adds a partition number and bytes for
    // the implementation's use.
    const std::uint32_t nEach = entry.nAdKind == kShort ? 8 : 16;
    std::uint64_t lRecorded = 0;
    for (std::uint32_t at = entry.nAdAt; at + nEach <= entry.nAdAt + nAd; at += nEach) {
        const std::uint32_t nField = Get32(p + at);
        Extent e;
        e.nLength = nField & 0x3FFFFFFF;
        // A length of 0 ends the list even when the area has room for more descriptors.
        if (e.nLength == 0) break;
        // The top two bits are the extent's type and the low 30 its length: 0x40000800 is type 1,
        // allocated but not recorded, with 2048 bytes.
        const std::uint32_t nType = nField >> 30;
        if (nType == 3) return Fail(sShown + " continues its UDF allocation elsewhere, which this change does not follow.");
        e.bRecorded = nType == 0;
        e.nBlock = Get32(p + at + 4);
        if (entry.nAdKind == kLong && Get16(p + at + 8) != 0) return Damaged(sWhat + " points into another partition");
        // The start is tested first so that the subtraction cannot go below 0. The length is
        // rounded up to blocks: 2049 bytes need two.
        if (e.nBlock > m_nPartLength || (e.nLength + kBlock - 1) / kBlock > m_nPartLength - e.nBlock)
            return Damaged(sWhat + " points outside its partition");
        if (e.bRecorded) lRecorded += e.nLength;
        entry.extents.push_back(e);
    }
    // Asked of folders only, since WalkFolder reads one in full; a file's data is not read here.
    if (entry.nFileType == kFileTypeFolder && lRecorded < entry.lLength) return Damaged(sWhat + " holds less than its length");
    return true;
}

// Notes the first structure or file other than the target found in the target's sectors.
void UdfPlanner::InTheWay(std::uint32_t nBlock, std::uint64_t lLength, const std::string& sWhat) {
    // Compares half-open byte ranges. With a target in sectors 600 to 609, a structure at sector
    // 609 overlaps and one at 610 does not. A target with no old space overlaps nothing.
    const std::int64_t lStart = (std::int64_t(m_nPartStart) + nBlock) * kBlock;
    if (m_sInTheWay.empty() && lLength > 0 && m_target.lOldSpan > 0 && lStart < m_target.lOffset + m_target.lOldSpan &&
        m_target.lOffset < lStart + static_cast<std::int64_t>(lLength))
        m_sInTheWay = sWhat;
}

// Reads one folder's records and goes into each subfolder as it meets it. Files are either noted
// as the target or checked against its sectors.
bool UdfPlanner::WalkFolder(const Entry& folder, const std::string& sPath, int nDepth) {
    const std::string sShown = Shown(sPath);
    if (nDepth > kMaxFolderDepth) return Fail("The image's UDF folders nest deeper than " + std::to_string(kMaxFolderDepth) + " levels.");
    // A second arrival at the same entry is refused whether it comes from a loop or from two
    // parents, so the walk ends on any input.
    if (!m_visited.insert(folder.nBlock).second) return Damaged("the folder " + sShown + " contains itself");
    // Every folder is read once; all of them together are no larger than the partition.
    if (folder.lLength > kMaxFolderBytes) return Fail("The image's UDF folder " + sShown + " is larger than this change reads.");
    m_lFolderBytes += folder.lLength;
    if (m_lFolderBytes > std::uint64_t(m_nPartLength) * kBlock) return Damaged("its folders claim more than the partition holds");
    InTheWay(folder.nBlock, kBlock, "the UDF entry of the folder " + sShown);

    // The folder's bytes, and for each of its blocks the block it lies at (identifier tags give it).
    Bytes data;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> blocks;  // offset in `data`, block
    if (folder.nAdKind == kEmbedded) {
        data.assign(folder.bytes.begin() + folder.nAdAt, folder.bytes.begin() + folder.nAdAt + folder.lLength);
        // Embedded records all lie in the entry's own block, so one pair serves for all of them.
        blocks.push_back({0, folder.nBlock});
    } else {
        for (const Extent& e : folder.extents) {
            // Comes before the test for unrecorded space, so extents past the folder's length are
            // left alone whatever their kind.
            if (data.size() >= folder.lLength) break;
            if (!e.bRecorded) return Damaged("the folder " + sShown + " has unrecorded space");
            InTheWay(e.nBlock, e.nLength, "the UDF folder " + sShown);
            const std::size_t nTake = static_cast<std::size_t>(std::min<std::uint64_t>(e.nLength, folder.lLength - data.size()));
            // A folder of 5000 bytes in one extent at block 40 gives the pairs (0, 40), (2048, 41)
            // and (4096, 42).
            for (std::uint32_t b = 0; b * kBlock < nTake; ++b) blocks.push_back({data.size() + b * kBlock, e.nBlock + b});
            const std::size_t nAt = data.size();
            data.resize(nAt + nTake);
            if (!m_image.ReadAt((std::int64_t(m_nPartStart) + e.nBlock) * kBlock, data.data() + nAt, static_cast<std::int64_t>(nTake)))
                return Damaged("the folder " + sShown + " cannot be read");
        }
    }
    for (std::size_t at = 0; at < data.size();) {
        const std::uint8_t* f = data.data() + at;
        // The fixed 38 bytes must be there before the two lengths inside them can be read.
        if (data.size() - at < kFidFixed) return Damaged("a record of the folder " + sShown + " runs past its end");
        const std::size_t nUsed = kFidFixed + Get16(f + kFidImplUse) + f[kFidNameLength];
        if (nUsed > data.size() - at) return Damaged("a record of the folder " + sShown + " runs past its end");
        // Finds the last pair whose offset is not past `at`; ~0u sorts after any block number at
        // an equal offset. A record at offset 2100 of the example above starts in block 41, even
        // if it runs on into block 42.
        const auto block = std::prev(std::upper_bound(blocks.begin(), blocks.end(), std::make_pair(std::uint64_t(at), ~0u)));
        const std::uint32_t nLocation = block->second + static_cast<std::uint32_t>((at - block->first) / kBlock);
        // Records are padded to a multiple of 4, and the CRC may cover the padding: a record of 41
        // bytes may have up to 44 covered, though no more than the folder still holds.
        if (!CheckTag(f, kTagFileId, nLocation, nUsed, std::min<std::size_t>(data.size() - at, (nUsed + 3) / 4 * 4),
                      "a record of the folder " + sShown))
            return false;
        at += (nUsed + 3) / 4 * 4;
        const std::uint8_t nFlags = f[kFidCharacteristics];
        // Skipped before the name is looked at, since a parent record has none. Following the
        // parent would also lead back to a folder already visited.
        if (nFlags & (kFidDeleted | kFidParent)) continue;
        // The name: compression 8 is one byte a character, 16 two (big-endian).
        const std::uint8_t* name = f + kFidFixed + Get16(f + kFidImplUse);
        const int nName = f[kFidNameLength];
        // The first byte tells the compression, so a real name takes at least two.
        if (nName < 2 || (name[0] != 8 && name[0] != 16)) return Damaged("a record of the folder " + sShown + " has no name");
        std::string sName;
        for (int i = 1; i < nName; i += name[0] / 8) {
            const unsigned c = name[0] == 8 ? name[i] : (i + 1 < nName ? (name[i] << 8) | name[i + 1] : 0);
            // Encodes the character as UTF-8. It is at most 0xFFFF, so three bytes are enough;
            // 0xE9 becomes C3 A9.
            if (c < 0x80) sName += static_cast<char>(c);
            else if (c < 0x800) sName += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            else sName += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
        const std::string sChild = sPath + "/" + sName;
        if (Get16(f + kFidIcb + 8) != 0) return Damaged("the record of " + sChild + " points into another partition");
        // Kept on the heap because an entry holds a whole 2048-byte block and the recursion can be
        // 64 folders deep.
        auto entry = std::make_unique<Entry>();
        if (!ReadEntry(Get32(f + kFidIcb + 4), *entry, sChild)) return false;
        if (nFlags & kFidFolder) {
            if (entry->nFileType != kFileTypeFolder) return Damaged("the folder " + sChild + " is recorded as a file");
            if (!WalkFolder(*entry, sChild, nDepth + 1)) return false;
            continue;
        }
        InTheWay(entry->nBlock, kBlock, "the UDF entry of " + sChild);
        // The target's entry starts at its sectors with its length (a second extent is
        // refused when the entry is planned); an empty one is told by its path.
        const bool bStartsThere = entry->nAdKind != kEmbedded && !entry->extents.empty() && entry->extents[0].bRecorded &&
                                  (std::int64_t(m_nPartStart) + entry->extents[0].nBlock) * kBlock == m_target.lOffset;
        // An empty file has no sectors to be known by, so its path is compared instead, without
        // regard to case. For any other file the path plays no part, as the two file systems may
        // name it differently.
        const bool bSame = m_target.lSize > 0 ? bStartsThere && entry->lLength == std::uint64_t(m_target.lSize)
                                              : entry->lLength == 0 && EqualsNoCase(sChild, m_target.sPath);
        if (bSame) {
            // Two matches are let through so that Plan can name the second; a third ends the walk.
            if (m_candidates.size() > 1) return Fail(m_target.sPath + " is recorded by many files of the image's UDF file system.");
            m_candidates.push_back({sChild, entry->nBlock});
        } else if (entry->nAdKind != kEmbedded) {
            // Unrecorded extents count too, as their space is still allocated to that file. An
            // embedded file has no extents, and its entry was checked above.
            for (const Extent& e : entry->extents) InTheWay(e.nBlock, e.nLength, sChild);
        }
    }
    return true;
}

// The target's entry with its new length, recorded blocks and allocation descriptor (one, or
// none for an empty file, as the image's writers record an empty file).
bool UdfPlanner::PlanEntry(const Candidate& c, std::vector<DiscImagePatch>& patches) {
    Entry entry;
    if (!ReadEntry(c.nEntry, entry, c.sPath)) return false;
    std::uint8_t* p = entry.bytes.data();
    // Compared at the end to tell whether anything changed.
    const auto old = entry.bytes;
    // More than one link means other names lead to this same entry.
    if (Get16(p + kEntryLinks) > 1) return Fail(m_target.sPath + " has further names in the image's UDF file system.");
    if (entry.nAdKind == kEmbedded) return Fail(m_target.sPath + " is kept inside its UDF file entry.");
    // Also keeps the new length below the two type bits of the allocation descriptor written
    // further down.
    if (m_target.lNewSize > kMaxExtent)
        return Fail("The new file is larger than one extent of the image's UDF file system holds (1 GiB less one block).");
    if (entry.extents.size() > 1) return Fail(m_target.sPath + " lies in several extents of the image's UDF file system.");
    if (entry.bExtended) {
        // The object size counts the file's streams too; a file with streams is not followed.
        if (std::any_of(p + 152, p + 168, [](std::uint8_t b) { return b != 0; }) || Get64(p + 64) != entry.lLength)
            return Fail(m_target.sPath + " has named streams in the image's UDF file system.");
        // With no streams the object size equals the file's length, so both take the new size.
        Put64(p + 64, m_target.lNewSize);
    }
    // Rounded up: 5000 bytes take 3 blocks, and an empty file takes none.
    const std::uint64_t lBlocks = (m_target.lNewSize + kBlock - 1) / kBlock;
    Put64(p + kEntryLength, m_target.lNewSize);
    Put64(p + kEntryLength + (entry.bExtended ? 16 : 8), lBlocks);
    const std::uint32_t nEach = entry.nAdKind == kShort ? 8 : 16;
    const std::uint32_t nNewAd = m_target.lNewSize > 0 ? nEach : 0;
    const std::uint32_t nOldEnd = entry.nAdAt + entry.nAdLength, nNewEnd = entry.nAdAt + nNewAd;
    // A file that was empty may have no descriptor yet, so giving it one can make the entry longer
    // than before.
    if (nNewEnd > kBlock) return Fail("The UDF file entry of " + m_target.sPath + " has no room for its extent.");
    Bytes ad(nEach, 0);
    if (entry.nAdLength >= nEach) std::copy_n(p + entry.nAdAt, nEach, ad.begin());  // keeps a long one's own bytes
    // The size is below 2^30, so the type bits stay 0, which marks the extent as recorded.
    Put32(ad.data(), static_cast<std::uint32_t>(m_target.lNewSize));
    // The descriptor wants a block of the partition: a file at sector 5000 with the partition
    // starting at sector 257 gives block 4743.
    Put32(ad.data() + 4, static_cast<std::uint32_t>(m_target.lNewOffset / kBlock - m_nPartStart));
    if (nEach == 16) Put16(ad.data() + 8, 0);
    // Clears up to the longer of the two ends, so that no part of an old descriptor is left behind
    // when the list gets shorter.
    std::fill(p + entry.nAdAt, p + std::max(nOldEnd, nNewEnd), 0);
    std::copy_n(ad.begin(), nNewAd, p + entry.nAdAt);
    Put32(p + entry.nAdAt - 4, nNewAd);
    Retag(p, nNewEnd, c.nEntry);
    // An entry that comes out the same needs no patch, which is still a success.
    if (std::equal(p, p + std::max(nOldEnd, nNewEnd), old.begin())) return true;
    // Runs to the longer end as well, so that the cleared bytes reach the image.
    patches.push_back({(std::int64_t(m_nPartStart) + c.nEntry) * kBlock, Bytes(p, p + std::max(nOldEnd, nNewEnd))});
    return true;
}

Outcome UdfPlanner::Plan(std::vector<DiscImagePatch>& patches) {
    // The steps sit in a lambda so that each can leave with false; the result is turned into an
    // Outcome in one place below.
    const bool bDone = [&] {
        if (!ReadAnchors()) return false;
        if (!ReadSequence(Get32(m_anchor.data() + kAnchorMain), Get32(m_anchor.data() + kAnchorMain + 4), "main descriptor sequence"))
            return false;
        const std::uint32_t nReserve = Get32(m_anchor.data() + kAnchorReserve + 4);
        // An anchor may give the same sector for both sequences. It is then read once, so its
        // partition descriptor is patched once too.
        if (nReserve != m_sequences.front().nStart &&
            !ReadSequence(Get32(m_anchor.data() + kAnchorReserve), nReserve, "reserve descriptor sequence"))
            return false;
        const std::uint8_t* pd = m_sequences.front().partition.data();
        m_nPartStart = Get32(pd + kPdStart);
        m_nPartLength = Get32(pd + kPdLength);
        // The partition must start after the anchor at sector 256. The sum is made in 64 bits, so
        // a huge length cannot wrap back into the image.
        if (m_nPartStart <= kAnchorSector || std::uint64_t(m_nPartStart) + m_nPartLength > m_nSectors)
            return Damaged("its partition lies outside the image");
        if (!ReadIntegrity()) return false;
        // The file set and its root folder.
        const std::uint8_t* lvd = m_sequences.front().volume.data();
        const std::uint32_t nFileSet = Get32(lvd + kLvdFileSet + 4);
        std::uint8_t fsd[kBlock];
        if (Get16(lvd + kLvdFileSet + 8) != 0 || nFileSet >= m_nPartLength || !ReadSector(std::uint64_t(m_nPartStart) + nFileSet, fsd))
            return Damaged("its file set lies outside its partition");
        if (!CheckTag(fsd, kTagFileSet, nFileSet, kFsdEnd, 512, "its file set")) return false;
        InTheWay(nFileSet, kBlock, "the UDF file set");
        if (Get16(fsd + kFsdRoot + 8) != 0) return Damaged("its root folder lies in another partition");
        auto root = std::make_unique<Entry>();
        if (!ReadEntry(Get32(fsd + kFsdRoot + 4), *root, "")) return false;
        if (root->nFileType != kFileTypeFolder) return Damaged("its root folder is recorded as a file");
        // Has to finish before any verdict: a second match or an overlap may turn up in the last
        // folder.
        if (!WalkFolder(*root, "", 0)) return false;

        if (m_candidates.empty())
            return Fail("The image's UDF file system records no file at the sectors of " + m_target.sPath +
                        ", so its two file systems disagree.");
        if (m_candidates.size() > 1)
            return Fail(m_target.sPath + " shares its sectors with " + m_candidates[1].sPath + " in the image's UDF file system.");
        if (!m_sInTheWay.empty()) return Fail(m_target.sPath + " shares its sectors with " + m_sInTheWay + ".");
        // The descriptors themselves must lie outside the file's sectors, and, when the
        // partition grows over what follows it, outside the space it takes in.
        const std::int64_t lPartEnd = (std::int64_t(m_nPartStart) + m_nPartLength) * kBlock;
        std::vector<std::pair<std::int64_t, std::int64_t>> structures = {
            {std::int64_t(m_nIntegrityStart) * kBlock, std::int64_t(m_nIntegrityLength) * kBlock}};
        for (const Sequence& s : m_sequences) structures.push_back({std::int64_t(s.nStart) * kBlock, std::int64_t(s.nLength) * kBlock});
        // Anchors are kept apart from the structures below because a copy at the volume's end may
        // lie after the partition, which the second test there refuses for a file that moves.
        for (const std::uint32_t n : m_anchors)
            if (std::int64_t(n) * kBlock < m_target.lOffset + m_target.lOldSpan && m_target.lOffset < (std::int64_t(n) + 1) * kBlock)
                return Damaged(m_target.sPath + " overlaps an anchor");
        for (const auto& [lStart, lLength] : structures) {
            if (lStart < m_target.lOffset + m_target.lOldSpan && m_target.lOffset < lStart + lLength)
                return Damaged(m_target.sPath + " overlaps its descriptors");
            // Only a moved file makes the partition grow, so descriptors after it matter in that
            // case alone.
            if (m_target.bMoves && lStart + lLength > lPartEnd)
                return Fail("The image keeps UDF descriptors after its partition, which the moved file's space would take in.");
        }
        if (!PlanEntry(m_candidates.front(), patches)) return false;
        // A file that stays in place needs just its entry changed; the partition keeps its size
        // and the anchors their sectors.
        if (!m_target.bMoves) return true;

        // The partition grows to take in the new extent: its length in both sequences and in the
        // integrity record, and a copy of the anchor at the new last sector.
        const std::int64_t lNewEnd = m_target.lNewOffset + (m_target.lNewSize + kBlock - 1) / kBlock * kBlock;
        // A file of 5000 bytes moved to sector 5000 ends at sector 5003; with the partition
        // starting at 257, the new length is 4746 blocks.
        const std::int64_t lNewLength = lNewEnd / kBlock - m_nPartStart;
        if (lNewLength > 0xFFFFFFFFLL) return Fail("The image's UDF partition would grow past what it can address.");
        for (Sequence& s : m_sequences) {
            std::uint8_t* d = s.partition.data();
            Put32(d + kPdLength, static_cast<std::uint32_t>(lNewLength));
            // The CRC keeps the length it had, which ReadSequence found to reach past the changed
            // field. The patch covers the tag and just the bytes under that CRC.
            Retag(d, kTagSize + Get16(d + kTagCrcLength), s.nPartitionSector);
            patches.push_back({std::int64_t(s.nPartitionSector) * kBlock, Bytes(d, d + kTagSize + Get16(d + kTagCrcLength))});
        }
        std::uint8_t* lvid = m_integrity.data();
        Put32(lvid + kLvidTables + 4, static_cast<std::uint32_t>(lNewLength));
        const std::size_t nLvid = kTagSize + Get16(lvid + kTagCrcLength);
        // Must follow the change of the size, or the CRC would still describe the old one.
        Retag(lvid, nLvid, m_nIntegritySector);
        patches.push_back({std::int64_t(m_nIntegritySector) * kBlock, Bytes(lvid, lvid + nLvid)});
        const std::int64_t lAnchor = m_target.lNewImageSize - kBlock;
        // The caller's new image size must leave a whole sector after the moved file, or the
        // anchor would overwrite its data. The sector number must also fit the tag's 32 bits.
        if (lAnchor < lNewEnd || lAnchor / kBlock > 0xFFFFFFFFLL) return Fail("The image has no room for its last UDF anchor.");
        std::array<std::uint8_t, 512> anchor = m_anchor;
        // The copy differs from the anchor at sector 256 in its location and so in its checksum;
        // the sequences it points to have not moved.
        Retag(anchor.data(), kTagSize + Get16(anchor.data() + kTagCrcLength), static_cast<std::uint32_t>(lAnchor / kBlock));
        patches.push_back({lAnchor, Bytes(anchor.begin(), anchor.begin() + kTagSize + Get16(anchor.data() + kTagCrcLength))});
        return true;
    }();
    return bDone ? Outcome::Success() : Outcome::Failure(m_sReason);
}

}  // namespace

// A CRC of 16 bits with polynomial 0x1021, starting at 0 and taking the high bit first. The single
// byte 0x01 gives 0x1021: seven shifts bring its bit to the top, and the eighth folds in the
// polynomial. No bytes give 0.
std::uint16_t UdfCrc(const std::uint8_t* p, std::size_t n) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<std::uint16_t>(p[i] << 8);
        for (int b = 0; b < 8; ++b) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Returns the sector of the first NSR descriptor among up to 16 sectors from lFirstSector, or -1
// when there is none, the image ends or a read fails. It compares just the five-character
// identifier after the type byte; the structures themselves are checked when a change is planned.
std::int64_t FindUdfBridge(BinaryFile& image, std::int64_t lImageSize, std::int64_t lFirstSector) {
    for (int n = 0; n < kRecognitionSectors && (lFirstSector + n + 1) * kBlock <= lImageSize; ++n) {
        std::uint8_t id[6] = {};
        if (!image.ReadAt((lFirstSector + n) * kBlock, id, sizeof id)) break;
        const std::string_view sId(reinterpret_cast<const char*>(id + 1), 5);
        if (sId == "NSR02" || sId == "NSR03") return lFirstSector + n;
    }
    return -1;
}

// Drops whatever `patches` held before. A new planner for each call keeps the candidates and
// visited folders of one change out of the next.
Outcome PlanUdfBridgeChange(BinaryFile& image, std::int64_t lImageSize, const UdfBridgeTarget& target,
                            std::vector<DiscImagePatch>& patches) {
    patches.clear();
    return UdfPlanner(image, lImageSize, target).Plan(patches);
}

}  // namespace vantrel
