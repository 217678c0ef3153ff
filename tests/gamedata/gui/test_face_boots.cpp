// The face and boots previews in the editor window, on a synthetic European edition: "Face
// Shape" keys and the skin colour coupling, montage choices, the boots lists, and drawing again
// from the cached files.
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "gamedata/game_data.h"
#include "gamedata/gui/frm_we7_editor.h"
#include "gamedata/player_data.h"
#include "gamedata/previews.h"
#include "media/gui/bitmap_draw.h"
#include "platform/paths.h"
#include "testkit/afs_builder.h"
#include "testkit/game_folder.h"
#include "testkit/game_pictures.h"
#include "tests/gamedata/gui/editor_controls.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

constexpr std::array<std::int32_t, 4> kEuropean = {23, 41, 166, 79};

class FaceBootsTest : public ::testing::Test {
protected:
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    frmWE7Editor editor;

    void SetUp() override {
        // Built once: no test here writes into the game folder, only into its own caches.
        static const GameFiles files = BuildGameFiles(1);
        ASSERT_TRUE(WriteGameFolder(dir.File("game"), files));
        ASSERT_TRUE(editor.LoadFolder(QString::fromStdString(dir.File("game"))));
        ASSERT_EQ(editor.Sources().faceCountBySkin, kEuropean);
        SelectPlayer(0, 1);
    }

    void SelectPlayer(int team, int slot) {
        Tree(editor, "tvwDBType")->expandItem(editor.TeamNode(team));
        editor.NodeClick(editor.PlayerNode(team, slot));
    }

    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(Box(editor, "txtAppr", 2), &press);
    }

    // What a picture box shows in the picture's own size, and the picture of a cache file.
    static QImage Shown(PictureBox* box, QSize size) { return box->Surface().copy(QRect(QPoint(0, 0), size)); }
    QImage FileImage(const std::string& file, QSize size) {
        PictureBox reference;
        reference.resize(size);
        reference.FitSurface();
        EXPECT_TRUE(DrawBitmapFile(file, reference, 0, 0, 0, 0, false)) << file;
        return reference.Surface();
    }

    std::string FaceBase() const { return editor.Sources().faceCacheBase; }
    // The montage file of the Montage Face page's lists for skin group g.
    std::string MontageShown(int g) const {
        const auto f = [this](std::size_t k) { return List(editor, "cbFace", k)->currentIndex(); };
        return MontageFaceFile(FaceBase(), *MontagePartNumbers({f(1), f(2), f(7), f(8), f(11), f(12), f(13)}, g));
    }
    std::string BootBase() const { return editor.Sources().bootsCacheBase; }

    // Every cache file of the previews with its content.
    std::map<std::string, Bytes> CacheFiles() const {
        std::map<std::string, Bytes> files;
        const std::string folder = FolderPart(FaceBase());
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("WE7E_FACE.TMP", 0) == 0 || name.rfind("WE7E_BOOT.TMP", 0) == 0) files[name] = ReadFile(e.path().string());
        }
        return files;
    }
};

}  // namespace

TEST_F(FaceBootsTest, FaceShapeKeysStayInTheSkinsRangeAndDrawTheFace) {
    List(editor, "cbAppr", 0)->setCurrentIndex(0);  // skin colour "1": group 2, 166 faces
    Key(Qt::Key_Home);
    EXPECT_EQ(Box(editor, "txtAppr", 2)->text(), "Montage");
    const std::string montage = MontageShown(2);
    ASSERT_TRUE(FileExists(montage));
    EXPECT_EQ(Shown(Picture(editor, "picFace"), {64, 128}), FileImage(montage, {64, 128}));

    Key(Qt::Key_End);
    EXPECT_EQ(Box(editor, "txtAppr", 2)->text(), "165");
    Key(Qt::Key_Down);
    EXPECT_EQ(Box(editor, "txtAppr", 2)->text(), "165");
    Key(Qt::Key_Up);
    EXPECT_EQ(Box(editor, "txtAppr", 2)->text(), "164");
    const std::string prebuilt = PrebuiltFaceFile(FaceBase(), 164 + 23 + 41);
    ASSERT_TRUE(FileExists(prebuilt));
    EXPECT_EQ(Shown(Picture(editor, "picFace"), {64, 128}), FileImage(prebuilt, {64, 128}));
    Key(Qt::Key_A);  // other keys change nothing and are swallowed
    EXPECT_EQ(Box(editor, "txtAppr", 2)->text(), "164");
    EXPECT_EQ(Box(editor, "txtAppr", 2)->cursorPosition(), 0);
}

TEST_F(FaceBootsTest, ASkinColourOnEitherPageClampsTheFaceTypeAndIsFollowedByTheOther) {
    List(editor, "cbAppr", 0)->setCurrentIndex(0);
    Key(Qt::Key_Home);
    for (int i = 0; i < 100; ++i) Key(Qt::Key_Down);
    ASSERT_EQ(Box(editor, "txtAppr", 2)->text(), "100");

    List(editor, "cbAppr", 0)->setCurrentIndex(3);  // skin colour "4": group 0, 23 faces
    EXPECT_EQ(Box(editor, "txtAppr", 2)->text(), "22");
    EXPECT_EQ(editor.FaceType(), 22);
    // The record takes what the box now shows, without the box being visited.
    EXPECT_EQ(editor.Player().GetFaceType(), 22);
    EXPECT_EQ(List(editor, "cbFace", 0)->currentIndex(), 3);
    EXPECT_TRUE(FileExists(PrebuiltFaceFile(FaceBase(), 22)));

    List(editor, "cbFace", 0)->setCurrentIndex(2);  // skin colour "3": group 1, 41 faces
    EXPECT_EQ(List(editor, "cbAppr", 0)->currentIndex(), 2);
    EXPECT_EQ(Box(editor, "txtAppr", 2)->text(), "22");
    EXPECT_EQ(Shown(Picture(editor, "picFace"), {64, 128}), FileImage(PrebuiltFaceFile(FaceBase(), 22 + 23), {64, 128}));
}

TEST_F(FaceBootsTest, ChoosingAMontagePartShowsAndStoresTheMontage) {
    List(editor, "cbAppr", 0)->setCurrentIndex(1);
    Key(Qt::Key_End);
    editor.Player().SetFaceType(editor.FaceType());
    ASSERT_NE(editor.Player().GetFaceType(), 0);

    List(editor, "cbFace", 1)->setCurrentIndex((List(editor, "cbFace", 1)->currentIndex() + 1) % List(editor, "cbFace", 1)->count());
    EXPECT_EQ(Box(editor, "txtAppr", 2)->text(), "Montage");
    EXPECT_EQ(editor.Player().GetFaceType(), 0);
    const std::string montage = MontageShown(3);
    ASSERT_TRUE(FileExists(montage));
    EXPECT_EQ(Shown(Picture(editor, "picFace"), {64, 128}), FileImage(montage, {64, 128}));
}

TEST_F(FaceBootsTest, LeavingFaceShapeWritesTheFaceType) {
    List(editor, "cbAppr", 0)->setCurrentIndex(2);
    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_NE(editor.Player().GetFaceType(), 2);  // the keys change the box only
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(Box(editor, "txtAppr", 2), &out);
    EXPECT_EQ(editor.Player().GetFaceType(), 2);
}

TEST_F(FaceBootsTest, TabStillLeavesFaceShape) {
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    TabStrip(editor)->setCurrentIndex(1);
    Box(editor, "txtAppr", 2)->setFocus();
    ASSERT_TRUE(Box(editor, "txtAppr", 2)->hasFocus());
    QTest::keyClick(Box(editor, "txtAppr", 2), Qt::Key_Tab);
    EXPECT_FALSE(Box(editor, "txtAppr", 2)->hasFocus());
}

TEST_F(FaceBootsTest, BootsListsDrawTheCutOutBoots) {
    List(editor, "cbAppr", 20)->setCurrentIndex(1);  // model 2
    for (int r = 0; r < 5; ++r) List(editor, "cbAppr", 21 + r)->setCurrentIndex(r);
    const std::string coloured = BootBase() + "212345";
    ASSERT_TRUE(FileExists(coloured));
    EXPECT_EQ(Shown(Picture(editor, "picBoot"), {170, 256}), FileImage(coloured, {170, 256}));

    List(editor, "cbAppr", 20)->setCurrentIndex(5);  // model 6: sheet 1, the fixed palette
    ASSERT_TRUE(FileExists(BootBase() + "6"));
    EXPECT_TRUE(FileExists(BootsSheetFile(BootBase(), 1)));
    EXPECT_EQ(Shown(Picture(editor, "picBoot"), {170, 256}), FileImage(BootBase() + "6", {170, 256}));
}

TEST_F(FaceBootsTest, ASecondSelectionDrawsFromTheCachedFiles) {
    const QImage face = Shown(Picture(editor, "picFace"), {64, 128});
    const QImage boots = Shown(Picture(editor, "picBoot"), {170, 256});
    // Each cached bitmap is marked in a byte that drawing never reads (the fourth byte of its
    // last palette entry), so a file made again would lose its mark.
    std::map<std::string, Bytes> before = CacheFiles();
    ASSERT_FALSE(before.empty());
    const std::string folder = FolderPart(FaceBase());
    for (auto& [name, bytes] : before)
        if (bytes.size() > 1078 && bytes[0] == 'B' && bytes[1] == 'M') {
            bytes[1077] ^= 0xA5;
            WriteFile(folder + name, bytes);
        }
    SelectPlayer(0, 2);
    SelectPlayer(0, 1);
    EXPECT_EQ(Shown(Picture(editor, "picFace"), {64, 128}), face);
    EXPECT_EQ(Shown(Picture(editor, "picBoot"), {170, 256}), boots);
    // The other player's pictures were added; none of the first player's was made again.
    const std::map<std::string, Bytes> after = CacheFiles();
    for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name;
}
