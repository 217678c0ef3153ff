/*
 * Reads and writes a player's fields by name, and builds the CSV export and import on top of that.
 * A value given as text goes through CheckPlayerField before SetPlayerField, which does no range
 * check of its own. The record is shared and has one current player at a time, chosen by Init, so
 * export and import move it through the ids and put the earlier player back before they return.
 * Import parses the text, checks the header and the rows, and applies the rows in a second pass.
 */
#include "gamedata/player_fields.h"

#include <charconv>
#include <set>

#include "gamedata/game_data.h"

namespace vantrel {

namespace {

constexpr std::string_view kFullName = "FullName", kBackName = "BackName", kCallName = "CallName";

bool IsText(std::string_view f) { return f == kFullName || f == kBackName; }

// The whole text has to be used up, so "12a", "5 " and "" all fail, as does a number too large for
// 64 bits. On failure `value` keeps what it held.
bool ParseWhole(std::string_view text, std::int64_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // One sign at most: "+5" is 5, "+-5" is no number.
    if (first != last && *first == '+') ++first;
    // from_chars takes a minus but no plus, so the plus is skipped above. Once it is, `first` no
    // longer equals text.data(), and a minus here is a second sign.
    if (first != last && *first == '-' && first != text.data()) return false;
    const auto [end, ec] = std::from_chars(first, last, value);
    return !text.empty() && ec == std::errc() && end == last;
}

// A CSV cell: quoted when it holds a comma, a quote, a line break or spaces at its ends.
void AppendCell(std::string& out, std::string_view cell) {
    const bool quote = cell.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
    if (!quote) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

const std::vector<std::string>& PlayerFieldNames() {
    // Built on the first call and kept, so the returned reference stays valid. The order has to
    // match the order in which ExportPlayersCsv writes its cells.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{std::string(kFullName), std::string(kBackName), std::string(kCallName)};
        for (const AttributeField& f : kPlayerAttributeFields) n.emplace_back(f.Name);
        return n;
    }();
    return names;
}

bool IsPlayerField(std::string_view sField) {
    return IsText(sField) || sField == kCallName || FindPlayerAttribute(sField) != nullptr;
}

std::string GetPlayerField(const clsWE7PlayerData& player, std::string_view sField) {
    if (sField == kFullName) return player.GetFullName();
    if (sField == kBackName) return player.GetBackName();
    if (sField == kCallName) return std::to_string(player.GetCallName());
    if (const AttributeField* f = FindPlayerAttribute(sField)) return std::to_string(player.GetAttribute(*f));
    return {};
}

FieldProblem CheckPlayerField(const clsWE7PlayerData& player, std::string_view sField, std::string_view sValue, std::string& sWhy) {
    sWhy.clear();
    if (!IsPlayerField(sField)) {
        sWhy = "unknown field " + std::string(sField);
        return FieldProblem::Unknown;
    }
    if (IsText(sField)) return FieldProblem::None;
    std::int64_t v = 0;
    if (!ParseWhole(sValue, v)) {
        sWhy = "\"" + std::string(sValue) + "\" is not a number";
        return FieldProblem::NotANumber;
    }
    // These are the call name's limits; an attribute replaces them with its own, asked of the
    // record.
    std::int64_t lo = CallNameNone, hi = CallNameMax;
    if (const AttributeField* f = FindPlayerAttribute(sField)) lo = player.MinValue(*f), hi = player.MaxValue(*f);
    // The value the record already reads is still accepted here; otherwise an export from such an
    // edition could not be imported again.
    if (sField == kCallName && !player.HasCallNames() && v != player.GetCallName()) {
        sWhy = "this edition keeps no call names";
        return FieldProblem::OutOfRange;
    }
    if (v < lo || v > hi) {
        sWhy = std::string(sField) + " takes " + std::to_string(lo) + " .. " + std::to_string(hi) + ", not " + std::string(sValue);
        return FieldProblem::OutOfRange;
    }
    return FieldProblem::None;
}

// The value has to have passed CheckPlayerField for the current player: the casts below narrow
// without a test, so 40000 as a call name would arrive as -25536. Text that is no number is
// dropped silently, and so is an unknown name.
void SetPlayerField(clsWE7PlayerData& player, std::string_view sField, std::string_view sValue) {
    if (sField == kFullName) return player.SetFullName(sValue);
    if (sField == kBackName) return player.SetBackName(sValue);
    std::int64_t v = 0;
    if (!ParseWhole(sValue, v)) return;
    if (sField == kCallName) return player.SetCallName(static_cast<std::int16_t>(v));
    if (const AttributeField* f = FindPlayerAttribute(sField)) player.SetAttribute(*f, static_cast<std::int32_t>(v));
}

bool PlayerFieldReads(const clsWE7PlayerData& player, std::string_view sField, std::string_view sValue) {
    if (IsText(sField)) return GetPlayerField(player, sField) == sValue;
    std::int64_t v = 0;
    // Converting the parsed number back to text evens out its spelling: "+5" and "005" both
    // compare as "5".
    return ParseWhole(sValue, v) && std::to_string(v) == GetPlayerField(player, sField);
}

std::string ExportPlayersCsv(clsWE7GameData& data) {
    clsWE7PlayerData& player = data.PlayerData();
    const std::int16_t held = player.ID();
    const auto& names = PlayerFieldNames();
    std::string out = "Id";
    for (const std::string& n : names) out += ',' + n;
    out += "\r\n";
    auto appendNumber = [&out](std::int64_t v) {
        // The longest 64-bit number takes 20 characters, sign included, so 24 are enough. to_chars
        // writes no terminator; the length comes from the pointer it returns.
        char digits[24];
        out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
    };
    for (std::int32_t id = 1; id <= data.Layout().PlayerCount; ++id) {
        player.Init(static_cast<std::int16_t>(id));
        appendNumber(id);
        // The columns of PlayerFieldNames: the two names, the call name, then the attributes in
        // the table's order (read by entry, not looked up by name).
        out += ',';
        AppendCell(out, player.GetFullName());
        out += ',';
        AppendCell(out, player.GetBackName());
        out += ',';
        appendNumber(player.GetCallName());
        for (const AttributeField& f : kPlayerAttributeFields) {
            out += ',';
            appendNumber(player.GetAttribute(f));
        }
        out += "\r\n";
    }
    player.Init(held);
    return out;
}

bool ParseCsv(std::string_view sCsv, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines, std::string& sError) {
    rows.clear();
    lines.clear();
    if (sCsv.substr(0, 3) == "\xEF\xBB\xBF") sCsv.remove_prefix(3);
    std::size_t i = 0;
    int line = 1;
    while (i < sCsv.size()) {
        std::vector<std::string> row;
        // A quoted cell may hold line breaks, so `line` can move on within a row; errors name the
        // line the row began on.
        const int rowLine = line;
        // One pass reads one cell. After a comma the loop goes round again even at the end of the
        // text, so "a," gives two cells, the second empty.
        for (;;) {
            std::string cell;
            if (i < sCsv.size() && sCsv[i] == '"') {
                for (++i;; ++i) {
                    if (i >= sCsv.size()) {
                        sError = "line " + std::to_string(rowLine) + ": a quoted cell is not closed";
                        return false;
                    }
                    if (sCsv[i] == '"') {
                        if (i + 1 < sCsv.size() && sCsv[i + 1] == '"') {
                            cell += '"';
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (sCsv[i] == '\n') ++line;
                    cell += sCsv[i];
                }
            }
            while (i < sCsv.size() && sCsv[i] != ',' && sCsv[i] != '\n' && sCsv[i] != '\r') cell += sCsv[i++];
            // Text between a closing quote and the next comma joins the cell, so "ab"c reads as
            // abc. A quote inside an unquoted cell is an ordinary character.
            row.push_back(std::move(cell));
            if (i < sCsv.size() && sCsv[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        // CRLF, LF and a lone CR all end a row, but only LF adds to the line count.
        if (i < sCsv.size() && sCsv[i] == '\r') ++i;
        if (i < sCsv.size() && sCsv[i] == '\n') ++i, ++line;
        // A line with nothing on it is no row.
        if (row.size() == 1 && row[0].empty()) continue;
        // Both lists grow together, so lines[r] belongs to rows[r] even after blank lines were
        // skipped.
        rows.push_back(std::move(row));
        lines.push_back(rowLine);
    }
    return true;
}

int ImportPlayersCsv(clsWE7GameData& data, std::string_view sCsv, std::string& sError) {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    if (!ParseCsv(sCsv, rows, lines, sError)) return -1;
    if (rows.empty()) {
        sError = "line 1: the file has no header";
        return -1;
    }
    const std::vector<std::string>& header = rows[0];
    std::size_t idColumn = header.size();
    std::set<std::string> seen;
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string where = "line " + std::to_string(lines[0]) + ", column " + std::to_string(c + 1);
        if (!seen.insert(header[c]).second) {
            sError = where + ": the column " + header[c] + " appears twice";
            return -1;
        }
        if (header[c] == "Id") idColumn = c;
        else if (!IsPlayerField(header[c])) {
            sError = where + ": unknown column " + header[c];
            return -1;
        }
    }
    if (idColumn == header.size()) {
        sError = "line " + std::to_string(lines[0]) + ": the header has no Id column";
        return -1;
    }

    // Every row checked against its player before any is applied.
    clsWE7PlayerData& player = data.PlayerData();
    const std::int16_t held = player.ID();
    std::string why;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::string at = "line " + std::to_string(lines[r]);
        if (rows[r].size() != header.size()) {
            sError = at + ": " + std::to_string(rows[r].size()) + " cells, the header has " + std::to_string(header.size());
            player.Init(held);
            return -1;
        }
        std::int64_t id = 0;
        if (!ParseWhole(rows[r][idColumn], id) || id < 1 || id > data.Layout().PlayerCount) {
            sError = at + ", column " + std::to_string(idColumn + 1) + " (Id): \"" + rows[r][idColumn] + "\" is not a player id";
            player.Init(held);
            return -1;
        }
        // The limits are asked of the current player, so the row's player has to be selected
        // before its cells are checked.
        player.Init(static_cast<std::int16_t>(id));
        for (std::size_t c = 0; c < header.size(); ++c) {
            if (c == idColumn) continue;
            if (CheckPlayerField(player, header[c], rows[r][c], why) != FieldProblem::None) {
                sError = at + ", column " + std::to_string(c + 1) + " (" + header[c] + "): " + why;
                player.Init(held);
                return -1;
            }
        }
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // The first pass accepted this text as an id, so stoi finds a number. Rows are applied in
        // file order: of two rows for one id, the later has the last word.
        player.Init(static_cast<std::int16_t>(std::stoi(rows[r][idColumn])));
        for (std::size_t c = 0; c < header.size(); ++c)
            // What already reads as the value is left alone, so that an export imported again
            // changes no byte (a stored number above its limit reads as the limit).
            if (c != idColumn && !PlayerFieldReads(player, header[c], rows[r][c])) SetPlayerField(player, header[c], rows[r][c]);
    }
    player.Init(held);
    // The header is not counted; a file with only a header returns 0 and changes nothing.
    return static_cast<int>(rows.size() - 1);
}

}  // namespace vantrel
