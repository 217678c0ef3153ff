// afsvantrel players-export FOLDER OUT.csv: every player as one CSV row (UTF-8, standard
// quoting), header "Id" and the field names of the player command. OUT.csv is written beside
// and renamed into place, so a failed export keeps an existing file; it may not be one of the
// game's files.
#include <iostream>

#include "cli/game_folder.h"
#include "gamedata/player_fields.h"
#include "platform/whole_file.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "players-export FOLDER OUT.csv";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    if (WritesOverAnInput(args[1], GameFiles(data))) return 1;
    const std::string csv = ExportPlayersCsv(data);
    if (!ReplaceWholeFile(args[1], ByteView(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size())))
        return Failed("Cannot write " + args[1] + ": " + LastFileError() + ".");
    std::cout << data.Layout().PlayerCount << " players\n";
    return 0;
}

const Register reg("players-export", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
