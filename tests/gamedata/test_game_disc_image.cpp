// The game data set loaded from the game's disc image: the files are found inside the image by
// name without case, read from their extents, and a save writes the very bytes the save of the
// loose folder writes, inside the files' extents and nowhere else in the image.
#include <gtest/gtest.h>


#include <filesystem>

#include "archive/disc_image.h"
#include "gamedata/game_data.h"
#include "platform/binary_file.h"
#include "platform/journal.h"
#include "testkit/disc_image_builder.h"
#include "testkit/game_folder.h"
#include "testkit/killed_writes.h"
#include "tests/support/outcome_assert.h"
#include "testkit/host_system.h"

namespace vantrel {
namespace {

using testkit::NoDataArchive;
using testkit::ReadFile;
using testkit::SyntheticGameFolder;
using testkit::TempDir;

// The game folder's files in an image, with files before and after them (names as the disc
// spells them, upper case) and the data archive as a small stand-in.
std::string MakeGameImage(const TempDir& dir, const testkit::GameFiles& files, testkit::DiscImageOptions options = {}) {
    const std::string tree = dir.File("tree") + "/";
    std::filesystem::create_directories(tree + "MODULES");
    EXPECT_TRUE(testkit::WriteFile(tree + "MODULES/IOP.IRX", testkit::Pattern(3000, 1)));
    EXPECT_TRUE(testkit::WriteFile(tree + files.ExecutableName, files.Executable));
    if (!files.OverArchiveName.empty()) {
        EXPECT_TRUE(testkit::WriteFile(tree + files.OverArchiveName, files.OverArchive));
    }
    EXPECT_TRUE(testkit::WriteFile(tree + (files.Version == 0 ? "FILEDATA.AFS" : "DATA_E.AFS"), testkit::Pattern(5000, 2)));
    EXPECT_TRUE(testkit::WriteFile(tree + "ZZZ.BIN", testkit::Pattern(7000, 3)));
    const std::string image = dir.File("GAME.ISO");
    EXPECT_TRUE(testkit::BuildDiscImage(tree, image, options)) << "the image tool failed";
    return image;
}

Bytes Extent(const Bytes& image, const DiscImageFile& f) {
    return Bytes(image.begin() + f.lOffset, image.begin() + f.lOffset + f.lSize);
}

// The same edits on any data set: every table's primary, the executable's names and kickers.
void Edit(clsWE7GameData& data) {
    for (const auto& t : MirroredTables(data.GameVersion())) {
        data.DatabaseImage()[t.PrimaryAt] ^= 0xA5;
        data.DatabaseImage()[t.PrimaryAt + t.Size - 1] ^= 0x3C;
    }
    data.ExecutableImage()[data.Layout().KickersAt] ^= 0x11;
    data.SetPlayerFullName(5, "IMAGE EDIT");
}

class GameInImage : public ::testing::TestWithParam<int> {};

TEST_P(GameInImage, LoadsFromTheImageAndSavesWhatTheFolderSaves) {
    const int v = GetParam();
    SyntheticGameFolder folder(v, NoDataArchive());
    TempDir dir;
    const std::string image = MakeGameImage(dir, folder.Files());
    const Bytes before = ReadFile(image);

    clsWE7GameData loose, inImage;
    ASSERT_TRUE(Succeeded(loose.LoadGameData(folder.Path())));
    ASSERT_TRUE(Succeeded(inImage.LoadGameData(image)));
    EXPECT_EQ(inImage.GameVersion(), v);
    EXPECT_EQ(inImage.Folder(), image + ":/");
    EXPECT_EQ(inImage.ExecutablePath(), image + ":/" + folder.Files().ExecutableName);
    EXPECT_EQ(inImage.OverArchivePath(), v == 2 ? "" : image + ":/" + folder.Files().OverArchiveName);
    EXPECT_EQ(inImage.DataArchivePath(), image + (v == 0 ? ":/FILEDATA.AFS" : ":/DATA_E.AFS"));
    EXPECT_EQ(inImage.DataArchiveExtent().sFile, image);
    EXPECT_GT(inImage.DataArchiveExtent().lOffset, 0);
    EXPECT_EQ(inImage.DataArchiveExtent().lSize, 5000);
    EXPECT_TRUE(std::ranges::equal(inImage.ExecutableImage(), loose.ExecutableImage()));
    EXPECT_TRUE(std::ranges::equal(inImage.PlayerDataImage(), loose.PlayerDataImage()));
    EXPECT_EQ(inImage.TeamFormation().Template(0), loose.TeamFormation().Template(0));
    EXPECT_EQ(inImage.HairStyleCodes(), loose.HairStyleCodes());

    Edit(loose);
    Edit(inImage);
    ASSERT_TRUE(Succeeded(loose.SaveGameData()));
    ASSERT_TRUE(Succeeded(inImage.SaveGameData()));

    // Each file's extent holds what the folder's file holds; every other byte is as it was.
    const Bytes after = ReadFile(image);
    ASSERT_EQ(after.size(), before.size());
    DiscImage listed;
    const Outcome opened = OpenDiscImage(image, listed);
    ASSERT_TRUE(opened) << opened.Reason();
    Bytes expected = before;
    for (const auto& [name, path] : {std::pair{folder.Files().ExecutableName, folder.ExecutablePath()},
                                     std::pair{folder.Files().OverArchiveName, folder.OverArchivePath()}}) {
        if (name.empty()) continue;
        const DiscImageFile* f = FindDiscImageFile(listed, name);
        ASSERT_NE(f, nullptr) << name;
        const Bytes saved = ReadFile(path);
        EXPECT_EQ(Extent(after, *f), saved) << name;
        std::copy(saved.begin(), saved.end(), expected.begin() + f->lOffset);
    }
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Editions, GameInImage, ::testing::Values(0, 1, 2));

// The console's discs carry plain ISO 9660 names alone ("SLES_519.12;1"): the files are found
// by the names the game uses and saved in place.
TEST(GameInImage, APlainIso9660DiscLoadsAndSavesInPlace) {
    for (const int v : {0, 1}) {
        SCOPED_TRACE(v);
        SyntheticGameFolder folder(v, NoDataArchive());
        TempDir dir;
        const std::string image = MakeGameImage(dir, folder.Files(), {false, false, true});
        const Bytes before = ReadFile(image);
        clsWE7GameData data;
        ASSERT_TRUE(Succeeded(data.LoadGameData(image)));
        EXPECT_EQ(data.ExecutablePath(), image + ":/" + folder.Files().ExecutableName);
        EXPECT_EQ(data.OverArchivePath(), image + ":/" + folder.Files().OverArchiveName);
        EXPECT_EQ(data.DataArchivePath(), image + (v == 0 ? ":/FILEDATA.AFS" : ":/DATA_E.AFS"));
        EXPECT_TRUE(std::ranges::equal(data.ExecutableImage(), folder.Files().Executable));
        data.SetPlayerFullName(5, "PLAIN DISC");
        ASSERT_TRUE(Succeeded(data.SaveGameData()));
        EXPECT_EQ(ReadFile(image).size(), before.size());
        clsWE7GameData again;
        ASSERT_TRUE(Succeeded(again.LoadGameData(image)));
        EXPECT_EQ(again.GetPlayerFullName(5), "PLAIN DISC");
    }
}

TEST(GameInImage, NamesAreFoundWithoutCaseAndTheDataArchiveAsInAFolder) {
    SyntheticGameFolder folder(1, NoDataArchive());
    TempDir dir;
    testkit::GameFiles files = folder.Files();
    files.ExecutableName = "sles_519.12";
    files.OverArchiveName = "Over.Afs";
    const std::string tree = dir.File("tree") + "/";
    std::filesystem::create_directories(tree);
    ASSERT_TRUE(testkit::WriteFile(tree + files.ExecutableName, files.Executable));
    ASSERT_TRUE(testkit::WriteFile(tree + files.OverArchiveName, files.OverArchive));
    ASSERT_TRUE(testkit::WriteFile(tree + "DATA_F.AFS", testkit::Pattern(10)));
    const std::string image = dir.File("game.iso");
    ASSERT_TRUE(testkit::BuildDiscImage(tree, image, {true, true}));
    clsWE7GameData data;
    ASSERT_TRUE(Succeeded(data.LoadGameData(image)));
    EXPECT_EQ(data.ExecutablePath(), image + ":/sles_519.12");
    EXPECT_EQ(data.OverArchivePath(), image + ":/Over.Afs");
    EXPECT_EQ(data.DataArchivePath(), image + ":/DATA_F.AFS");  // no DATA_E.AFS: the first DATA*.AFS
}

// A save inside the image killed before its flush leaves the journal beside the image; the next
// load puts the old bytes back, says so, and the image reads as before.
TEST(GameInImage, AnUnfinishedSaveInsideTheImageIsUndoneByTheNextLoad) {
    SyntheticGameFolder folder(1, NoDataArchive());
    TempDir dir;
    const std::string image = MakeGameImage(dir, folder.Files());
    const Bytes before = ReadFile(image);
    ASSERT_TRUE(testkit::KillBeforeTheFlush(
        [&] {
            clsWE7GameData data;
            if (!data.LoadGameData(image)) return false;
            Edit(data);
            return data.SaveGameData().Ok();
        },
        [&] { testkit::WriteFile(image, before); }));
    ASSERT_NE(ReadFile(image), before);
    ASSERT_TRUE(std::filesystem::exists(JournalPathFor(image)));
    clsWE7GameData data;
    ASSERT_TRUE(Succeeded(data.LoadGameData(image)));
    EXPECT_EQ(data.LoadNotice().result, JournalRecovery::Result::RolledBack);
    EXPECT_EQ(data.LoadNotice().sMessage, "An unfinished change to " + image +
                                              " was found (GAME.ISO.afsvantrel-journal) and undone: the file is as before that change.");
    EXPECT_EQ(ReadFile(image), before);
    EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image)));
}

TEST(GameInImage, AnImageThatChangedOrIsDamagedIsRefusedWithoutAWrite) {
    SyntheticGameFolder folder(0, NoDataArchive());
    TempDir dir;
    const std::string image = MakeGameImage(dir, folder.Files());
    clsWE7GameData data;
    ASSERT_TRUE(Succeeded(data.LoadGameData(image)));
    Edit(data);

    // Grown since the load: not written.
    {
        BinaryFile f(image, BinaryFile::Mode::Write);
        const std::uint8_t zero = 0;
        ASSERT_TRUE(f.WriteAt(f.Length(), &zero, 1));
    }
    const Bytes grown = ReadFile(image);
    const GameDataOutcome saved = data.SaveGameData();
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.Reason().find("has changed since it was loaded"), std::string::npos) << saved.Reason();
    EXPECT_EQ(ReadFile(image), grown);

    // Cut inside the last file: the image is damaged and the load says so, keeping the data set.
    DiscImage listed;
    const Outcome opened = OpenDiscImage(image, listed);
    ASSERT_TRUE(opened) << opened.Reason();
    const DiscImageFile* last = FindDiscImageFile(listed, "ZZZ.BIN");
    ASSERT_NE(last, nullptr);
    std::filesystem::resize_file(image, static_cast<std::uintmax_t>(last->lOffset + last->lSize / 2));
    const GameDataOutcome loaded = data.LoadGameData(image);
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Reason().find("past its end"), std::string::npos) << loaded.Reason();
    EXPECT_TRUE(data.IsLoaded());
    EXPECT_EQ(data.GameVersion(), 0);
}

}  // namespace
}  // namespace vantrel
