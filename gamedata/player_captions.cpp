/*
 * Turns the values of player fields into the texts shown for them and back; a text's index in its
 * list is the value. The fixed lists are built on first use and shared from then on. A
 * PlayerCaptionTable copies them, adds the three lists that depend on the loaded game, and keeps a
 * case-folded copy that Find searches. Its constructor calls Find to decide which texts may serve
 * as labels, so the folded list of an attribute has to be complete before its labels are made.
 */
#include "gamedata/player_captions.h"

#include <charconv>
#include <map>

#include "gamedata/game_data.h"
#include "gamedata/text_fold.h"

namespace vantrel {

namespace {

using Texts = std::vector<std::string>;

// Both ends are included, so with `from` 1 the value 0 reads "1". A `to` below `from`, as with a
// count of 0, gives an empty list.
Texts Range(int from, int to) {
    Texts items;
    for (int v = from; v <= to; ++v) items.push_back(std::to_string(v));
    return items;
}
Texts Letters(char from, char to) {
    Texts items;
    for (char c = from; c <= to; ++c) items.emplace_back(1, c);
    return items;
}
// The lists are joined in value order: with the 11 position names first, "None" is value 11.
Texts Join(Texts first, const Texts& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

const std::map<PlayerAttribute, Texts>& FixedLists() {
    using A = PlayerAttribute;
    // The order of the texts is the data: moving one changes the value it stands for. Injury runs
    // from "C" at 0 to "A" at 2, and the last facial hair colour, "As Hair Color", is value 62.
    static const std::map<PlayerAttribute, Texts> lists = [] {
        // Value 0 is "+3", value 3 is "0" and value 6 is "-3".
        const Texts scale{"+3", "+2", "+1", "0", "-1", "-2", "-3"};
        const Texts eight = Range(1, 8), no{"No"}, yesNo{"No", "Yes"};
        std::map<PlayerAttribute, Texts> m{
            // Player Info
            {A::kPosition1, PositionNames()},
            {A::kPosition2, Join(PositionNames(), {"None"})},
            {A::kPosition3, Join(PositionNames(), {"None"})},
            {A::kDominantFoot, {"Right", "Left"}},
            // Appearance
            {A::kSkinColor, Range(1, 4)},
            {A::kHeadVSize, eight},
            {A::kHeadHSize, eight},
            {A::kHairColor, Range(1, 62)},
            {A::kEyeColor1, Range(1, 4)},
            {A::kEyeColor2,
             {"Black 1", "Black 2", "Dark Green 1", "Dark Green 2", "Brown 1", "Brown 2", "Light Blue 1", "Light Blue 2", "Blue 1",
              "Blue 2", "Clean 1", "Clean 2"}},
            {A::kBandanaColor, eight},
            {A::kFacialHair, Join(no, Range(1, 80))},
            {A::kFacialHairColor, Join(Range(1, 62), {"As Hair Color"})},
            {A::kSunglass, {"No", "1", "2"}},
            {A::kSunglassColor, eight},
            {A::kFaceMask, {"No", "1", "2"}},
            {A::kFaceMaskColor, eight},
            {A::kCap, yesNo},
            {A::kCapColor, eight},
            {A::kWristband, {"No", "Left", "Right", "Both"}},
            {A::kAnkleTape, yesNo},
            {A::kSleeves, {"Seasonal", "Always Short", "Always Long"}},
            {A::kBodyType, Range(1, 5)},
            {A::kShoesBaseColor, eight},
            {A::kShoesLineColor1, eight},
            {A::kShoesLineColor2, eight},
            {A::kShoesShootColor, eight},
            {A::kShoesSpikeColor, eight},
            // Montage Face
            {A::kEyeBrowType, Letters('A', 'J')},
            {A::kEyeBrowAngle, {"+1", "+2", "+3"}},
            {A::kEyeBrowHeight, scale},
            {A::kEyesPosition, scale},
            {A::kEyeAngle, scale},
            {A::kEyeSize, scale},
            {A::kCheekType, Letters('A', 'D')},
            {A::kNoseType, Letters('A', 'E')},
            {A::kNoseLength, scale},
            {A::kNoseSize, scale},
            {A::kChinType, Letters('A', 'B')},
            {A::kMouthType, Letters('A', 'B')},
            {A::kLipsSize, {"-1", "0", "+1", "+2", "+3"}},
            {A::kMouthSize, scale},
            {A::kMouthPosition, scale},
            {A::kChinLength, scale},
            {A::kChinSize, scale},
            // Special Skills
            {A::kInjury, {"C", "B", "A"}},
            {A::kFreeKickStyle, Letters('A', 'F')},
        };
        return m;
    }();
    return lists;
}

// The lists that follow the loaded data set.
bool FollowsData(PlayerAttribute a) {
    return a == PlayerAttribute::kNationality || a == PlayerAttribute::kHairStyle || a == PlayerAttribute::kShoesModel;
}

// Whether a cell reads as a number: then it is one, whatever a list calls that text.
bool IsNumberText(std::string_view text) {
    // std::from_chars takes no plus sign, so one sign is cut off here: "+2" counts as a number, a
    // lone "-" does not.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The parse has to reach the end of the text: "Black 1" is no number, nor is one too long for
    // 64 bits.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Label returns a reference, so a value outside the list needs a string that outlives the call.
const std::string kNone;

}  // namespace

const std::vector<std::string>& PositionNames() {
    static const Texts names{"Goal Keeper", "Libero",       "Sweeper",   "Central Backward", "Side Backward", "Defense Half",
                             "Central Half", "Side Half", "Offense Half", "Central Forward", "Wing"};
    return names;
}

bool HasPlayerCaptions(PlayerAttribute a) { return FollowsData(a) || FixedLists().count(a) != 0; }

const std::vector<std::string>& FixedPlayerCaptions(PlayerAttribute a) {
    static const Texts empty;
    const auto it = FixedLists().find(a);
    return it == FixedLists().end() ? empty : it->second;
}

PlayerCaptionTable::PlayerCaptionTable(clsWE7GameData& data) {
    const std::size_t n = kPlayerAttributeFields.size();
    m_items.resize(n);
    m_labels.resize(n);
    m_folded.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto a = static_cast<PlayerAttribute>(k);
        Texts& items = m_items[k];
        if (a == PlayerAttribute::kNationality) {
            for (std::int32_t t = 0; t < kTeamCount; ++t) items.push_back(data.TeamData().GetTeamFullName(t));
        } else if (a == PlayerAttribute::kHairStyle) {
            items = Range(1, data.Layout().HairStyleCount);
        } else if (a == PlayerAttribute::kShoesModel) {
            items = Range(1, data.Layout().ShoesModelCount);
        } else {
            items = FixedPlayerCaptions(a);
        }
        // All items have to be folded before the loop below, or Find would miss a later duplicate
        // and report a single match.
        for (const std::string& item : items) m_folded[k].push_back(FoldNameCase(item));
        // A label is written only where the import reads it back as the same value.
        Texts& labels = m_labels[k];
        labels.resize(items.size());
        for (std::size_t v = 0; v < items.size(); ++v) {
            std::int32_t value = 0, other = 0;
            // For sunglasses only "No" gets a label, since "1" and "2" read as numbers; two teams
            // whose names differ only in case both go without, as Find gives Several.
            if (!items[v].empty() && !IsNumberText(items[v]) && Find(a, items[v], value, other) == Match::One) labels[v] = items[v];
        }
    }
}

const std::vector<std::string>& PlayerCaptionTable::Items(PlayerAttribute a) const { return m_items[static_cast<std::size_t>(a)]; }

const std::string& PlayerCaptionTable::Label(PlayerAttribute a, std::int32_t nValue) const {
    const Texts& labels = m_labels[static_cast<std::size_t>(a)];
    return nValue >= 0 && static_cast<std::size_t>(nValue) < labels.size() ? labels[static_cast<std::size_t>(nValue)] : kNone;
}

PlayerCaptionTable::Match PlayerCaptionTable::Find(PlayerAttribute a, std::string_view sText, std::int32_t& nValue,
                                                   std::int32_t& nOther) const {
    const Texts& folded = m_folded[static_cast<std::size_t>(a)];
    const std::string wanted = FoldNameCase(sText);
    Match match = Match::None;
    // An empty cell matches nothing, even where a list holds an empty item.
    if (wanted.empty()) return match;
    for (std::size_t v = 0; v < folded.size(); ++v) {
        if (folded[v] != wanted) continue;
        // The second hit ends the search: with the same name at 4 and 9, nValue is 4 and nOther is
        // 9. Neither is written when nothing matches.
        if (match == Match::One) {
            nOther = static_cast<std::int32_t>(v);
            return Match::Several;
        }
        nValue = static_cast<std::int32_t>(v);
        match = Match::One;
    }
    return match;
}

}  // namespace vantrel
