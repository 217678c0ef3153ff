// afsvantrel find FOLDER TEXT: the players whose full or back name holds TEXT, compared without
// case and accents, under the header "player name back teams": id, full name, back name and the
// squads holding him (as the players CSV's Teams column gives them). None found exits 1.
#include <iostream>

#include "cli/game_folder.h"
#include "gamedata/player_search.h"
#include "platform/ansi_text.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "find FOLDER TEXT";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    const std::vector<PlayerMatch> found = FindPlayers(data, args[1]);
    const std::vector<std::string> teams = SquadTeamNames(data);
    std::cout << "player\tname\tback\tteams\n";
    for (const PlayerMatch& m : found)
        std::cout << m.Id << '\t' << OneLine(m.FullName) << '\t' << OneLine(m.BackName) << '\t' << OneLine(DescribeSquadPlaces(m.Places, teams))
                  << '\n';
    if (found.empty()) return Failed("No player's full or back name holds " + QuotedForMessage(args[1]) + ".");
    return 0;
}

const Register reg("find", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
