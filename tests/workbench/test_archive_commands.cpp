// Export and import by name: hostile names from the archive stay inside the chosen folder,
// files round-trip under their safe names, and archive paths find sub-files across levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testkit/afs_builder.h"
#include "platform/replacing_file.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

struct HostileArchive {
    clsArchiveList list;
    TempDir dir;
    std::string path = dir.File("x.afs");
    std::string out = dir.File("out/");
    HostileArchive() {
        AfsBuilder b;
        b.Add("../escape.bin", Pattern(10, 1)).Add("/tmp/abs.bin", Pattern(20, 2)).Add("", Pattern(30, 3)).Add("ok.bin", Pattern(40, 4));
        WriteFile(path, b.Build());
        fs::create_directory(dir.File("out"));
        EXPECT_TRUE(list.Open(path));
    }
    clsAfsFile& Root() { return list.Archive(0); }
    std::vector<std::string> Listing() const {
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            all.push_back(fs::relative(e.path(), dir.Path()).string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

TEST(ArchiveCommands, ExportAndImportStayInsideTheFolder) {
    HostileArchive h;
    std::vector<std::string> failed;
    EXPECT_EQ(ExportSubFiles(h.Root(), AllSubFiles(h.Root()), h.out, [&](const std::string& p, const std::string&) { failed.push_back(p); }), 4);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(h.Listing(), (std::vector<std::string>{"out", "out/SUBFILE_0002", "out/___escape.bin", "out/_tmp_abs.bin",
                                                     "out/ok.bin", "x.afs"}));
    EXPECT_EQ(ReadFile(h.out + "___escape.bin"), Pattern(10, 1));

    // Changed files come back in under the same names; a missing one is reported.
    WriteFile(h.out + "_tmp_abs.bin", Pattern(20, 99));
    fs::remove(h.out + "ok.bin");
    int noRoom = 0;
    EXPECT_EQ(ImportSubFiles(h.list, 0, AllSubFiles(h.Root()), h.out, [&] { ++noRoom; },
                             [&](const std::string& p, const std::string&) { failed.push_back(p); }),
              3);
    EXPECT_EQ(failed, std::vector<std::string>{h.out + "ok.bin"});
    EXPECT_EQ(noRoom, 0);
    ASSERT_TRUE(h.list.Open(h.path));
    ASSERT_TRUE(h.Root().ExtractSingleFile(1, h.dir.File("check")));
    EXPECT_EQ(ReadFile(h.dir.File("check")), Pattern(20, 99));
}

TEST(ArchiveCommands, NamesThatCollideGetTheirIndexAndRoundTrip) {
    clsArchiveList list;
    // Equal safe names (also equal but for case, which many file systems do not tell apart)
    // would land on one file.
    TempDir dir;
    AfsBuilder b;
    b.Add("a/b.bin", Pattern(10, 1)).Add("a_b.bin", Pattern(11, 2)).Add("A_B.BIN", Pattern(12, 3)).Add("x", Pattern(13, 4))
        .Add("x", Pattern(14, 5)).Add("x_0004", Pattern(15, 6));
    WriteFile(dir.File("c.afs"), b.Build());
    ASSERT_TRUE(list.Open(dir.File("c.afs")));
    const clsAfsFile& root = list.Archive(0);
    EXPECT_EQ(SubFileNames(root),
              (std::vector<std::string>{"a_b.bin", "a_b_0001.bin", "A_B_0002.BIN", "x", "x_0004", "x_0004_0005"}));
    fs::create_directory(dir.File("out"));
    EXPECT_EQ(ExportSubFiles(root, AllSubFiles(root), dir.File("out/")), 6);
    EXPECT_EQ(ReadFile(dir.File("out/A_B_0002.BIN")), Pattern(12, 3));
    EXPECT_EQ(ReadFile(dir.File("out/x_0004_0005")), Pattern(15, 6));
    // Each file goes back into the sub-file it came from.
    for (const auto& e : fs::directory_iterator(dir.File("out"))) {
        Bytes content = ReadFile(e.path().string());
        for (auto& byte : content) byte = static_cast<std::uint8_t>(byte + 100);
        WriteFile(e.path().string(), content);
    }
    EXPECT_EQ(ImportSubFiles(list, 0, AllSubFiles(root), dir.File("out/"), {}), 6);
    ASSERT_TRUE(list.Open(dir.File("c.afs")));
    for (std::int32_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(list.Archive(0).ExtractSingleFile(i, dir.File("probe")));
        Bytes expect = Pattern(10 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i + 1));
        for (auto& byte : expect) byte = static_cast<std::uint8_t>(byte + 100);
        EXPECT_EQ(ReadFile(dir.File("probe")), expect) << i;
    }
}

TEST(ArchiveCommands, ExportReportsFilesThatCannotBeWritten) {
    HostileArchive h;
    fs::create_directory(h.out + "ok.bin");  // a folder where the file should go
    std::vector<std::string> failed;
    EXPECT_EQ(ExportSubFiles(h.Root(), {0, 3, 1}, h.out, [&](const std::string& p, const std::string&) { failed.push_back(p); }), 2);
    EXPECT_EQ(failed, std::vector<std::string>{h.out + "ok.bin"});
}

TEST(ArchiveCommands, ExportNeverReplacesTheArchiveAndClearsWhatKilledWritersLeft) {
    clsArchiveList list;
    // Into the archive's own folder, where a sub-file has the archive's name and a killed
    // writer left a side file; and into an empty folder, where neither can be.
    TempDir dir;
    AfsBuilder b;
    b.Add("c.afs", Pattern(20, 1)).Add("d.bin", Pattern(21, 2));
    const Bytes image = b.Build();
    WriteFile(dir.File("c.afs"), image);
    // A killed writer's side file (unlocked once its writer is gone) and a user's own file of
    // a similar name.
    std::string side;
    ::close(CreateSideFile(dir.File("d.bin"), side));
    WriteFile(dir.File("d.bin.part-0"), {7});
    fs::create_directory(dir.File("empty"));
    ASSERT_TRUE(list.Open(dir.File("c.afs")));
    const clsAfsFile& root = list.Archive(0);
    for (const std::string& folder : {dir.File(""), dir.File("empty/")}) {
        const bool own = folder == dir.File("");
        std::vector<std::string> failed;
        EXPECT_EQ(ExportSubFiles(root, AllSubFiles(root), folder, [&](const std::string& p, const std::string&) { failed.push_back(p); }),
                  own ? 1 : 2);
        EXPECT_EQ(failed, own ? std::vector<std::string>{folder + "c.afs"} : std::vector<std::string>{});
        EXPECT_EQ(ReadFile(folder + "d.bin"), Pattern(21, 2));
        EXPECT_FALSE(fs::exists(side));
    }
    EXPECT_EQ(ReadFile(dir.File("d.bin.part-0")), Bytes{7});
    EXPECT_EQ(ReadFile(dir.File("c.afs")), image);
    EXPECT_EQ(ReadFile(dir.File("empty/c.afs")), Pattern(20, 1));
}

TEST(ArchiveCommands, AnExportKilledPartWayLeavesOnlyWholeFiles) {
    // Each file is written without a name and named only once whole: an export killed while it
    // writes a large file leaves the files before it whole, and nothing of the one cut short.
    TempDir dir;
    AfsBuilder b;
    b.Add("a.bin", Pattern(64, 1)).Add("big.bin", Pattern(48 << 20, 2)).Add("c.bin", Pattern(64, 3));
    const Bytes image = b.Build();
    WriteFile(dir.File("x.afs"), image);
    fs::create_directory(dir.File("out"));
    clsArchiveList list;
    ASSERT_TRUE(list.Open(dir.File("x.afs")));
    const clsAfsFile& root = list.Archive(0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        // Tells the parent after the first file, which kills it during the next.
        ExportSubFiles(root, AllSubFiles(root), dir.File("out/"), {}, [&](std::int64_t done, std::int64_t) {
            if (done == 64 && ::write(ready[1], "1", 1) != 1) ::_exit(1);
            return true;
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    const std::map<std::string, Bytes> whole = {{"a.bin", Pattern(64, 1)}, {"big.bin", Pattern(48 << 20, 2)}, {"c.bin", Pattern(64, 3)}};
    for (const auto& e : fs::directory_iterator(dir.File("out"))) {
        const std::string name = e.path().filename().string();
        ASSERT_TRUE(whole.contains(name)) << name;
        EXPECT_TRUE(ReadFile(e.path().string()) == whole.at(name)) << name << " is cut";
    }
    EXPECT_EQ(ReadFile(dir.File("out/a.bin")), Pattern(64, 1));
    // The next export writes every file whole.
    EXPECT_EQ(ExportSubFiles(root, AllSubFiles(root), dir.File("out/")), 3);
    EXPECT_TRUE(ReadFile(dir.File("out/big.bin")) == Pattern(48 << 20, 2));
    EXPECT_EQ(ReadFile(dir.File("x.afs")), image);
}

TEST(ArchiveCommands, ImportRefusesTheArchiveItselfAsTheFileToImport) {
    TempDir dir;
    AfsBuilder b;
    b.Add("a.bin", Pattern(20, 1), 1 << 20);  // room enough for the whole archive
    const Bytes image = b.Build();
    WriteFile(dir.File("x.afs"), image);
    ASSERT_EQ(::symlink(dir.File("x.afs").c_str(), dir.File("link.bin").c_str()), 0);
    clsArchiveList list;
    ASSERT_TRUE(list.Open(dir.File("x.afs")));
    for (const std::string& in : {dir.File("x.afs"), dir.File("link.bin")}) {
        const Outcome imported = ImportSubFile(list, 0, 0, in, {});
        EXPECT_FALSE(imported);
        EXPECT_EQ(imported.Reason(), in + " is the opened archive itself; nothing was imported.");
    }
    EXPECT_EQ(ReadFile(dir.File("x.afs")), image);
}

TEST(ArchiveCommands, ImportNeverReachesOutsideTheNestedArchive) {
    clsArchiveList list;
    // The nested archive's name block offset is spoiled so that its last slot runs on over the
    // parent's next sub-file: its name block then lies inside that sub-file, or past the end
    // of the file.
    struct Case {
        std::uint8_t nameBlockHigh;  // the name block offset is this byte times 256
        std::int64_t space;          // the nested sub-file's slot that results
        bool blockInFile;            // the name block lies inside the file (else none is held)
    };
    for (const Case c : {Case{0x20, 6144, true}, Case{0x30, 10240, false}}) {
        SCOPED_TRACE(c.space);
        TempDir dir;
        AfsBuilder inner;
        inner.Add("in.bin", Pattern(10));
        AfsBuilder root;
        root.AddArchive("SUB.AFS", inner).Add("next.bin", Pattern(4000, 7));
        Bytes bytes = root.Build();
        const std::size_t sub = 2048;
        bytes[sub + 16] = 0;
        bytes[sub + 17] = c.nameBlockHigh;
        WriteFile(dir.File("x.afs"), bytes);
        WriteFile(dir.File("in.bin"), Pattern(5000, 1));
        ASSERT_TRUE(list.Open(dir.File("x.afs")));
        ASSERT_EQ(list.Archive(1).GetFileSpace(0), c.space);
        EXPECT_FALSE(SlotInsideNest(list, 1, 0));
        EXPECT_TRUE(SlotInsideNest(list, 0, 1));
        EXPECT_FALSE(ImportSubFile(list, 1, 0, dir.File("in.bin"), {}));
        std::vector<std::string> failed;
        EXPECT_EQ(ImportSubFiles(list, 1, {0}, dir.Path() + "/", {}, [&](const std::string& p, const std::string&) { failed.push_back(p); }), 0);
        EXPECT_EQ(failed.size(), 1u);
        // Nor does rewriting its name block touch the parent's next sub-file.
        EXPECT_NE(RebuildNameBlockInNest(list, 1).Ok(), c.blockInFile);
        EXPECT_TRUE(RebuildNameBlockInNest(list, 0));
        EXPECT_EQ(ReadFile(dir.File("x.afs")), bytes);
    }
}

TEST(ArchiveCommands, ArchivePathsFindSubFilesAcrossLevels) {
    clsArchiveList list;
    TempDir dir;
    AfsBuilder l2;
    l2.Add("leaf.bin", Pattern(3));
    AfsBuilder l1;
    l1.Add("x.bin", Pattern(1)).AddArchive("L2.AFS", l2);
    AfsBuilder root;
    root.Add("a.bin", Pattern(2)).AddArchive("L1.AFS", l1);
    WriteFile(dir.File("n.afs"), root.Build());
    ASSERT_TRUE(list.Open(dir.File("n.afs")));
    const struct {
        const char* path;
        bool found;
        const char* name;
        int archive;  // FindArchive
    } cases[] = {
        {"0", true, "a.bin", -1},     {"1", true, "L1.AFS", 1},      {"1/1", true, "L2.AFS", 2},
        {"1/1/0", true, "leaf.bin", -1}, {"2", false, "", -1},       {"0/0", false, "", -1},
        {"1/1/0/0", false, "", -1},   {"", false, "", 0},           {"1/", false, "", -1},
        {"/1", false, "", -1},        {"-1", false, "", -1},         {"1x", false, "", -1},
        {"99999999999", false, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::int32_t k = -5, i = -5;
        ASSERT_EQ(FindSubFile(list, c.path, k, i), c.found);
        if (c.found) {
            EXPECT_EQ(list.Node(k).oArchive->GetFileName(i), c.name);
        }
        EXPECT_EQ(FindArchive(list, c.path), c.archive);
    }
}

}  // namespace
