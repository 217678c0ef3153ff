// Where the players play and finding them by name: the squad places that hold each player, as
// the players CSV shows them beside his fields, and the search over full and back names that
// the command line's "find" and the editor's search box share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class clsWE7GameData;

// One squad slot holding a player: the team, the slot (0-based) and the shirt number as the
// editor shows it (the stored byte + 1).
struct SquadPlace {
    std::int32_t Team = 0;
    std::int32_t Slot = 0;
    std::int32_t Shirt = 0;
};

// For every player id 0 .. PlayerCount the squad places of teams 0 .. 132 that hold him, in
// team and slot order (index 0, the empty slot, is left empty).
std::vector<std::vector<SquadPlace>> PlayerSquadPlaces(clsWE7GameData& data);

// The places as one text, "JAPAN (slot 4, No. 10); YOKOHAMA (slot 0, No. 7)", with the team
// names of `teamNames` (by team id); empty for no place.
std::string DescribeSquadPlaces(const std::vector<SquadPlace>& places, const std::vector<std::string>& teamNames);
// The full names of teams 0 .. 132, for DescribeSquadPlaces.
std::vector<std::string> SquadTeamNames(clsWE7GameData& data);

struct PlayerMatch {
    std::int16_t Id = 0;
    std::string FullName;
    std::string BackName;
    std::vector<SquadPlace> Places;
};

// Every player 1 .. PlayerCount whose full or back name holds the text, compared without case
// and accents ("emile" finds "ÉMILE"); spaces around the text do not count, and a text of
// nothing but spaces finds nobody. In id order. The player held before is current again
// afterwards.
std::vector<PlayerMatch> FindPlayers(clsWE7GameData& data, std::string_view sText);

}  // namespace vantrel
