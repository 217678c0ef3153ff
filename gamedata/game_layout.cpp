/*
 * Holds the table offsets of three editions as compile-time constants and derives two views from
 * them. An edition number from 0 to 2 indexes both constant arrays, and the two lookups turn other
 * numbers away. MirroredTables joins offsets to table sizes to list where the same bytes must be
 * written; RequiredImageSizes walks that list, plus the team names, kickers, formations, templates
 * and hair styles, to find how far each image must reach. No call changes any state, so their
 * order does not matter.
 */
#include "gamedata/game_layout.h"

#include <algorithm>

namespace vantrel {

namespace {

// Fields not assigned keep kNoTable, here the second copies of names and shirt numbers and both
// copies of kits and name styles. MirroredTables picks its fields by hand, so a new copy offset
// has no effect until a target is added there.
constexpr GameLayout MakeJapaneseLayout() {
    GameLayout l;
    l.PlayerCount = 2744;
    l.FullNamesAt = 3630, l.FullNamesCopy1At = 229422;
    l.BackNamesAt = 141600, l.BackNamesCopy1At = 367392;
    l.CallNameEntriesAt = 189972, l.CallNameEntriesCopy1At = 415380;
    // From here to the club squads, each first copy lies 223568 bytes past its primary (427432 -
    // 203864, 603840 - 380272), a quick test for a mistyped offset.
    l.AttributesAt = 203864, l.AttributesCopy1At = 427432, l.AttributesCopy2At = 734008;
    l.NationalShirtNumbersAt = 371808, l.NationalShirtNumbersCopy1At = 595376;
    l.ClubShirtNumbersAt = 373536, l.ClubShirtNumbersCopy1At = 597104;
    l.NationalSquadsAt = 376816, l.NationalSquadsCopy1At = 600384, l.NationalSquadsCopy2At = 901952;
    l.ClubSquadsAt = 380272, l.ClubSquadsCopy1At = 603840, l.ClubSquadsCopy2At = 905408;
    l.KitsAt = 386832;
    l.NameStylesAt = 395088;
    l.ClubCallNamesAt = 409472, l.ClubCallNamesCopy1At = 52832, l.ClubCallNamesCopy2At = 202336;
    // 129 records of 30 bytes end at 1947662 and the extra one starts two bytes later, so indexing
    // on from FormationsAt would miss it.
    l.KickersAt = 1826480, l.FormationsAt = 1943792, l.ExtraFormationAt = 1947664;
    l.TemplateRolesAt = 187552, l.TemplatePlacementsAt = 187872;
    l.HairStyleTableAt = 613088, l.HairStyleCount = 199, l.ShoesModelCount = 9;
    // Maps a role to an archive entry: role 3 is entry 6, so the second attribute copy's 734008
    // counts from the start of entry 6. Entry numbers in MirroredTables are roles and need this
    // step before they address the archive.
    l.OverEntry = {0, 1, 4, 6, 7, 11};
    l.FaceCountBySkin = {22, 35, 122, 75};
    l.SkinPalettesPath = "1/1/2/2/1/2", l.FlagsPath = "2/0", l.FacesPath = "14/1/8", l.FacePartsPath = "14/1/9";
    l.PlayerCallVoicesPath = "15/62/0";
    return l;
}

// Sets the same fields as the Japanese layout because both editions share one target list in
// MirroredTables; a field dropped here would put -1 into that list as an offset.
constexpr GameLayout MakeEuropeanLayout() {
    GameLayout l;
    l.PlayerCount = 2715;
    l.FullNamesAt = 3758, l.FullNamesCopy1At = 232366;
    l.BackNamesAt = 141728, l.BackNamesCopy1At = 370336;
    l.CallNameEntriesAt = 190100, l.CallNameEntriesCopy1At = 418324;
    l.AttributesAt = 203992, l.AttributesCopy1At = 430376, l.AttributesCopy2At = 525240;
    l.NationalShirtNumbersAt = 371936, l.NationalShirtNumbersCopy1At = 598320;
    l.ClubShirtNumbersAt = 373664, l.ClubShirtNumbersCopy1At = 600048;
    l.NationalSquadsAt = 376944, l.NationalSquadsCopy1At = 603328, l.NationalSquadsCopy2At = 693184;
    l.ClubSquadsAt = 380400, l.ClubSquadsCopy1At = 606784, l.ClubSquadsCopy2At = 696640;
    l.KitsAt = 386960;
    l.NameStylesAt = 395216;
    l.ClubCallNamesAt = 409600, l.ClubCallNamesCopy1At = 53984, l.ClubCallNamesCopy2At = 203904;
    l.KickersAt = 2041424, l.FormationsAt = 2158736, l.ExtraFormationAt = 2162608;
    l.TemplateRolesAt = 184608, l.TemplatePlacementsAt = 184928;
    l.HairStyleTableAt = 616096, l.HairStyleCount = 200, l.ShoesModelCount = 7;
    l.OverEntry = {1, 2, 5, 7, 8, 12};
    l.FaceCountBySkin = {23, 41, 166, 79};
    l.SkinPalettesPath = "1/1/2/2/1/2", l.FlagsPath = "2/0", l.FacesPath = "14/1/8", l.FacePartsPath = "14/1/9";
    l.PlayerCallVoicesPath = "15/77/0";
    return l;
}

// The call-name offsets and OverEntry stay at kNoTable, so code for edition 2 must not use them as
// offsets or indexes.
constexpr GameLayout MakePcLayout() {
    GameLayout l;
    l.PlayerCount = 2715;
    // From the names to the club squads, copy 1 lies 382968 bytes past the primary and copy 2
    // another 737112 bytes on.
    l.FullNamesAt = 5302998, l.FullNamesCopy1At = 5685966, l.FullNamesCopy2At = 6423078;
    l.BackNamesAt = 5440968, l.BackNamesCopy1At = 5823936, l.BackNamesCopy2At = 6561048;
    l.AttributesAt = 5502840, l.AttributesCopy1At = 5885808, l.AttributesCopy2At = 6622920;
    l.NationalShirtNumbersAt = 5670784, l.NationalShirtNumbersCopy1At = 6053752, l.NationalShirtNumbersCopy2At = 6790864;
    l.ClubShirtNumbersAt = 5672512, l.ClubShirtNumbersCopy1At = 6055480, l.ClubShirtNumbersCopy2At = 6792592;
    l.NationalSquadsAt = 5675792, l.NationalSquadsCopy1At = 6058760, l.NationalSquadsCopy2At = 6795872;
    l.ClubSquadsAt = 5679248, l.ClubSquadsCopy1At = 6062216, l.ClubSquadsCopy2At = 6799328;
    // These primaries lie before the player tables, so copy 1 is 894360 bytes on, but copy 2 still
    // follows copy 1 by 737112.
    l.KitsAt = 5174416, l.KitsCopy1At = 6068776, l.KitsCopy2At = 6805888;
    l.NameStylesAt = 5182672, l.NameStylesCopy1At = 6077032, l.NameStylesCopy2At = 6814144;
    l.KickersAt = 5144992, l.FormationsAt = 4827848, l.ExtraFormationAt = 4831720;
    l.TemplateRolesAt = 5145824, l.TemplatePlacementsAt = 5146144;
    l.HairStyleTableAt = 5298400, l.HairStyleCount = 200, l.ShoesModelCount = 7;
    l.FaceCountBySkin = {23, 41, 166, 79};
    l.SkinPalettesPath = "1/1/2/2/1/2", l.FlagsPath = "2/0", l.FacesPath = "14/1/8", l.FacePartsPath = "14/1/9";
    l.PlayerCallVoicesPath = "-1";
    return l;
}

// The position is the edition number, so the order must match kTellingRows and kExecutableNames.
constexpr std::array<GameLayout, 3> kLayouts{MakeJapaneseLayout(), MakeEuropeanLayout(), MakePcLayout()};

// Teams 0, 1, 64, 65, 132, 133 and 172: full-name offset, width, short-name offset.
constexpr std::array<std::array<TellingTeamRow, kTellingRowCount>, 3> kTellingRows{{
    {{{0, {1688432, 24, 1688472}},
      {1, {1688480, 16, 1688512}},
      {64, {1691728, 32, 1691784}},
      {65, {1691824, 24, 1691864}},
      {132, {1695312, 24, 1695352}},
      {133, {1695360, 24, 1695392}},
      {172, {1697200, 32, 1697248}}}},
    {{{0, {1915584, 24, 1915624}},
      {1, {1915632, 16, 1915664}},
      {64, {1918880, 32, 1918936}},
      {65, {1918976, 24, 1919016}},
      {132, {1922464, 24, 1922504}},
      {133, {1922512, 8, 1922528}},
      {172, {1924288, 32, 1924336}}}},
    {{{0, {4702004, 16, 4701984}},
      {1, {4701968, 16, 4701948}},
      {64, {4699204, 32, 4699172}},
      {65, {4699132, 20, 4699112}},
      {132, {4696172, 20, 4696148}},
      {133, {4696140, 8, 4696124}},
      {172, {4694556, 28, 4694532}}}},
}};

}  // namespace

// The pointer refers to static data that lasts for the whole run and must not be freed. The range
// test has to precede the cast, since -1 as std::size_t would be a huge index.
const GameLayout* LayoutForVersion(std::int32_t nVersion) {
    if (nVersion < 0 || nVersion > 2) return nullptr;
    return &kLayouts[static_cast<std::size_t>(nVersion)];
}

// Accepts the same range as LayoutForVersion, so RequiredImageSizes can dereference the result
// once it has a layout.
const std::array<TellingTeamRow, kTellingRowCount>* TellingTeamRows(std::int32_t nVersion) {
    if (nVersion < 0 || nVersion > 2) return nullptr;
    return &kTellingRows[static_cast<std::size_t>(nVersion)];
}

// Builds a fresh list on each call, empty for an unknown edition. Player tables scale with
// PlayerCount: 2744 attribute records of 56 bytes make 153664.
std::vector<MirroredTable> MirroredTables(std::int32_t nVersion) {
    const GameLayout* layout = LayoutForVersion(nVersion);
    if (layout == nullptr) return {};
    const GameLayout& l = *layout;
    const std::int32_t players = l.PlayerCount;
    // Edition 2 lists kits and name styles but no call names, for which its layout has no offsets.
    if (nVersion == 2) {
        // Copies inside the executable, primary first in each pair.
        auto two = [](const char* name, std::int32_t size, std::int32_t at, std::int32_t c1, std::int32_t c2) {
            return MirroredTable{name, size, at, {{-1, c1}, {-1, c2}}};
        };
        return {
            two("national player-id lists", kNationalSquadTableSize, l.NationalSquadsAt, l.NationalSquadsCopy1At, l.NationalSquadsCopy2At),
            two("club player-id lists", kClubSquadTableSize, l.ClubSquadsAt, l.ClubSquadsCopy1At, l.ClubSquadsCopy2At),
            two("player full names", players * FullNameSize, l.FullNamesAt, l.FullNamesCopy1At, l.FullNamesCopy2At),
            two("back names", players * BackNameSize, l.BackNamesAt, l.BackNamesCopy1At, l.BackNamesCopy2At),
            two("national shirt numbers", kNationalShirtTableSize, l.NationalShirtNumbersAt, l.NationalShirtNumbersCopy1At, l.NationalShirtNumbersCopy2At),
            two("club shirt numbers", kClubShirtTableSize, l.ClubShirtNumbersAt, l.ClubShirtNumbersCopy1At, l.ClubShirtNumbersCopy2At),
            two("attribute records", players * kAttributeRecordSize, l.AttributesAt, l.AttributesCopy1At, l.AttributesCopy2At),
            two("kit blocks", kKitTableSize, l.KitsAt, l.KitsCopy1At, l.KitsCopy2At),
            two("name-style blocks", kNameStyleTableSize, l.NameStylesAt, l.NameStylesCopy1At, l.NameStylesCopy2At),
        };
    }
    // Role entries: 0 = OverEntry1 (the database image itself), 1 = OverEntry2, 3 = OverEntry4,
    // 4 = OverEntry5, 5 = OverEntry6.
    return {
        {"national player-id lists", kNationalSquadTableSize, l.NationalSquadsAt,
         {{0, l.NationalSquadsAt}, {5, l.NationalSquadsCopy1At}, {3, l.NationalSquadsCopy2At}}},
        {"club player-id lists", kClubSquadTableSize, l.ClubSquadsAt,
         {{0, l.ClubSquadsAt}, {5, l.ClubSquadsCopy1At}, {3, l.ClubSquadsCopy2At}}},
        {"club call-name entries", kClubCallNameTableSize, l.ClubCallNamesAt,
         {{0, l.ClubCallNamesAt}, {1, l.ClubCallNamesCopy1At}, {4, l.ClubCallNamesCopy2At}}},
        {"player full names", players * FullNameSize, l.FullNamesAt,
         {{0, l.FullNamesAt}, {5, l.FullNamesCopy1At}}},
        {"back names", players * BackNameSize, l.BackNamesAt,
         {{0, l.BackNamesAt}, {5, l.BackNamesCopy1At}}},
        {"player call-name entries", players * kCallNameEntrySize, l.CallNameEntriesAt,
         {{0, l.CallNameEntriesAt}, {5, l.CallNameEntriesCopy1At}}},
        {"national shirt numbers", kNationalShirtTableSize, l.NationalShirtNumbersAt,
         {{0, l.NationalShirtNumbersAt}, {5, l.NationalShirtNumbersCopy1At}}},
        {"club shirt numbers", kClubShirtTableSize, l.ClubShirtNumbersAt,
         {{0, l.ClubShirtNumbersAt}, {5, l.ClubShirtNumbersCopy1At}}},
        {"attribute records", players * kAttributeRecordSize, l.AttributesAt,
         {{0, l.AttributesAt}, {5, l.AttributesCopy1At}, {3, l.AttributesCopy2At}}},
    };
}

// Pushes each size up from zero to the furthest table end. An unknown edition gives zeros, so a
// zero result does not show that the number is valid.
RequiredSizes RequiredImageSizes(std::int32_t nVersion) {
    RequiredSizes need;
    const GameLayout* layout = LayoutForVersion(nVersion);
    if (layout == nullptr) return need;
    const GameLayout& l = *layout;
    // The 64-bit parameters widen offset and length before they are added, so the sum cannot
    // overflow 32 bits.
    auto grow = [](std::int64_t& size, std::int64_t at, std::int64_t length) { size = std::max(size, at + length); };

    // The executable: team names, kickers, formations.
    for (const TellingTeamRow& t : *TellingTeamRows(nVersion)) {
        grow(need.Executable, t.Row.FullNameAt, t.Row.FullNameWidth);
        // The short name lies before the full name in edition 2 and after it in the others, so
        // both ends are counted.
        grow(need.Executable, t.Row.ShortNameAt, kShortNameSize);
    }
    grow(need.Executable, l.KickersAt, std::int64_t{kSquadTeamCount} * kKickerRoleCount);
    grow(need.Executable, l.FormationsAt, std::int64_t{kExtraFormationTeam} * kFormationRecordSize);
    grow(need.Executable, l.ExtraFormationAt, kFormationRecordSize);

    const std::int64_t roles = std::int64_t{kFormationTemplateCount} * (kFormationSlotCount + 1);
    // Two bytes per slot give 21 * 10 * 2 = 420, so edition 0's template file must reach 187872 +
    // 420 = 188292.
    const std::int64_t places = std::int64_t{kFormationTemplateCount} * kFormationSlotCount * 2;
    // References let the calls below update the chosen member of the result directly. The indexes
    // 2 and 5 are roles, not archive entries.
    std::int64_t& templates = nVersion == 2 ? need.Executable : need.OverEntry[2];
    std::int64_t& hairStyles = nVersion == 2 ? need.Executable : need.OverEntry[5];
    grow(templates, l.TemplateRolesAt, roles);
    grow(templates, l.TemplatePlacementsAt, places);
    // One byte per style. In edition 0 this decides role 5's size: 613088 + 199 = 613287, past the
    // club squad copy's end at 609280.
    grow(hairStyles, l.HairStyleTableAt, l.HairStyleCount);

    for (const MirroredTable& t : MirroredTables(nVersion)) {
        if (nVersion == 2) {
            grow(need.Executable, t.PrimaryAt, t.Size);
            for (const TableCopy& c : t.Targets) grow(need.Executable, c.At, t.Size);
        } else {
            // Entry is 0 to 5 in these editions, so the index stays in range. Kits and name styles
            // are not listed, but they end before the club call names, which set role 0's size:
            // 409472 + 256 = 409728 in edition 0.
            for (const TableCopy& c : t.Targets) grow(need.OverEntry[static_cast<std::size_t>(c.Entry)], c.At, t.Size);
        }
    }
    return need;
}

}  // namespace vantrel
