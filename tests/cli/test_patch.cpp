// The two-command workflow of patches: diff two copies, apply the patch to a third, with the
// plan, the dry run, a second run that finds everything done and a conflict that writes nothing.
#include <gtest/gtest.h>

#include "testkit/afs_builder.h"
#include "testkit/game_folder.h"
#include "tests/cli/support/run_cli.h"
#include "tests/patch/support/patch_fixtures.h"

using namespace vantrel;
using namespace vantrel::testkit;

// Runs the diff and apply commands as a user would, on files in a temporary folder, and checks
// exit codes, printed plans and the resulting bytes. Two copies of the same data are made to
// differ through the tool's own import and set commands, diff turns the difference into a zip, and
// apply carries it to a third copy that started equal to the old one. The steps within a test
// build on each other: the files left by one run are the input of the next. Refused runs are
// followed by a check that the data is as it was.
TEST(CliPatch, DiffThenApplyCarriesAChangeToAThirdCopy) {
    TempDir dir;
    const std::string oldA = dir.File("old.afs"), newA = dir.File("new.afs"), target = dir.File("t.afs");
    const std::string patch = dir.File("mod.zip"), bigger = dir.File("big.bin");
    for (const std::string& p : {oldA, newA, target}) WriteFile(p, SmallNest());
    WriteFile(bigger, Pattern(5000, 9));
    // The 5000-byte file needs more room than a.bin's 3000 bytes take, so entry 0 is first given
    // 6144 bytes of space. Sub-file 1/0 gets no such room, which is why the same file is refused
    // there.
    ASSERT_EQ(RunCli({"regenerate", newA, dir.File("grown.afs"), "--space", "0=6144"}).exitCode, 0);
    ASSERT_EQ(RunCli({"import", dir.File("grown.afs"), "0", bigger}).exitCode, 0);
    ASSERT_EQ(RunCli({"import", dir.File("grown.afs"), "1/0", bigger}).exitCode, 1);  // no room: left as it was
    // The regeneration wrote to grown.afs, so newA still holds the old data until this copy. The
    // import of the 90-byte in.bin has to come after it, or it would be overwritten.
    WriteFile(newA, ReadFile(dir.File("grown.afs")));
    WriteFile(dir.File("in.bin"), Pattern(90, 4));
    ASSERT_EQ(RunCli({"import", newA, "1/0", dir.File("in.bin")}).exitCode, 0);

    CliResult r = RunCli({"diff", oldA, newA, patch});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "change\told size\tnew size\n0 (a.bin)\t3000\t5000\n1/0 (in.bin)\t100\t90\n2 changes written to " + patch + ".\n");

    r = RunCli({"apply", patch, target, "--dry-run"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "action\tchange\ngrow\t0 (a.bin)\nwrite\t1/0 (in.bin)\nDry run: nothing written.\n");
    EXPECT_EQ(ReadFile(target), SmallNest());

    r = RunCli({"apply", patch, target});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "action\tchange\ngrow\t0 (a.bin)\nwrite\t1/0 (in.bin)\nPatch applied: 2 changes written, 0 already there.\n");
    // Byte equality covers the layout too: growing a.bin while applying must place everything just
    // as the regeneration with enlarged space did.
    EXPECT_EQ(ReadFile(target), ReadFile(newA));

    // The target now equals what the patch makes, so both changes are planned as skip and the
    // count moves from "written" to "already there".
    r = RunCli({"apply", patch, target});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "action\tchange\nskip\t0 (a.bin)\nskip\t1/0 (in.bin)\nPatch applied: 0 changes written, 2 already there.\n");

    // The third copy's own change of in.bin: a conflict, nothing written, then forced.
    WriteFile(target, SmallNest());
    // 80 bytes match neither the 100 the patch was made from nor the 90 it makes, so in.bin can be
    // neither written nor skipped.
    WriteFile(dir.File("own.bin"), Pattern(80, 5));
    ASSERT_EQ(RunCli({"import", target, "1/0", dir.File("own.bin")}).exitCode, 0);
    const Bytes own = ReadFile(target);
    r = RunCli({"apply", patch, target});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("1/0 (in.bin) is neither what the patch was made from nor what it makes (80 bytes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written (--force writes them anyway)"), std::string::npos) << r.err;
    // a.bin alone could have been grown without conflict. That the whole file is unchanged shows
    // one conflict holds back the entire patch.
    EXPECT_EQ(ReadFile(target), own);
    // A dry run reports the conflict on standard output, not as an error text, yet exits with 1 so
    // that a script can tell the patch would be refused.
    r = RunCli({"apply", patch, target, "--dry-run"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("conflict\t1/0 (in.bin)\nDry run: nothing written; applying would be refused.\n"), std::string::npos) << r.out;
    r = RunCli({"apply", patch, target, "--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(target), ReadFile(newA));
}

// Wrong argument counts exit with 2 and the usage text; well-formed commands that cannot be
// carried out exit with 1 and a reason.
TEST(CliPatch, RefusesArgumentsThatCannotBeApplied) {
    TempDir dir;
    const std::string a = dir.File("a.afs"), b = dir.File("b.afs");
    WriteFile(a, SmallNest());
    WriteFile(b, SmallNest());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"diff", a, b}, 2, "usage: afsvantrel diff OLD NEW PATCH.zip"},
        {{"diff", a, b, a}, 1, "Will not write over"},
        {{"apply", a}, 2, "usage: afsvantrel apply PATCH.zip TARGET"},
        {{"apply", a, b}, 1, "Cannot read the patch " + a},
        {{"diff", a, dir.File("none.afs"), dir.File("p.zip")}, 1, "is no archive"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        SCOPED_TRACE(c.args[0] + " " + std::to_string(c.args.size()));
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(a), SmallNest());
    // No p.zip may appear: a diff that fails on its second input leaves no patch behind.
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.afs", "b.afs"}));
}

// Applies one patch holding three kinds of change: a player field, a team slot and a sub-file of
// an archive in the folder.
TEST(CliPatch, GameFoldersGiveTheirChangedFieldsWithTheOldValues) {
    TempDir dir;
    const std::string oldG = dir.File("old"), newG = dir.File("new"), target = dir.File("t"), patch = dir.File("g.zip");
    const GameFiles files = BuildGameFiles(0, NoDataArchive());
    for (const std::string& g : {oldG, newG, target}) ASSERT_TRUE(WriteGameFolder(g, files));
    const CliResult before = RunCli({"player", newG, "7"});
    const std::size_t at = before.out.find("TopSpeed\t");
    ASSERT_NE(at, std::string::npos);
    // "TopSpeed" and its tab are 9 characters, so the value starts at at + 9 and runs up to the
    // line break.
    const std::string oldSpeed = before.out.substr(at + 9, before.out.find('\n', at) - at - 9);
    // The new value must differ from the fixture's, or diff would have no TopSpeed change to list.
    const std::string newSpeed = oldSpeed == "99" ? "98" : "99";
    ASSERT_EQ(RunCli({"player-set", newG, "7", "TopSpeed=" + newSpeed}).exitCode, 0);
    ASSERT_EQ(RunCli({"team-set", newG, "3", "slot.2=12"}).exitCode, 0);
    // An archive of the folder whose sub-file changed: listed after the fields by its file in
    // the folder and its archive path.
    const auto archive = [](std::uint8_t seed) { return AfsBuilder().Add("a.bin", Pattern(100, seed)).Add("b.bin", Pattern(50, 3)).Build(); };
    for (const std::string& g : {oldG, target}) WriteFile(g + "/X.AFS", archive(1));
    WriteFile(newG + "/X.AFS", archive(2));

    CliResult r = RunCli({"diff", oldG, newG, patch});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "field\told\tnew\n");
    EXPECT_NE(r.out.find("player 7 TopSpeed\t" + oldSpeed + "\t" + newSpeed + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("team 3 slot.2\t"), std::string::npos) << r.out;
    // Both sizes are 100, so the change is found by content, not by length. b.bin is equal on both
    // sides and is not counted, which leaves 3 changes.
    EXPECT_NE(r.out.find("change\told size\tnew size\n/X.AFS:0 (a.bin)\t100\t100\n3 changes written to "), std::string::npos) << r.out;
    r = RunCli({"apply", patch, target});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("write\tplayer 7 TopSpeed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("write\t/X.AFS:0 (a.bin)\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(target + "/X.AFS"), ReadFile(newG + "/X.AFS"));
    // Players and squads are compared by what the commands print, so a difference in bytes they do
    // not show would pass here.
    EXPECT_EQ(RunCli({"player", target, "7"}).out, RunCli({"player", newG, "7"}).out);
    EXPECT_EQ(RunCli({"squad", target, "3"}).out, RunCli({"squad", newG, "3"}).out);
}
