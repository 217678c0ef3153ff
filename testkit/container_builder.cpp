/*
 * Builds the bytes of sound and text containers in memory. Results of TextContainer serve as the
 * entries of TextList600 or TextList10600; both lists share ListBody, which places the entries and
 * fills their offset table, and then write their own header fields. The compressed forms finish in
 * Wrap, so their content must be complete before that call.
 */
#include "testkit/container_builder.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace vantrel::testkit {

namespace {

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

void PadTo4(Bytes& b) {
    while (b.size() % 4 != 0) b.push_back(0);
}

// Entries laid out after a header of `headerSize` bytes that ends with a table of `slots`
// 32-bit offsets at `tableAt`; offsets count from `origin`.
Bytes ListBody(std::size_t headerSize, std::size_t tableAt, std::size_t origin,
               const std::vector<Bytes>& entries, int zeroTail) {
    const std::size_t slots = entries.size() + static_cast<std::size_t>(zeroTail);
    // Slots of the zero tail get room in the table but are not written, so they stay 0.
    Bytes out(std::max(headerSize, tableAt + 4 * slots), 0);
    PadTo4(out);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries start on 16-byte boundaries, as the game lays them out.
        while (out.size() % 16 != 0) out.push_back(0);
        // Written after the padding and before the append, while the size of `out` is the entry's
        // start: two entries behind a 48-byte header put the first at 64, stored as 32 when
        // `origin` is 32.
        WriteUInt32LE(out, static_cast<std::int64_t>(tableAt + 4 * i), static_cast<std::uint32_t>(out.size() - origin));
        Append(out, entries[i]);
    }
    return out;
}

}  // namespace

Bytes Wrap(std::uint32_t tag, const Bytes& content) {
    // compressBound gives room for the worst case; compress then sets `size` to what it really
    // wrote, and the buffer is cut to that before its size goes into the header.
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    Bytes z(size);
    if (compress(z.data(), &size, content.data(), static_cast<uLong>(content.size())) != Z_OK)
        throw std::runtime_error("compress failed");
    z.resize(size);
    Bytes out(32, 0);
    WriteUInt32LE(out, 0, tag);
    WriteUInt32LE(out, 4, static_cast<std::uint32_t>(z.size()));
    WriteUInt32LE(out, 8, static_cast<std::uint32_t>(content.size()));
    Append(out, z);
    return out;
}

Bytes SoundContainer10700(const Bytes& adx) {
    Bytes content(32, 0);
    Append(content, adx);
    return Wrap(0x10700, content);
}

Bytes SoundContainer10C00(const Bytes& ces) { return Wrap(0x10C00, ces); }

Bytes TextContainer(const std::vector<TextField>& fields, int unusedTail) {
    const std::size_t count = fields.size() + static_cast<std::size_t>(unusedTail);
    Bytes out(40 + 12 * count, 0);
    PadTo4(out);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TextField& f = fields[i];
        // An automatic length leaves at least one zero after the text: 5 bytes take 8, and 8 bytes
        // take 12. A given length cuts longer text and may leave no zero.
        const std::size_t length = f.field > 0 ? static_cast<std::size_t>(f.field) : std::max<std::size_t>(4, (f.text.size() + 4) / 4 * 4);
        Bytes field(length, 0);
        std::copy_n(f.text.begin(), std::min(length, f.text.size()), field.begin());
        WriteUInt32LE(out, static_cast<std::int64_t>(40 + 12 * i), static_cast<std::uint32_t>(i));
        WriteInt16LE(out, static_cast<std::int64_t>(44 + 12 * i), static_cast<std::int16_t>(length));
        // Offsets count from byte 32: with 5 entries the first field starts at 40 + 60 = 100 and
        // is stored as 68.
        WriteUInt32LE(out, static_cast<std::int64_t>(48 + 12 * i), static_cast<std::uint32_t>(out.size() - 32));
        Append(out, field);
    }
    PadTo4(out);
    WriteUInt32LE(out, 0, 0x400);
    WriteUInt32LE(out, 4, static_cast<std::uint32_t>(out.size()));
    WriteUInt32LE(out, 8, static_cast<std::uint32_t>(out.size()));
    WriteUInt32LE(out, 32, static_cast<std::uint32_t>(count));
    return out;
}

Bytes TextList600(const std::vector<Bytes>& containers, int zeroTail) {
    Bytes out = ListBody(48, 48, 32, containers, zeroTail);
    WriteUInt32LE(out, 0, 0x600);
    WriteUInt32LE(out, 32, static_cast<std::uint32_t>(containers.size() + static_cast<std::size_t>(zeroTail)));
    WriteUInt32LE(out, 36, 16);  // the table right after the header, at 48 = 32 + 16
    return out;
}

Bytes TextList10600(const std::vector<Bytes>& containers, int zeroTail) {
    Bytes content = ListBody(16, 16, 0, containers, zeroTail);
    WriteUInt32LE(content, 0, static_cast<std::uint32_t>(containers.size() + static_cast<std::size_t>(zeroTail)));
    WriteUInt32LE(content, 4, 16);
    return Wrap(0x10600, content);
}

}  // namespace vantrel::testkit
