// Loading and saving the game data set of all three editions through synthetic game folders:
// edition recognition, the archive searches, the images, every table and mirror after a save,
// and the failures (which never touch the game's files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/afs_file.h"
#include "gamedata/game_data.h"
#include "testkit/game_folder.h"
#include "tests/support/outcome_assert.h"

namespace vantrel {
namespace {

using testkit::GameFolderOptions;
using testkit::NoDataArchive;
using testkit::ReadFile;
using testkit::SyntheticGameFolder;
using testkit::TempDir;
using testkit::WriteFile;

// The entry of an over archive as stored in the file.
ByteView EntryOf(const Bytes& over, const clsAfsFile& afs, std::int32_t entry) {
    // The view points into the caller's bytes, so the archive copy must outlive it; callers keep
    // it in a local variable for that reason.
    return ByteView(over).subspan(static_cast<std::size_t>(afs.GetFileStartOffset(entry)), afs.GetActualFileSize(entry));
}

// Makes a file one byte longer without touching its existing bytes, which is enough to trip the
// size comparison a save makes.
void AppendByte(const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::app).put('x');
}

// The parameter is the edition number that GameVersion() reports. Edition 2 keeps its tables in
// the executable, while editions 0 and 1 keep them in the over archive, so the tests branch on v
// == 2.
class EveryEdition : public ::testing::TestWithParam<int> {};

TEST_P(EveryEdition, LoadsTheEditionAndItsImages) {
    const int v = GetParam();
    SyntheticGameFolder folder(v);
    clsWE7GameData data;
    ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path())));
    EXPECT_EQ(data.GameVersion(), v);
    EXPECT_EQ(data.Layout().PlayerCount, v == 0 ? 2744 : 2715);
    EXPECT_EQ(data.Layout().HairStyleCount, v == 0 ? 199 : 200);
    EXPECT_EQ(data.ExecutablePath(), folder.ExecutablePath());
    EXPECT_EQ(data.DataArchivePath(), folder.Path() + folder.Files().DataArchiveName);
    EXPECT_TRUE(data.TeamNames().Derived) << data.TeamNames().Problem;
    const Bytes exe = folder.Executable();
    EXPECT_TRUE(std::equal(exe.begin(), exe.end(), data.ExecutableImage().begin(), data.ExecutableImage().end()));
    if (v == 2) {
        EXPECT_EQ(data.OverArchivePath(), "");
        EXPECT_TRUE(data.PlayerDataImage().empty());
    } else {
        EXPECT_EQ(data.OverArchivePath(), folder.OverArchivePath());
        const Bytes over = folder.OverArchive();
        const ByteView entry = EntryOf(over, data.OverArchive(), data.Layout().OverEntry[0]);
        EXPECT_TRUE(std::equal(entry.begin(), entry.end(), data.PlayerDataImage().begin(), data.PlayerDataImage().end()));
    }
    // The hair styles come from the game's list; its last code repeats code 3, and the last
    // index wins.
    const auto& codes = data.HairStyleCodes();
    const int count = data.Layout().HairStyleCount;
    EXPECT_EQ(codes[count - 1], codes[3]);
    EXPECT_EQ(data.HairStyleIndex()[codes[3]], count - 1);
    for (int i = count; i < 256; ++i) EXPECT_EQ(codes[i], 0);
}

TEST_P(EveryEdition, SavingAnUneditedDataSetChangesNoByte) {
    SyntheticGameFolder folder(GetParam(), NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    ASSERT_TRUE(Succeeded(data.SaveGameData()));
    EXPECT_EQ(folder.Executable(), folder.Files().Executable);
    EXPECT_EQ(folder.OverArchive(), folder.Files().OverArchive);
}

// Every table edited, every mirror damaged in the files: after the save each target holds the
// primary's new bytes, and nothing else in either file changed.
TEST_P(EveryEdition, SaveWritesEveryTableToEveryTargetAndNothingElse) {
    const int v = GetParam();
    SyntheticGameFolder folder(v, NoDataArchive());
    clsWE7GameData data;
    const auto tables = MirroredTables(v);
    clsAfsFile afs;
    Bytes over = folder.OverArchive();
    Bytes exe = folder.Executable();
    if (v != 2) {
        ASSERT_TRUE(afs.LoadAFSInfo(folder.OverArchivePath(), 0));
    }
    const GameLayout& layout = *LayoutForVersion(v);
    auto targetOffset = [&](const TableCopy& c) {
        return v == 2 ? c.At : afs.GetFileStartOffset(layout.OverEntry[c.Entry]) + c.At;
    };
    // Damage each copy in the file before the load (the save must rewrite it) and edit each
    // primary in memory.
    Bytes& file = v == 2 ? exe : over;
    for (const auto& t : tables)
        for (const auto& c : t.Targets) file[targetOffset(c) + t.Size / 2] ^= 0x5A;
    WriteFile(v == 2 ? folder.ExecutablePath() : folder.OverArchivePath(), file);
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    for (const auto& t : tables) {
        data.DatabaseImage()[t.PrimaryAt] ^= 0xA5;
        data.DatabaseImage()[t.PrimaryAt + t.Size - 1] ^= 0x3C;
    }
    const Bytes exeImage(data.ExecutableImage().begin(), data.ExecutableImage().end());
    ASSERT_TRUE(Succeeded(data.SaveGameData()));

    // What the files must hold now, built from the damaged files and the edited images.
    Bytes expectedOver = over;
    Bytes expectedExe = exeImage;
    for (const auto& t : tables) {
        const ByteView primary = data.DatabaseImage().subspan(t.PrimaryAt, t.Size);
        for (const auto& c : t.Targets)
            std::copy(primary.begin(), primary.end(), (v == 2 ? expectedExe : expectedOver).begin() + targetOffset(c));
    }
    EXPECT_EQ(folder.Executable(), expectedExe);
    EXPECT_EQ(folder.OverArchive().size(), folder.Files().OverArchive.size());
    if (v != 2) {
        EXPECT_EQ(folder.OverArchive(), expectedOver);
    }
}

// A save compares with what the files held after the last save, not at the load: an edit made
// and then taken back is written back, and a byte another program changes after a save stops
// the next one.
TEST_P(EveryEdition, EachSaveWritesWhatDiffersFromTheLastAndSeesLaterChanges) {
    SyntheticGameFolder folder(GetParam(), NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    const std::int64_t name = data.Layout().FullNamesAt, kickers = data.Layout().KickersAt;
    data.DatabaseImage()[name] ^= 0x11;
    data.ExecutableImage()[kickers] ^= 0x01;
    ASSERT_TRUE(Succeeded(data.SaveGameData()));
    // The first edit taken back, another made.
    data.DatabaseImage()[name] ^= 0x11;
    data.ExecutableImage()[kickers] ^= 0x01;
    data.ExecutableImage()[kickers + 1] ^= 0x02;
    ASSERT_TRUE(Succeeded(data.SaveGameData()));
    Bytes exe = folder.Files().Executable;
    exe[kickers + 1] ^= 0x02;
    EXPECT_EQ(folder.Executable(), exe);
    EXPECT_EQ(folder.OverArchive(), folder.Files().OverArchive);
    // Another program's change after that save: the next one writes nothing.
    const std::string changed = GetParam() == 2 ? folder.ExecutablePath() : folder.OverArchivePath();
    {
        BinaryFile f(changed, BinaryFile::Mode::Write);
        const std::uint8_t x = 0x99;
        ASSERT_TRUE(f.WriteAt(f.Length() - 1, &x, 1));
    }
    const Bytes before = ReadFile(changed);
    data.ExecutableImage()[kickers + 2] ^= 0x04;
    const GameDataOutcome refused = data.SaveGameData();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.bChangedSinceLoad);
    EXPECT_EQ(ReadFile(changed), before);
}

INSTANTIATE_TEST_SUITE_P(Editions, EveryEdition, ::testing::Values(0, 1, 2));

// The attribute records of edition 0 go three times into the over archive, each relative to
// its entry: OverEntry1 at 203864, OverEntry6 at 427432, OverEntry4 at 734008.
TEST(SaveGameData, WritesTheJapaneseAttributesToTheirThreePlaces) {
    // The same offset, 203864, serves as the place in the image in memory and as the place within
    // entry 0, so the first target is the primary itself and the other two are its mirrors.
    SyntheticGameFolder folder(0, NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    data.DatabaseImage()[203864] ^= 0xFF;  // first byte of player 1's record
    const std::uint8_t edited = data.DatabaseImage()[203864];
    ASSERT_TRUE(data.SaveGameData());
    clsAfsFile afs;
    // The entry starts are read from the file after the save, so the three lookups follow the
    // archive as it now stands on disk.
    ASSERT_TRUE(afs.LoadAFSInfo(folder.OverArchivePath(), 0));
    const Bytes over = folder.OverArchive();
    EXPECT_EQ(over[afs.GetFileStartOffset(0) + 203864], edited);   // OverEntry1 = entry 0
    EXPECT_EQ(over[afs.GetFileStartOffset(11) + 427432], edited);  // OverEntry6 = entry 11
    EXPECT_EQ(over[afs.GetFileStartOffset(6) + 734008], edited);   // OverEntry4 = entry 6
}

TEST(SaveGameData, PcEditionMirrorsEqualTheirPrimariesAndTheSizeStays) {
    SyntheticGameFolder folder(2, NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    // All copies lie in one file here: the attribute records start at 5502840 with mirrors at
    // 5885808 and 6622920, the kits at 5174416 with mirrors at 6068776 and 6805888. A byte has the
    // same distance from the start in each copy, hence the + 7 on all three.
    data.DatabaseImage()[5502840 + 7] ^= 0x42;  // an attribute byte of player 1
    data.DatabaseImage()[5174416] ^= 0x42;      // the first kit byte
    ASSERT_TRUE(data.SaveGameData());
    const Bytes exe = folder.Executable();
    EXPECT_EQ(exe.size(), folder.Files().Executable.size());
    EXPECT_EQ(exe[5502840 + 7], exe[5885808 + 7]);
    EXPECT_EQ(exe[5502840 + 7], exe[6622920 + 7]);
    EXPECT_EQ(exe[5174416], exe[6068776]);
    EXPECT_EQ(exe[5174416], exe[6805888]);
    // The equalities above would also hold if the save had written nothing to copies that already
    // agreed; the difference from the original byte proves that the edit reached the file.
    EXPECT_NE(exe[5174416], folder.Files().Executable[5174416]);
}

// Pins sizes, offsets, the order of the tables and the order of their targets, so a rearranged
// table list fails here too.
TEST(MirroredTables, JapaneseSaveTableAsTheGameKeepsIt) {
    struct Row {
        int size, primary;
        // The first target of each row is the primary's own place in entry 0. The mirrors have no
        // common shift: in entry 11 the attributes lie 223568 bytes further on (427432 − 203864),
        // the full names 225792 (229422 − 3630), so each target needs its own offset.
        std::vector<std::pair<int, int>> targets;  // (over entry index, offset)
    };
    // Entry indexes of edition 0: OverEntry1 0, OverEntry2 1, OverEntry4 6, OverEntry5 7, OverEntry6 11.
    const std::vector<Row> expected{
        {2990, 376816, {{0, 376816}, {11, 600384}, {6, 901952}}},
        {5440, 380272, {{0, 380272}, {11, 603840}, {6, 905408}}},
        {256, 409472, {{0, 409472}, {1, 52832}, {7, 202336}}},
        {2744 * 46, 3630, {{0, 3630}, {11, 229422}}},
        {2744 * 16, 141600, {{0, 141600}, {11, 367392}}},
        {2744 * 4, 189972, {{0, 189972}, {11, 415380}}},
        {1495, 371808, {{0, 371808}, {11, 595376}}},
        {2720, 373536, {{0, 373536}, {11, 597104}}},
        {2744 * 56, 203864, {{0, 203864}, {11, 427432}, {6, 734008}}},
    };
    const auto tables = MirroredTables(0);
    // A fatal check, because the loop indexes expected with positions from tables; the target
    // counts are asserted before the inner loop for the same reason.
    ASSERT_EQ(tables.size(), expected.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(tables[i].Size, expected[i].size) << tables[i].Name;
        EXPECT_EQ(tables[i].PrimaryAt, expected[i].primary) << tables[i].Name;
        ASSERT_EQ(tables[i].Targets.size(), expected[i].targets.size()) << tables[i].Name;
        for (std::size_t k = 0; k < tables[i].Targets.size(); ++k) {
            // Targets name a role, not an entry number, so the role goes through the layout before
            // it is compared with the entry number in the row.
            EXPECT_EQ(LayoutForVersion(0)->OverEntry[tables[i].Targets[k].Entry], expected[i].targets[k].first) << tables[i].Name;
            EXPECT_EQ(tables[i].Targets[k].At, expected[i].targets[k].second) << tables[i].Name;
        }
    }
}

// ---- recognition and searches ----

TEST(LoadGameData, NoExecutableGivesTheMessageAndKeepsThePreviousDataSet) {
    SyntheticGameFolder folder(1, NoDataArchive());
    TempDir empty;
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    data.PlayerData().Init(1);
    data.PlayerData().SetTopSpeed(12);
    const GameDataOutcome loaded = data.LoadGameData(empty.Path());
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loaded.Reason(), "SLPM_623.56 (SLES_519.12, PES3.exe) not found!");
    EXPECT_EQ(data.GameVersion(), 1);
    EXPECT_EQ(data.PlayerData().GetTopSpeed(), 12);
}

TEST(LoadGameData, TheJapaneseExecutableWinsAndNamesMatchWithoutCase) {
    SyntheticGameFolder folder(0, NoDataArchive());
    const auto pc = testkit::BuildGameFiles(2, NoDataArchive());
    WriteFile(folder.Path() + "pes3.exe", pc.Executable);
    std::filesystem::rename(folder.ExecutablePath(), folder.Path() + "slpm_623.56");
    // Written anew under the other spelling: a file system that ignores case keeps a name's
    // old spelling through a rename that changes only its case.
    const Bytes over = testkit::ReadFile(folder.OverArchivePath());
    std::filesystem::remove(folder.OverArchivePath());
    WriteFile(folder.Path() + "FileOver.afs", over);
    clsWE7GameData data;
    ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path())));
    EXPECT_EQ(data.GameVersion(), 0);
    EXPECT_EQ(data.OverArchivePath(), folder.Path() + "FileOver.afs");
}

TEST(LoadGameData, DataArchiveSearches) {
    struct Case {
        int version;
        std::vector<std::string> files;  // besides the executable and the over archive
        std::string expected;            // relative to the folder; empty: none found
    };
    const std::vector<Case> cases{
        {0, {"FILEDATA.AFS"}, "FILEDATA.AFS"},
        {0, {"DATA.AFS"}, ""},
        {1, {"DATA_A.AFS", "DATA_E.AFS", "DATA_Z.AFS"}, "DATA_E.AFS"},
        {1, {"DATA_Z.AFS", "DATA_B.AFS"}, "DATA_B.AFS"},
        {1, {"data_e.afs"}, "data_e.afs"},
        {2, {"DATA1.AFS", "DAT/DATA2.AFS"}, "DATA1.AFS"},
        {2, {"dat/0_DATA.AFS", "dat/DATA.AFS"}, "dat/DATA.AFS"},
        {2, {"DAT/X.AFS"}, ""},
    };
    for (const Case& c : cases) {
        SyntheticGameFolder folder(c.version, NoDataArchive());
        for (const std::string& f : c.files) {
            std::filesystem::create_directories(std::filesystem::path(folder.Path() + f).parent_path());
            WriteFile(folder.Path() + f, Bytes(16, 0));
        }
        clsWE7GameData data;
        ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path())));
        EXPECT_EQ(data.DataArchivePath(), folder.Path() + c.expected) << c.version << " " << c.files[0];
        EXPECT_EQ(data.HasDataArchive(), !c.expected.empty());
    }
}

// ---- failures of a load ----

TEST(LoadGameData, MissingOverArchiveNamesItsPath) {
    SyntheticGameFolder folder(1, NoDataArchive());
    std::filesystem::remove(folder.OverArchivePath());
    clsWE7GameData data;
    const GameDataOutcome loaded = data.LoadGameData(folder.Path());
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loaded.Reason(), folder.Path() + "OVER.AFS Not Found!");
    EXPECT_EQ(loaded.sCause, "");
    EXPECT_FALSE(data.IsLoaded());
}

// An over archive that is there but holds no archive: the editor's fixed message, and beside it
// what is wrong with the file.
TEST(LoadGameData, AnOverArchiveThatIsNoArchiveSaysWhatIsWrong) {
    const struct {
        Bytes content;
        const char* reason;
    } cases[] = {
        {{}, "the file is empty"},
        {{'A', 'F', 'X', 0, 1, 0, 0, 0}, "it does not begin with an AFS archive's signature"},
        {{'A', 'F', 'S', 0, 0xFF, 0xFF, 0, 0}, "its table of sub-files runs past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        SyntheticGameFolder folder(1, NoDataArchive());
        WriteFile(folder.OverArchivePath(), c.content);
        clsWE7GameData data;
        const GameDataOutcome loaded = data.LoadGameData(folder.Path());
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.Reason(), folder.Path() + "OVER.AFS Not Found!");
        EXPECT_EQ(loaded.sCause, folder.Path() + "OVER.AFS: " + c.reason);
    }
}

// An executable padded far past its edition's size is refused unread (it would be held and
// written back whole); one up to the margin still loads.
TEST(LoadGameData, AnExecutableFarLargerThanItsEditionsIsRefusedUnread) {
    for (const std::int32_t v : {0, 2}) {
        SyntheticGameFolder folder(v, NoDataArchive());
        const std::int64_t most = RequiredImageSizes(v).Executable + kExecutableMargin;
        for (const std::int64_t size : {most, most + 1, std::int64_t{5} << 29}) {
            SCOPED_TRACE(std::to_string(v) + ": " + std::to_string(size));
            std::filesystem::resize_file(folder.ExecutablePath(), static_cast<std::uintmax_t>(size));
            clsWE7GameData data;
            const GameDataOutcome loaded = data.LoadGameData(folder.Path());
            EXPECT_EQ(loaded.Ok(), size == most) << loaded.Reason();
            if (!loaded)
                EXPECT_EQ(loaded.Reason(), folder.ExecutablePath() + " is too large for this edition's executable: it holds " +
                                               std::to_string(size) + " bytes, at most " + std::to_string(most) +
                                               " bytes are expected; nothing was read.");
        }
    }
}

TEST(LoadGameData, FilesTooSmallForTheTablesAreRefusedWithTheSizeTheyNeed) {
    {
        SyntheticGameFolder folder(2, NoDataArchive());
        std::filesystem::resize_file(folder.ExecutablePath(), 6000000);
        clsWE7GameData data;
        const GameDataOutcome loaded = data.LoadGameData(folder.Path());
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.Reason(), folder.ExecutablePath() +
                                        " is too small for this edition's tables: it holds 6000000 bytes, they need 6820336 bytes.");
    }
    {
        SyntheticGameFolder folder(0, NoDataArchive());
        Bytes over = folder.OverArchive();
        clsAfsFile afs;
        ASSERT_TRUE(afs.LoadAFSInfo(folder.OverArchivePath(), 0));
        WriteUInt32LE(over, 12 + 8 * 6, 900000);  // OverEntry4 (entry 6) claims less than its tables
        WriteFile(folder.OverArchivePath(), over);
        clsWE7GameData data;
        const GameDataOutcome loaded = data.LoadGameData(folder.Path());
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.Reason(), folder.OverArchivePath() + ": entry 6 holds 900000 bytes; this edition needs at least 910848 bytes.");
    }
    {
        SyntheticGameFolder folder(1, NoDataArchive());
        Bytes over = folder.OverArchive();
        WriteUInt32LE(over, 4, 12);  // entry 12 (OverEntry6) is no longer in the table
        WriteFile(folder.OverArchivePath(), over);
        clsWE7GameData data;
        const GameDataOutcome loaded = data.LoadGameData(folder.Path());
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.Reason(), folder.OverArchivePath() + " holds 12 entries; this edition needs at least 13.");
    }
    {
        SyntheticGameFolder folder(0, NoDataArchive());
        Bytes over = folder.OverArchive();
        WriteUInt32LE(over, 12 + 8 * 11, 0x7FFFFFF0);  // OverEntry6 claims far more than the file
        WriteFile(folder.OverArchivePath(), over);
        clsWE7GameData data;
        const GameDataOutcome loaded = data.LoadGameData(folder.Path());
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.Reason(), folder.OverArchivePath() + ": entry 11 runs past the end of the file.");
    }
}

// The boundary of the same refusals: files exactly as large as the tables need load, a byte
// less is refused with the sizes.
TEST(LoadGameData, FilesExactlyAsLargeAsTheTablesLoadAndAByteLessIsRefused) {
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const RequiredSizes need = RequiredImageSizes(v);
        SyntheticGameFolder folder(v, NoDataArchive());
        clsWE7GameData data;
        std::filesystem::resize_file(folder.ExecutablePath(), static_cast<std::uintmax_t>(need.Executable));
        EXPECT_TRUE(Succeeded(data.LoadGameData(folder.Path())));
        std::filesystem::resize_file(folder.ExecutablePath(), static_cast<std::uintmax_t>(need.Executable - 1));
        const GameDataOutcome loaded = data.LoadGameData(folder.Path());
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.Reason().find("holds " + std::to_string(need.Executable - 1) + " bytes, they need " +
                                        std::to_string(need.Executable) + " bytes."),
                  std::string::npos)
            << loaded.Reason();
        if (v == 2) continue;  // the PC edition keeps its tables in the executable alone
        WriteFile(folder.ExecutablePath(), folder.Files().Executable);
        const Bytes over = folder.OverArchive();
        for (std::size_t k = 0; k < kOverEntryCount; ++k) {
            const std::int32_t entry = LayoutForVersion(v)->OverEntry[k];
            Bytes cut = over;
            WriteUInt32LE(cut, 12 + 8 * entry, static_cast<std::uint32_t>(need.OverEntry[k]));
            WriteFile(folder.OverArchivePath(), cut);
            EXPECT_TRUE(Succeeded(data.LoadGameData(folder.Path()))) << "entry " << entry << ": ";
            WriteUInt32LE(cut, 12 + 8 * entry, static_cast<std::uint32_t>(need.OverEntry[k] - 1));
            WriteFile(folder.OverArchivePath(), cut);
            const GameDataOutcome loaded = data.LoadGameData(folder.Path());
            EXPECT_FALSE(loaded) << "entry " << entry;
            EXPECT_NE(loaded.Reason().find("entry " + std::to_string(entry) + " holds " + std::to_string(need.OverEntry[k] - 1)),
                      std::string::npos)
                << loaded.Reason();
        }
    }
}

// Cut or scrambled game files: every load fails with a message or succeeds, never reading
// outside the files, and the data set stays as it was.
TEST(LoadGameData, DamagedFilesNeverTakeTheDataSetAlong) {
    SyntheticGameFolder folder(0, NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    const Bytes over = folder.OverArchive();
    const std::size_t insideLastRole = ReadUInt32LE(over, 8 + 8 * 11) + 1000;  // inside OverEntry6 (entry 11)
    for (const std::size_t size : {std::size_t{0}, std::size_t{7}, std::size_t{100}, std::size_t{2048}, over.size() / 2, insideLastRole}) {
        WriteFile(folder.OverArchivePath(), Bytes(over.begin(), over.begin() + static_cast<std::ptrdiff_t>(size)));
        const GameDataOutcome loaded = data.LoadGameData(folder.Path());
        EXPECT_FALSE(loaded) << size;
        EXPECT_FALSE(loaded.Reason().empty()) << size;
    }
    for (std::size_t at = 4; at < 8 + 8 * 12; at += 4) {
        Bytes damaged = over;
        WriteUInt32LE(damaged, static_cast<std::int64_t>(at), 0xFFFFFFF0u);
        WriteFile(folder.OverArchivePath(), damaged);
        data.LoadGameData(folder.Path());  // fails or, for an entry of no role, succeeds
    }
    WriteFile(folder.OverArchivePath(), over);
    ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path())));
    EXPECT_EQ(data.GameVersion(), 0);
    EXPECT_EQ(data.TeamData().GetTeamFullName(3), folder.Files().Teams[3].FullName);
}

// A save of both files (a player's name in the database, a kicker in the executable) killed
// after each of its changes to the disk in turn, that change whole or torn: the next load puts
// back what an unfinished save left, and the files read wholly as before or wholly as after.
TEST_P(EveryEdition, AKilledSaveLeavesTheFilesWhollyOldOrWhollyNew) {
    const int v = GetParam();
    SyntheticGameFolder folder(v, NoDataArchive());
    const Bytes oldExe = folder.Executable(), oldOver = folder.OverArchive();
    const auto edit = [&](clsWE7GameData& data) {
        data.DatabaseImage()[data.Layout().FullNamesAt] ^= 0x21;
        data.DatabaseImage()[data.Layout().AttributesAt + 7] ^= 0x0F;
        data.ExecutableImage()[data.Layout().KickersAt] ^= 0x03;
    };
    const auto restore = [&] {
        WriteFile(folder.ExecutablePath(), oldExe);
        if (v != 2) WriteFile(folder.OverArchivePath(), oldOver);
    };
    std::int64_t steps = 0;
    Bytes newExe, newOver;
    {
        clsWE7GameData data;
        ASSERT_TRUE(data.LoadGameData(folder.Path()));
        edit(data);
        steps = WritesMade();
        ASSERT_TRUE(Succeeded(data.SaveGameData()));
        steps = WritesMade() - steps;
        newExe = folder.Executable(), newOver = folder.OverArchive();
        ASSERT_NE(newExe, oldExe);
    }
    int sawOld = 0, sawNew = 0;
    // Up to and including the last step: a single file's change ends with the journal's removal, so
    // only a kill after it leaves the new bytes.
    for (std::int64_t n = 0; n <= steps; ++n) {
        for (const bool torn : {false, true}) {
            restore();
            {
                clsWE7GameData data;
                ASSERT_TRUE(data.LoadGameData(folder.Path()));
                edit(data);
                StopWritingAfter(n, torn);
                data.SaveGameData();
                StopWritingAfter(-1);
            }
            clsWE7GameData again;
            ASSERT_TRUE(Succeeded(again.LoadGameData(folder.Path())));
            const Bytes exe = folder.Executable(), over = folder.OverArchive();
            const bool old = exe == oldExe && over == oldOver, done = exe == newExe && over == newOver;
            EXPECT_TRUE(old || done) << "killed after change " << n << (torn ? " (torn)" : "");
            sawOld += old, sawNew += done;
            for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
                EXPECT_EQ(e.path().string().find(".afsvantrel-journal"), std::string::npos) << n << ": " << e.path();
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// ---- failures of a save ----

TEST(SaveGameData, AFileThatChangedSinceTheLoadStopsTheSaveBeforeAnyWrite) {
    SyntheticGameFolder folder(0, NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    data.DatabaseImage()[203864] ^= 0xFF;
    AppendByte(folder.ExecutablePath());
    const GameDataOutcome saved = data.SaveGameData();
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason(), folder.ExecutablePath() +
                                    " has changed since it was loaded (1990657 bytes, it had 1990656 bytes); load the game again.");
    EXPECT_EQ(folder.OverArchive(), folder.Files().OverArchive);  // the over archive stays unwritten
}

// Another program's change between the load and the save, in place or by putting another file
// or a link at a game file's name: nothing is written, anywhere, and the message names the file.
TEST(SaveGameData, AFileChangedOrSwappedSinceTheLoadIsNeverWritten) {
    enum What { ExeByte, OverByte, ExeLinkedElsewhere, ExeReplacedBySameBytes };
    const struct {
        What what;
        const char* says;
    } cases[] = {
        {ExeByte, "SLPM_623.56 has changed since it was loaded; load the game again."},
        {OverByte, "FILEOVER.AFS has changed since it was loaded; load the game again."},
        {ExeLinkedElsewhere, "SLPM_623.56 is now a link to another file; it was not written. Load the game again."},
        {ExeReplacedBySameBytes, "SLPM_623.56 is no longer the file that was loaded (another file was put at its name); load the game again."},
    };
    for (const auto& tc : cases) {
        SyntheticGameFolder folder(0, NoDataArchive());
        const std::string other = folder.Path() + "other.bin";
        WriteFile(other, folder.Files().Executable);
        clsWE7GameData data;
        ASSERT_TRUE(data.LoadGameData(folder.Path()));
        data.DatabaseImage()[203864] ^= 0xFF;
        data.ExecutableImage()[data.Layout().KickersAt] ^= 0x01;
        switch (tc.what) {
            case ExeByte:
            case OverByte: {  // in place: the same file, one byte far from every table
                BinaryFile f(tc.what == ExeByte ? folder.ExecutablePath() : folder.OverArchivePath(), BinaryFile::Mode::Write);
                const std::uint8_t x = 0x99;
                ASSERT_TRUE(f.WriteAt(f.Length() - 1, &x, 1));
                break;
            }
            case ExeLinkedElsewhere: {
                std::filesystem::remove(folder.ExecutablePath());
                std::error_code ec;
                std::filesystem::create_symlink(other, folder.ExecutablePath(), ec);
                // A system that makes no symbolic links (wine, or Windows without the right to
                // make them) cannot have the executable swapped for one.
                if (ec) continue;
                break;
            }
            case ExeReplacedBySameBytes:
                std::filesystem::rename(other, folder.ExecutablePath());
                WriteFile(other, folder.Files().Executable);
                break;
        }
        const Bytes exe = folder.Executable(), over = folder.OverArchive();
        const GameDataOutcome saved = data.SaveGameData();
        EXPECT_FALSE(saved) << tc.says;
        EXPECT_TRUE(saved.bChangedSinceLoad) << tc.says;
        EXPECT_EQ(saved.Reason(), (tc.what == OverByte ? folder.OverArchivePath() : folder.ExecutablePath()).substr(0, folder.Path().size()) + tc.says);
        EXPECT_EQ(folder.Executable(), exe) << tc.says;
        EXPECT_EQ(folder.OverArchive(), over) << tc.says;
        EXPECT_EQ(ReadFile(other), folder.Files().Executable) << tc.says;
        // Loaded again, the same edits save.
        ASSERT_TRUE(data.LoadGameData(folder.Path())) << tc.says;
        data.DatabaseImage()[203864] ^= 0xFF;
        EXPECT_TRUE(Succeeded(data.SaveGameData())) << tc.says << ": ";
    }
}

TEST(SaveGameData, AnExecutableThatCannotBeOpenedForWritingStopsTheSave) {
    SyntheticGameFolder folder(1, NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    data.DatabaseImage()[203992] ^= 0xFF;
    const std::string away = folder.ExecutablePath() + ".away";
    std::filesystem::rename(folder.ExecutablePath(), away);
    std::filesystem::create_directory(folder.ExecutablePath());
    const GameDataOutcome saved = data.SaveGameData();
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason(), "Cannot open " + folder.ExecutablePath() + " for writing: Is a directory.");
    EXPECT_EQ(folder.OverArchive(), folder.Files().OverArchive);
    // The data in memory stays, and a later save succeeds once the file is back.
    std::filesystem::remove(folder.ExecutablePath());
    std::filesystem::rename(away, folder.ExecutablePath());
    EXPECT_TRUE(Succeeded(data.SaveGameData()));
    EXPECT_NE(folder.OverArchive(), folder.Files().OverArchive);
}

TEST(SaveGameData, AnOverArchiveWhoseEntriesMovedIsNotWritten) {
    SyntheticGameFolder folder(1, NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    Bytes over = folder.OverArchive();
    WriteUInt32LE(over, 12 + 8 * 1, ReadUInt32LE(over, 12 + 8 * 1) - 1);  // OverEntry1's size
    WriteFile(folder.OverArchivePath(), over);
    const GameDataOutcome saved = data.SaveGameData();
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason(), folder.OverArchivePath() + " has changed since it was loaded; load the game again.");
    EXPECT_EQ(folder.OverArchive(), over);
    EXPECT_EQ(folder.Executable(), folder.Files().Executable);
}

TEST(SaveGameData, NothingLoadedNothingWritten) {
    clsWE7GameData data;
    const GameDataOutcome saved = data.SaveGameData();
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.Reason().empty());
}

// ---- full names ----

TEST(PlayerFullNames, SpecialIdsAndFieldWidth) {
    SyntheticGameFolder folder(0, NoDataArchive());
    clsWE7GameData data;
    ASSERT_TRUE(data.LoadGameData(folder.Path()));
    // Ids 0 and 32752 have fixed names that are not read from the table. Table ids run from 1 to
    // 2744 in this edition, so −1 and 2745 lie outside it and give an empty name.
    EXPECT_EQ(data.GetPlayerFullName(0), "UNREGISTERED");
    EXPECT_EQ(data.GetPlayerFullName(32752), "RANDOM_PLAYER");
    EXPECT_EQ(data.GetPlayerFullName(-1), "");
    EXPECT_EQ(data.GetPlayerFullName(2745), "");
    EXPECT_EQ(data.GetPlayerFullName(11), std::string(46, 'W'));  // fills its field: no terminator
    // A copy, not a view, as a view would change along with the image. Both calls below use ids
    // without a field in the table and must leave every byte alone.
    const Bytes before(data.DatabaseImage().begin(), data.DatabaseImage().end());
    data.SetPlayerFullName(2745, "NOBODY");
    data.SetPlayerFullName(0, "NOBODY");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data.DatabaseImage().begin()));
    // Fifty characters are cut to the field's 46, with no room for a terminator. Player 2744 has
    // the last field, at 3630 + 2743 × 46 = 129808, so an overlong write would run out of the
    // table.
    data.SetPlayerFullName(2744, std::string(50, 'Q'));
    EXPECT_EQ(data.GetPlayerFullName(2744), std::string(46, 'Q'));
    data.SetPlayerFullName(2744, "\xC3\x89MILE");  // UTF-8 É, stored as one Windows-1252 byte
    EXPECT_EQ(data.DatabaseImage()[3630 + 2743 * 46], 0xC9);
    // Six UTF-8 bytes become five stored ones, so the zero belongs at byte 5. The field still held
    // 46 Qs from the call before; without the zero they would show up behind the new name.
    EXPECT_EQ(data.DatabaseImage()[3630 + 2743 * 46 + 5], 0);
    EXPECT_EQ(data.GetPlayerFullName(2744), "\xC3\x89MILE");
    // The field after it (the back names' table is far away) and the one before are untouched.
    EXPECT_EQ(data.DatabaseImage()[3630 + 2744 * 46], before[3630 + 2744 * 46]);
    // Byte 129807 is the last one of player 2743's field, and byte 129854, checked above, is the
    // first one behind the table.
    EXPECT_EQ(data.DatabaseImage()[3630 + 2743 * 46 - 1], before[3630 + 2743 * 46 - 1]);
}

}  // namespace
}  // namespace vantrel
