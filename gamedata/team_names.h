// The team-name table: where the 173 teams' full and short names lie in the executable.
//
// The executable keeps the names as a run of NUL-terminated texts, each padded with zero bytes
// to a multiple of 8 bytes (editions 0 and 1) or 4 bytes (edition 2), team after team; a team
// holds three texts: its full name, one further text of the game, and its short name (at most
// three characters). Editions 0 and 1 store them in that order with the team ids ascending
// through the image; edition 2 stores short name, further text, full name, with the ids
// descending. The layout states seven rows per edition (teams 0, 1, 64, 65, 132, 133, 172);
// the rows between two of them are found by walking the texts from one to the other, and the
// walk must land exactly on the second. A table is only trusted when every row obeys the
// edition's rules: widths multiples of the padding from 8 to 48 (editions 0 and 1) or 8 to 40
// (edition 2), the short name after (before) the full name, rows ascending (descending), no two
// fields overlapping, every field inside the executable.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gamedata/game_layout.h"
#include "platform/bytes.h"

namespace vantrel {

struct TeamNameTable {
    std::array<TeamNameRow, kTeamCount> Rows{};
    // True when all 173 rows were proved from the executable: the names may be changed.
    bool Derived = false;
    // Why the names are read-only (empty when derived). When not derived only the telling
    // rows are filled; the other teams are shown as "Team N" and no name may change.
    std::string Problem;
};

// Derives the table of edition nVersion from the executable's bytes. Never fails: a table that
// cannot be proved comes back read-only with the telling rows that lie inside the image.
TeamNameTable DeriveTeamNameTable(ByteView executable, std::int32_t nVersion);

// Whether a byte may stand in a team's text: the run of names holds no control bytes, so a
// control byte (below 0x20, or 0x7F) ends the run for the derivation.
constexpr bool IsTeamTextByte(std::uint8_t b) { return b >= 0x20 && b != 0x7F; }

// Writes a team's name into its field so that the run stays one the derivation proves: the
// text's ANSI bytes up to its first NUL, control bytes left out, cut to leave the field's last
// byte as the terminator, the rest zero.
void WriteTeamText(std::span<std::uint8_t> field, std::string_view sText);

// The name shown for a team whose row is not known: "Team N".
std::string FallbackTeamName(std::int32_t nTeamID);

}  // namespace vantrel
