// The squads as a CSV file for a spreadsheet: one row per squad slot of teams 0 .. 132, with the
// columns "Team", "TeamName", "Slot", "Player", "PlayerName", "Number" and "Kickers". The
// names are read-only (the import skips them); "Number" is the shirt number as the editor shows
// it (the stored byte + 1), "Kickers" the captions of the kicker roles the slot holds, joined by
// "; " (teams 0 .. 129, the teams the editor shows kickers for). The file is read with the same
// strict, bounded parser as the players CSV and checked whole before anything changes.
#pragma once

#include <string>
#include <string_view>

#include "gamedata/player_fields.h"

namespace vantrel {

class clsWE7GameData;

// Every squad slot as CSV (UTF-8, CRLF line ends), the names guarded against spreadsheet
// formulas as in the players CSV.
std::string ExportSquadsCsv(clsWE7GameData& data);

// Sets the squads from the CSV: "Team" and "Slot" name the slot; "Player", "Number" and
// "Kickers" are each optional. A player is 0 (an empty slot), 1 .. PlayerCount or 32752 (a
// random player), a number 1 .. 256; kicker roles are their captions without case. A team's
// role named on two slots is refused, naming both lines, and so is a role the CSV takes from the
// slot holding it without naming another. On any bad header, row or value nothing changes and
// `sError` names the line and column. A cell that already reads as its value changes nothing.
// Returns the rows read, −1 on failure; `pCounts` gets the teams (Players) and cells changed.
// The caller saves.
int ImportSquadsCsv(clsWE7GameData& data, const CsvSource& source, std::string& sError, CsvImportCounts* pCounts = nullptr);
int ImportSquadsCsv(clsWE7GameData& data, std::string_view sCsv, std::string& sError, CsvImportCounts* pCounts = nullptr);

}  // namespace vantrel
