// Imports arbitrary text as a squads CSV and as a players CSV into a loaded synthetic game of the
// edition the first byte picks. A refused import names its line and changes no byte of the
// images; an accepted one applies every row, and exporting (the players with and without their
// captions) then importing again changes nothing. The images are put back after each input.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "gamedata/game_data.h"
#include "gamedata/player_fields.h"
#include "gamedata/squad_csv.h"
#include "testkit/game_folder.h"

namespace {

using vantrel::Bytes;

struct Loaded {
    vantrel::testkit::SyntheticGameFolder folder;
    vantrel::clsWE7GameData data;
    Bytes executable, database;
    explicit Loaded(std::int32_t version) : folder(version, vantrel::testkit::NoDataArchive()) {
        Check(data.LoadGameData(folder.Path()).Ok());
        executable.assign(data.ExecutableImage().begin(), data.ExecutableImage().end());
        database.assign(data.DatabaseImage().begin(), data.DatabaseImage().end());
    }
    bool Unchanged() {
        const auto exe = data.ExecutableImage(), db = data.DatabaseImage();
        return Bytes(exe.begin(), exe.end()) == executable && Bytes(db.begin(), db.end()) == database;
    }
    void PutBack() {
        data.PlayerData().Init(vantrel::kNoPlayerId);  // publishes the record's working copy first
        std::copy(executable.begin(), executable.end(), data.ExecutableImage().begin());
        std::copy(database.begin(), database.end(), data.DatabaseImage().begin());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size == 0) return 0;
    static std::array<std::unique_ptr<Loaded>, 3> games;
    auto& game = games[input[0] % 3];
    if (!game) game = std::make_unique<Loaded>(input[0] % 3);
    const std::string_view csv(reinterpret_cast<const char*>(input + 1), size - 1);

    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    std::string error;
    if (vantrel::ParseCsv(csv, rows, lines, error)) Check(rows.size() == lines.size() && error.empty());
    else Check(error.rfind("line ", 0) == 0);

    // The text as a squads CSV.
    error.clear();
    const int slots = vantrel::ImportSquadsCsv(game->data, csv, error);
    if (slots < 0) {
        Check(error.rfind("line ", 0) == 0 && game->Unchanged());
    } else {
        Check(slots + 1 == static_cast<int>(rows.size()));
        const std::string exported = vantrel::ExportSquadsCsv(game->data);
        const Bytes exeAfter(game->data.ExecutableImage().begin(), game->data.ExecutableImage().end());
        const Bytes dbAfter(game->data.DatabaseImage().begin(), game->data.DatabaseImage().end());
        Check(vantrel::ImportSquadsCsv(game->data, exported, error) > 0);
        Check(Bytes(game->data.ExecutableImage().begin(), game->data.ExecutableImage().end()) == exeAfter);
        Check(Bytes(game->data.DatabaseImage().begin(), game->data.DatabaseImage().end()) == dbAfter);
        game->PutBack();
    }

    error.clear();
    const std::int16_t held = game->data.PlayerData().ID();
    const int applied = vantrel::ImportPlayersCsv(game->data, csv, error);
    Check(game->data.PlayerData().ID() == held);
    if (applied < 0) {
        Check(error.rfind("line ", 0) == 0 && game->Unchanged());
        return 0;
    }
    Check(applied + 1 == static_cast<int>(rows.size()));
    if (applied == 0) return 0;
    // An export of what was imported, by number or by caption, imported again, changes no byte.
    for (const bool labels : {false, true}) {
        const std::string exported = vantrel::ExportPlayersCsv(game->data, labels);
        const Bytes exeAfter(game->data.ExecutableImage().begin(), game->data.ExecutableImage().end());
        const Bytes dbAfter(game->data.DatabaseImage().begin(), game->data.DatabaseImage().end());
        Check(vantrel::ImportPlayersCsv(game->data, exported, error) == game->data.Layout().PlayerCount);
        Check(Bytes(game->data.ExecutableImage().begin(), game->data.ExecutableImage().end()) == exeAfter);
        Check(Bytes(game->data.DatabaseImage().begin(), game->data.DatabaseImage().end()) == dbAfter);
    }
    game->PutBack();
    return 0;
}
