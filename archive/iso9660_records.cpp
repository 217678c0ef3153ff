#include "archive/iso9660_records.h"

#include "platform/ansi_text.h"

namespace vantrel::iso9660 {

namespace {

// Continuation areas one record may chain, and the longest Rock Ridge name kept (file systems
// hold 255 bytes; text past this is dropped, never gathered without bound).
constexpr int kMaxContinuations = 32;
constexpr std::size_t kMaxRockName = 1024;
constexpr int kContinuationEntry = 28;  // "CE": the area's sector, offset and length, both byte orders
constexpr std::uint8_t kNameContinues = 0x01, kNameCurrent = 0x02, kNameParent = 0x04;

bool Is(const std::uint8_t* entry, char a, char b) { return entry[0] == a && entry[1] == b; }

// A Joliet name: UCS-2 big-endian, with the surrogate pairs that writers use for characters
// past U+FFFF. False for an odd length or a lone surrogate.
bool JolietName(const std::uint8_t* p, int nBytes, std::string& sName) {
    if (nBytes % 2) return false;
    for (int i = 0; i < nBytes; i += 2) {
        std::uint32_t c = (p[i] << 8) | p[i + 1];
        if (c == 0) break;
        if (c >= 0xDC00 && c < 0xE000) return false;
        if (c >= 0xD800 && c < 0xDC00) {
            const std::uint32_t low = i + 3 < nBytes ? static_cast<std::uint32_t>((p[i + 2] << 8) | p[i + 3]) : 0;
            if (low < 0xDC00 || low >= 0xE000) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(sName, static_cast<char32_t>(c));
    }
    return true;
}

// Bytes up to the first NUL.
void AppendText(std::string& s, const std::uint8_t* p, int n) {
    int k = 0;
    while (k < n && p[k] != 0) ++k;
    s.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(k));
}

}  // namespace

RecordNames::Rock RecordNames::RockRidgeName(const std::uint8_t* rec, int nLength, std::string& sName, NameRead& result) {
    const int nName = rec[kRecordNameLength];
    // The system use area starts after the name, at an even offset in the record.
    int at = kFixedPart + nName + ((kFixedPart + nName) % 2);
    const std::uint8_t* area = rec;
    int end = nLength;
    std::uint8_t continuation[kSector];
    std::size_t nNamed = 0;  // characters the "NM" entries gave, "." and ".." included
    bool bFull = false;
    // "." and ".." never continue their area.
    const bool bFollow = !IsSelfOrParent(rec);
    for (int nAreas = 0;;) {
        bool bNext = false;
        std::uint32_t nNextSector = 0, nNextOffset = 0, nNextSize = 0;
        // An entry needs its four header bytes and must end within the area; one that does not
        // ends the area (a byte of padding may close it).
        while (end - at >= 4) {
            const std::uint8_t* e = area + at;
            const int nEntry = e[2];
            if (nEntry == 0) return Rock::None;  // no valid Rock Ridge area
            if (nEntry > end - at) break;
            at += nEntry;
            if (Is(e, 'S', 'P')) {
                if (nEntry < 6 || e[4] != 0xBE || e[5] != 0xEF) return Rock::None;
            } else if (Is(e, 'C', 'E')) {
                if (bFollow && nEntry >= kContinuationEntry) {
                    bNext = true;
                    nNextSector = Le32(e + 4);
                    nNextOffset = Le32(e + 12);
                    nNextSize = Le32(e + 20);
                }
            } else if (Is(e, 'N', 'M')) {
                if (bFull || nEntry < 5) continue;
                const std::uint8_t flags = e[4];
                if (flags & kNameParent) {
                    sName += "..";
                    nNamed += 3;
                } else if (flags & kNameCurrent) {
                    sName += ".";
                    nNamed += 2;
                } else if ((flags & ~kNameContinues) == 0) {
                    if (sName.size() + (nEntry - 5) > kMaxRockName) {
                        bFull = true;
                        continue;
                    }
                    AppendText(sName, e + 5, nEntry - 5);
                    nNamed += static_cast<std::size_t>(nEntry - 5);
                }
            } else if (Is(e, 'R', 'E')) {
                return Rock::Relocated;
            }
        }
        if (!bNext || ++nAreas > kMaxContinuations) break;
        // The continuation area lies within one sector of the image.
        const std::int64_t lAt = std::int64_t(nNextSector) * kSector + nNextOffset;
        if (nNextSize < 4 || std::int64_t(nNextOffset) + nNextSize > kSector || lAt + nNextSize > m_lImageSize) break;
        m_lContinuationBytes += nNextSize;
        if (m_lContinuationBytes > m_lImageSize) {
            result = NameRead::ContinuationsPast;
            return Rock::None;
        }
        if (!m_image.ReadAt(lAt, continuation, nNextSize)) break;
        area = continuation;
        at = 0;
        end = static_cast<int>(nNextSize);
    }
    return nNamed > 0 ? Rock::Named : Rock::None;
}

NameRead RecordNames::Name(const std::uint8_t* rec, int nLength, bool bJoliet, std::string& sName) {
    sName.clear();
    NameRead result = NameRead::Read;
    std::string sRock;
    const Rock rock = RockRidgeName(rec, nLength, sRock, result);
    if (result != NameRead::Read) return result;
    if (rock == Rock::Named) {
        sName = std::move(sRock);
        return NameRead::Read;
    }
    const int nName = rec[kRecordNameLength];
    const std::uint8_t* name = rec + kRecordName;
    if (IsSelfOrParent(rec)) {
        sName = name[0] == 0 ? "." : "..";
    } else if (bJoliet) {
        if (!JolietName(name, nName, sName)) return NameRead::Unreadable;
    } else {
        AppendText(sName, name, nName);
    }
    return NameRead::Read;
}

}  // namespace vantrel::iso9660
