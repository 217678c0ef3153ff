// The formation record: for the ten players in squad slots 1 .. 10 of a team, a role code and
// a place on the pitch, plus the game's 21 stock formations (templates).
//
// Record of 30 bytes (in the executable image, the working copy and every template):
//   0 .. 9    role code of formation slots 0 .. 9
//   10 .. 19  X place of the slots (the setter keeps it within 2 .. 46)
//   20 .. 29  Y place of the slots (the setter keeps it within 1 .. 99)
// Team t's record lies at FormationsAt + t × 30 for t = 0 .. 128 and at ExtraFormationAt for
// team 129; teams from 130 on have none (their working copy is zeros and is never stored).
// In the game files the templates are 21 rows of 11 bytes at TemplateRolesAt (a first byte
// that is skipped, then the ten role codes) and 21 rows of 20 bytes at TemplatePlacementsAt
// (ten X places, then ten Y places).
#pragma once

#include <array>
#include <cstdint>

#include "gamedata/game_layout.h"
#include "platform/binary_file.h"
#include "platform/outcome.h"

namespace vantrel {

class clsWE7GameData;

using FormationRecord = std::array<std::uint8_t, kFormationRecordSize>;

// Template list of the editor, by the index LoadFormationTemplate takes.
inline constexpr std::array<const char*, kFormationTemplateCount + 1> kFormationTemplateNames{
    "Default", "4-5-1A", "4-5-1B", "4-4-2A", "4-4-2B", "4-4-2C", "4-3-3A", "4-3-3B",
    "4-3-3C", "3-6-1A", "3-6-1B", "3-5-2A", "3-5-2B", "3-4-3A", "3-4-3B", "3-4-3C",
    "5-4-1A", "5-4-1B", "5-4-1C", "5-3-2A", "5-3-2B", "5-3-2C"};

// Role codes 0 .. 33 and their captions.
inline constexpr std::array<const char*, 34> kFormationRoleNames{
    "GK",  "CB1", "CB2", "CB3", "SW",  "LIB", "CB4", "CB5", "LB",  "RB",  "DH1", "DH2",
    "DH3", "DH4", "DH5", "CH1", "CH2", "CH3", "CH4", "CH5", "LH",  "RH",  "OH1", "OH2",
    "OH3", "OH4", "OH5", "CF1", "CF2", "CF3", "CF4", "CF5", "LW",  "RW"};
// The line of a role code: 0 goalkeeper, 1 defence (1 .. 9), 2 midfield (10 .. 26), 3 attack
// (27 .. 33); −1 for codes outside 0 .. 33.
constexpr std::int32_t FormationRoleLine(std::int32_t nRole) {
    return nRole == 0 ? 0 : nRole >= 1 && nRole <= 9 ? 1 : nRole >= 10 && nRole <= 26 ? 2 : nRole >= 27 && nRole <= 33 ? 3 : -1;
}

inline constexpr std::int32_t kPlacementXMin = 2, kPlacementXMax = 46;
inline constexpr std::int32_t kPlacementYMin = 1, kPlacementYMax = 99;

class clsWE7TeamFormation {
public:
    explicit clsWE7TeamFormation(clsWE7GameData* data = nullptr) : m_data(data) {}

    // Saves the formation held so far (teams 0 .. 129), then holds nID and loads its record
    // (zeros for 130 and above and for negative ids).
    void Init(std::int32_t nID);
    // Copies the working copy to the held team's place in the executable image (0 .. 129 only).
    void Save();
    // Reads the 21 templates from hFile, the rows at lFileOffset + TemplateRolesAt and
    // lFileOffset + TemplatePlacementsAt. A failure, the templates left as they were, when the
    // file is not open or the rows cannot be read whole.
    Outcome InitFormationTemplate(BinaryFile& hFile, std::int64_t lFileOffset);
    // The same with the offsets of `layout`, for a load that has not made its layout current yet.
    Outcome InitFormationTemplate(BinaryFile& hFile, std::int64_t lFileOffset, const GameLayout& layout);
    // 1 .. 21: the working copy becomes template nIndex − 1; 0: reloaded from the executable
    // image (discarding unsaved changes); any other index: nothing.
    void LoadFormationTemplate(std::int32_t nIndex);

    // nIndex 0 .. 9; other slots read 0 and are not written.
    std::int32_t GetPlayerTeamRole(std::int32_t nIndex) const;
    void SetPlayerTeamRole(std::int32_t nIndex, std::int32_t nTeamRole);
    std::int32_t GetPlayerPlacementX(std::int32_t nIndex) const;
    // Limits the value to 2 .. 46, hands the limited value back and stores it.
    void SetPlayerPlacementX(std::int32_t nIndex, std::int32_t& nPlacementX);
    std::int32_t GetPlayerPlacementY(std::int32_t nIndex) const;
    // Limits the value to 1 .. 99, hands it back and stores it.
    void SetPlayerPlacementY(std::int32_t nIndex, std::int32_t& nPlacementY);

    std::int32_t ID() const { return m_nID; }
    const FormationRecord& WorkingCopy() const { return m_record; }
    // Template i (0 .. 20) as read from the game files.
    const FormationRecord& Template(std::int32_t i) const { return m_templates[static_cast<std::size_t>(i)]; }
    // Offset of team nID's record in the executable image, −1 when it has none.
    std::int64_t RecordAt(std::int32_t nID) const;

private:
    clsWE7GameData* m_data = nullptr;
    std::int32_t m_nID = -1;
    FormationRecord m_record{};
    std::array<FormationRecord, kFormationTemplateCount> m_templates{};
};

}  // namespace vantrel
