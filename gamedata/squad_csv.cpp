/*
 * Writes the squads as one CSV row per slot and reads such rows back into player ids, shirt
 * numbers and kicker roles. Import parses the text, maps the header, checks each row into a Slot
 * record, settles who holds each role, and then writes. Every return of -1 comes before the first
 * write, so a refused file changes nothing. Columns are found by name, so their order is free and
 * just Team and Slot are required; a column left out leaves its values as they are.
 */
#include "gamedata/squad_csv.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "gamedata/game_data.h"
#include "gamedata/text_fold.h"
#include "platform/ansi_text.h"

namespace vantrel {

namespace {

// These views also serve as the keys of the import's column map, so the keys do not depend on the
// parsed rows.
constexpr std::string_view kTeam = "Team", kTeamName = "TeamName", kSlot = "Slot", kPlayer = "Player", kPlayerName = "PlayerName",
                           kNumber = "Number", kKickers = "Kickers";
constexpr std::array<std::string_view, 7> kColumns{kTeam, kTeamName, kSlot, kPlayer, kPlayerName, kNumber, kKickers};
constexpr std::int32_t kSquadSlotCount = NationalTeamCount * NationalSquadSize + ClubCount * ClubSquadSize;

// The teams the editor shows kicker roles for: those with a formation.
bool HasKickers(std::int32_t t) { return t >= 0 && t < kFormationTeamCount; }

// One slot may hold several roles, so the whole list is scanned and the names are joined with ";
// ", the separator ReadRoles splits at. The team is tested before its kickers are asked for.
std::string RolesOfSlot(clsWE7TeamData& team, std::int32_t t, std::int32_t s) {
    std::string roles;
    if (!HasKickers(t)) return roles;
    for (std::int32_t r = 0; r < kKickerRoleCount; ++r) {
        if (team.GetTeamKickers(t, r) != s) continue;
        if (!roles.empty()) roles += "; ";
        roles += kKickerRoleNames[static_cast<std::size_t>(r)];
    }
    return roles;
}

// The roles a Kickers cell names, as a set of role indexes; the unknown part in `bad`.
bool ReadRoles(std::string_view cell, std::set<std::int32_t>& roles, std::string& bad) {
    // An empty cell succeeds with no roles, a role named twice counts once, and case is ignored.
    // On failure the roles found so far stay in the set, so the caller must not use it.
    roles.clear();
    while (!cell.empty()) {
        const std::size_t end = std::min(cell.find(';'), cell.size());
        std::string_view part = cell.substr(0, end);
        // Stops at the cell's end: the last part has no semicolon after it, and removing end + 1
        // characters would step past the view.
        cell.remove_prefix(std::min(end + 1, cell.size()));
        const std::size_t first = part.find_first_not_of(' ');
        // Parts of nothing but spaces are skipped, so a closing or doubled semicolon does no harm.
        if (first == std::string_view::npos) continue;
        part = part.substr(first, part.find_last_not_of(' ') - first + 1);
        const std::string folded = FoldNameCase(part);
        std::int32_t found = -1;
        for (std::int32_t r = 0; r < kKickerRoleCount; ++r)
            if (FoldNameCase(kKickerRoleNames[static_cast<std::size_t>(r)]) == folded) found = r;
        if (found < 0) {
            bad = std::string(part);
            return false;
        }
        roles.insert(found);
    }
    return true;
}

CsvLimits SquadCsvLimits() {
    CsvLimits limits;
    // One row for each slot and one for the header. A slot given twice is refused later, so a
    // valid file needs no more.
    limits.MaxRows = kSquadSlotCount + 1;
    limits.MaxCells = kColumns.size();
    // A team name of 47 bytes of the code page, or a player's of 46, at four UTF-8 bytes a byte
    // and the guard; every role named once with room for spaces; 24 for a number.
    limits.MaxCellBytes = 4 * 47 + 1;
    limits.CellBytes = [](std::string_view column) -> std::size_t {
        if (column == kTeamName || column == kPlayerName) return 4 * 47 + 1;
        if (column == kKickers) return 256;
        return 24;
    };
    // The two name columns are there for people to read. The import goes by the ids and does not
    // look at these cells.
    limits.Skipped = [](std::string_view column) { return column == kTeamName || column == kPlayerName; };
    return limits;
}

}  // namespace

std::string ExportSquadsCsv(clsWE7GameData& data) {
    clsWE7TeamData& team = data.TeamData();
    std::string out;
    // `out` is empty just for the first name, which therefore gets no comma before it.
    for (const std::string_view c : kColumns) out += (out.empty() ? "" : ",") + std::string(c);
    out += "\r\n";
    for (std::int32_t t = 0; t < kSquadTeamCount; ++t) {
        // Made once per team, since the rows of a squad share it.
        const std::string name = WithFormulaGuard(team.GetTeamFullName(t));
        for (std::int32_t s = 0; s < clsWE7TeamData::SquadSize(t); ++s) {
            const std::int16_t id = team.GetTeamPlayerID(t, s);
            out += std::to_string(t) + ',';
            AppendCsvCell(out, name);
            out += ',' + std::to_string(s) + ',' + std::to_string(id) + ',';
            AppendCsvCell(out, WithFormulaGuard(data.GetPlayerFullName(id)));
            // Stored numbers start at 0, so 0 to 255 are written as 1 to 256; the import takes the
            // 1 off again.
            out += ',' + std::to_string(team.GetTeamShirtNumber(t, s) + 1) + ',';
            AppendCsvCell(out, RolesOfSlot(team, t, s));
            out += "\r\n";
        }
    }
    return out;
}

int ImportSquadsCsv(clsWE7GameData& data, std::string_view sCsv, std::string& sError, CsvImportCounts* pCounts) {
    return ImportSquadsCsv(data, StringCsvSource(sCsv), sError, pCounts);
}

int ImportSquadsCsv(clsWE7GameData& data, const CsvSource& source, std::string& sError, CsvImportCounts* pCounts) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    if (!ParseCsv(source, SquadCsvLimits(), rows, lines, sError)) return -1;
    if (rows.empty()) {
        sError = "line 1: the file has no header";
        return -1;
    }
    const std::vector<std::string>& header = rows[0];
    std::map<std::string_view, std::size_t> column;
    for (std::size_t c = 0; c < header.size(); ++c) {
        // Column names must match exactly, case and spaces included, unlike the role names in a
        // Kickers cell. An unknown column is refused rather than ignored, so a misspelt heading
        // cannot silently drop its data.
        const auto known = std::ranges::find(kColumns, std::string_view(header[c]));
        if (known == kColumns.end()) {
            sError = CsvWhere(lines[0], c + 1) + ": unknown column " + EscapedForMessage(header[c]);
            return -1;
        }
        if (!column.emplace(*known, c).second) {
            sError = CsvWhere(lines[0], c + 1) + ": the column " + std::string(*known) + " appears twice";
            return -1;
        }
    }
    for (const std::string_view needed : {kTeam, kSlot})
        if (column.count(needed) == 0) {
            sError = "line " + std::to_string(lines[0]) + ": the header has no " + std::string(needed) + " column";
            return -1;
        }
    // Gives no position for an absent column. The optional columns are tested through this before
    // `number` or `where` looks them up with column.at, which would throw.
    const auto at = [&](std::string_view name) { return column.count(name) != 0 ? std::optional<std::size_t>(column.at(name)) : std::nullopt; };
    const std::optional<std::size_t> playerAt = at(kPlayer), numberAt = at(kNumber), kickersAt = at(kKickers);

    clsWE7TeamData& team = data.TeamData();
    const std::int32_t players = data.Layout().PlayerCount;
    struct Slot {
        std::int32_t team = 0, slot = 0;
        // Player and number are set just where the file differs from the squad now, so they double
        // as the list of changes.
        std::optional<std::int16_t> player;
        std::optional<std::uint8_t> number;
        // Set for every row once there is a Kickers column, even from an empty cell, which says
        // that the slot holds no role. The role passes below dereference it on that ground.
        std::optional<std::set<std::int32_t>> roles;
        int line = 0;
    };
    std::vector<Slot> slots;
    // The line that first gave a slot; 0, the value a new entry starts with, means not seen yet.
    std::map<std::pair<std::int32_t, std::int32_t>, int> lineOfSlot;
    const auto fail = [&](std::string message) {
        sError = std::move(message);
        return -1;
    };
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        const int line = lines[r];
        // Must come first, because the cells are then indexed by header position without a further
        // test.
        if (row.size() != header.size())
            return fail("line " + std::to_string(line) + ": " + std::to_string(row.size()) + " cells, the header has " + std::to_string(header.size()));
        const auto where = [&](std::string_view name) { return CsvWhere(line, column.at(name) + 1) + " (" + std::string(name) + "): "; };
        const auto number = [&](std::string_view name, std::int64_t lo, std::int64_t hi, std::int64_t& v) {
            return ParseCsvNumber(row[column.at(name)], v) && v >= lo && v <= hi;
        };
        Slot slot;
        slot.line = line;
        std::int64_t v = 0;
        if (!number(kTeam, 0, kSquadTeamCount - 1, v))
            return fail(where(kTeam) + QuotedForMessage(row[column.at(kTeam)]) + " is not a team with a squad (0 .. " +
                        std::to_string(kSquadTeamCount - 1) + ")");
        slot.team = static_cast<std::int32_t>(v);
        // The team has to be known before the slot can be checked, as the squad size depends on
        // it.
        const std::int32_t size = clsWE7TeamData::SquadSize(slot.team);
        if (!number(kSlot, 0, size - 1, v))
            return fail(where(kSlot) + QuotedForMessage(row[column.at(kSlot)]) + " is not a slot of team " + std::to_string(slot.team) +
                        " (0 .. " + std::to_string(size - 1) + ")");
        slot.slot = static_cast<std::int32_t>(v);
        int& first = lineOfSlot[{slot.team, slot.slot}];
        if (first != 0)
            return fail(where(kSlot) + "team " + std::to_string(slot.team) + " slot " + std::to_string(slot.slot) + " is on line " +
                        std::to_string(first) + " already");
        first = line;
        if (playerAt) {
            // The ids for an empty and a random player are accepted beside the numbered players,
            // so a squad with such slots can be read back.
            if (!ParseCsvNumber(row[*playerAt], v) || !(v == kEmptyPlayerId || v == kRandomPlayerId || (v >= 1 && v <= players)))
                return fail(where(kPlayer) + QuotedForMessage(row[*playerAt]) + " is not a player id (0, 1 .. " + std::to_string(players) +
                            " or 32752)");
            if (v != team.GetTeamPlayerID(slot.team, slot.slot)) slot.player = static_cast<std::int16_t>(v);
        }
        if (numberAt) {
            if (!number(kNumber, 1, 256, v)) return fail(where(kNumber) + QuotedForMessage(row[*numberAt]) + " is not a shirt number (1 .. 256)");
            // The range test makes the cast fit: 256 becomes 255, the largest value of the byte.
            if (v != team.GetTeamShirtNumber(slot.team, slot.slot) + 1) slot.number = static_cast<std::uint8_t>(v - 1);
        }
        if (kickersAt) {
            std::set<std::int32_t> roles;
            std::string bad;
            if (!ReadRoles(row[*kickersAt], roles, bad))
                return fail(where(kKickers) + QuotedForMessage(bad) + " is not a kicker role (" + [] {
                    std::string all;
                    for (const char* role : kKickerRoleNames) all += (all.empty() ? "" : ", ") + std::string(role);
                    return all;
                }() + ")");
            // An empty cell is fine for a team without kickers, as the export writes one there;
            // naming a role is not.
            if (!roles.empty() && !HasKickers(slot.team))
                return fail(where(kKickers) + "team " + std::to_string(slot.team) + " has no kicker roles");
            slot.roles = std::move(roles);
        }
        slots.push_back(std::move(slot));
    }

    // Each role of a team held by one slot: the one row naming it, or, when no row does, the slot
    // holding it now, unless the CSV gives that slot's roles without it.
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> newHolder;  // (team, role) → slot
    if (kickersAt) {
        // The pointers stay valid because `slots` no longer grows from here on.
        std::map<std::pair<std::int32_t, std::int32_t>, const Slot*> namedBy;
        for (const Slot& s : slots)
            for (const std::int32_t role : *s.roles) {
                // A reference into the map: it starts as null for a role not named yet, and the
                // assignment below records this row as the one naming it.
                const Slot*& other = namedBy[{s.team, role}];
                if (other != nullptr)
                    return fail(CsvWhere(s.line, *kickersAt + 1) + " (Kickers): team " + std::to_string(s.team) + "'s " +
                                kKickerRoleNames[static_cast<std::size_t>(role)] + " is named on line " + std::to_string(other->line) + " already");
                other = &s;
            }
        // A second pass, since a role may be named on a later row than its present holder. If slot
        // 5 holds a role and the file names it on slot 8, row 5 passes and row 8 records the move.
        // If no row names it, row 5 is refused, but a file without slot 5 leaves the role there.
        for (const Slot& s : slots) {
            if (!HasKickers(s.team)) continue;
            for (std::int32_t role = 0; role < kKickerRoleCount; ++role) {
                const auto named = namedBy.find({s.team, role});
                if (named != namedBy.end()) {
                    // Acts on the naming row alone, and records nothing when that slot holds the
                    // role already, so newHolder lists real moves.
                    if (named->second == &s && team.GetTeamKickers(s.team, role) != s.slot) newHolder[{s.team, role}] = s.slot;
                } else if (team.GetTeamKickers(s.team, role) == s.slot) {
                    return fail(CsvWhere(s.line, *kickersAt + 1) + " (Kickers): team " + std::to_string(s.team) + "'s " +
                                kKickerRoleNames[static_cast<std::size_t>(role)] + " is held by slot " + std::to_string(s.slot) +
                                ", which no longer names it; name it on the slot that is to hold it");
                }
            }
        }
    }

    CsvImportCounts counts;
    // Counts the rows read, changed or not; the return value is the same number, 0 for a file with
    // just a header.
    counts.Rows = static_cast<int>(slots.size());
    std::set<std::int32_t> changedTeams;
    for (const Slot& s : slots) {
        if (s.player) team.SetTeamPlayerID(s.team, s.slot, *s.player);
        if (s.number) team.SetTeamShirtNumber(s.team, s.slot, *s.number);
        const int cells = (s.player ? 1 : 0) + (s.number ? 1 : 0);
        counts.Cells += cells;
        if (cells > 0) changedTeams.insert(s.team);
    }
    // A slot's Kickers cell changed when a role came to it or left it.
    std::set<std::pair<std::int32_t, std::int32_t>> kickerCells;
    for (const auto& [teamRole, slot] : newHolder) {
        kickerCells.insert({teamRole.first, slot});
        // The old holder must be read before SetTeamKickers replaces it, or the cell that lost the
        // role would not be counted.
        kickerCells.insert({teamRole.first, team.GetTeamKickers(teamRole.first, teamRole.second)});
        team.SetTeamKickers(teamRole.first, teamRole.second, slot);
        changedTeams.insert(teamRole.first);
    }
    counts.Cells += static_cast<int>(kickerCells.size());
    // For squads this field carries the number of teams changed, by player, number or kicker.
    counts.Players = static_cast<int>(changedTeams.size());
    // Filled on success alone; after a failure the caller's counts are as they were.
    if (pCounts != nullptr) *pCounts = counts;
    return counts.Rows;
}

}  // namespace vantrel
