/*
 * Generates a synthetic game installation of edition 0, 1 or 2 from a seed: random but well-formed
 * names, players, squads and formations at the offsets GameLayout gives. BuildGameFiles fills the
 * buffers with noise, overwrites the tables, then copies the mirrored ones and packs the result;
 * WriteGameFolder puts it on disk. Edition 2 keeps its database in the executable, while editions
 * 0 and 1 keep it in entries of an over archive. One Random is passed from step to step, so an
 * added, removed or moved draw changes what the later steps get.
 */
#include "testkit/game_folder.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "gamedata/game_data.h"
#include "gamedata/player_data.h"
#include "gamedata/previews.h"
#include "platform/bytes.h"
#include "testkit/afs_builder.h"

namespace vantrel::testkit {

namespace {

// Wraps mt19937, whose sequence the standard fixes, and derives numbers by plain arithmetic
// instead of the library's distributions, so a seed gives the same draws with every standard
// library.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_engine(seed) {}
    // A number in lo .. hi (inclusive).
    std::int32_t In(std::int32_t lo, std::int32_t hi) {
        // `hi` must not be below `lo`: at hi = lo - 1 the divisor is 0. For 3 .. 5 the remainder
        // is 0, 1 or 2.
        return lo + static_cast<std::int32_t>(m_engine() % static_cast<std::uint32_t>(hi - lo + 1));
    }
    bool Chance(std::int32_t percent) { return In(0, 99) < percent; }
    void Fill(std::span<std::uint8_t> bytes) {
        for (auto& b : bytes) b = static_cast<std::uint8_t>(m_engine() >> 24);
    }
    // Upper-case syllables, a space now and then, exactly `length` characters.
    std::string Text(std::int32_t length) {
        static constexpr std::string_view kConsonants = "BCDFGHJKLMNPRSTVZ", kVowels = "AEIOU";
        std::string s;
        bool vowel = Chance(30);
        for (std::int32_t i = 0; i < length; ++i) {
            // A space cannot be among the first two or last two characters, and at least two
            // letters separate it from the space before. In a text of 5 characters it can stand
            // only at index 2.
            if (i > 1 && i + 2 < length && s.back() != ' ' && s[s.size() - 2] != ' ' && Chance(10)) {
                s += ' ';
                vowel = Chance(30);
                continue;
            }
            const std::string_view letters = vowel ? kVowels : kConsonants;
            s += letters[static_cast<std::size_t>(In(0, static_cast<std::int32_t>(letters.size()) - 1))];
            vowel = !vowel || Chance(10);
        }
        return s;
    }

private:
    std::mt19937 m_engine;
};

std::span<std::uint8_t> At(std::span<std::uint8_t> image, std::int64_t offset, std::int64_t size) {
    return image.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

// Writes the text and zero bytes up to `width`.
void PutPadded(std::span<std::uint8_t> image, std::int64_t at, const std::string& text, std::int64_t width) {
    // `text` must not be longer than `width`; a text of exactly `width` bytes leaves no zero
    // behind it.
    auto field = At(image, at, width);
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::copy(text.begin(), text.end(), field.begin());
}

// ---- team names ----

struct TeamPlan {
    std::int32_t FullWidth = 0;
    std::int32_t FurtherWidth = 0;
};

// Full-name and further-text widths for the teams strictly between two stated rows, so that
// their texts fill `budget` bytes (besides the short names) exactly.
void PlanWidths(std::vector<std::int32_t>& fullWidths, std::vector<std::int32_t>& furtherWidths, const std::vector<bool>& emptyFurther,
                std::int64_t budget, std::int32_t padding, std::int32_t maxFull, Random& random) {
    const std::int32_t maxFurther = 24;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < fullWidths.size(); ++i) {
        fullWidths[i] = padding * random.In(16 / padding, 32 / padding);
        furtherWidths[i] = emptyFurther[i] ? padding : padding * random.In(1, maxFurther / padding);
        sum += fullWidths[i] + furtherWidths[i];
    }
    // Random widths grow or shrink by one padding step until the sum fits. This ends only if the
    // budget is a multiple of `padding` and within what the limits allow: with padding 8, maxFull
    // 48 and no empty texts that is 16 to 72 bytes a team, so 3 teams can fill 48 to 216.
    while (sum != budget) {
        const auto i = static_cast<std::size_t>(random.In(0, static_cast<std::int32_t>(fullWidths.size()) - 1));
        const bool grow = sum < budget;
        auto& w = random.Chance(50) || emptyFurther[i] ? fullWidths[i] : furtherWidths[i];
        const std::int32_t lo = &w == &fullWidths[i] ? 8 : padding;
        const std::int32_t hi = &w == &fullWidths[i] ? maxFull : maxFurther;
        if (grow && w + padding <= hi) w += padding, sum += padding;
        if (!grow && w - padding >= lo) w -= padding, sum -= padding;
    }
}

// A text whose padded width is `width`: between width − padding and width − 1 characters.
std::string TextFor(std::int32_t width, std::int32_t padding, Random& random, bool empty = false) {
    if (empty) return {};
    // At least one zero follows the text, yet it is long enough to need the whole width: width 16
    // with padding 8 gives 8 to 15 characters.
    return random.Text(random.In(std::max(1, width - padding), width - 1));
}

void LayOutTeamNames(std::span<std::uint8_t> exe, std::int32_t nVersion, const GameFolderOptions& options, Random& random,
                     GameFiles& out) {
    const std::int32_t p = nVersion == 2 ? 4 : 8;
    const std::int32_t maxFull = nVersion == 2 ? 40 : 48;
    const bool shortFirst = nVersion == 2;
    const auto& telling = *TellingTeamRows(nVersion);
    auto& rows = out.NameRows;
    std::array<std::int32_t, kTeamCount> further{};
    // The stated rows are the fixed points between which the other teams are laid out. Their
    // further width is not stated, so it comes from the gap between full and short name.
    for (const TellingTeamRow& t : telling) {
        rows[static_cast<std::size_t>(t.TeamId)] = t.Row;
        further[static_cast<std::size_t>(t.TeamId)] =
            shortFirst ? t.Row.FullNameAt - (t.Row.ShortNameAt + kShortNameSize) : t.Row.ShortNameAt - (t.Row.FullNameAt + t.Row.FullNameWidth);
    }
    // Works on neighbouring pairs, so the stated rows must be in ascending order of team id, and a
    // team before the first or after the last of them would get no row.
    for (std::size_t k = 0; k + 1 < telling.size(); ++k) {
        const std::int32_t lo = telling[k].TeamId, hi = telling[k + 1].TeamId;
        if (hi - lo < 2) continue;
        // Teams in the image's order, and the bytes between the two stated teams' texts.
        std::vector<std::int32_t> order;
        for (std::int32_t t = lo + 1; t < hi; ++t) order.push_back(t);
        // Edition 2 stores the teams in descending order, each as short name, further text, full
        // name; the others ascend with full name, further text, short name. The gap therefore
        // begins behind the higher team in edition 2 and behind the lower team otherwise.
        if (shortFirst) std::reverse(order.begin(), order.end());
        const TeamNameRow& a = rows[static_cast<std::size_t>(lo)];
        const TeamNameRow& b = rows[static_cast<std::size_t>(hi)];
        const std::int64_t start = shortFirst ? b.FullNameAt + b.FullNameWidth : a.ShortNameAt + p;
        const std::int64_t end = shortFirst ? a.ShortNameAt : b.FullNameAt;
        const auto n = order.size();
        std::vector<std::int32_t> fullWidths(n), furtherWidths(n);
        std::vector<bool> empty(n);
        for (std::size_t i = 0; i < n; ++i) empty[i] = options.EmptyFurtherTexts.count(order[i]) > 0;
        // The short names take p bytes each and only the rest is shared out: a gap of 200 bytes
        // for 3 teams with p = 8 leaves a budget of 176.
        PlanWidths(fullWidths, furtherWidths, empty, end - start - static_cast<std::int64_t>(n) * p, p, maxFull, random);
        std::int64_t at = start;
        for (std::size_t i = 0; i < n; ++i) {
            TeamNameRow& r = rows[static_cast<std::size_t>(order[i])];
            r.FullNameWidth = fullWidths[i];
            if (shortFirst) {
                r.ShortNameAt = static_cast<std::int32_t>(at);
                r.FullNameAt = static_cast<std::int32_t>(at + p + furtherWidths[i]);
                at = r.FullNameAt + r.FullNameWidth;
            } else {
                r.FullNameAt = static_cast<std::int32_t>(at);
                r.ShortNameAt = static_cast<std::int32_t>(at + fullWidths[i] + furtherWidths[i]);
                at = r.ShortNameAt + p;
            }
            further[static_cast<std::size_t>(order[i])] = furtherWidths[i];
        }
    }
    // The texts themselves; one name carries a character beyond ASCII (É in Windows-1252).
    for (std::int32_t t = 0; t < kTeamCount; ++t) {
        const TeamNameRow& r = rows[static_cast<std::size_t>(t)];
        SyntheticTeam& team = out.Teams[static_cast<std::size_t>(t)];
        const std::int32_t g = further[static_cast<std::size_t>(t)];
        team.FullName = TextFor(r.FullNameWidth, p, random);
        if (t == 5) team.FullName[0] = '\xC9';
        // A listed team gets an empty text only if its field is one padding unit wide; a stated
        // row with a wider field gets a text all the same.
        team.Further = TextFor(g, p, random, g == p && options.EmptyFurtherTexts.count(t) > 0);
        team.ShortName = random.Text(random.Chance(80) ? 3 : 2);
        PutPadded(exe, r.FullNameAt, team.FullName, r.FullNameWidth);
        const std::int64_t furtherAt = shortFirst ? r.ShortNameAt + p : r.FullNameAt + r.FullNameWidth;
        PutPadded(exe, furtherAt, team.Further, g);
        PutPadded(exe, r.ShortNameAt, team.ShortName, p);
    }
}

// ---- players, squads and the rest of the database ----

void FillAttributes(std::span<std::uint8_t> record, const std::array<std::uint8_t, 256>& hairCodes, const GameLayout& l,
                    Random& random) {
    random.Fill(record);  // spare bits keep whatever they hold
    for (const AttributeField& f : kPlayerAttributeFields) {
        std::int32_t stored = 0;
        switch (f.Rule) {
        case AttributeRule::Raw: stored = random.In(0, (1 << f.Width) - 1); break;
        case AttributeRule::Flag: stored = random.Chance(30) ? 1 : 0; break;
        case AttributeRule::AtMost: stored = random.In(0, f.Limit); break;
        case AttributeRule::Ability: stored = random.In(45, 99); break;
        case AttributeRule::Plus: stored = random.In(0, (1 << f.Width) - 1); break;
        // The record holds the code from the list, not its index in the list.
        case AttributeRule::HairStyle: stored = hairCodes[static_cast<std::size_t>(random.In(0, l.HairStyleCount - 1))]; break;
        case AttributeRule::ShoesModel: stored = random.In(0, l.ShoesModelCount - 1); break;
        case AttributeRule::Code:
            // The first part of each code writes the whole code: every part within its range.
            if (f.Scale != 1) continue;
            // All parts share one bit field, so their scaled values are added and written once:
            // parts with scales 1 and 4 drawn as 2 and 3 would store 2 + 3 x 4 = 14. The
            // `continue` above goes on with the next field of the loop, so the other parts write
            // nothing.
            stored = 0;
            for (const AttributeField& part : kPlayerAttributeFields)
                if (part.Rule == AttributeRule::Code && part.Bit == f.Bit) stored += random.In(0, part.Limit) * part.Scale;
            break;
        }
        WriteRecordBits(record, f.Bit, f.Width, static_cast<std::uint32_t>(stored));
    }
    // Plausible bodies: 17 .. 36 years, 165 .. 198 cm, 58 .. 95 kg.
    WriteRecordBits(record, FieldOf(PlayerAttribute::kAge).Bit, 5, static_cast<std::uint32_t>(random.In(2, 21)));
    // Height is stored less 148 cm, so 17 stands for 165 and 50 for 198, just as age is stored
    // less 15.
    WriteRecordBits(record, FieldOf(PlayerAttribute::kHeight).Bit, 6, static_cast<std::uint32_t>(random.In(17, 50)));
    WriteRecordBits(record, FieldOf(PlayerAttribute::kWeight).Bit, 7, static_cast<std::uint32_t>(random.In(58, 95)));
    // A ready-made face of the player's own skin group, or (now and then) a montage face.
    const std::uint32_t skin = ReadRecordBits(record, FieldOf(PlayerAttribute::kSkinColor).Bit, 2);
    // Has to follow the loop, which sets the skin colour read here. Face 0 is the montage, and the
    // draw of a ready-made face needs a count of at least 2.
    const std::int32_t faces = l.FaceCountBySkin[static_cast<std::size_t>(SkinGroup(static_cast<int>(skin)))];
    WriteRecordBits(record, FieldOf(PlayerAttribute::kFaceType).Bit, 8,
                    static_cast<std::uint32_t>(random.Chance(30) ? 0 : random.In(1, faces - 1)));
}

void FillDatabase(std::span<std::uint8_t> db, std::int32_t nVersion, const std::array<std::uint8_t, 256>& hairCodes, Random& random) {
    const GameLayout& l = *LayoutForVersion(nVersion);
    for (std::int32_t n = 0; n < l.PlayerCount; ++n) {
        const std::string surname = random.Text(random.In(4, 12));
        std::string full = std::string(1, static_cast<char>('A' + random.In(0, 25))) + ". " + surname;
        if (n % 97 == 3) full += " \xE9";  // é: a name beyond ASCII
        if (n == 10) full = std::string(FullNameSize, 'W');  // a name that fills its field
        // Cut to the field first, as PutPadded takes no longer text. The name of player 10 fills
        // the field without a closing zero.
        PutPadded(db, l.FullNamesAt + std::int64_t{n} * FullNameSize, full.substr(0, FullNameSize), FullNameSize);
        PutPadded(db, l.BackNamesAt + std::int64_t{n} * BackNameSize, surname.substr(0, BackNameSize), BackNameSize);
        if (l.CallNameEntriesAt != kNoTable) {
            auto entry = At(db, l.CallNameEntriesAt + std::int64_t{n} * kCallNameEntrySize, kCallNameEntrySize);
            // One draw decides for both values, so they are either both -1 or both set.
            const bool none = random.Chance(10);
            WriteInt16LE(entry, 0, static_cast<std::int16_t>(none ? -1 : random.In(0, kSyntheticCallVoiceCount - 1)));
            WriteInt16LE(entry, 2, static_cast<std::int16_t>(none ? -1 : random.In(0, 3000)));
        }
        FillAttributes(At(db, l.AttributesAt + std::int64_t{n} * kAttributeRecordSize, kAttributeRecordSize), hairCodes, l, random);
    }
    // Squads of distinct players; clubs leave a few slots empty and one holds a random player.
    auto fillSquads = [&](std::int32_t squadsAt, std::int32_t shirtsAt, std::int32_t teams, std::int32_t size, bool club) {
        for (std::int32_t t = 0; t < teams; ++t) {
            std::vector<std::int32_t> ids;
            // Repeated ids are drawn again, so the loop needs at least `size` players to finish.
            while (static_cast<std::int32_t>(ids.size()) < size) {
                const std::int32_t id = random.In(1, l.PlayerCount);
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            }
            if (club) {
                // The empty slots are the last 0 to 6 of the squad. The random player goes in
                // afterwards, so it stays even where slot 20 was emptied.
                for (std::int32_t s = size - random.In(0, 6); s < size; ++s) ids[static_cast<std::size_t>(s)] = kEmptyPlayerId;
                if (t == 3) ids[20] = kRandomPlayerId;
            }
            std::vector<std::uint8_t> shirts(static_cast<std::size_t>(size));
            for (std::int32_t s = 0; s < size; ++s) shirts[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s);
            // Slot 0 keeps number 0 and the others get each remaining number once. The shuffle has
            // its own engine, seeded by a single draw, so however many numbers the library's
            // shuffle takes, the draws of `random` stay in step.
            std::shuffle(shirts.begin() + 1, shirts.end(), std::mt19937(static_cast<std::uint32_t>(random.In(0, 1 << 30))));
            for (std::int32_t s = 0; s < size; ++s) {
                WriteInt16LE(db, squadsAt + (std::int64_t{t} * size + s) * 2, static_cast<std::int16_t>(ids[static_cast<std::size_t>(s)]));
                db[static_cast<std::size_t>(shirtsAt + std::int64_t{t} * size + s)] = shirts[static_cast<std::size_t>(s)];
            }
        }
    };
    fillSquads(l.NationalSquadsAt, l.NationalShirtNumbersAt, NationalTeamCount, NationalSquadSize, false);
    fillSquads(l.ClubSquadsAt, l.ClubShirtNumbersAt, ClubCount, ClubSquadSize, true);
}

// Ten roles of the four lines (defenders, midfielders, forwards) and places on the pitch.
FormationRecord RandomFormation(Random& random) {
    FormationRecord f{};
    // With ten slots this leaves 2 to 6 midfielders. The record holds all roles first, then all x
    // values, then all y values.
    const std::int32_t defenders = random.In(3, 5), forwards = random.In(1, 3);
    for (std::int32_t i = 0; i < kFormationSlotCount; ++i) {
        const std::int32_t role = i < defenders ? random.In(1, 9) : i < kFormationSlotCount - forwards ? random.In(10, 26) : random.In(27, 33);
        f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(role);
        f[static_cast<std::size_t>(kFormationSlotCount + i)] = static_cast<std::uint8_t>(random.In(kPlacementXMin, kPlacementXMax));
        f[static_cast<std::size_t>(2 * kFormationSlotCount + i)] = static_cast<std::uint8_t>(random.In(kPlacementYMin, kPlacementYMax));
    }
    return f;
}

void FillExecutableTables(std::span<std::uint8_t> exe, const GameLayout& l, Random& random) {
    // A kicker is stored as a slot in the squad, not as a player id, so the limit depends on the
    // team's squad size.
    for (std::int32_t t = 0; t < kSquadTeamCount; ++t)
        for (std::int32_t r = 0; r < kKickerRoleCount; ++r)
            exe[static_cast<std::size_t>(l.KickersAt + t * kKickerRoleCount + r)] =
                static_cast<std::uint8_t>(random.In(0, (t < NationalTeamCount ? NationalSquadSize : ClubSquadSize) - 1));
    for (std::int32_t t = 0; t < kFormationTeamCount; ++t) {
        // The extra team's record lies apart from the table that the other teams index by number.
        const std::int64_t at = t == kExtraFormationTeam ? l.ExtraFormationAt : l.FormationsAt + std::int64_t{t} * kFormationRecordSize;
        const FormationRecord f = RandomFormation(random);
        std::copy(f.begin(), f.end(), exe.begin() + at);
    }
}

// The formation templates into the file (or entry) that carries them.
void FillTemplates(std::span<std::uint8_t> file, const GameLayout& l, Random& random) {
    for (std::int32_t i = 0; i < kFormationTemplateCount; ++i) {
        const FormationRecord f = RandomFormation(random);
        // A template is split over two tables: 11 bytes of roles, the first of them any value, and
        // 20 bytes of placements. Template 2 therefore lies at 22 in the first table and at 40 in
        // the second.
        auto roles = At(file, l.TemplateRolesAt + i * (kFormationSlotCount + 1), kFormationSlotCount + 1);
        roles[0] = static_cast<std::uint8_t>(random.In(0, 255));
        std::copy_n(f.begin(), kFormationSlotCount, roles.begin() + 1);
        std::copy_n(f.begin() + kFormationSlotCount, 2 * kFormationSlotCount,
                    file.begin() + l.TemplatePlacementsAt + i * 2 * kFormationSlotCount);
    }
}

// Copies every table the save mirrors from its primary to its copies (editions 0 and 1: into
// the role entries; edition 2: inside the executable).
void MirrorTables(std::int32_t nVersion, std::span<std::uint8_t> db, std::array<Bytes*, kOverEntryCount> entries) {
    for (const MirroredTable& t : MirroredTables(nVersion))
        for (const TableCopy& c : t.Targets) {
            // A negative entry means a copy within the same buffer as the primary. Edition 2
            // passes no entries, so its targets must all be of this kind.
            std::span<std::uint8_t> target = c.Entry < 0 ? db : std::span<std::uint8_t>(*entries[static_cast<std::size_t>(c.Entry)]);
            std::copy_n(db.begin() + t.PrimaryAt, t.Size, target.begin() + c.At);
        }
}

}  // namespace

GameFiles BuildGameFiles(std::int32_t nVersion, const GameFolderOptions& options) {
    const GameLayout& l = *LayoutForVersion(nVersion);
    // Gives each pair of seed and edition its own stream: seed 1 leads to 3, 4 and 5, seed 2 to 6,
    // 7 and 8.
    Random random(options.Seed * 3 + static_cast<std::uint32_t>(nVersion));
    GameFiles out;
    out.Version = nVersion;
    out.ExecutableName = kExecutableNames[static_cast<std::size_t>(nVersion)];
    out.Executable.resize(static_cast<std::size_t>(kSyntheticExecutableSizes[static_cast<std::size_t>(nVersion)]));
    // Bytes that no table covers keep this noise, so it has to come before every table is written.
    random.Fill(out.Executable);
    std::span<std::uint8_t> exe(out.Executable);

    // The hair-style list; its last code repeats an earlier one, as lists of the game can.
    std::array<std::uint8_t, 256> hairCodes{};
    std::array<std::uint8_t, 256> allCodes{};
    for (std::size_t c = 0; c < allCodes.size(); ++c) allCodes[c] = static_cast<std::uint8_t>(c);
    // Seeded apart from `random`, so all editions of one seed take their lists from the same order
    // of codes.
    std::shuffle(allCodes.begin(), allCodes.end(), std::mt19937(options.Seed));
    std::copy_n(allCodes.begin(), l.HairStyleCount, hairCodes.begin());
    hairCodes[static_cast<std::size_t>(l.HairStyleCount - 1)] = hairCodes[3];

    LayOutTeamNames(exe, nVersion, options, random, out);
    FillExecutableTables(exe, l, random);

    if (nVersion == 2) {
        FillDatabase(exe, nVersion, hairCodes, random);
        FillTemplates(exe, l, random);
        std::copy_n(hairCodes.begin(), l.HairStyleCount, exe.begin() + l.HairStyleTableAt);
        // Runs after every table is filled: a later change to a primary would not reach its
        // copies.
        MirrorTables(nVersion, exe, {});
    } else {
        const RequiredSizes need = RequiredImageSizes(nVersion);
        const std::int32_t count = *std::max_element(l.OverEntry.begin(), l.OverEntry.end()) + 1;
        std::vector<Bytes> entries(static_cast<std::size_t>(count));
        std::array<Bytes*, kOverEntryCount> roles{};
        for (std::int32_t e = 0; e < count; ++e) {
            const auto role = std::find(l.OverEntry.begin(), l.OverEntry.end(), e);
            const std::int64_t size = role != l.OverEntry.end() ? need.OverEntry[static_cast<std::size_t>(role - l.OverEntry.begin())] + random.In(16, 3000)
                                                                : random.In(100, 5000);
            entries[static_cast<std::size_t>(e)].resize(static_cast<std::size_t>(size));
            random.Fill(entries[static_cast<std::size_t>(e)]);
            // Points into `entries`, which must not be resized from here on. An entry serves only
            // the first role that names it, so the roles have to be in different entries.
            if (role != l.OverEntry.end()) roles[static_cast<std::size_t>(role - l.OverEntry.begin())] = &entries[static_cast<std::size_t>(e)];
        }
        std::span<std::uint8_t> db(*roles[0]);
        FillDatabase(db, nVersion, hairCodes, random);
        FillTemplates(*roles[2], l, random);
        std::copy_n(hairCodes.begin(), l.HairStyleCount, roles[5]->begin() + l.HairStyleTableAt);
        MirrorTables(nVersion, db, roles);
        AfsBuilder over;
        for (std::int32_t e = 0; e < count; ++e) over.Add("over_" + std::to_string(e) + ".bin", entries[static_cast<std::size_t>(e)]);
        out.OverArchiveName = kOverArchiveNames[static_cast<std::size_t>(nVersion)];
        out.OverArchive = over.Build();
    }

    if (options.WithDataArchive) {
        out.DataArchiveName = nVersion == 0 ? "FILEDATA.AFS" : nVersion == 1 ? "DATA_E.AFS" : "dat/DATA.AFS";
        out.DataArchive = BuildDataArchive(nVersion, BuildGameMedia(nVersion));
    }
    return out;
}

GameFolderOptions NoDataArchive(std::set<std::int32_t> emptyFurtherTexts) {
    GameFolderOptions o;
    o.WithDataArchive = false;
    o.EmptyFurtherTexts = std::move(emptyFurtherTexts);
    return o;
}

bool WriteGameFolder(const std::string& folder, const GameFiles& files) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    bool ok = WriteFile(folder + "/" + files.ExecutableName, files.Executable);
    // `ok` stands last so that this file is written even after an earlier failure, which the
    // result still reports.
    if (!files.OverArchiveName.empty()) ok = WriteFile(folder + "/" + files.OverArchiveName, files.OverArchive) && ok;
    if (!files.DataArchiveName.empty()) {
        const std::filesystem::path data = std::filesystem::path(folder) / files.DataArchiveName;
        std::filesystem::create_directories(data.parent_path(), ec);
        ok = !ec && WriteFile(data.string(), files.DataArchive) && ok;
    }
    return ok;
}

// The files are built in memory before the folder is written, and m_files keeps them afterwards
// for comparison with the disk.
SyntheticGameFolder::SyntheticGameFolder(std::int32_t nVersion, const GameFolderOptions& options)
    : m_files(BuildGameFiles(nVersion, options)) {
    WriteGameFolder(m_dir.Path(), m_files);
}

}  // namespace vantrel::testkit
