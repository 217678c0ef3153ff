// The fields of a loaded game data set by name, as a patch names them: a player's by his id and
// the field names of the player listing and the players CSV ("FullName", "TopSpeed", …), a
// team's by its id and the keys team-set takes ("name", "short", "slot.S", "shirt.S" as shown,
// 1 .. 256, "kicker.R"). Values are texts; every one is read through the records' getters and
// written through their setters, as the editor writes it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace vantrel {

class clsWE7GameData;

// The two tables: "player" and "team".
inline constexpr const char* kPlayerTable = "player";
inline constexpr const char* kTeamTable = "team";

// Every field of every player (1 .. PlayerCount) and every team (0 .. 172), in that order.
void ForEachGameField(clsWE7GameData& data,
                      const std::function<void(const char* table, std::int32_t id, const std::string& field, const std::string& value)>& visit);
// The field's value; false when the data set has no such table, id or field.
bool GetGameField(clsWE7GameData& data, const std::string& table, std::int32_t id, const std::string& field, std::string& value);
// Why `value` cannot be stored in the field as given; empty when it can.
std::string GameFieldProblem(clsWE7GameData& data, const std::string& table, std::int32_t id, const std::string& field,
                             const std::string& value);
// Stores a value GameFieldProblem accepted.
void SetGameField(clsWE7GameData& data, const std::string& table, std::int32_t id, const std::string& field, const std::string& value);

}  // namespace vantrel
