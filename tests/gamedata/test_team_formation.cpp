// The formation record: where each team's record lies, the working copy's life, the templates
// and the limits of the places.
#include <gtest/gtest.h>

#include "gamedata/game_data.h"
#include "testkit/game_folder.h"
#include "tests/support/outcome_assert.h"

namespace vantrel {
namespace {

using testkit::GameFolderOptions;
using testkit::SyntheticGameFolder;

// The fixture has the same name as the record type and hides it, so the type is written with its
// namespace throughout.
class FormationRecord : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder = std::make_unique<SyntheticGameFolder>(GetParam(), testkit::NoDataArchive());
        ASSERT_TRUE(Succeeded(data.LoadGameData(folder->Path())));
    }
    // Reads the 30 stored bytes at an offset of the executable image, past the working copy, to
    // show what was really written.
    vantrel::FormationRecord Stored(std::int64_t at) const {
        vantrel::FormationRecord r;
        std::copy_n(data.ExecutableImage().begin() + at, r.size(), r.begin());
        return r;
    }
    Bytes Image() const { return Bytes(data.ExecutableImage().begin(), data.ExecutableImage().end()); }

    std::unique_ptr<SyntheticGameFolder> folder;
    clsWE7GameData data;
};

TEST_P(FormationRecord, TeamsRecordsAndTheSeparateOneOfTeam129) {
    auto& f = data.TeamFormation();
    const GameLayout& l = data.Layout();
    f.Init(7);
    // Records lie 30 bytes apart, so team 7 starts 210 bytes into the table.
    EXPECT_EQ(f.WorkingCopy(), Stored(l.FormationsAt + 7 * 30));
    f.Init(129);
    EXPECT_EQ(f.WorkingCopy(), Stored(l.ExtraFormationAt));
    // The edit stays in the working copy until Save; role 0 is the first byte of the record, so a
    // single byte of the image may differ.
    f.SetPlayerTeamRole(0, 33);
    const Bytes before = Image();
    f.Save();
    Bytes expected = before;
    expected[l.ExtraFormationAt] = 33;
    EXPECT_EQ(Image(), expected);  // not at FormationsAt + 3870
    // Team 131 has no stored record: its working copy starts as zeros, and edits to it are dropped
    // when another team is selected.
    f.Init(131);
    EXPECT_EQ(f.WorkingCopy(), vantrel::FormationRecord{});
    f.SetPlayerTeamRole(3, 9);
    f.Init(5);  // nothing is written for 131
    EXPECT_EQ(Image(), expected);
}

TEST_P(FormationRecord, EditsReachTheImageWhenAnotherTeamIsSelected) {
    auto& f = data.TeamFormation();
    f.Init(20);
    // The placement setters take their value by reference, so the test needs variables here and
    // not plain numbers.
    std::int32_t x = 30, y = 60;
    f.SetPlayerPlacementX(9, x);
    f.SetPlayerPlacementY(9, y);
    f.SetPlayerTeamRole(9, 28);
    // Selecting another team stores the edited record without a call to Save. The record holds ten
    // roles, then ten x, then ten y, so slot 9 lies at 9, 19 and 29.
    f.Init(21);
    const auto stored = Stored(data.Layout().FormationsAt + 20 * 30);
    EXPECT_EQ(stored[9], 28);
    EXPECT_EQ(stored[19], 30);
    EXPECT_EQ(stored[29], 60);
}

TEST_P(FormationRecord, PlacesAreLimitedAndHandedBack) {
    auto& f = data.TeamFormation();
    f.Init(1);
    struct Case {
        bool isX;
        std::int32_t in, out;
    };
    // x is held to 2 .. 46 and y to 1 .. 99; the cases take values beyond the limits and the
    // limits themselves.
    for (const Case& c : {Case{true, 0, 2}, Case{true, 50, 46}, Case{true, 2, 2}, Case{true, 46, 46}, Case{false, 0, 1},
                          Case{false, -5, 1}, Case{false, 120, 99}, Case{false, 99, 99}}) {
        // The setter writes the limited value back into v, so an x of 50 leaves 46 both in v and
        // in the record.
        std::int32_t v = c.in;
        c.isX ? f.SetPlayerPlacementX(4, v) : f.SetPlayerPlacementY(4, v);
        EXPECT_EQ(v, c.out) << (c.isX ? "x " : "y ") << c.in;
        EXPECT_EQ(c.isX ? f.GetPlayerPlacementX(4) : f.GetPlayerPlacementY(4), c.out);
    }
    // Slots outside 0 .. 9 read 0 and reach nothing.
    const auto before = f.WorkingCopy();
    // 20 is valid for x and y alike, so only the slot number can stop these calls.
    std::int32_t v = 20;
    f.SetPlayerTeamRole(10, 5);
    f.SetPlayerPlacementX(-1, v);
    f.SetPlayerPlacementY(10, v);
    EXPECT_EQ(f.WorkingCopy(), before);
    EXPECT_EQ(f.GetPlayerTeamRole(10), 0);
    EXPECT_EQ(f.GetPlayerPlacementY(-1), 0);
}

TEST_P(FormationRecord, TemplatesComeFromTheGameFilesWithoutTheRowsFirstByte) {
    auto& f = data.TeamFormation();
    const GameLayout& l = data.Layout();
    // The file that holds the templates: the over archive's OverEntry3 or the executable.
    const Bytes file = GetParam() == 2 ? folder->Executable() : folder->OverArchive();
    // Edition 2 has the templates in the executable itself, where the offsets count from the start
    // of the file; in the others they count from the start of the archive's entry.
    const std::int64_t base = GetParam() == 2 ? 0 : data.OverArchive().GetFileStartOffset(l.OverEntry[2]);
    for (int i = 0; i < 21; ++i) {
        vantrel::FormationRecord expected;
        // A row of roles is 11 bytes, of which the last ten are used: template 1 takes bytes 12 to
        // 21 of the table. The placements have no such extra byte and fill 10 to 29 of the record.
        std::copy_n(file.begin() + base + l.TemplateRolesAt + i * 11 + 1, 10, expected.begin());
        std::copy_n(file.begin() + base + l.TemplatePlacementsAt + i * 20, 20, expected.begin() + 10);
        EXPECT_EQ(f.Template(i), expected) << "template " << i;
    }
    f.Init(3);
    const auto own = f.WorkingCopy();
    // Template numbers run from 1 to 21, with 0 for the team's own formation, so 22 and -1 leave
    // the working copy alone.
    f.LoadFormationTemplate(22);
    f.LoadFormationTemplate(-1);
    EXPECT_EQ(f.WorkingCopy(), own);
    // The number passed is one above the index of Template.
    f.LoadFormationTemplate(1);
    EXPECT_EQ(f.WorkingCopy(), f.Template(0));
    const Bytes before = Image();
    f.LoadFormationTemplate(0);  // back to the stored formation, nothing written
    EXPECT_EQ(f.WorkingCopy(), own);
    EXPECT_EQ(Image(), before);
}

INSTANTIATE_TEST_SUITE_P(Editions, FormationRecord, ::testing::Values(0, 1, 2));

TEST(FormationTemplates, TheSkippedFirstByteNeverReachesATemplate) {
    SyntheticGameFolder folder(2, testkit::NoDataArchive());
    Bytes exe = folder.Executable();
    const GameLayout& l = *LayoutForVersion(2);
    // Flipping all bits of each row's first byte makes sure it differs, so a template that took it
    // in would not compare equal.
    for (int i = 0; i < 21; ++i) exe[l.TemplateRolesAt + i * 11] ^= 0xFF;
    testkit::WriteFile(folder.ExecutablePath(), exe);
    clsWE7GameData changed, original;
    ASSERT_TRUE(changed.LoadGameData(folder.Path()));
    // Both objects load the same path, so the untouched executable must be put back after the
    // first load and before the second.
    testkit::WriteFile(folder.ExecutablePath(), folder.Files().Executable);
    ASSERT_TRUE(original.LoadGameData(folder.Path()));
    for (int i = 0; i < 21; ++i) EXPECT_EQ(changed.TeamFormation().Template(i), original.TeamFormation().Template(i));
}

}  // namespace
}  // namespace vantrel
