// What the game-data commands share: loading a game folder and saving it with the messages
// every command prints the same way, and the KEY=VALUE arguments of the "-set" commands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "gamedata/game_data.h"
#include "gamedata/player_fields.h"

namespace vantrel::cli {

// Loads FOLDER; on failure prints the load's message to standard error. An unfinished change
// the load found and undid is told on standard error, one line each. When the team names
// are read-only for this game, says why once (standard error) and still succeeds.
bool LoadGame(const std::string& sFolder, clsWE7GameData& data);
// Saves (which publishes the records' working copies first); on failure prints "Can't write to file."
// with the reason to standard error.
bool SaveGame(clsWE7GameData& data);

// The files on disk the loaded game's data comes from: executable, over archive and data
// archive (for a disc image, the image).
std::vector<std::string> GameFiles(const clsWE7GameData& data);

// "NAME.N" with a whole decimal N: true and the index when `sKey` has that form.
bool IndexedKey(const std::string& sKey, const std::string& sName, long long& nIndex);
// A team id 0 .. 172 (prints "No team ..." and gives false otherwise).
bool ParseTeam(const std::string& sText, std::int32_t& nTeamID);
// A team with a formation, 0 .. 129 (prints why and gives false otherwise).
bool ParseFormationTeam(const std::string& sText, std::int32_t& nTeamID);

// What the CSV exports share: args are FOLDER OUT.csv. Loads the game, makes the CSV with
// `make` and writes it beside OUT.csv, renamed into place (never over a game file), then prints
// "N <noun>" with the count `make` gave.
using CsvExport = std::function<std::string(clsWE7GameData& data, int& nCount)>;
int RunCsvExport(const Args& args, const std::string& usage, const CsvExport& make, const std::string& noun);

// What the CSV imports share: args are FOLDER IN.csv. Opens the CSV (read through one
// buffer), loads the game, runs `import` and saves once, then prints "N <noun> changed, M cells".
// A bad row or value exits 2 with the import's message and writes nothing.
using CsvImport = std::function<int(clsWE7GameData& data, const CsvSource& source, std::string& sError, CsvImportCounts* pCounts)>;
int RunCsvImport(const Args& args, const std::string& usage, const CsvImport& import, const std::string& noun);

// True when nID is a player of the loaded edition (1 .. PlayerCount); otherwise says so.
bool CheckPlayerId(const clsWE7GameData& data, long long nID, const std::string& sText);

}  // namespace vantrel::cli
