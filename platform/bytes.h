// Byte-buffer readers and writers for the fixed-width fields of the game's formats.
//
// Every reader is bounds-checked: a field that does not lie wholly inside the buffer reads as 0
// (or empty), so a damaged count or offset can never make a parser read outside its data.
// Writers likewise refuse a field that would not fit and report it through their result.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// True when [offset, offset + length) lies inside a buffer of `size` bytes. Written in the
// subtraction form so that no sum can overflow.
constexpr bool RangeFits(std::uint64_t size, std::int64_t offset, std::int64_t length) {
    return offset >= 0 && length >= 0 && static_cast<std::uint64_t>(offset) <= size &&
           static_cast<std::uint64_t>(length) <= size - static_cast<std::uint64_t>(offset);
}

std::int16_t ReadInt16LE(ByteView buffer, std::int64_t offset);
std::int32_t ReadInt32LE(ByteView buffer, std::int64_t offset);
std::int16_t ReadInt16BE(ByteView buffer, std::int64_t offset);
std::int32_t ReadInt32BE(ByteView buffer, std::int64_t offset);
std::uint16_t ReadUInt16LE(ByteView buffer, std::int64_t offset);
std::uint16_t ReadUInt16BE(ByteView buffer, std::int64_t offset);
std::uint32_t ReadUInt32LE(ByteView buffer, std::int64_t offset);
std::uint32_t ReadUInt32BE(ByteView buffer, std::int64_t offset);

// Little- and big-endian writers; false (and nothing written) when the field does not fit.
bool WriteInt16LE(std::span<std::uint8_t> buffer, std::int64_t offset, std::int16_t value);
bool WriteInt32LE(std::span<std::uint8_t> buffer, std::int64_t offset, std::int32_t value);
bool WriteUInt32LE(std::span<std::uint8_t> buffer, std::int64_t offset, std::uint32_t value);
bool WriteInt16BE(std::span<std::uint8_t> buffer, std::int64_t offset, std::int16_t value);
bool WriteUInt16BE(std::span<std::uint8_t> buffer, std::int64_t offset, std::uint16_t value);
bool WriteUInt32BE(std::span<std::uint8_t> buffer, std::int64_t offset, std::uint32_t value);

// Stores the value's four bytes in reverse order (big-endian) at `destination`.
void SwapInt32(std::uint8_t destination[4], std::int32_t value);

// Sets `count` bytes from `start` on to `value`, stopping at the end of the buffer.
void FillBytes(std::span<std::uint8_t> buffer, std::int64_t start, std::int64_t count,
               std::uint8_t value);

constexpr std::int32_t MinLong(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

}  // namespace vantrel
