#include "archive/archive_path.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "archive/afs_file.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

namespace {

// The piece read as a number: optional blanks, an optional sign, then the digits that follow;
// 0 when there are none. Values beyond 32 bits saturate (they are out of range anyway).
std::int64_t PieceValue(const std::string& piece) {
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    std::int64_t value = 0;
    for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i) {
        value = value * 10 + (piece[i] - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) break;
    }
    return negative ? -value : value;
}

// The start of sub-file `index` of the archive at `base`, or −1 when there is no archive there
// or it has no such sub-file.
std::int64_t SubFileStart(BinaryFile& file, std::int64_t base, std::int64_t index) {
    std::uint8_t head[8];
    if (base < 0 || !file.ReadAt(base, head, sizeof head) || std::memcmp(head, kAfsSignature, sizeof kAfsSignature) != 0) return -1;
    const std::int32_t count = ReadInt32LE(head, 4);
    if (index < 0 || index >= count) return -1;
    std::uint8_t start[4];
    if (!file.ReadAt(base + 8 + 8 * index, start, sizeof start)) return -1;
    return base + ReadUInt32LE(start, 0);
}

}  // namespace

std::int64_t ResolveArchivePath(const std::string& sFile, std::int64_t lBaseOffset, const std::string& sArchivePath) {
    BinaryFile file(sFile, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return 0;
    std::int64_t result = -1;
    std::int64_t base = lBaseOffset;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = sArchivePath.find('/', from);
        const std::string piece = sArchivePath.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (piece.empty()) break;
        const std::int64_t start = SubFileStart(file, base, PieceValue(piece));
        if (start < 0) break;
        result = base = start;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return result;
}

}  // namespace vantrel
