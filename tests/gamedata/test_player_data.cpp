// The player record: the attribute table walked field by field on records of known bits, the
// rules' edge cases, names, call names and the working copy's life.
#include <gtest/gtest.h>

#include <bitset>

#include "gamedata/game_data.h"
#include "testkit/game_folder.h"
#include "tests/support/outcome_assert.h"

namespace vantrel {
namespace {

using testkit::GameFolderOptions;
using testkit::SyntheticGameFolder;

using Record = std::array<std::uint8_t, kAttributeRecordSize>;

// Tests the player record through clsWE7GameData, loaded from one synthetic folder per edition (0
// to 2), built on the first call and shared from then on. PlayerData() holds a working copy of one
// player: Init selects him and first writes the previous player's edits to the data set's image in
// memory. Getters and setters turn stored bits into values and back by each field's rule, so the
// tests plant raw bits, go through an accessor and compare the bits or the image. No test here
// calls SaveGameData, so the shared folders keep their content.
const SyntheticGameFolder& Folder(int version) {
    static const auto make = [](int v) { return std::make_unique<SyntheticGameFolder>(v, testkit::NoDataArchive()); };
    static const std::array<std::unique_ptr<SyntheticGameFolder>, 3> folders{make(0), make(1), make(2)};
    return *folders[version];
}

// Each test gets its own data set, loaded as edition 0, so edits to the image don't carry over to
// the next test. A test that needs another edition calls Load again.
class PlayerRecord : public ::testing::Test {
protected:
    void SetUp() override { Load(0); }
    void Load(int version) { ASSERT_TRUE(Succeeded(data.LoadGameData(Folder(version).Path()))); }

    // Ids count from 1: with 4-byte entries, id 8 starts 28 bytes after `at`. The id must be at
    // least 1, since 0 would point before the table. The span is a view into the image, so later
    // writes show through it.
    std::span<std::uint8_t> Entry(std::int16_t id, std::int32_t at, std::int32_t size) {
        return data.DatabaseImage().subspan(at + (id - 1) * size, size);
    }
    // Makes `record` player 1's stored attributes and selects him.
    void Select(const Record& record) {
        // Leaves the current player first. If player 1 were still selected, his working copy could
        // be written back over the record placed below.
        data.PlayerData().Init(0);
        auto e = Entry(1, data.Layout().AttributesAt, kAttributeRecordSize);
        std::copy(record.begin(), record.end(), e.begin());
        data.PlayerData().Init(1);
    }
    static Record Filled(std::uint8_t b) {
        Record r;
        r.fill(b);
        return r;
    }
    // Sets one field on a record whose other bytes are all `ground`, so a test controls the
    // field's bits and its surroundings separately.
    static Record WithBits(std::int32_t bit, std::int32_t width, std::uint32_t value, std::uint8_t ground = 0) {
        Record r = Filled(ground);
        WriteRecordBits(r, bit, width, value);
        return r;
    }

    clsWE7GameData data;
};

// ---- the table itself ----

TEST(AttributeTable, FieldsAndSpareBitsCoverTheRecordOnceEachWithinOneWord) {
    // One flag per bit of the record. A bit marked twice means two fields overlap, and a bit still
    // clear at the end belongs to no field and is not listed as spare.
    std::bitset<448> seen;
    auto mark = [&](int first, int last, const std::string& what) {
        for (int k = first; k <= last; ++k) {
            EXPECT_FALSE(seen[k]) << what << " bit " << k;
            seen[k] = true;
        }
    };
    for (const AttributeField& f : kPlayerAttributeFields) {
        EXPECT_LE(f.Bit % 8 + f.Width, 16) << f.Name;  // inside the 16-bit word at Bit div 8
        // The parts of a combined code share one field: it counts once, by its first part.
        if (f.Rule == AttributeRule::Code && f.Scale != 1) continue;
        mark(f.Bit, f.Bit + f.Width - 1, f.Name);
    }
    for (const auto& spare : kSpareAttributeBits) mark(spare[0], spare[1], "spare");
    EXPECT_TRUE(seen.all());
    EXPECT_EQ(kPlayerAttributeCount, 112);  // 108 fields, four of them shared by two or three accessors
    EXPECT_NE(FindPlayerAttribute("1vs1GK"), nullptr);
    EXPECT_EQ(FindPlayerAttribute("topspeed"), nullptr);
}

// Each field at its extremes on a ground of zeros and of ones: the getter gives the value
// back, the field's bits hold it, and every other bit (spare bits included) keeps the ground.
TEST_F(PlayerRecord, EveryFieldHoldsItsExtremesAndLeavesEveryOtherBit) {
    auto& p = data.PlayerData();
    for (const AttributeField& f : kPlayerAttributeFields) {
        // Zeros reveal bits wrongly set, ones reveal bits wrongly cleared, and 0xA6 mixes both
        // within each byte.
        for (const std::uint8_t ground : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0xA6}}) {
            for (const std::int32_t value : {p.MinValue(f), p.MaxValue(f)}) {
                const Record before = Filled(ground);
                Select(before);
                p.SetAttribute(f, value);
                // A hair style is set by its index in the list but stored as a code, and styles
                // may share a code. The index read back is therefore the one the code maps to,
                // which may differ from the one set.
                const std::int32_t readBack = f.Rule == AttributeRule::HairStyle ? data.HairStyleIndex()[data.HairStyleCodes()[value]] : value;
                EXPECT_EQ(p.GetAttribute(f), readBack) << f.Name << " ground " << int(ground);
                Record expected = before;
                switch (f.Rule) {
                // Plus fields store the value less their limit: age 46 with limit 15 is stored as
                // 31.
                case AttributeRule::Plus: WriteRecordBits(expected, f.Bit, f.Width, value - f.Limit); break;
                case AttributeRule::HairStyle: WriteRecordBits(expected, f.Bit, f.Width, data.HairStyleCodes()[value]); break;
                // Takes the field's own bits from the result, so this comparison proves only that
                // the surrounding bits were kept. The value itself is checked by the getter above.
                case AttributeRule::Code: WriteRecordBits(expected, f.Bit, f.Width, ReadRecordBits(p.AttributeRecord(), f.Bit, f.Width)); break;
                default: WriteRecordBits(expected, f.Bit, f.Width, value); break;
                }
                EXPECT_EQ(p.AttributeRecord(), expected) << f.Name << " = " << value << " ground " << int(ground);
            }
        }
    }
}

// `stored` is the raw bit value put in the record, `expected` what the getter makes of it.
struct ReadCase {
    PlayerAttribute field;
    std::uint32_t stored;
    std::int32_t expected;
};

TEST_F(PlayerRecord, GettersApplyTheirRules) {
    // Plus fields add their limit (age 31 + 15 = 46, height 63 + 148 = 211), while capped fields
    // stop at their highest value, so a top speed of 100 or 127 reads 99. For combined codes each
    // accessor extracts its own part: a stored 31 reads as 1 for EyeBrowType and 2 for
    // EyeBrowAngle.
    const std::vector<ReadCase> cases{
        {PlayerAttribute::kAge, 0, 15},           {PlayerAttribute::kAge, 31, 46},
        {PlayerAttribute::kHeight, 63, 211},      {PlayerAttribute::kConditioning, 7, 8},
        {PlayerAttribute::kTopSpeed, 100, 99},    {PlayerAttribute::kTopSpeed, 127, 99},
        {PlayerAttribute::kHairColor, 63, 61},    {PlayerAttribute::kFacialHair, 127, 80},
        {PlayerAttribute::kFacialHairColor, 63, 62}, {PlayerAttribute::kBodyType, 7, 4},
        {PlayerAttribute::kPosition1, 15, 10},    {PlayerAttribute::kPosition2, 15, 11},
        {PlayerAttribute::kNationality, 200, 172}, {PlayerAttribute::kFreeKickStyle, 7, 5},
        {PlayerAttribute::kEyeColor2, 15, 11},    {PlayerAttribute::kInjury, 3, 2},
        {PlayerAttribute::kSleeves, 3, 2},        {PlayerAttribute::kChinSize, 7, 6},
        {PlayerAttribute::kSunglass, 3, 2},       {PlayerAttribute::kWeight, 127, 127},
        {PlayerAttribute::kShoesModel, 15, 8},    // edition 0 has nine boots models
        {PlayerAttribute::kEyeBrowType, 31, 1},   {PlayerAttribute::kEyeBrowAngle, 31, 2},
        {PlayerAttribute::kNoseType, 31, 1},      {PlayerAttribute::kCheekType, 31, 3},
        {PlayerAttribute::kChinType, 31, 1},      {PlayerAttribute::kLipsSize, 31, 0},
        {PlayerAttribute::kMouthType, 31, 1},     {PlayerAttribute::kLipsSize, 19, 4},
    };
    for (const ReadCase& c : cases) {
        const AttributeField& f = FieldOf(c.field);
        Select(WithBits(f.Bit, f.Width, c.stored));
        EXPECT_EQ(data.PlayerData().GetAttribute(c.field), c.expected) << f.Name << " stored " << c.stored;
    }
}

// `storedBefore` matters for combined codes, where setting one part starts from a field that also
// holds the others.
struct WriteCase {
    PlayerAttribute field;
    std::uint32_t storedBefore;
    std::int32_t value;
    std::uint32_t storedAfter;
};

TEST_F(PlayerRecord, SettersStoreTheirRulesBitsModuloTheWidth) {
    // Setters don't clamp; they keep the low bits. Age 47 gives 47 - 15 = 32, which wraps to 0 in
    // five bits, and age 14 gives -1, which becomes 31. Top speed 127 is stored whole although its
    // getter would read 99.
    const std::vector<WriteCase> cases{
        {PlayerAttribute::kAge, 5, 47, 0},            {PlayerAttribute::kAge, 5, 14, 31},
        {PlayerAttribute::kHeight, 5, 212, 0},        {PlayerAttribute::kConditioning, 0, 8, 7},
        {PlayerAttribute::kTopSpeed, 120, 127, 127},  {PlayerAttribute::kHairColor, 0, 63, 63},
        {PlayerAttribute::kSkinColor, 0, 5, 1},       {PlayerAttribute::kDominantFoot, 0, 3, 1},
        {PlayerAttribute::kEyeBrowType, 31, 4, 24},   {PlayerAttribute::kEyeBrowAngle, 31, 0, 1},
        {PlayerAttribute::kCheekType, 31, 2, 11},     {PlayerAttribute::kNoseType, 31, 4, 19},
        {PlayerAttribute::kLipsSize, 31, 3, 17},      {PlayerAttribute::kMouthType, 0, 1, 10},
        {PlayerAttribute::kChinType, 18, 1, 19},
    };
    for (const WriteCase& c : cases) {
        const AttributeField& f = FieldOf(c.field);
        Select(WithBits(f.Bit, f.Width, c.storedBefore));
        data.PlayerData().SetAttribute(c.field, c.value);
        EXPECT_EQ(ReadRecordBits(data.PlayerData().AttributeRecord(), f.Bit, f.Width), c.storedAfter) << f.Name << " = " << c.value;
    }
    // A stored ability above 99 reads 99 and stays stored until it is set.
    Select(WithBits(FieldOf(PlayerAttribute::kStamina).Bit, 7, 110));
    EXPECT_EQ(data.PlayerData().GetStamina(), 99);
    // Selecting another player and coming back sends the record through the image, showing that
    // reading the capped 99 did not replace the stored 110.
    data.PlayerData().Init(2);
    data.PlayerData().Init(1);
    EXPECT_EQ(ReadRecordBits(data.PlayerData().AttributeRecord(), FieldOf(PlayerAttribute::kStamina).Bit, 7), 110u);
}

TEST_F(PlayerRecord, TopSpeedSharesItsBytesWithoutTouchingItsNeighbours) {
    Select(Filled(0));
    data.PlayerData().SetTopSpeed(127);
    Record expected = Filled(0);
    // Top speed takes seven bits from bit 107, which is bit 3 of byte 13. 127 shifted left by 3 is
    // 0x3F8, so byte 13 gets 0xF8 and byte 14 gets 0x03; the three bits below and the six above
    // stay zero.
    expected[13] = 0xF8;
    expected[14] = 0x03;
    EXPECT_EQ(data.PlayerData().AttributeRecord(), expected);
}

TEST_F(PlayerRecord, HairStyleGoesThroughTheGamesList) {
    auto& p = data.PlayerData();
    const auto& codes = data.HairStyleCodes();
    Select(Filled(0));
    p.SetHairStyle(10);
    EXPECT_EQ(ReadRecordBits(p.AttributeRecord(), 46, 8), codes[10]);
    EXPECT_EQ(p.GetHairStyle(), data.HairStyleIndex()[codes[10]]);
    // The index is a map from code to style, so it can name only one of two styles that share a
    // code.
    p.SetHairStyle(3);  // shares its code with the last style: the last index is read back
    EXPECT_EQ(p.GetHairStyle(), data.Layout().HairStyleCount - 1);
    p.SetHairStyle(250);  // past the list: code 0
    EXPECT_EQ(ReadRecordBits(p.AttributeRecord(), 46, 8), 0u);
}

// ---- ids, working copy, names and call names ----

TEST_F(PlayerRecord, EmptySlotReadsAsTheDefaultsOfItsRules) {
    auto& p = data.PlayerData();
    p.Init(0);
    EXPECT_EQ(p.GetFullName(), "UNREGISTERED");
    EXPECT_EQ(p.GetBackName(), "");
    for (const AttributeField& f : kPlayerAttributeFields) {
        // An empty slot reads as if all its bits were zero: Plus fields give their limit, hair
        // style gives the index for code 0, and the rest give 0.
        const std::int32_t expected = f.Rule == AttributeRule::Plus        ? f.Limit
                                      : f.Rule == AttributeRule::HairStyle ? data.HairStyleIndex()[0]
                                                                           : 0;
        EXPECT_EQ(p.GetAttribute(f), expected) << f.Name;
    }
    EXPECT_EQ(p.GetAge(), 15);
    EXPECT_EQ(p.GetHeight(), 148);
    EXPECT_EQ(p.GetConsistency(), 1);
}

TEST_F(PlayerRecord, IdsThatAreNotPlayersNeverReachTheTables) {
    const Bytes before(data.DatabaseImage().begin(), data.DatabaseImage().end());
    auto& p = data.PlayerData();
    // Id 0 or a negative id would address memory before a table if used as an offset. Each id goes
    // through the setters and an explicit Save, so both the immediate write of the full name and
    // the deferred write of the working copy are tried.
    for (const std::int16_t id : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{-300}, std::int16_t{2745}, kRandomPlayerId}) {
        p.Init(id);
        p.SetBackName("X");
        p.SetFullName("X");
        p.SetTopSpeed(50);
        p.SetCallName(7);
        p.Save();
    }
    p.Init(kRandomPlayerId);
    EXPECT_EQ(p.GetFullName(), "RANDOM_PLAYER");
    // Leaves the last id before comparing, so that a write triggered by changing the selection
    // would show up as well.
    p.Init(0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data.DatabaseImage().begin()));
}

TEST_F(PlayerRecord, EditsReachTheImageWhenTheNextPlayerIsSelected) {
    auto& p = data.PlayerData();
    p.Init(5);
    p.SetTopSpeed(33);
    p.SetBackName("TESTER");
    // A view into the image, taken before the switch, so the same span shows the old bits now and
    // the new ones after Init(6).
    const auto attributes = Entry(5, data.Layout().AttributesAt, kAttributeRecordSize);
    EXPECT_NE(ReadRecordBits(attributes, 107, 7), 33u);  // only the working copy so far
    p.Init(6);
    EXPECT_EQ(ReadRecordBits(attributes, 107, 7), 33u);
    EXPECT_EQ(ReadGameText(Entry(5, data.Layout().BackNamesAt, BackNameSize)), "TESTER");
}

TEST_F(PlayerRecord, NamesAreCutToTheirFieldsWithoutTerminator) {
    auto& p = data.PlayerData();
    p.Init(7);
    // Nineteen letters into a 16-byte field: the first sixteen fill it and leave no room for a
    // zero, so reading must stop at the field's size.
    p.SetBackName("ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(p.GetBackName(), "ABCDEFGHIJKLMNOP");
    p.SetBackName("AB");
    // The shorter name must clear the rest of the field, or letters of the previous name would
    // follow "AB".
    EXPECT_EQ(p.BackNameBuffer()[2], 0);
    EXPECT_EQ(p.BackNameBuffer()[15], 0);
    p.SetFullName(std::string(60, 'Z'));
    EXPECT_EQ(p.GetFullName(), std::string(46, 'Z'));
    EXPECT_EQ(data.GetPlayerFullName(7), std::string(46, 'Z'));  // at once, no Save needed
}

// The entry is two little-endian 16-bit halves. -1 fills both with 0xFF, while 5 goes into the
// first half as 05 00 and the second reads -1. Selecting player 9 then writes player 8's entry to
// the image.
TEST_F(PlayerRecord, CallNameNoneSetsBothHalves) {
    auto& p = data.PlayerData();
    p.Init(8);
    p.SetCallName(-1);
    EXPECT_EQ(p.CallNameEntry(), (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    p.SetCallName(5);
    EXPECT_EQ(p.CallNameEntry(), (std::array<std::uint8_t, 4>{5, 0, 0xFF, 0xFF}));
    EXPECT_EQ(p.GetCallName(), 5);
    p.Init(9);
    EXPECT_EQ(ReadInt16LE(Entry(8, data.Layout().CallNameEntriesAt, 4), 0), 5);
    EXPECT_EQ(ReadInt16LE(Entry(8, data.Layout().CallNameEntriesAt, 4), 2), -1);
}

TEST_F(PlayerRecord, PcEditionHasNoCallNamesInItsTables) {
    Load(2);
    auto& p = data.PlayerData();
    p.Init(3);
    EXPECT_EQ(p.GetCallName(), 0);
    const Bytes before(data.ExecutableImage().begin(), data.ExecutableImage().end());
    // The new value lives in the working copy alone: it reads back as 44, but selecting the next
    // player must leave the executable's bytes unchanged.
    p.SetCallName(44);
    EXPECT_EQ(p.GetCallName(), 44);
    p.Init(4);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data.ExecutableImage().begin()));
}

}  // namespace
}  // namespace vantrel
