// afsvantrel squads-import FOLDER IN.csv: sets the squad slots the CSV names ("Team" and "Slot",
// with any of "Player", "Number" and "Kickers"; the name columns are skipped) and saves once.
// Every row is checked first, as for players-import: a bad one names its line and column, exits
// 2 and writes nothing. Prints "N teams changed, M cells".
#include "cli/game_folder.h"
#include "gamedata/squad_csv.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "squads-import FOLDER IN.csv";

int Run(const Args& args) {
    return RunCsvImport(
        args, kUsage,
        [](clsWE7GameData& data, const CsvSource& source, std::string& error, CsvImportCounts* counts) {
            return ImportSquadsCsv(data, source, error, counts);
        },
        "teams");
}

const Register reg("squads-import", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
