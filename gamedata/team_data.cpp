/*
 * Reads and writes a team's names, squad, shirt numbers and kicker bytes in place in the
 * executable and database images, so a change needs no later flush to reach them. The squad,
 * number and kicker accessors make the team current, test the index, then resolve the table's
 * offset on first use and keep it until another team is asked for. That cache is shared by all of
 * them, so even the getters change the object. Names take their place from the team-name table's
 * row instead.
 */
#include "gamedata/team_data.h"

#include <algorithm>

#include "gamedata/game_data.h"
#include "platform/ansi_text.h"

namespace vantrel {

namespace {

bool IsTeam(std::int32_t nTeamID) { return nTeamID >= 0 && nTeamID < kTeamCount; }
bool IsNationalTeam(std::int32_t nTeamID) { return nTeamID >= 0 && nTeamID < NationalTeamCount; }
bool IsClub(std::int32_t nTeamID) { return nTeamID >= NationalTeamCount && nTeamID < kSquadTeamCount; }

// The `size` bytes at `at` of the image; empty when they do not lie inside it.
std::span<std::uint8_t> Field(std::span<std::uint8_t> image, std::int64_t at, std::int64_t size) {
    // subspan is undefined for a range outside the span, so the test has to come first; callers
    // take the empty result as "no such field".
    if (!RangeFits(image.size(), at, size)) return {};
    return image.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(size));
}

}  // namespace

std::int32_t clsWE7TeamData::SquadSize(std::int32_t nTeamID) {
    // The 0 doubles as the team check of the slot accessors: for team 140 even slot 0 fails
    // `nPlayerIndex >= 0`, so no separate id test is needed there.
    return IsNationalTeam(nTeamID) ? NationalSquadSize : IsClub(nTeamID) ? ClubSquadSize : 0;
}

bool clsWE7TeamData::NamesEditable() const { return m_data != nullptr && m_data->TeamNames().Derived; }

TeamNameRow clsWE7TeamData::NameRow(std::int32_t nTeamID) const {
    if (m_data == nullptr || !IsTeam(nTeamID)) return {};
    return m_data->TeamNames().Rows[static_cast<std::size_t>(nTeamID)];
}

void clsWE7TeamData::SelectTeam(std::int32_t nTeamID) {
    // Repeated calls for one team keep its resolved offsets. They all depend on the team id, so a
    // change of team has to drop the three together.
    if (nTeamID == m_nTeamID) return;
    m_nTeamID = nTeamID;
    m_playerIdsAt = m_shirtNumbersAt = m_kickersAt = kUnresolved;
}

std::int64_t clsWE7TeamData::PlayerIdsAt() {
    if (m_playerIdsAt == kUnresolved) {
        const GameLayout& l = m_data->Layout();
        // Clubs count from 65 and ids take two bytes: team 66, slot 3 is read at ClubSquadsAt + 1
        // × 80 + 6. The −1 for a team without a squad is cached too, which is why "unresolved" is
        // −2. m_data is used untested, so callers check it first.
        m_playerIdsAt = IsNationalTeam(m_nTeamID) ? l.NationalSquadsAt + std::int64_t{m_nTeamID} * NationalSquadSize * 2
                        : IsClub(m_nTeamID) ? l.ClubSquadsAt + std::int64_t{m_nTeamID - NationalTeamCount} * ClubSquadSize * 2
                                            : -1;
    }
    return m_playerIdsAt;
}

std::int64_t clsWE7TeamData::ShirtNumbersAt() {
    if (m_shirtNumbersAt == kUnresolved) {
        const GameLayout& l = m_data->Layout();
        // One byte per slot, so there is no doubling here: team 66, slot 3 lies at
        // ClubShirtNumbersAt + 40 + 3.
        m_shirtNumbersAt = IsNationalTeam(m_nTeamID) ? l.NationalShirtNumbersAt + std::int64_t{m_nTeamID} * NationalSquadSize
                           : IsClub(m_nTeamID) ? l.ClubShirtNumbersAt + std::int64_t{m_nTeamID - NationalTeamCount} * ClubSquadSize
                                               : -1;
    }
    return m_shirtNumbersAt;
}

std::int64_t clsWE7TeamData::KickersAt() {
    // National teams and clubs share one table with six bytes each, so the id is used without
    // subtracting 65: team 66 starts at KickersAt + 396.
    if (m_kickersAt == kUnresolved)
        m_kickersAt = m_nTeamID >= 0 && m_nTeamID < kSquadTeamCount
                          ? m_data->Layout().KickersAt + std::int64_t{m_nTeamID} * kKickerRoleCount
                          : -1;
    return m_kickersAt;
}

std::string clsWE7TeamData::GetTeamFullName(std::int32_t nTeamID) {
    if (m_data == nullptr || !IsTeam(nTeamID)) return {};
    SelectTeam(nTeamID);
    const TeamNameRow row = NameRow(nTeamID);
    if (!row.Known()) return FallbackTeamName(nTeamID);
    return ReadFixedString(m_data->ExecutableImage(), row.FullNameAt, row.FullNameWidth);
}

void clsWE7TeamData::SetTeamFullName(std::int32_t nTeamID, std::string_view sTeamFullName) {
    // Refusing while the names are read-only also keeps a fallback such as "Team 7", as returned
    // by the getter, from being written into the image.
    if (m_data == nullptr || !IsTeam(nTeamID) || !NamesEditable()) return;
    SelectTeam(nTeamID);
    const TeamNameRow row = NameRow(nTeamID);
    // The names lie in a run of texts: a name that filled its field would run on into the
    // game's next text, so the field always keeps its terminator.
    if (auto field = Field(m_data->ExecutableImage(), row.FullNameAt, row.FullNameWidth); !field.empty())
        WriteTeamText(field, sTeamFullName);
}

std::string clsWE7TeamData::GetTeamShortName(std::int32_t nTeamID) {
    if (m_data == nullptr || !IsTeam(nTeamID)) return {};
    SelectTeam(nTeamID);
    const TeamNameRow row = NameRow(nTeamID);
    // No fallback text here, unlike the full name: an unknown row reads as empty.
    if (!row.Known()) return {};
    return ReadFixedString(m_data->ExecutableImage(), row.ShortNameAt, kShortNameSize);
}

void clsWE7TeamData::SetTeamShortName(std::int32_t nTeamID, std::string_view sTeamShortName) {
    if (m_data == nullptr || !IsTeam(nTeamID) || !NamesEditable()) return;
    SelectTeam(nTeamID);
    const TeamNameRow row = NameRow(nTeamID);
    // Three characters at most and always a terminator: the whole 4 bytes are written.
    if (auto field = Field(m_data->ExecutableImage(), row.ShortNameAt, kShortNameSize); !field.empty())
        WriteTeamText(field, sTeamShortName);
}

std::string clsWE7TeamData::TeamNameProblem(std::int32_t nTeamID, bool bShortName, std::string_view sField, std::string_view sText) const {
    const TeamNameRow row = NameRow(nTeamID);
    const std::int32_t width = bShortName ? kShortNameSize : row.FullNameWidth;
    // One byte is held back for the terminator, so a short name may take 4 − 1 = 3; max keeps a
    // width of 0 from giving a limit of −1.
    return FixedTextProblem(sField, sText, std::max(width - 1, 0), true);
}

std::int16_t clsWE7TeamData::GetTeamPlayerID(std::int32_t nTeamID, std::int32_t nPlayerIndex) {
    if (m_data == nullptr) return 0;
    // Must precede PlayerIdsAt(), which resolves the offset for the current team and would
    // otherwise answer for the previous one.
    SelectTeam(nTeamID);
    if (nPlayerIndex < 0 || nPlayerIndex >= SquadSize(nTeamID) || PlayerIdsAt() < 0) return 0;
    return ReadInt16LE(m_data->DatabaseImage(), PlayerIdsAt() + std::int64_t{nPlayerIndex} * 2);
}

void clsWE7TeamData::SetTeamPlayerID(std::int32_t nTeamID, std::int32_t nPlayerIndex, std::int16_t nPlayerID) {
    if (m_data == nullptr) return;
    SelectTeam(nTeamID);
    if (nPlayerIndex < 0 || nPlayerIndex >= SquadSize(nTeamID) || PlayerIdsAt() < 0) return;
    WriteInt16LE(m_data->DatabaseImage(), PlayerIdsAt() + std::int64_t{nPlayerIndex} * 2, nPlayerID);
}

std::int32_t clsWE7TeamData::GetTeamShirtNumber(std::int32_t nTeamID, std::int32_t nPlayerIndex) {
    if (m_data == nullptr) return 0;
    SelectTeam(nTeamID);
    if (nPlayerIndex < 0 || nPlayerIndex >= SquadSize(nTeamID) || ShirtNumbersAt() < 0) return 0;
    // A stored 0 is shown as shirt 1, so a returned 0 does not tell a refused slot from a real
    // number.
    const auto field = Field(m_data->DatabaseImage(), ShirtNumbersAt() + nPlayerIndex, 1);
    return field.empty() ? 0 : field[0];
}

// Takes the stored byte, not the number shown: shirt 256 has to arrive as 255.
void clsWE7TeamData::SetTeamShirtNumber(std::int32_t nTeamID, std::int32_t nPlayerIndex, std::uint8_t nShirtNumber) {
    if (m_data == nullptr) return;
    SelectTeam(nTeamID);
    if (nPlayerIndex < 0 || nPlayerIndex >= SquadSize(nTeamID) || ShirtNumbersAt() < 0) return;
    if (auto field = Field(m_data->DatabaseImage(), ShirtNumbersAt() + nPlayerIndex, 1); !field.empty())
        field[0] = nShirtNumber;
}

std::int32_t clsWE7TeamData::GetTeamKickers(std::int32_t nTeamID, std::int32_t nKickerIndex) {
    if (m_data == nullptr) return 0;
    SelectTeam(nTeamID);
    if (nKickerIndex < 0 || nKickerIndex >= kKickerRoleCount || KickersAt() < 0) return 0;
    const auto field = Field(m_data->ExecutableImage(), KickersAt() + nKickerIndex, 1);
    return field.empty() ? 0 : field[0];
}

// The cast keeps the low byte only (256 would be stored as 0) and the slot is not compared with
// the squad size, so callers must pass a valid slot.
void clsWE7TeamData::SetTeamKickers(std::int32_t nTeamID, std::int32_t nKickerIndex, std::int32_t nKicker) {
    if (m_data == nullptr) return;
    SelectTeam(nTeamID);
    if (nKickerIndex < 0 || nKickerIndex >= kKickerRoleCount || KickersAt() < 0) return;
    if (auto field = Field(m_data->ExecutableImage(), KickersAt() + nKickerIndex, 1); !field.empty())
        field[0] = static_cast<std::uint8_t>(nKicker);
}

}  // namespace vantrel
