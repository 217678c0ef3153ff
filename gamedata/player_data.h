// The player record: the editable view of one player of the database image.
//
// A player's entry in each per-player table starts at the table's base + (id − 1) × entry size:
// full names 46 bytes, back names 16, call-name entries 4 (editions 0 and 1 only), attribute
// records 56. The record keeps a working copy of the back name, the call-name entry and the
// attribute record; `Save` (and `Init` of the next player) publishes it to the database image.
// The full name has no working copy: its accessors go straight to the table.
//
// Player ids are signed 16-bit: 1 .. PlayerCount are players, 0 an empty squad slot
// ("UNREGISTERED"), 32752 a random player ("RANDOM_PLAYER"), −1 no player held.
//
// The attribute record is a little-endian bit string of 448 bits: bit k is bit (k mod 8) of
// byte (k div 8). Each attribute is W bits at bit N, least significant bit first, and lies
// inside the 16-bit word at byte N div 8. WE7_PLAYER_ATTRIBUTES below is the one statement of
// the layout: name, bit, width, rule, limit (and, for the combined face codes, the part's scale
// and modulus). The accessor pairs GetTopSpeed / SetTopSpeed, … are made from it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gamedata/game_layout.h"
#include "platform/bytes.h"

namespace vantrel {

class clsWE7GameData;

inline constexpr std::int16_t kEmptyPlayerId = 0;
inline constexpr std::int16_t kRandomPlayerId = 32752;  // 0x7FF0
inline constexpr std::int16_t kNoPlayerId = -1;
inline constexpr const char* kUnregisteredName = "UNREGISTERED";
inline constexpr const char* kRandomPlayerName = "RANDOM_PLAYER";

// How an accessor pair turns the stored bits into the number the editor shows.
enum class AttributeRule {
    Raw,         // Get: stored; Set: low W bits
    AtMost,      // Get: smaller of stored and Limit; Set: low W bits
    Plus,        // Get: stored + Limit; Set: low W bits of (value − Limit)
    Flag,        // one bit
    Ability,     // AtMost 99
    Code,        // one part of a combined face code: min((code / Scale) mod Modulus, Limit)
                 // (no modulus when Modulus is 0); the setter re-encodes every part
    HairStyle,   // the code at the bits is mapped through HairStyleIndex / HairStyleCodes
    ShoesModel,  // AtMost ShoesModelCount − 1 of the edition
};

// X(Name, Bit, Width, Rule, Limit, Scale, Modulus)
#define WE7_PLAYER_ATTRIBUTES(X)                             \
    X(SkinColor, 0, 2, Raw, 0, 0, 0)                         \
    X(Age, 2, 5, Plus, 15, 0, 0)                             \
    X(HairColor, 7, 6, AtMost, 61, 0, 0)                     \
    X(FacialHair, 13, 7, AtMost, 80, 0, 0)                   \
    X(FacialHairColor, 20, 6, AtMost, 62, 0, 0)              \
    X(Height, 26, 6, Plus, 148, 0, 0)                        \
    X(FaceType, 32, 8, Raw, 0, 0, 0)                         \
    X(BandanaColor, 40, 3, Raw, 0, 0, 0)                     \
    X(BodyType, 43, 3, AtMost, 4, 0, 0)                      \
    X(HairStyle, 46, 8, HairStyle, 0, 0, 0)                  \
    X(ShoesModel, 64, 4, ShoesModel, 0, 0, 0)                \
    X(Response, 68, 7, Ability, 99, 0, 0)                    \
    X(BodyBalance, 75, 7, Ability, 99, 0, 0)                 \
    X(Stamina, 82, 7, Ability, 99, 0, 0)                     \
    X(DribbleAccuracy, 89, 7, Ability, 99, 0, 0)             \
    X(DominantFoot, 96, 1, Flag, 0, 0, 0)                    \
    X(DribbleSpeed, 100, 7, Ability, 99, 0, 0)               \
    X(TopSpeed, 107, 7, Ability, 99, 0, 0)                   \
    X(Acceleration, 114, 7, Ability, 99, 0, 0)               \
    X(Offense, 121, 7, Ability, 99, 0, 0)                    \
    X(Position1, 128, 4, AtMost, 10, 0, 0)                   \
    X(Defense, 132, 7, Ability, 99, 0, 0)                    \
    X(ShootPower, 139, 7, Ability, 99, 0, 0)                 \
    X(ShootAccuracy, 146, 7, Ability, 99, 0, 0)              \
    X(Conditioning, 153, 3, Plus, 1, 0, 0)                   \
    X(GoalKeeperPosition, 156, 1, Flag, 0, 0, 0)             \
    X(SweeperPosition, 157, 1, Flag, 0, 0, 0)                \
    X(CentralBackwardPosition, 158, 1, Flag, 0, 0, 0)        \
    X(SideBackwardPosition, 159, 1, Flag, 0, 0, 0)           \
    X(Position2, 160, 4, AtMost, 11, 0, 0)                   \
    X(Mentality, 164, 7, Ability, 99, 0, 0)                  \
    X(ShortPassAccuracy, 171, 7, Ability, 99, 0, 0)          \
    X(ShortPassSpeed, 178, 7, Ability, 99, 0, 0)             \
    X(LongPassAccuracy, 185, 7, Ability, 99, 0, 0)           \
    X(Position3, 192, 4, AtMost, 11, 0, 0)                   \
    X(LongPassSpeed, 196, 7, Ability, 99, 0, 0)              \
    X(FreeKickAccuracy, 203, 7, Ability, 99, 0, 0)           \
    X(Technique, 210, 7, Ability, 99, 0, 0)                  \
    X(HeaderAccuracy, 217, 7, Ability, 99, 0, 0)             \
    X(JumpPower, 224, 7, Ability, 99, 0, 0)                  \
    X(Curve, 231, 7, Ability, 99, 0, 0)                      \
    X(Aggression, 238, 7, Ability, 99, 0, 0)                 \
    X(TeamWork, 245, 7, Ability, 99, 0, 0)                   \
    X(FreeKickStyle, 253, 3, AtMost, 5, 0, 0)                \
    X(Nationality, 256, 8, AtMost, 172, 0, 0)                \
    X(Dribbling, 264, 1, Flag, 0, 0, 0)                      \
    X(PostPlayer, 265, 1, Flag, 0, 0, 0)                     \
    X(Positioning, 266, 1, Flag, 0, 0, 0)                    \
    X(RunningOut, 267, 1, Flag, 0, 0, 0)                     \
    X(Striker, 268, 1, Flag, 0, 0, 0)                        \
    X(PlayMaker, 269, 1, Flag, 0, 0, 0)                      \
    X(Passer, 270, 1, Flag, 0, 0, 0)                         \
    X(PKKicker, 271, 1, Flag, 0, 0, 0)                       \
    X(1vs1Shoot, 272, 1, Flag, 0, 0, 0)                      \
    X(LongThrow, 273, 1, Flag, 0, 0, 0)                      \
    X(DirectPlay, 274, 1, Flag, 0, 0, 0)                     \
    X(ManMark, 275, 1, Flag, 0, 0, 0)                        \
    X(DefenseLine, 276, 1, Flag, 0, 0, 0)                    \
    X(FeedKick, 279, 1, Flag, 0, 0, 0)                       \
    X(1vs1GK, 280, 1, Flag, 0, 0, 0)                         \
    X(PKKeeper, 281, 1, Flag, 0, 0, 0)                       \
    X(Feints, 282, 1, Flag, 0, 0, 0)                         \
    X(Outside, 283, 1, Flag, 0, 0, 0)                        \
    X(Injury, 284, 2, AtMost, 2, 0, 0)                       \
    X(HeadHSize, 288, 3, Raw, 0, 0, 0)                       \
    X(Weight, 291, 7, Raw, 0, 0, 0)                          \
    X(ShootTechnique, 298, 7, Ability, 99, 0, 0)             \
    X(EyeColor1, 306, 2, Raw, 0, 0, 0)                       \
    X(EyeColor2, 308, 4, AtMost, 11, 0, 0)                   \
    X(ShoesBaseColor, 312, 3, Raw, 0, 0, 0)                  \
    X(ShoesLineColor1, 315, 3, Raw, 0, 0, 0)                 \
    X(Sleeves, 318, 2, AtMost, 2, 0, 0)                      \
    X(ShoesShootColor, 320, 3, Raw, 0, 0, 0)                 \
    X(DefenseHalfPosition, 337, 1, Flag, 0, 0, 0)            \
    X(CentralHalfPosition, 338, 1, Flag, 0, 0, 0)            \
    X(SideHalfPosition, 339, 1, Flag, 0, 0, 0)               \
    X(OffenseHalfPosition, 340, 1, Flag, 0, 0, 0)            \
    X(CentralForwardPosition, 341, 1, Flag, 0, 0, 0)         \
    X(WingPosition, 342, 1, Flag, 0, 0, 0)                   \
    X(HeadVSize, 343, 3, Raw, 0, 0, 0)                       \
    X(ChinLength, 346, 3, AtMost, 6, 0, 0)                   \
    X(ChinSize, 349, 3, AtMost, 6, 0, 0)                     \
    X(Agility, 352, 7, Ability, 99, 0, 0)                    \
    X(GoalKeeperSkills, 359, 7, Ability, 99, 0, 0)           \
    X(WeakFootAccuracy, 366, 3, Plus, 1, 0, 0)               \
    X(Consistency, 372, 3, Plus, 1, 0, 0)                    \
    X(EyeBrowType, 375, 5, Code, 9, 1, 10)                   \
    X(EyeBrowAngle, 375, 5, Code, 2, 10, 0)                  \
    X(EyeBrowHeight, 380, 3, AtMost, 6, 0, 0)                \
    X(EyesPosition, 384, 3, AtMost, 6, 0, 0)                 \
    X(EyeAngle, 387, 3, AtMost, 6, 0, 0)                     \
    X(EyeSize, 390, 3, AtMost, 6, 0, 0)                      \
    X(NoseType, 393, 5, Code, 4, 1, 5)                       \
    X(CheekType, 393, 5, Code, 3, 5, 0)                      \
    X(NoseLength, 398, 3, AtMost, 6, 0, 0)                   \
    X(NoseSize, 401, 3, AtMost, 6, 0, 0)                     \
    X(ChinType, 404, 5, Code, 1, 1, 2)                       \
    X(LipsSize, 404, 5, Code, 4, 2, 5)                       \
    X(MouthType, 404, 5, Code, 1, 10, 0)                     \
    X(MouthSize, 409, 3, AtMost, 6, 0, 0)                    \
    X(MouthPosition, 412, 3, AtMost, 6, 0, 0)                \
    X(LiberoPosition, 415, 1, Flag, 0, 0, 0)                 \
    X(Sunglass, 416, 2, AtMost, 2, 0, 0)                     \
    X(SunglassColor, 418, 3, Raw, 0, 0, 0)                   \
    X(FaceMask, 421, 2, AtMost, 2, 0, 0)                     \
    X(FaceMaskColor, 423, 3, Raw, 0, 0, 0)                   \
    X(CapColor, 426, 3, Raw, 0, 0, 0)                        \
    X(Wristband, 429, 2, Raw, 0, 0, 0)                       \
    X(AnkleTape, 431, 1, Flag, 0, 0, 0)                      \
    X(ShoesLineColor2, 432, 3, Raw, 0, 0, 0)                 \
    X(ShoesSpikeColor, 435, 3, Raw, 0, 0, 0)                 \
    X(Cap, 438, 1, Flag, 0, 0, 0)

// One accessor pair per value of PlayerAttribute, in the table's order.
enum class PlayerAttribute : int {
#define WE7_ATTRIBUTE_ENUM(Name, Bit, Width, Rule, Limit, Scale, Modulus) k##Name,
    WE7_PLAYER_ATTRIBUTES(WE7_ATTRIBUTE_ENUM)
#undef WE7_ATTRIBUTE_ENUM
};

struct AttributeField {
    const char* Name;  // the accessor pair's name without "Get": "TopSpeed", "1vs1GK"
    std::int32_t Bit;
    std::int32_t Width;
    AttributeRule Rule;
    std::int32_t Limit;
    std::int32_t Scale;
    std::int32_t Modulus;
};

inline constexpr std::array<AttributeField, 0
#define WE7_ATTRIBUTE_COUNT(Name, Bit, Width, Rule, Limit, Scale, Modulus) +1
    WE7_PLAYER_ATTRIBUTES(WE7_ATTRIBUTE_COUNT)
#undef WE7_ATTRIBUTE_COUNT
    > kPlayerAttributeFields{{
#define WE7_ATTRIBUTE_ROW(Name, Bit, Width, Rule, Limit, Scale, Modulus) \
    AttributeField{#Name, Bit, Width, AttributeRule::Rule, Limit, Scale, Modulus},
        WE7_PLAYER_ATTRIBUTES(WE7_ATTRIBUTE_ROW)
#undef WE7_ATTRIBUTE_ROW
    }};

inline constexpr std::int32_t kPlayerAttributeCount = static_cast<std::int32_t>(kPlayerAttributeFields.size());

constexpr const AttributeField& FieldOf(PlayerAttribute a) { return kPlayerAttributeFields[static_cast<std::size_t>(a)]; }

// Bits of the record no accessor reads or writes; they pass through unchanged. [first, last].
inline constexpr std::array<std::array<std::int32_t, 2>, 10> kSpareAttributeBits{{
    {54, 63}, {97, 99}, {252, 252}, {277, 278}, {286, 287}, {305, 305},
    {323, 336}, {369, 371}, {383, 383}, {439, 447}}};

// The field of that accessor name ("TopSpeed"; case must match); nullptr when there is none.
const AttributeField* FindPlayerAttribute(std::string_view sName);

// The W bits at bit N of a record, and their replacement (every other bit kept). Bits outside
// the record read as 0 and are never written.
std::uint32_t ReadRecordBits(ByteView record, std::int32_t nBit, std::int32_t nWidth);
void WriteRecordBits(std::span<std::uint8_t> record, std::int32_t nBit, std::int32_t nWidth, std::uint32_t nValue);

// The player's 46-byte full-name field, its 16-byte back name: reading stops at the first NUL;
// writing cuts the text's ANSI bytes to the field and fills the rest with zeros.
std::string ReadGameText(ByteView field);
void WriteGameText(std::span<std::uint8_t> field, std::string_view sText);

class clsWE7PlayerData {
public:
    // A record with no player held (id −1, zeroed buffers), reading and writing `data`.
    explicit clsWE7PlayerData(clsWE7GameData* data = nullptr) : m_data(data) {}

    // Saves the player held so far, then makes nID current and loads its working copy (zeros
    // for an id that is not a player).
    void Init(std::int16_t nID);
    // Publishes the working copy of a valid id into the database image (the call-name entry
    // in editions 0 and 1 only); nothing for other ids. Nothing reaches the disk.
    void Save();
    std::int16_t ID() const { return m_nID; }
    bool IsValidID() const;

    // Through the data set's GetPlayerFullName / SetPlayerFullName: at once, no working copy.
    std::string GetFullName() const;
    void SetFullName(std::string_view sFullName);
    std::string GetBackName() const;
    void SetBackName(std::string_view sBackName);
    // Bytes 0-1 of the call-name entry; −1 (CallNameNone) makes all four bytes 0xFF. The PC
    // edition keeps no call names: its entry is zeros and never reaches a table.
    bool HasCallNames() const;
    std::int16_t GetCallName() const;
    void SetCallName(std::int16_t nCallName);

    // Every accessor pair of the attribute table: GetTopSpeed() / SetTopSpeed(v), …
#define WE7_ATTRIBUTE_ACCESSORS(Name, Bit, Width, Rule, Limit, Scale, Modulus)         \
    std::int32_t Get##Name() const { return GetAttribute(PlayerAttribute::k##Name); } \
    void Set##Name(std::int32_t nValue) { SetAttribute(PlayerAttribute::k##Name, nValue); }
    WE7_PLAYER_ATTRIBUTES(WE7_ATTRIBUTE_ACCESSORS)
#undef WE7_ATTRIBUTE_ACCESSORS

    // The same, by table entry.
    std::int32_t GetAttribute(PlayerAttribute a) const;
    void SetAttribute(PlayerAttribute a, std::int32_t nValue);
    std::int32_t GetAttribute(const AttributeField& f) const;
    void SetAttribute(const AttributeField& f, std::int32_t nValue);

    // The values a field reads back as set: what the command line and the import accept.
    std::int32_t MinValue(const AttributeField& f) const;
    std::int32_t MaxValue(const AttributeField& f) const;

    // The working copy as it stands.
    const std::array<std::uint8_t, kAttributeRecordSize>& AttributeRecord() const { return m_attributes; }
    const std::array<std::uint8_t, BackNameSize>& BackNameBuffer() const { return m_backName; }
    const std::array<std::uint8_t, kCallNameEntrySize>& CallNameEntry() const { return m_callName; }

private:
    std::int32_t CodePart(const AttributeField& f) const;
    // Copies the working copy of a valid id to its table entries, or from them.
    void Transfer(bool bToImage);

    clsWE7GameData* m_data = nullptr;
    std::int16_t m_nID = kNoPlayerId;
    std::array<std::uint8_t, BackNameSize> m_backName{};
    std::array<std::uint8_t, kCallNameEntrySize> m_callName{};
    std::array<std::uint8_t, kAttributeRecordSize> m_attributes{};
};

}  // namespace vantrel
