/*
 * Scans the squad slots into one list of places per player id, words such a list as text, and
 * searches players by name. The search steps the shared player record through the ids and then
 * puts it back. Only afterwards does it run the squad scan, taking each match's places from the
 * result by id.
 */
#include "gamedata/player_search.h"

#include <algorithm>

#include "gamedata/game_data.h"
#include "gamedata/text_fold.h"

namespace vantrel {

std::vector<std::vector<SquadPlace>> PlayerSquadPlaces(clsWE7GameData& data) {
    // One list more than there are players, so that an id is its own index: 5 players give lists 0
    // to 5.
    std::vector<std::vector<SquadPlace>> places(static_cast<std::size_t>(std::max(data.Layout().PlayerCount, 0)) + 1);
    clsWE7TeamData& team = data.TeamData();
    for (std::int32_t t = 0; t < kSquadTeamCount; ++t) {
        for (std::int32_t s = 0; s < clsWE7TeamData::SquadSize(t); ++s) {
            const std::int16_t id = team.GetTeamPlayerID(t, s);
            // Keeps the index within the lists whatever id a slot holds.
            if (id >= 1 && static_cast<std::size_t>(id) < places.size())
                places[static_cast<std::size_t>(id)].push_back({t, s, team.GetTeamShirtNumber(t, s) + 1});
        }
    }
    return places;
}

std::string DescribeSquadPlaces(const std::vector<SquadPlace>& places, const std::vector<std::string>& teamNames) {
    std::string text;
    for (const SquadPlace& p : places) {
        if (!text.empty()) text += "; ";
        const auto t = static_cast<std::size_t>(p.Team);
        // A team id without a name in the list still gets its slot and shirt, after an empty name.
        text += (t < teamNames.size() ? teamNames[t] : std::string()) + " (slot " + std::to_string(p.Slot) + ", No. " +
                std::to_string(p.Shirt) + ")";
    }
    return text;
}

std::vector<std::string> SquadTeamNames(clsWE7GameData& data) {
    std::vector<std::string> names;
    for (std::int32_t t = 0; t < kSquadTeamCount; ++t) names.push_back(data.TeamData().GetTeamFullName(t));
    return names;
}

std::vector<PlayerMatch> FindPlayers(clsWE7GameData& data, std::string_view sText) {
    const std::size_t first = sText.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // "  emile " has its first letter at 2 and its last at 6, so 5 characters remain.
    sText = sText.substr(first, sText.find_last_not_of(' ') - first + 1);
    const std::string wanted = FoldForSearch(sText);
    clsWE7PlayerData& player = data.PlayerData();
    const std::int16_t held = player.ID();
    std::vector<PlayerMatch> found;
    for (std::int32_t id = 1; id <= data.Layout().PlayerCount; ++id) {
        player.Init(static_cast<std::int16_t>(id));
        PlayerMatch m{static_cast<std::int16_t>(id), player.GetFullName(), player.GetBackName(), {}};
        if (FoldForSearch(m.FullName).find(wanted) != std::string::npos || FoldForSearch(m.BackName).find(wanted) != std::string::npos)
            found.push_back(std::move(m));
    }
    player.Init(held);
    // The scan covers all squads, so it runs once for all matches and is skipped when there are
    // none.
    if (!found.empty()) {
        const auto places = PlayerSquadPlaces(data);
        for (PlayerMatch& m : found) m.Places = places[static_cast<std::size_t>(m.Id)];
    }
    return found;
}

}  // namespace vantrel
