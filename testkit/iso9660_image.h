// Small ISO 9660 images put together byte by byte, for the tests and the fuzz targets that need
// records no image writer makes: several extents of one file, Rock Ridge continuation areas,
// Joliet names past U+FFFF and every kind of damaged record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/bytes.h"

namespace vantrel::testkit {

// The sector of the root folder in an image of ImageWithRootFolder.
constexpr std::uint32_t kBareRootSector = 19;

// One directory record: its extent, its flags (0x02 a folder, 0x80 more extents follow), its
// stored name's bytes and the system use bytes after it (Rock Ridge entries). Padded to an even
// length; a record longer than 255 bytes cannot be made (the length is cut to its low byte).
Bytes DirectoryRecord(std::uint32_t nSector, std::uint32_t nSize, std::uint8_t flags, std::string_view sName,
                      const Bytes& systemUse = {});

// A Rock Ridge (SUSP) entry: its two-letter signature, version 1, and its data.
Bytes SuspEntry(std::string_view sSignature, const Bytes& data);

// A Rock Ridge name entry ("NM": flags, 1 when the name goes on in the next entry, then the
// name's bytes) and a continuation entry ("CE": the area's sector, offset and length).
Bytes NameEntry(std::string_view sName, std::uint8_t flags = 0);
Bytes ContinuationEntry(std::uint32_t nSector, std::uint32_t nOffset, std::uint32_t nLength);

// The parts one after the other.
Bytes Join(std::initializer_list<Bytes> parts);

// An image of a primary volume descriptor at sector 16 (and a Joliet one at 17 when asked, both
// naming the same root), the terminator after them and `folder` as the root folder's bytes from
// sector 19 on, its length `folder` rounded up to whole sectors; then `nExtraSectors` sectors
// for extents to point at, which begin with the bytes `after` (more sectors when they need them).
Bytes ImageWithRootFolder(const Bytes& folder, bool bJoliet = false, std::uint32_t nExtraSectors = 0, const Bytes& after = {});

// The "." and ".." records of a folder at `nSector` of `nSize` bytes.
Bytes SelfAndParent(std::uint32_t nSector, std::uint32_t nSize);

}  // namespace vantrel::testkit
