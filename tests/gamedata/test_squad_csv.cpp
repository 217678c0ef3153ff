// The squads CSV: an export that imports again unchanged, the moves a sheet makes, the kicker
// roles each held by one slot, and every bad row refused before anything changes.
#include <gtest/gtest.h>

#include "tests/support/outcome_assert.h"

#include "gamedata/game_data.h"
#include "gamedata/squad_csv.h"
#include "testkit/game_folder.h"

namespace vantrel {
namespace {

// The fixture loads one game folder per test and compares whole images, so a stray write at any
// place in the executable or the database shows up.
class SquadsCsv : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path()))); }
    Bytes Images() const {
        Bytes all(data.ExecutableImage().begin(), data.ExecutableImage().end());
        all.insert(all.end(), data.DatabaseImage().begin(), data.DatabaseImage().end());
        return all;
    }
    // Returns the number of rows taken, or -1 with the reason in error. The text is cleared first
    // so that a message from an earlier import cannot pass for this one's.
    int Import(const std::string& csv, CsvImportCounts* counts = nullptr) {
        error.clear();
        return ImportSquadsCsv(data, csv, error, counts);
    }
    clsWE7TeamData& Team() { return data.TeamData(); }

    // Edition 0 without a data archive; declared before data, so the folder outlives the object
    // loaded from it.
    testkit::SyntheticGameFolder folder{0, testkit::NoDataArchive()};
    clsWE7GameData data;
    std::string error;
};

TEST_F(SquadsCsv, ExportListsEverySlotAndImportsAgainUnchanged) {
    Team().SetTeamFullName(2, "=TEAM");
    Team().SetTeamPlayerID(2, 0, kRandomPlayerId);
    Team().SetTeamShirtNumber(2, 0, 255);
    // Slot 5 holds the first three roles and slot 6 the other three, so slot 0's row ends with an
    // empty Kickers cell.
    for (int r = 0; r < kKickerRoleCount; ++r) Team().SetTeamKickers(2, r, r < 3 ? 5 : 6);
    const Bytes before = Images();
    const std::string csv = ExportSquadsCsv(data);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Team,TeamName,Slot,Player,PlayerName,Number,Kickers");
    // A name starting with an equals sign is written with an apostrophe in front, and the stored
    // shirt number 255 shows as 256, since the sheet counts numbers from 1.
    EXPECT_NE(csv.find("\r\n2,'=TEAM,0,32752,RANDOM_PLAYER,256,\r\n"), std::string::npos);
    EXPECT_NE(csv.find(",Free Kick Short; Free Kick Long; Right Corner Kick\r\n"), std::string::npos);
    EXPECT_NE(csv.find(",Left Corner Kick; Penalty Kick; Captain\r\n"), std::string::npos);
    // One row per slot, 65 × 23 + 68 × 40; teams without kicker roles show none.
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    ASSERT_TRUE(ParseCsv(csv, rows, lines, error)) << error;
    // 65 × 23 + 68 × 40 is 1495 + 2720 = 4215 slots, and the header makes one row more.
    ASSERT_EQ(rows.size(), 1u + 65 * 23 + 68 * 40);
    for (const auto& row : rows)
        if (row[0] == "130" || row[0] == "132") EXPECT_EQ(row[6], "") << row[0] << " " << row[2];
    CsvImportCounts counts;
    // The result counts every row read, changed or not, while counts reports changes, so an
    // unedited sheet gives 4215 and zeros.
    ASSERT_EQ(Import(csv, &counts), 65 * 23 + 68 * 40) << error;
    EXPECT_EQ(counts.Players, 0);
    EXPECT_EQ(counts.Cells, 0);
    EXPECT_EQ(Images(), before);
}

TEST_F(SquadsCsv, SetsPlayersNumbersAndMovesKickerRolesByCaption) {
    // Slot 0 starts with all six roles, so naming the captain on slot 3 takes it away from slot 0.
    for (int r = 0; r < kKickerRoleCount; ++r) Team().SetTeamKickers(10, r, 0);
    const std::int16_t p3 = Team().GetTeamPlayerID(10, 3);
    CsvImportCounts counts;
    // The columns may stand in any order. An empty Player cell is refused instead of being read as
    // "leave it", and the valid row for slot 3 is not applied either.
    ASSERT_EQ(Import("Slot,Team,Player,Number,Kickers\n"
                     "0,10,,,\"free kick short; free kick long;right corner kick ; LEFT CORNER KICK; penalty kick\"\n"
                     "3,10,0,11,captain\n"
                     "4,10,+" + std::to_string(p3) + ",,\n",
                     &counts),
              -1);
    EXPECT_EQ(error, "line 2, column 3 (Player): \"\" is not a player id (0, 1 .. 2744 or 32752)");
    // The same moves with the cells filled in. Captions match in any case and with spaces around
    // the semicolons, and a plus sign before a number is accepted.
    ASSERT_EQ(Import("Slot,Team,Player,Number,Kickers\n"
                     "0,10," + std::to_string(Team().GetTeamPlayerID(10, 0)) + ",1,\"free kick short; free kick long;right corner kick ; LEFT CORNER KICK; penalty kick\"\n"
                     "3,10,0,11,captain\n"
                     "4,10,+" + std::to_string(p3) + "," + std::to_string(Team().GetTeamShirtNumber(10, 4) + 1) + ",\n",
                     &counts),
              3)
        << error;
    EXPECT_EQ(Team().GetTeamPlayerID(10, 3), 0);
    // The 11 on the sheet is stored as 10.
    EXPECT_EQ(Team().GetTeamShirtNumber(10, 3), 10);
    EXPECT_EQ(Team().GetTeamPlayerID(10, 4), p3);
    EXPECT_EQ(Team().GetTeamKickers(10, 5), 3);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(Team().GetTeamKickers(10, r), 0);
    // Two player cells changed, slot 3 emptied and slot 4 filled, yet Players is 1, so it does not
    // count cells.
    EXPECT_EQ(counts.Players, 1);
    // Slot 0's number read as its value only when it was 1: the two players, slot 3's number,
    // and the captain's two cells.
    EXPECT_EQ(counts.Cells, 2 + 1 + 2 + (Team().GetTeamShirtNumber(10, 0) == 0 ? 0 : 1));
}

TEST_F(SquadsCsv, RefusesEveryBadRowAndChangesNothing) {
    // With all roles of team 10 on slot 2, a row for that slot naming only five would leave the
    // captain without a holder, which one of the cases below expects to be refused.
    for (int r = 0; r < kKickerRoleCount; ++r) Team().SetTeamKickers(10, r, 2);
    const Bytes before = Images();
    const struct {
        std::string csv, error;
    } cases[] = {
        {"Team,Slot,Shirt\n", "line 1, column 3: unknown column Shirt"},
        {"Team,Player\n1,5\n", "line 1: the header has no Slot column"},
        {"Team,Slot,Slot\n", "line 1, column 3: the column Slot appears twice"},
        {"Team,Slot\n133,0\n", "line 2, column 1 (Team): \"133\" is not a team with a squad (0 .. 132)"},
        {"Team,Slot\n64,23\n", "line 2, column 2 (Slot): \"23\" is not a slot of team 64 (0 .. 22)"},
        {"Team,Slot,Player\n65,39,1\n65,39,2\n", "line 3, column 2 (Slot): team 65 slot 39 is on line 2 already"},
        {"Team,Slot,Player\n5,0,2745\n", "line 2, column 3 (Player): \"2745\" is not a player id (0, 1 .. 2744 or 32752)"},
        {"Team,Slot,Number\n5,0,0\n", "line 2, column 3 (Number): \"0\" is not a shirt number (1 .. 256)"},
        {"Team,Slot,Number\n5,0,257\n", "line 2, column 3 (Number): \"257\" is not a shirt number (1 .. 256)"},
        {"Team,Slot,Kickers\n10,2,Captain; Goalie\n",
         "line 2, column 3 (Kickers): \"Goalie\" is not a kicker role (Free Kick Short, Free Kick Long, Right Corner Kick, Left "
         "Corner Kick, Penalty Kick, Captain)"},
        {"Team,Slot,Kickers\n131,0,Captain\n", "line 2, column 3 (Kickers): team 131 has no kicker roles"},
        {"Team,Slot,Kickers\n10,0,Captain\n10,1,captain\n", "line 3, column 3 (Kickers): team 10's Captain is named on line 2 already"},
        {"Team,Slot,Kickers\n10,2,Free Kick Short; Free Kick Long; Right Corner Kick; Left Corner Kick; Penalty Kick\n",
         "line 2, column 3 (Kickers): team 10's Captain is held by slot 2, which no longer names it; name it on the slot that is to "
         "hold it"},
        {"Team,Slot\n5,0,1\n", "line 2: 3 cells, the header has 2"},
        {"", "line 1: the file has no header"},
    };
    // The cases share one loaded game. The images are compared once after the loop, so a change
    // made by any of them would be caught there.
    for (const auto& c : cases) {
        EXPECT_EQ(Import(c.csv), -1) << c.csv;
        EXPECT_EQ(error, c.error) << c.csv;
    }
    EXPECT_EQ(Images(), before);
    // More rows than the game has slots are refused as they come.
    std::string many = "Team,Slot\n";
    // The loop adds 4216 rows, so with the header the file has 4217 lines and the last is one too
    // many. The rows repeat the same slot as well, but the row limit is reported first.
    for (int k = 0; k <= 65 * 23 + 68 * 40; ++k) many += "0,0\n";
    EXPECT_EQ(Import(many), -1);
    EXPECT_EQ(error, "line 4217: more than 4216 rows");
}

}  // namespace
}  // namespace vantrel
