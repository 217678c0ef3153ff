#include "gamedata/team_names.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/ansi_text.h"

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
        if (!IsTeamTextByte(b)) return std::nullopt;
    }
    t.Width = (t.Length + 1 + padding - 1) / padding * padding;
    if (t.Width > maxWidth || !RangeFits(image.size(), at, t.Width)) return std::nullopt;
    for (std::int64_t i = t.Length; i < t.Width; ++i)
        if (image[static_cast<std::size_t>(at + i)] != 0) return std::nullopt;
    return t;
}

// Where a team's three texts begin in the image's order.
std::int64_t TextsStart(const TeamNameRow& row, const NameRules& rules) {
    return rules.ShortFirst ? row.ShortNameAt : row.FullNameAt;
}

// One way of reading a team's three texts from `at` on, in the image's order, and where the
// next team begins.
struct TeamTexts {
    TeamNameRow Row;
    std::int64_t Next = 0;
};

// Every way of reading a team's texts at `at` that obeys the edition's rules. The full name's
// field may be wider than its padded text: a name written shorter than its field leaves zero
// bytes behind it, so the field may take in further blocks of zeros (up to the widest field).
std::vector<TeamTexts> ReadTeamTexts(ByteView image, std::int64_t at, const NameRules& rules) {
    const std::int32_t p = rules.Padding;
    std::vector<TeamTexts> ways;
    auto fullWidths = [&](const PaddedText& full, auto&& onWidth) {
        for (std::int64_t w = full.Width; w <= rules.MaxFullWidth; w += p) {
            if (w > full.Width && (!RangeFits(image.size(), full.At + w - p, p) ||
                                   std::any_of(image.begin() + full.At + w - p, image.begin() + full.At + w, [](std::uint8_t b) { return b != 0; })))
                break;
            if (w >= kMinFullWidth) onWidth(w);
        }
    };
    auto shortOk = [](const std::optional<PaddedText>& t) { return t && t->Length <= kMaxShortLength; };
    if (rules.ShortFirst) {
        const auto shortName = ReadPaddedText(image, at, p, p);
        if (!shortOk(shortName)) return ways;
        const auto further = ReadPaddedText(image, shortName->End(), p, kMaxFurtherWidth);
        if (!further) return ways;
        const auto full = ReadPaddedText(image, further->End(), p, rules.MaxFullWidth);
        if (!full) return ways;
        fullWidths(*full, [&](std::int64_t w) {
            ways.push_back({{static_cast<std::int32_t>(full->At), static_cast<std::int32_t>(w), static_cast<std::int32_t>(at)}, full->At + w});
        });
    } else {
        const auto full = ReadPaddedText(image, at, p, rules.MaxFullWidth);
        if (!full) return ways;
        fullWidths(*full, [&](std::int64_t w) {
            const auto further = ReadPaddedText(image, at + w, p, kMaxFurtherWidth);
            if (!further) return;
            const auto shortName = ReadPaddedText(image, further->End(), p, p);
            if (!shortOk(shortName)) return;
            ways.push_back({{static_cast<std::int32_t>(at), static_cast<std::int32_t>(w), static_cast<std::int32_t>(shortName->At)},
                            shortName->End()});
        });
    }
    return ways;
}

// The walk from one stated row to the next through the teams between, in the image's order.
// It counts the readings that arrive exactly at the second row (two means "more than one").
class NameWalk {
public:
    NameWalk(ByteView image, const NameRules& rules, std::vector<std::int32_t> teams, TeamNameRow first, TeamNameRow last)
        : m_image(image), m_rules(rules), m_teams(std::move(teams)), m_first(first), m_last(last), m_memo(m_teams.size()) {}

    // Readings from team i (in walk order) on, at `at`; capped at 2.
    int Ways(std::size_t i, std::int64_t at) {
        if (const auto it = m_memo[i].find(at); it != m_memo[i].end()) return it->second.Count;
        State state;
        const auto choices = ReadTeamTexts(m_image, at, m_rules);
        if (choices.empty() && i > m_deepest) m_deepest = i, m_deepestAt = at;
        for (const TeamTexts& c : choices) {
            if (i == 0 && c.Row != m_first) continue;
            const bool last = i + 1 == m_teams.size();
            const int n = last ? (c.Row == m_last ? 1 : 0) : Ways(i + 1, c.Next);
            if (n > 0 && state.Count == 0) state.Choice = c;
            state.Count = std::min(2, state.Count + n);
        }
        m_memo[i][at] = state;
        return state.Count;
    }
    // The rows of the one reading (after Ways gave 1).
    void Rows(std::array<TeamNameRow, kTeamCount>& rows) {
        std::int64_t at = TextsStart(m_first, m_rules);
        for (std::size_t i = 0; i < m_teams.size(); ++i) {
            const TeamTexts& c = m_memo[i].at(at).Choice;
            rows[static_cast<std::size_t>(m_teams[i])] = c.Row;
            at = c.Next;
        }
    }
    std::int64_t Start() const { return TextsStart(m_first, m_rules); }
    std::int32_t DeepestTeam() const { return m_teams[m_deepest]; }
    std::int64_t DeepestAt() const { return m_deepestAt; }
    bool StoppedEarly() const { return m_deepestAt >= 0; }

private:
    struct State {
        int Count = 0;
        TeamTexts Choice;
    };

    ByteView m_image;
    NameRules m_rules;
    std::vector<std::int32_t> m_teams;
    TeamNameRow m_first, m_last;
    std::vector<std::map<std::int64_t, State>> m_memo;
    std::size_t m_deepest = 0;
    std::int64_t m_deepestAt = -1;
};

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
    // Each stated row must be one reading of the bytes there.
    for (const TellingTeamRow& t : telling) {
        const auto ways = ReadTeamTexts(executable, TextsStart(t.Row, rules), rules);
        if (std::none_of(ways.begin(), ways.end(), [&](const TeamTexts& w) { return w.Row == t.Row; }))
            return "the names of team " + std::to_string(t.TeamId) + " are not where the game keeps them";
        rows[static_cast<std::size_t>(t.TeamId)] = t.Row;
    }
    // Between two stated rows, walk the texts from the one that comes first in the image; the
    // walk must arrive exactly at the other, and in one way only.
    for (std::size_t k = 0; k + 1 < telling.size(); ++k) {
        const std::int32_t lo = telling[k].TeamId, hi = telling[k + 1].TeamId;
        if (hi - lo < 2) continue;
        std::vector<std::int32_t> teams;
        for (std::int32_t t = lo; t <= hi; ++t) teams.push_back(t);
        if (rules.ShortFirst) std::reverse(teams.begin(), teams.end());
        const std::int32_t first = teams.front(), last = teams.back();
        NameWalk walk(executable, rules, teams, rows[static_cast<std::size_t>(first)], rows[static_cast<std::size_t>(last)]);
        const int ways = walk.Ways(0, walk.Start());
        if (ways == 0 && walk.StoppedEarly())
            return "the names of team " + std::to_string(walk.DeepestTeam()) + " (byte " + std::to_string(walk.DeepestAt()) +
                   ") are not texts of the expected layout";
        if (ways == 0) return "the names from team " + std::to_string(first) + " on do not lead to team " + std::to_string(last);
        if (ways > 1)
            return "the names between teams " + std::to_string(lo) + " and " + std::to_string(hi) + " can be read in more than one way";
        walk.Rows(rows);
    }
    return CheckWholeTable(rows, rules, executable.size());
}

}  // namespace

void WriteTeamText(std::span<std::uint8_t> field, std::string_view sText) {
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    if (field.empty()) return;
    Bytes ansi = TextToAnsi(sText);
    ansi.erase(std::find(ansi.begin(), ansi.end(), std::uint8_t{0}), ansi.end());
    std::erase_if(ansi, [](std::uint8_t b) { return !IsTeamTextByte(b); });
    std::copy_n(ansi.begin(), std::min(ansi.size(), field.size() - 1), field.begin());
}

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
