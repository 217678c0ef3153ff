// afsvantrel players-export [--labels] FOLDER OUT.csv: every player as one CSV row (UTF-8,
// standard quoting), header "Id", the field names of the player command and the read-only
// "Teams" column; with --labels the fields the editor shows as lists by their captions. OUT.csv
// is written beside and renamed into place, so a failed export keeps an existing file; it may
// not be one of the game's files.
#include <algorithm>

#include "cli/game_folder.h"
#include "gamedata/player_fields.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "players-export [--labels] FOLDER OUT.csv";

int Run(const Args& given) {
    Args args = given;
    const auto labels = std::ranges::find(args, std::string("--labels"));
    const bool bLabels = labels != args.end();
    if (bLabels) args.erase(labels);
    return RunCsvExport(
        args, kUsage,
        [bLabels](clsWE7GameData& data, int& count) {
            count = data.Layout().PlayerCount;
            return ExportPlayersCsv(data, bLabels);
        },
        "players");
}

const Register reg("players-export", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
