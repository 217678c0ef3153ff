// Whole-nest regeneration and the carrying of reserved-space changes up the nest. Every
// regenerated file is walked with the independent checker: each archive where its parent's
// table says, each start the previous start plus its new space, the copy words of the table as
// loaded, every sub-file's data followed by zero bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/afs_builder.h"
#include "testkit/afs_checker.h"
#include "workbench/archive_list.h"
#include "workbench/regenerate.h"
#include "workbench/reserved_space.h"
#include "testkit/host_system.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// root: a.bin, L1.AFS { x.bin, L2.AFS { leaf.bin, leaf2.bin }, y.bin }, FAKE.AFS (not an
// archive), z.bin.
Bytes Nest() {
    AfsBuilder l2;
    l2.Add("leaf.bin", Pattern(100, 3)).Add("leaf2.bin", Pattern(2100, 4));
    AfsBuilder l1;
    l1.Add("x.bin", Pattern(10, 5)).AddArchive("L2.AFS", l2).Add("y.bin", Pattern(3000, 6), 8192);
    AfsBuilder root;
    root.Add("a.bin", Pattern(5000, 7)).AddArchive("L1.AFS", l1).Add("FAKE.AFS", Pattern(700, 8)).Add("z.bin", Pattern(1, 9));
    return root.Build();
}

struct NestFixture {
    clsArchiveList list;
    TempDir dir;
    std::string path = dir.File("nest.afs");
    std::string out = dir.File("out.afs");
    Bytes original = Nest();
    NestFixture() {
        WriteFile(path, original);
        EXPECT_TRUE(list.Open(path));
        EXPECT_EQ(list.m_nLastArchive, 3);  // L1, L2 and the element of FAKE.AFS
    }
    std::int32_t L1() const { return list.ChildArchiveOf(0, 1); }
    std::int32_t L2() const { return list.ChildArchiveOf(L1(), 1); }
    std::vector<std::string> Files() const { return NamesIn(dir.Path()); }
};

std::vector<std::int64_t> NewSpaces(const clsAfsFile& a) {
    std::vector<std::int64_t> s;
    for (std::int32_t i = 0; i < a.m_nCount; ++i) s.push_back(a.GetNewFileSpace(i));
    return s;
}

// Checks archive k of the list written at `base` of `out`, and every archive nested in it.
void CheckNest(const clsArchiveList& list, const Bytes& original, const Bytes& out, std::int32_t k, std::int64_t base) {
    const clsAfsFile& a = list.Archive(k);
    SCOPED_TRACE("archive " + std::to_string(k));
    EXPECT_EQ(LayoutProblems(out, base, NewSpaces(a), HeaderWords(original, a.BaseOffset())), std::vector<std::string>{});
    const WrittenArchive w = ParseWritten(out, base);
    for (std::int32_t i = 0; i < a.m_nCount; ++i) {
        const std::int64_t start = base + w.starts[static_cast<std::size_t>(i)];
        const std::int32_t child = list.ChildArchiveOf(k, i);
        if (child > 0 && a.GetFileName(i) != "FAKE.AFS") {
            CheckNest(list, original, out, child, start);
            continue;
        }
        const std::int64_t kept = std::min<std::int64_t>(a.GetActualFileSize(i), a.GetNewFileSpace(i));
        const auto from = static_cast<std::size_t>(a.GetFileStartOffset(i));
        EXPECT_EQ(Bytes(out.begin() + start, out.begin() + start + kept), Bytes(original.begin() + from, original.begin() + from + kept))
            << a.GetFileName(i);
        EXPECT_TRUE(AllZero(out, start + kept, start + a.GetNewFileSpace(i))) << a.GetFileName(i);
    }
}

TEST(Regenerate, UnchangedNestKeepsItsLayout) {
    NestFixture f;
    ASSERT_TRUE(RegenerateArchive(f.list, f.out).Ok());
    const Bytes out = ReadFile(f.out);
    EXPECT_EQ(out.size(), f.original.size());
    CheckNest(f.list, f.original, out, 0, 0);
    // y.bin holds 3000 bytes in 8192 reserved: recorded as 8192 − 2047. Everything else comes
    // out as it was.
    const std::int64_t ySize = 8192 + 28;
    EXPECT_EQ(Le32(out, ySize), 6145u);
    Bytes expect = f.original;
    std::copy(out.begin() + ySize, out.begin() + ySize + 4, expect.begin() + ySize);
    EXPECT_EQ(out, expect);
    EXPECT_EQ(ReadFile(f.path), f.original);
    EXPECT_EQ(f.Files(), (std::vector<std::string>{"nest.afs", "out.afs"}));
}

TEST(Regenerate, RaisingADeepSubFileGrowsEveryEnclosingEntry) {
    NestFixture f;
    clsAfsFile& l2 = f.list.Archive(f.L2());
    clsAfsFile& l1 = f.list.Archive(f.L1());
    clsAfsFile& root = f.list.Archive(0);
    const std::int64_t l1Entry = root.GetNewFileSpace(1), l2Entry = l1.GetNewFileSpace(1);
    EXPECT_EQ(ChangeNewFileSpace(f.list, f.L2(), 0, l2.GetNewFileSpace(0) + 4096), 4096);
    EXPECT_EQ(f.list.m_lModifiedSize, f.list.m_lOriginalSize + 4096);
    EXPECT_EQ(l1.GetNewFileSpace(1), l2Entry + 4096);
    EXPECT_EQ(root.GetNewFileSpace(1), l1Entry + 4096);
    // Cutting a sub-file below its size keeps its first bytes.
    EXPECT_EQ(ChangeNewFileSpace(f.list, 0, 0, 2048), 2048 - 6144);

    EXPECT_EQ(RegeneratedLength(f.list), static_cast<std::int64_t>(f.original.size()) + 4096 - 4096);
    ASSERT_TRUE(RegenerateArchive(f.list, f.out).Ok());
    const Bytes out = ReadFile(f.out);
    EXPECT_EQ(static_cast<std::int64_t>(out.size()), f.list.m_lModifiedSize);
    CheckNest(f.list, f.original, out, 0, 0);
    // The regeneration leaves the list describing the opened file.
    EXPECT_EQ(root.GetFileSpace(1), l1Entry);
    EXPECT_EQ(root.GetNewFileSpace(1), l1Entry + 4096);

    // The new file opens as a nest again, with the new spaces as its reserved spaces.
    ASSERT_TRUE(f.list.Open(f.out));
    EXPECT_EQ(f.list.Node(f.L2()).oArchive->GetFileSpace(0), 2048 + 4096);
    EXPECT_EQ(f.list.Archive(0).GetFileSpace(0), 2048);
}

TEST(Regenerate, ReservedSpacesNeverBecomeNegative) {
    NestFixture f;
    clsAfsFile& l2 = f.list.Archive(f.L2());
    clsAfsFile& root = f.list.Archive(0);
    EXPECT_EQ(ChangeNewFileSpace(f.list, 0, 3, -5), -2048);
    EXPECT_EQ(root.GetNewFileSpace(3), 0);
    // The entry of L1 in the root is lowered to 1000; lowering leaf2 (4096) by everything can
    // then take no more than those 1000 bytes from every level.
    ChangeNewFileSpace(f.list, 0, 1, 1000);
    const std::int64_t before = f.list.m_lModifiedSize;
    EXPECT_EQ(ChangeNewFileSpace(f.list, f.L2(), 1, 0), -1000);
    EXPECT_EQ(l2.GetNewFileSpace(1), 4096 - 1000);
    EXPECT_EQ(root.GetNewFileSpace(1), 0);
    EXPECT_EQ(f.list.m_lModifiedSize, before - 1000);
    EXPECT_EQ(ChangeNewFileSpace(f.list, f.L2(), 7, 4096), 0);  // no such sub-file
    EXPECT_EQ(ChangeNewFileSpace(f.list, 9, 0, 4096), 0);       // no such archive
}

TEST(Regenerate, NeverWritesOverTheOpenedFile) {
    NestFixture f;
    const bool linked = testkit::MakeSymlink(f.path, f.dir.File("link.afs"));
    fs::create_hard_link(f.path, f.dir.File("hard.afs"));
    const std::string relative = fs::relative(f.path, fs::current_path()).string();
    std::string upper = f.path;
    upper.replace(upper.size() - 8, 8, "NEST.AFS");
    for (const std::string& target : {f.path, upper, relative, f.dir.File("link.afs"), f.dir.File("hard.afs"),
                                      f.dir.File("./nest.afs")}) {
        if (!linked && target == f.dir.File("link.afs")) continue;
        if (target.empty()) continue;  // Windows: no relative path leads to another drive than the current folder's
        SCOPED_TRACE(target);
        EXPECT_TRUE(IsOpenedArchive(f.list, target));
        EXPECT_EQ(RegenerateArchive(f.list, target).result, RegenResult::SameAsOpened);
    }
    EXPECT_EQ(ReadFile(f.path), f.original);
    if (!linked) {
        EXPECT_EQ(f.Files(), (std::vector<std::string>{"hard.afs", "nest.afs"}));
        GTEST_SKIP() << "the archive named through a symbolic link: " << testkit::kNoSymlinks;
    }
    EXPECT_EQ(f.Files(), (std::vector<std::string>{"hard.afs", "link.afs", "nest.afs"}));
}

TEST(Regenerate, NestedArchiveThatOutgrowsItsSlotIsRefusedBeforeWriting) {
    NestFixture f;
    WriteFile(f.out, Pattern(10));  // an older file of that name stays as it was
    ChangeNewFileSpace(f.list, 0, 1, 4096);  // the entry of L1, whose archive needs far more
    const RegenOutcome r = RegenerateArchive(f.list, f.out);
    EXPECT_EQ(r.result, RegenResult::NestedTooLarge);
    EXPECT_NE(r.Reason().find("L1.AFS (1)"), std::string::npos) << r.Reason();
    EXPECT_NE(r.Reason().find("4096"), std::string::npos) << r.Reason();
    EXPECT_EQ(RegeneratedLength(f.list), -1);
    EXPECT_EQ(ReadFile(f.out), Pattern(10));
    EXPECT_EQ(f.Files(), (std::vector<std::string>{"nest.afs", "out.afs"}));
}

TEST(Regenerate, AnArchiveNamedSubFileWithoutAnArchiveKeepsItsData) {
    NestFixture f;
    ChangeNewFileSpace(f.list, 0, 2, 8192);  // FAKE.AFS grows; its 700 bytes move with it
    ASSERT_TRUE(RegenerateArchive(f.list, f.out).Ok());
    const Bytes out = ReadFile(f.out);
    CheckNest(f.list, f.original, out, 0, 0);
    const WrittenArchive w = ParseWritten(out, 0);
    EXPECT_EQ(Bytes(out.begin() + w.starts[2], out.begin() + w.starts[2] + 700), Pattern(700, 8));
    EXPECT_EQ(w.sizes[2], 8192u - 2047u);
}

TEST(Regenerate, CancelledOrFailedLeavesNothingUnderTheChosenName) {
    NestFixture f;
    WriteFile(f.out, Pattern(10));
    int calls = 0;
    const RegenOutcome cancelled = RegenerateArchive(f.list, f.out, [&](std::int64_t, std::int64_t) { return ++calls < 1; });
    EXPECT_EQ(cancelled.result, RegenResult::Cancelled);
    EXPECT_EQ(ReadFile(f.out), Pattern(10));
    EXPECT_EQ(f.Files(), (std::vector<std::string>{"nest.afs", "out.afs"}));

    EXPECT_EQ(RegenerateArchive(f.list, f.dir.File("no/such/folder.afs")).result, RegenResult::CannotCreate);
    fs::create_directory(f.dir.File("folder.afs"));
    EXPECT_EQ(RegenerateArchive(f.list, f.dir.File("folder.afs")).result, RegenResult::WriteFailed);
    EXPECT_EQ(f.Files(), (std::vector<std::string>{"folder.afs", "nest.afs", "out.afs"}));

    // Progress ends at the length of the new file.
    std::int64_t last = 0, total = 0;
    ASSERT_TRUE(RegenerateArchive(f.list, f.out, [&](std::int64_t done, std::int64_t all) {
                    last = done, total = all;
                    return true;
                }).Ok());
    EXPECT_EQ(total, static_cast<std::int64_t>(f.original.size()));
    EXPECT_EQ(last, total);
}

TEST(Regenerate, SourceThatCannotBeReadIsReported) {
    NestFixture f;
    fs::remove(f.path);
    EXPECT_EQ(RegenerateArchive(f.list, f.out).result, RegenResult::CannotReadSource);
    EXPECT_FALSE(fs::exists(f.out));
}

}  // namespace
