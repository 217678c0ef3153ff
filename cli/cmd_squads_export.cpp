// afsvantrel squads-export FOLDER OUT.csv: every squad slot of teams 0 .. 132 as one CSV row
// (team, team name, slot, player, player name, shirt number as shown, kicker roles). OUT.csv is
// written beside and renamed into place, and may not be one of the game's files.
#include <iostream>

#include "cli/game_folder.h"
#include "gamedata/squad_csv.h"
#include "platform/whole_file.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "squads-export FOLDER OUT.csv";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    if (WritesOverAnInput(args[1], GameFiles(data))) return 1;
    const std::string csv = ExportSquadsCsv(data);
    if (!ReplaceWholeFile(args[1], ByteView(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size())))
        return Failed("Cannot write " + args[1] + ": " + LastFileError() + ".");
    std::cout << kSquadTeamCount << " teams\n";
    return 0;
}

const Register reg("squads-export", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
