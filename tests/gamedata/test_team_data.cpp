// The team record: names in their fields, squads, shirt numbers and kickers at their offsets,
// and teams or slots without an entry.
#include <gtest/gtest.h>

#include "gamedata/game_data.h"
#include "testkit/game_folder.h"
#include "tests/support/outcome_assert.h"

namespace vantrel {
namespace {

using testkit::GameFolderOptions;
using testkit::SyntheticGameFolder;

// The parameter is the edition; offsets come from the layout loaded for it, so the same checks
// serve each edition.
class TeamRecord : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder = std::make_unique<SyntheticGameFolder>(GetParam(), testkit::NoDataArchive());
        ASSERT_TRUE(Succeeded(data.LoadGameData(folder->Path())));
    }
    // Returns a copy, so a snapshot taken before a write keeps the old bytes.
    Bytes Image() const { return Bytes(data.ExecutableImage().begin(), data.ExecutableImage().end()); }
    Bytes Database() const { return Bytes(data.DatabaseImage().begin(), data.DatabaseImage().end()); }

    std::unique_ptr<SyntheticGameFolder> folder;
    clsWE7GameData data;
};

TEST_P(TeamRecord, NamesReadFromAndWriteToTheirFields) {
    auto& team = data.TeamData();
    // The teams stand at the edges: 64 is the last national team, 65 the first club, 132 the last
    // team with a squad, and 133 and 172 have names only.
    for (const int t : {0, 5, 64, 65, 132, 133, 172}) {
        // Team 5's name begins with one byte in the file that reads back as the two UTF-8 bytes of
        // an accented E, hence the first byte dropped from the expected text.
        EXPECT_EQ(team.GetTeamFullName(t), t == 5 ? "\xC3\x89" + folder->Files().Teams[t].FullName.substr(1) : folder->Files().Teams[t].FullName);
        EXPECT_EQ(team.GetTeamShortName(t), folder->Files().Teams[t].ShortName);
    }
    EXPECT_EQ(team.GetTeamFullName(173), "");
    EXPECT_EQ(team.GetTeamFullName(-1), "");
    const Bytes before = Image();
    // Numbers on either side of 0 to 172 have no field, so the setters leave the image alone.
    team.SetTeamFullName(173, "NOWHERE");
    team.SetTeamShortName(-1, "NOW");
    EXPECT_EQ(Image(), before);

    const TeamNameRow row = team.NameRow(40);
    // As long as the field or longer: cut so that the field keeps its terminator, since the
    // game's next text follows right behind it.
    team.SetTeamFullName(40, std::string(60, 'L'));
    Bytes expected = before;
    std::fill_n(expected.begin() + row.FullNameAt, row.FullNameWidth - 1, 'L');
    expected[row.FullNameAt + row.FullNameWidth - 1] = 0;
    EXPECT_EQ(Image(), expected);
    EXPECT_EQ(team.GetTeamFullName(40), std::string(row.FullNameWidth - 1, 'L'));
    // The shorter name must clear the rest of the field, or letters of the long one would stay
    // behind its terminator.
    team.SetTeamFullName(40, "AB");
    std::fill_n(expected.begin() + row.FullNameAt, row.FullNameWidth, 0);
    expected[row.FullNameAt] = 'A', expected[row.FullNameAt + 1] = 'B';
    EXPECT_EQ(Image(), expected);

    // The short name has four bytes, the last kept for the terminator, so ABCD becomes ABC.
    team.SetTeamShortName(40, "ABCD");
    EXPECT_EQ(Bytes(data.ExecutableImage().begin() + row.ShortNameAt, data.ExecutableImage().begin() + row.ShortNameAt + 4),
              (Bytes{'A', 'B', 'C', 0}));
    team.SetTeamShortName(40, "A");
    EXPECT_EQ(Bytes(data.ExecutableImage().begin() + row.ShortNameAt, data.ExecutableImage().begin() + row.ShortNameAt + 4),
              (Bytes{'A', 0, 0, 0}));
}

TEST_P(TeamRecord, SquadsShirtsAndKickersLieAtTheirTeamsEntries) {
    auto& team = data.TeamData();
    const GameLayout& l = data.Layout();
    // These views show the live images, so the reads after the setters below see the new bytes
    // without being fetched again.
    const ByteView db = data.DatabaseImage();
    const ByteView exe = data.ExecutableImage();
    // A national squad takes 23 slots of 2 bytes, 46 in all, so team 10's slot 22 lies 460 + 44 =
    // 504 bytes in.
    EXPECT_EQ(team.GetTeamPlayerID(10, 22), ReadInt16LE(db, l.NationalSquadsAt + 10 * 46 + 22 * 2));
    // Clubs count from team 65: team 70 is club 5, and its slot 39 lies 5 × 80 + 78 = 478 bytes
    // in.
    EXPECT_EQ(team.GetTeamPlayerID(70, 39), ReadInt16LE(db, l.ClubSquadsAt + 5 * 80 + 39 * 2));
    EXPECT_EQ(team.GetTeamShirtNumber(10, 4), db[l.NationalShirtNumbersAt + 10 * 23 + 4]);
    EXPECT_EQ(team.GetTeamShirtNumber(70, 4), db[l.ClubShirtNumbersAt + 5 * 40 + 4]);
    // Kickers are one table for national teams and clubs, six bytes a team, indexed by the plain
    // team number.
    EXPECT_EQ(team.GetTeamKickers(132, 5), exe[l.KickersAt + 132 * 6 + 5]);
    EXPECT_EQ(team.GetTeamPlayerID(140, 0), 0);
    EXPECT_EQ(team.GetTeamShirtNumber(140, 0), 0);
    EXPECT_EQ(team.GetTeamKickers(140, 0), 0);

    team.SetTeamPlayerID(70, 39, 1234);
    team.SetTeamShirtNumber(70, 39, 98);
    team.SetTeamKickers(70, 2, 17);
    EXPECT_EQ(ReadInt16LE(db, l.ClubSquadsAt + 5 * 80 + 39 * 2), 1234);
    EXPECT_EQ(db[l.ClubShirtNumbersAt + 5 * 40 + 39], 98);
    EXPECT_EQ(exe[l.KickersAt + 70 * 6 + 2], 17);
    EXPECT_EQ(team.GetTeamPlayerID(70, 39), 1234);

    // Slots past the squad and roles past the six, and teams without squads, write nothing.
    const Bytes dbBefore = Database(), exeBefore = Image();
    // Without the limit these writes would hit a neighbour: slot 23 of team 10 is where team 11's
    // squad begins, and role 6 is team 11's first role.
    team.SetTeamPlayerID(10, 23, 1);   // national squads have 23 slots
    team.SetTeamShirtNumber(10, -1, 1);
    team.SetTeamKickers(10, 6, 1);
    team.SetTeamPlayerID(150, 0, 1);
    team.SetTeamKickers(133, 0, 1);
    EXPECT_EQ(Database(), dbBefore);
    EXPECT_EQ(Image(), exeBefore);
    EXPECT_EQ(team.GetTeamPlayerID(10, 23), 0);
    // The squad size drops to 0 past team 132, and the accessors answer 0 there.
    EXPECT_EQ(clsWE7TeamData::SquadSize(64), 23);
    EXPECT_EQ(clsWE7TeamData::SquadSize(65), 40);
    EXPECT_EQ(clsWE7TeamData::SquadSize(133), 0);
}

INSTANTIATE_TEST_SUITE_P(Editions, TeamRecord, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace vantrel
