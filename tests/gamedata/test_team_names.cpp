// Team-name derivation on the synthetic layouts of all three editions.
#include <gtest/gtest.h>

#include "gamedata/team_names.h"
#include "testkit/game_folder.h"

namespace vantrel {
namespace {

using testkit::BuildGameFiles;
using testkit::GameFolderOptions;

class TeamNames : public ::testing::TestWithParam<int> {};

TEST_P(TeamNames, DerivedRowsAreWhereTheBuilderPutTheNames) {
    const auto files = BuildGameFiles(GetParam());
    const TeamNameTable table = DeriveTeamNameTable(files.Executable, GetParam());
    EXPECT_TRUE(table.Derived) << table.Problem;
    for (int t = 0; t < kTeamCount; ++t) EXPECT_EQ(table.Rows[t], files.NameRows[t]) << "team " << t;
}

INSTANTIATE_TEST_SUITE_P(Editions, TeamNames, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace vantrel
