// What the editor's previews and flags are found from at a load: the places in the data archive
// for every edition, the boots pack and skin palettes kept where they last, the caches of the
// load before swept (and nothing else), and what is left empty without a data archive or a
// temporary folder.
#include <gtest/gtest.h>

#include "gamedata/game_data.h"
#include "gamedata/preview_sources.h"
#include "media/media_pack.h"
#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/whole_file.h"
#include "testkit/afs_builder.h"
#include "testkit/game_folder.h"
#include "tests/support/outcome_assert.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

class PreviewSourcesOfEveryEdition : public ::testing::TestWithParam<int> {};

TEST_P(PreviewSourcesOfEveryEdition, PlacesArchivesAndFlagsComeFromTheDataArchive) {
    const SyntheticGameFolder folder(GetParam());
    clsWE7GameData data;
    ASSERT_TRUE(Succeeded(data.LoadGameData(folder.Path())));
    TempDir temp;
    const std::string tempFolder = temp.Path() + "/";
    // A cache file of the load before goes; a file of someone else's stays.
    WriteFile(tempFolder + "WE7E_FACE.TMP123", Pattern(10));
    WriteFile(tempFolder + "OTHER.TMP", Pattern(10));

    clsMediaPack reader;
    PreviewArchives archives;
    const PreviewSources sources = FindPreviewSources(data, tempFolder, reader, archives);
    EXPECT_FALSE(FileExists(tempFolder + "WE7E_FACE.TMP123"));
    EXPECT_TRUE(FileExists(tempFolder + "OTHER.TMP"));
    EXPECT_EQ(sources.dataArchive, data.DataArchiveExtent().sFile);
    EXPECT_EQ(sources.faceCountBySkin, data.Layout().FaceCountBySkin);
    EXPECT_EQ(sources.faceArchive, &archives.faces);
    EXPECT_EQ(sources.facePartArchive, &archives.faceParts);
    EXPECT_EQ(sources.faceCacheBase, tempFolder + "WE7E_FACE.TMP");
    EXPECT_EQ(sources.bootsCacheBase, tempFolder + "WE7E_BOOT.TMP");
    EXPECT_GT(archives.faces.m_nCount, 0);
    EXPECT_GT(archives.faceParts.m_nCount, 0);
    // The PC edition records no call names.
    EXPECT_EQ(archives.voices.m_nCount > 0, std::string(data.Layout().PlayerCallVoicesPath) != "-1");
    // The places still name readable files once the reader's own temporary file is gone.
    ASSERT_FALSE(sources.skinPalettes.path.empty());
    ASSERT_FALSE(sources.bootsPack.path.empty());
    for (const auto& [path, first] : {std::pair{sources.skinPalettes.path, sources.skinPalettes.offsets[0]},
                                      std::pair{sources.bootsPack.path, sources.bootsPack.offsets[0]}}) {
        EXPECT_TRUE(FileExists(path)) << path;
        EXPECT_GT(first, 0) << path;
        EXPECT_LT(first, FileLength(path)) << path;
    }

    const std::vector<Bitmap> flags = ReadTeamFlags(data, tempFolder, reader);
    ASSERT_EQ(flags.size(), static_cast<std::size_t>(kTeamCount));
    for (const Bitmap& flag : flags) EXPECT_FALSE(flag.pixels.empty());
    // Decoding the flags leaves no file behind.
    EXPECT_TRUE(MatchingNames(temp.Path(), "WE7E_FLAG.TMP*").empty());
    DeletePreviewCaches(tempFolder);
    EXPECT_TRUE(MatchingNames(temp.Path(), "WE7E_*").empty());
    EXPECT_TRUE(FileExists(tempFolder + "OTHER.TMP"));
}

INSTANTIATE_TEST_SUITE_P(Editions, PreviewSourcesOfEveryEdition, ::testing::Values(0, 1, 2));

TEST(PreviewSources, WithoutADataArchiveOrATemporaryFolderWhatNeedsThemStaysEmpty) {
    clsMediaPack reader;
    GameFolderOptions bare;
    bare.WithDataArchive = false;
    const SyntheticGameFolder without(0, bare), with(1);
    struct Case {
        const char* what;
        const SyntheticGameFolder& folder;
        bool temp;
        bool archives;  // the three archives load
    } cases[] = {{"no data archive", without, true, false}, {"no temporary folder", with, false, true}};
    for (const Case& c : cases) {
        clsWE7GameData data;
        ASSERT_TRUE(Succeeded(data.LoadGameData(c.folder.Path())));
        TempDir temp;
        const std::string tempFolder = c.temp ? temp.Path() + "/" : std::string();
        PreviewArchives archives;
        archives.voices.LoadAFSInfo(with.Path() + with.Files().DataArchiveName, 0);  // from an earlier load
        const PreviewSources sources = FindPreviewSources(data, tempFolder, reader, archives);
        EXPECT_TRUE(sources.bootsPack.path.empty()) << c.what;
        EXPECT_EQ(sources.faceCacheBase.empty(), !c.temp) << c.what;
        // The palettes lie in a compressed pack: the place found in its inflated copy cannot be
        // kept without a temporary folder to copy it into.
        EXPECT_TRUE(sources.skinPalettes.path.empty()) << c.what;
        EXPECT_EQ(archives.faces.m_nCount > 0, c.archives) << c.what;
        EXPECT_EQ(archives.voices.m_nCount > 0, c.archives) << c.what;
        EXPECT_TRUE(ReadTeamFlags(data, tempFolder, reader).empty()) << c.what;
    }
}

}  // namespace
