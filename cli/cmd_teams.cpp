// afsvantrel teams FOLDER: one tab-separated row per team 0 .. 172 under the header
// "id name short width squad" (width: the full-name field's bytes; squad: its slots).
#include <iostream>

#include "cli/game_folder.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "teams FOLDER";

int Run(const Args& args) {
    if (args.size() != 1) return UsageError(kUsage);
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    clsWE7TeamData& team = data.TeamData();
    std::cout << "id\tname\tshort\twidth\tsquad\n";
    for (std::int32_t t = 0; t < kTeamCount; ++t)
        std::cout << t << '\t' << OneLine(team.GetTeamFullName(t)) << '\t' << OneLine(team.GetTeamShortName(t)) << '\t'
                  << team.NameRow(t).FullNameWidth << '\t' << clsWE7TeamData::SquadSize(t) << '\n';
    return 0;
}

const Register reg("teams", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
