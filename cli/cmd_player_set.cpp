// afsvantrel player-set FOLDER ID FIELD=VALUE...: sets the fields through the player record's
// setters and saves. An unknown field, a value that is not a number or one the field cannot
// hold exits 2 before anything is written.
#include <iostream>

#include "cli/game_folder.h"
#include "gamedata/player_fields.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "player-set FOLDER ID FIELD=VALUE...";

int Run(const Args& args) {
    if (args.size() < 3) return UsageError(kUsage);
    long long id = 0;
    if (!ParseNumber(args[1], id)) return UsageError(kUsage);
    std::vector<std::pair<std::string, std::string>> changes;
    const int bad = ForEachAssignment(args, 2, "FIELD", [&](const std::string& key, const std::string& value, const std::string&) {
        changes.emplace_back(key, value);
        return 0;
    });
    if (bad != 0) return bad;
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    if (!CheckPlayerId(data, id, args[1])) return 1;
    clsWE7PlayerData& player = data.PlayerData();
    player.Init(static_cast<std::int16_t>(id));
    std::string why;
    for (const auto& [key, value] : changes)
        if (CheckPlayerField(player, key, value, why) != FieldProblem::None) return BadArgument(why + "; nothing written.");
    for (const auto& [key, value] : changes) SetPlayerField(player, key, value);
    return SaveGame(data) ? 0 : 1;
}

const Register reg("player-set", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
