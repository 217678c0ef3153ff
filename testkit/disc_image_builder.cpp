/*
 * Makes ISO 9660 images through BuildDiscImageWith and damages them in place. The patches find the
 * root folder through its record inside the primary volume descriptor, then change bytes of a
 * single record in that folder. Path tables and any Joliet folders are left as they were, so a
 * reader that uses those does not see the damage.
 */
#include "testkit/disc_image_builder.h"

#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "testkit/disc_image_tools.h"

namespace vantrel::testkit {

namespace {

constexpr std::int64_t kSector = 2048;
constexpr std::int64_t kPrimaryDescriptor = 16 * kSector;
constexpr std::int64_t kRootRecord = kPrimaryDescriptor + 156;

std::uint32_t ReadLe32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// For 0x1234 the eight bytes are 34 12 00 00 00 00 12 34.
void PutBoth32(std::uint8_t* p, std::uint32_t v) {  // both-endian field: LE then BE
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
        p[7 - i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

}  // namespace

bool BuildDiscImage(const std::string& sFolder, const std::string& sImageFile, DiscImageOptions options) {
    return BuildDiscImageWith(options.bGenisoimage ? ImageMaker::Genisoimage : ImageMaker::Xorriso, sFolder, sImageFile, options);
}

std::int64_t RootSector(const std::string& sImageFile) {
    BinaryFile file(sImageFile, BinaryFile::Mode::Read);
    std::uint8_t record[34] = {};
    if (!file.IsOpen() || !file.ReadAt(kRootRecord, record, sizeof record)) return -1;
    return ReadLe32(record + 2);
}

bool PointRootEntryAt(const std::string& sImageFile, const std::string& sName, std::uint32_t nSector) {
    BinaryFile file(sImageFile, BinaryFile::Mode::Write);
    std::uint8_t root[34] = {};
    if (!file.IsOpen() || !file.ReadAt(kRootRecord, root, sizeof root)) return false;
    const std::int64_t lStart = std::int64_t(ReadLe32(root + 2)) * kSector;
    const std::uint32_t nSize = ReadLe32(root + 10);
    std::vector<std::uint8_t> folder(nSize);
    if (!file.ReadAt(lStart, folder.data(), nSize)) return false;
    // The bound keeps the 33 fixed bytes of a record and the first byte of its name inside the
    // folder data.
    for (std::size_t at = 0; at + 33 < folder.size();) {
        const std::uint8_t nLength = folder[at];
        if (nLength == 0) {  // records never cross a sector: the rest of this one is padding
            at = (at / kSector + 1) * kSector;
            continue;
        }
        const std::uint8_t nNameLength = folder[at + 32];
        // Names are compared whole and as stored, so a file needs its version in sName: "A.BIN"
        // does not match "A.BIN;1".
        if (at + 33 + nNameLength <= folder.size() &&
            std::string(reinterpret_cast<const char*>(&folder[at + 33]), nNameLength) == sName) {
            // Only the start sector changes; the record keeps its old data length, so a reader
            // takes that many bytes from the new place.
            PutBoth32(&folder[at + 2], nSector);
            return file.WriteAt(lStart + std::int64_t(at), &folder[at], nLength);
        }
        at += nLength;
    }
    return false;
}

bool StretchRootRecordPastItsSector(const std::string& sImageFile) {
    BinaryFile file(sImageFile, BinaryFile::Mode::Write);
    std::uint8_t root[34] = {};
    if (!file.IsOpen() || !file.ReadAt(kRootRecord, root, sizeof root)) return false;
    const std::int64_t lStart = std::int64_t(ReadLe32(root + 2)) * kSector;
    std::uint8_t sector[kSector];
    if (!file.ReadAt(lStart, sector, kSector)) return false;
    std::int64_t last = -1;
    // Hops from record to record by their length bytes; a zero length marks the padding after the
    // last one.
    for (std::int64_t at = 0; at < kSector && sector[at] != 0; at += sector[at]) last = at;
    // The length is a single byte, so the last record must start at 1794 or later. One at 1900
    // gets 2048 - 1900 + 1 = 149 and ends at 2049.
    if (last < 0 || kSector - last + 1 > 255) return false;
    const auto length = static_cast<std::uint8_t>(kSector - last + 1);
    return file.WriteAt(lStart + last, &length, 1);
}

}  // namespace vantrel::testkit
