// Where each edition of the game keeps its tables: counts, byte offsets of every table and of
// its mirror copies, the over-archive entries that carry them, and the archive paths of the
// pictures and voices inside the data archive.
//
// Three editions, told apart by the executable in the game folder:
//   0  "SLPM_623.56"  data archive "FILEDATA.AFS", over archive "FILEOVER.AFS"
//   1  "SLES_519.12"  data archive "DATA_E.AFS" (else the first "DATA*.AFS"), over "OVER.AFS"
//   2  "PES3.EXE"     data archive "DATA*.AFS" (else in the subfolder "DAT"), no over archive
//
// The database image holds the player tables, the squads and shirt numbers and the club
// call-name, kit and name-style tables: it is over-archive entry OverEntry1 (editions 0 and 1)
// or the executable itself (edition 2). The executable image holds the team names, kickers and
// formations in every edition.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vantrel {

// Counts shared by every edition.
inline constexpr std::int32_t NationalTeamCount = 65;
inline constexpr std::int32_t NationalSquadSize = 23;
inline constexpr std::int32_t ClubCount = 68;
inline constexpr std::int32_t ClubSquadSize = 40;
inline constexpr std::int32_t ExtraTeamCount = 40;
inline constexpr std::int32_t FullNameSize = 46;
inline constexpr std::int32_t BackNameSize = 16;
inline constexpr std::int32_t CallNameMax = 3492;
inline constexpr std::int32_t CallNameNone = -1;

// Team ids 0 .. 172: national teams, clubs, then the further team names without squads.
inline constexpr std::int32_t kTeamCount = NationalTeamCount + ClubCount + ExtraTeamCount;  // 173
inline constexpr std::int32_t kSquadTeamCount = NationalTeamCount + ClubCount;              // 133
// Teams 0 .. 129 have a formation (and kicker roles in the editor); 129's lies apart.
inline constexpr std::int32_t kExtraFormationTeam = NationalTeamCount + ClubCount - 4;  // 129
inline constexpr std::int32_t kFormationTeamCount = kExtraFormationTeam + 1;             // 130

// Sizes of the records and tables.
inline constexpr std::int32_t kCallNameEntrySize = 4;
inline constexpr std::int32_t kAttributeRecordSize = 56;
inline constexpr std::int32_t kShortNameSize = 4;
inline constexpr std::int32_t kKickerRoleCount = 6;
inline constexpr std::int32_t kFormationRecordSize = 30;
inline constexpr std::int32_t kFormationSlotCount = 10;
inline constexpr std::int32_t kFormationTemplateCount = 21;
inline constexpr std::int32_t kOverEntryCount = 6;
inline constexpr std::int32_t kNationalSquadTableSize = NationalTeamCount * NationalSquadSize * 2;  // 2990
inline constexpr std::int32_t kClubSquadTableSize = ClubCount * ClubSquadSize * 2;                 // 5440
inline constexpr std::int32_t kNationalShirtTableSize = NationalTeamCount * NationalSquadSize;     // 1495
inline constexpr std::int32_t kClubShirtTableSize = ClubCount * ClubSquadSize;                    // 2720
inline constexpr std::int32_t kClubCallNameTableSize = ClubCount * 4 - 16;                        // 256
inline constexpr std::int32_t kKitTableSize = 129 * 64;                                           // 8256
inline constexpr std::int32_t kNameStyleTableSize = 129 * 48;                                     // 6192

// "No such table in this edition."
inline constexpr std::int32_t kNoTable = -1;

// One edition's layout. Offsets are bytes into the image or file named in the comments; the
// copy offsets (…Copy1At, …Copy2At) are relative to the over-archive entry that carries the
// copy (editions 0 and 1) or are offsets in the executable image (edition 2).
struct GameLayout {
    std::int32_t PlayerCount = 0;

    // Database image (primary tables) and their copies.
    std::int32_t FullNamesAt = kNoTable, FullNamesCopy1At = kNoTable, FullNamesCopy2At = kNoTable;
    std::int32_t BackNamesAt = kNoTable, BackNamesCopy1At = kNoTable, BackNamesCopy2At = kNoTable;
    std::int32_t CallNameEntriesAt = kNoTable, CallNameEntriesCopy1At = kNoTable;
    std::int32_t AttributesAt = kNoTable, AttributesCopy1At = kNoTable, AttributesCopy2At = kNoTable;
    std::int32_t NationalShirtNumbersAt = kNoTable, NationalShirtNumbersCopy1At = kNoTable,
                 NationalShirtNumbersCopy2At = kNoTable;
    std::int32_t ClubShirtNumbersAt = kNoTable, ClubShirtNumbersCopy1At = kNoTable,
                 ClubShirtNumbersCopy2At = kNoTable;
    std::int32_t NationalSquadsAt = kNoTable, NationalSquadsCopy1At = kNoTable, NationalSquadsCopy2At = kNoTable;
    std::int32_t ClubSquadsAt = kNoTable, ClubSquadsCopy1At = kNoTable, ClubSquadsCopy2At = kNoTable;
    std::int32_t KitsAt = kNoTable, KitsCopy1At = kNoTable, KitsCopy2At = kNoTable;
    std::int32_t NameStylesAt = kNoTable, NameStylesCopy1At = kNoTable, NameStylesCopy2At = kNoTable;
    std::int32_t ClubCallNamesAt = kNoTable, ClubCallNamesCopy1At = kNoTable, ClubCallNamesCopy2At = kNoTable;

    // Executable image.
    std::int32_t KickersAt = kNoTable;
    std::int32_t FormationsAt = kNoTable;
    std::int32_t ExtraFormationAt = kNoTable;

    // Template file (over archive from the start of OverEntry3, or the executable from 0).
    std::int32_t TemplateRolesAt = kNoTable;
    std::int32_t TemplatePlacementsAt = kNoTable;
    // Hair-style file (over archive from the start of OverEntry6, or the executable from 0).
    std::int32_t HairStyleTableAt = kNoTable;
    std::int32_t HairStyleCount = 0;
    std::int32_t ShoesModelCount = 0;

    // Over-archive entry indexes of the six roles (editions 0 and 1; kNoTable in edition 2):
    // [0] OverEntry1 database image, [1] OverEntry2 first club call-name copy, [2] OverEntry3
    // formation templates, [3] OverEntry4 second copies of squads and attributes, [4]
    // OverEntry5 second club call-name copy, [5] OverEntry6 first copies and the hair styles.
    std::array<std::int32_t, kOverEntryCount> OverEntry{kNoTable, kNoTable, kNoTable, kNoTable, kNoTable, kNoTable};

    // Prebuilt faces per skin-colour group, in the order the face archive stores them.
    std::array<std::int32_t, 4> FaceCountBySkin{};

    // Archive paths inside the data archive; "-1" names nothing (the edition lacks it).
    const char* SkinPalettesPath = "-1";
    const char* FlagsPath = "-1";
    const char* FacesPath = "-1";
    const char* FacePartsPath = "-1";
    const char* PlayerCallVoicesPath = "-1";
};

// The boots pack's place in the data archive, the same in every edition.
inline constexpr const char* kBootsPackPath = "1/1/2/2/0";

// One row of the team-name table: where team t's names lie in the executable image.
struct TeamNameRow {
    std::int32_t FullNameAt = 0;     // offset of the full-name field
    std::int32_t FullNameWidth = 0;  // its width in bytes; 0 when the row is not known
    std::int32_t ShortNameAt = 0;    // offset of the 4-byte short-name field
    bool Known() const { return FullNameWidth > 0; }
    bool operator==(const TeamNameRow&) const = default;
};

// A row the layout states for an edition; the other rows are derived from the executable.
struct TellingTeamRow {
    std::int32_t TeamId = 0;
    TeamNameRow Row;
};
inline constexpr std::int32_t kTellingRowCount = 7;

// The executable's file name of each edition, as the game spells it.
inline constexpr std::array<const char*, 3> kExecutableNames{"SLPM_623.56", "SLES_519.12", "PES3.EXE"};
// The over archive's file name of each edition; the PC edition keeps its tables in the executable.
inline constexpr std::array<const char*, 3> kOverArchiveNames{"FILEOVER.AFS", "OVER.AFS", ""};

// A table the save writes, with every place it goes. In editions 0 and 1 the bytes come from
// the database image at PrimaryAt and go to each target: the start of over-archive role entry
// Entry (0 = OverEntry1 .. 5 = OverEntry6) plus At; the first target is the primary table
// itself. In edition 2 the targets are the mirror copies inside the executable (Entry −1).
struct TableCopy {
    std::int32_t Entry = -1;
    std::int32_t At = 0;
};
struct MirroredTable {
    const char* Name = "";
    std::int32_t Size = 0;
    std::int32_t PrimaryAt = 0;
    std::vector<TableCopy> Targets;
};

// The tables the save writes, in the order it writes them (editions 0 .. 2).
std::vector<MirroredTable> MirroredTables(std::int32_t nVersion);

// The least sizes that hold every table of an edition: the executable and, for editions 0 and
// 1, each of the six role entries of the over archive ([0] = OverEntry1 …).
struct RequiredSizes {
    std::int64_t Executable = 0;
    std::array<std::int64_t, kOverEntryCount> OverEntry{};
};
RequiredSizes RequiredImageSizes(std::int32_t nVersion);
// How far an executable may pass what its edition's tables need before it is taken for some
// other (or padded) file and refused unread: the whole executable is held in memory and written
// back at every save. A console edition's program fits the console's 32 MiB of memory, and the
// PC edition's is a few megabytes, so a margin of that size refuses no real executable.
inline constexpr std::int64_t kExecutableMargin = std::int64_t{32} << 20;

// The layout of edition 0, 1 or 2; nullptr for any other number.
const GameLayout* LayoutForVersion(std::int32_t nVersion);
// The seven rows the layout states for the edition; nullptr for an unknown edition.
const std::array<TellingTeamRow, kTellingRowCount>* TellingTeamRows(std::int32_t nVersion);

}  // namespace vantrel
