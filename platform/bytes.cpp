#include "platform/bytes.h"

#include <algorithm>

namespace vantrel {

namespace {

std::uint32_t LoadLE(ByteView b, std::int64_t off, int width) {
    // A refused read looks just like a stored 0; a caller that must tell them apart has to test
    // RangeFits itself.
    if (!RangeFits(b.size(), off, width)) return 0;
    std::uint32_t v = 0;
    // Runs from the highest address down, as the most significant byte lies last: bytes 34 12 give
    // 0x12, then 0x1234.
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[static_cast<std::size_t>(off + i)];
    return v;
}

std::uint32_t LoadBE(ByteView b, std::int64_t off, int width) {
    if (!RangeFits(b.size(), off, width)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | b[static_cast<std::size_t>(off + i)];
    return v;
}

bool StoreLE(std::span<std::uint8_t> b, std::int64_t off, int width, std::uint32_t v) {
    if (!RangeFits(b.size(), off, width)) return false;
    for (int i = 0; i < width; ++i) b[static_cast<std::size_t>(off + i)] = static_cast<std::uint8_t>(v >> (8 * i));
    return true;
}

bool StoreBE(std::span<std::uint8_t> b, std::int64_t off, int width, std::uint32_t v) {
    if (!RangeFits(b.size(), off, width)) return false;
    // The most significant byte goes first: for width 4 the shifts are 24, 16, 8 and 0.
    for (int i = 0; i < width; ++i)
        b[static_cast<std::size_t>(off + i)] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
    return true;
}

}  // namespace

std::int16_t ReadInt16LE(ByteView b, std::int64_t off) { return static_cast<std::int16_t>(LoadLE(b, off, 2)); }
std::int32_t ReadInt32LE(ByteView b, std::int64_t off) { return static_cast<std::int32_t>(LoadLE(b, off, 4)); }
std::int16_t ReadInt16BE(ByteView b, std::int64_t off) { return static_cast<std::int16_t>(LoadBE(b, off, 2)); }
std::int32_t ReadInt32BE(ByteView b, std::int64_t off) { return static_cast<std::int32_t>(LoadBE(b, off, 4)); }
std::uint16_t ReadUInt16LE(ByteView b, std::int64_t off) { return static_cast<std::uint16_t>(LoadLE(b, off, 2)); }
std::uint16_t ReadUInt16BE(ByteView b, std::int64_t off) { return static_cast<std::uint16_t>(LoadBE(b, off, 2)); }
std::uint32_t ReadUInt32LE(ByteView b, std::int64_t off) { return LoadLE(b, off, 4); }
std::uint32_t ReadUInt32BE(ByteView b, std::int64_t off) { return LoadBE(b, off, 4); }

bool WriteInt16LE(std::span<std::uint8_t> b, std::int64_t off, std::int16_t v) {
    return StoreLE(b, off, 2, static_cast<std::uint16_t>(v));
}
bool WriteInt32LE(std::span<std::uint8_t> b, std::int64_t off, std::int32_t v) {
    return StoreLE(b, off, 4, static_cast<std::uint32_t>(v));
}
bool WriteUInt32LE(std::span<std::uint8_t> b, std::int64_t off, std::uint32_t v) { return StoreLE(b, off, 4, v); }
bool WriteInt16BE(std::span<std::uint8_t> b, std::int64_t off, std::int16_t v) {
    return StoreBE(b, off, 2, static_cast<std::uint16_t>(v));
}
bool WriteUInt16BE(std::span<std::uint8_t> b, std::int64_t off, std::uint16_t v) { return StoreBE(b, off, 2, v); }
bool WriteUInt32BE(std::span<std::uint8_t> b, std::int64_t off, std::uint32_t v) { return StoreBE(b, off, 4, v); }

void SwapInt32(std::uint8_t destination[4], std::int32_t value) {
    // An array parameter is only a pointer, so the caller must provide four writable bytes; the
    // range check sees just the 4 given here.
    StoreBE(std::span<std::uint8_t>(destination, 4), 0, 4, static_cast<std::uint32_t>(value));
}

void FillBytes(std::span<std::uint8_t> buffer, std::int64_t start, std::int64_t count, std::uint8_t value) {
    // A negative start drops the whole fill instead of clipping it.
    if (start < 0 || count <= 0 || static_cast<std::uint64_t>(start) >= buffer.size()) return;
    // Neither operand is negative here, so the unsigned sum cannot wrap. With 10 bytes, start 8
    // and count 5, end is 10 and two bytes are set.
    const auto end = std::min<std::uint64_t>(buffer.size(), static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(count));
    std::fill(buffer.begin() + start, buffer.begin() + static_cast<std::ptrdiff_t>(end), value);
}

}  // namespace vantrel
