// afsvantrel game-info FOLDER: what the game folder holds, one "key value" line each:
// edition, executable, over-archive (empty for the PC edition), data-archive (relative to
// FOLDER, empty when none), players, hair-styles, boots-models, team-names.
#include <iostream>

#include "cli/game_folder.h"
#include "platform/paths.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "game-info FOLDER";

int Run(const Args& args) {
    if (args.size() != 1) return UsageError(kUsage);
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    const std::string& folder = data.Folder();
    const std::string dataArchive = data.HasDataArchive() ? data.DataArchivePath().substr(folder.size()) : std::string();
    std::cout << "edition\t" << data.GameVersion() << '\n'
              << "executable\t" << NamePart(data.ExecutablePath()) << '\n'
              << "over-archive\t" << NamePart(data.OverArchivePath()) << '\n'
              << "data-archive\t" << dataArchive << '\n'
              << "players\t" << data.Layout().PlayerCount << '\n'
              << "hair-styles\t" << data.Layout().HairStyleCount << '\n'
              << "boots-models\t" << data.Layout().ShoesModelCount << '\n'
              << "team-names\t" << (data.TeamNames().Derived ? "derived" : "read-only") << '\n';
    return 0;
}

const Register reg("game-info", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
