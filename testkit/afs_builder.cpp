/*
 * Builds AFS archives in memory. Add and AddArchive gather entries, and Build then works in two
 * passes: the first fixes each start and space, the second writes header, data and name block at
 * those places. A nested archive is built when it is added, so later changes to its builder do not
 * reach the outer one. SharedNestArchive writes its bytes directly, since Build gives each entry a
 * slot of its own.
 */
#include "testkit/afs_builder.h"

#include <algorithm>

namespace vantrel::testkit {

namespace {
// Rounds up to a multiple of 2048: 1 gives 2048, while 0 and 2048 stay.
std::uint32_t Round2048(std::uint64_t n) { return static_cast<std::uint32_t>((n + 2047) / 2048 * 2048); }
}  // namespace

AfsBuilder& AfsBuilder::Add(std::string name, Bytes data, std::uint32_t reserved, AfsDate date) {
    m_entries.push_back(AfsEntry{std::move(name), std::move(data), reserved, date});
    return *this;
}

AfsBuilder& AfsBuilder::AddArchive(std::string name, const AfsBuilder& nested, std::uint32_t reserved) {
    return Add(std::move(name), nested.Build(), reserved);
}

Bytes AfsBuilder::Build() const {
    const auto c = static_cast<std::uint32_t>(m_entries.size());
    // 8 bytes for signature and count, 8 per entry and 8 for the name block's place and size: 254
    // entries fill 2048 exactly, 255 need 4096.
    const std::uint32_t header = Round2048(16 + 8ull * c);
    std::vector<std::uint32_t> starts, spaces;
    std::uint32_t at = header;
    for (const auto& e : m_entries) {
        // A larger reserved value is used unrounded, so later starts are multiples of 2048 only if
        // it is one.
        const std::uint32_t space = std::max<std::uint32_t>(e.reserved, Round2048(e.data.size()));
        starts.push_back(at);
        spaces.push_back(space);
        at += space;
    }
    // Here the start and name offset both equal 2048, the file's end. No name is stored; only the
    // entry's last 16 bytes go into the header, at 32.
    const bool singleEmpty = c == 1 && m_entries[0].data.empty() && spaces[0] == 0;
    const std::uint32_t nameOffset = at;
    const std::uint32_t nameSize = 48 * c;
    Bytes out(singleEmpty ? 2048 : nameOffset + Round2048(nameSize), 0);
    std::span<std::uint8_t> view(out);
    out[0] = 'A'; out[1] = 'F'; out[2] = 'S'; out[3] = 0;
    WriteUInt32LE(view, 4, c);
    for (std::uint32_t i = 0; i < c; ++i) {
        WriteUInt32LE(view, 8 + 8 * i, starts[i]);
        WriteUInt32LE(view, 12 + 8 * i, static_cast<std::uint32_t>(m_entries[i].data.size()));
        std::copy(m_entries[i].data.begin(), m_entries[i].data.end(), out.begin() + starts[i]);
    }
    WriteUInt32LE(view, 8 + 8 * c, nameOffset);
    WriteUInt32LE(view, 12 + 8 * c, nameSize);
    for (std::uint32_t i = 0; i < c; ++i) {
        const auto& e = m_entries[i];
        Bytes entry(48, 0);
        std::copy_n(e.name.begin(), std::min<std::size_t>(32, e.name.size()), entry.begin());
        const std::int16_t f[6] = {e.date.year, e.date.month, e.date.day, e.date.hour, e.date.minute, e.date.second};
        for (int k = 0; k < 6; ++k) WriteInt16LE(entry, 32 + 2 * k, f[k]);
        // Header word i, not entry i's own size: 0 is the count, 1 the first start, 2 the first
        // size. The header must therefore be written before this loop.
        WriteUInt32LE(entry, 44, ReadUInt32LE(out, 4 + 4 * i));
        if (singleEmpty)
            std::copy(entry.begin() + 32, entry.end(), out.begin() + 32);
        else
            std::copy(entry.begin(), entry.end(), out.begin() + nameOffset + 48 * i);
    }
    return out;
}

Bytes SharedNestArchive(int depth, int fan) {
    // Each archive: header (16 + 8·fan bytes) with its name block of 48·fan bytes right after.
    const std::uint32_t stride = 16 + 56 * static_cast<std::uint32_t>(fan);
    // The extra 8 bytes are the last archive's signature and zero count.
    Bytes file(static_cast<std::size_t>(stride) * static_cast<std::size_t>(depth) + 8, 0);
    for (int level = 0; level <= depth; ++level) {
        const std::size_t base = static_cast<std::size_t>(stride) * static_cast<std::size_t>(level);
        std::copy_n("AFS", 4, file.begin() + static_cast<std::ptrdiff_t>(base));
        if (level == depth) break;  // the last one: count 0
        WriteUInt32LE(file, static_cast<std::int64_t>(base + 4), static_cast<std::uint32_t>(fan));
        for (int i = 0; i < fan; ++i) {
            // Starts count from the archive's own base, so one stride leads to the next archive
            // from every entry.
            WriteUInt32LE(file, static_cast<std::int64_t>(base + 8 + 8 * i), stride);
            WriteUInt32LE(file, static_cast<std::int64_t>(base + 12 + 8 * i), stride);
            std::copy_n("S.AFS", 5, file.begin() + static_cast<std::ptrdiff_t>(base + 16 + 8 * fan + 48 * i));
        }
        WriteUInt32LE(file, static_cast<std::int64_t>(base + 8 + 8 * fan), 16 + 8 * static_cast<std::uint32_t>(fan));
        WriteUInt32LE(file, static_cast<std::int64_t>(base + 12 + 8 * fan), 48 * static_cast<std::uint32_t>(fan));
    }
    return file;
}

Bytes Pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    // 7 * i alone would repeat every 256 bytes; i >> 8 shifts each block by one, so with seed 1
    // byte 0 is 1 and byte 256 is 2.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

}  // namespace vantrel::testkit
