// The team record: full and short name, squad (player ids), shirt numbers and kicker roles of
// a team, read and written straight in the data set's images (no working copy).
//
// Team ids: 0 .. 64 national teams (23 slots), 65 .. 132 clubs (40 slots), 133 .. 172 further
// team names without squads. Where each entry of team t lies:
//   full name        executable, at its row of the team-name table, the row's width
//   short name       executable, at its row's short-name offset, 4 bytes (3 characters + NUL)
//   player ids       database, NationalSquadsAt + t × 46 / ClubSquadsAt + (t − 65) × 80,
//                    signed 16-bit little-endian per slot (0 = empty slot)
//   shirt numbers    database, NationalShirtNumbersAt + t × 23 / ClubShirtNumbersAt +
//                    (t − 65) × 40, one byte per slot (shown as the byte + 1)
//   kickers          executable, KickersAt + t × 6 for teams 0 .. 132, one squad slot per role
// A getter whose table has no entry for the team gives 0 (empty text for names); a setter then
// does nothing. Slots and roles outside the team's squad or the six roles are treated the same
// way, so no caller can reach outside a team's entry.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gamedata/game_layout.h"

namespace vantrel {

class clsWE7GameData;

// Kicker roles, by index: the editor's captions.
inline constexpr std::array<const char*, kKickerRoleCount> kKickerRoleNames{
    "Free Kick Short", "Free Kick Long", "Right Corner Kick", "Left Corner Kick", "Penalty Kick", "Captain"};

class clsWE7TeamData {
public:
    explicit clsWE7TeamData(clsWE7GameData* data = nullptr) : m_data(data) {}

    // Full name of teams 0 .. 172 (empty for other ids). While the team names are read-only
    // (the table could not be proved), a team whose row is not known reads "Team N".
    std::string GetTeamFullName(std::int32_t nTeamID);
    // The text's ANSI bytes up to its first NUL and without control bytes, cut to one byte less
    // than the field's width (the field always keeps a terminator: the names are one run of
    // texts, and a name without one would run on into the game's next text) and zero-filled,
    // so that the next load proves the run again (WriteTeamText). Does nothing while the names
    // are read-only.
    void SetTeamFullName(std::int32_t nTeamID, std::string_view sTeamFullName);
    std::string GetTeamShortName(std::int32_t nTeamID);
    // The same for the short name: at most 3 bytes, zero-filled, and a zero byte.
    void SetTeamShortName(std::int32_t nTeamID, std::string_view sTeamShortName);

    // Why the text cannot be stored as given as the team's full (short) name, beginning with
    // sField, the name the caller knows the field by; empty when it can. Refused: characters
    // the code page lacks, NULs and control characters, and more bytes than the field holds
    // before its terminator (its width less one; 3 for the short name).
    std::string TeamNameProblem(std::int32_t nTeamID, bool bShortName, std::string_view sField, std::string_view sText) const;

    std::int16_t GetTeamPlayerID(std::int32_t nTeamID, std::int32_t nPlayerIndex);
    void SetTeamPlayerID(std::int32_t nTeamID, std::int32_t nPlayerIndex, std::int16_t nPlayerID);
    std::int32_t GetTeamShirtNumber(std::int32_t nTeamID, std::int32_t nPlayerIndex);  // 0 .. 255
    void SetTeamShirtNumber(std::int32_t nTeamID, std::int32_t nPlayerIndex, std::uint8_t nShirtNumber);
    std::int32_t GetTeamKickers(std::int32_t nTeamID, std::int32_t nKickerIndex);
    void SetTeamKickers(std::int32_t nTeamID, std::int32_t nKickerIndex, std::int32_t nKicker);

    // Squad slots of a team: 23, 40, or 0 for 133 .. 172 and ids outside 0 .. 172.
    static std::int32_t SquadSize(std::int32_t nTeamID);
    // False while the team names are read-only for this load (see TeamNameTable).
    bool NamesEditable() const;
    // The team's row of the team-name table (a row that is not Known() for unknown teams).
    TeamNameRow NameRow(std::int32_t nTeamID) const;

private:
    // Makes nTeamID current, forgetting the resolved offsets, when it is another team.
    void SelectTeam(std::int32_t nTeamID);
    // Offset of the current team's entry in its image, −1 when it has none (cached).
    std::int64_t PlayerIdsAt();
    std::int64_t ShirtNumbersAt();
    std::int64_t KickersAt();

    static constexpr std::int64_t kUnresolved = -2;
    clsWE7GameData* m_data = nullptr;
    std::int32_t m_nTeamID = -1;
    std::int64_t m_playerIdsAt = kUnresolved;
    std::int64_t m_shirtNumbersAt = kUnresolved;
    std::int64_t m_kickersAt = kUnresolved;
};

}  // namespace vantrel
