// afsvantrel players-import FOLDER IN.csv: sets every value of the CSV (an "Id" column and
// any of the player fields) through the player record and saves once. A bad row or value
// names its line and column, exits 2 and writes nothing. The CSV is read through one buffer
// and held only as far as the edition's players can fill it, so a file of any size is refused
// in proportion to what the game holds. Prints what changed: "N players changed, M cells".
// IN.csv may not be one of the game's files (named as it is or through a link): those are
// written, never read as the CSV.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "cli/game_folder.h"
#include "gamedata/player_fields.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "players-import FOLDER IN.csv";

int Run(const Args& args) {
    if (args.size() != 2) return UsageError(kUsage);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(args[1].c_str(), "rb"), std::fclose);
    if (!in) return Failed("Cannot read " + args[1] + ": " + std::strerror(errno) + ".");
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    for (const std::string& file : GameFiles(data))
        if (WritesOverAnInput(file, {args[1]})) return 1;
    std::string error, readError;
    CsvImportCounts counts;
    const CsvSource source = [&](char* buffer, std::size_t size) -> std::int64_t {
        const std::size_t n = std::fread(buffer, 1, size, in.get());
        if (n == 0 && std::ferror(in.get())) {
            readError = std::strerror(errno);
            return -1;
        }
        return static_cast<std::int64_t>(n);
    };
    if (ImportPlayersCsv(data, source, error, &counts) < 0) {
        if (!readError.empty()) return Failed("Cannot read " + args[1] + ": " + readError + "; nothing written.");
        return BadArgument(args[1] + ": " + error + "; nothing written.");
    }
    if (!SaveGame(data)) return 1;
    std::cout << counts.Players << " players changed, " << counts.Cells << " cells\n";
    return 0;
}

const Register reg("players-import", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
