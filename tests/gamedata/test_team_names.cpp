// Team-name derivation on the synthetic layouts of all three editions, and the read-only
// fallback when the executable's names cannot be proved.
#include <gtest/gtest.h>

#include "gamedata/game_data.h"
#include "gamedata/team_names.h"
#include "testkit/game_folder.h"
#include "tests/support/outcome_assert.h"

namespace vantrel {
namespace {

using testkit::BuildGameFiles;
using testkit::GameFolderOptions;
using testkit::SyntheticGameFolder;

// Runs the name derivation at two levels for the edition number given as the test parameter. The
// first tests hand an executable built in memory straight to DeriveTeamNameTable and compare the
// rows with those the builder recorded, or damage the bytes and expect a refusal with a Problem
// text. The later ones go through a game folder on disk: load, set names, save, then load with a
// second object, so that the table is derived again from the written bytes. A separate test
// outside the fixture checks what the team record shows and refuses once derivation has failed.
class TeamNames : public ::testing::TestWithParam<int> {};

TEST_P(TeamNames, DerivedRowsAreWhereTheBuilderPutTheNames) {
    // Some teams keep an empty further text (all zero bytes) between their names.
    const auto files = BuildGameFiles(GetParam(), testkit::NoDataArchive({2, 30, 64, 100, 133, 150, 171}));
    // Derivation gets just the bytes and the edition; the builder's NameRows serve as the expected
    // answer and are not passed in.
    const TeamNameTable table = DeriveTeamNameTable(files.Executable, GetParam());
    ASSERT_TRUE(table.Derived) << table.Problem;
    EXPECT_EQ(table.Problem, "");
    for (int t = 0; t < kTeamCount; ++t) EXPECT_EQ(table.Rows[t], files.NameRows[t]) << "team " << t;
    // Guards the test's own premise: teams 30 and 150 must really have come out with empty further
    // texts.
    EXPECT_EQ(files.Teams[30].Further, "");
    EXPECT_EQ(files.Teams[150].Further, "");
}

// One damage per case; each makes every name read-only, keeps the stated rows and forgets the
// others.
TEST_P(TeamNames, DamagedNamesMakeTheTableReadOnly) {
    const int v = GetParam();
    const auto files = BuildGameFiles(v, testkit::NoDataArchive());
    // Offsets from the undamaged build stay valid in each case, because the damage is done to
    // copies of the same layout.
    const auto& rows = files.NameRows;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // An X in each byte of team 30's field leaves no zero to end the name, and four S bytes do the
    // same to team 172's short name. The Q goes into the last byte of team 150's field.
    const std::vector<Case> cases{
        {"full name without terminator", [&](Bytes& exe) { std::fill_n(exe.begin() + rows[30].FullNameAt, rows[30].FullNameWidth, 'X'); }},
        {"control byte in a name", [&](Bytes& exe) { exe[rows[90].FullNameAt] = 0x01; }},
        {"padding that is not zero", [&](Bytes& exe) { exe[rows[150].FullNameAt + rows[150].FullNameWidth - 1] = 'Q'; }},
        {"stated short name too long", [&](Bytes& exe) { std::fill_n(exe.begin() + rows[172].ShortNameAt, 4, 'S'); }},
        {"executable cut inside the names", [&](Bytes& exe) { exe.resize(static_cast<std::size_t>(rows[100].FullNameAt)); }},
        {"names wiped to zeros", [&](Bytes& exe) {
             // Taking the lower and the higher of teams 0 and 172 makes the range hold whichever
             // of them comes first in the executable; 64 bytes are added on both sides.
             const auto lowest = std::min(rows[0].ShortNameAt, rows[172].ShortNameAt) - 64;
             const auto highest = std::max(rows[0].FullNameAt, rows[172].FullNameAt) + 64;
             std::fill(exe.begin() + lowest, exe.begin() + highest, 0);
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one damage from adding to the next.
        Bytes exe = files.Executable;
        c.damage(exe);
        const TeamNameTable table = DeriveTeamNameTable(exe, v);
        EXPECT_FALSE(table.Derived) << c.what;
        EXPECT_NE(table.Problem, "") << c.what;
        for (const auto& t : *TellingTeamRows(v)) {
            // The cut executable ends where team 100's full name began, so stated rows beyond that
            // point are not compared.
            if (RangeFits(exe.size(), t.Row.FullNameAt, t.Row.FullNameWidth)) {
                EXPECT_EQ(table.Rows[t.TeamId], t.Row) << c.what;
            }
        }
        // Team 31 stands for the teams without a stated row: nothing may be left of a partly
        // finished derivation.
        EXPECT_FALSE(table.Rows[31].Known()) << c.what;
    }
}

// Names the editor wrote (shorter than their fields, or cut to them) and short names leave
// the table as it was at the next load.
TEST_P(TeamNames, NamesWrittenAndSavedAreFoundAgain) {
    SyntheticGameFolder folder(GetParam(), testkit::NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    auto& team = data.TeamData();
    // Odd teams get ROMA and even ones LAZIO FC, hence ROMA for team 21 below.
    for (const int t : {1, 20, 21, 30, 64, 65, 99, 100, 133, 160, 172}) team.SetTeamFullName(t, t % 2 ? "ROMA" : "LAZIO FC");
    for (const int t : {2, 22, 101, 171}) team.SetTeamFullName(t, std::string(60, 'N'));
    for (const int t : {3, 20, 102, 170}) team.SetTeamShortName(t, t % 2 ? "AB" : "Z");
    ASSERT_TRUE(data.SaveGameData());
    clsWE7GameData again;
    ASSERT_TRUE(again.LoadGameData(folder.Path()));
    ASSERT_TRUE(again.TeamNames().Derived) << again.TeamNames().Problem;
    // Widths must match as well as offsets: a shorter name must not make its field look narrower
    // at the next load.
    EXPECT_EQ(again.TeamNames().Rows, data.TeamNames().Rows);
    EXPECT_EQ(again.TeamData().GetTeamFullName(21), "ROMA");
    // One byte of the field stays reserved for the terminating zero, so a width of 16 would keep
    // 15 letters.
    EXPECT_EQ(again.TeamData().GetTeamFullName(2), std::string(data.TeamNames().Rows[2].FullNameWidth - 1, 'N'));
    EXPECT_EQ(again.TeamData().GetTeamShortName(102), "Z");
}

// A control byte, or a byte after a NUL, would break the run of texts, and the next load would
// make every name read-only: the names keep only what the run can carry.
TEST_P(TeamNames, NamesWithControlOrNulBytesKeepTheRunProvable) {
    // Control bytes are dropped and a NUL ends the text: T, tab, A, 0x7F, B, 0x01 reads back as
    // TAB, and AB, NUL, CD as AB. Strings holding a NUL are given an explicit length, since
    // construction from a plain literal would stop there.
    const struct {
        int team;
        bool shortName;
        std::string text, reads;
    } cases[] = {
        {40, false, std::string("AB\0CD", 5), "AB"},
        {41, false, "T\tA\x7F" "B\x01", "TAB"},
        {42, false, std::string("\0X", 2), ""},
        {40, true, std::string("\0@", 2), ""},
        {41, true, "\x01\x02Z\nQ", "ZQ"},
        {135, true, std::string("A\0B", 3), "A"},
    };
    SyntheticGameFolder folder(GetParam(), testkit::NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    // All the names are set before the single save, so teams 40 and 41 carry both an altered full
    // name and an altered short name in the same run.
    for (const auto& c : cases) {
        if (c.shortName) data.TeamData().SetTeamShortName(c.team, c.text);
        else data.TeamData().SetTeamFullName(c.team, c.text);
    }
    ASSERT_TRUE(Succeeded(data.SaveGameData()));
    clsWE7GameData again;
    ASSERT_TRUE(again.LoadGameData(folder.Path()));
    ASSERT_TRUE(again.TeamNames().Derived) << again.TeamNames().Problem;
    for (const auto& c : cases)
        EXPECT_EQ(c.shortName ? again.TeamData().GetTeamShortName(c.team) : again.TeamData().GetTeamFullName(c.team), c.reads)
            << c.team;
}

// Empty names beside empty further texts can be read in more than one way: the names are then
// read-only rather than guessed.
TEST_P(TeamNames, NamesThatCanBeReadTwoWaysAreReadOnly) {
    const int v = GetParam();
    auto files = BuildGameFiles(v, testkit::NoDataArchive({20, 21}));
    // With the further texts empty too, zeroing both names of two neighbouring teams leaves no
    // text there to show where one field ends and the next begins.
    for (const int t : {20, 21}) {
        const TeamNameRow& r = files.NameRows[t];
        std::fill_n(files.Executable.begin() + r.FullNameAt, r.FullNameWidth, 0);
        std::fill_n(files.Executable.begin() + r.ShortNameAt, 4, 0);
    }
    const TeamNameTable table = DeriveTeamNameTable(files.Executable, v);
    EXPECT_FALSE(table.Derived);
    // Checking the reason keeps a refusal on other grounds from passing this test.
    EXPECT_NE(table.Problem.find("more than one way"), std::string::npos) << table.Problem;
}

// The values are the edition numbers handed to the builder and to the derivation.
INSTANTIATE_TEST_SUITE_P(Editions, TeamNames, ::testing::Values(0, 1, 2));

TEST(TeamNamesReadOnly, TheTeamRecordShowsStatedNamesAndTeamNAndRefusesChanges) {
    SyntheticGameFolder folder(1, testkit::NoDataArchive());
    Bytes exe = folder.Executable();
    // The damaged byte is the first of team 90's full name, so the offset in the expected message
    // is that row's FullNameAt.
    exe[folder.Files().NameRows[90].FullNameAt] = 0x01;
    testkit::WriteFile(folder.ExecutablePath(), exe);
    clsWE7GameData data;
    // Unprovable names do not fail the load; they just lock the names.
    ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path())));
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
    // Copied before the setters run, so that the comparison at the end covers the whole image and
    // not just the name fields.
    const Bytes before(data.ExecutableImage().begin(), data.ExecutableImage().end());
    team.SetTeamFullName(64, "CHANGED");
    team.SetTeamShortName(64, "CHG");
    // Team 90 shows a substitute name, which must not be writable either.
    team.SetTeamFullName(90, "CHANGED");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data.ExecutableImage().begin()));
}

}  // namespace
}  // namespace vantrel
