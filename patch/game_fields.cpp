/*
 * Lists, reads, checks and writes player and team fields as texts, found by table, id and field
 * name. For a player, the data set's shared player record is first moved to the wanted id, and
 * reading, checking and writing all leave it there. For a team, TeamFieldOf turns the name into a
 * kind and an index, and each switch acts on those. Writing converts without judging the result,
 * so a value has to pass GameFieldProblem first.
 */
#include "patch/game_fields.h"

#include <charconv>

#include "gamedata/game_data.h"
#include "gamedata/game_layout.h"
#include "gamedata/player_fields.h"
#include "gamedata/team_data.h"

namespace vantrel {
namespace {

// "slot.S" and the like: the index S when `field` has that form with a whole decimal S.
bool Indexed(const std::string& field, const char* name, std::int32_t& index) {
    const std::string prefix = std::string(name) + ".";
    // At most three digits may follow the dot, and a leading zero is allowed only in "0" itself,
    // so each index has one spelling: "slot.0" and "slot.12" pass, while "slot.", "slot.07" and
    // "slot.1000" fail.
    if (field.size() <= prefix.size() || field.size() > prefix.size() + 3 || field.compare(0, prefix.size(), prefix) != 0) return false;
    const char* from = field.data() + prefix.size();
    const char* to = field.data() + field.size();
    const auto [end, error] = std::from_chars(from, to, index);
    return error == std::errc() && end == to && index >= 0 && (field.size() == prefix.size() + 1 || *from != '0');
}

// The entire text must be one decimal number: "12" and "-3" parse, while an empty text, "12x", "
// 12" and "+12" fail. Ranges are left to the caller.
bool ParseWhole(const std::string& text, long long& n) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The index that goes with a kind has meaning only for Slot, Shirt and Kicker; a name that ends as
// None may still have changed it.
enum class TeamField { None, Name, Short, Slot, Shirt, Kicker };

// The team field a name means for team `id`, with its index; None when the team has no such
// field.
TeamField TeamFieldOf(std::int32_t id, const std::string& field, std::int32_t& index) {
    if (id < 0 || id >= kTeamCount) return TeamField::None;
    if (field == "name") return TeamField::Name;
    if (field == "short") return TeamField::Short;
    if (Indexed(field, "slot", index) && index < clsWE7TeamData::SquadSize(id)) return TeamField::Slot;
    if (Indexed(field, "shirt", index) && index < clsWE7TeamData::SquadSize(id)) return TeamField::Shirt;
    // Kickers have a narrower id range than the other fields: teams from kSquadTeamCount up have
    // names, slots and shirts but no kicker fields.
    if (Indexed(field, "kicker", index) && id < kSquadTeamCount && index < kKickerRoleCount) return TeamField::Kicker;
    return TeamField::None;
}

bool IsPlayer(const clsWE7GameData& data, std::int32_t id) { return id >= 1 && id <= data.Layout().PlayerCount; }

}  // namespace

void ForEachGameField(clsWE7GameData& data,
                      const std::function<void(const char*, std::int32_t, const std::string&, const std::string&)>& visit) {
    clsWE7PlayerData& player = data.PlayerData();
    // The loop moves the shared player record through every id, so the id it held is noted here
    // and selected again before the teams are visited.
    const std::int16_t held = player.ID();
    for (std::int32_t id = 1; id <= data.Layout().PlayerCount; ++id) {
        player.Init(static_cast<std::int16_t>(id));
        for (const std::string& field : PlayerFieldNames()) visit(kPlayerTable, id, field, GetPlayerField(player, field));
    }
    player.Init(held);
    for (std::int32_t id = 0; id < kTeamCount; ++id) {
        std::string value;
        const auto each = [&](const std::string& field) {
            // Team values go through GetGameField, so the listing follows the same name and range
            // rules as a single read; a field it refuses is left out.
            if (GetGameField(data, kTeamTable, id, field, value)) visit(kTeamTable, id, field, value);
        };
        each("name");
        each("short");
        for (std::int32_t s = 0; s < clsWE7TeamData::SquadSize(id); ++s) each("slot." + std::to_string(s));
        for (std::int32_t s = 0; s < clsWE7TeamData::SquadSize(id); ++s) each("shirt." + std::to_string(s));
        for (std::int32_t r = 0; id < kSquadTeamCount && r < kKickerRoleCount; ++r) each("kicker." + std::to_string(r));
    }
}

bool GetGameField(clsWE7GameData& data, const std::string& table, std::int32_t id, const std::string& field, std::string& value) {
    if (table == kPlayerTable) {
        if (!IsPlayer(data, id) || !IsPlayerField(field)) return false;
        clsWE7PlayerData& player = data.PlayerData();
        // Init runs only when the record holds another player, so reading several fields of one
        // player in a row selects him once.
        if (player.ID() != id) player.Init(static_cast<std::int16_t>(id));
        value = GetPlayerField(player, field);
        return true;
    }
    if (table != kTeamTable) return false;
    std::int32_t index = 0;
    clsWE7TeamData& team = data.TeamData();
    switch (TeamFieldOf(id, field, index)) {
        case TeamField::None: return false;
        case TeamField::Name: value = team.GetTeamFullName(id); return true;
        case TeamField::Short: value = team.GetTeamShortName(id); return true;
        case TeamField::Slot: value = std::to_string(team.GetTeamPlayerID(id, index)); return true;
        // Shirt numbers are stored one lower than shown: a stored 9 reads as "10".
        case TeamField::Shirt: value = std::to_string(team.GetTeamShirtNumber(id, index) + 1); return true;
        case TeamField::Kicker: value = std::to_string(team.GetTeamKickers(id, index)); return true;
    }
    return false;
}

std::string GameFieldProblem(clsWE7GameData& data, const std::string& table, std::int32_t id, const std::string& field,
                             const std::string& value) {
    const std::string where = table + " " + std::to_string(id) + " " + field;
    if (table == kPlayerTable) {
        if (!IsPlayer(data, id)) return "There is no player " + std::to_string(id) + ".";
        clsWE7PlayerData& player = data.PlayerData();
        if (player.ID() != id) player.Init(static_cast<std::int16_t>(id));
        std::string why;
        if (CheckPlayerField(player, field, value, why) != FieldProblem::None) return where + ": " + why;
        return {};
    }
    std::int32_t index = 0;
    clsWE7TeamData& team = data.TeamData();
    long long n = 0;
    // An unknown table is treated like an unknown field, without asking TeamFieldOf, and both get
    // the same message.
    switch (table == kTeamTable ? TeamFieldOf(id, field, index) : TeamField::None) {
        case TeamField::None: return "There is no " + where + ".";
        case TeamField::Name:
        case TeamField::Short: {
            if (!team.NamesEditable()) return "Team names cannot be changed in this game.";
            // The second argument tells the check which of the two names is meant, as both cases
            // share this branch.
            const std::string why = team.TeamNameProblem(id, field == "short", field, value);
            return why.empty() ? std::string() : where + ": " + why;
        }
        case TeamField::Slot:
            if (!ParseWhole(value, n) || !(n == kEmptyPlayerId || n == kRandomPlayerId || IsPlayer(data, static_cast<std::int32_t>(n))))
                return where + ": " + value + " is no player id.";
            return {};
        case TeamField::Shirt:
            if (!ParseWhole(value, n) || n < 1 || n > 256) return where + ": shirt numbers are 1 .. 256.";
            return {};
        case TeamField::Kicker:
            // A kicker is a position in the squad, not a player id: a squad of 23 accepts 0 .. 22.
            if (!ParseWhole(value, n) || n < 0 || n >= clsWE7TeamData::SquadSize(id)) return where + ": " + value + " is no squad slot.";
            return {};
    }
    return {};
}

// Any table other than the player table is handled as the team table, and the results of
// ParseWhole are ignored. An unchecked slot value such as "abc" would leave n at 0 and store that,
// which is why the check must come first.
void SetGameField(clsWE7GameData& data, const std::string& table, std::int32_t id, const std::string& field, const std::string& value) {
    if (table == kPlayerTable) {
        clsWE7PlayerData& player = data.PlayerData();
        if (player.ID() != id) player.Init(static_cast<std::int16_t>(id));
        SetPlayerField(player, field, value);
        return;
    }
    std::int32_t index = 0;
    long long n = 0;
    clsWE7TeamData& team = data.TeamData();
    switch (TeamFieldOf(id, field, index)) {
        case TeamField::None: return;
        case TeamField::Name: team.SetTeamFullName(id, value); return;
        case TeamField::Short: team.SetTeamShortName(id, value); return;
        case TeamField::Slot: ParseWhole(value, n), team.SetTeamPlayerID(id, index, static_cast<std::int16_t>(n)); return;
        // The shown range 1 .. 256 becomes 0 .. 255, exactly what the byte can hold.
        case TeamField::Shirt: ParseWhole(value, n), team.SetTeamShirtNumber(id, index, static_cast<std::uint8_t>(n - 1)); return;
        case TeamField::Kicker: ParseWhole(value, n), team.SetTeamKickers(id, index, static_cast<std::int32_t>(n)); return;
    }
}

}  // namespace vantrel
