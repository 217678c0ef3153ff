// The archive writer: importing into a slot, rewriting the name block, rebuilding an archive
// with new reserved spaces. Written archives are read back both by the independent checker
// and by clsAfsFile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/afs_file.h"
#include "testkit/afs_builder.h"
#include "testkit/afs_checker.h"
#include "testkit/small_disk.h"
#include "platform/binary_file.h"
#include "platform/journal.h"
#include "testkit/host_system.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }

void SetLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// a.bin (stored size 3000, space 4096), b.bin (10 bytes) and c.bin (20 bytes). The slot of
// a.bin holds non-zero bytes after its stored size, as archives of other tools may, so that
// an import must clear the whole slot, not only up to the old size.
struct ImportFixture {
    TempDir dir;
    std::string path = dir.File("x.afs");
    Bytes original;
    clsAfsFile afs;
    ImportFixture() {
        AfsBuilder b;
        b.Add("a.bin", Pattern(3000), 4096).Add("b.bin", Pattern(10, 9)).Add("c.bin", Pattern(20, 5));
        original = b.Build();
        std::fill(original.begin() + 2048 + 3000, original.begin() + 2048 + 4096, 0xCC);
        WriteFile(path, original);
        EXPECT_TRUE(afs.LoadAFSInfo(path, 0));
    }
    std::string Input(std::size_t n) {
        const std::string in = dir.File("in" + std::to_string(n));
        WriteFile(in, Pattern(n, 77));
        return in;
    }
};

TEST(AfsImport, WritesDataSizeAndPaddingOfTheWholeSlot) {
    struct Case {
        std::size_t n;
        std::uint32_t storedSize;
    };
    // A short file records space − 2047; a file of the whole space records its length and
    // leaves no padding.
    for (const Case c : {Case{100, 2049}, Case{4096, 4096}, Case{2500, 2500}}) {
        SCOPED_TRACE(c.n);
        ImportFixture f;
        int noRoom = 0;
        ASSERT_TRUE(f.afs.ImportSingleFile(0, f.Input(c.n), [&] { ++noRoom; }));
        EXPECT_EQ(noRoom, 0);
        const Bytes after = ReadFile(f.path);
        ASSERT_EQ(after.size(), f.original.size());
        EXPECT_EQ(Le32(after, 12), c.storedSize);
        EXPECT_EQ(f.afs.GetActualFileSize(0), c.storedSize);
        EXPECT_EQ(Slice(after, 2048, c.n), Pattern(c.n, 77));
        EXPECT_TRUE(AllZero(after, 2048 + static_cast<std::int64_t>(c.n), 2048 + 4096));
        // Nothing outside the slot, its size field and the size's copy in the name block (the
        // last word of entry 2, which copies the header word at 12) moved.
        Bytes expect = f.original;
        SetLe32(expect, 12, c.storedSize);
        SetLe32(expect, Le32(expect, 8 + 8 * 3) + 48 * 2 + 44, c.storedSize);
        std::copy(after.begin() + 2048, after.begin() + 2048 + 4096, expect.begin() + 2048);
        EXPECT_EQ(after, expect);
    }
}

TEST(AfsImport, LeavesTheSizeFieldAloneWhenTheLengthIsUnchanged) {
    // Stored size 100 in a slot of 4096: importing 100 bytes keeps 100 (not 4096 − 2047).
    TempDir dir;
    AfsBuilder b;
    b.Add("a.bin", Pattern(100), 4096);
    WriteFile(dir.File("x.afs"), b.Build());
    WriteFile(dir.File("in"), Pattern(100, 3));
    clsAfsFile afs;
    ASSERT_TRUE(afs.LoadAFSInfo(dir.File("x.afs"), 0));
    ASSERT_TRUE(afs.ImportSingleFile(0, dir.File("in")));
    EXPECT_EQ(Le32(ReadFile(dir.File("x.afs")), 12), 100u);
}

TEST(AfsImport, RefusesWhatDoesNotFitOrCannotBeRead) {
    ImportFixture f;
    int noRoom = 0;
    EXPECT_FALSE(f.afs.ImportSingleFile(0, f.Input(4097), [&] { ++noRoom; }));
    EXPECT_EQ(noRoom, 1);
    EXPECT_FALSE(f.afs.ImportSingleFile(0, f.dir.File("missing"), [&] { ++noRoom; }));
    EXPECT_FALSE(f.afs.ImportSingleFile(3, f.Input(1), [&] { ++noRoom; }));
    EXPECT_FALSE(f.afs.ImportSingleFile(-1, f.Input(1), [&] { ++noRoom; }));
    EXPECT_EQ(noRoom, 1);
    EXPECT_EQ(ReadFile(f.path), f.original);
    EXPECT_EQ(f.afs.GetActualFileSize(0), 3000u);
}

TEST(AfsImport, AFullDiskAtAnyPointLeavesTheArchiveAsItWas) {
    // The disk fills after every number of bytes in turn: while the journal is written, while
    // the data goes in, while the padding does, at the size field and at the name block's copy
    // word, written last (every byte of the last hundred before the import fits). Each import
    // either completes or leaves the archive byte for byte as it was, and says what failed.
    int failures = 0;
    std::int64_t fits = -1;
    for (std::int64_t room = 0;; room = fits < 0 ? room + (room < 64 ? 1 : 97) : room + 1) {
        if (fits >= 0 && room > fits) break;
        SCOPED_TRACE(room);
        ImportFixture f;
        const std::string in = f.Input(100);
        SimulateFullDiskAfter(room);
        const Outcome imported = f.afs.ImportSingleFile(0, in);
        SimulateFullDiskAfter(-1);
        if (imported) {
            EXPECT_EQ(Le32(ReadFile(f.path), 12), 2049u);
            if (fits < 0) fits = room, room -= 98;  // then byte by byte up to it
            continue;
        }
        ++failures;
        EXPECT_EQ(ReadFile(f.path), f.original);
        EXPECT_EQ(f.afs.GetActualFileSize(0), 3000u);
        EXPECT_EQ(imported.Reason(), "Cannot write " + f.path + ": No space left on device; the sub-file was left as it was.");
    }
    EXPECT_GT(failures, 40);
}

// Each in-place write of an archive killed after each of its changes to the disk in turn (that
// change whole or torn): once the archive is opened again it reads wholly as before or wholly
// as after, with no journal left.
TEST(AfsImport, AKillAtAnyWriteLeavesTheArchiveWhollyOldOrWhollyNew) {
    enum Kind { Import, ImportSameSize, NameBlock };
    for (const Kind kind : {Import, ImportSameSize, NameBlock}) {
        SCOPED_TRACE(kind);
        // A fresh fixture; for the name-block rewrite its copy words are spoilt on disk first.
        const auto prepare = [kind](ImportFixture& f) {
            if (kind != NameBlock) return;
            const std::uint32_t names = Le32(f.original, 8 + 8 * 3);
            for (int k = 0; k < 3; ++k) SetLe32(f.original, names + 48 * k + 44, 0xDEADBEEF);
            WriteFile(f.path, f.original);
        };
        const auto run = [kind](ImportFixture& f, const std::string& in) {
            return (kind == NameBlock ? f.afs.RebuildNameBlock() : f.afs.ImportSingleFile(0, in)).Ok();
        };
        const std::size_t n = kind == ImportSameSize ? 3000 : 100;
        Bytes expected;
        std::int64_t steps = 0;
        {
            ImportFixture f;
            const std::string in = f.Input(n);
            prepare(f);
            steps = WritesMade();
            ASSERT_TRUE(run(f, in));
            steps = WritesMade() - steps;
            expected = ReadFile(f.path);
            ASSERT_NE(expected, f.original);
        }
        for (std::int64_t k = 0; k < steps; ++k) {
            for (const bool torn : {false, true}) {
                ImportFixture f;
                const std::string in = f.Input(n);
                prepare(f);
                StopWritingAfter(k, torn);
                run(f, in);
                StopWritingAfter(-1);
                const JournalRecovery r = RecoverUnfinishedChange(f.path);
                EXPECT_NE(r.result, JournalRecovery::Result::LeftAlone) << r.sMessage;
                const Bytes after = ReadFile(f.path);
                EXPECT_TRUE(after == f.original || after == expected) << "killed after change " << k << (torn ? " (torn)" : "");
                EXPECT_FALSE(std::filesystem::exists(JournalPathFor(f.path))) << k;
                EXPECT_FALSE(std::filesystem::exists(JournalPathFor(f.path) + ".new")) << k;
            }
        }
    }
}

TEST(AfsImport, WriteProtectionIsLiftedOnlyForAnImportThatGoesAhead) {
    struct Case {
        std::size_t n;
        std::int64_t room;  // bytes the disk takes (−1: no limit)
        bool imported;
        bool writableAfter;
    };
    namespace fs = std::filesystem;
    for (const Case c : {Case{4097, -1, false, false}, Case{100, 10, false, false}, Case{100, -1, true, true}}) {
        SCOPED_TRACE(c.n);
        ImportFixture f;
        fs::permissions(f.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const std::string in = f.Input(c.n);
        SimulateFullDiskAfter(c.room);
        EXPECT_EQ(f.afs.ImportSingleFile(0, in).Ok(), c.imported);
        SimulateFullDiskAfter(-1);
        EXPECT_EQ((fs::status(f.path).permissions() & fs::perms::owner_write) != fs::perms::none, c.writableAfter);
        if (!c.imported) {
            EXPECT_EQ(ReadFile(f.path), f.original);
        }
    }
}

TEST(AfsImport, ASparseArchiveOnAFullDiskIsRefusedUntouched) {
    // A real full disk: a small file system holding an archive whose slot is a hole, and a
    // filler that takes the rest of the room.
    TempDir dir;
    const SmallDisk disk(256 * 1024);
    if (!disk.Ready()) GTEST_SKIP() << disk.WhyNotReady();
    AfsBuilder b;
    b.Add("big.bin", Bytes(), 200 * 1024).Add("tail.bin", Pattern(10, 4));
    Bytes archive = b.Build();
    const std::string path = disk.File("x.afs");
    {
        // Written around the slot, which stays a hole.
        BinaryFile out(path, BinaryFile::Mode::Create);
        ASSERT_TRUE(out.WriteAt(0, archive.data(), 2048));
        ASSERT_TRUE(out.WriteAt(2048 + 200 * 1024, archive.data() + 2048 + 200 * 1024,
                                static_cast<std::int64_t>(archive.size()) - 2048 - 200 * 1024));
    }
    disk.Fill();
    WriteFile(dir.File("in"), Pattern(150 * 1024, 3));
    clsAfsFile afs;
    ASSERT_TRUE(afs.LoadAFSInfo(path, 0));
    const Outcome imported = afs.ImportSingleFile(0, dir.File("in"));
    EXPECT_FALSE(imported);
    EXPECT_EQ(imported.Reason().rfind("Cannot write " + path + ": No space left on device", 0), 0u) << imported.Reason();
    EXPECT_EQ(ReadFile(path), archive);
}

TEST(AfsImport, RefusesASlotThatRunsPastTheEndOfTheFile) {
    ImportFixture f;
    Bytes damaged = f.original;
    SetLe32(damaged, 8 + 8 * 3, 0x100000);  // name block far beyond the file: last slot huge
    WriteFile(f.path, damaged);
    ASSERT_TRUE(f.afs.LoadAFSInfo(f.path, 0));
    EXPECT_FALSE(f.afs.ImportSingleFile(2, f.Input(5)));
    EXPECT_EQ(ReadFile(f.path), damaged);
}

TEST(AfsImport, WritesIntoANestedArchiveAtItsOwnOffsets) {
    TempDir dir;
    AfsBuilder inner;
    inner.Add("x.bin", Pattern(50)).Add("y.bin", Pattern(60));
    AfsBuilder outer;
    outer.Add("first.bin", Pattern(5000)).AddArchive("IN.AFS", inner).Add("last.bin", Pattern(7));
    const Bytes original = outer.Build();
    WriteFile(dir.File("x.afs"), original);
    WriteFile(dir.File("in"), Pattern(30, 5));
    clsAfsFile top, nested;
    ASSERT_TRUE(top.LoadAFSInfo(dir.File("x.afs"), 0));
    const auto base = static_cast<std::int32_t>(top.GetFileStartOffset(1));
    ASSERT_TRUE(nested.LoadAFSInfo(dir.File("x.afs"), base));
    ASSERT_TRUE(nested.ImportSingleFile(1, dir.File("in")));
    ASSERT_TRUE(nested.RebuildNameBlock());
    const Bytes after = ReadFile(dir.File("x.afs"));
    EXPECT_EQ(Le32(after, base + 20), 30u);
    const std::int64_t start = base + Le32(after, base + 16);
    EXPECT_EQ(Slice(after, static_cast<std::size_t>(start), 30), Pattern(30, 5));
    // The name block's entries keep their copy words: the count and the start of sub-file 0.
    const std::int64_t names = base + Le32(after, base + 24);
    EXPECT_EQ(Le32(after, names + 44), 2u);
    EXPECT_EQ(Le32(after, names + 48 + 44), 2048u);
    // The parent's other sub-files are untouched.
    EXPECT_EQ(Slice(after, 0, static_cast<std::size_t>(base)), Slice(original, 0, static_cast<std::size_t>(base)));
    const auto innerEnd = static_cast<std::size_t>(base + inner.Build().size());
    EXPECT_EQ(Slice(after, innerEnd, after.size() - innerEnd), Slice(original, innerEnd, original.size() - innerEnd));
}

TEST(AfsNameBlock, CopyWordsFollowTheCurrentTable) {
    ImportFixture f;
    ASSERT_TRUE(f.afs.ImportSingleFile(0, f.Input(100)));  // stored size 3000 → 2049
    // Spoil the copy words on disk: the rebuild must write all of them again.
    Bytes spoiled = ReadFile(f.path);
    const std::uint32_t names = Le32(spoiled, 8 + 8 * 3);
    for (int k = 0; k < 3; ++k) SetLe32(spoiled, names + 48 * k + 44, 0xDEADBEEF);
    WriteFile(f.path, spoiled);
    ASSERT_TRUE(f.afs.RebuildNameBlock());
    const Bytes after = ReadFile(f.path);
    EXPECT_EQ(Le32(after, names + 44), 3u);               // the count
    EXPECT_EQ(Le32(after, names + 48 + 44), 2048u);       // start of sub-file 0
    EXPECT_EQ(Le32(after, names + 2 * 48 + 44), 2049u);   // size of sub-file 0, as imported
    EXPECT_EQ(Slice(after, names, 32), Slice(f.original, names, 32));  // names untouched
    EXPECT_FALSE(clsAfsFile().RebuildNameBlock());        // nothing loaded: no file to open
}

TEST(AfsNameBlock, SingleEmptySlotNeverWritesPastItsArchive) {
    // A 2048-byte single-empty archive nested before another sub-file: its stored name block
    // offset points at the next sub-file of the parent, which must stay as it was.
    TempDir dir;
    AfsBuilder empty;
    empty.Add("", Bytes{}, 0, {2001, 2, 3, 4, 5, 6});
    AfsBuilder outer;
    outer.AddArchive("E.AFS", empty).Add("next.bin", Pattern(2048, 11));
    const Bytes original = outer.Build();
    WriteFile(dir.File("x.afs"), original);
    clsAfsFile top, nested;
    ASSERT_TRUE(top.LoadAFSInfo(dir.File("x.afs"), 0));
    ASSERT_TRUE(nested.LoadAFSInfo(dir.File("x.afs"), static_cast<std::int32_t>(top.GetFileStartOffset(0))));
    ASSERT_EQ(nested.GetFileName(0), "AFS");
    ASSERT_TRUE(nested.RebuildNameBlock());
    const Bytes after = ReadFile(dir.File("x.afs"));
    EXPECT_EQ(after, original);
    ASSERT_TRUE(nested.LoadAFSInfo(dir.File("x.afs"), static_cast<std::int32_t>(top.GetFileStartOffset(0))));
    EXPECT_EQ(nested.GetFileDate(0)->year, 2001);
}

TEST(AfsNameBlock, FillingASingleEmptySlotKeepsTheStoredNameEntry) {
    // One empty sub-file with 2048 bytes reserved: it is read as the single empty slot (its
    // entry taken from the archive's start), yet a name entry of its own lies at the name
    // block offset. Importing into it and rewriting the name block must not put the header's
    // bytes over that entry.
    TempDir dir;
    AfsBuilder b;
    b.Add("only.bin", Bytes{}, 2048);
    const Bytes original = b.Build();
    WriteFile(dir.File("x.afs"), original);
    clsAfsFile afs;
    ASSERT_TRUE(afs.LoadAFSInfo(dir.File("x.afs"), 0));
    ASSERT_EQ(afs.GetFileName(0), "AFS");
    WriteFile(dir.File("in"), Pattern(100, 3));
    ASSERT_TRUE(afs.ImportSingleFile(0, dir.File("in")));
    ASSERT_TRUE(afs.RebuildNameBlock());
    const Bytes after = ReadFile(dir.File("x.afs"));
    const std::uint32_t names = Le32(original, 16);
    EXPECT_EQ(Slice(after, names, 48), Slice(original, names, 48));
    ASSERT_TRUE(afs.LoadAFSInfo(dir.File("x.afs"), 0));
    EXPECT_EQ(afs.GetFileName(0), "only.bin");
    EXPECT_EQ(afs.GetActualFileSize(0), 100u);
}

// Rebuilds `afs` into a fresh file (pre-filled with 0xEE so that skipped gaps show) at
// `offset` and returns its bytes; `reported` receives the sum of the progress reported.
Bytes Rebuild(clsAfsFile& afs, const std::string& out, std::int64_t offset = 0, std::int64_t prefill = 0,
              std::int64_t* reported = nullptr) {
    WriteFile(out, Bytes(static_cast<std::size_t>(prefill), 0xEE));
    BinaryFile file(out, BinaryFile::Mode::Write);
    std::int64_t sum = 0;
    EXPECT_TRUE(afs.RebuildAFS(file, offset, [&](std::int64_t n) { return (sum += n) > 0; }));
    if (reported != nullptr) *reported = sum;
    file.Close();
    return ReadFile(out);
}

std::vector<std::int64_t> NewSpaces(const clsAfsFile& afs) {
    std::vector<std::int64_t> s;
    for (std::int32_t i = 0; i < afs.m_nCount; ++i) s.push_back(afs.GetNewFileSpace(i));
    return s;
}

TEST(AfsRebuild, HeaderLengthFollowsTheCount) {
    struct Case {
        int count;
        std::int64_t header, nameBlock;
    };
    // 16 + 8·254 = 2048 exactly, 16 + 8·255 one entry more (where 8 + 8·255 would still be
    // 2048); 300 entries need 4096; 100 name entries are 4800 bytes padded with 1344 zeros.
    for (const Case c : {Case{254, 2048, 12288}, Case{255, 4096, 12288}, Case{300, 4096, 16384}, Case{100, 2048, 6144}}) {
        SCOPED_TRACE(c.count);
        TempDir dir;
        AfsBuilder b;
        for (int i = 0; i < c.count; ++i) b.Add("f" + std::to_string(i), Pattern(3, static_cast<std::uint8_t>(i)));
        const Bytes original = b.Build();
        WriteFile(dir.File("x.afs"), original);
        clsAfsFile afs;
        ASSERT_TRUE(afs.LoadAFSInfo(dir.File("x.afs"), 0));
        const Bytes out = Rebuild(afs, dir.File("o.afs"));
        EXPECT_EQ(Le32(out, 8), static_cast<std::uint32_t>(c.header));
        EXPECT_EQ(static_cast<std::int64_t>(out.size()), c.header + 2048 * c.count + c.nameBlock);
        EXPECT_EQ(afs.RebuiltLength(), static_cast<std::int64_t>(out.size()));
        EXPECT_EQ(LayoutProblems(out, 0, NewSpaces(afs), HeaderWords(original, 0)), std::vector<std::string>{});
        EXPECT_EQ(out, original);  // the builder lays archives out as the writer does
    }
}

TEST(AfsRebuild, NewSpacesCutGrowAndLeaveGapsForNestedArchives) {
    TempDir dir;
    AfsBuilder inner;
    inner.Add("i.bin", Pattern(10));
    AfsBuilder b;
    b.Add("big.bin", Pattern(5000), 6144).AddArchive("SUB.afs", inner).Add("small.bin", Pattern(100, 4));
    const Bytes original = b.Build();
    WriteFile(dir.File("x.afs"), original);
    clsAfsFile afs;
    ASSERT_TRUE(afs.LoadAFSInfo(dir.File("x.afs"), 0));
    afs.SetNewFileSpace(0, 4096);          // cut: 5000 → 4096, recorded as 4096
    afs.SetNewFileSpace(2, 2048 + 8192);   // grown: recorded as space − 2047
    const std::int64_t base = 4096;
    const Bytes out = Rebuild(afs, dir.File("o.afs"), base, base + 100000);
    EXPECT_EQ(LayoutProblems(out, base, NewSpaces(afs), HeaderWords(original, 0)), std::vector<std::string>{});
    const WrittenArchive w = ParseWritten(out, base);
    EXPECT_EQ(w.sizes, (std::vector<std::uint32_t>{4096, 6144, 8193}));
    EXPECT_EQ(Slice(out, base + w.starts[0], 4096), Slice(Pattern(5000), 0, 4096));
    EXPECT_EQ(Slice(out, base + w.starts[2], 100), Pattern(100, 4));
    EXPECT_TRUE(AllZero(out, base + w.starts[2] + 100, base + w.nameOffset));
    // The nested archive's slot is skipped, not written.
    EXPECT_EQ(Slice(out, base + w.starts[1], 6144), Bytes(6144, 0xEE));
    EXPECT_EQ(afs.m_nNewFileOffset, base);
    // The object still describes the archive it was loaded from.
    EXPECT_EQ(afs.GetFileSpace(0), 6144);
    EXPECT_EQ(afs.GetActualFileSize(0), 5000u);
}

TEST(AfsRebuild, CopyWordsComeFromTheTableAsLoaded) {
    ImportFixture f;
    ASSERT_TRUE(f.afs.ImportSingleFile(0, f.Input(10)));  // stored size becomes 2049
    const Bytes out = Rebuild(f.afs, f.dir.File("o.afs"));
    EXPECT_EQ(Le32(out, 12), 2049u);
    // Entry 2 keeps the size of sub-file 0 as loaded (3000), not the regenerated one.
    EXPECT_EQ(LayoutProblems(out, 0, NewSpaces(f.afs), HeaderWords(f.original, 0)), std::vector<std::string>{});
    EXPECT_EQ(Le32(out, Le32(out, 32) + 2 * 48 + 44), 3000u);
}

TEST(AfsRebuild, SingleEmptySlotIsOneBlockThatReadsBack) {
    TempDir dir;
    AfsBuilder b;
    b.Add("only.bin", Pattern(300), 2048, {1999, 1, 2, 3, 4, 5});
    const Bytes original = b.Build();
    WriteFile(dir.File("x.afs"), original);
    clsAfsFile afs;
    ASSERT_TRUE(afs.LoadAFSInfo(dir.File("x.afs"), 0));
    afs.SetNewFileSpace(0, 0);
    const Bytes out = Rebuild(afs, dir.File("o.afs"));
    EXPECT_EQ(out.size(), 2048u);
    EXPECT_EQ(LayoutProblems(out, 0, {0}, {1}), std::vector<std::string>{});
    clsAfsFile back;
    ASSERT_TRUE(back.LoadAFSInfo(dir.File("o.afs"), 0));
    EXPECT_EQ(back.m_nCount, 1);
    EXPECT_EQ(back.GetFileName(0), "AFS");
    EXPECT_EQ(back.GetActualFileSize(0), 0u);
    EXPECT_EQ(back.GetFileDate(0)->year, 1999);
}

TEST(AfsRebuild, OnlyZerosFollowTheDataWhateverTheSourceHoldsThere) {
    // Sub-files whose slots the source fills with their data and zeros are copied together;
    // a slot whose source holds other bytes after the data (left by a foreign tool) and one
    // whose new slot reaches into the next sub-file's old bytes get zeros there instead.
    TempDir dir;
    AfsBuilder b;
    b.Add("a.bin", Pattern(3000, 1)).Add("b.bin", Pattern(2048, 2)).Add("c.bin", Pattern(100, 3)).Add("d.bin", Pattern(500, 4));
    Bytes original = b.Build();
    const std::uint32_t c = Le32(original, 24);
    std::fill(original.begin() + c + 100, original.begin() + c + 2048, 0x77);
    WriteFile(dir.File("x.afs"), original);
    clsAfsFile afs;
    ASSERT_TRUE(afs.LoadAFSInfo(dir.File("x.afs"), 0));
    afs.SetNewFileSpace(1, 4096);  // b.bin's new slot covers c.bin's old one
    const Bytes out = Rebuild(afs, dir.File("o.afs"));
    const WrittenArchive w = ParseWritten(out, 0);
    const std::int64_t spaces[] = {4096, 4096, 2048, 2048};
    const Bytes data[] = {Pattern(3000, 1), Pattern(2048, 2), Pattern(100, 3), Pattern(500, 4)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slice(out, w.starts[i], static_cast<std::int64_t>(data[i].size())), data[i]);
        EXPECT_TRUE(AllZero(out, w.starts[i] + static_cast<std::int64_t>(data[i].size()), w.starts[i] + spaces[i]));
    }
    EXPECT_EQ(LayoutProblems(out, 0, NewSpaces(afs), HeaderWords(original, 0)), std::vector<std::string>{});
}

TEST(AfsRebuild, DamagedSubFileIsPaddedSoLaterOffsetsHold) {
    // The last sub-file claims more bytes than the file holds: what exists is copied and the
    // rest of its slot is zero, so the name block still lands where the header says.
    TempDir dir;
    AfsBuilder b;
    b.Add("a.bin", Pattern(100)).Add("b.bin", Pattern(100, 2));
    Bytes damaged = b.Build();
    SetLe32(damaged, 20, 2000);  // sub-file 1: 2000 bytes claimed, its slot ends at the names
    damaged.resize(4096 + 50);   // cut inside sub-file 1
    WriteFile(dir.File("x.afs"), damaged);
    clsAfsFile afs;
    ASSERT_TRUE(afs.LoadAFSInfo(dir.File("x.afs"), 0));
    std::int64_t reported = 0;
    const Bytes out = Rebuild(afs, dir.File("o.afs"), 0, 0, &reported);
    EXPECT_EQ(static_cast<std::int64_t>(out.size()), afs.RebuiltLength());
    EXPECT_EQ(reported, static_cast<std::int64_t>(out.size()));  // the padding is counted too
    EXPECT_EQ(Slice(out, 4096, 50), Slice(damaged, 4096, 50));
    EXPECT_TRUE(AllZero(out, 4096 + 50, 6144));
}

}  // namespace
