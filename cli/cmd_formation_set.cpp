// afsvantrel formation-set FOLDER TEAM [template=N] [role.I=R] [x.I=X] [y.I=Y]...: the
// template first (0 the team's own, 1 .. 21 the game's), then the other changes through the
// formation record's setters (places are kept within 2 .. 46 and 1 .. 99), then saves.
#include <functional>
#include <iostream>

#include "cli/game_folder.h"

namespace vantrel::cli {
namespace {

// Checks all the assignments before the game folder is loaded, so a bad key, number or slot ends
// the run with nothing changed. Each accepted role or place becomes a queued closure, and the
// template number is held apart. Once the data is loaded, the queue is replayed on the team's
// formation record after Init and any template, and one save ends the run.
constexpr const char* kUsage = "formation-set FOLDER TEAM [template=N] [role.I=R] [x.I=X] [y.I=Y]...";

int Run(const Args& args) {
    if (args.size() < 3) return UsageError(kUsage);
    std::int32_t t = 0;
    if (!ParseFormationTeam(args[1], t)) return 1;
    // -1 means no template was given, since 0 is itself a valid choice; if the key is repeated,
    // the last one wins.
    long long templateIndex = -1;
    std::vector<std::function<void(clsWE7TeamFormation&)>> changes;
    const int bad = ForEachAssignment(args, 2, "KEY", [&](const std::string& key, const std::string& value, const std::string& arg) {
        long long index = 0, n = 0;
        if (!ParseNumber(value, n)) return BadArgument("Not a number: " + arg);
        if (key == "template") {
            if (n < 0 || n > kFormationTemplateCount) return BadArgument("Templates are 0 .. 21: " + arg);
            templateIndex = n;
            return 0;
        }
        const bool role = IndexedKey(key, "role", index), x = !role && IndexedKey(key, "x", index),
                   y = !role && !x && IndexedKey(key, "y", index);
        if (!role && !x && !y) return BadArgument("Unknown key " + key + "; nothing written.");
        if (index >= kFormationSlotCount) return BadArgument("Formation slots are 0 .. 9: " + arg);
        if (role && (n < 0 || n >= static_cast<long long>(kFormationRoleNames.size())))
            return BadArgument("Role codes are 0 .. 33: " + arg);
        const auto s = static_cast<std::int32_t>(index);
        // Clamped before narrowing, because a bare cast would wrap 4294967300 to 4, a believable
        // place; here it becomes 1000. Roles have already passed their range check, so this leaves
        // them unchanged.
        const auto v = static_cast<std::int32_t>(std::clamp<long long>(n, -1000, 1000));
        if (role) changes.push_back([s, v](clsWE7TeamFormation& f) { f.SetPlayerTeamRole(s, v); });
        if (x) changes.push_back([s, v](clsWE7TeamFormation& f) { std::int32_t p = v; f.SetPlayerPlacementX(s, p); });
        if (y) changes.push_back([s, v](clsWE7TeamFormation& f) { std::int32_t p = v; f.SetPlayerPlacementY(s, p); });
        return 0;
    });
    if (bad != 0) return bad;
    clsWE7GameData data;
    if (!LoadGame(args[0], data)) return 1;
    clsWE7TeamFormation& formation = data.TeamFormation();
    formation.Init(t);
    if (templateIndex >= 0) formation.LoadFormationTemplate(static_cast<std::int32_t>(templateIndex));
    // Runs in argument order, so a later assignment to the same slot and field overrides an
    // earlier one.
    for (const auto& change : changes) change(formation);
    return SaveGame(data) ? 0 : 1;
}

const Register reg("formation-set", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
