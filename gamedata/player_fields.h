// A player's fields by name, as the command line and the player CSV files give them:
// "FullName", "BackName", "CallName" and every attribute accessor pair named without "Get"
// ("TopSpeed", "1vs1GK", …). Values are the texts and numbers the record's getters return;
// setting goes through the record's setters, so a change lands exactly as the editor's would.
#pragma once

#include <cstdint>
#include <functional>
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

// Whether `sValue` can be stored in the field as given: None when it can, else the kind of
// problem and, in sWhy, the reason. Names must consist of characters of the code page and fit
// their field's bytes (46 for the full name, 16 for the back name); numbers must be whole
// decimal numbers within what the field reads back.
enum class FieldProblem { None, Unknown, NotANumber, OutOfRange, DoesNotFit };
FieldProblem CheckPlayerField(const clsWE7PlayerData& player, std::string_view sField, std::string_view sValue, std::string& sWhy);

// Stores a checked value through the record's setter.
void SetPlayerField(clsWE7PlayerData& player, std::string_view sField, std::string_view sValue);
// True when the field already reads as the value.
bool PlayerFieldReads(const clsWE7PlayerData& player, std::string_view sField, std::string_view sValue);

// The read-only column after the fields: the squad places holding the player, by team name with
// slot and shirt number (DescribeSquadPlaces). The import skips it.
inline constexpr const char* kPlayerTeamsColumn = "Teams";

// Every player 1 .. PlayerCount as CSV (UTF-8, standard quoting, CRLF line ends), header
// "Id", the field names and "Teams". A name a spreadsheet would take for a formula (beginning
// with "=", "+", "-", "@", a tab or a carriage return) gets a leading apostrophe, the usual
// guard; so does such a name behind apostrophes of its own, so that the import's removal of one
// apostrophe gives every name back. With `bLabels`, a field the editor shows as a list is
// written by the list's caption where the import reads that caption back as the same value
// (PlayerCaptionTable::Label), guarded the same way, else by its number. The player held
// before is current again afterwards.
std::string ExportPlayersCsv(clsWE7GameData& data, bool bLabels = false);

// The guard of the export and its exact removal on import: WithoutFormulaGuard(WithFormulaGuard(t)) == t.
std::string WithFormulaGuard(std::string_view sText);
std::string WithoutFormulaGuard(std::string_view sCell);

// Pulls the next bytes of a CSV into `buffer`: the count, 0 at the end, −1 when reading failed.
using CsvSource = std::function<std::int64_t(char* buffer, std::size_t size)>;
CsvSource StringCsvSource(std::string_view sCsv);

// What the parser accepts at most, so that memory stays proportional to what the game can
// hold whatever size the file has: rows (the header included), cells per row, bytes per cell.
// Below the header, CellBytes (when given) bounds each column by the header's cell for it.
struct CsvLimits {
    std::size_t MaxRows = SIZE_MAX;
    std::size_t MaxCells = SIZE_MAX;
    std::size_t MaxCellBytes = SIZE_MAX;
    std::function<std::size_t(std::string_view sHeaderCell)> CellBytes;
    // Below the header, the cells of a column this accepts (when given) are read within their
    // bound and kept empty: a read-only column costs no memory.
    std::function<bool(std::string_view sHeaderCell)> Skipped;
};
// The longest cell a players CSV needs: a 46-byte name at up to four UTF-8 bytes a byte of
// the code page, and the formula guard.
inline constexpr std::size_t kMaxPlayerCsvCellBytes = 4 * 46 + 1;
// The longest cell of a column: for a name, its field's bytes at four UTF-8 bytes each and the
// guard; for the Id and the numbers, 24 (a 64-bit number with its sign, and room for zeros);
// for a field with a list, its longest caption too (a team name of 48 bytes of the code page
// and the guard for the nationality); for "Teams", what every squad slot of the game holding
// the player takes.
std::size_t PlayerCsvCellBytes(std::string_view sColumn);
// A header and one row per player of the edition, "Id" and every field, each cell within
// PlayerCsvCellBytes of its column (the header's cells within kMaxPlayerCsvCellBytes).
CsvLimits PlayerCsvLimits(const clsWE7GameData& data);

// What an import did: the rows read, the players and the cells that changed.
struct CsvImportCounts {
    int Rows = 0;
    int Players = 0;
    int Cells = 0;
};

// Sets every value of the CSV through the record (columns: "Id" and any of the field names,
// in any order). All rows are checked before anything changes: on a bad header, row or value
// (an Id given twice, a name the field cannot hold as given, a number out of range, more than
// PlayerCsvLimits allows) nothing changes and `sError` names the line and column. A cell that
// already reads as its value is left alone and not checked, so importing an export changes no
// byte. Names lose the formula guard of the export first. A cell of a field the editor shows as
// a list may hold the list's caption instead of a number, matched without case (and without the
// guard): a cell that reads as a whole number is a number; any other is refused when it matches
// no item of the list, or two. The "Teams" column is read and skipped. Returns the rows read, −1 on failure;
// `pCounts` receives what changed. The caller saves.
int ImportPlayersCsv(clsWE7GameData& data, const CsvSource& source, std::string& sError, CsvImportCounts* pCounts = nullptr);
int ImportPlayersCsv(clsWE7GameData& data, std::string_view sCsv, std::string& sError, CsvImportCounts* pCounts = nullptr);

// What the CSV files of the game data share: a cell written with standard quoting (quoted when
// it holds a comma, a quote, a line break or spaces at its ends), a whole decimal number as the
// cells give it (one "+" allowed), and "line L, column C" for messages.
void AppendCsvCell(std::string& out, std::string_view sCell);
bool ParseCsvNumber(std::string_view sText, std::int64_t& nValue);
std::string CsvWhere(int nLine, std::size_t nColumn);

// Reads one CSV into rows of cells (LF or CRLF line ends; a leading UTF-8 byte order mark is
// skipped). Quoting is strict: a quote opens a cell only at its start, "" inside stands for a
// quote, and the closing quote ends the cell; a quote anywhere else, text after a closing quote
// and a carriage return that does not end a line are refused. `lines` receives the line each
// row starts on. False, with the line (and column), on malformed quoting, an unclosed quoted
// cell, a read that fails, or more than `limits` allows.
bool ParseCsv(const CsvSource& source, const CsvLimits& limits, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines,
              std::string& sError);
// A CSV as ParseCsv reads it, held flat: the bytes of every cell one after another in one text,
// so that a file of many small cells costs no object per cell.
class CsvTable {
public:
    std::size_t Rows() const { return m_rowEnds.size(); }
    std::size_t Cells(std::size_t nRow) const { return m_rowEnds[nRow] - FirstCell(nRow); }
    std::string_view Cell(std::size_t nRow, std::size_t nCell) const {
        const std::size_t i = FirstCell(nRow) + nCell;
        const std::size_t from = i == 0 ? 0 : m_cellEnds[i - 1];
        return std::string_view(m_text).substr(from, m_cellEnds[i] - from);
    }
    int Line(std::size_t nRow) const { return m_lines[nRow]; }

private:
    friend bool ParseCsv(const CsvSource&, const CsvLimits&, CsvTable&, std::string&);
    std::size_t FirstCell(std::size_t nRow) const { return nRow == 0 ? 0 : m_rowEnds[nRow - 1]; }
    std::string m_text;
    std::vector<std::size_t> m_cellEnds;  // where each cell ends in m_text
    std::vector<std::size_t> m_rowEnds;   // how many cells the rows up to each hold
    std::vector<int> m_lines;             // the line each row starts on
};
bool ParseCsv(const CsvSource& source, const CsvLimits& limits, CsvTable& table, std::string& sError);
bool ParseCsv(std::string_view sCsv, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines, std::string& sError,
              const CsvLimits& limits = {});

}  // namespace vantrel
