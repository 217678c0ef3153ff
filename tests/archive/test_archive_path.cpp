// Resolving archive paths ("1/1/2/2/0") to absolute offsets across nesting levels.
#include <gtest/gtest.h>

#include "archive/archive_path.h"
#include "testkit/afs_builder.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// Start of sub-file i of the archive at `base` in `file`, read from the built header.
std::int64_t Start(const Bytes& file, std::int64_t base, int i) { return base + ReadUInt32LE(file, base + 8 + 8 * i); }

// Five levels: root sub-file 1 is an archive whose sub-file 1 is an archive whose sub-file 2 is
// an archive whose sub-file 2 is an archive, so "1/1/2/2/0" names a plain file four levels down.
struct Nest {
    TempDir dir;
    Bytes bytes;
    std::string path = dir.File("nest.afs");
    Nest() {
        AfsBuilder l4;
        l4.Add("deep.bin", Pattern(40, 9)).Add("deep2.bin", Pattern(40, 8));
        AfsBuilder l3;
        l3.Add("a", Pattern(10)).Add("b", Pattern(10)).AddArchive("L4.AFS", l4);
        AfsBuilder l2;
        l2.Add("a", Pattern(10)).Add("b", Pattern(3000)).AddArchive("L3.AFS", l3);
        AfsBuilder l1;
        l1.Add("a", Pattern(5000)).AddArchive("L2.AFS", l2);
        AfsBuilder root;
        root.Add("first.bin", Pattern(100)).AddArchive("L1.AFS", l1).Add("plain.bin", Pattern(2100));
        bytes = root.Build();
        WriteFile(path, bytes);
    }
    std::int64_t Walk(std::initializer_list<int> indexes) const {
        std::int64_t base = 0;
        for (int i : indexes) base = Start(bytes, base, i);
        return base;
    }
};

}  // namespace

TEST(ArchivePath, FollowsAsFarAsThePathLeads) {
    Nest n;
    const std::int64_t sub1 = n.Walk({1});
    struct Case {
        const char* path;
        std::int64_t expected;
    } cases[] = {
        {"1/1/2/2/0", n.Walk({1, 1, 2, 2, 0})},
        {"1/1/2/2/1", n.Walk({1, 1, 2, 2, 1})},
        {"2", n.Walk({2})},
        {"0", n.Walk({0})},
        // The first index names a plain file: the deeper index cannot be followed.
        {"2/0", n.Walk({2})},
        // Out of range at the second level (count 2): the first level's offset.
        {"1/2", sub1},
        {"1/-1", sub1},
        // Out of range at the first level (count 3), negative, or nothing to follow.
        {"3", -1},
        {"-1", -1},
        {"", -1},
        {"/1", -1},
        // Not a number reads as 0; digits followed by text read as the digits.
        {"x", n.Walk({0})},
        {"1x/1", n.Walk({1, 1})},
        // An empty piece ends the walk there.
        {"1/", sub1},
        {"1//1", sub1},
        {"99999999999999999999", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveArchivePath(n.path, 0, c.path), c.expected) << c.path;
    // The same nest from a base other than 0 gives the same absolute offsets.
    EXPECT_EQ(ResolveArchivePath(n.path, sub1, "1/2/2/0"), n.Walk({1, 1, 2, 2, 0}));
}

TEST(ArchivePath, MissingFileAndDamagedHeaders) {
    Nest n;
    EXPECT_EQ(ResolveArchivePath(n.dir.File("missing.afs"), 0, "1"), 0);
    // Lower-case signature, a base past the end, a negative base: not an archive.
    Bytes lower = n.bytes;
    lower[0] = 'a';
    WriteFile(n.dir.File("lower.afs"), lower);
    EXPECT_EQ(ResolveArchivePath(n.dir.File("lower.afs"), 0, "0"), -1);
    EXPECT_EQ(ResolveArchivePath(n.path, static_cast<std::int64_t>(n.bytes.size()), "0"), -1);
    EXPECT_EQ(ResolveArchivePath(n.path, -8, "0"), -1);
    // A count far larger than the file: the entry lies outside the file and is not followed.
    Bytes huge = n.bytes;
    WriteUInt32LE(huge, 4, 0x7FFFFFFF);
    WriteFile(n.dir.File("huge.afs"), huge);
    EXPECT_EQ(ResolveArchivePath(n.dir.File("huge.afs"), 0, "100000000"), -1);
    EXPECT_EQ(ResolveArchivePath(n.dir.File("huge.afs"), 0, "2"), n.Walk({2}));
    // A truncated file: a header of 6 bytes has no count to read.
    WriteFile(n.dir.File("short.afs"), Bytes{'A', 'F', 'S', 0, 1, 0});
    EXPECT_EQ(ResolveArchivePath(n.dir.File("short.afs"), 0, "0"), -1);
}
