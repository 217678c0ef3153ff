// The editor's captions for the values of every player field its pages show as a drop-down
// list: item v of a list is the caption of value v ("Right", "Left" for the dominant foot).
// One table serves the editor's pages and the players CSV, so that a sheet written by name says
// exactly what the pages show. Most lists are fixed; the nationalities are the team names of
// the loaded game, and the hair styles and boots models are numbered to the edition's counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/player_data.h"

namespace vantrel {

class clsWE7GameData;

// The 11 position names in code order ("Goal Keeper" … "Wing"): the items of the position
// lists and the captions of the position check boxes.
const std::vector<std::string>& PositionNames();

// Whether the pages show the field as a list.
bool HasPlayerCaptions(PlayerAttribute a);
// The items of the field's list that do not depend on the data set; empty for the fields
// without a list and for Nationality, HairStyle and ShoesModel.
const std::vector<std::string>& FixedPlayerCaptions(PlayerAttribute a);

// Every list of the loaded game at once, for reading and writing values by caption. A caption is
// matched without case. Built once per export or import: the nationalities are the team names
// as the game holds them when it is built.
class PlayerCaptionTable {
public:
    explicit PlayerCaptionTable(clsWE7GameData& data);

    const std::vector<std::string>& Items(PlayerAttribute a) const;
    // The caption a sheet shows for the value: the list's item when reading it back gives the
    // value again (it is no number, and no other item of its list is the same text but for
    // case), else empty, and the sheet keeps the number.
    const std::string& Label(PlayerAttribute a, std::int32_t nValue) const;

    enum class Match { None, One, Several };
    // The value whose caption the text is, without case. Several: `nValue` and `nOther` are the
    // first two items that match.
    Match Find(PlayerAttribute a, std::string_view sText, std::int32_t& nValue, std::int32_t& nOther) const;

private:
    std::vector<std::vector<std::string>> m_items;   // by attribute
    std::vector<std::vector<std::string>> m_labels;  // the same, empty where no label is written
    std::vector<std::vector<std::string>> m_folded;  // the items in lower case
};

}  // namespace vantrel
