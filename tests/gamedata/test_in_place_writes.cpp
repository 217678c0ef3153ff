// Several regions written in place: all of them, or the files stay as they were.
#include <gtest/gtest.h>

#include "gamedata/in_place_writes.h"
#include "testkit/afs_builder.h"

namespace vantrel {
namespace {

using testkit::Pattern;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// Checks that a list of regions is written as one unit. Each test opens the two 4096-byte files,
// passes regions to WriteAllOrPutBack in a chosen order, closes the handles and compares the whole
// files with the expected bytes. The two patterns differ, so bytes that went to the wrong file
// would show.
struct TwoFiles {
    TempDir dir;
    std::string a = dir.File("a.bin"), b = dir.File("b.bin");
    Bytes contentA = Pattern(4096, 1), contentB = Pattern(4096, 9);
    TwoFiles() {
        WriteFile(a, contentA);
        WriteFile(b, contentB);
    }
};

TEST(InPlaceWrites, WritesEveryRegion) {
    TwoFiles f;
    BinaryFile a(f.a, BinaryFile::Mode::Write), b(f.b, BinaryFile::Mode::Write);
    const Bytes x(100, 0xAA), y(10, 0xBB);
    // The third region (50 to 59) lies inside the first (10 to 109), so the list order decides:
    // the later bytes win, and expectedA is built in that same order.
    std::vector<InPlaceWrite> writes{{&a, &f.a, 10, x, {}}, {&b, &f.b, 4000, y, {}}, {&a, &f.a, 50, y, {}}};
    std::string error;
    ASSERT_TRUE(WriteAllOrPutBack(writes, error)) << error;
    a.Close(), b.Close();
    Bytes expectedA = f.contentA, expectedB = f.contentB;
    std::copy(x.begin(), x.end(), expectedA.begin() + 10);
    std::copy(y.begin(), y.end(), expectedA.begin() + 50);
    std::copy(y.begin(), y.end(), expectedB.begin() + 4000);
    EXPECT_EQ(ReadFile(f.a), expectedA);
    EXPECT_EQ(ReadFile(f.b), expectedB);
}

TEST(InPlaceWrites, AFailedWritePutsBackWhatWasWritten) {
    TwoFiles f;
    BinaryFile a(f.a, BinaryFile::Mode::Write), b(f.b, BinaryFile::Mode::Read);  // b refuses every write
    const Bytes x(100, 0xAA);
    // The first two regions share bytes 60 to 109, so putting back must restore the original
    // content there, not what the first write left.
    std::vector<InPlaceWrite> writes{{&a, &f.a, 10, x, {}}, {&a, &f.a, 60, x, {}}, {&b, &f.b, 0, x, {}}, {&a, &f.a, 900, x, {}}};
    std::string error;
    EXPECT_FALSE(WriteAllOrPutBack(writes, error));
    EXPECT_EQ(error, "Writing " + f.b + " failed at byte 0; the bytes written before were put back.");
    a.Close(), b.Close();
    EXPECT_EQ(ReadFile(f.a), f.contentA);  // the overlapping regions too
    EXPECT_EQ(ReadFile(f.b), f.contentB);
}

TEST(InPlaceWrites, ARegionThatCannotBeReadStopsBeforeAnyWrite) {
    TwoFiles f;
    BinaryFile a(f.a, BinaryFile::Mode::Write);
    const Bytes x(100, 0xAA);
    // 4050 + 100 runs past 4096. The first region is fine by itself, yet must stay unwritten too.
    std::vector<InPlaceWrite> writes{{&a, &f.a, 10, x, {}}, {&a, &f.a, 4050, x, {}}};  // past the end
    std::string error;
    EXPECT_FALSE(WriteAllOrPutBack(writes, error));
    EXPECT_EQ(error, "Cannot read " + f.a + " at byte 4050; nothing was written.");
    a.Close();
    EXPECT_EQ(ReadFile(f.a), f.contentA);
}

}  // namespace
}  // namespace vantrel
