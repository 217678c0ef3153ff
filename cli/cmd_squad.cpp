// afsvantrel squad FOLDER TEAM: the team's squad under the header "slot player shirt name",
// the shirt number as the editor shows it (stored byte + 1), the player's display name.
#include <iostream>

#include "cli/game_folder.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "squad FOLDER TEAM";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    std::int32_t t = 0;
    if (!ParseTeam(args[1], t)) return 1;
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    clsWE7TeamData& team = data.TeamData();
    std::cout << "slot\tplayer\tshirt\tname\n";
    for (std::int32_t s = 0; s < clsWE7TeamData::SquadSize(t); ++s) {
        const std::int16_t id = team.GetTeamPlayerID(t, s);
        std::cout << s << '\t' << id << '\t' << team.GetTeamShirtNumber(t, s) + 1 << '\t' << OneLine(data.GetPlayerFullName(id)) << '\n';
    }
    return 0;
}

const Register reg("squad", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
