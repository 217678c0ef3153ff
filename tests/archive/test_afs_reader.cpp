// Reading AFS archives: layout, reserved spaces, names, dates, extraction and damaged input.
#include <gtest/gtest.h>

#include <random>

#include "archive/afs_file.h"
#include "archive/archive_path.h"
#include "platform/folder_search.h"
#include "testkit/afs_builder.h"
#include "workbench/archive_list.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

struct Fixture {
    TempDir dir;
    std::string Write(const Bytes& bytes, const std::string& name = "a.afs") {
        WriteFile(dir.File(name), bytes);
        return dir.File(name);
    }
};

std::vector<std::pair<int, std::string>> FolderScan(const clsAfsFile& a) {
    std::vector<std::pair<int, std::string>> nodes;
    a.GetAFSFileList([&](std::int32_t i, const std::string& n) { nodes.emplace_back(i, n); });
    return nodes;
}

}  // namespace

TEST(AfsReader, TableSpacesAndOffsets) {
    Fixture f;
    AfsBuilder b;
    b.Add("one.bin", Pattern(100), 4096).Add("two.bin", Pattern(3000)).Add("last.bin", Pattern(10), 8192);
    // The archive sits at base 1 000 000 of a larger file: start offsets become absolute,
    // sizes and spaces do not change.
    Bytes file(1000000, 0x55);
    const Bytes archive = b.Build();
    file.insert(file.end(), archive.begin(), archive.end());
    clsAfsFile a;
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(file), 1000000));
    ASSERT_EQ(a.m_nCount, 3);
    EXPECT_EQ(a.GetFileStartOffset(0), 1000000 + 2048);
    EXPECT_EQ(a.GetFileStartOffset(1), 1000000 + 2048 + 4096);
    EXPECT_EQ(a.GetActualFileSize(1), 3000u);
    EXPECT_EQ(a.GetFileSpace(0), 4096);
    EXPECT_EQ(a.GetFileSpace(1), 4096);
    EXPECT_EQ(a.GetFileSpace(2), 8192);  // up to the name block, whatever the size
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.GetNewFileSpace(i), a.GetFileSpace(i));
    EXPECT_EQ(a.GetFileName(2), "last.bin");
    // Out of range: 0 or empty, never a failure.
    for (int i : {-1, 3}) {
        EXPECT_EQ(a.GetFileName(i), "");
        EXPECT_EQ(a.GetFileStartOffset(i), 0);
        EXPECT_EQ(a.GetActualFileSize(i), 0u);
        EXPECT_EQ(a.GetFileSpace(i), 0);
        EXPECT_EQ(a.GetFileDateTime(i), "");
    }
}

TEST(AfsReader, SignatureCountAndSingleEmptySlot) {
    Fixture f;
    Bytes notAfs = AfsBuilder().Add("x", Pattern(10)).Build();
    notAfs[3] = ' ';
    clsAfsFile a;
    EXPECT_FALSE(a.LoadAFSInfo(f.Write(notAfs, "space.afs"), 0));
    EXPECT_FALSE(a.LoadAFSInfo(f.dir.File("missing.afs"), 0));

    Bytes empty = AfsBuilder().Build();  // count 0
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(empty, "empty.afs"), 0));
    EXPECT_EQ(a.m_nCount, 0);
    EXPECT_EQ(a.GetFileName(0), "");

    AfsDate date{2004, 1, 2, 3, 4, 5};
    const Bytes single = AfsBuilder().Add("ignored", {}, 0, date).Build();
    ASSERT_EQ(single.size(), 2048u);
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(single, "single.afs"), 0));
    ASSERT_EQ(a.m_nCount, 1);
    EXPECT_EQ(a.GetFileName(0), "AFS");  // the header's own first bytes
    EXPECT_EQ(a.GetFileDateTime(0), "2004-01-02 03:04:05");
    EXPECT_TRUE(FolderScan(a).empty());

    // Only an archive of exactly one sub-file is read that way: with two, an empty first
    // sub-file keeps its name in the name block.
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(AfsBuilder().Add("first", {}).Add("second", Pattern(5)).Build(), "two.afs"), 0));
    EXPECT_EQ(a.GetFileName(0), "first");
    EXPECT_EQ(a.GetFileName(1), "second");
}

TEST(AfsReader, NamesAndTheFolderScan) {
    Fixture f;
    AfsBuilder b;
    b.Add("inner.afs", AfsBuilder().Add("x", Pattern(5)).Build())
        .Add("TRAILING.AFSX", Pattern(5))
        .Add("AFS", Pattern(5))
        .Add("ABCDEFGHIJKLMNOPQRSTUVWXYZ01.AFS", Pattern(5))  // 32 characters, no NUL
        .Add(std::string("AB\0C.AFS", 8), Pattern(5))           // the scan reads past the NUL
        .Add(".AFS", Pattern(5));                                   // the four bytes alone
    clsAfsFile a;
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(b.Build()), 0));
    EXPECT_EQ(a.GetFileName(3), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01.AFS");
    EXPECT_EQ(a.GetFileName(4), "AB");
    const auto nodes = FolderScan(a);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0], (std::pair<int, std::string>{0, "inner.afs"}));
    EXPECT_EQ(nodes[1].first, 3);
    EXPECT_EQ(nodes[2], (std::pair<int, std::string>{4, "AB"}));
    EXPECT_EQ(nodes[3], (std::pair<int, std::string>{5, ".AFS"}));
}

TEST(AfsReader, DateAndTimeCarryOverEachOnItsOwn) {
    struct Case {
        AfsDate in;
        const char* expected;
    } cases[] = {
        {{2003, 11, 9, 6, 51, 12}, "2003-11-09 06:51:12"},
        {{2003, 13, 1, 0, 0, 0}, "2004-01-01 00:00:00"},     // month 13
        {{2003, 3, 0, 0, 0, 0}, "2003-02-28 00:00:00"},      // day 0: last day of the month before
        {{2003, 12, 31, 23, 59, 61}, "2003-12-31 00:00:01"}, // seconds carry up to midnight, not into the date
        {{2004, 2, 29, 24, 0, 0}, "2004-02-29 00:00:00"},
        {{2003, 1, 1, -1, 0, 0}, "2003-01-01 23:00:00"},
        {{2003, 1, 1, 1, -1, 0}, "2003-01-01 00:59:00"},     // minute -1: the minute before the hour
        {{0, 0, 0, 0, 0, 0}, ""},                            // no date stored
        {{0, 1, 1, 0, 0, 0}, ""},                            // year 0: no sensible date
        {{-5, 1, 1, 0, 0, 0}, ""},
    };
    AfsBuilder b;
    for (const auto& c : cases) b.Add("f", Pattern(1), 0, c.in);
    Fixture f;
    clsAfsFile a;
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(b.Build()), 0));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) EXPECT_EQ(a.GetFileDateTime(i), cases[i].expected) << i;
}

TEST(AfsReader, ExtractCopiesTheSubFile) {
    Fixture f;
    const Bytes big = Pattern(100000, 3);  // more than one copy buffer
    AfsBuilder b;
    b.Add("big", big).Add("empty", {});
    const std::string path = f.Write(b.Build());
    clsAfsFile a;
    ASSERT_TRUE(a.LoadAFSInfo(path, 0));
    ASSERT_TRUE(a.ExtractSingleFile(0, f.dir.File("big.out")));
    EXPECT_EQ(ReadFile(f.dir.File("big.out")), big);
    ASSERT_TRUE(a.ExtractSingleFile(1, f.dir.File("empty.out")));
    EXPECT_TRUE(FileExists(f.dir.File("empty.out")));
    EXPECT_EQ(FileLength(f.dir.File("empty.out")), 0);
    EXPECT_TRUE(a.ExtractSingleFile(7, f.dir.File("none.out")));  // out of range: empty file
    EXPECT_EQ(FileLength(f.dir.File("none.out")), 0);
    EXPECT_FALSE(a.ExtractSingleFile(0, f.dir.File("no/such/folder")));
}

TEST(AfsReader, DamagedArchives) {
    Fixture f;
    AfsBuilder b;
    b.Add("a.bin", Pattern(3000)).Add("b.bin", Pattern(10)).Add("c.bin", Pattern(10));
    const Bytes good = b.Build();
    clsAfsFile a;

    // A count whose table runs past the end of the file is refused, without a huge allocation.
    for (std::uint32_t count : {0x7FFFFFFFu, 1000000u, static_cast<std::uint32_t>(good.size() / 8)}) {
        Bytes bad = good;
        WriteUInt32LE(bad, 4, count);
        ASSERT_TRUE(a.LoadAFSInfo(f.Write(good, "prev.afs"), 0));
        EXPECT_FALSE(a.LoadAFSInfo(f.Write(bad, "count.afs"), 0)) << count;
        // Nothing of the earlier archive is left behind under the new path.
        EXPECT_EQ(a.m_nCount, 0);
        EXPECT_EQ(a.GetFileName(0), "");
        EXPECT_EQ(a.Path(), f.dir.File("count.afs"));
    }
    // A file cut inside the header.
    EXPECT_FALSE(a.LoadAFSInfo(f.Write(Bytes(good.begin(), good.begin() + 6), "cut.afs"), 0));
    // A negative count is an archive without sub-files.
    Bytes negative = good;
    WriteInt32LE(negative, 4, -3);
    EXPECT_TRUE(a.LoadAFSInfo(f.Write(negative, "neg.afs"), 0));
    EXPECT_EQ(a.m_nCount, 0);

    // A name block shorter than 48 per entry: the missing entries have empty names and dates.
    Bytes shortNames = good;
    WriteUInt32LE(shortNames, 12 + 8 * 3, 48 + 20);
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(shortNames, "short.afs"), 0));
    EXPECT_EQ(a.GetFileName(0), "a.bin");
    EXPECT_EQ(a.GetFileName(1), "");
    EXPECT_EQ(a.GetFileDateTime(1), "");
    // A name block that runs past the end of the file is clipped to it.
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(ReadUInt32LE(good, 8 + 8 * 3) + 60));
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(cut, "cutnames.afs"), 0));
    EXPECT_EQ(a.GetFileName(0), "a.bin");
    EXPECT_EQ(a.GetFileName(2), "");
    // Names without any NUL are read whole, at most 32 bytes.
    Bytes noNul = good;
    std::fill_n(noNul.begin() + ReadUInt32LE(good, 8 + 8 * 3), 48 * 3, 'Q');
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(noNul, "nonul.afs"), 0));
    EXPECT_EQ(a.GetFileName(1), std::string(32, 'Q'));
    // Start offsets out of order give no negative reserved space.
    Bytes unordered = good;
    WriteUInt32LE(unordered, 8 + 8, 100);
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(unordered, "unordered.afs"), 0));
    EXPECT_EQ(a.GetFileSpace(0), 0);
}

TEST(AfsReader, SubFileRunningPastTheEndIsNotExtractedAsSuccess) {
    Fixture f;
    Bytes bad = AfsBuilder().Add("a.bin", Pattern(100)).Build();
    WriteUInt32LE(bad, 12, 1000000);  // size far beyond the file
    clsAfsFile a;
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(bad), 0));
    // An earlier file of the chosen name survives the failure, and nothing is left beside it.
    WriteFile(f.dir.File("out"), {7, 7, 7});
    EXPECT_FALSE(a.ExtractSingleFile(0, f.dir.File("out")));
    EXPECT_EQ(ReadFile(f.dir.File("out")), (Bytes{7, 7, 7}));
    std::int64_t handle = 0;
    EXPECT_EQ(FindMatchingFile(handle, f.dir.Path(), "out?*"), "");
    FindEnd(handle);
}

TEST(AfsReader, RefusesToHoldMoreThanItIsAllowed) {
    Fixture f;
    const std::string path = f.Write(AfsBuilder().Add("a", Pattern(10)).Add("b", Pattern(20)).Build());
    clsAfsFile a;
    ASSERT_TRUE(a.LoadAFSInfo(path, 0));
    const std::int64_t held = a.HeldBytes();
    EXPECT_EQ(held, 2 * 24 + 2 * 48);
    EXPECT_FALSE(a.LoadAFSInfo(path, 0, held - 1));
    EXPECT_EQ(a.m_nCount, 0);
    EXPECT_EQ(a.HeldBytes(), 0);
    EXPECT_TRUE(a.LoadAFSInfo(path, 0, held));
    EXPECT_EQ(a.GetFileName(1), "b");
}

// Each refused load says which file and what of it could not be read, and so does an
// extraction that cannot copy the sub-file whole.
TEST(AfsReader, FailuresNameTheFileAndTheCause) {
    Fixture f;
    const Bytes good = AfsBuilder().Add("a", Pattern(10)).Add("b", Pattern(20)).Build();
    Bytes longTable = good;
    WriteUInt32LE(longTable, 4, 1000000);
    const struct {
        std::string path;
        std::int64_t offset, maxHeld;
        const char* says;
    } cases[] = {
        {f.dir.File("missing.afs"), 0, 1 << 20, "cannot open "},
        {f.Write(Bytes(64, ' '), "spaces.afs"), 0, 1 << 20, "does not begin with an AFS archive's signature"},
        {f.Write(longTable, "long.afs"), 0, 1 << 20, "table of sub-files runs past the end of the file"},
        {f.Write(good, "good.afs"), 0, 10, "more memory than allowed"},
        {f.dir.File("good.afs"), -1, 1 << 20, "the offset is negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        clsAfsFile a;
        const Outcome loaded = a.LoadAFSInfo(c.path, c.offset, c.maxHeld);
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.Reason().find(c.path), std::string::npos) << loaded.Reason();
        EXPECT_NE(loaded.Reason().find(c.says), std::string::npos) << loaded.Reason();
    }

    Bytes runsPast = good;
    WriteUInt32LE(runsPast, 12, 1000000);
    clsAfsFile a;
    ASSERT_TRUE(a.LoadAFSInfo(f.Write(runsPast, "past.afs"), 0));
    const Outcome extracted = a.ExtractSingleFile(0, f.dir.File("out"));
    EXPECT_FALSE(extracted);
    EXPECT_EQ(extracted.Reason(), "cannot copy sub-file 0 whole into " + f.dir.File("out"));
}

TEST(ArchiveNest, LoadsEveryLevelDepthFirst) {
    clsArchiveList list;
    Fixture f;
    AfsBuilder level3;
    level3.Add("leaf.bin", Pattern(10));
    AfsBuilder level2a, level2b;
    level2a.Add("x", Pattern(10)).AddArchive("L3.AFS", level3);
    level2b.Add("y", Pattern(10));
    AfsBuilder level1;
    level1.AddArchive("L2A.AFS", level2a).AddArchive("l2b.afs", level2b);
    AfsBuilder root;
    root.Add("first", Pattern(10)).AddArchive("L1.AFS", level1).AddArchive("OTHER.AFS", level2b);
    const std::string path = f.Write(root.Build());
    ASSERT_TRUE(list.Open(path));
    // Pre-order: L1, L2A, L3, l2b, OTHER.
    ASSERT_EQ(list.m_nLastArchive, 5);
    const std::pair<int, int> expected[] = {{-1, -1}, {0, 1}, {1, 0}, {2, 1}, {1, 1}, {0, 2}};
    for (int k = 0; k <= list.m_nLastArchive; ++k) {
        EXPECT_EQ(list.Node(k).lParentArchive, expected[k].first) << k;
        EXPECT_EQ(list.Node(k).lEntryIndex, expected[k].second) << k;
    }
    EXPECT_EQ(list.Archive(3).GetFileName(0), "leaf.bin");
    EXPECT_EQ(list.ArchivePathOf(3, 0), "1/0/1/0");
    EXPECT_EQ(list.ChildArchiveOf(2, 1), 3);
    EXPECT_EQ(list.ChildArchiveOf(2, 0), -1);
    EXPECT_EQ(list.m_lOriginalSize, FileLength(path));
    EXPECT_EQ(list.m_lModifiedSize, list.m_lOriginalSize);
}

TEST(ArchiveNest, ArchivesThatPointBackAtThemselvesEndTheWalk) {
    clsArchiveList list;
    Fixture f;
    // Sub-file 0 named like an archive starts at offset 0: the archive contains itself.
    Bytes selfRef = AfsBuilder().Add("LOOP.AFS", Pattern(10)).Add("b", Pattern(10)).Build();
    WriteUInt32LE(selfRef, 8, 0);
    ASSERT_TRUE(list.Open(f.Write(selfRef)));
    EXPECT_EQ(list.m_nLastArchive, 1);
    EXPECT_EQ(list.Archive(1).m_nCount, 0);

    // A nested ".AFS" that holds no archive is a folder without sub-files.
    ASSERT_TRUE(list.Open(f.Write(AfsBuilder().Add("FAKE.AFS", Pattern(100)).Build(), "fake.afs")));
    EXPECT_EQ(list.m_nLastArchive, 1);
    EXPECT_EQ(list.Archive(1).m_nCount, 0);

    EXPECT_FALSE(list.Open(f.dir.File("missing")));
    EXPECT_EQ(list.m_nLastArchive, 0);
    EXPECT_EQ(list.Archive(0).m_nCount, 0);
}

TEST(ArchiveNest, SharedArchivesAreLoadedOnce) {
    clsArchiveList list;
    // Six levels of ten entries that all point at the next level: a million archives as a
    // tree, in a file of 3 KB. Each archive is loaded once; the other entries that share it
    // are folders without sub-files.
    Fixture f;
    const Bytes shared = SharedNestArchive(6, 10);
    ASSERT_TRUE(list.Open(f.Write(shared)));
    EXPECT_EQ(list.m_nLastArchive, 60);
    std::int64_t rows = 0;
    int loaded = 0;
    for (int k = 0; k <= list.m_nLastArchive; ++k) {
        rows += list.Archive(k).m_nCount;
        loaded += list.Archive(k).m_nCount > 0;
    }
    EXPECT_EQ(rows, 60);
    EXPECT_EQ(loaded, 6);
    const std::int32_t first = list.ChildArchiveOf(0, 0), second = list.ChildArchiveOf(0, 1);
    EXPECT_EQ(list.Archive(first).m_nCount, 10);
    EXPECT_EQ(list.Archive(second).m_nCount, 0);
    EXPECT_EQ(list.ArchivePathOf(list.ChildArchiveOf(first, 9), 0), "0/9/0");
}

TEST(ArchiveNest, AFailedOpenForgetsThePreviousFileWhole) {
    clsArchiveList list;
    Fixture f;
    ASSERT_TRUE(list.Open(f.Write(AfsBuilder().AddArchive("IN.AFS", AfsBuilder().Add("x", Pattern(9))).Build())));
    ASSERT_EQ(list.m_nLastArchive, 1);
    EXPECT_FALSE(list.Open(f.Write(Pattern(100), "not.afs")));
    EXPECT_EQ(list.m_nLastArchive, 0);
    EXPECT_EQ(list.Archive(0).m_nCount, 0);
    EXPECT_EQ(list.m_sAfsPath, "");
    EXPECT_EQ(list.m_lOriginalSize, 0);
    EXPECT_EQ(list.m_lModifiedSize, 0);
    EXPECT_EQ(list.ChildArchiveOf(0, 0), -1);
}

// Damaged nests at random (fixed seed): whatever loads is a well-formed nest. Every element
// hangs below an earlier one, lies where the archive path of its entry leads (read by the
// resolver, which parses the headers on its own), never re-enters an enclosing archive, and
// holds no more sub-files than its part of the file has room for in its table.
TEST(ArchiveNest, RandomDamageLoadsOnlyAWellFormedNest) {
    clsArchiveList list;
    Fixture f;
    AfsBuilder inner;
    inner.Add("a", Pattern(300)).AddArchive("DEEP.AFS", AfsBuilder().Add("z", Pattern(50)));
    AfsBuilder root;
    root.AddArchive("IN.AFS", inner).Add("b", Pattern(2000)).AddArchive("IN2.AFS", inner);
    const Bytes good = root.Build();
    std::mt19937 rng(7);
    int nested = 0;
    for (int round = 0; round < 300; ++round) {
        Bytes bad = good;
        const int changes = 1 + static_cast<int>(rng() % 8);
        for (int c = 0; c < changes; ++c) {
            // Aim mostly at headers and name blocks, where damage matters.
            const std::size_t at = rng() % 2 ? rng() % 64 : rng() % bad.size();
            bad[at] = static_cast<std::uint8_t>(rng());
        }
        if (rng() % 4 == 0) bad.resize(rng() % bad.size());
        const std::string path = f.Write(bad, "fuzz.afs");
        if (!list.Open(path)) continue;
        SCOPED_TRACE(round);
        const auto length = static_cast<std::int64_t>(bad.size());
        for (int k = 0; k <= list.m_nLastArchive; ++k) {
            const AfsNode& node = list.Node(k);
            const clsAfsFile& a = *node.oArchive;
            if (a.m_nCount > 0) {
                EXPECT_LE(16 + 8 * static_cast<std::int64_t>(a.m_nCount), length - a.BaseOffset()) << k;
            }
            for (int i = 0; i < a.m_nCount && i < 50; ++i) {
                (void)a.GetFileName(i);
                (void)a.GetFileDateTime(i);
                (void)a.GetFileSpace(i);
            }
            if (k == 0) continue;
            ASSERT_GE(node.lParentArchive, 0);
            ASSERT_LT(node.lParentArchive, k);
            ASSERT_TRUE(list.Archive(node.lParentArchive).InRange(node.lEntryIndex)) << k;
            if (a.m_nCount <= 0) continue;
            ++nested;
            EXPECT_EQ(ResolveArchivePath(path, 0, list.ArchivePathOf(node.lParentArchive, node.lEntryIndex)), a.BaseOffset()) << k;
            for (std::int32_t up = node.lParentArchive; up >= 0; up = list.Node(up).lParentArchive)
                EXPECT_NE(list.Archive(up).BaseOffset(), a.BaseOffset()) << k;
        }
    }
    // Enough of the damaged nests still load nested archives for the checks to bite.
    EXPECT_GT(nested, 100);
}
