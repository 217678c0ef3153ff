// afsvantrel players-import FOLDER IN.csv: sets every value of the CSV (an "Id" column and
// any of the player fields, by number or, for the fields the editor shows as lists, by caption)
// through the player record and saves once. A bad row or value names its line and column, exits
// 2 and writes nothing. The CSV is read through one buffer and held only as far as the
// edition's players can fill it, so a file of any size is refused in proportion to what the game
// holds. Prints what changed: "N players changed, M cells".
// IN.csv may not be one of the game's files (named as it is or through a link): those are
// written, never read as the CSV.
#include "cli/game_folder.h"
#include "gamedata/player_fields.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "players-import FOLDER IN.csv";

int Run(const Args& args) {
    return RunCsvImport(
        args, kUsage,
        [](clsWE7GameData& data, const CsvSource& source, std::string& error, CsvImportCounts* counts) {
            return ImportPlayersCsv(data, source, error, counts);
        },
        "players");
}

const Register reg("players-import", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
