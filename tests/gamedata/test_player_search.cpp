// Folding texts as a person reads them, and the player search over full and back names that
// the command line and the editor share.
#include <gtest/gtest.h>

#include "tests/support/outcome_assert.h"

#include "gamedata/game_data.h"
#include "gamedata/player_search.h"
#include "gamedata/text_fold.h"
#include "testkit/game_folder.h"

namespace vantrel {
namespace {

TEST(TextFold, CaseAloneOrCaseAndAccents) {
    // FoldNameCase lowers case but keeps accents; FoldForSearch also reduces letters to plain
    // ones, and one letter may become two, as Æ becomes ae. The multiplication sign lies among the
    // Latin-1 capitals but has no lower case, so adding the usual offset would wrongly turn it
    // into a division sign. The last literal is split because \xFF would otherwise take the B as
    // another hex digit.
    const struct {
        const char* text;
        const char* caseFolded;
        const char* searchFolded;
    } cases[] = {
        {"Goal Keeper", "goal keeper", "goal keeper"},
        {"\xC3\x89MILE", "\xC3\xA9mile", "emile"},                       // É
        {"M\xC3\x9CLLER", "m\xC3\xBCller", "muller"},                    // Ü
        {"\xC3\x86SIR \xC3\x9F", "\xC3\xA6sir \xC3\x9F", "aesir ss"},    // Æ, ß
        {"\xC5\x92UF \xC5\xA0", "\xC5\x93uf \xC5\xA1", "oeuf s"},        // Œ, Š
        {"\xC5\x81UKASZ", "\xC5\x81ukasz", "lukasz"},                    // Ł: searched, not case-folded
        {"\xC3\x97 \xE6\x9D\xB1", "\xC3\x97 \xE6\x9D\xB1", "\xC3\x97 \xE6\x9D\xB1"},  // kept
        {"A\xFF" "B\xC3", "a\xFF" "b\xC3", "a\xFF" "b\xC3"},            // bytes that are no UTF-8 stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FoldNameCase(c.text), c.caseFolded) << c.text;
        EXPECT_EQ(FoldForSearch(c.text), c.searchFolded) << c.text;
    }
}

TEST(PlayerSearch, FindsByAPartOfEitherNameWithTheirSquadPlaces) {
    testkit::SyntheticGameFolder folder{1, testkit::NoDataArchive()};
    clsWE7GameData data;
    ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path())));
    clsWE7PlayerData& p = data.PlayerData();
    p.Init(300);
    p.SetFullName("J\xC3\xA9r\xC3\xB4me QWXYZ");
    p.SetBackName("VVKKJ");
    p.Init(301);
    // Player 301 carries the text in the back name and 300 in the full name, so "qwxyz" has to
    // search both to find the two.
    p.SetBackName("QWXYZA");
    // Player 300 in two squads alone.
    for (int t = 0; t < kSquadTeamCount; ++t)
        for (int s = 0; s < clsWE7TeamData::SquadSize(t); ++s)
            if (data.TeamData().GetTeamPlayerID(t, s) == 300) data.TeamData().SetTeamPlayerID(t, s, 0);
    data.TeamData().SetTeamPlayerID(70, 2, 300);
    data.TeamData().SetTeamPlayerID(4, 9, 300);
    p.Init(12);
    // Blanks around the text are ignored, and text of blanks alone finds nobody instead of
    // everybody.
    const struct {
        const char* text;
        std::vector<int> ids;
    } cases[] = {
        {"jerome", {300}}, {"J\xC3\x89R\xC3\x94ME", {300}}, {" vkk ", {300}}, {"qwxyz", {300, 301}}, {"qwxyza", {301}}, {"   ", {}}, {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<int> ids;
        for (const PlayerMatch& m : FindPlayers(data, c.text)) ids.push_back(m.Id);
        EXPECT_EQ(ids, c.ids) << c.text;
    }
    EXPECT_EQ(p.ID(), 12);  // the player held stays current
    const std::vector<PlayerMatch> found = FindPlayers(data, "jerome");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].BackName, "VVKKJ");
    const std::vector<std::string> teams = SquadTeamNames(data);
    // Places come in team order, 4 before 70, although 70 was filled first. The stored shirt
    // number is shown plus one.
    EXPECT_EQ(DescribeSquadPlaces(found[0].Places, teams),
              teams[4] + " (slot 9, No. " + std::to_string(data.TeamData().GetTeamShirtNumber(4, 9) + 1) + "); " + teams[70] + " (slot 2, No. " +
                  std::to_string(data.TeamData().GetTeamShirtNumber(70, 2) + 1) + ")");
}

}  // namespace
}  // namespace vantrel
