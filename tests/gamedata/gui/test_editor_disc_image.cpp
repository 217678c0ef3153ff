// The editor on the game's disc image: "Load Disc Image..." reads the game's files from their
// extents (pictures and voices from the data archive inside the image as well) and "Save Data"
// writes them back in place, the image keeping its length.
#include <QMenu>

#include "archive/disc_image.h"
#include "testkit/disc_image_builder.h"
#include "tests/gamedata/gui/editor_fixture.h"

namespace vantrel::testkit {
namespace {

TEST_F(EditorTest, LoadsAndSavesTheGameInsideItsDiscImage) {
    QTemporaryDir root;
    const std::string image = root.path().toStdString() + "/GAME.ISO";
    ASSERT_TRUE(BuildDiscImage(GameFolders::Get().Folder(1), image, {true, true})) << "xorriso failed";
    const std::int64_t length = FileLength(image);

    EXPECT_EQ(Action(*w, "MnuFileLoadImage")->text(), QStringLiteral("Load Disc &Image..."));
    ui.openAnswers.push_back(QString::fromStdString(image));
    Action(*w, "MnuFileLoadImage")->trigger();
    ASSERT_TRUE(w->DataLoaded()) << ui.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.openFilters, QStringList{"Disc Image (*.iso)|*.iso|"});
    EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Tree(*w, "tvwDBType")->topLevelItemCount(), 133);
    // The flags, faces, voices, skin palettes and boots come from the data archive in the image.
    ASSERT_EQ(w->Flags().size(), 174);
    EXPECT_FALSE(w->Flags()[173].isNull());
    EXPECT_GT(w->Archives().faces.m_nCount, 0);
    EXPECT_GT(w->Archives().voices.m_nCount, 0);
    EXPECT_FALSE(w->Sources().skinPalettes.path.empty());
    EXPECT_FALSE(w->Sources().bootsPack.path.empty());

    // An edit saved goes into the image, which keeps its length.
    ClickPlayer(0, 0);
    const std::int16_t id = w->Player().ID();
    w->Player().SetFullName("DISC EDIT");
    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(FileLength(image), length);
    EXPECT_EQ(OnDisk(image)->GetPlayerFullName(id), "DISC EDIT");
}

}  // namespace
}  // namespace vantrel::testkit
