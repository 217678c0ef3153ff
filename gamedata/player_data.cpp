/*
 * Holds one player at a time in three small buffers, decodes and re-encodes the packed attribute
 * bits there, and copies the buffers to and from the tables of the database image. Init drives the
 * cycle: it saves the current player, switches the id, clears the buffers and loads the new
 * entries through Transfer. The getters and setters for the back name, call name and attributes
 * touch just the buffers, so an edit reaches the image at the next Save or Init. Attribute access
 * goes from a table entry through its rule to ReadRecordBits or WriteRecordBits.
 */
#include "gamedata/player_data.h"

#include <algorithm>
#include <unordered_map>

#include "gamedata/game_data.h"
#include "platform/ansi_text.h"

namespace vantrel {

namespace {

// The entry of player nID in a per-player table at `at` with entries of `size` bytes; empty
// when the table is missing or the entry does not lie inside the image.
std::span<std::uint8_t> PlayerEntry(std::span<std::uint8_t> image, std::int32_t at, std::int32_t size, std::int16_t nID) {
    if (at == kNoTable || nID < 1) return {};
    // Computed in 64 bits so that a large id or base can't overflow before the range check. Player
    // 3 in a table of 56-byte entries starts at `at` + 112.
    const std::int64_t offset = at + std::int64_t{nID - 1} * size;
    if (!RangeFits(image.size(), offset, size)) return {};
    return image.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

}  // namespace

const AttributeField* FindPlayerAttribute(std::string_view sName) {
    // Built once, on the first call. The keys and pointers refer to the constant field table, so
    // they stay valid for the whole run.
    static const std::unordered_map<std::string_view, const AttributeField*> byName = [] {
        std::unordered_map<std::string_view, const AttributeField*> m;
        for (const AttributeField& f : kPlayerAttributeFields) m.emplace(f.Name, &f);
        return m;
    }();
    const auto it = byName.find(sName);
    return it == byName.end() ? nullptr : it->second;
}

std::uint32_t ReadRecordBits(ByteView record, std::int32_t nBit, std::int32_t nWidth) {
    // A field wholly inside the record (every real one): its bytes at once, least significant
    // first; the bit loop below is for fields that reach past either end.
    if (nBit >= 0 && nWidth > 0 && nWidth <= 32 && (std::int64_t{nBit} + nWidth + 7) / 8 <= static_cast<std::int64_t>(record.size())) {
        // Bit 68 with width 7 spans bytes 8 and 9: they are joined as one number, shifted right by
        // 4 and masked with 0x7F. A 32-bit field that starts mid-byte touches five bytes, hence
        // the 64-bit accumulator.
        const std::size_t first = static_cast<std::size_t>(nBit) / 8, last = (static_cast<std::size_t>(nBit) + nWidth - 1) / 8;
        std::uint64_t bytes = 0;
        for (std::size_t b = last + 1; b-- > first;) bytes = (bytes << 8) | record[b];
        const std::uint64_t mask = (std::uint64_t{1} << nWidth) - 1;
        return static_cast<std::uint32_t>((bytes >> (nBit % 8)) & mask);
    }
    std::uint32_t value = 0;
    for (std::int32_t i = 0; i < nWidth; ++i) {
        const std::int64_t k = std::int64_t{nBit} + i;
        if (k < 0 || static_cast<std::uint64_t>(k / 8) >= record.size()) continue;
        if ((record[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1u) value |= 1u << i;
    }
    return value;
}

void WriteRecordBits(std::span<std::uint8_t> record, std::int32_t nBit, std::int32_t nWidth, std::uint32_t nValue) {
    for (std::int32_t i = 0; i < nWidth; ++i) {
        const std::int64_t k = std::int64_t{nBit} + i;
        if (k < 0 || static_cast<std::uint64_t>(k / 8) >= record.size()) continue;
        auto& byte = record[static_cast<std::size_t>(k / 8)];
        const auto mask = static_cast<std::uint8_t>(1u << (k % 8));
        // Both set and cleared bits are written, so the old value leaves nothing behind; bits of
        // nValue above nWidth are ignored.
        byte = ((nValue >> i) & 1u) ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    }
}

std::string ReadGameText(ByteView field) { return ReadFixedString(field, 0, static_cast<std::int64_t>(field.size())); }

void WriteGameText(std::span<std::uint8_t> field, std::string_view sText) {
    // Clearing first keeps the tail of a longer old name from staying behind a shorter new one.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    CopyStringToBytes(field, sText, static_cast<std::int64_t>(field.size()));
}

bool clsWE7PlayerData::IsValidID() const {
    return m_data != nullptr && m_nID >= 1 && m_nID <= m_data->Layout().PlayerCount;
}

void clsWE7PlayerData::Init(std::int16_t nID) {
    // Must run before m_nID changes, or the old player's buffers would be written into the new
    // player's entries.
    Save();
    m_nID = nID;
    // Transfer leaves a buffer alone when its table is missing, so without the clearing the
    // previous player's data would show under the new id.
    m_backName.fill(0);
    m_callName.fill(0);
    m_attributes.fill(0);
    if (IsValidID()) Transfer(false);
}

void clsWE7PlayerData::Save() {
    if (IsValidID()) Transfer(true);
}

// Dereferences m_data unchecked, so callers test IsValidID first. Each buffer's size doubles as
// the entry size of its table, which ties the array sizes to the image format.
void clsWE7PlayerData::Transfer(bool bToImage) {
    const GameLayout& l = m_data->Layout();
    const auto image = m_data->DatabaseImage();
    auto move = [&](std::span<std::uint8_t> buffer, std::int32_t at) {
        const auto entry = PlayerEntry(image, at, static_cast<std::int32_t>(buffer.size()), m_nID);
        if (entry.empty()) return;
        if (bToImage)
            std::copy(buffer.begin(), buffer.end(), entry.begin());
        else
            std::copy(entry.begin(), entry.end(), buffer.begin());
    };
    move(m_backName, l.BackNamesAt);
    if (HasCallNames()) move(m_callName, l.CallNameEntriesAt);
    move(m_attributes, l.AttributesAt);
}

std::string clsWE7PlayerData::GetFullName() const {
    return m_data != nullptr ? m_data->GetPlayerFullName(m_nID) : std::string();
}

void clsWE7PlayerData::SetFullName(std::string_view sFullName) {
    if (m_data != nullptr) m_data->SetPlayerFullName(m_nID, sFullName);
}

std::string clsWE7PlayerData::GetBackName() const {
    return IsValidID() ? ReadGameText(m_backName) : std::string();
}

void clsWE7PlayerData::SetBackName(std::string_view sBackName) {
    if (IsValidID()) WriteGameText(m_backName, sBackName);
}

bool clsWE7PlayerData::HasCallNames() const { return m_data != nullptr && m_data->GameVersion() != 2; }

std::int16_t clsWE7PlayerData::GetCallName() const { return ReadInt16LE(m_callName, 0); }

void clsWE7PlayerData::SetCallName(std::int16_t nCallName) {
    if (nCallName == CallNameNone)
        m_callName.fill(0xFF);
    else
        WriteInt16LE(m_callName, 0, nCallName);
}

std::int32_t clsWE7PlayerData::GetAttribute(PlayerAttribute a) const { return GetAttribute(FieldOf(a)); }
void clsWE7PlayerData::SetAttribute(PlayerAttribute a, std::int32_t nValue) { SetAttribute(FieldOf(a), nValue); }

// Valid for Code fields alone, since other rules have Scale 0 and would divide by zero. A stored
// 27 at bit 375 gives EyeBrowType 27 mod 10 = 7 and EyeBrowAngle 27 / 10 = 2; a stored 31 gives
// angle 3, cut to its limit 2.
std::int32_t clsWE7PlayerData::CodePart(const AttributeField& f) const {
    std::uint32_t part = ReadRecordBits(m_attributes, f.Bit, f.Width) / static_cast<std::uint32_t>(f.Scale);
    if (f.Modulus > 0) part %= static_cast<std::uint32_t>(f.Modulus);
    return std::min(static_cast<std::int32_t>(part), f.Limit);
}

std::int32_t clsWE7PlayerData::GetAttribute(const AttributeField& f) const {
    const auto stored = static_cast<std::int32_t>(ReadRecordBits(m_attributes, f.Bit, f.Width));
    switch (f.Rule) {
    case AttributeRule::Raw:
    case AttributeRule::Flag:
        return stored;
    case AttributeRule::AtMost:
    case AttributeRule::Ability:
        return std::min(stored, f.Limit);
    case AttributeRule::Plus:
        return stored + f.Limit;
    case AttributeRule::Code:
        return CodePart(f);
    case AttributeRule::HairStyle:
        // The mask keeps the table index within 0 .. 255.
        return m_data != nullptr ? m_data->HairStyleIndex()[static_cast<std::size_t>(stored & 0xFF)] : 0;
    case AttributeRule::ShoesModel:
        return std::min(stored, m_data != nullptr ? m_data->Layout().ShoesModelCount - 1 : 0);
    }
    return 0;
}

// Checks no range: an Ability set to 120 is stored as 120 and reads as 99, and an Age of 14 wraps
// to 31 and reads as 46. Callers compare with MinValue and MaxValue beforehand. With no valid
// player held, the change stays in the buffer and is dropped by the next Init.
void clsWE7PlayerData::SetAttribute(const AttributeField& f, std::int32_t nValue) {
    auto stored = static_cast<std::uint32_t>(nValue);
    switch (f.Rule) {
    case AttributeRule::Plus:
        stored = static_cast<std::uint32_t>(nValue - f.Limit);
        break;
    case AttributeRule::Code: {
        // Every part of the code is read through its own getter (limits applied) and the code
        // is made anew with this part's new value.
        std::uint32_t code = 0;
        for (const AttributeField& part : kPlayerAttributeFields) {
            // Parts of one code are recognised by their shared start bit.
            if (part.Rule != AttributeRule::Code || part.Bit != f.Bit) continue;
            // Compares addresses, so f must be the entry in kPlayerAttributeFields itself; a copy
            // would match no part and the new value would be lost. With code 27, setting
            // EyeBrowAngle to 1 gives 7 × 1 + 1 × 10 = 17.
            const std::int32_t v = &part == &f ? nValue : CodePart(part);
            code += static_cast<std::uint32_t>(v * part.Scale);
        }
        stored = code;
        break;
    }
    case AttributeRule::HairStyle:
        stored = m_data != nullptr ? m_data->HairStyleCodes()[static_cast<std::size_t>(nValue & 0xFF)] : 0;
        break;
    default:
        break;
    }
    WriteRecordBits(m_attributes, f.Bit, f.Width, stored);
}

std::int32_t clsWE7PlayerData::MinValue(const AttributeField& f) const {
    return f.Rule == AttributeRule::Plus ? f.Limit : 0;
}

std::int32_t clsWE7PlayerData::MaxValue(const AttributeField& f) const {
    // The largest number the field's bits can hold: 31 for the five bits of Age, which with its
    // offset 15 makes a maximum of 46.
    const std::int32_t all = static_cast<std::int32_t>((1u << f.Width) - 1);
    switch (f.Rule) {
    case AttributeRule::Raw:
    case AttributeRule::Flag:
        return all;
    case AttributeRule::AtMost:
    case AttributeRule::Ability:
    case AttributeRule::Code:
        return f.Limit;
    case AttributeRule::Plus:
        return f.Limit + all;
    case AttributeRule::HairStyle:
        // An edition with a count of 0 still yields 0, so the maximum never falls below MinValue.
        return m_data != nullptr ? std::max(0, m_data->Layout().HairStyleCount - 1) : 0;
    case AttributeRule::ShoesModel:
        return m_data != nullptr ? std::max(0, m_data->Layout().ShoesModelCount - 1) : 0;
    }
    return 0;
}

}  // namespace vantrel
