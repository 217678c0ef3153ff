// afsvantrel squads-export FOLDER OUT.csv: every squad slot of teams 0 .. 132 as one CSV row
// (team, team name, slot, player, player name, shirt number as shown, kicker roles). OUT.csv is
// written beside and renamed into place, and may not be one of the game's files.
#include "cli/game_folder.h"
#include "gamedata/squad_csv.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "squads-export FOLDER OUT.csv";

int Run(const Args& args) {
    return RunCsvExport(
        args, kUsage,
        [](clsWE7GameData& data, int& count) {
            count = kSquadTeamCount;
            return ExportSquadsCsv(data);
        },
        "teams");
}

const Register reg("squads-export", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
