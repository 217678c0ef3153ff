// Unpacking whole nests into folders and packing folders into archives: unpack then pack gives
// the bytes a regeneration writes, pack then unpack gives back the same files, and every
// refusal leaves the disk as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/afs_layout.h"
#include "platform/replacing_file.h"
#include "testkit/afs_builder.h"
#include "testkit/afs_checker.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/nest_pack.h"
#include "workbench/nest_unpack.h"
#include "workbench/pack_manifest.h"
#include "workbench/regenerate.h"
#include "workbench/reserved_space.h"
#include "tests/support/outcome_assert.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// Builds an archive whose one sub-file has no name, no bytes and no reserved space. The date is a
// parameter because it is the one thing that can still tell two such archives apart.
AfsBuilder SingleEmpty(AfsDate date = {2001, 2, 3, 4, 5, 6}) {
    AfsBuilder b;
    b.Add("", {}, 0, date);
    return b;
}

// Three levels, the single empty slot at two of them, and the names that do not map onto
// files one to one: equal, empty, unsafe, the manifest's own, a tab, Windows-1252, a byte the
// code page lacks, 32 characters without NUL, bytes after the NUL; dates out of range or none.
Bytes OddNest() {
    AfsBuilder l3;
    l3.Add("leaf.bin", Pattern(100, 3)).AddArchive("EMPTY.AFS", SingleEmpty());
    AfsBuilder l2;
    // The explicit length 8 keeps the NUL and the six characters after it in the stored name.
    // Built from the bare literal, the string would end at "AB" and the bytes after the NUL would
    // go untested.
    l2.Add("x.bin", Pattern(10, 5)).AddArchive("L3.AFS", l3).Add(std::string("AB\0C.AFS", 8), Pattern(30, 6));
    AfsBuilder l1;
    l1.AddArchive("L2.afs", l2).Add("y.bin", Pattern(3000, 6), 8192).Add("x.bin", Pattern(7, 1));
    AfsBuilder root;
    // Positions in this chain matter. Other tests address the entries by index: 4 is "../up.bin",
    // 8 the name starting with 0x81, 11 is L1.AFS, and "11/0/0" is x.bin inside L2.afs. Append new
    // entries at the end, or adjust those indices together with the file count.
    root.Add("a.bin", Pattern(5000, 7))
        .Add("a.bin", Pattern(20, 8))
        .Add("A.BIN", Pattern(21, 9))
        .Add("", Pattern(22, 10), 0, {0, 0, 0, 0, 0, 0})
        .Add("../up.bin", Pattern(23, 11), 0, {2003, 13, 40, 25, -1, 99})
        .Add(kPackManifestName, Pattern(24, 12))
        .Add("tab\there", Pattern(25, 13))
        .Add("caf\xE9.bin", Pattern(26, 14))
        .Add("\x81odd.bin", Pattern(27, 15))
        .Add("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", Pattern(28, 16))
        .Add("back\\slash", Pattern(29, 17))
        .AddArchive("L1.AFS", l1)
        .Add("FAKE.AFS", Pattern(700, 8))
        .AddArchive("E.AFS", SingleEmpty({1999, 12, 31, 23, 59, 59}))
        .Add("empty.bin", {});
    return root.Build();
}

// The last sub-file claims more bytes than the file holds.
Bytes CutShort() {
    AfsBuilder b;
    b.Add("a.bin", Pattern(100)).Add("b.bin", Pattern(100, 2));
    Bytes damaged = b.Build();
    // Byte 20 holds the size of the second entry: 8 bytes of header, 8 for the first entry, then 4
    // for the second one's offset. b.bin starts at 4096, so after the resize 50 of its claimed
    // 2000 bytes exist, and the name block behind it is gone as well.
    WriteUInt32LE(damaged, 20, 2000);
    damaged.resize(4096 + 50);
    return damaged;
}

// A nested archive whose entry records more than the archive: 100 bytes follow its end.
Bytes TrailingBytes() {
    AfsBuilder inner;
    inner.Add("in.bin", Pattern(10));
    Bytes nested = inner.Build();
    const Bytes tail = Pattern(100, 4);
    nested.insert(nested.end(), tail.begin(), tail.end());
    AfsBuilder root;
    // The nested archive goes in as plain bytes, so its entry records the archive's length plus
    // the 100 bytes of the tail.
    root.Add("TAIL.AFS", nested).Add("after.bin", Pattern(5));
    return root.Build();
}

// Every file below `root` (manifests aside) with its content, by path relative to `root`.
std::map<std::string, Bytes> FilesBelow(const std::string& root) {
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        // Folders are keyed with a trailing slash and no content, so a missing or additional
        // folder shows up in a comparison and an empty folder differs from an empty file.
        if (e.is_directory()) files[rel + "/"] = {};
        else if (e.path().filename() != kPackManifestName) files[rel] = ReadFile(e.path().string());
    }
    return files;
}

std::vector<ManifestEntry> ManifestOf(const std::string& folder) {
    const Bytes text = ReadFile(folder + "/" + kPackManifestName);
    std::vector<ManifestEntry> entries;
    EXPECT_TRUE(Succeeded(ParseManifest(std::string(text.begin(), text.end()), entries))) << folder;
    return entries;
}

TEST(NestPack, UnpackThenPackWritesWhatRegenerationWrites) {
    clsArchiveList list;
    struct Case {
        const char* what;
        Bytes archive;
        std::vector<std::string> newSpaces;  // "PATH=BYTES", as regenerate --space takes them
    } cases[] = {
        {"three levels, odd names", OddNest(), {}},
        {"new reserved spaces", OddNest(), {"0=2048", "11/0/0=8192", "4=0"}},
        {"the single empty slot alone", SingleEmpty().Build(), {}},
        {"no sub-files", AfsBuilder().Build(), {}},
        {"a sub-file cut short", CutShort(), {}},
        {"a nested archive recording more than its length", TrailingBytes(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.File("in.afs"), c.archive);
        ASSERT_TRUE(list.Open(dir.File("in.afs")));
        for (const std::string& change : c.newSpaces) {
            std::int32_t k = 0, i = 0;
            ASSERT_TRUE(FindSubFile(list, change.substr(0, change.find('=')), k, i)) << change;
            ChangeNewFileSpace(list, k, i, std::stoll(change.substr(change.find('=') + 1)));
        }
        const RegenOutcome regeneration = RegenerateArchive(list, dir.File("regenerated.afs"));
        ASSERT_TRUE(regeneration.Ok()) << regeneration.Reason();
        std::int64_t last = -1, total = -1;
        // What cannot be read is kept as zeros, as the regeneration writes it.
        const NestJobOutcome unpacked = UnpackNest(list, dir.File("unpacked"), [&](std::int64_t d, std::int64_t t) {
            EXPECT_LE(d, t);
            last = d, total = t;
            return true;
        }, true);
        ASSERT_TRUE(unpacked.Ok()) << unpacked.Reason();
        EXPECT_EQ(last, total);
        EXPECT_EQ(unpacked.warnings.size(), std::string(c.what) == "a sub-file cut short" ? 1u : 0u);
        const NestJobOutcome packed = PackFolder(dir.File("unpacked"), dir.File("packed.afs"), [&](std::int64_t d, std::int64_t t) {
            last = d, total = t;
            return true;
        });
        ASSERT_TRUE(packed.Ok()) << packed.Reason();
        EXPECT_EQ(packed.files, unpacked.files);
        const Bytes regenerated = ReadFile(dir.File("regenerated.afs"));
        EXPECT_EQ(total, static_cast<std::int64_t>(regenerated.size()));
        EXPECT_EQ(last, total);
        EXPECT_TRUE(ReadFile(dir.File("packed.afs")) == regenerated);
        EXPECT_EQ(ReadFile(dir.File("in.afs")), c.archive);
    }
}

// A sub-file whose bytes do not all lie in the file fails the unpack, naming it; asked to keep
// what can be read, the unpack writes that (and zeros up to what a regeneration keeps) and
// names the sub-file and its file, never the hidden working folder.
TEST(NestPack, SubFilesThatCannotBeReadWholeFailTheUnpackUnlessKeptAsFarAsTheyCanBeRead) {
    Bytes startPast = [] {
        AfsBuilder b;
        b.Add("a.bin", Pattern(100)).Add("b.bin", Pattern(100, 2));
        Bytes damaged = b.Build();
        WriteUInt32LE(damaged, 16, 1 << 20);
        return damaged;
    }();
    const struct Case {
        const char* what;
        Bytes archive;
        std::string which, file;  // how messages name the sub-file, and its file
        std::string shortfall;
        Bytes kept;  // its file when kept
    } cases[] = {
        // Cut short before the name block: the sub-file has no name.
        {"its end past the end of the file", CutShort(), "Sub-file 1", "SUBFILE_0001", "50 of its 2000 bytes can be read", [] {
             Bytes b = Pattern(100, 2);
             b.resize(50);
             b.resize(2000);
             return b;
         }()},
        {"its start past the end of the file", startPast, "Sub-file 1 (b.bin)", "b.bin", "0 of its 100 bytes can be read", {}},
    };
    for (const Case& c : cases) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (keep ? ", kept" : ""));
            TempDir dir;
            WriteFile(dir.File("in.afs"), c.archive);
            clsArchiveList list;
            ASSERT_TRUE(list.Open(dir.File("in.afs")));
            const NestJobOutcome r = UnpackNest(list, dir.File("out"), {}, keep);
            const std::string shortfall = c.which + " runs past the end of the archive: " + c.shortfall;
            if (!keep) {
                EXPECT_FALSE(r.Ok());
                EXPECT_TRUE(r.unreadable);
                EXPECT_EQ(r.Reason(), shortfall + ".");
                EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"in.afs"});
                continue;
            }
            ASSERT_TRUE(r.Ok()) << r.Reason();
            const std::string zeros = c.kept.empty() ? "" : " and 1950 zeros after it";
            EXPECT_EQ(r.warnings, std::vector<std::string>{shortfall + "; " + dir.File("out/" + c.file) + " holds what can be read" + zeros});
            EXPECT_EQ(ReadFile(dir.File("out/" + c.file)), c.kept);
        }
    }
}

TEST(NestPack, AKilledUnpacksWorkingFolderGoesWhenTheSameFolderIsUnpackedAgain) {
    TempDir dir;
    WriteFile(dir.File("in.afs"), OddNest());
    clsArchiveList list;
    ASSERT_TRUE(list.Open(dir.File("in.afs")));
    // A killed unpack leaves its working folder unlocked, full of what it had written; a user's
    // own folder of a like name stays.
    std::string left;
    const int fd = CreateSideFolder(dir.File("out"), left);
    ASSERT_GE(fd, 0);
    fs::create_directories(left + "/L1.AFS");
    WriteFile(left + "/L1.AFS/big.bin", Pattern(5000));
    ::close(fd);
    fs::create_directories(dir.File(".out.unpack-123456"));
    ASSERT_TRUE(UnpackNest(list, dir.File("out")).Ok());
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{".out.unpack-123456", "in.afs", "out"}));
}

TEST(NestPack, UnpackGivesEachSubFileItsOwnFileAndFolder) {
    clsArchiveList list;
    TempDir dir;
    WriteFile(dir.File("in.afs"), OddNest());
    ASSERT_TRUE(list.Open(dir.File("in.afs")));
    const NestJobOutcome r = UnpackNest(list, dir.File("out"));
    ASSERT_TRUE(r.Ok()) << r.Reason();
    EXPECT_EQ(r.files, 20);
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"in.afs", "out"}));  // nothing left beside
    const std::vector<ManifestEntry> m = ManifestOf(dir.File("out"));
    ASSERT_EQ(m.size(), 15u);
    const std::pair<const char*, bool> expected[] = {
        {"a.bin", false}, {"a~1.bin", false}, {"A~2.BIN", false}, {"SUBFILE_0003", false},
        {"___up.bin", false}, {"afsvantrel-manifest~5.txt", false}, {"tab_here", false},
        {"caf\xC3\xA9.bin", false}, {"_odd.bin", false}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", false},
        {"back_slash", false}, {"L1.AFS", true}, {"FAKE.AFS", false}, {"E.AFS", true}, {"empty.bin", false},
    };
    for (std::size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].file, expected[i].first) << i;
        EXPECT_EQ(m[i].folder, expected[i].second) << i;
    }
    EXPECT_EQ(ReadFile(dir.File("out/a~1.bin")), Pattern(20, 8));
    EXPECT_EQ(ReadFile(dir.File("out/L1.AFS/L2.afs/L3.AFS/leaf.bin")), Pattern(100, 3));
    EXPECT_EQ(ReadFile(dir.File("out/L1.AFS/L2.afs/AB")), Pattern(30, 6));  // data, as regeneration keeps it
    EXPECT_EQ(ReadFile(dir.File("out/FAKE.AFS")), Pattern(700, 8));
    EXPECT_EQ(NamesIn(dir.File("out/E.AFS")), (std::vector<std::string>{"AFS", kPackManifestName}));
    // Stored names and dates as they are, whatever the disk names.
    EXPECT_EQ(m[4].name, (Bytes{'.', '.', '/', 'u', 'p', '.', 'b', 'i', 'n'}));
    EXPECT_EQ(m[4].date[1], 13);
    EXPECT_EQ(m[4].date[4], -1);
    EXPECT_EQ(m[8].name[0], 0x81);
    EXPECT_EQ(ManifestOf(dir.File("out/E.AFS"))[0].date[0], 1999);  // kept in the header of the empty slot
    EXPECT_EQ(m[11].space, list.Archive(0).GetFileSpace(11));  // as the nest reserves it
}

TEST(NestPack, PackThenUnpackGivesBackTheSameFiles) {
    clsArchiveList list;
    // A folder as a modder has one, without a manifest: three levels, names in natural order.
    TempDir dir;
    const std::string in = dir.File("in");
    fs::create_directories(in + "/MID.AFS/DEEP.afs");
    fs::create_directories(in + "/MID.AFS/ONE.AFS");
    const std::map<std::string, Bytes> files = {
        {"file10.bin", Pattern(5000, 1)}, {"file2.bin", Pattern(10, 2)}, {"empty", {}},
        {"caf\xC3\xA9.txt", Pattern(4096, 3)}, {"MID.AFS/inner.bin", Pattern(3000, 4)},
        {"MID.AFS/DEEP.afs/leaf.bin", Pattern(2049, 5)}, {"MID.AFS/ONE.AFS/only", {}},
    };
    for (const auto& [name, bytes] : files) WriteFile(in + "/" + name, bytes);
    // Two files last changed long ago (in May 2001).
    for (const char* old : {"/file10.bin", "/MID.AFS/DEEP.afs/leaf.bin"}) {
        const timespec times[2] = {{989132889, 0}, {989132889, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (in + old).c_str(), times, 0), 0);
    }
    const NestJobOutcome packed = PackFolder(in, dir.File("p.afs"));
    ASSERT_TRUE(packed.Ok()) << packed.Reason();
    EXPECT_EQ(packed.files, 7);

    ASSERT_TRUE(list.Open(dir.File("p.afs")));
    const clsAfsFile& root = list.Archive(0);
    ASSERT_EQ(root.m_nCount, 5);
    const char* order[] = {"caf\xC3\xA9.txt", "empty", "file2.bin", "file10.bin", "MID.AFS"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(root.GetFileName(i), order[i]) << i;
    EXPECT_EQ(root.GetFileSpace(0), 4096);  // the smallest spaces
    EXPECT_EQ(root.GetFileSpace(1), 0);
    EXPECT_EQ(root.GetFileSpace(3), 6144);
    EXPECT_FALSE(root.GetFileDateTime(0).empty());  // the files' modification dates
    EXPECT_EQ(list.Archive(list.ChildArchiveOf(list.ChildArchiveOf(0, 4), 2)).GetFileSpace(0), 0);  // ONE.AFS: single empty slot
    EXPECT_EQ(LayoutProblems(ReadFile(dir.File("p.afs")), 0, {4096, 0, 2048, 6144, root.GetFileSpace(4)},
                             HeaderWords(ReadFile(dir.File("p.afs")), 0)),
              std::vector<std::string>{});

    const NestJobOutcome unpacked = UnpackNest(list, dir.File("out"));
    ASSERT_TRUE(unpacked.Ok()) << unpacked.Reason();
    // The files' dates went into the archive and come back as their modification times.
    const auto seconds = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
    };
    EXPECT_EQ(seconds(dir.File("out/file10.bin")), 989132889);
    EXPECT_EQ(seconds(dir.File("out/MID.AFS/DEEP.afs/leaf.bin")), 989132889);
    // A lone empty sub-file is the single empty slot, which has no name of its own.
    std::map<std::string, Bytes> expect = files;
    expect.erase("MID.AFS/ONE.AFS/only");
    expect["MID.AFS/ONE.AFS/AFS"] = {};
    for (const char* folder : {"MID.AFS/", "MID.AFS/DEEP.afs/", "MID.AFS/ONE.AFS/"}) expect[folder] = {};
    EXPECT_TRUE(FilesBelow(dir.File("out")) == expect);

    // Packed again from the unpacked folder (with its manifests now), the same archive comes
    // out, and so does the same folder.
    ASSERT_TRUE(PackFolder(dir.File("out"), dir.File("p2.afs")).Ok());
    EXPECT_TRUE(ReadFile(dir.File("p2.afs")) == ReadFile(dir.File("p.afs")));
    ASSERT_TRUE(list.Open(dir.File("p2.afs")));
    ASSERT_TRUE(UnpackNest(list, dir.File("out2")).Ok());
    EXPECT_TRUE(FilesBelow(dir.File("out2")) == expect);
    EXPECT_EQ(ReadFile(dir.File("out2/") + kPackManifestName), ReadFile(dir.File("out/") + kPackManifestName));
}

TEST(NestPack, TheManifestSetsOrderNamesSpacesAndDates) {
    clsArchiveList list;
    TempDir dir;
    const std::string in = dir.File("in");
    fs::create_directories(in + "/sub");
    WriteFile(in + "/one", Pattern(10, 1));
    WriteFile(in + "/two", Pattern(3000, 2));
    WriteFile(in + "/sub/z", Pattern(5, 3));
    const std::string manifest = std::string(kPackManifestFormat) +
                                 "\n# comment\n"
                                 "0\ttwo\t\t\t2004-01-02 03:04:05\t\tSECOND\\\\NAME\n"
                                 "1\tone\t5\t\t\t77\t\\x01raw\\xFF\n"  // a space below the need is raised
                                 "2\tsub/\t8192\t\t\t\tS.AFS\n"
                                 "3\tone\t4096\t\t\t\tAGAIN\n"  // one file may fill two entries
                                 "4\ttwo\t3000\t\t\t\tEXACT\n"  // a space of exactly the file's length stays
                                 "5\tone\t\t\t\t\t" + std::string(32, 'N') + "\n";  // a name filling its field
    WriteFile(in + "/" + kPackManifestName, Bytes(manifest.begin(), manifest.end()));
    ASSERT_TRUE(PackFolder(in, dir.File("p.afs")).Ok());
    ASSERT_TRUE(list.Open(dir.File("p.afs")));
    const clsAfsFile& a = list.Archive(0);
    ASSERT_EQ(a.m_nCount, 6);
    EXPECT_EQ(a.GetFileName(0), "SECOND\\NAME");
    EXPECT_EQ(a.GetFileDateTime(0), "2004-01-02 03:04:05");
    EXPECT_EQ(a.GetFileSpace(0), 4096);
    EXPECT_EQ(a.GetFileSpace(1), 2048);
    EXPECT_EQ((*a.NameEntry(1))[0], 0x01);
    EXPECT_EQ((*a.NameEntry(1))[4], 0xFF);
    EXPECT_EQ(ReadUInt32LE(*a.NameEntry(1), 44), 77u);
    EXPECT_EQ(a.GetFileDateTime(1), "");
    EXPECT_EQ(a.GetFileSpace(2), 8192);
    EXPECT_EQ(list.ChildArchiveOf(0, 2), 1);
    EXPECT_EQ(list.Archive(1).GetFileName(0), "z");
    EXPECT_EQ(a.GetActualFileSize(3), 2049u);  // 4096 − 2047
    EXPECT_EQ(a.GetFileSpace(4), 3000);
    EXPECT_EQ(a.GetActualFileSize(4), 3000u);
    const Bytes packed = ReadFile(dir.File("p.afs")), two = Pattern(3000, 2);
    EXPECT_TRUE(std::equal(two.begin(), two.end(), packed.begin() + a.GetFileStartOffset(4)));
    EXPECT_EQ(a.GetFileSpace(3), 4096);  // the next start moves by the space, not by whole blocks
    EXPECT_EQ(a.GetFileName(5), std::string(32, 'N'));
}

TEST(NestPack, RefusalsLeaveEverythingAsItWas) {
    clsArchiveList list;
    TempDir dir;
    const std::string in = dir.File("in");
    const auto reset = [&] {
        fs::remove_all(in);
        fs::create_directories(in + "/sub.afs");
        WriteFile(in + "/a", Pattern(10));
        WriteFile(in + "/sub.afs/b", Pattern(10));
    };
    const auto manifest = [&](const std::string& lines) {
        const std::string text = std::string(kPackManifestFormat) + "\n" + lines;
        WriteFile(in + "/" + kPackManifestName, Bytes(text.begin(), text.end()));
    };
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string out = "out.afs";
        const char* reason;
    } cases[] = {
        {"a subfolder not named like an archive", [&] { fs::create_directory(in + "/plain"); }, "out.afs", "must end in"},
        {"a name longer than 32 bytes", [&] { WriteFile(in + "/" + std::string(33, 'n'), {}); }, "out.afs", "32 bytes"},
        {"a link", [&] { fs::create_symlink(in + "/a", in + "/link"); }, "out.afs", "neither a file nor a folder"},
        {"a link to a folder", [&] { fs::create_directory_symlink(in + "/sub.afs", in + "/l.afs"); }, "out.afs", "neither a file nor a folder"},
        {"the output inside the folder", [] {}, "in/sub.afs/x.afs", "inside the folder"},
        {"a file the manifest leaves out", [&] { manifest("0\ta\t\t\t\t\ta\n"); }, "out.afs", "is not in"},
        {"a file the manifest names that is missing", [&] { manifest("0\ta\t\t\t\t\ta\n1\tsub.afs/\t\t\t\t\ts\n2\tnone\t\t\t\t\tn\n"); }, "out.afs", "is not a file"},
        {"a manifest line out of order", [&] { manifest("1\ta\t\t\t\t\ta\n"); }, "out.afs", "line 2: index 1"},
        {"a manifest file outside the folder", [&] { manifest("0\t../a\t\t\t\t\ta\n"); }, "out.afs", "not a file of this folder"},
        {"a bad date", [&] { manifest("0\ta\t\t\t2004-01\t\ta\n1\tsub.afs/\t\t\t\t\ts\n"); }, "out.afs", "bad date"},
        {"a stored name too long", [&] { manifest("0\ta\t\t\t\t\t" + std::string(33, 'n') + "\n1\tsub.afs/\t\t\t\t\ts\n"); }, "out.afs", "longer than 32"},
        {"beyond 4 GiB", [&] { manifest("0\ta\t4294967296\t\t\t\ta\n1\tsub.afs/\t\t\t\t\ts\n"); }, "out.afs", "4 GiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        WriteFile(dir.File("out.afs"), Pattern(10, 9));
        c.spoil();
        const auto before = FilesBelow(in);
        const NestJobOutcome r = PackFolder(in, dir.File(c.out));
        EXPECT_FALSE(r.Ok());
        EXPECT_NE(r.Reason().find(c.reason), std::string::npos) << r.Reason();
        EXPECT_EQ(ReadFile(dir.File("out.afs")), Pattern(10, 9));
        EXPECT_TRUE(FilesBelow(in) == before);
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"in", "out.afs"}));
    }

    // A FIFO is refused without being opened: a pack that opened it would wait for a writer.
    reset();
    ASSERT_EQ(::mkfifo((in + "/pipe").c_str(), 0600), 0);
    const NestJobOutcome fifo = PackFolder(in, dir.File("out.afs"));
    EXPECT_NE(fifo.Reason().find("pipe is neither a file nor a folder"), std::string::npos) << fifo.Reason();
    EXPECT_EQ(ReadFile(dir.File("out.afs")), Pattern(10, 9));
    fs::remove(in + "/pipe");

    // Unpacking goes only into a new or empty folder.
    WriteFile(dir.File("x.afs"), OddNest());
    ASSERT_TRUE(list.Open(dir.File("x.afs")));
    fs::create_directory(dir.File("full"));
    WriteFile(dir.File("full/keep"), Pattern(3));
    EXPECT_FALSE(UnpackNest(list, dir.File("full")).Ok());
    EXPECT_EQ(NamesIn(dir.File("full")), std::vector<std::string>{"keep"});
    EXPECT_FALSE(UnpackNest(list, dir.File("x.afs")).Ok());
    EXPECT_EQ(ReadFile(dir.File("x.afs")), OddNest());
    // A cancelled unpack leaves nothing behind.
    const NestJobOutcome cancelled = UnpackNest(list, dir.File("new"), [](std::int64_t d, std::int64_t) { return d == 0; });
    EXPECT_FALSE(cancelled.Ok());
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"full", "in", "out.afs", "x.afs"}));
}

TEST(NestPack, StoredNamesSurviveTheManifest) {
    const Bytes names[] = {
        {'p', 'l', 'a', 'i', 'n'}, {'c', 'a', 'f', 0xE9}, {0x81, 'x'}, {'a', 0, 'b'}, {'\\', '\t', 0x7F}, {},
    };
    for (const Bytes& n : names) {
        Bytes back;
        // Covers plain text, a byte with a code page character, one without, an embedded NUL, the
        // escape character itself, control characters and the empty name.
        ASSERT_TRUE(UnescapeStoredName(EscapeStoredName(n), back));
        EXPECT_EQ(back, n);
    }
    EXPECT_EQ(EscapeStoredName(Bytes{'c', 'a', 'f', 0xE9}), "caf\xC3\xA9");  // text where the code page allows
    EXPECT_EQ(EscapeStoredName(Bytes{0x81, 'x'}), "\\x81x");
    Bytes bad;
    // Refused are an escape without digits, one with a single digit, an unknown escape letter, and
    // a character that Windows-1252 does not have.
    for (const char* text : {"\\x", "\\x4", "\\q", "\xE6\x97\xA5"}) EXPECT_FALSE(UnescapeStoredName(text, bad)) << text;
}

TEST(NestPack, NaturalOrderComparesNumbersByValue) {
    // "file10" and "file010b" tie on the number 10, and the "b" left over decides. "x10" comes
    // after "x1y10" because 10 is compared with 1 before the letters that follow.
    const std::vector<std::string> sorted = {"a", "B", "file2", "file10", "file010b", "x1y2", "x1y10", "x10"};
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_TRUE(NaturalLess(sorted[i], sorted[i + 1])) << sorted[i] << " < " << sorted[i + 1];
        // The reverse must be false as well, since sorting needs a strict order.
        EXPECT_FALSE(NaturalLess(sorted[i + 1], sorted[i])) << sorted[i + 1] << " < " << sorted[i];
    }
}

}  // namespace
