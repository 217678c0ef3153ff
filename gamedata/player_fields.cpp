#include "gamedata/player_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "gamedata/game_data.h"
#include "gamedata/player_captions.h"
#include "gamedata/player_search.h"
#include "platform/ansi_text.h"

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

// A cell a spreadsheet would take for a formula: one beginning with "=", "+", "-", "@", a tab
// or a carriage return.
bool StartsFormula(std::string_view cell) { return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos; }

// Whether the text needs the guard on export: it would start a formula, or it is itself such a
// text behind apostrophes (so that taking one apostrophe off on import gives it back).
bool NeedsFormulaGuard(std::string_view text) {
    const std::size_t quotes = text.find_first_not_of('\'');
    return quotes != std::string_view::npos && StartsFormula(text.substr(quotes));
}

}  // namespace

void AppendCsvCell(std::string& out, std::string_view sCell) { AppendCell(out, sCell); }
bool ParseCsvNumber(std::string_view sText, std::int64_t& nValue) { return ParseWhole(sText, nValue); }

std::string WithFormulaGuard(std::string_view sText) { return NeedsFormulaGuard(sText) ? "'" + std::string(sText) : std::string(sText); }

std::string WithoutFormulaGuard(std::string_view sCell) {
    if (!sCell.empty() && sCell.front() == '\'' && NeedsFormulaGuard(sCell.substr(1))) return std::string(sCell.substr(1));
    return std::string(sCell);
}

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
        sWhy = "unknown field " + EscapedForMessage(sField);
        return FieldProblem::Unknown;
    }
    if (IsText(sField)) {
        sWhy = FixedTextProblem(sField, sValue, sField == kFullName ? FullNameSize : BackNameSize);
        return sWhy.empty() ? FieldProblem::None : FieldProblem::DoesNotFit;
    }
    std::int64_t v = 0;
    if (!ParseWhole(sValue, v)) {
        sWhy = QuotedForMessage(sValue) + " is not a number";
        return FieldProblem::NotANumber;
    }
    std::int64_t lo = CallNameNone, hi = CallNameMax;
    if (const AttributeField* f = FindPlayerAttribute(sField)) lo = player.MinValue(*f), hi = player.MaxValue(*f);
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

namespace {

// A field looked up by its name once, for reading it in many records (a CSV column).
struct FieldOfColumn {
    enum Kind { kFull, kBack, kCall, kAttribute, kNone } kind = kNone;
    const AttributeField* attribute = nullptr;
};

FieldOfColumn FieldNamed(std::string_view sField) {
    if (sField == kFullName) return {FieldOfColumn::kFull};
    if (sField == kBackName) return {FieldOfColumn::kBack};
    if (sField == kCallName) return {FieldOfColumn::kCall};
    if (const AttributeField* f = FindPlayerAttribute(sField)) return {FieldOfColumn::kAttribute, f};
    return {};
}

// Whether the field reads as the value: a name as its text, a number as the whole number the
// value gives ("+07" reads as 7).
bool FieldReads(const clsWE7PlayerData& player, const FieldOfColumn& field, std::string_view sValue) {
    std::int64_t v = 0;
    switch (field.kind) {
        case FieldOfColumn::kFull: return player.GetFullName() == sValue;
        case FieldOfColumn::kBack: return player.GetBackName() == sValue;
        case FieldOfColumn::kCall: return ParseWhole(sValue, v) && v == player.GetCallName();
        case FieldOfColumn::kAttribute: return ParseWhole(sValue, v) && v == player.GetAttribute(*field.attribute);
        case FieldOfColumn::kNone: return false;
    }
    return false;
}

}  // namespace

bool PlayerFieldReads(const clsWE7PlayerData& player, std::string_view sField, std::string_view sValue) {
    return FieldReads(player, FieldNamed(sField), sValue);
}

std::string ExportPlayersCsv(clsWE7GameData& data, bool bLabels) {
    clsWE7PlayerData& player = data.PlayerData();
    const std::int16_t held = player.ID();
    const auto& names = PlayerFieldNames();
    const PlayerCaptionTable captions(data);
    const auto places = PlayerSquadPlaces(data);
    const std::vector<std::string> teamNames = SquadTeamNames(data);
    std::string out = "Id";
    for (const std::string& n : names) out += ',' + n;
    out += ',';
    out += kPlayerTeamsColumn;
    out += "\r\n";
    auto appendNumber = [&out](std::int64_t v) {
        char digits[24];
        out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
    };
    for (std::int32_t id = 1; id <= data.Layout().PlayerCount; ++id) {
        player.Init(static_cast<std::int16_t>(id));
        appendNumber(id);
        // The columns of PlayerFieldNames: the two names, the call name, then the attributes in
        // the table's order (read by entry, not looked up by name).
        out += ',';
        AppendCell(out, WithFormulaGuard(player.GetFullName()));
        out += ',';
        AppendCell(out, WithFormulaGuard(player.GetBackName()));
        out += ',';
        appendNumber(player.GetCallName());
        for (std::size_t k = 0; k < kPlayerAttributeFields.size(); ++k) {
            out += ',';
            const std::int32_t v = player.GetAttribute(kPlayerAttributeFields[k]);
            const std::string* label = bLabels ? &captions.Label(static_cast<PlayerAttribute>(k), v) : nullptr;
            if (label == nullptr || label->empty()) appendNumber(v);
            else AppendCell(out, WithFormulaGuard(*label));
        }
        out += ',';
        AppendCell(out, WithFormulaGuard(DescribeSquadPlaces(places[static_cast<std::size_t>(id)], teamNames)));
        out += "\r\n";
    }
    player.Init(held);
    return out;
}

namespace {

// Pulls the CSV a piece at a time, so that a file of any size is read through one buffer.
class CsvReader {
public:
    explicit CsvReader(const CsvSource& source) : m_source(source) {}
    // The next byte, or −1 at the end (also after a failed read, which Failed() then tells).
    int Peek() {
        if (m_at == m_filled && !Fill()) return -1;
        return static_cast<unsigned char>(m_buffer[m_at]);
    }
    int Get() {
        const int c = Peek();
        if (c >= 0) ++m_at;
        return c;
    }
    // The bytes from here up to the next comma, line end or quote, or to the end of what is
    // buffered, taken; empty only at one of those or at the end.
    std::string_view TakePlain() {
        if (m_at == m_filled && !Fill()) return {};
        const char* from = m_buffer.data() + m_at;
        const char* to = from;
        const char* end = m_buffer.data() + m_filled;
        while (to != end && *to != ',' && *to != '\r' && *to != '\n' && *to != '"') ++to;
        m_at += static_cast<std::size_t>(to - from);
        return {from, static_cast<std::size_t>(to - from)};
    }
    bool Failed() const { return m_failed; }

private:
    bool Fill() {
        if (m_ended) return false;
        const std::int64_t n = m_source(m_buffer.data(), m_buffer.size());
        m_at = 0;
        m_filled = n > 0 ? static_cast<std::size_t>(n) : 0;
        m_failed = n < 0;
        m_ended = n <= 0;
        return n > 0;
    }

    const CsvSource& m_source;
    std::array<char, 65536> m_buffer{};
    std::size_t m_at = 0, m_filled = 0;
    bool m_ended = false, m_failed = false;
};

std::string Where(int line, std::size_t column) { return "line " + std::to_string(line) + ", column " + std::to_string(column); }

}  // namespace

std::string CsvWhere(int nLine, std::size_t nColumn) { return Where(nLine, nColumn); }

bool ParseCsv(const CsvSource& source, const CsvLimits& limits, CsvTable& table, std::string& sError) {
    table = {};
    std::string& text = table.m_text;
    std::vector<std::size_t>& cellEnds = table.m_cellEnds;
    CsvReader in(source);
    // A leading UTF-8 byte order mark is skipped.
    for (const char bom : {'\xEF', '\xBB', '\xBF'}) {
        if (in.Peek() != static_cast<unsigned char>(bom)) {
            if (bom != '\xEF') {
                sError = "line 1: the file begins with a cut byte order mark";
                return false;
            }
            break;
        }
        in.Get();
    }
    int line = 1;
    auto fail = [&](std::string message) {
        sError = std::move(message);
        return false;
    };
    // The bound of each column below the header, and whether its cells are kept, asked once
    // per column.
    std::vector<std::size_t> columnBytes;
    std::vector<bool> columnSkipped;
    while (in.Peek() >= 0) {
        const std::size_t firstCell = cellEnds.size(), textAtRow = text.size();
        const int rowLine = line;
        for (;;) {
            const std::size_t cells = cellEnds.size() - firstCell;
            if (cells == limits.MaxCells)
                return fail("line " + std::to_string(rowLine) + ": more than " + std::to_string(limits.MaxCells) + " cells");
            const std::size_t column = cells + 1;
            const bool underHeader = column <= columnBytes.size();
            const std::size_t most = underHeader ? columnBytes[column - 1] : limits.MaxCellBytes;
            const bool skipped = column <= columnSkipped.size() && columnSkipped[column - 1];
            std::size_t bytes = 0;
            auto add = [&](char c) {
                if (bytes == most) return false;
                ++bytes;
                if (!skipped) text += c;
                return true;
            };
            const auto tooLong = [&] {
                return fail(Where(line, column) + ": a cell of more than " + std::to_string(most) + " bytes, more than " +
                            (underHeader ? "its field holds" : "any field holds"));
            };
            if (in.Peek() == '"') {
                // Quoted: up to the closing quote, "" standing for one quote; the cell ends there.
                in.Get();
                for (;;) {
                    const int c = in.Get();
                    if (c < 0) return fail(in.Failed() ? "line " + std::to_string(line) + ": the file cannot be read"
                                                       : "line " + std::to_string(rowLine) + ": a quoted cell is not closed");
                    if (c == '"') {
                        if (in.Peek() != '"') break;
                        in.Get();
                    }
                    if (c == '\n') ++line;
                    if (!add(static_cast<char>(c))) return tooLong();
                }
                const int after = in.Peek();
                if (after >= 0 && after != ',' && after != '\r' && after != '\n')
                    return fail(Where(line, column) + ": text after the closing quote of a quoted cell");
            } else {
                // Unquoted: up to the comma or the line end, taken a buffered run at a time.
                for (std::string_view run = in.TakePlain(); !run.empty(); run = in.TakePlain()) {
                    if (run.size() > most - bytes) return tooLong();
                    bytes += run.size();
                    if (!skipped) text += run;
                }
                if (in.Peek() == '"') return fail(Where(line, column) + ": a quote inside a cell that does not begin with one");
            }
            cellEnds.push_back(text.size());
            if (in.Peek() == ',') {
                in.Get();
                continue;
            }
            break;
        }
        const std::size_t cells = cellEnds.size() - firstCell;
        if (in.Peek() == '\r') {
            in.Get();
            if (in.Peek() != '\n') return fail(Where(line, cells) + ": a carriage return that does not end the line");
        }
        if (in.Peek() == '\n') in.Get(), ++line;
        if (in.Failed()) return fail("line " + std::to_string(line) + ": the file cannot be read");
        // A line with nothing on it is no row.
        if (cells == 1 && text.size() == textAtRow) {
            cellEnds.pop_back();
            continue;
        }
        if (table.Rows() == limits.MaxRows)
            return fail("line " + std::to_string(rowLine) + ": more than " + std::to_string(limits.MaxRows) + " rows");
        table.m_rowEnds.push_back(cellEnds.size());
        table.m_lines.push_back(rowLine);
        if (table.Rows() == 1 && limits.CellBytes)
            for (std::size_t c = 0; c < cells; ++c) columnBytes.push_back(limits.CellBytes(table.Cell(0, c)));
        if (table.Rows() == 1 && limits.Skipped)
            for (std::size_t c = 0; c < cells; ++c) columnSkipped.push_back(limits.Skipped(table.Cell(0, c)));
    }
    if (in.Failed()) return fail("line " + std::to_string(line) + ": the file cannot be read");
    return true;
}

bool ParseCsv(const CsvSource& source, const CsvLimits& limits, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines,
              std::string& sError) {
    rows.clear();
    lines.clear();
    CsvTable table;
    if (!ParseCsv(source, limits, table, sError)) return false;
    for (std::size_t r = 0; r < table.Rows(); ++r) {
        std::vector<std::string>& row = rows.emplace_back();
        for (std::size_t c = 0; c < table.Cells(r); ++c) row.emplace_back(table.Cell(r, c));
        lines.push_back(table.Line(r));
    }
    return true;
}

bool ParseCsv(std::string_view sCsv, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines, std::string& sError,
              const CsvLimits& limits) {
    return ParseCsv(StringCsvSource(sCsv), limits, rows, lines, sError);
}

CsvSource StringCsvSource(std::string_view sCsv) {
    return [sCsv](char* buffer, std::size_t size) mutable {
        const std::size_t n = std::min(size, sCsv.size());
        std::copy_n(sCsv.data(), n, buffer);
        sCsv.remove_prefix(n);
        return static_cast<std::int64_t>(n);
    };
}

namespace {

// The longest team name a team-name field holds (48 bytes with its terminator) at four UTF-8
// bytes a byte, and what a squad place adds to it in the Teams column.
constexpr std::size_t kTeamNameCellBytes = 4 * 47 + 1;
constexpr std::size_t kSquadPlaceBytes = 4 * 47 + sizeof " (slot 39, No. 256); ";
constexpr std::size_t kSquadSlots = NationalTeamCount * NationalSquadSize + ClubCount * ClubSquadSize;

}  // namespace

std::size_t PlayerCsvCellBytes(std::string_view sColumn) {
    if (sColumn == kFullName) return 4 * FullNameSize + 1;
    if (sColumn == kBackName) return 4 * BackNameSize + 1;
    if (sColumn == kPlayerTeamsColumn) return kSquadSlots * kSquadPlaceBytes;
    if (sColumn == "Nationality") return kTeamNameCellBytes;
    // The fixed captions are shorter than a number's cell.
    return 24;
}

CsvLimits PlayerCsvLimits(const clsWE7GameData& data) {
    CsvLimits limits;
    limits.MaxRows = static_cast<std::size_t>(std::max(data.Layout().PlayerCount, 0)) + 1;
    limits.MaxCells = PlayerFieldNames().size() + 2;
    limits.MaxCellBytes = kMaxPlayerCsvCellBytes;
    limits.CellBytes = PlayerCsvCellBytes;
    limits.Skipped = [](std::string_view sColumn) { return sColumn == kPlayerTeamsColumn; };
    return limits;
}

int ImportPlayersCsv(clsWE7GameData& data, std::string_view sCsv, std::string& sError, CsvImportCounts* pCounts) {
    return ImportPlayersCsv(data, StringCsvSource(sCsv), sError, pCounts);
}

int ImportPlayersCsv(clsWE7GameData& data, const CsvSource& source, std::string& sError, CsvImportCounts* pCounts) {
    CsvTable table;
    if (!ParseCsv(source, PlayerCsvLimits(data), table, sError)) return -1;
    if (table.Rows() == 0) {
        sError = "line 1: the file has no header";
        return -1;
    }
    std::vector<std::string> header;
    for (std::size_t c = 0; c < table.Cells(0); ++c) header.emplace_back(table.Cell(0, c));
    // Each column's field, looked up once for every row.
    std::vector<FieldOfColumn> fields(header.size());
    std::size_t idColumn = header.size();
    std::set<std::string> seen;
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string where = Where(table.Line(0), c + 1);
        if (!seen.insert(header[c]).second) {
            sError = where + ": the column " + EscapedForMessage(header[c]) + " appears twice";
            return -1;
        }
        fields[c] = FieldNamed(header[c]);
        if (header[c] == "Id") idColumn = c;
        else if (header[c] != kPlayerTeamsColumn && fields[c].kind == FieldOfColumn::kNone) {
            sError = where + ": unknown column " + EscapedForMessage(header[c]);
            return -1;
        }
    }
    if (idColumn == header.size()) {
        sError = "line " + std::to_string(table.Line(0)) + ": the header has no Id column";
        return -1;
    }

    // Every row checked against its player before any is applied. A cell that already reads
    // as its value is left alone before any check, so that an export (which shows a stored
    // number above its field's limits as it reads) imports again unchanged.
    clsWE7PlayerData& player = data.PlayerData();
    const std::int16_t held = player.ID();
    struct Change {
        std::int16_t id;
        std::vector<std::pair<std::size_t, std::string>> cells;  // the columns that do not read as their value yet
    };
    std::vector<Change> changes;
    std::vector<int> lineOfPlayer(static_cast<std::size_t>(data.Layout().PlayerCount) + 1, 0);
    std::string why;
    const PlayerCaptionTable captions(data);
    // The columns of fields with a list, by their attribute.
    std::vector<const AttributeField*> listed(header.size(), nullptr);
    for (std::size_t c = 0; c < header.size(); ++c) {
        const AttributeField* f = fields[c].attribute;
        if (f != nullptr && HasPlayerCaptions(static_cast<PlayerAttribute>(f - kPlayerAttributeFields.data()))) listed[c] = f;
    }
    auto refuse = [&](std::string message) {
        sError = std::move(message);
        player.Init(held);
        return -1;
    };
    std::string value;  // a cell as it is checked: without the guard, a caption as its number
    for (std::size_t r = 1; r < table.Rows(); ++r) {
        const int line = table.Line(r);
        if (table.Cells(r) != header.size())
            return refuse("line " + std::to_string(line) + ": " + std::to_string(table.Cells(r)) + " cells, the header has " +
                          std::to_string(header.size()));
        std::int64_t id = 0;
        const std::string_view idCell = table.Cell(r, idColumn);
        if (!ParseWhole(idCell, id) || id < 1 || id > data.Layout().PlayerCount)
            return refuse(Where(line, idColumn + 1) + " (Id): " + QuotedForMessage(std::string(idCell)) + " is not a player id");
        int& first = lineOfPlayer[static_cast<std::size_t>(id)];
        if (first != 0)
            return refuse(Where(line, idColumn + 1) + " (Id): player " + std::to_string(id) + " is on line " + std::to_string(first) +
                          " already");
        first = line;
        player.Init(static_cast<std::int16_t>(id));
        Change change{static_cast<std::int16_t>(id), {}};
        for (std::size_t c = 0; c < header.size(); ++c) {
            if (c == idColumn || header[c] == kPlayerTeamsColumn) continue;
            const FieldOfColumn& field = fields[c];
            const bool text = field.kind == FieldOfColumn::kFull || field.kind == FieldOfColumn::kBack;
            std::string_view cell = table.Cell(r, c);
            if (text) value = WithoutFormulaGuard(cell), cell = value;
            std::int64_t number = 0;
            if (listed[c] != nullptr && !ParseWhole(cell, number)) {
                // A caption of the field's list stands for its position.
                const auto a = static_cast<PlayerAttribute>(listed[c] - kPlayerAttributeFields.data());
                const std::string caption = WithoutFormulaGuard(cell);
                std::int32_t item = 0, other = 0;
                switch (captions.Find(a, caption, item, other)) {
                    case PlayerCaptionTable::Match::One: value = std::to_string(item), cell = value; break;
                    case PlayerCaptionTable::Match::None:
                        return refuse(Where(line, c + 1) + " (" + header[c] + "): " + QuotedForMessage(caption) +
                                      " is neither a number nor an item of its list");
                    case PlayerCaptionTable::Match::Several:
                        return refuse(Where(line, c + 1) + " (" + header[c] + "): " + QuotedForMessage(caption) +
                                      " matches two items of its list, " + std::to_string(item) + " " +
                                      QuotedForMessage(captions.Items(a)[static_cast<std::size_t>(item)]) + " and " +
                                      std::to_string(other) + " " + QuotedForMessage(captions.Items(a)[static_cast<std::size_t>(other)]) +
                                      "; give the number");
                }
            }
            if (FieldReads(player, field, cell)) continue;
            if (CheckPlayerField(player, header[c], cell, why) != FieldProblem::None)
                return refuse(Where(line, c + 1) + " (" + header[c] + "): " + why);
            change.cells.emplace_back(c, std::string(cell));
        }
        if (!change.cells.empty()) changes.push_back(std::move(change));
    }
    CsvImportCounts counts;
    counts.Rows = static_cast<int>(table.Rows() - 1);
    for (const Change& change : changes) {
        player.Init(change.id);
        int cells = 0;
        for (const auto& [c, cell] : change.cells) {
            // Setting one part of a combined code keeps what the others read, so a cell checked
            // above is still the only one that changes; what reads as its value by now is left.
            if (FieldReads(player, fields[c], cell)) continue;
            SetPlayerField(player, header[c], cell);
            ++cells;
        }
        counts.Cells += cells;
        counts.Players += cells > 0 ? 1 : 0;
    }
    player.Init(held);
    if (pCounts != nullptr) *pCounts = counts;
    return counts.Rows;
}

}  // namespace vantrel
