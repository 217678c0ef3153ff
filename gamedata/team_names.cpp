#include "gamedata/team_names.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vantrel {

namespace {

// What a well-formed run of names looks like in one edition.
struct NameRules {
    std::int32_t Padding;        // texts are padded to a multiple of this
    std::int32_t MaxFullWidth;   // widest full-name field
    bool ShortFirst;             // short name, further text, full name (ids descending)
};

constexpr std::int32_t kMinFullWidth = 8;
constexpr std::int32_t kMaxShortLength = kShortNameSize - 1;
// The further text between a team's names: the widest the game is expected to keep there.
constexpr std::int32_t kMaxFurtherWidth = 64;

NameRules RulesOf(std::int32_t nVersion) {
    return nVersion == 2 ? NameRules{4, 40, true} : NameRules{8, 48, false};
}

// One NUL-terminated text padded with zero bytes.
struct PaddedText {
    std::int64_t At = 0;
    std::int64_t Length = 0;  // bytes before the NUL
    std::int64_t Width = 0;   // with the NUL and the padding
    std::int64_t End() const { return At + Width; }
};

// The text at `at`, or nothing when it is not one: a control byte before the terminator, no
// terminator within maxWidth bytes, a padding byte that is not zero, or any byte outside the
// image.
std::optional<PaddedText> ReadPaddedText(ByteView image, std::int64_t at, std::int32_t padding, std::int32_t maxWidth) {
    if (at < 0) return std::nullopt;
    PaddedText t;
    t.At = at;
    for (;; ++t.Length) {
        if (t.Length >= maxWidth || !RangeFits(image.size(), at + t.Length, 1)) return std::nullopt;
        const std::uint8_t b = image[static_cast<std::size_t>(at + t.Length)];
        if (b == 0) break;
        if (b < 0x20 || b == 0x7F) return std::nullopt;
    }
    t.Width = (t.Length + 1 + padding - 1) / padding * padding;
    if (t.Width > maxWidth || !RangeFits(image.size(), at, t.Width)) return std::nullopt;
    for (std::int64_t i = t.Length; i < t.Width; ++i)
        if (image[static_cast<std::size_t>(at + i)] != 0) return std::nullopt;
    return t;
}

// One team's three texts read from `at` on in the image's order; nothing when one of them is
// not a text or the names break the edition's rules. `next` is where the next team begins.
std::optional<TeamNameRow> ReadTeamTexts(ByteView image, std::int64_t at, const NameRules& rules, std::int64_t& next) {
    const std::int32_t p = rules.Padding;
    std::optional<PaddedText> full, further, shortName;
    if (rules.ShortFirst) {
        shortName = ReadPaddedText(image, at, p, p);
        if (shortName) further = ReadPaddedText(image, shortName->End(), p, kMaxFurtherWidth);
        if (further) full = ReadPaddedText(image, further->End(), p, rules.MaxFullWidth);
    } else {
        full = ReadPaddedText(image, at, p, rules.MaxFullWidth);
        if (full) further = ReadPaddedText(image, full->End(), p, kMaxFurtherWidth);
        if (further) shortName = ReadPaddedText(image, further->End(), p, p);
    }
    if (!full || !shortName || full->Width < kMinFullWidth || shortName->Length > kMaxShortLength)
        return std::nullopt;
    next = rules.ShortFirst ? full->End() : shortName->End();
    return TeamNameRow{static_cast<std::int32_t>(full->At), static_cast<std::int32_t>(full->Width),
                       static_cast<std::int32_t>(shortName->At)};
}

// Where a team's three texts begin in the image's order.
std::int64_t TextsStart(const TeamNameRow& row, const NameRules& rules) {
    return rules.ShortFirst ? row.ShortNameAt : row.FullNameAt;
}

// The rules every row of a trusted table obeys, checked over the whole table: widths, the
// order of a team's two fields, the order of the rows, no overlaps, all inside the image.
std::string CheckWholeTable(const std::array<TeamNameRow, kTeamCount>& rows, const NameRules& rules, std::size_t imageSize) {
    std::vector<std::pair<std::int64_t, std::int64_t>> fields;
    for (std::int32_t t = 0; t < kTeamCount; ++t) {
        const TeamNameRow& r = rows[static_cast<std::size_t>(t)];
        const bool widthOk = r.FullNameWidth >= kMinFullWidth && r.FullNameWidth <= rules.MaxFullWidth &&
                             r.FullNameWidth % rules.Padding == 0;
        const bool orderOk = rules.ShortFirst ? r.ShortNameAt + kShortNameSize <= r.FullNameAt
                                              : r.FullNameAt + r.FullNameWidth <= r.ShortNameAt;
        if (!widthOk || !orderOk || !RangeFits(imageSize, r.FullNameAt, r.FullNameWidth) ||
            !RangeFits(imageSize, r.ShortNameAt, kShortNameSize))
            return "the names of team " + std::to_string(t) + " break the layout's rules";
        if (t > 0) {
            const TeamNameRow& prev = rows[static_cast<std::size_t>(t - 1)];
            if (rules.ShortFirst ? r.FullNameAt >= prev.FullNameAt : r.FullNameAt <= prev.FullNameAt)
                return "the rows of teams " + std::to_string(t - 1) + " and " + std::to_string(t) + " are out of order";
        }
        fields.emplace_back(r.FullNameAt, r.FullNameAt + r.FullNameWidth);
        fields.emplace_back(r.ShortNameAt, r.ShortNameAt + kShortNameSize);
    }
    std::sort(fields.begin(), fields.end());
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (fields[i].first < fields[i - 1].second)
            return "two name fields overlap at byte " + std::to_string(fields[i].first);
    return {};
}

std::string Derive(ByteView executable, std::int32_t nVersion, std::array<TeamNameRow, kTeamCount>& rows) {
    const auto& telling = *TellingTeamRows(nVersion);
    const NameRules rules = RulesOf(nVersion);
    // Each stated row must be what the bytes there hold.
    for (const TellingTeamRow& t : telling) {
        std::int64_t next = 0;
        const auto row = ReadTeamTexts(executable, TextsStart(t.Row, rules), rules, next);
        if (!row || *row != t.Row)
            return "the names of team " + std::to_string(t.TeamId) + " are not where the game keeps them";
        rows[static_cast<std::size_t>(t.TeamId)] = *row;
    }
    // Between two stated rows, walk the texts from the one that comes first in the image; the
    // walk must arrive exactly at the other.
    for (std::size_t k = 0; k + 1 < telling.size(); ++k) {
        const std::int32_t lo = telling[k].TeamId, hi = telling[k + 1].TeamId;
        if (hi - lo < 2) continue;
        const std::int32_t first = rules.ShortFirst ? hi : lo;
        const std::int32_t step = rules.ShortFirst ? -1 : 1;
        std::int64_t at = TextsStart(rows[static_cast<std::size_t>(first)], rules);
        for (std::int32_t t = first;; t += step) {
            std::int64_t next = 0;
            const auto row = ReadTeamTexts(executable, at, rules, next);
            if (!row) return "the names of team " + std::to_string(t) + " (byte " + std::to_string(at) + ") are not texts of the expected layout";
            if (t == lo + hi - first) {
                if (*row != rows[static_cast<std::size_t>(t)])
                    return "the names from team " + std::to_string(first) + " on do not lead to team " + std::to_string(t);
                break;
            }
            rows[static_cast<std::size_t>(t)] = *row;
            at = next;
        }
    }
    return CheckWholeTable(rows, rules, executable.size());
}

}  // namespace

std::string FallbackTeamName(std::int32_t nTeamID) { return "Team " + std::to_string(nTeamID); }

TeamNameTable DeriveTeamNameTable(ByteView executable, std::int32_t nVersion) {
    TeamNameTable table;
    const auto* telling = TellingTeamRows(nVersion);
    if (telling == nullptr) {
        table.Problem = "the edition is not known";
        return table;
    }
    std::array<TeamNameRow, kTeamCount> rows{};
    const std::string problem = Derive(executable, nVersion, rows);
    if (problem.empty()) {
        table.Rows = rows;
        table.Derived = true;
        return table;
    }
    table.Problem = "The team names are read-only for this game: " + problem + ".";
    for (const TellingTeamRow& t : *telling)
        if (RangeFits(executable.size(), t.Row.FullNameAt, t.Row.FullNameWidth) &&
            RangeFits(executable.size(), t.Row.ShortNameAt, kShortNameSize))
            table.Rows[static_cast<std::size_t>(t.TeamId)] = t.Row;
    return table;
}

}  // namespace vantrel
