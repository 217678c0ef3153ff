// afsvantrel extract, export, import, import-folder and regenerate, run as scripts run them.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/afs_builder.h"
#include "testkit/afs_checker.h"
#include "testkit/small_disk.h"
#include "tests/cli/support/run_cli.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// root: a.bin, ../b.bin, SUB.AFS { in.bin (10 bytes), deep.bin }.
struct CliFixture {
    TempDir dir;
    std::string archive = dir.File("x.afs");
    Bytes original;
    // Builds the nested archive first, because the root takes it as its third entry, index 2. The
    // built bytes are kept so that tests can show the archive on disk is unchanged.
    CliFixture() {
        AfsBuilder inner;
        inner.Add("in.bin", Pattern(10, 3)).Add("deep.bin", Pattern(20, 4));
        AfsBuilder root;
        root.Add("a.bin", Pattern(100, 1)).Add("../b.bin", Pattern(200, 2)).AddArchive("SUB.AFS", inner);
        original = root.Build();
        WriteFile(archive, original);
    }
};

TEST(CliArchiveCommands, ExtractNamesASubFileByPath) {
    CliFixture f;
    CliResult r = RunCli({"extract", f.archive, "2/1", f.dir.File("o")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "File Exported!\n");
    EXPECT_EQ(ReadFile(f.dir.File("o")), Pattern(20, 4));
    // Each path fails in its own way: 3 is past the root's last index, 0/0 goes into a.bin, which
    // is no archive, 2/2 is past the last index of SUB.AFS, and the last two are no numbers.
    for (const char* bad : {"3", "0/0", "2/2", "x", ""}) {
        r = RunCli({"extract", f.archive, bad, f.dir.File("o2")});
        EXPECT_EQ(r.exitCode, 1) << bad;
        EXPECT_EQ(r.err, std::string("No sub-file ") + bad + " in " + f.archive + ".\n");
    }
    // Extracting over the archive itself must fail before anything is opened for writing, so its
    // bytes are compared afterwards.
    r = RunCli({"extract", f.archive, "0", f.archive});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadFile(f.archive), f.original);
    // A missing argument is a usage error and gives 2; a well-formed command that fails gives 1.
    EXPECT_EQ(RunCli({"extract", f.archive, "0"}).exitCode, 2);
}

TEST(CliArchiveCommands, ExportWritesSafeNamesIntoTheFolder) {
    CliFixture f;
    CliResult r = RunCli({"export", f.archive, f.dir.File("all")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "3 Files Exported!\n");
    // The two dots and the slash of "../b.bin" each become an underscore. Taken literally, the
    // name would lead out of "all" to b.bin beside it, which the next check rules out.
    EXPECT_EQ(ReadFile(f.dir.File("all/___b.bin")), Pattern(200, 2));
    EXPECT_FALSE(fs::exists(f.dir.File("b.bin")));
    // Without a path the nested archive is exported whole, as one file; with path 2, as below, its
    // own sub-files are exported instead.
    EXPECT_EQ(ReadFile(f.dir.File("all/SUB.AFS")).size(), 8192u);
    r = RunCli({"export", f.archive, "2", f.dir.File("sub")});
    EXPECT_EQ(r.out, "2 Files Exported!\n");
    EXPECT_EQ(ReadFile(f.dir.File("sub/in.bin")), Pattern(10, 3));
    // Index 0 exists but is a.bin, a plain sub-file, so there is nothing nested to export.
    r = RunCli({"export", f.archive, "0", f.dir.File("none")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "No nested archive 0 in " + f.archive + ".\n");
}

TEST(CliArchiveCommands, ImportWritesInPlaceOrChangesNothing) {
    CliFixture f;
    WriteFile(f.dir.File("new"), Pattern(30, 9));
    CliResult r = RunCli({"import", f.archive, "2/0", f.dir.File("new")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "File Imported!\n");
    // The new content is 30 bytes where in.bin had 10, so getting all 30 back shows that the
    // recorded size was updated along with the data.
    EXPECT_EQ(RunCli({"extract", f.archive, "2/0", f.dir.File("back")}).exitCode, 0);
    EXPECT_EQ(ReadFile(f.dir.File("back")), Pattern(30, 9));

    // Taken after the successful import, so that the comparison at the end covers just the two
    // refused ones.
    const Bytes before = ReadFile(f.archive);
    // One byte more than the single 2048-byte block reserved for a.bin, the smallest size that
    // must be refused.
    WriteFile(f.dir.File("big"), Pattern(2049));
    r = RunCli({"import", f.archive, "0", f.dir.File("big")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Not enough room!\nPlease rebuild AFS File with more reserved space!\n" + f.dir.File("big") +
                         " is 2049 bytes; sub-file 0 has room for 2048.\n");
    EXPECT_EQ(r.out, "");
    r = RunCli({"import", f.archive, "0", f.dir.File("missing")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Cannot open " + f.dir.File("missing") + ".\n");
    EXPECT_EQ(ReadFile(f.archive), before);
}

TEST(CliArchiveCommands, ImportFolderCountsWhatItFound) {
    CliFixture f;
    fs::create_directory(f.dir.File("in"));
    WriteFile(f.dir.File("in/deep.bin"), Pattern(40, 8));
    // The names of the sub-files decide which files are looked for: deep.bin is there and counted,
    // in.bin is missing and reported, and the exit code stays 0.
    const CliResult r = RunCli({"import-folder", f.archive, "2", f.dir.File("in")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "1 Files Imported!\n");
    EXPECT_EQ(r.err, "Cannot open " + f.dir.File("in/in.bin") + ".\n");
    EXPECT_EQ(RunCli({"extract", f.archive, "2/1", f.dir.File("back")}).exitCode, 0);
    EXPECT_EQ(ReadFile(f.dir.File("back")), Pattern(40, 8));

    // A file too large for the sub-file its name matches (without regard to case) says both sizes.
    WriteFile(f.dir.File("in/IN.BIN"), Pattern(3000, 1));
    // The folder still holds deep.bin, so it is imported again and counted, while the 3000 bytes
    // for in.bin exceed its 2048. One refused file does not stop the others.
    const CliResult big = RunCli({"import-folder", f.archive, "2", f.dir.File("in")});
    EXPECT_EQ(big.exitCode, 0);
    EXPECT_EQ(big.out, "1 Files Imported!\n");
    EXPECT_EQ(big.err, "Not enough room!\nPlease rebuild AFS File with more reserved space!\n" + f.dir.File("in/IN.BIN") +
                           " is 3000 bytes; sub-file 2/0 has room for 2048.\nCannot open " + f.dir.File("in/IN.BIN") + ".\n");
}

TEST(CliArchiveCommands, RegenerateWithNewSpacesCarriedUpTheNest) {
    CliFixture f;
    // Giving deep.bin 6144 bytes instead of 2048 adds 4096, and giving a.bin none takes away 2048,
    // so the file grows by 2048. The flag is needed because a.bin loses its 100 bytes.
    CliResult r = RunCli({"regenerate", f.archive, f.dir.File("new.afs"), "--space", "2/1=6144", "--space", "0=0", "--allow-cut"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto size = static_cast<std::int64_t>(f.original.size());
    EXPECT_EQ(r.out, "Original AFS Size: " + std::to_string(size) + "\nModified AFS Size: " + std::to_string(size + 4096 - 2048) +
                         "\nAFS regenerated succesfully!\n");
    const Bytes out = ReadFile(f.dir.File("new.afs"));
    EXPECT_EQ(static_cast<std::int64_t>(out.size()), size + 2048);
    // No space was given for entry 2, so it follows its content: SUB.AFS grows from 8192 to 12288
    // bytes.
    EXPECT_EQ(LayoutProblems(out, 0, {0, 2048, 8192 + 4096}, HeaderWords(f.original, 0)), std::vector<std::string>{});
    // Table entries start at byte 8 and take 8 bytes each, so the start of entry 2 is at 8 + 2 * 8
    // = 24. SUB.AFS itself moves from 6144 to 4096, as the block of a.bin is gone.
    const std::int64_t sub = Le32(out, 24);
    EXPECT_EQ(LayoutProblems(out, sub, {2048, 6144}, HeaderWords(f.original, 6144)), std::vector<std::string>{});

    // The name differs from x.afs only in case and still counts as the original, even where the
    // file system would tell the two apart.
    r = RunCli({"regenerate", f.archive, f.dir.File("X.AFS")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Can't save over the original file!\nFailed to regenerate AFS!\n");
    // A space given outright for a nested archive is not widened to fit. Even --allow-cut does not
    // let the nested archive be cut, as that would break its structure.
    r = RunCli({"regenerate", f.archive, f.dir.File("o.afs"), "--space", "2=2048", "--allow-cut"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "The nested archive SUB.AFS (2) needs 8192 bytes, but its entry reserves only 2048.\n"
                     "Failed to regenerate AFS!\n");
    EXPECT_FALSE(fs::exists(f.dir.File("o.afs")));
    EXPECT_EQ(RunCli({"regenerate", f.archive, f.dir.File("o.afs"), "--space", "2"}).exitCode, 2);
    EXPECT_EQ(RunCli({"regenerate", f.archive, f.dir.File("o.afs"), "--space"}).exitCode, 2);
    // This option is well formed but names no sub-file, so it gives 1, unlike the two malformed
    // ones before it, which give 2.
    EXPECT_EQ(RunCli({"regenerate", f.archive, f.dir.File("o.afs"), "--space", "9=0"}).exitCode, 1);
    EXPECT_EQ(ReadFile(f.archive), f.original);
}

TEST(CliArchiveCommands, RegenerateKeepsSpacesWholeBlocksAndCutsOnlyWhenAsked) {
    CliFixture f;
    // Rounded up, and said so: the sub-files after it stay on 2048-byte boundaries.
    CliResult r = RunCli({"regenerate", f.archive, f.dir.File("new.afs"), "--space", "1=4097", "--space", "2/0=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "The space of 1 is rounded up from 4097 to 6144 bytes, a whole number of 2048-byte blocks.\n"
                     "The space of 2/0 is rounded up from 10 to 2048 bytes, a whole number of 2048-byte blocks.\n");
    const Bytes out = ReadFile(f.dir.File("new.afs"));
    // 4097 bytes need three blocks, hence 6144. SUB.AFS keeps its 8192, because in.bin, rounded up
    // from 10, ends with the 2048 bytes it had before.
    EXPECT_EQ(LayoutProblems(out, 0, {2048, 6144, 8192}, HeaderWords(f.original, 0)), std::vector<std::string>{});
    EXPECT_EQ(Le32(out, 24) % 2048, 0u);

    // Smaller than the sub-file (also once rounded): refused unless cutting is asked for.
    struct Case {
        std::string space;
        std::string err;
    } refused[] = {
        {"0=0", "A space of 0 bytes for 0 (a.bin) would cut its 100 bytes: give at least 2048, or --allow-cut to cut it; nothing written.\n"},
        {"2=6000", "The space of 2 is rounded up from 6000 to 6144 bytes, a whole number of 2048-byte blocks.\n"
                   "A space of 6144 bytes for 2 (SUB.AFS) would cut its 8192 bytes: give at least 8192, or --allow-cut to cut it; "
                   "nothing written.\n"},
    };
    // The check compares the rounded space with the content: 6000 becomes 6144, still short of
    // 8192. It runs before any output, so nothing is printed and no file appears.
    for (const Case& c : refused) {
        r = RunCli({"regenerate", f.archive, f.dir.File("cut.afs"), "--space", c.space});
        EXPECT_EQ(r.exitCode, 2) << c.space;
        EXPECT_EQ(r.err, c.err) << c.space;
        EXPECT_EQ(r.out, "") << c.space;
    }
    EXPECT_FALSE(fs::exists(f.dir.File("cut.afs")));
    r = RunCli({"regenerate", f.archive, f.dir.File("cut.afs"), "--allow-cut", "--space", "0=0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // This is 2048 * 2097151 + 1, so rounding up to whole blocks would give 4294967296, which no
    // longer fits in 32 bits. It must be refused, not wrap round to 0.
    EXPECT_EQ(RunCli({"regenerate", f.archive, f.dir.File("o.afs"), "--space", "0=4294965249"}).exitCode, 2);
    EXPECT_EQ(ReadFile(f.archive), f.original);
}

TEST(CliArchiveCommands, FailedWritesSayWhy) {
    CliFixture f;
    // A folder that does not exist.
    CliResult r = RunCli({"regenerate", f.archive, f.dir.File("missing/o.afs")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Cannot create " + f.dir.File("missing/o.afs") + ": No such file or directory.\nFailed to regenerate AFS!\n");
    // A full disk and a write-protected one.
    const SmallDisk full(16 * 1024), locked(16 * 1024, true);
    // Where the system cannot provide the small disks, the rest is skipped; the missing-folder
    // check above has already run.
    if (!full.Ready() || !locked.Ready()) GTEST_SKIP() << full.WhyNotReady();
    full.Fill();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"regenerate", f.archive, full.File("o.afs")},
         "Cannot write " + full.File("o.afs") + ": No space left on device.\nFailed to regenerate AFS!\n"},
        {{"regenerate", f.archive, locked.File("o.afs")},
         "Cannot create " + locked.File("o.afs") + ": Read-only file system.\nFailed to regenerate AFS!\n"},
        {{"extract", f.archive, "0", full.File("a.bin")}, "Cannot write " + full.File("a.bin") + ": No space left on device.\n"},
        {{"export", f.archive, locked.Path()}, "Cannot write " + locked.File("a.bin") + ": Read-only file system.\nCannot write " +
                                                  locked.File("___b.bin") + ": Read-only file system.\nCannot write " +
                                                  locked.File("SUB.AFS") + ": Read-only file system.\n"},
    };
    // On the full disk a file can be created and fails only when written, while the read-only disk
    // already refuses its creation. Export goes on after a failure, so it gives one line for each
    // of the three sub-files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(fs::directory_iterator(full.Path())->path().filename(), "filler");
    EXPECT_EQ(ReadFile(f.archive), f.original);
}

TEST(CliArchiveCommands, ARefusedImportLeavesTheArchiveWriteProtected) {
    CliFixture f;
    WriteFile(f.dir.File("big"), Pattern(4000));
    fs::permissions(f.archive, fs::perms::owner_read);
    // Read back instead of assumed, since a system may keep other bits than those asked for.
    const fs::perms readOnly = fs::status(f.archive).permissions();  // as this system keeps it
    const CliResult r = RunCli({"import", f.archive, "0", f.dir.File("big")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Not enough room!\nPlease rebuild AFS File with more reserved space!\n" + f.dir.File("big") +
                         " is 4000 bytes; sub-file 0 has room for 2048.\n");
    // An import that lifted the write protection before checking the room, and then gave up, would
    // show here although the bytes are unchanged.
    EXPECT_EQ(fs::status(f.archive).permissions(), readOnly);
    EXPECT_EQ(ReadFile(f.archive), f.original);
}

}  // namespace
