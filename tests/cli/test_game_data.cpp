// The game-data commands run as scripts run them, on synthetic game folders: their output,
// what they change in the game's files (exactly the intended bytes) and what they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "gamedata/game_layout.h"
#include "platform/out_of_memory.h"
#include "testkit/game_folder.h"
#include "testkit/small_disk.h"
#include "tests/cli/support/run_cli.h"
#include "testkit/host_system.h"

namespace vantrel {
namespace {

using testkit::CliResult;
using testkit::GameFolderOptions;
using testkit::NoDataArchive;
using testkit::ReadFile;
using testkit::RunCli;
#ifndef _WIN32
using testkit::RunCliWithDataLimit;
#endif
using testkit::SmallDisk;
using testkit::SyntheticGameFolder;
using testkit::WriteFile;

// A newline at the end of the text adds no empty last line, so the line counts checked below are
// the header plus the rows: "a\nb\n" gives 2 lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An empty line gives no cells at all, so a caller that indexes the result needs a line with
// enough tabs in it.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    // getline reports no cell after a closing tab, so that empty last cell is added by hand:
    // "77\t" gives "77" and an empty cell, and column numbers stay right when the last value is
    // empty.
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    return cells;
}

// The value of "FIELD\tVALUE" lines.
std::string Field(const std::string& out, const std::string& field) {
    // The tab is part of the compared prefix, so a field whose name merely begins another field's
    // name does not match it. The first matching line wins.
    for (const auto& line : Lines(out))
        if (line.rfind(field + "\t", 0) == 0) return line.substr(field.size() + 1);
    // A missing field must differ from a field with an empty value, which comes back as an empty
    // string.
    return "<none>";
}

// Offsets where two equally long files differ.
std::vector<std::size_t> Differences(const Bytes& a, const Bytes& b) {
    // The comparison stops at the shorter file and does not report a difference in length, so a
    // caller that cares about length compares the sizes itself.
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

// The whole output is compared as one text, so the order of the fields and the tabs count too.
// Edition 2 has no over archive and still prints that field, with an empty value. The index into
// the expected texts is the edition number given to the folder.
TEST(CliGameInfo, DescribesEachEdition) {
    const std::vector<std::string> expected{
        "edition\t0\nexecutable\tSLPM_623.56\nover-archive\tFILEOVER.AFS\ndata-archive\tFILEDATA.AFS\nplayers\t2744\n"
        "hair-styles\t199\nboots-models\t9\nteam-names\tderived\n",
        "edition\t1\nexecutable\tSLES_519.12\nover-archive\tOVER.AFS\ndata-archive\tDATA_E.AFS\nplayers\t2715\n"
        "hair-styles\t200\nboots-models\t7\nteam-names\tderived\n",
        "edition\t2\nexecutable\tPES3.EXE\nover-archive\t\ndata-archive\tdat/DATA.AFS\nplayers\t2715\n"
        "hair-styles\t200\nboots-models\t7\nteam-names\tderived\n",
    };
    for (int v = 0; v < 3; ++v) {
        SyntheticGameFolder folder(v);
        const CliResult r = RunCli({"game-info", folder.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, expected[v]);
        EXPECT_EQ(r.err, "");
    }
    // A folder that holds no known executable is a failure of the data and ends with 1, while a
    // missing argument is wrong usage and ends with 2. The tests below keep to the same split.
    testkit::TempDir empty;
    const CliResult r = RunCli({"game-info", empty.Path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "SLPM_623.56 (SLES_519.12, PES3.exe) not found!\n");
    EXPECT_EQ(RunCli({"game-info"}).exitCode, 2);
}

TEST(CliTeams, ListsEveryTeamWithItsFieldWidthAndSquad) {
    SyntheticGameFolder folder(1, NoDataArchive());
    const CliResult r = RunCli({"teams", folder.Path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // One header and the 173 teams 0 to 172, so team t is on line t + 1.
    ASSERT_EQ(lines.size(), 174u);
    EXPECT_EQ(lines[0], "id\tname\tshort\twidth\tsquad");
    const auto& f = folder.Files();
    // The picked teams stand on both sides of the borders where the squad size changes: 64 still
    // has 23 slots, 65 and 132 have 40, and 133 has none.
    for (int t : {0, 64, 65, 132, 133, 172}) {
        EXPECT_EQ(lines[t + 1], std::to_string(t) + "\t" + f.Teams[t].FullName + "\t" + f.Teams[t].ShortName + "\t" +
                                    std::to_string(f.NameRows[t].FullNameWidth) + "\t" + (t < 65 ? "23" : t < 133 ? "40" : "0"));
    }
    EXPECT_EQ(Cells(lines[6])[1], "\xC3\x89" + f.Teams[5].FullName.substr(1));  // Windows-1252 É as UTF-8
}

// One name that cannot be read makes the names of the whole table read-only, but the other teams
// still show theirs. The reason is told in a single line on the error output, not once per team.
TEST(CliTeams, ReadOnlyNamesShowTeamNAndSayWhyOnce) {
    SyntheticGameFolder folder(0, NoDataArchive());
    // This changed copy is kept as the expected state: the refused team-set at the end must leave
    // the executable equal to it.
    Bytes exe = folder.Executable();
    exe[folder.Files().NameRows[77].FullNameAt] = 0x02;
    WriteFile(folder.ExecutablePath(), exe);
    const CliResult r = RunCli({"teams", folder.Path()});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(Lines(r.err).size(), 1u);
    EXPECT_NE(r.err.find("read-only"), std::string::npos);
    const auto lines = Lines(r.out);
    // Team 77 falls back to a made-up name with an empty short name and width 0, but its squad
    // size is still given: 77 lies in 65 to 132, so 40.
    EXPECT_EQ(lines[78], "77\tTeam 77\t\t0\t40");
    EXPECT_EQ(Cells(lines[66])[1], folder.Files().Teams[65].FullName);
    EXPECT_EQ(Field(RunCli({"game-info", folder.Path()}).out, "team-names"), "read-only");

    // Team 65's own name reads well, as checked above, and setting it is refused all the same,
    // because the state holds for the whole table.
    const CliResult set = RunCli({"team-set", folder.Path(), "65", "name=NEW"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_EQ(folder.Executable(), exe);
}

TEST(CliSquad, ShowsSlotsShirtsAsShownAndDisplayNames) {
    SyntheticGameFolder folder(0, NoDataArchive());
    const CliResult r = RunCli({"squad", folder.Path(), "68"});  // the club with a random player in slot 20
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // Team 68 is one of those with 40 slots, so there are 41 lines with the header and slot n is
    // on line n + 1.
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines[0], "slot\tplayer\tshirt\tname");
    // The shirt cell is taken from the output itself, so this line checks the slot, the id 32752
    // and the name shown for it, and leaves the shirt number open.
    EXPECT_EQ(lines[21], "20\t32752\t" + Cells(lines[21])[2] + "\tRANDOM_PLAYER");
    EXPECT_EQ(Cells(lines[1])[2], "1");  // the stored byte 0 is shown as 1
    bool empty = false;
    // Player id 0 marks a slot without a player. The header line is walked too, but its cells are
    // the words player and name and cannot match.
    for (const auto& line : lines) empty = empty || (Cells(line)[1] == "0" && Cells(line)[3] == "UNREGISTERED");
    EXPECT_TRUE(empty);
    // A team without a squad, here 150, is no error: the header comes out with no rows. Past the
    // last team, 173, the command fails instead.
    EXPECT_EQ(RunCli({"squad", folder.Path(), "150"}).out, "slot\tplayer\tshirt\tname\n");
    EXPECT_EQ(RunCli({"squad", folder.Path(), "172"}).exitCode, 0);  // the last team
    EXPECT_EQ(RunCli({"squad", folder.Path(), "173"}).exitCode, 1);
}

TEST(CliPlayer, ListsEveryFieldAndRefusesIdsThatAreNoPlayers) {
    SyntheticGameFolder folder(2, NoDataArchive());
    const CliResult r = RunCli({"player", folder.Path(), "11"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // The Id line, three name lines and 112 further fields, 116 lines in all.
    ASSERT_EQ(lines.size(), 1u + 3u + 112u);
    EXPECT_EQ(lines[0], "Id\t11");
    // 46 letters is as much as FullName holds, going by the message in the import test below, so
    // this name is shown at its full length with nothing cut off or run on.
    EXPECT_EQ(lines[1], "FullName\t" + std::string(46, 'W'));
    EXPECT_EQ(lines[3], "CallName\t0");  // the PC edition keeps no call names
    EXPECT_EQ(lines[4].substr(0, 10), "SkinColor\t");
    EXPECT_NE(Field(r.out, "1vs1GK"), "<none>");
    EXPECT_NE(Field(r.out, "EyeBrowType"), "<none>");
    // Ids run from 1 to the edition's player count, 2715 here, so 0 and 2716 are the nearest wrong
    // ones on either side. 32752 can stand in a squad slot but has no player to show or edit.
    for (const char* bad : {"0", "2716", "-1", "32752"}) EXPECT_EQ(RunCli({"player", folder.Path(), bad}).exitCode, 1) << bad;
    for (const char* good : {"1", "2715"}) EXPECT_EQ(RunCli({"player", folder.Path(), good}).exitCode, 0) << good;
    // Setting the 0 that the edition shows anyway is accepted, so a value read from the player
    // command can be given back unchanged. Any value that would need storing is refused, as 5 is
    // here.
    EXPECT_EQ(RunCli({"player-set", folder.Path(), "11", "CallName=5"}).exitCode, 2);  // nowhere to keep it
    EXPECT_EQ(RunCli({"player-set", folder.Path(), "11", "CallName=0"}).exitCode, 0);
    EXPECT_EQ(RunCli({"player", folder.Path(), "x"}).exitCode, 2);
}

TEST(CliPlayerSet, ChangesExactlyTheFieldsBytesInEveryCopy) {
    SyntheticGameFolder folder(0, NoDataArchive());
    const Bytes before = folder.OverArchive();
    const CliResult r = RunCli({"player-set", folder.Path(), "3", "TopSpeed=50", "BackName=NEWBACK"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const CliResult shown = RunCli({"player", folder.Path(), "3"});
    EXPECT_EQ(Field(shown.out, "TopSpeed"), "50");
    EXPECT_EQ(Field(shown.out, "BackName"), "NEWBACK");
    // The changed bytes lie inside player 3's attribute record and back name, in each copy.
    const auto changed = Differences(before, folder.OverArchive());
    ASSERT_FALSE(changed.empty());
    // In this edition both fields live in the over archive, so the executable must stay as built.
    // The size check that follows is needed because Differences looks no further than the shorter
    // file.
    EXPECT_EQ(folder.Executable(), folder.Files().Executable);
    EXPECT_EQ(folder.OverArchive().size(), before.size());
    for (const std::size_t at : changed) {
        bool inside = false;
        // Offsets within the entries: OverEntry1 0, OverEntry6 11, OverEntry4 6.
        for (const auto& [base, table, size] : std::vector<std::tuple<int, int, int>>{
                 {0, 203864, 56}, {11, 427432, 56}, {6, 734008, 56}, {0, 141600, 16}, {11, 367392, 16}}) {
            // The archive header holds an entry's offset at 8 + 8 * entry, and ids start at 1, so
            // player 3 is record 2 of a table. For entry 11 the offset is read at byte 96, and the
            // attribute record begins 427432 + 112 = 427544 bytes into the entry and runs for 56
            // bytes.
            const std::int64_t start = ReadUInt32LE(before, 8 + 8 * base) + table + 2 * size;
            inside = inside || (static_cast<std::int64_t>(at) >= start && static_cast<std::int64_t>(at) < start + size);
        }
        EXPECT_TRUE(inside) << "byte " << at;
    }
}

TEST(CliPlayerSet, RefusesWhatItCannotSetAndWritesNothing) {
    SyntheticGameFolder folder(1, NoDataArchive());
    // Several lists pair a good assignment with a bad one, in both orders. The files must still
    // equal the built ones at the end, so a good value is not written before the rest of the
    // arguments have been checked.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"TopSped=50"}, {"TopSpeed=fast"}, {"TopSpeed=100"},
                                                  {"Age=14"}, {"CallName=3493"}, {"TopSpeed=50", "Bogus=1"}, {"TopSpeed"},
                                                  {"TopSpeed=50", "FullName=\xC5\x81UKASZ \xE6\x9D\xB1\xE4\xBA\xAC"},
                                                  {"BackName=ABCDEFGHIJKLMNOPQRST", "TopSpeed=50"}}) {
        std::vector<std::string> args{"player-set", folder.Path(), "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunCli(args).exitCode, 2) << extra[0];
    }
    // The message names the part that is too much: of the 20 letters the first 16 fit, which
    // leaves "QRST".
    EXPECT_EQ(RunCli({"player-set", folder.Path(), "3", "BackName=ABCDEFGHIJKLMNOPQRST"}).err,
              "BackName holds 16 bytes: \"ABCDEFGHIJKLMNOPQRST\" takes 20, \"QRST\" does not fit; nothing written.\n");
    // The assignment is good but the player does not exist in an edition of 2715, so this ends
    // with 1 and not with 2.
    EXPECT_EQ(RunCli({"player-set", folder.Path(), "2716", "TopSpeed=50"}).exitCode, 1);
    EXPECT_EQ(folder.OverArchive(), folder.Files().OverArchive);
    EXPECT_EQ(folder.Executable(), folder.Files().Executable);
}

TEST(CliTeamSet, NamesSquadShirtsAndKickers) {
    SyntheticGameFolder folder(2, NoDataArchive());
    const CliResult r = RunCli({"team-set", folder.Path(), "70", "name=\xC3\x89QUIPE", "short=EQP", "slot.3=32752", "shirt.3=256",
                                "kicker.5=3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto teams = Lines(RunCli({"teams", folder.Path()}).out);
    EXPECT_EQ(Cells(teams[71])[1], "\xC3\x89QUIPE");
    EXPECT_EQ(Cells(teams[71])[2], "EQP");
    const auto squad = Lines(RunCli({"squad", folder.Path(), "70"}).out);
    EXPECT_EQ(squad[4], "3\t32752\t256\tRANDOM_PLAYER");
    // This is the state after the accepted command, and the file must be back to it at the end of
    // the test.
    const Bytes exe = folder.Executable();
    // The kickers take 6 bytes a team, and each byte holds a squad slot, not a player id: kicker 5
    // of team 70 is at 5144992 + 420 + 5 = 5145417.
    EXPECT_EQ(exe[5144992 + 70 * 6 + 5], 3);
    // The two UTF-8 bytes of the argument are stored as the single Windows-1252 byte 0xC9.
    EXPECT_EQ(exe[folder.Files().NameRows[70].FullNameAt], 0xC9);

    // The numbers lie just outside what is taken: shirts 1 to 256, slots 0 to 39, players up to
    // 2715, kickers 0 to 5. The names fail for a letter too many, a character the code page lacks,
    // or a tab. A good name comes first each time and does not rescue the command.
    for (const char* bad : {"shirt.3=0", "shirt.3=257", "slot.40=1", "slot.1=2716", "kicker.6=1", "kicker.0=40", "colour=1", "slot.x=1",
                            "short=EQPX", "name=\xE6\x9D\xB1", "name=A\tB", "short=\xC5\x81"})
        EXPECT_EQ(RunCli({"team-set", folder.Path(), "70", "name=OTHER", bad}).exitCode, 2) << bad;
    // The full name keeps its terminator: one byte less than its field.
    const int width = folder.Files().NameRows[70].FullNameWidth;
    // A name as long as the field is one byte too long. In a field of 16 bytes, 16 letters N take
    // 16 where 15 fit, and the message names the one N left over.
    const CliResult longName = RunCli({"team-set", folder.Path(), "70", "name=" + std::string(width, 'N')});
    EXPECT_EQ(longName.exitCode, 2);
    EXPECT_EQ(longName.err, "name holds " + std::to_string(width - 1) + " bytes: \"" + std::string(width, 'N') + "\" takes " +
                                std::to_string(width) + ", \"N\" does not fit; nothing written.\n");
    EXPECT_EQ(RunCli({"team-set", folder.Path(), "70", "name=" + std::string(width - 1, 'N')}).exitCode, 0);
    EXPECT_EQ(Cells(Lines(RunCli({"teams", folder.Path()}).out)[71])[1], std::string(width - 1, 'N'));
    // The long name is replaced by the earlier one so that the file can be compared with the state
    // kept above. They are equal only if the rest of the field behind the shorter name is
    // rewritten too, with no letters N left there.
    RunCli({"team-set", folder.Path(), "70", "name=\xC3\x89QUIPE"});
    // Team 140 lies past 132, the last team with a squad, so it has no kickers to set.
    EXPECT_EQ(RunCli({"team-set", folder.Path(), "140", "kicker.0=1"}).exitCode, 2);
    EXPECT_EQ(folder.Executable(), exe);
}

TEST(CliFormation, TemplateFirstThenThePlacesWithinTheirLimits) {
    SyntheticGameFolder folder(1, NoDataArchive());
    // The template is applied before the single places although x.0 stands in front of it,
    // otherwise it would wipe out that value. Coordinates outside their limits are moved to the
    // nearest limit: x 99 becomes 46 and y 0 becomes 1. Role 33 is the highest one taken.
    const CliResult r = RunCli({"formation-set", folder.Path(), "129", "x.0=99", "template=1", "y.9=0", "role.4=33"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(RunCli({"formation", folder.Path(), "129"}).out);
    // The header and ten slots, 0 to 9, which is why role.10 is refused below.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "slot\trole\tx\ty");
    EXPECT_EQ(Cells(lines[1])[2], "46");
    EXPECT_EQ(Cells(lines[10])[3], "1");
    EXPECT_EQ(Cells(lines[5])[1], "33");
    // The other slots hold the first template ("4-5-1A"): the over archive's entry 5 (OverEntry3).
    const Bytes over = folder.OverArchive();
    // Entry 5's offset stands at byte 8 + 40 = 48 of the archive, and the templates begin 184608
    // bytes into the entry. Slot 1 was not set by hand, so its role must be the template's.
    const std::int64_t templates = ReadUInt32LE(over, 8 + 8 * 5) + 184608;
    EXPECT_EQ(Cells(lines[2])[1], std::to_string(over[templates + 2]));
    // Only the separate record of team 129 changed in the executable.
    const auto changed = Differences(folder.Files().Executable, folder.Executable());
    // The record takes the 30 bytes 2162608 to 2162637; a change to any other byte of the
    // executable fails the test.
    for (const std::size_t at : changed) EXPECT_TRUE(at >= 2162608 && at < 2162638) << at;

    // 129 is the last team with a formation. A team beyond it ends with 1, while the bad
    // assignments below end with 2.
    EXPECT_EQ(RunCli({"formation", folder.Path(), "130"}).exitCode, 1);
    for (const char* bad : {"template=22", "role.10=1", "role.0=34", "x.0=abc", "z.0=1"})
        EXPECT_EQ(RunCli({"formation-set", folder.Path(), "3", bad}).exitCode, 2) << bad;
}

// The set commands walk their KEY=VALUE arguments in order: one without "=" (or with an empty
// key) is refused when its turn comes, after the problems of the arguments before it.
TEST(CliSetCommands, AnArgumentThatIsNoAssignmentIsRefusedInItsTurn) {
    SyntheticGameFolder folder(1, NoDataArchive());
    const Bytes exe = folder.Executable();
    // Each text is the whole error output, so exactly one problem is told, the first in order.
    // With "colour=1" before "short" the unknown key is named, and the argument without "=" is not
    // reached.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"team-set", "70", "name=OTHER", "short"}, "Not KEY=VALUE: short\n"},
        {{"team-set", "70", "colour=1", "short"}, "Unknown key colour; nothing written.\n"},
        {{"formation-set", "3", "=5"}, "Not KEY=VALUE: =5\n"},
        {{"formation-set", "3", "x.0=abc", "y.0"}, "Not a number: x.0=abc\n"},
        {{"player-set", "3", "TopSpeed=50", "TopSpeed"}, "Not FIELD=VALUE: TopSpeed\n"},
    };
    for (const auto& c : cases) {
        // The folder goes in behind the command name, since its path is not known when the table
        // is written.
        std::vector<std::string> args{c.args[0], folder.Path()};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    // The first case held a good name before the bad argument, and that name must not have been
    // written.
    EXPECT_EQ(folder.Executable(), exe);
}

TEST(CliPlayersCsv, ExportThenImportChangesNothing) {
    for (int v = 0; v < 3; ++v) {
        SyntheticGameFolder folder(v, NoDataArchive());
        const std::string csv = folder.Path() + "players.csv";
        // Both forms go through the same file, the second export writing over the first one. The
        // option stands directly behind the command name.
        for (const bool labels : {false, true}) {
            std::vector<std::string> args{"players-export", folder.Path(), csv};
            if (labels) args.insert(args.begin() + 1, "--labels");
            const CliResult out = RunCli(args);
            ASSERT_EQ(out.exitCode, 0) << out.err;
            const Bytes text = ReadFile(csv);
            const auto lines = Lines(std::string(text.begin(), text.end()));
            ASSERT_EQ(lines.size(), (v == 0 ? 2744u : 2715u) + 1);
            EXPECT_EQ(lines[0].substr(0, 36), "Id,FullName,BackName,CallName,SkinCo");
            // With labels some values are written as words, such as Right or Left, and without
            // them as numbers. The import must read both forms back to the same bytes, or it would
            // count changed cells.
            EXPECT_EQ(lines[1].find(",Right,") != std::string::npos || lines[1].find(",Left,") != std::string::npos, labels) << lines[1];
            const CliResult in = RunCli({"players-import", folder.Path(), csv});
            ASSERT_EQ(in.exitCode, 0) << in.err;
            EXPECT_EQ(in.out, "0 players changed, 0 cells\n");
            EXPECT_EQ(folder.Executable(), folder.Files().Executable) << v;
            EXPECT_EQ(folder.OverArchive(), folder.Files().OverArchive) << v;
        }
    }
}

// An executable padded far past its edition's is refused before it is read; one that is not,
// but needs more memory than the system gives, ends in a clear failure, never an abort.
TEST(CliGameInfo, OversizedExecutablesAndRunningOutOfMemoryAreClearFailures) {
    SyntheticGameFolder folder(2, NoDataArchive());
    // The largest size still accepted: what the edition needs plus the margin.
    const std::int64_t most = RequiredImageSizes(2).Executable + kExecutableMargin;
    // 5 << 29 is 2684354560 bytes, more than a signed 32-bit number holds, so the size in the
    // message also shows that it is kept in a wider type.
    std::filesystem::resize_file(folder.ExecutablePath(), static_cast<std::uintmax_t>(std::int64_t{5} << 29));
    const CliResult padded = RunCli({"game-info", folder.Path()});
    EXPECT_EQ(padded.exitCode, 1);
    EXPECT_NE(padded.err.find(" is too large for this edition's executable: it holds 2684354560 bytes"), std::string::npos) << padded.err;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a data limit";
#elif defined(_WIN32)
    GTEST_SKIP() << "the memory limit is set between fork and exec; the limit of a Windows job is not kept by wine";
#else
    // At exactly the accepted size the file passes the size check, and a data limit of half that
    // size then makes the loading itself run out of memory.
    std::filesystem::resize_file(folder.ExecutablePath(), static_cast<std::uintmax_t>(most));
    const CliResult limited = RunCliWithDataLimit({"game-info", folder.Path()}, most / 2);
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_EQ(limited.err, std::string(kOutOfMemoryText) + "\n");
    EXPECT_EQ(limited.out, "");
    // The same file loads without the limit, which shows that the failure above came from memory
    // and not from the padded size.
    EXPECT_EQ(RunCli({"game-info", folder.Path()}).exitCode, 0);
#endif
}

// The export never writes over a game file it reads, named as it is or through a link; the
// import never takes a game file it writes as its CSV.
TEST(CliPlayersCsv, ExportAndImportRefuseEveryGameFileAsTheCsv) {
    SyntheticGameFolder folder(0, NoDataArchive());
    const std::string link = folder.Path() + "link.csv", hard = folder.Path() + "hard.csv";
    // Not every system lets a test make symbolic links. Without one that case is left out of the
    // loop, the others still run, and the test reports itself as skipped at the end.
    const bool linked = testkit::MakeSymlink(folder.ExecutablePath(), link);
    // A hard link has no target to follow, so comparing paths cannot find this case: the two names
    // must be recognised as one file.
    std::filesystem::create_hard_link(folder.OverArchivePath(), hard);
    for (const auto& [out, file] : std::vector<std::pair<std::string, std::string>>{
             {folder.ExecutablePath(), folder.ExecutablePath()},
             {folder.OverArchivePath(), folder.OverArchivePath()},
             {link, folder.ExecutablePath()},
             {hard, folder.OverArchivePath()}}) {
        if (!linked && out == link) continue;
        const CliResult r = RunCli({"players-export", folder.Path(), out});
        EXPECT_EQ(r.exitCode, 1) << out;
        // The export names the game file that would be lost, even when it was given a link. The
        // import below names the path as it was given.
        EXPECT_EQ(r.err, "Will not write over " + file + " itself.\n");
        EXPECT_EQ(r.out, "");
        const CliResult in = RunCli({"players-import", folder.Path(), out});
        EXPECT_EQ(in.exitCode, 1) << out;
        EXPECT_EQ(in.err, "Will not write over " + out + " itself.\n");
        EXPECT_EQ(in.out, "");
    }
    EXPECT_EQ(folder.Executable(), folder.Files().Executable);
    EXPECT_EQ(folder.OverArchive(), folder.Files().OverArchive);
    if (!linked) GTEST_SKIP() << "the game file named through a link: " << testkit::kNoSymlinks;
}

// Failures give the system's reason, and a load's fixed message what lies behind it.
TEST(CliPlayersCsv, FailuresSayWhy) {
    SyntheticGameFolder folder(1, NoDataArchive());
    const SmallDisk full(16 * 1024);
    if (!full.Ready()) GTEST_SKIP() << full.WhyNotReady();
    // With the disk filled beforehand the export fails for lack of space, whatever the size of its
    // output.
    full.Fill();
    CliResult r = RunCli({"players-export", folder.Path(), full.File("exp.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Cannot write " + full.File("exp.csv") + ": No space left on device.\n");
    // This comes after the first export, which needs a folder that still loads. The file exists
    // but is empty, so the fixed text alone would mislead, and the second line gives the real
    // reason.
    WriteFile(folder.OverArchivePath(), {});
    r = RunCli({"players-export", folder.Path(), folder.Path() + "exp.csv"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, folder.OverArchivePath() + " Not Found!\n" + folder.OverArchivePath() + ": the file is empty.\n");
}

TEST(CliPlayersCsv, ImportSetsAnySubsetOfColumnsAndNamesBadCells) {
    SyntheticGameFolder folder(0, NoDataArchive());
    const std::string csv = folder.Path() + "in.csv";
    // The text is written byte for byte, so mixed line ends and a byte order mark reach the
    // command as the cases spell them.
    auto import = [&](const std::string& text) {
        WriteFile(csv, Bytes(text.begin(), text.end()));
        return RunCli({"players-import", folder.Path(), csv});
    };
    // Id need not be the first column, \r\n and \n may be mixed, and a quoted cell may hold a
    // comma and doubled quotes. Id picks the player and is not counted as a cell, so two rows with
    // two other columns make 4.
    const CliResult ok = import("TopSpeed,Id,FullName\r\n77,5,\"SMITH, \"\"J\"\"\"\n66,6,\xC3\x89MILE\n");
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out, "2 players changed, 4 cells\n");
    const CliResult p5 = RunCli({"player", folder.Path(), "5"});
    EXPECT_EQ(Field(p5.out, "TopSpeed"), "77");
    EXPECT_EQ(Field(p5.out, "FullName"), "SMITH, \"J\"");
    EXPECT_EQ(Field(RunCli({"player", folder.Path(), "6"}).out, "FullName"), "\xC3\x89MILE");
    // Empty lines between the rows and at the end are no rows.
    const CliResult gaps = import("Id,TopSpeed\n\n5,40\r\n\r\n6,41\n\n\r\n");
    ASSERT_EQ(gaps.exitCode, 0) << gaps.err;
    EXPECT_EQ(gaps.out, "2 players changed, 2 cells\n");
    EXPECT_EQ(Field(RunCli({"player", folder.Path(), "6"}).out, "TopSpeed"), "41");
    // A byte order mark before the header is no part of its first column.
    const CliResult marked = import("\xEF\xBB\xBFId,TopSpeed\n5,42\n");
    ASSERT_EQ(marked.exitCode, 0) << marked.err;
    EXPECT_EQ(Field(RunCli({"player", folder.Path(), "5"}).out, "TopSpeed"), "42");

    // Taken after the good imports, this is the state that the refused ones below must leave
    // untouched.
    const Bytes saved = folder.OverArchive();
    struct Case {
        std::string text, message;
    };
    const std::vector<Case> cases{
        {"Id,TopSpeed\n5,50\n6,fast\n", "line 3, column 2 (TopSpeed): \"fast\" is not a number"},
        {"Id,CallName\n5,+-1\n", "line 2, column 2 (CallName): \"+-1\" is not a number"},
        {"Id,TopSpeed\n5,50\n6,100\n", "line 3, column 2 (TopSpeed): TopSpeed takes 0 .. 99, not 100"},
        {"Id,Speed\n5,50\n", "line 1, column 2: unknown column Speed"},
        {"TopSpeed\n50\n", "line 1: the header has no Id column"},
        {"Id,TopSpeed\n5,50\n2745,50\n", "line 3, column 1 (Id): \"2745\" is not a player id"},
        {"Id,TopSpeed\n5\n", "line 2: 1 cells, the header has 2"},
        {"Id,FullName\n5,\"open\n", "line 2: a quoted cell is not closed"},
        {"Id,FullName\n5,\"ab\"cd\n", "line 2, column 2: text after the closing quote of a quoted cell"},
        {"Id,FullName\n5,A\n5,B\n", "line 3, column 1 (Id): player 5 is on line 2 already"},
        {"Id,FullName\n5,\xC5\x81UKASZ \xE6\x9D\xB1\xE4\xBA\xAC\n",
         "line 2, column 2 (FullName): FullName holds 46 bytes of the code page WINDOWS-1252, which has no \"\xC5\x81\" "
         "\"\xE6\x9D\xB1\" \"\xE4\xBA\xAC\": \"\xC5\x81UKASZ \xE6\x9D\xB1\xE4\xBA\xAC\""},
        {"Id,TopSpeed\n\n5,50\r\n\r\n6,fast\n", "line 5, column 2 (TopSpeed): \"fast\" is not a number"},
        {"Id,TopSpeed,TopSpeed\n5,50,51\n", "line 1, column 3: the column TopSpeed appears twice"},
        {"", "line 1: the file has no header"},
        {"\r\n\n", "line 1: the file has no header"},
    };
    for (const Case& c : cases) {
        const CliResult r = import(c.text);
        EXPECT_EQ(r.exitCode, 2) << c.text;
        EXPECT_EQ(r.err, csv + ": " + c.message + "; nothing written.\n");
    }
    EXPECT_EQ(folder.OverArchive(), saved);
}


TEST(CliSquadsCsv, ExportEditImportAndRefusals) {
    SyntheticGameFolder folder(2, NoDataArchive());
    const std::string csv = folder.Path() + "squads.csv";
    const CliResult out = RunCli({"squads-export", folder.Path(), csv});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    // Teams 0 to 132 have squads; the teams after them are left out of the export.
    EXPECT_EQ(out.out, "133 teams\n");
    CliResult in = RunCli({"squads-import", folder.Path(), csv});
    ASSERT_EQ(in.exitCode, 0) << in.err;
    EXPECT_EQ(in.out, "0 teams changed, 0 cells\n");
    EXPECT_EQ(folder.Executable(), folder.Files().Executable);

    // The bytes spell the header Team,Slot,Player,Number and one row, 66,2,0,99. Team and Slot
    // pick the place, so the two cells counted as changed are Player and Number.
    WriteFile(csv, Bytes{'T', 'e', 'a', 'm', ',', 'S', 'l', 'o', 't', ',', 'P', 'l', 'a', 'y', 'e', 'r', ',', 'N', 'u', 'm', 'b', 'e', 'r', '\n',
                         '6', '6', ',', '2', ',', '0', ',', '9', '9', '\n'});
    in = RunCli({"squads-import", folder.Path(), csv});
    ASSERT_EQ(in.exitCode, 0) << in.err;
    EXPECT_EQ(in.out, "1 teams changed, 2 cells\n");
    EXPECT_EQ(Lines(RunCli({"squad", folder.Path(), "66"}).out)[3], "2\t0\t99\tUNREGISTERED");

    const Bytes saved = folder.Executable();
    // The same slot given twice is refused rather than letting the later row win, and the message
    // points back to the first. The Number column is left out here, which is allowed.
    const std::string bad = "Team,Slot,Player\n66,2,1\n66,2,2\n";
    WriteFile(csv, Bytes(bad.begin(), bad.end()));
    in = RunCli({"squads-import", folder.Path(), csv});
    EXPECT_EQ(in.exitCode, 2);
    EXPECT_EQ(in.err, csv + ": line 3, column 2 (Slot): team 66 slot 2 is on line 2 already; nothing written.\n");
    EXPECT_EQ(folder.Executable(), saved);
    // In this edition the squads are stored in the executable, so exporting onto it would destroy
    // the data being read.
    EXPECT_EQ(RunCli({"squads-export", folder.Path(), folder.ExecutablePath()}).exitCode, 1);
    EXPECT_EQ(folder.Executable(), saved);
}

TEST(CliFind, FindsByAPartOfEitherNameWithoutCaseOrAccents) {
    SyntheticGameFolder folder(0, NoDataArchive());
    // One player gets accents in the full name and an unusual back name, and a known place in team
    // 3, so each search below has a single right answer.
    ASSERT_EQ(RunCli({"player-set", folder.Path(), "77", "FullName=\xC3\x89MILE M\xC3\x9CLLER", "BackName=XQZWV"}).exitCode, 0);
    ASSERT_EQ(RunCli({"team-set", folder.Path(), "3", "slot.5=77", "shirt.5=12"}).exitCode, 0);
    const std::string team = Cells(Lines(RunCli({"teams", folder.Path()}).out)[4])[1];
    // The searches cover, in turn, a plain letter for an accented one, an accented small letter
    // with a space inside the text, spaces around the text that are ignored, and a part from the
    // middle of the back name.
    for (const char* text : {"muller", "\xC3\xA9mile m", "  M\xC3\xBCL ", "qzw"}) {
        const CliResult r = RunCli({"find", folder.Path(), text});
        ASSERT_EQ(r.exitCode, 0) << text << r.err;
        const auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 2u) << text << r.out;
        EXPECT_EQ(lines[0], "player\tname\tback\tteams");
        EXPECT_EQ(Cells(lines[1])[0], "77");
        EXPECT_EQ(Cells(lines[1])[1], "\xC3\x89MILE M\xC3\x9CLLER");
        // The teams cell is searched and not compared whole, because the player may stand in other
        // squads as well.
        EXPECT_NE(Cells(lines[1])[3].find(team + " (slot 5, No. 12)"), std::string::npos) << lines[1];
    }
    const CliResult none = RunCli({"find", folder.Path(), "qqqqqq"});
    // Finding nobody ends with 1 but still prints the header, so a script reading the table gets
    // one without rows, and the explanation goes to the error output.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "player\tname\tback\tteams\n");
    EXPECT_EQ(none.err, "No player's full or back name holds \"qqqqqq\".\n");
    EXPECT_EQ(RunCli({"find", folder.Path()}).exitCode, 2);
}

}  // namespace
}  // namespace vantrel
