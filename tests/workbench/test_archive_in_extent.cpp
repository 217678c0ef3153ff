// An archive opened at its extent inside a larger file (a file of a disc image): beyond 2 GiB
// as on a DVD, with its nest, the bounds every in-place write keeps, and nothing written
// outside the extent.
#include <gtest/gtest.h>


#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "testkit/host_system.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

constexpr std::int64_t kFarOffset = std::int64_t{3} << 30;  // 3 GiB: past every signed 32-bit offset

// A sparse file with the archive (a.bin, SUB.AFS { in.bin }) at 3 GiB and other bytes after it.
struct FarArchive {
    clsArchiveList list;
    TempDir dir;
    std::string path = dir.File("disc.img");
    Bytes archive;
    std::int64_t end = 0;
    FarArchive() {
        AfsBuilder inner;
        inner.Add("in.bin", Pattern(10, 3));
        AfsBuilder root;
        root.Add("a.bin", Pattern(100, 1)).AddArchive("SUB.AFS", inner);
        archive = root.Build();
        end = kFarOffset + static_cast<std::int64_t>(archive.size());
        EXPECT_TRUE(WriteFile(path, {}));
        BinaryFile file(path, BinaryFile::Mode::Write);
        EXPECT_TRUE(file.WriteAt(kFarOffset, archive.data(), static_cast<std::int64_t>(archive.size())));
        const Bytes after = Pattern(4096, 9);
        EXPECT_TRUE(file.WriteAt(end, after.data(), 4096));
    }
    Bytes Read(std::int64_t at, std::int64_t n) const {
        Bytes bytes(static_cast<std::size_t>(n));
        BinaryFile file(path, BinaryFile::Mode::Read);
        EXPECT_TRUE(file.ReadAt(at, bytes.data(), n));
        return bytes;
    }
};

TEST(ArchiveInExtent, OpensBeyondTwoGibibytesWithItsNestAndItsBounds) {
    FarArchive f;
    ASSERT_TRUE(f.list.OpenAt(f.path, kFarOffset, f.end, "/DATA_E.AFS"));
    EXPECT_EQ(f.list.m_lOriginalSize, static_cast<std::int64_t>(f.archive.size()));
    EXPECT_EQ(f.list.m_sInnerPath, "/DATA_E.AFS");
    ASSERT_EQ(f.list.m_nLastArchive, 1);
    EXPECT_EQ(f.list.Archive(0).BaseOffset(), kFarOffset);
    EXPECT_EQ(f.list.Archive(1).GetFileName(0), "in.bin");
    EXPECT_EQ(f.list.Archive(1).BaseOffset(), f.list.Archive(0).GetFileStartOffset(1));
    std::int64_t from = 0, to = 0;
    ASSERT_TRUE(NestBounds(f.list, 0, from, to));
    EXPECT_EQ(from, kFarOffset);
    EXPECT_EQ(to, f.end);

    // Extracted and imported in place as in an archive file of its own.
    ASSERT_TRUE(f.list.Archive(1).ExtractSingleFile(0, f.dir.File("in.bin")));
    EXPECT_EQ(ReadFile(f.dir.File("in.bin")), Pattern(10, 3));
    WriteFile(f.dir.File("new.bin"), Pattern(500, 4));
    ASSERT_TRUE(ImportSubFile(f.list, 1, 0, f.dir.File("new.bin"), {}));
    ASSERT_TRUE(RebuildNameBlockInNest(f.list, 1));
    ASSERT_TRUE(f.list.OpenAt(f.path, kFarOffset, f.end, "/DATA_E.AFS"));
    ASSERT_TRUE(f.list.Archive(1).ExtractSingleFile(0, f.dir.File("in.bin")));
    EXPECT_EQ(ReadFile(f.dir.File("in.bin")), Pattern(500, 4));
    EXPECT_EQ(f.Read(f.end, 4096), Pattern(4096, 9));
}

// The extent ends before the archive's last slot does (a damaged table, or an extent cut
// short): the slot reaching past it is refused, the bytes beyond the extent stay as they were.
TEST(ArchiveInExtent, NothingIsWrittenPastTheExtentsEnd) {
    FarArchive f;
    const std::int64_t cut = f.end - 4096;  // inside SUB.AFS's slot (the name block's 2048 follow it)
    ASSERT_TRUE(f.list.OpenAt(f.path, kFarOffset, cut, "/DATA_E.AFS"));
    WriteFile(f.dir.File("new.bin"), Pattern(50, 4));
    EXPECT_TRUE(SlotInsideNest(f.list, 0, 0));
    EXPECT_FALSE(SlotInsideNest(f.list, 0, 1));
    const Bytes before = f.Read(cut, 4096 + 4096);
    EXPECT_FALSE(ImportSubFile(f.list, 0, 1, f.dir.File("new.bin"), {}));
    EXPECT_EQ(f.Read(cut, 4096 + 4096), before);
    // Nested archives outside the extent are not loaded. With the extent ending at SUB.AFS,
    // the name block past it is not read either: the sub-files then have no names, and nothing
    // marks SUB.AFS as an archive.
    ASSERT_TRUE(f.list.OpenAt(f.path, kFarOffset, f.list.Archive(0).GetFileStartOffset(1), "/DATA_E.AFS"));
    EXPECT_EQ(f.list.m_nLastArchive, 0);
    EXPECT_EQ(f.list.Archive(0).GetFileName(1), "");
}

}  // namespace
