// The directory records of an ISO 9660 file system, as the listing of a disc image and the
// change of a file inside it both read them.
//
// A folder is a run of records in whole sectors; no record crosses a sector, and a record's
// length of 0 ends the records of its sector. Each record holds the extent (sector and length)
// of a file or a folder, its flags and its name, then a system use area that may carry Rock
// Ridge entries (SUSP: a two-letter signature, a length and a version each). The name a record
// shows is chosen here, in one place:
// - a Rock Ridge name (the "NM" entries, joined, also from the continuation areas that "CE"
//   entries point at) when the record carries one, except for a relocated folder ("RE"), which
//   keeps its ISO 9660 name;
// - in a Joliet tree the name's UCS-2 big-endian characters (surrogate pairs too) as UTF-8;
// - else the name's bytes, version (";1") included: the shown form drops it (ShownDiscImageName).
// Names end at a NUL character, as C strings do.
#pragma once

#include <cstdint>
#include <string>

#include "platform/binary_file.h"

namespace vantrel::iso9660 {

constexpr std::int64_t kSector = 2048;
// The volume descriptors start at sector 16; offsets in one.
constexpr std::int64_t kFirstDescriptor = 16;
constexpr int kDescriptorEscapes = 88, kDescriptorRoot = 156;
// Offsets in a directory record.
constexpr int kRecordExtent = 2, kRecordLength = 10, kRecordFlags = 25, kRecordUnit = 26, kRecordGap = 27;
constexpr int kRecordNameLength = 32, kRecordName = 33;
constexpr int kFixedPart = 33;  // the fields before the name
constexpr std::uint8_t kFlagFolder = 0x02, kFlagMoreExtents = 0x80;

inline std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// True for a supplementary volume descriptor of a Joliet tree (one of its three escape sequences).
inline bool IsJolietDescriptor(const std::uint8_t* vd) {
    const std::uint8_t* e = vd + kDescriptorEscapes;
    return vd[0] == 2 && e[0] == '%' && e[1] == '/' && (e[2] == '@' || e[2] == 'C' || e[2] == 'E');
}

// True when the record at `pos` of a sector's first `nBytes` bytes lies wholly within them and
// is long enough for its fixed part and its name.
inline bool RecordFits(const std::uint8_t* sector, std::int64_t pos, std::int64_t nBytes) {
    const int nLength = sector[pos];
    return nLength >= kFixedPart && pos + nLength <= nBytes && kFixedPart + sector[pos + kRecordNameLength] <= nLength;
}

// True for the records "." and ".." (a name of the one byte 0 or 1).
inline bool IsSelfOrParent(const std::uint8_t* rec) { return rec[kRecordNameLength] == 1 && rec[kRecordName] <= 1; }

enum class NameRead {
    Read,
    Unreadable,        // a Joliet name of an odd length or with a lone surrogate
    ContinuationsPast  // the continuation areas read so far claim more than the image holds
};

// Reads the names of the records of one image. The continuation areas are read from the image,
// each within one sector of it, at most 32 for a record and, all records together, no more
// bytes than the image holds, so a hostile image cannot make the reading outgrow it.
class RecordNames {
public:
    RecordNames(BinaryFile& image, std::int64_t lImageSize) : m_image(image), m_lImageSize(lImageSize) {}

    // The stored name of `rec` (`nLength` bytes that RecordFits has checked), in a Joliet tree
    // or not.
    NameRead Name(const std::uint8_t* rec, int nLength, bool bJoliet, std::string& sName);

private:
    enum class Rock { None, Relocated, Named };
    Rock RockRidgeName(const std::uint8_t* rec, int nLength, std::string& sName, NameRead& result);

    BinaryFile& m_image;
    std::int64_t m_lImageSize;
    std::int64_t m_lContinuationBytes = 0;
};

}  // namespace vantrel::iso9660
