// afsvantrel list: the tab-separated listing scripts read.
#include <gtest/gtest.h>

#include "testkit/afs_builder.h"
#include "tests/cli/support/run_cli.h"

using namespace vantrel;
using namespace vantrel::testkit;

// Offsets count from the start of the outer file, for nested entries too: SUB.AFS at 4096 plus
// 2048 within it puts in.bin at 6144. SUB.AFS takes 6144 bytes, so c.bin follows at 10240. A date
// of all zeros is printed empty, and the impossible second 60 resets the time to 00:00:00 but
// keeps the day.
TEST(CliList, ListsEveryLevelDepthFirst) {
    TempDir dir;
    AfsBuilder inner;
    inner.Add("in.bin", Pattern(10), 0, {0, 0, 0, 0, 0, 0});
    AfsBuilder root;
    root.Add("a.bin", Pattern(100)).AddArchive("SUB.AFS", inner).Add("c.bin", Pattern(5), 4096, {2003, 12, 31, 23, 59, 60});
    WriteFile(dir.File("x.afs"), root.Build());
    const CliResult r = RunCli({"list", dir.File("x.afs")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "path\tname\tsize\tspace\toffset\ttype\tdate\n"
              "0\ta.bin\t100\t2048\t2048\tFile\t2003-11-09 06:51:12\n"
              "1\tSUB.AFS\t6144\t6144\t4096\tFolder\t2003-11-09 06:51:12\n"
              "1/0\tin.bin\t10\t2048\t6144\tFile\t\n"
              "2\tc.bin\t5\t4096\t10240\tFile\t2003-12-31 00:00:00\n");
}

// A file that is no archive and one that is missing get the same answer, and not even the header
// is printed.
TEST(CliList, RefusesWhatIsNotAnArchive) {
    TempDir dir;
    WriteFile(dir.File("n.afs"), Pattern(100));
    for (const auto& path : {dir.File("n.afs"), dir.File("missing.afs")}) {
        const CliResult r = RunCli({"list", path});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Failed to open AFS file.\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(RunCli({"list"}).exitCode, 2);
}

TEST(CliList, HostileNamesStayOneFieldOfOneLine) {
    // Tabs and line breaks would split the row; escape and bell bytes would reach the terminal.
    TempDir dir;
    AfsBuilder root;
    // Each control byte, 0x7f included, becomes one space and is not dropped, so \a\r leaves two.
    // The byte 0xe9 is a letter and comes out as UTF-8 é.
    root.Add("a\tb\nc.bin", Pattern(1)).Add("\x1b[2Jx\a\r.bin", Pattern(2)).Add("caf\xe9\x7f.bin", Pattern(3));
    WriteFile(dir.File("x.afs"), root.Build());
    const CliResult r = RunCli({"list", dir.File("x.afs")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "path\tname\tsize\tspace\toffset\ttype\tdate\n"
              "0\ta b c.bin\t1\t2048\t2048\tFile\t2003-11-09 06:51:12\n"
              "1\t [2Jx  .bin\t2\t2048\t4096\tFile\t2003-11-09 06:51:12\n"
              "2\tcaf\xc3\xa9 .bin\t3\t2048\t6144\tFile\t2003-11-09 06:51:12\n");
}
