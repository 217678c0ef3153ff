// Test-side writers of the game's sound and text containers: the compressed wrapper, sound
// containers around ADX and CES streams, text containers and lists of them. Compressed forms go
// through zlib here directly, independent of the toolkit's own wrapper code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace vantrel::testkit {

// The 32-byte wrapper header (tag, compressed length, decompressed length, 20 zero bytes)
// followed by the zlib stream of `content`.
Bytes Wrap(std::uint32_t tag, const Bytes& content);

// A compressed container of an ADX stream (see adx_builder.h): tag 0x10700, content = 32 header bytes + the stream.
Bytes SoundContainer10700(const Bytes& adx);
// A compressed container of a CES sound: tag 0x10C00, content = the CES bytes.
Bytes SoundContainer10C00(const Bytes& ces);

// One text field of a text container. `field` is the field length L; 0 means the text's
// length rounded up to a multiple of 4 (at least 4), so the text is followed by zeros.
struct TextField {
    std::string text;  // raw ANSI bytes, written as they are
    std::int16_t field = 0;
};

// A text container (tag 0x400, the value at 4 repeated at 8): entry count at 32, the 12-byte
// entries at 40, then the fields. `unusedTail` entries with offset 0 follow the used ones.
Bytes TextContainer(const std::vector<TextField>& fields, int unusedTail = 0);

// A list of text containers, uncompressed (tag 0x600): count at 32, table offset at 36, the
// offsets (from byte 32) of the entries; `zeroTail` offsets of 0 end the table.
Bytes TextList600(const std::vector<Bytes>& containers, int zeroTail = 0);

// A list of text containers, compressed (tag 0x10600): content holds the count at 0, the
// table offset at 4, the entry offsets (from the content's start) and the entries.
Bytes TextList10600(const std::vector<Bytes>& containers, int zeroTail = 0);

}  // namespace vantrel::testkit
