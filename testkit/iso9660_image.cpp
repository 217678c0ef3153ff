/*
 * Builds ISO 9660 volume images in memory as plain byte vectors. DirectoryRecord encodes a
 * folder's records, SuspEntry wraps the data of the entries that can follow a name, and Join
 * strings such pieces together. ImageWithRootFolder then sizes a zeroed image and copies the
 * descriptors, the folder and the trailing bytes into it. Fields are not checked against one
 * another, so inconsistent records are stored as given.
 */
#include "testkit/iso9660_image.h"

#include <algorithm>

namespace vantrel::testkit {

namespace {

constexpr std::size_t kSector = 2048;

// Byte i of the value goes to both ends at once: for 19, p[0] and p[7] become 0x13 and the six
// between become 0.
void PutBoth32(std::uint8_t* p, std::uint32_t v) {  // little-endian, then big-endian
    for (int i = 0; i < 4; ++i) p[i] = p[7 - i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The image must already reach past nSector. Type 255, the terminator, needs only the identifier
// and version, so its sizes are ignored.
void Descriptor(Bytes& image, std::size_t nSector, std::uint8_t type, std::uint32_t nVolumeSectors, std::uint32_t nRootSize) {
    std::uint8_t* vd = image.data() + nSector * kSector;
    vd[0] = type;
    std::copy_n("CD001", 5, vd + 1);
    vd[6] = 1;
    if (type == 255) return;
    PutBoth32(vd + 80, nVolumeSectors);
    vd[128] = 0x00, vd[129] = 0x08;  // 2048-byte blocks, both byte orders
    vd[130] = 0x08, vd[131] = 0x00;
    if (type == 2) std::copy_n("%/E", 3, vd + 88);
    // A one-byte name makes this record 34 bytes long, exactly the room a descriptor has for it at
    // 156–189.
    const Bytes root = DirectoryRecord(kBareRootSector, nRootSize, 0x02, std::string_view("\0", 1));
    std::copy(root.begin(), root.end(), vd + 156);
}

}  // namespace

Bytes DirectoryRecord(std::uint32_t nSector, std::uint32_t nSize, std::uint8_t flags, std::string_view sName,
                      const Bytes& systemUse) {
    // The fixed part, the name padded to an even offset, the system use area padded likewise.
    const std::size_t nNameEnd = 33 + sName.size() + ((33 + sName.size()) % 2);
    // A one-byte name ends at 34, already even; a two-byte name ends at 35, so a zero byte follows
    // and the system use area starts at 36.
    const std::size_t nLength = nNameEnd + systemUse.size() + (systemUse.size() % 2);
    Bytes rec(nLength, 0);
    rec[0] = static_cast<std::uint8_t>(nLength);
    PutBoth32(rec.data() + 2, nSector);
    PutBoth32(rec.data() + 10, nSize);
    rec[25] = flags;
    rec[28] = 1, rec[31] = 1;  // volume sequence number 1, both byte orders
    rec[32] = static_cast<std::uint8_t>(sName.size());
    std::copy(sName.begin(), sName.end(), rec.begin() + 33);
    std::copy(systemUse.begin(), systemUse.end(), rec.begin() + static_cast<std::ptrdiff_t>(nNameEnd));
    return rec;
}

// The length byte counts the four header bytes too, so it holds for at most 251 bytes of data.
Bytes SuspEntry(std::string_view sSignature, const Bytes& data) {
    Bytes e(4 + data.size(), 0);
    e[0] = static_cast<std::uint8_t>(sSignature[0]);
    e[1] = static_cast<std::uint8_t>(sSignature[1]);
    e[2] = static_cast<std::uint8_t>(e.size());
    e[3] = 1;
    std::copy(data.begin(), data.end(), e.begin() + 4);
    return e;
}

Bytes NameEntry(std::string_view sName, std::uint8_t flags) {
    // Filling with the flags sets byte 0; the name then overwrites the rest.
    Bytes data(1 + sName.size(), flags);
    std::copy(sName.begin(), sName.end(), data.begin() + 1);
    return SuspEntry("NM", data);
}

Bytes ContinuationEntry(std::uint32_t nSector, std::uint32_t nOffset, std::uint32_t nLength) {
    Bytes data(24, 0);
    PutBoth32(data.data(), nSector);
    PutBoth32(data.data() + 8, nOffset);
    PutBoth32(data.data() + 16, nLength);
    return SuspEntry("CE", data);
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes SelfAndParent(std::uint32_t nSector, std::uint32_t nSize) {
    Bytes b = DirectoryRecord(nSector, nSize, 0x02, std::string_view("\0", 1));
    // The parent is always the root folder, given as one sector long, so this suits folders
    // directly below it.
    const Bytes parent = DirectoryRecord(kBareRootSector, 2048, 0x02, std::string_view("\1", 1));
    b.insert(b.end(), parent.begin(), parent.end());
    return b;
}

Bytes ImageWithRootFolder(const Bytes& folder, bool bJoliet, std::uint32_t nExtraSectors, const Bytes& after) {
    // Rounds up, so 2049 bytes take two sectors; an empty folder still gets one.
    const std::size_t nFolderSectors = std::max<std::size_t>(1, (folder.size() + kSector - 1) / kSector);
    nExtraSectors = std::max(nExtraSectors, static_cast<std::uint32_t>((after.size() + kSector - 1) / kSector));
    const auto nSectors = static_cast<std::uint32_t>(kBareRootSector + nFolderSectors + nExtraSectors);
    Bytes image(std::size_t(nSectors) * kSector, 0);
    const auto nRootSize = static_cast<std::uint32_t>(nFolderSectors * kSector);
    Descriptor(image, 16, 1, nSectors, nRootSize);
    if (bJoliet) Descriptor(image, 17, 2, nSectors, nRootSize);
    // The terminator directly follows the last descriptor; without Joliet, sector 18 stays zero
    // and the root keeps its place.
    Descriptor(image, bJoliet ? 18 : 17, 255, 0, 0);
    std::copy(folder.begin(), folder.end(), image.begin() + std::ptrdiff_t(kBareRootSector) * kSector);
    std::copy(after.begin(), after.end(), image.begin() + std::ptrdiff_t(kBareRootSector + nFolderSectors) * kSector);
    return image;
}

}  // namespace vantrel::testkit
