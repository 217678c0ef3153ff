// afsvantrel team-set FOLDER TEAM [name=TEXT] [short=TEXT] [slot.S=PLAYER] [shirt.S=NUMBER]
// [kicker.R=SLOT]...: changes through the team record and saves. Shirt numbers are given as
// the editor shows them (1 .. 256). Every argument is checked first: one that cannot be
// applied exits 2 (a name the field cannot hold as given too: characters the code page
// lacks, control characters, more bytes than the field keeps before its terminator), names of
// a game whose team names are read-only exit 1, nothing written.
#include <functional>
#include <iostream>

#include "cli/game_folder.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "team-set FOLDER TEAM [name=TEXT] [short=TEXT] [slot.S=PLAYER] [shirt.S=NUMBER] [kicker.R=SLOT]...";

int Run(const Args& args) {
    if (args.size() < 3) return UsageError(kUsage);
    std::int32_t t = 0;
    if (!ParseTeam(args[1], t)) return 1;
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    clsWE7TeamData& team = data.TeamData();
    const std::int32_t slots = clsWE7TeamData::SquadSize(t);
    const std::int32_t players = data.Layout().PlayerCount;

    std::vector<std::function<void()>> changes;
    const int bad = ForEachAssignment(args, 2, "KEY", [&](const std::string& key, const std::string& value, const std::string& arg) {
        long long index = 0, n = 0;
        const bool isName = key == "name" || key == "short";
        if (isName && !team.NamesEditable()) return Failed("Team names cannot be changed in this game; nothing written.");
        if (isName) {
            // A name the field cannot hold as given is refused, never cut or changed.
            if (const std::string why = team.TeamNameProblem(t, key == "short", key, value); !why.empty())
                return BadArgument(why + "; nothing written.");
        }
        if (key == "name") {
            changes.push_back([&team, t, value] { team.SetTeamFullName(t, value); });
        } else if (key == "short") {
            changes.push_back([&team, t, value] { team.SetTeamShortName(t, value); });
        } else if (IndexedKey(key, "slot", index) || IndexedKey(key, "shirt", index)) {
            const bool slot = key.rfind("slot", 0) == 0;
            if (index >= slots) return BadArgument("Team " + args[1] + " has " + std::to_string(slots) + " squad slots: " + arg);
            if (!ParseNumber(value, n)) return BadArgument("Not a number: " + arg);
            if (slot && !(n == kEmptyPlayerId || n == kRandomPlayerId || (n >= 1 && n <= players)))
                return BadArgument("Not a player id (0, 1 .. " + std::to_string(players) + " or 32752): " + arg);
            if (!slot && (n < 1 || n > 256)) return BadArgument("Shirt numbers are 1 .. 256: " + arg);
            const auto s = static_cast<std::int32_t>(index);
            if (slot)
                changes.push_back([&team, t, s, n] { team.SetTeamPlayerID(t, s, static_cast<std::int16_t>(n)); });
            else
                changes.push_back([&team, t, s, n] { team.SetTeamShirtNumber(t, s, static_cast<std::uint8_t>(n - 1)); });
        } else if (IndexedKey(key, "kicker", index)) {
            if (t >= kSquadTeamCount) return BadArgument("Team " + args[1] + " has no kickers: " + arg);
            if (index >= kKickerRoleCount) return BadArgument("Kicker roles are 0 .. 5: " + arg);
            if (!ParseNumber(value, n) || n < 0 || n >= slots) return BadArgument("Not a squad slot 0 .. " + std::to_string(slots - 1) + ": " + arg);
            const auto r = static_cast<std::int32_t>(index);
            changes.push_back([&team, t, r, n] { team.SetTeamKickers(t, r, static_cast<std::int32_t>(n)); });
        } else {
            return BadArgument("Unknown key " + key + "; nothing written.");
        }
        return 0;
    });
    if (bad != 0) return bad;
    for (const auto& change : changes) change();
    return SaveGame(data) ? 0 : 1;
}

// Its constructor adds the command to the registry during static initialisation, before main looks
// names up.
const Register reg("team-set", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
