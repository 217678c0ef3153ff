// afsvantrel player FOLDER ID: "FIELD<TAB>VALUE" lines for Id, FullName, BackName, CallName
// and every attribute, values as the record's getters give them. An id that is not a player
// (1 .. the edition's count) exits 1.
#include <iostream>

#include "cli/game_folder.h"
#include "gamedata/player_fields.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "player FOLDER ID";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    long long id = 0;
    if (!ParseNumber(args[1], id)) return UsageError(kUsage);
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    if (!CheckPlayerId(data, id, args[1])) return 1;
    clsWE7PlayerData& player = data.PlayerData();
    player.Init(static_cast<std::int16_t>(id));
    std::cout << "Id\t" << id << '\n';
    for (const std::string& field : PlayerFieldNames()) std::cout << field << '\t' << OneLine(GetPlayerField(player, field)) << '\n';
    return 0;
}

const Register reg("player", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
