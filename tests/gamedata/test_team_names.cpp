// Team-name derivation on the synthetic layouts of all three editions, and the read-only
// fallback when the executable's names cannot be proved.
#include <gtest/gtest.h>

#include "gamedata/game_data.h"
#include "gamedata/team_names.h"
#include "testkit/game_folder.h"

namespace vantrel {
namespace {

using testkit::BuildGameFiles;
using testkit::GameFolderOptions;
using testkit::SyntheticGameFolder;

GameFolderOptions Options(std::set<std::int32_t> emptyFurther = {}) {
    GameFolderOptions o;
    o.WithDataArchive = false;
    o.EmptyFurtherTexts = std::move(emptyFurther);
    return o;
}

class TeamNames : public ::testing::TestWithParam<int> {};

TEST_P(TeamNames, DerivedRowsAreWhereTheBuilderPutTheNames) {
    // Some teams keep an empty further text (all zero bytes) between their names.
    const auto files = BuildGameFiles(GetParam(), Options({2, 30, 64, 100, 133, 150, 171}));
    const TeamNameTable table = DeriveTeamNameTable(files.Executable, GetParam());
    ASSERT_TRUE(table.Derived) << table.Problem;
    EXPECT_EQ(table.Problem, "");
    for (int t = 0; t < kTeamCount; ++t) EXPECT_EQ(table.Rows[t], files.NameRows[t]) << "team " << t;
    EXPECT_EQ(files.Teams[30].Further, "");
    EXPECT_EQ(files.Teams[150].Further, "");
}

// One damage per case; each makes every name read-only, keeps the stated rows and forgets the
// others.
TEST_P(TeamNames, DamagedNamesMakeTheTableReadOnly) {
    const int v = GetParam();
    const auto files = BuildGameFiles(v, Options());
    const auto& rows = files.NameRows;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const std::vector<Case> cases{
        {"full name without terminator", [&](Bytes& exe) { std::fill_n(exe.begin() + rows[30].FullNameAt, rows[30].FullNameWidth, 'X'); }},
        {"control byte in a name", [&](Bytes& exe) { exe[rows[90].FullNameAt] = 0x01; }},
        {"padding that is not zero", [&](Bytes& exe) { exe[rows[150].FullNameAt + rows[150].FullNameWidth - 1] = 'Q'; }},
        {"stated short name too long", [&](Bytes& exe) { std::fill_n(exe.begin() + rows[172].ShortNameAt, 4, 'S'); }},
        {"executable cut inside the names", [&](Bytes& exe) { exe.resize(static_cast<std::size_t>(rows[100].FullNameAt)); }},
    };
    for (const Case& c : cases) {
        Bytes exe = files.Executable;
        c.damage(exe);
        const TeamNameTable table = DeriveTeamNameTable(exe, v);
        EXPECT_FALSE(table.Derived) << c.what;
        EXPECT_NE(table.Problem, "") << c.what;
        for (const auto& t : *TellingTeamRows(v)) {
            if (RangeFits(exe.size(), t.Row.FullNameAt, t.Row.FullNameWidth)) {
                EXPECT_EQ(table.Rows[t.TeamId], t.Row) << c.what;
            }
        }
        EXPECT_FALSE(table.Rows[31].Known()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, TeamNames, ::testing::Values(0, 1, 2));

TEST(TeamNamesReadOnly, TheTeamRecordShowsStatedNamesAndTeamNAndRefusesChanges) {
    SyntheticGameFolder folder(1, Options());
    Bytes exe = folder.Executable();
    exe[folder.Files().NameRows[90].FullNameAt] = 0x01;
    testkit::WriteFile(folder.ExecutablePath(), exe);
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path())) << data.LastError();
    EXPECT_FALSE(data.TeamNames().Derived);
    EXPECT_EQ(data.TeamNames().Problem,
              "The team names are read-only for this game: the names of team 90 (byte " +
                  std::to_string(folder.Files().NameRows[90].FullNameAt) + ") are not texts of the expected layout.");
    auto& team = data.TeamData();
    EXPECT_FALSE(team.NamesEditable());
    EXPECT_EQ(team.GetTeamFullName(64), folder.Files().Teams[64].FullName);
    EXPECT_EQ(team.GetTeamShortName(64), folder.Files().Teams[64].ShortName);
    EXPECT_EQ(team.GetTeamFullName(90), "Team 90");
    EXPECT_EQ(team.GetTeamShortName(90), "");
    const Bytes before(data.ExecutableImage().begin(), data.ExecutableImage().end());
    team.SetTeamFullName(64, "CHANGED");
    team.SetTeamShortName(64, "CHG");
    team.SetTeamFullName(90, "CHANGED");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data.ExecutableImage().begin()));
}

}  // namespace
}  // namespace vantrel
