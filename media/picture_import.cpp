#include "media/picture_import.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include "media/bitmap.h"
#include "media/compressed_wrapper.h"
#include "media/media_handler.h"
#include "media/pic_10500.h"
#include "media/pic_10600.h"
#include "media/picture_colours.h"
#include "media/picture_info.h"
#include "platform/ansi_text.h"

namespace vantrel {

namespace {

// Named lists and lists of lists: offsets count from byte 32, where the count lies.
constexpr std::int64_t kListOrigin = 32;
constexpr std::int64_t kNameSize = 16;
// Entries moved on keep the alignment they had, up to this much.
constexpr std::int64_t kMaxAlignment = 128;

std::string Size(std::int64_t w, std::int64_t h) { return std::to_string(w) + " \xC3\x97 " + std::to_string(h); }

// A raw picture's place: the buffer it lies in, its position there and its info.
struct RawPlace {
    Bytes* content = nullptr;
    std::int64_t pos = 0;
    PictureInfo info{};
    std::string key;  // the same for every listing of one stored picture
    bool head = true;  // a raw picture with its head at `pos` (a set's pictures have none)
};

// What a walk over a container does with its pictures, in number order. Each returns false,
// with the walk's error set, to stop the walk.
struct PictureVisitor {
    virtual ~PictureVisitor() = default;
    // Picture `number` is a raw picture; `changed` is set when the visitor changed its bytes.
    virtual bool Raw(std::int32_t number, const RawPlace& place, const std::string& name, bool& changed) = 0;
    // Pictures first … first + count − 1 share one palette in a set.
    virtual bool Set(std::int32_t first, Bytes& content, const PictureSetLayout& layout, const std::string& key,
                     bool& changed) = 0;
    // Picture `number` cannot be read.
    virtual bool Unreadable(std::int32_t number, const std::string& why) = 0;
    std::string error;
};

bool Damaged(PictureVisitor& v, const std::string& why) {
    v.error = "The container is damaged: " + why + ".";
    return false;
}

// The length of the wrapper at `start` of `data`; 0 when it does not lie inside.
std::int64_t WrapperLength(ByteView data, std::int64_t start) {
    if (!RangeFits(data.size(), start, wrapper::kHeaderSize)) return 0;
    const std::int32_t compressed = ReadInt32LE(data, start + wrapper::kCompressedLength);
    if (compressed <= 0 || !RangeFits(data.size(), start, wrapper::kHeaderSize + compressed)) return 0;
    return wrapper::kHeaderSize + compressed;
}

// Byte ranges [first, second) of a buffer that a change must keep apart: its tables, names and
// entries. A damaged container whose pieces overlap would have one piece rewritten by writing
// another, so it is refused instead of changed. The same range listed twice (an entry named by
// two table slots) is one piece.
using Region = std::pair<std::int64_t, std::int64_t>;
bool Disjoint(std::vector<Region> regions) {
    std::sort(regions.begin(), regions.end());
    regions.erase(std::unique(regions.begin(), regions.end()), regions.end());
    for (std::size_t r = 1; r < regions.size(); ++r)
        if (regions[r].first < regions[r - 1].second) return false;
    return true;
}

// The bytes a raw picture at `pos` spans: its head, its own palette and its pixels.
Region RawRegion(ByteView content, std::int64_t pos) {
    constexpr std::int64_t kHead = 44;
    PictureInfo info{};
    if (!ReadPictureInfo(info, content, pos)) return {pos, pos + kHead};
    const std::int64_t w = std::max(0, GetInfoValue(info, kInfoWidth)), h = std::max(0, GetInfoValue(info, kInfoHeight));
    const std::int64_t colours = std::clamp(GetInfoValue(info, kInfoColours), 0, 256);
    const std::int64_t paletteAt = GetInfoValue(info, kInfoPaletteOffset), pixelsAt = GetInfoValue(info, kInfoPixelOffset);
    std::int64_t end = kHead;
    if (paletteAt != pixelsAt) end = std::max(end, paletteAt + 4 * colours);
    end = std::max(end, pixelsAt + (colours == 16 ? (w * h + 1) / 2 : w * h));
    return {pos, pos + end};
}

// Inflates `wrapped` (a whole wrapper), lets `inner` walk the content and, when it changed
// anything, deflates the content again under the wrapper's own tag into `rewrapped`.
bool WalkWrapped(ByteView wrapped, PictureVisitor& v, const std::function<bool(Bytes& content, bool& changed)>& inner,
                 Bytes& rewrapped, bool& changed, bool& readable) {
    Bytes content;
    readable = InflateWrapperBuffer(wrapped, content) > 0;
    if (!readable) return true;
    changed = false;
    if (!inner(content, changed)) return false;
    if (!changed) return true;
    if (DeflateBufferToWrapper(content, ReadUInt32LE(wrapped, wrapper::kTag), rewrapped) <= 0) {
        v.error = "The changed pictures cannot be compressed again.";
        return false;
    }
    return true;
}

// Puts new entries into a buffer whose offset fields (at the positions `fields`, each counting
// from `origin`) place its entries. An entry that fits before the next place any field names (or
// the end) is written there, the rest of its old bytes cleared; a longer one moves everything
// from that next place on by a whole multiple of the alignment those places have, and every
// field naming a place from there on follows.
bool Splice(Bytes& buffer, std::int64_t origin, std::vector<std::int64_t> fields, const std::map<std::int64_t, Bytes>& entries,
            const std::map<std::int64_t, std::int64_t>& oldLengths, std::vector<Region> pieces, PictureVisitor& v) {
    for (const std::int64_t f : fields) pieces.push_back({f, f + 4});
    if (!Disjoint(std::move(pieces))) return Damaged(v, "its tables and entries overlap");
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::int64_t start = it->first;
        const Bytes& entry = it->second;
        const std::int64_t oldLength = oldLengths.at(start);
        std::int64_t next = static_cast<std::int64_t>(buffer.size());
        for (const std::int64_t f : fields) {
            const std::int64_t place = origin + ReadInt32LE(buffer, f);
            if (place > start && place < next) next = place;
        }
        if (next < start + oldLength) return Damaged(v, "two entries overlap");
        const std::int64_t room = next - start;
        const auto length = static_cast<std::int64_t>(entry.size());
        if (length > room) {
            std::int64_t alignment = kMaxAlignment;
            for (const std::int64_t f : fields) {
                const std::int64_t value = ReadInt32LE(buffer, f);
                if (origin + value >= next && value > 0) alignment = std::min(alignment, value & -value);
            }
            const std::int64_t delta = (length - room + alignment - 1) / alignment * alignment;
            if (static_cast<std::int64_t>(buffer.size()) + delta > std::numeric_limits<std::int32_t>::max()) {
                v.error = "The container would grow past what its offsets can reach.";
                return false;
            }
            buffer.insert(buffer.begin() + next, static_cast<std::size_t>(delta), 0);
            for (std::int64_t& f : fields) {
                if (f >= next) f += delta;
            }
            for (const std::int64_t f : fields) {
                const std::int32_t value = ReadInt32LE(buffer, f);
                if (origin + value >= next) WriteInt32LE(buffer, f, static_cast<std::int32_t>(value + delta));
            }
        } else if (length < oldLength) {
            std::fill(buffer.begin() + start + length, buffer.begin() + start + oldLength, 0);
        }
        std::copy(entry.begin(), entry.end(), buffer.begin() + start);
    }
    return true;
}

bool WalkRaw(std::int32_t number, Bytes& content, std::int64_t pos, const std::string& key, const std::string& name,
             PictureVisitor& v, bool& changed) {
    RawPlace place;
    place.content = &content;
    place.pos = pos;
    place.key = key;
    if (!ReadPictureInfo(place.info, content, pos)) return v.Unreadable(number, "its head lies past the end of its data");
    bool mine = false;
    if (!v.Raw(number, place, name, mine)) return false;
    changed = changed || mine;
    return true;
}

// A compressed picture (0x10300): one raw picture at the start of its content.
bool Walk10300(ByteView wrapped, std::int32_t number, const std::string& key, const std::string& name, PictureVisitor& v,
               Bytes& rewrapped, bool& changed) {
    bool readable = false;
    const bool ok = WalkWrapped(
        wrapped, v, [&](Bytes& content, bool& mine) { return WalkRaw(number, content, 0, key, name, v, mine); }, rewrapped,
        changed, readable);
    if (!readable) return v.Unreadable(number, "it does not decompress");
    return ok;
}

// A decompressed list (0x10600): raw pictures in place, or compressed pictures spliced back.
bool WalkListContent(Bytes& content, std::int32_t& next, const std::string& key, PictureVisitor& v, bool& changed) {
    std::vector<std::int32_t> offsets;
    std::int64_t tableAt = 0;
    std::int32_t stored = 0;
    if (!ReadPictureListTable(content, offsets, &tableAt, &stored)) return Damaged(v, "its list has no entries");
    const MediaFormat first = DetectMediaKind(content, offsets.front());
    if (first == MediaFormat::Txt400) {
        v.error = "The container holds texts, not pictures.";
        return false;
    }
    // The list's head and table, which no entry may overlap once anything is written.
    // The count, then (as fields the splicing keeps apart, or here as pieces) the table's
    // offset and the table.
    std::vector<Region> pieces{{0, 4}};
    if (first != MediaFormat::Pic10300) {
        pieces.push_back({tableAt, tableAt + 4 * std::int64_t{stored}});
        for (const std::int32_t offset : offsets) pieces.push_back(RawRegion(content, offset));
        const Bytes before = content;
        for (const std::int32_t offset : offsets)
            if (!WalkRaw(next++, content, offset, key + "/" + std::to_string(offset), {}, v, changed)) return false;
        pieces.push_back({4, 8});
        if (changed && !Disjoint(pieces)) {
            content = before;
            return Damaged(v, "its pictures overlap each other or its table");
        }
        return true;
    }
    std::map<std::int64_t, Bytes> entries;
    std::map<std::int64_t, std::int64_t> lengths;
    for (const std::int32_t offset : offsets) {
        const std::int32_t number = next++;
        const std::int64_t length = WrapperLength(content, offset);
        if (length == 0) {
            if (!v.Unreadable(number, "its compressed data lies past the end of the list")) return false;
            continue;
        }
        pieces.push_back({offset, offset + length});
        Bytes rewrapped;
        bool mine = false;
        if (!Walk10300(ByteView(content).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)), number,
                       key + "/" + std::to_string(offset), {}, v, rewrapped, mine))
            return false;
        if (mine) entries[offset] = std::move(rewrapped), lengths[offset] = length;
    }
    if (entries.empty()) return true;
    std::vector<std::int64_t> fields{4};
    for (std::int32_t i = 0; i < stored; ++i) fields.push_back(tableAt + 4 * std::int64_t{i});
    changed = true;
    return Splice(content, 0, fields, entries, lengths, pieces, v);
}

bool Walk10600(ByteView wrapped, std::int32_t& next, const std::string& key, PictureVisitor& v, Bytes& rewrapped,
               bool& changed, bool& readable) {
    return WalkWrapped(
        wrapped, v, [&](Bytes& content, bool& mine) { return WalkListContent(content, next, key, v, mine); }, rewrapped,
        changed, readable);
}

bool Walk10500(ByteView wrapped, std::int32_t& next, PictureVisitor& v, Bytes& rewrapped, bool& changed) {
    bool readable = false;
    const bool ok = WalkWrapped(
        wrapped, v,
        [&](Bytes& content, bool& mine) {
            PictureSetLayout layout;
            if (!ReadPictureSetLayout(content, layout)) return Damaged(v, "its set holds no pictures");
            const std::int32_t first = next;
            next += static_cast<std::int32_t>(layout.pixelOffsets.size());
            return v.Set(first, content, layout, "set", mine);
        },
        rewrapped, changed, readable);
    if (!readable) return Damaged(v, "it does not decompress");
    return ok;
}

// Whether a compressed list inflates to a list of pictures.
bool IsPictureList(ByteView wrapped) {
    Bytes content;
    std::vector<std::int32_t> offsets;
    return InflateWrapperBuffer(wrapped, content) > 0 && ReadPictureListTable(content, offsets) &&
           DetectMediaKind(content, offsets.front()) != MediaFormat::Txt400;
}

// A named list (0x200) or a list of lists (0x600): entries are wrappers placed by the tables.
bool WalkOuterList(ByteView container, bool named, PictureVisitor& v, Bytes& out, bool& changed) {
    const std::int32_t count = ReadInt32LE(container, kListOrigin);
    if (count <= 0 || !RangeFits(container.size(), kListOrigin, 12)) return Damaged(v, "it counts no entries");
    const std::int64_t entryTable = kListOrigin + ReadInt32LE(container, kListOrigin + (named ? 8 : 4));
    const std::int64_t nameTable = kListOrigin + ReadInt32LE(container, kListOrigin + 4);
    if (!RangeFits(container.size(), entryTable, 4 * std::int64_t{count}) ||
        (named && !RangeFits(container.size(), nameTable, 4 * std::int64_t{count})))
        return Damaged(v, "its tables lie past its end");

    std::vector<std::int64_t> fields{kListOrigin + 4};
    if (named) fields.push_back(kListOrigin + 8);
    for (std::int32_t i = 0; i < count; ++i) {
        fields.push_back(entryTable + 4 * std::int64_t{i});
        if (named) fields.push_back(nameTable + 4 * std::int64_t{i});
    }
    if (!named) {
        const std::int64_t first = kListOrigin + ReadInt32LE(container, entryTable);
        if (DetectMediaKind(container, first) == MediaFormat::Txt400) {
            v.error = "The container holds texts, not pictures.";
            return false;
        }
    }

    std::map<std::int64_t, Bytes> entries;
    std::map<std::int64_t, std::int64_t> lengths;
    std::vector<Region> pieces{{0, kListOrigin}};
    std::int32_t next = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t start = kListOrigin + ReadInt32LE(container, entryTable + 4 * std::int64_t{i});
        const std::int64_t length = WrapperLength(container, start);
        if (length > 0) pieces.push_back({start, start + length});
        const std::string key = std::to_string(start);
        Bytes rewrapped;
        bool mine = false;
        if (named) {
            std::string name;
            const std::int64_t nameAt = kListOrigin + ReadInt32LE(container, nameTable + 4 * std::int64_t{i});
            if (nameAt >= 0 && static_cast<std::uint64_t>(nameAt) < container.size()) {
                pieces.push_back({nameAt, std::min<std::int64_t>(nameAt + kNameSize, static_cast<std::int64_t>(container.size()))});
                std::uint8_t text[kNameSize] = {};
                std::copy_n(container.begin() + nameAt, std::min<std::int64_t>(kNameSize, static_cast<std::int64_t>(container.size()) - nameAt), text);
                name = ReadFixedString(ByteView(text, kNameSize), 0, kNameSize);
            }
            const std::int32_t number = next++;
            if (length == 0) {
                if (!v.Unreadable(number, "its compressed data lies past the end of the container")) return false;
                continue;
            }
            if (!Walk10300(container.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)), number, key,
                           name, v, rewrapped, mine))
                return false;
        } else {
            // A list that cannot be read, or holds texts, counts no pictures, as the viewer shows it.
            if (length == 0 || !IsPictureList(container.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length))))
                continue;
            bool readable = false;
            std::int32_t numbered = next;
            if (!Walk10600(container.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)), numbered, key,
                           v, rewrapped, mine, readable))
                return false;
            next = numbered;
        }
        if (mine) entries[start] = std::move(rewrapped), lengths[start] = length;
    }
    if (entries.empty()) return true;
    out.assign(container.begin(), container.end());
    changed = true;
    return Splice(out, kListOrigin, fields, entries, lengths, pieces, v);
}

// Walks the container at the start of `container`; `out` receives the changed container when
// `changed` is set (bytes after a wrapped container's own end are kept after it).
bool WalkContainer(ByteView container, PictureVisitor& v, Bytes& out, bool& changed) {
    changed = false;
    const MediaFormat format = DetectMediaKind(container, 0);
    if (format == MediaFormat::Pic200 || format == MediaFormat::Pic600)
        return WalkOuterList(container, format == MediaFormat::Pic200, v, out, changed);
    if (format != MediaFormat::Pic10300 && format != MediaFormat::Pic10500 && format != MediaFormat::Pic10600) {
        v.error = "The data is not a picture container.";
        return false;
    }
    const std::int64_t length = WrapperLength(container, 0);
    if (length == 0) return Damaged(v, "its compressed data lies past its end");
    const ByteView wrapped = container.first(static_cast<std::size_t>(length));
    Bytes rewrapped;
    std::int32_t next = 0;
    bool ok = false;
    if (format == MediaFormat::Pic10300) {
        ok = Walk10300(wrapped, 0, "0", {}, v, rewrapped, changed);
    } else if (format == MediaFormat::Pic10500) {
        ok = Walk10500(wrapped, next, v, rewrapped, changed);
    } else {
        bool readable = false;
        ok = Walk10600(wrapped, next, "0", v, rewrapped, changed, readable);
        if (ok && !readable) return Damaged(v, "it does not decompress");
    }
    if (!ok || !changed) return ok;
    out = std::move(rewrapped);
    out.insert(out.end(), container.begin() + length, container.end());
    return true;
}

// Why a raw picture cannot be replaced; empty when it can.
std::string Refusal(const RawPlace& place) {
    const std::int32_t colours = GetInfoValue(place.info, kInfoColours);
    if (GetInfoValue(place.info, kInfoNoPixels) != 0) return "it has no pixels";
    if (GetInfoValue(place.info, kInfoWidth) <= 0 || GetInfoValue(place.info, kInfoHeight) <= 0) return "it has no size";
    if (colours != 16 && colours < 256) return "it has " + std::to_string(colours) + " colours; only 16 and 256 can be replaced";
    Bitmap bitmap;
    if (!BuildBitmap(*place.content, place.pos, place.info, bitmap)) return "its palette or pixels lie past the end of its data";
    // Writing the pixels must not rewrite the palette or the head, nor the palette the pixels.
    const std::int64_t w = GetInfoValue(place.info, kInfoWidth), h = GetInfoValue(place.info, kInfoHeight);
    const std::int64_t paletteAt = place.pos + GetInfoValue(place.info, kInfoPaletteOffset);
    const std::int64_t pixelsAt = place.pos + GetInfoValue(place.info, kInfoPixelOffset);
    std::vector<Region> pieces{{pixelsAt, pixelsAt + (colours == 16 ? (w * h + 1) / 2 : w * h)}};
    if (paletteAt != pixelsAt) pieces.push_back({paletteAt, paletteAt + 4 * std::min(colours, 256)});
    if (place.head) pieces.push_back({place.pos, place.pos + 44});
    if (!Disjoint(pieces)) return "its palette, pixels and head overlap";
    return {};
}

// Colour count the picture is drawn with: more than 256 stored entries are drawn as 256.
std::int32_t DrawnColours(const PictureInfo& info) { return std::min(GetInfoValue(info, kInfoColours), 256); }

// The picture's indices (rows from the top) and its palette as the game holds it (linear order,
// red first, stored alpha).
bool ReadCurrent(ByteView content, std::int64_t pos, const PictureInfo& info, Bytes& indices, StoredPalette& palette) {
    Bitmap bitmap;
    if (!BuildBitmap(content, pos, info, bitmap)) return false;
    indices = BitmapTopDownIndices(bitmap);
    palette.entries = bitmap.palette;
    SwapRedBlue(palette.entries, static_cast<std::int32_t>(palette.entries.size() / 4));
    palette.own = GetInfoValue(info, kInfoPaletteOffset) != GetInfoValue(info, kInfoPixelOffset);
    return !indices.empty();
}

InputPicture AsInput(std::int32_t w, std::int32_t h, const Bytes& indices, const StoredPalette& palette) {
    InputPicture p;
    p.width = w;
    p.height = h;
    p.paletted = true;
    p.indices = indices;
    p.palette = palette.entries;
    for (std::size_t i = 3; i < p.palette.size(); i += 4) p.palette[i] = 255;
    return p;
}

// Writes indices (rows from the top) and, when the picture has one, the palette (linear order)
// back in the picture's stored form.
void StoreRaw(Bytes& content, std::int64_t pos, const PictureInfo& info, const Bytes& indices, const Bytes& palette) {
    const std::int32_t w = GetInfoValue(info, kInfoWidth), h = GetInfoValue(info, kInfoHeight);
    const std::int32_t colours = DrawnColours(info);
    const bool swizzled = GetInfoValue(info, kInfoSwizzled) != 0;
    const std::int64_t paletteAt = pos + GetInfoValue(info, kInfoPaletteOffset);
    const std::int64_t pixelsAt = pos + GetInfoValue(info, kInfoPixelOffset);
    const std::int64_t count = std::int64_t{w} * h;
    if (paletteAt != pixelsAt) {
        Bytes stored = palette;
        if (colours == 256) ReorderPalette256(stored);  // the block order is its own inverse
        std::copy_n(stored.begin(), 4 * colours, content.begin() + paletteAt);
    }
    // Rows from the bottom, as the reading order counts them.
    const auto bottomUp = [&] {
        Bytes rows(static_cast<std::size_t>(count));
        for (std::int32_t y = 0; y < h; ++y)
            std::copy_n(indices.begin() + std::int64_t{y} * w, w, rows.begin() + std::int64_t{h - 1 - y} * w);
        return rows;
    };
    if (colours == 256) {
        if (!swizzled) {
            std::copy_n(indices.begin(), count, content.begin() + pixelsAt);
            return;
        }
        Bytes stored(content.begin() + pixelsAt, content.begin() + pixelsAt + count);
        SwizzlePixels(bottomUp(), w, h, w, 256, stored);
        std::copy(stored.begin(), stored.end(), content.begin() + pixelsAt);
        return;
    }
    // 16 colours: two pixels a byte, the first in the low nibble, or in the high nibble when
    // swizzled; an odd count keeps the other half of its last byte.
    const std::int64_t bytes = (count + 1) / 2;
    const auto available = static_cast<std::int64_t>(content.size()) - pixelsAt;
    const std::int64_t written = std::min(bytes, available);
    Bytes sequence(static_cast<std::size_t>(2 * written), 0);
    for (std::int64_t i = 0; i < written; ++i) {
        const std::uint8_t b = content[static_cast<std::size_t>(pixelsAt + i)];
        sequence[2 * i] = swizzled ? b >> 4 : b & 0x0F;
        sequence[2 * i + 1] = swizzled ? b & 0x0F : b >> 4;
    }
    if (swizzled)
        SwizzlePixels(bottomUp(), w, h, w, 16, sequence);
    else
        std::copy_n(indices.begin(), std::min<std::int64_t>(count, 2 * written), sequence.begin());
    for (std::int64_t i = 0; i < written; ++i) {
        const std::uint8_t first = sequence[2 * i] & 0x0F, second = sequence[2 * i + 1] & 0x0F;
        content[static_cast<std::size_t>(pixelsAt + i)] =
            static_cast<std::uint8_t>(swizzled ? first << 4 | second : second << 4 | first);
    }
}

// StoreRaw, telling whether any byte changed: only the picture's own palette and pixels are
// compared, so that a list of many pictures is not copied whole for each.
bool WriteRaw(Bytes& content, std::int64_t pos, const PictureInfo& info, const Bytes& indices, const Bytes& palette) {
    const std::int64_t w = GetInfoValue(info, kInfoWidth), h = GetInfoValue(info, kInfoHeight);
    const std::int64_t paletteAt = pos + GetInfoValue(info, kInfoPaletteOffset);
    const std::int64_t pixelsAt = pos + GetInfoValue(info, kInfoPixelOffset);
    const std::int32_t colours = DrawnColours(info);
    const auto region = [&content](std::int64_t from, std::int64_t count) {
        from = std::clamp<std::int64_t>(from, 0, static_cast<std::int64_t>(content.size()));
        count = std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(content.size()) - from);
        return Bytes(content.begin() + from, content.begin() + from + count);
    };
    const std::int64_t pixelBytes = colours == 16 ? (w * h + 1) / 2 : w * h;
    const Bytes oldPalette = region(paletteAt, 4 * std::int64_t{colours}), oldPixels = region(pixelsAt, pixelBytes);
    StoreRaw(content, pos, info, indices, palette);
    return region(paletteAt, 4 * std::int64_t{colours}) != oldPalette || region(pixelsAt, pixelBytes) != oldPixels;
}

// Lists what the container holds.
struct ShapeVisitor final : PictureVisitor {
    std::vector<PictureShape> shapes;
    PictureShape& At(std::int32_t number) {
        if (shapes.size() <= static_cast<std::size_t>(number)) shapes.resize(static_cast<std::size_t>(number) + 1);
        return shapes[static_cast<std::size_t>(number)];
    }
    bool Raw(std::int32_t number, const RawPlace& place, const std::string& name, bool&) override {
        PictureShape& s = At(number);
        s.width = GetInfoValue(place.info, kInfoWidth);
        s.height = GetInfoValue(place.info, kInfoHeight);
        s.colours = DrawnColours(place.info);
        s.swizzled = GetInfoValue(place.info, kInfoSwizzled) != 0;
        s.name = name;
        s.refusal = Refusal(place);
        return true;
    }
    bool Set(std::int32_t first, Bytes& content, const PictureSetLayout& layout, const std::string&, bool&) override {
        for (std::size_t i = 0; i < layout.pixelOffsets.size(); ++i) {
            RawPlace place;
            place.content = &content;
            place.head = false;
            SetPictureSetInfo(layout, static_cast<std::int32_t>(i), place.info);
            PictureShape& s = At(first + static_cast<std::int32_t>(i));
            s.width = layout.width, s.height = layout.height, s.colours = 256;
            s.refusal = layout.pixelOffsets[i] == 0 ? "it has no pixels" : Refusal(place);
        }
        return true;
    }
    bool Unreadable(std::int32_t number, const std::string& why) override {
        At(number).refusal = why;
        return true;
    }
};

// Reads the pictures as they are: one, or every one (wanted −1).
struct CurrentVisitor final : PictureVisitor {
    std::int32_t wanted = -1;
    std::map<std::int32_t, InputPicture> found;
    bool Wanted(std::int32_t number) const { return wanted < 0 || number == wanted; }
    bool Raw(std::int32_t number, const RawPlace& place, const std::string&, bool&) override {
        if (!Wanted(number) || !Refusal(place).empty()) return true;
        Bytes indices;
        StoredPalette palette;
        if (ReadCurrent(*place.content, place.pos, place.info, indices, palette))
            found[number] = AsInput(GetInfoValue(place.info, kInfoWidth), GetInfoValue(place.info, kInfoHeight), indices, palette);
        return true;
    }
    bool Set(std::int32_t first, Bytes& content, const PictureSetLayout& layout, const std::string&, bool&) override {
        for (std::size_t i = 0; i < layout.pixelOffsets.size(); ++i) {
            const auto number = first + static_cast<std::int32_t>(i);
            if (!Wanted(number) || layout.pixelOffsets[i] == 0) continue;
            PictureInfo info{};
            SetPictureSetInfo(layout, static_cast<std::int32_t>(i), info);
            RawPlace place;
            place.content = &content;
            place.head = false;
            place.info = info;
            Bytes indices;
            StoredPalette palette;
            if (Refusal(place).empty() && ReadCurrent(content, 0, info, indices, palette))
                found[number] = AsInput(layout.width, layout.height, indices, palette);
        }
        return true;
    }
    bool Unreadable(std::int32_t, const std::string&) override { return true; }
};

bool SamePicture(const InputPicture& a, const InputPicture& b) {
    return a.width == b.width && a.height == b.height && a.paletted == b.paletted && a.indices == b.indices &&
           a.palette == b.palette && a.rgba == b.rgba && a.hasAlpha == b.hasAlpha;
}

// Puts the replacements in.
struct ReplaceVisitor final : PictureVisitor {
    std::map<std::int32_t, const InputPicture*> wanted;
    bool dither = false;
    std::map<std::string, const InputPicture*> placed;  // stored picture → what went there
    std::vector<std::int32_t> changed;
    std::map<std::int32_t, bool> seen;

    const InputPicture* For(std::int32_t number) {
        seen[number] = true;
        const auto it = wanted.find(number);
        return it == wanted.end() ? nullptr : it->second;
    }
    bool Refuse(std::int32_t number, const std::string& why) {
        error = "Picture " + std::to_string(number) + " cannot be replaced: " + why + ".";
        return false;
    }
    bool CheckSize(std::int32_t number, const InputPicture& in, std::int32_t w, std::int32_t h) {
        if (in.width == w && in.height == h) return true;
        error = "Picture " + std::to_string(number) + " must be " + Size(w, h) + " pixels; the new one is " +
                Size(in.width, in.height) + ".";
        return false;
    }
    // One stored picture listed twice takes one picture only.
    bool Claim(std::int32_t number, const std::string& key, const InputPicture* in) {
        const auto [it, fresh] = placed.emplace(key, in);
        if (fresh || SamePicture(*it->second, *in)) return true;
        return Refuse(number, "it is the same stored picture as another one given a different picture");
    }
    bool Raw(std::int32_t number, const RawPlace& place, const std::string&, bool& mine) override {
        const InputPicture* in = For(number);
        if (in == nullptr) return true;
        if (const std::string why = Refusal(place); !why.empty()) return Refuse(number, why);
        const std::int32_t w = GetInfoValue(place.info, kInfoWidth), h = GetInfoValue(place.info, kInfoHeight);
        if (!CheckSize(number, *in, w, h) || !Claim(number, place.key, in)) return false;
        Bytes current;
        StoredPalette stored;
        if (!ReadCurrent(*place.content, place.pos, place.info, current, stored)) return Refuse(number, "it cannot be read");
        std::vector<Bytes> indices;
        Bytes palette;
        if (!FitColours({in}, {current}, stored, DrawnColours(place.info), dither, indices, palette, error)) return false;
        if (WriteRaw(*place.content, place.pos, place.info, indices.front(), palette)) {
            mine = true;
            changed.push_back(number);
        }
        return true;
    }
    bool Set(std::int32_t first, Bytes& content, const PictureSetLayout& layout, const std::string& key, bool& mine) override {
        const auto count = static_cast<std::int32_t>(layout.pixelOffsets.size());
        bool any = false;
        for (std::int32_t i = 0; i < count; ++i) any = any || For(first + i) != nullptr;
        if (!any) return true;
        // Every picture of the set joins the fitting: new ones as given, the others as they are.
        std::vector<InputPicture> kept;
        kept.reserve(static_cast<std::size_t>(count));
        std::vector<const InputPicture*> inputs;
        std::vector<Bytes> current;
        std::vector<std::int32_t> numbers;
        StoredPalette stored;
        for (std::int32_t i = 0; i < count; ++i) {
            if (layout.pixelOffsets[static_cast<std::size_t>(i)] == 0) {
                if (For(first + i) != nullptr) return Refuse(first + i, "it has no pixels");
                continue;
            }
            PictureInfo info{};
            SetPictureSetInfo(layout, i, info);
            RawPlace place;
            place.content = &content;
            place.head = false;
            place.info = info;
            if (const std::string why = Refusal(place); !why.empty()) {
                if (For(first + i) != nullptr) return Refuse(first + i, why);
                continue;
            }
            Bytes indices;
            if (!ReadCurrent(content, 0, info, indices, stored)) return Refuse(first + i, "it cannot be read");
            const InputPicture* in = For(first + i);
            if (in != nullptr) {
                if (!CheckSize(first + i, *in, layout.width, layout.height) ||
                    !Claim(first + i, key + "/" + std::to_string(layout.pixelOffsets[static_cast<std::size_t>(i)]), in))
                    return false;
            } else {
                kept.push_back(AsInput(layout.width, layout.height, indices, stored));
                in = &kept.back();
            }
            inputs.push_back(in);
            current.push_back(std::move(indices));
            numbers.push_back(first + i);
        }
        // The set's head, its palette and every picture's pixels stay apart.
        std::vector<Region> pieces{{0, 16}, {layout.paletteOffset, layout.paletteOffset + 1024}};
        for (const std::int32_t offset : layout.pixelOffsets)
            if (offset != 0) pieces.push_back({offset, offset + std::int64_t{layout.width} * layout.height});
        if (!Disjoint(pieces)) return Damaged(*this, "its pictures overlap each other or its palette");
        std::vector<Bytes> indices;
        Bytes palette;
        if (!FitColours(inputs, current, stored, 256, dither, indices, palette, error)) return false;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            PictureInfo info{};
            SetPictureSetInfo(layout, numbers[k] - first, info);
            if (WriteRaw(content, 0, info, indices[k], palette)) {
                mine = true;
                changed.push_back(numbers[k]);
            }
        }
        return true;
    }
    bool Unreadable(std::int32_t number, const std::string& why) override {
        return For(number) == nullptr || Refuse(number, why);
    }
};

}  // namespace

bool ListContainerPictures(ByteView container, std::vector<PictureShape>& shapes, std::string& error) {
    ShapeVisitor v;
    Bytes unused;
    bool changed = false;
    if (!WalkContainer(container, v, unused, changed)) {
        error = v.error;
        return false;
    }
    shapes = std::move(v.shapes);
    return true;
}

bool CurrentPicture(ByteView container, std::int32_t nIndex, InputPicture& out) {
    if (nIndex < 0) return false;
    CurrentVisitor v;
    v.wanted = nIndex;
    Bytes unused;
    bool changed = false;
    if (!WalkContainer(container, v, unused, changed) || v.found.empty()) return false;
    out = std::move(v.found.begin()->second);
    return true;
}

bool CurrentPictures(ByteView container, std::map<std::int32_t, InputPicture>& out) {
    CurrentVisitor v;
    Bytes unused;
    bool changed = false;
    if (!WalkContainer(container, v, unused, changed)) return false;
    out = std::move(v.found);
    return true;
}

bool ReplacePictures(ByteView container, const std::vector<PictureReplacement>& replacements, bool dither, Bytes& out,
                     std::vector<std::int32_t>& changed, std::string& error) {
    ReplaceVisitor v;
    v.dither = dither;
    for (const PictureReplacement& r : replacements) {
        const auto [it, fresh] = v.wanted.emplace(r.nIndex, &r.picture);
        if (!fresh && !SamePicture(*it->second, r.picture)) {
            error = "Picture " + std::to_string(r.nIndex) + " is given twice.";
            return false;
        }
    }
    Bytes made;
    bool any = false;
    if (!WalkContainer(container, v, made, any)) {
        error = v.error;
        return false;
    }
    for (const auto& [number, picture] : v.wanted) {
        if (!v.seen.count(number)) {
            error = "There is no picture " + std::to_string(number) + " in the container.";
            return false;
        }
    }
    std::sort(v.changed.begin(), v.changed.end());
    v.changed.erase(std::unique(v.changed.begin(), v.changed.end()), v.changed.end());
    if (v.changed.empty())
        out.assign(container.begin(), container.end());
    else
        out = std::move(made);
    changed = std::move(v.changed);
    return true;
}

}  // namespace vantrel
