// A player's fields by name, as the command line and the player CSV files give them:
// "FullName", "BackName", "CallName" and every attribute accessor pair named without "Get"
// ("TopSpeed", "1vs1GK", …). Values are the texts and numbers the record's getters return;
// setting goes through the record's setters, so a change lands exactly as the editor's would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gamedata/player_data.h"

namespace vantrel {

class clsWE7GameData;

// Every field name, in the order of the player listing and the CSV columns (without "Id").
const std::vector<std::string>& PlayerFieldNames();
bool IsPlayerField(std::string_view sField);

// The field of the record's current player, as text.
std::string GetPlayerField(const clsWE7PlayerData& player, std::string_view sField);

// Whether `sValue` can be stored in the field: empty text when it can, else the reason. Names
// take any text; numbers must be whole decimal numbers within what the field reads back.
enum class FieldProblem { None, Unknown, NotANumber, OutOfRange };
FieldProblem CheckPlayerField(const clsWE7PlayerData& player, std::string_view sField, std::string_view sValue, std::string& sWhy);

// Stores a checked value through the record's setter.
void SetPlayerField(clsWE7PlayerData& player, std::string_view sField, std::string_view sValue);
// True when the field already reads as the value.
bool PlayerFieldReads(const clsWE7PlayerData& player, std::string_view sField, std::string_view sValue);

// Every player 1 .. PlayerCount as CSV (UTF-8, standard quoting, CRLF line ends), header
// "Id" and the field names. The player held before is current again afterwards.
std::string ExportPlayersCsv(clsWE7GameData& data);

// Sets every value of the CSV through the record (columns: "Id" and any of the field names,
// in any order). All rows are checked before anything changes: on a bad header, row or value
// nothing changes and `sError` names the line and column. A field that already reads as its
// value is not set, so importing an export changes no byte. Returns the rows applied, −1 on
// failure. The caller saves.
int ImportPlayersCsv(clsWE7GameData& data, std::string_view sCsv, std::string& sError);

// Reads one CSV text into rows of cells (standard quoting; LF or CRLF; a leading UTF-8 byte
// order mark is skipped). `lines` receives the line each row starts on. False (with the line)
// when a quoted cell is not closed.
bool ParseCsv(std::string_view sCsv, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines, std::string& sError);

}  // namespace vantrel
