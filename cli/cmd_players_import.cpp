// afsvantrel players-import FOLDER IN.csv: sets every value of the CSV (an "Id" column and
// any of the player fields) through the player record and saves once. A bad row or value
// names its line and column, exits 2 and writes nothing.
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/game_folder.h"
#include "gamedata/player_fields.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "players-import FOLDER IN.csv";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    std::ifstream in(args[1], std::ios::binary);
    if (!in) return Failed("Cannot read " + args[1] + ".");
    std::ostringstream text;
    text << in.rdbuf();
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    std::string error;
    const int rows = ImportPlayersCsv(data, text.str(), error);
    if (rows < 0) return BadArgument(args[1] + ": " + error + "; nothing written.");
    if (!SaveGame(data)) return 1;
    std::cout << rows << " players\n";
    return 0;
}

const Register reg("players-import", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
