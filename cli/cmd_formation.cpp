// afsvantrel formation FOLDER TEAM: the ten formation slots of a team (0 .. 129) under the
// header "slot role x y"; slot i is the player in squad slot i + 1.
#include <iostream>

#include "cli/game_folder.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "formation FOLDER TEAM";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    std::int32_t t = 0;
    if (!ParseFormationTeam(args[1], t)) return 1;
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    clsWE7TeamFormation& formation = data.TeamFormation();
    formation.Init(t);
    std::cout << "slot\trole\tx\ty\n";
    for (std::int32_t i = 0; i < kFormationSlotCount; ++i)
        std::cout << i << '\t' << formation.GetPlayerTeamRole(i) << '\t' << formation.GetPlayerPlacementX(i) << '\t'
                  << formation.GetPlayerPlacementY(i) << '\n';
    return 0;
}

const Register reg("formation", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
