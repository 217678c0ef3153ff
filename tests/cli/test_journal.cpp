// An unfinished change found beside the file a command opens: undone first and told once on
// standard error; a journal that cannot be applied is named, left alone, and blocks writing.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/afs_file.h"
#include "gamedata/game_data.h"
#include "platform/journal.h"
#include "testkit/afs_builder.h"
#include "testkit/game_folder.h"
#include "testkit/killed_writes.h"
#include "tests/cli/support/run_cli.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// The constructor leaves an archive on disk with a half-made import and the journal that can undo
// it; `original` holds the bytes an undo must bring back.
struct ArchiveFixture {
    // Must stay the first member: the initializers of `archive` and `input` call it, and members
    // are initialized in declaration order.
    TempDir dir;
    std::string archive = dir.File("x.afs"), input = dir.File("in.bin");
    Bytes original;
    ArchiveFixture() {
        AfsBuilder root;
        root.Add("a.bin", Pattern(100, 1)).Add("b.bin", Pattern(3000, 2)).Add("c.bin", Pattern(50, 3));
        original = root.Build();
        WriteFile(input, Pattern(1000, 9));
        // An import killed before its flush.
        WriteFile(archive, original);
        EXPECT_TRUE(KillBeforeTheFlush(
            [&] {
                clsAfsFile afs;
                return afs.LoadAFSInfo(archive, 0) && afs.ImportSingleFile(1, input);
            },
            [&] { WriteFile(archive, original); }));
        // Without changed bytes an undo would look the same as doing nothing, so the fixture
        // proves the damage first. gtest's ASSERT_ macros cannot be used in a constructor, so a
        // failure here does not stop the test.
        EXPECT_NE(ReadFile(archive), original);
        EXPECT_TRUE(fs::exists(JournalPathFor(archive)));
    }
};

TEST(CliJournal, EveryCommandThatOpensAnArchiveUndoesAnUnfinishedChangeFirst) {
    const std::vector<std::vector<std::string>> commands = {
        {"list", "ARCHIVE"}, {"extract", "ARCHIVE", "1", "OUT"}, {"export", "ARCHIVE", "OUT"}, {"resolve", "ARCHIVE", "1"},
        {"import", "ARCHIVE", "0", "IN"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        // Built anew for each command, because the command under test uses up the journal.
        ArchiveFixture f;
        std::vector<std::string> args;
        // Swaps the placeholders for this fixture's paths: {"extract", "ARCHIVE", "1", "OUT"} runs
        // as extract <dir>/x.afs 1 <dir>/out; other words pass unchanged.
        for (const std::string& a : command)
            args.push_back(a == "ARCHIVE" ? f.archive : a == "OUT" ? f.dir.File("out") : a == "IN" ? f.input : a);
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "An unfinished change to " + f.archive + " was found (x.afs.afsvantrel-journal) and undone: the file is as before that change.\n");
        EXPECT_FALSE(fs::exists(JournalPathFor(f.archive)));
        // Sub-file 1 must come out as its old 3000 bytes, not the 1000 of the killed import, which
        // shows that the undo ran before the read.
        if (command[0] == "extract") {
            EXPECT_EQ(ReadFile(f.dir.File("out")), Pattern(3000, 2));
        }
        // The import changes sub-file 0 after the undo, so its archive rightly differs from the
        // original.
        if (command[0] != "import") {
            EXPECT_EQ(ReadFile(f.archive), f.original);
        }
        // Told once: the next command finds nothing.
        EXPECT_EQ(RunCli({"list", f.archive}).err, "");
    }
}

TEST(CliJournal, AJournalThatCannotBeAppliedIsToldAndBlocksWriting) {
    ArchiveFixture f;
    Bytes journal = ReadFile(JournalPathFor(f.archive));
    // One flipped bit keeps the journal's length, leaving the checksum to give the damage away.
    journal[journal.size() / 2] ^= 0x40;
    WriteFile(JournalPathFor(f.archive), journal);
    // The half-changed bytes; comparing with them at the end shows that neither the listing nor
    // the refused import touched the archive.
    const Bytes torn = ReadFile(f.archive);
    CliResult r = RunCli({"list", f.archive});
    EXPECT_EQ(r.exitCode, 0);  // reading goes on
    EXPECT_EQ(r.err, JournalPathFor(f.archive) +
                         " is damaged or truncated (its checksum is wrong); it was not applied and was left where it is. No change "
                         "can be made to its files while it is there: if they are as they should be, move it away.\n");
    r = RunCli({"import", f.archive, "0", f.input});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("x.afs.afsvantrel-journal is already there"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(f.archive), torn);
    EXPECT_EQ(ReadFile(JournalPathFor(f.archive)), journal);
}

TEST(CliJournal, AGameCommandUndoesAnUnfinishedSaveOfBothFilesOnce) {
    SyntheticGameFolder folder(1, NoDataArchive());
    const Bytes exe = folder.Executable(), over = folder.OverArchive();
    // Flips one bit in each image, so both files differ from their old content whatever the bytes
    // were, and a single save has to cover the two.
    const auto save = [&] {
        clsWE7GameData data;
        if (!data.LoadGameData(folder.Path())) return false;
        data.DatabaseImage()[data.Layout().FullNamesAt] ^= 1;
        data.ExecutableImage()[data.Layout().KickersAt] ^= 1;
        return data.SaveGameData().Ok();
    };
    ASSERT_TRUE(KillBeforeTheFlush(save, [&] {
        WriteFile(folder.ExecutablePath(), exe);
        WriteFile(folder.OverArchivePath(), over);
    }));
    ASSERT_NE(folder.Executable(), exe);
    const CliResult r = RunCli({"game-info", folder.Path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Comparing the whole text also proves that the two files share one message and one journal.
    EXPECT_EQ(r.err, "An unfinished change to " + folder.OverArchivePath() + " and " + folder.ExecutablePath() +
                         " was found (OVER.AFS.afsvantrel-journal) and undone: the files are as before that change.\n");
    EXPECT_EQ(folder.Executable(), exe);
    EXPECT_EQ(folder.OverArchive(), over);
    // Searches the folder's own entries by suffix, so a journal left under either file's name is
    // caught.
    for (const auto& e : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(e.path().string().find(kJournalSuffix), std::string::npos) << e.path();
}

}  // namespace
