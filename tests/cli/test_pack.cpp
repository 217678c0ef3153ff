// afsvantrel unpack and pack, the progress long commands show on a terminal, --version and
// COMMAND --help, run as scripts and users run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "gamedata/player_fields.h"
#include "testkit/afs_builder.h"
#include "testkit/host_system.h"
#include "tests/cli/support/run_cli.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// root: a.bin, L1.AFS { x.bin, L2.AFS { leaf.bin, E.AFS (the single empty slot) } }, z.bin.
Bytes Nest() {
    // The builders are filled from the innermost archive outwards, so each one is complete when it
    // is handed to its parent. The tree ends up with four named data files, one empty slot and
    // three nested archives; the count of 5 that the commands print fits the files plus the slot.
    AfsBuilder empty;
    empty.Add("", {}, 0);
    AfsBuilder l2;
    l2.Add("leaf.bin", Pattern(100, 3)).AddArchive("E.AFS", empty);
    AfsBuilder l1;
    l1.Add("x.bin", Pattern(10, 5)).AddArchive("L2.AFS", l2);
    AfsBuilder root;
    root.Add("a.bin", Pattern(300000, 7)).AddArchive("L1.AFS", l1).Add("z.bin", Pattern(1, 9));
    return root.Build();
}

}  // namespace

TEST(CliPack, UnpackThenPackGivesTheRegeneratedFile) {
    TempDir dir;
    WriteFile(dir.File("n.afs"), Nest());
    // The trailing slash checks that a folder named this way still becomes plain "out", which the
    // paths below rely on.
    CliResult r = RunCli({"unpack", dir.File("n.afs"), dir.File("out/")});  // the folder "out"
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "5 Files Unpacked!\n");
    EXPECT_EQ(r.err, "");  // not a terminal: no progress
    EXPECT_EQ(ReadFile(dir.File("out/L1.AFS/L2.AFS/leaf.bin")), Pattern(100, 3));
    EXPECT_TRUE(fs::exists(dir.File("out/afsvantrel-manifest.txt")));

    r = RunCli({"pack", dir.File("out"), dir.File("packed.afs")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "5 Files Packed!\n");
    EXPECT_EQ(r.err, "");
    // The regenerate command supplies the reference: a packed folder has to give byte for byte the
    // file that regenerating the source archive gives.
    ASSERT_EQ(RunCli({"regenerate", dir.File("n.afs"), dir.File("regen.afs")}).exitCode, 0);
    EXPECT_TRUE(ReadFile(dir.File("packed.afs")) == ReadFile(dir.File("regen.afs")));
    EXPECT_EQ(ReadFile(dir.File("n.afs")), Nest());
}

TEST(CliPack, AChangedFileTakesItsSizeIntoTheCopyWordAsARegenerationDoes) {
    // a.bin changes length within its space: packing the folder gives the very file that
    // importing the same file and regenerating gives, copy words of the name block included.
    TempDir dir;
    WriteFile(dir.File("n.afs"), Nest());
    WriteFile(dir.File("m.afs"), Nest());
    ASSERT_EQ(RunCli({"unpack", dir.File("n.afs"), dir.File("out")}).exitCode, 0);
    WriteFile(dir.File("out/a.bin"), Pattern(300500, 4));
    WriteFile(dir.File("a.bin"), Pattern(300500, 4));
    ASSERT_EQ(RunCli({"pack", dir.File("out"), dir.File("packed.afs")}).exitCode, 0);
    ASSERT_EQ(RunCli({"import", dir.File("m.afs"), "0", dir.File("a.bin")}).exitCode, 0);
    ASSERT_EQ(RunCli({"regenerate", dir.File("m.afs"), dir.File("regen.afs")}).exitCode, 0);
    const Bytes packed = ReadFile(dir.File("packed.afs"));
    EXPECT_TRUE(packed == ReadFile(dir.File("regen.afs")));
    const std::uint32_t names = ReadUInt32LE(packed, 8 + 8 * 3);
    EXPECT_EQ(ReadUInt32LE(packed, names + 2 * 48 + 44), 300500u);  // entry 2: the size of sub-file 0
}

TEST(CliPack, FailuresSayWhyAndChangeNothing) {
    TempDir dir;
    WriteFile(dir.File("n.afs"), Nest());
    fs::create_directory(dir.File("full"));
    WriteFile(dir.File("full/keep"), Pattern(3));
    // The file ends where its last sub-file begins.
    Bytes cut = Nest();
    cut.resize(ReadUInt32LE(cut, 8 + 8 * 2));
    WriteFile(dir.File("cut.afs"), cut);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err;  // the start of what standard error says
    } cases[] = {
        {{"unpack", dir.File("n.afs"), dir.File("full")}, 1, "already exists and is not an empty folder"},
        {{"unpack", dir.File("none.afs"), dir.File("new")}, 1, "Failed to open AFS file."},
        {{"pack", dir.File("none"), dir.File("p.afs")}, 1, "is not a folder"},
        {{"pack", dir.File("full"), dir.File("full/p.afs")}, 1, "may not be written inside the folder"},
        {{"unpack", dir.File("cut.afs"), dir.File("new")}, 1, "Nothing was unpacked; --keep-partial keeps what can be read."},
        {{"unpack", dir.File("n.afs")}, 2, "usage: afsvantrel unpack [--keep-partial] ARCHIVE DIR"},
        {{"pack", dir.File("full"), dir.File("p.afs"), "x"}, 2, "usage: afsvantrel pack DIR OUT.AFS"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(fs::directory_entry(dir.File("full/keep")).file_size(), 3u);
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"cut.afs", "full", "n.afs"}));
    // Asked to, the unpack keeps what can be read and says which sub-file is partial.
    const CliResult kept = RunCli({"unpack", "--keep-partial", dir.File("cut.afs"), dir.File("new")});
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_NE(kept.out.find("Files Unpacked!"), std::string::npos);
    EXPECT_EQ(kept.err.rfind("Warning: Sub-file ", 0), 0u) << kept.err;
    EXPECT_EQ(kept.err.find("~afsvantrel"), std::string::npos) << kept.err;
}

TEST(CliPack, LongCommandsShowProgressOnATerminalOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "the progress goes to a console there, and a test has no console to read back under wine "
                    "(it has no pseudo console)";
#else
    TempDir dir;
    WriteFile(dir.File("n.afs"), Nest());
    const std::vector<std::string> commands[] = {
        {"regenerate", dir.File("n.afs"), dir.File("r.afs")},
        {"export", dir.File("n.afs"), dir.File("exported")},
        {"unpack", dir.File("n.afs"), dir.File("out")},
        {"pack", dir.File("out"), dir.File("p.afs")},
    };
    for (const auto& args : commands) {
        const std::string shown = RunCliOnTerminal(args);
        // One line rewritten in place that ends at 100 %, then a line break.
        EXPECT_NE(shown.find('\r'), std::string::npos) << args[0] << ": " << shown;
        EXPECT_NE(shown.find(args[0] + " 100%"), std::string::npos) << args[0] << ": " << shown;
        EXPECT_EQ(shown.back(), '\n') << args[0];
    }
    EXPECT_TRUE(ReadFile(dir.File("p.afs")) == ReadFile(dir.File("r.afs")));
#endif
}

TEST(CliHelp, VersionAndEveryCommandsHelp) {
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("afsvantrel ", 0), 0u);
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '.'), 2);

    const CliResult list = RunCli({"--help"});
    EXPECT_EQ(list.exitCode, 0);
    int commands = 0;
    for (std::size_t at = 0; (at = list.out.find("\n  afsvantrel ", at)) != std::string::npos; ++commands) {
        at += 14;  // past "\n  afsvantrel "
        const std::string name = list.out.substr(at, list.out.find_first_of(" \n", at) - at);
        // What it does, on the line below its usage.
        const std::size_t below = list.out.find('\n', at) + 1;
        const std::string brief = list.out.substr(below, list.out.find('\n', below) - below);
        EXPECT_EQ(brief.rfind("      ", 0), 0u) << name << ": " << brief;
        EXPECT_GT(brief.find_first_not_of(' '), 5u) << name;
        EXPECT_NE(brief.find_first_not_of(" ."), std::string::npos) << name;
        const CliResult help = RunCli({name, "--help"});
        EXPECT_EQ(help.exitCode, 0) << name;
        EXPECT_EQ(help.out.rfind("usage: afsvantrel " + name, 0), 0u) << help.out;
        // A description follows the usage line and a blank line.
        EXPECT_NE(help.out.find_first_not_of(" \n", help.out.find("\n\n")), std::string::npos) << name;
    }
    EXPECT_GE(commands, 18);
    // The player commands name every field they take.
    for (const char* command : {"player", "player-set", "players-import"}) {
        const std::string help = RunCli({command, "--help"}).out;
        const auto listed = [&help](const std::string& field) {
            for (std::size_t at = help.find(" " + field); at != std::string::npos; at = help.find(" " + field, at + 1)) {
                const std::size_t end = at + 1 + field.size();
                if (end == help.size() || help[end] == ' ' || help[end] == '\n') return true;
            }
            return false;
        };
        for (const std::string& field : vantrel::PlayerFieldNames()) EXPECT_TRUE(listed(field)) << command << " lacks " << field;
    }
    // Without a command, or with one that does not exist: the list on standard error, and the
    // mistyped name last.
    const CliResult none = RunCli({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err.find("There is no command"), std::string::npos);
    const CliResult typo = RunCli({"lsit\x1b[2J"});
    EXPECT_EQ(typo.exitCode, 2);
    EXPECT_NE(typo.err.find("\n  afsvantrel list ARCHIVE\n"), std::string::npos);
    EXPECT_EQ(typo.err.substr(typo.err.rfind('\n', typo.err.size() - 2) + 1), "There is no command \"lsit [2J\".\n");
}
