// The archives of a disc image as a set of archive lists, one current: each list keeps its own
// state while another is current, and a failed open leaves none.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/afs_builder.h"
#include "testkit/disc_image_builder.h"
#include "workbench/disc_image_archives.h"
#include "workbench/reserved_space.h"
#include "tests/support/outcome_assert.h"

namespace vantrel {
namespace {

using testkit::AfsBuilder;
using testkit::Pattern;

TEST(DiscImageArchives, EachArchiveKeepsItsListWhileAnotherIsCurrent) {
    testkit::TempDir dir;
    const std::string tree = dir.File("tree") + "/";
    std::filesystem::create_directories(tree + "MOVIE");
    ASSERT_TRUE(testkit::WriteFile(tree + "DATA_E.AFS", AfsBuilder().Add("a.bin", Pattern(100, 1)).Build()));
    ASSERT_TRUE(testkit::WriteFile(tree + "MOVIE/OVER.AFS",
                                   AfsBuilder().Add("o.bin", Pattern(300, 5)).Add("p.bin", Pattern(40, 6)).Build()));
    ASSERT_TRUE(testkit::WriteFile(tree + "NOTE.TXT", Pattern(50, 2)));
    const std::string image = dir.File("GAME.ISO");
    ASSERT_TRUE(testkit::BuildDiscImage(tree, image)) << "xorriso failed";

    clsDiscImageArchives set;
    ASSERT_TRUE(Succeeded(set.Open(image)));
    ASSERT_EQ(set.Count(), 2u);
    EXPECT_EQ(set.PathInImage(0), "/DATA_E.AFS");
    EXPECT_EQ(set.PathInImage(1), "/MOVIE/OVER.AFS");
    EXPECT_EQ(&set.Current(), &set.List(0));
    EXPECT_EQ(set.Current().m_sInnerPath, "/DATA_E.AFS");
    EXPECT_EQ(set.Current().Archive(0).m_nCount, 1);

    ChangeNewFileSpace(set.Current(), 0, 0, 4096);
    set.Activate(1);
    EXPECT_EQ(set.Active(), 1u);
    EXPECT_EQ(set.Current().m_sInnerPath, "/MOVIE/OVER.AFS");
    EXPECT_EQ(set.Current().Archive(0).m_nCount, 2);
    EXPECT_EQ(set.Current().m_lModifiedSize, set.Current().m_lOriginalSize);
    set.Activate(7);  // no such archive: the current one stays
    EXPECT_EQ(set.Active(), 1u);
    set.Activate(0);
    EXPECT_EQ(set.Current().Archive(0).GetNewFileSpace(0), 4096);
    EXPECT_NE(set.Current().m_lModifiedSize, set.Current().m_lOriginalSize);

    // An image without archives, or a file that is no image, leaves the set empty.
    std::filesystem::remove(tree + "DATA_E.AFS");
    std::filesystem::remove_all(tree + "MOVIE");
    const std::string bare = dir.File("BARE.ISO");
    ASSERT_TRUE(testkit::BuildDiscImage(tree, bare)) << "xorriso failed";
    const Outcome bareOpened = set.Open(bare);
    EXPECT_FALSE(bareOpened);
    EXPECT_EQ(bareOpened.Reason(), "The disc image " + bare + " holds no AFS archive.");
    EXPECT_EQ(set.Count(), 0u);
    ASSERT_TRUE(set.Open(image));
    const Outcome noteOpened = set.Open(tree + "NOTE.TXT");
    EXPECT_FALSE(noteOpened);
    EXPECT_FALSE(noteOpened.Reason().empty());
    EXPECT_EQ(set.Count(), 0u);
}

}  // namespace
}  // namespace vantrel
