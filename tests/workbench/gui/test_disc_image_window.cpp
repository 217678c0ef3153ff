// The main window on a disc image: every archive of the image a top-level folder named by its
// path, each with its nest; listing, viewing, importing in place (inside the archive's extent
// only) and regenerating the chosen archive into a file of its own, the image never rebuilt.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "archive/disc_image.h"
#include "testkit/disc_image_builder.h"
#include "tests/workbench/gui/test_commands_fixture.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/regenerate.h"
#include "workbench/reserved_space.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// /DATA_E.AFS { a.bin, SUB.AFS { in.bin } }, /MOVIE/OVER.AFS { o.bin, p.bin } and two files
// that are no archives; the two archives also as loose files.
struct ImageWindowFixture : MainWindowFixture {
    TempDir dir;
    std::string image = dir.File("GAME.ISO");
    Bytes data, over;
    ImageWindowFixture() {
        AfsBuilder inner;
        inner.Add("in.bin", Pattern(10, 3));
        AfsBuilder d;
        d.Add("a.bin", Pattern(100, 1)).AddArchive("SUB.AFS", inner);
        data = d.Build();
        AfsBuilder o;
        o.Add("o.bin", Pattern(300, 5)).Add("p.bin", Pattern(40, 6));
        over = o.Build();
        const std::string tree = dir.File("tree") + "/";
        fs::create_directories(tree + "MOVIE");
        WriteFile(tree + "AAA.BIN", Pattern(3000, 7));
        WriteFile(tree + "DATA_E.AFS", data);
        WriteFile(tree + "MOVIE/OVER.AFS", over);
        WriteFile(tree + "ZZZ.BIN", Pattern(5000, 8));
        EXPECT_TRUE(BuildDiscImage(tree, image)) << "xorriso failed";
        Open(image);
    }
    DiscImageFile Extent(const std::string& path) const {
        DiscImage listed;
        const Outcome opened = OpenDiscImage(image, listed);
        EXPECT_TRUE(opened) << opened.Reason();
        const DiscImageFile* f = FindDiscImageFile(listed, path);
        return f ? *f : DiscImageFile{};
    }
};

// The tree's top-level folders, each with the names of its direct children.
QStringList TopFolders(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QString line = tree->topLevelItem(i)->text(0);
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c) line += QLatin1Char(' ') + tree->topLevelItem(i)->child(c)->text(0);
        out << line;
    }
    return out;
}

TEST(DiscImageWindow, EveryArchiveOfTheImageIsATopLevelFolder) {
    ImageWindowFixture f;
    EXPECT_TRUE(f.ui.messages.empty()) << f.ui.MessageTexts().join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(TopFolders(f.form->tvwFolder), (QStringList{"/DATA_E.AFS SUB.AFS", "/MOVIE/OVER.AFS"}));
    EXPECT_EQ(f.Column(0), (QStringList{"a.bin", "SUB.AFS"}));

    f.ClickNode(f.Node(QStringLiteral("/MOVIE/OVER.AFS")));
    EXPECT_EQ(f.Column(0), (QStringList{"o.bin", "p.bin"}));
    EXPECT_EQ(f.Column(1), (QStringList{"300", "40"}));
    // The viewer is handed the image with the sub-file's offset in it, and the end of the
    // archive's extent, past which it reads nothing.
    f.ClickCell(1);
    ASSERT_NE(f.viewer, nullptr);
    ASSERT_FALSE(f.viewer->opened.empty());
    const DiscImageFile over = f.Extent("/MOVIE/OVER.AFS");
    EXPECT_EQ(f.viewer->opened.back().second, over.lOffset + 2048 + 2048);
    EXPECT_EQ(f.viewer->ends.back(), over.lOffset + over.lSize);

    f.ClickNode(f.Node(QStringLiteral("SUB.AFS")));
    EXPECT_EQ(f.Column(0), QStringList{"in.bin"});
    f.ClickNode(f.Node(QStringLiteral("/DATA_E.AFS")));
    EXPECT_EQ(f.Column(0), (QStringList{"a.bin", "SUB.AFS"}));
}

TEST(DiscImageWindow, ImportsChangeOnlyTheArchivesExtentAsInTheLooseFile) {
    ImageWindowFixture f;
    const Bytes before = ReadFile(f.image);
    const DiscImageFile e = f.Extent("/MOVIE/OVER.AFS");
    WriteFile(f.dir.File("new.bin"), Pattern(1000, 9));

    f.ClickNode(f.Node(QStringLiteral("/MOVIE/OVER.AFS")));
    f.ClickCell(0);
    f.ui.openAnswers.push_back(QString::fromStdString(f.dir.File("new.bin")));
    f.form->MnuCmdImpFile->trigger();
    EXPECT_EQ(f.ui.MessageTexts().back(), QStringLiteral("File Imported!"));
    EXPECT_EQ(f.Row(0)->text(1), QStringLiteral("1000"));

    // The same import into the loose archive gives the bytes the image's extent holds now.
    WriteFile(f.dir.File("OVER.AFS"), f.over);
    clsArchiveList list;
    ASSERT_TRUE(list.Open(f.dir.File("OVER.AFS")));
    ASSERT_TRUE(ImportSubFile(list, 0, 0, f.dir.File("new.bin"), {}));
    ASSERT_TRUE(RebuildNameBlockInNest(list, 0));
    const Bytes loose = ReadFile(f.dir.File("OVER.AFS"));
    Bytes expected = before;
    std::copy(loose.begin(), loose.end(), expected.begin() + e.lOffset);
    EXPECT_EQ(ReadFile(f.image), expected);
}

TEST(DiscImageWindow, RegenerationWritesTheChosenArchiveBesideTheImage) {
    ImageWindowFixture f;
    const Bytes image = ReadFile(f.image);
    f.ClickNode(f.Node(QStringLiteral("/MOVIE/OVER.AFS")));
    const std::string out = f.dir.File("OVER.AFS.new");
    f.ui.saveAnswers.push_back(QString::fromStdString(out));
    QTimer::singleShot(0, [&] {
        if (!f.modify) return;
        EXPECT_EQ(f.modify->lblOriginalSize->text(), QString::number(f.over.size()));
        QTest::mouseClick(f.modify->cmdRegenAFS, Qt::LeftButton);
        f.modify->close();
    });
    f.form->MnuCmdMod->trigger();
    EXPECT_EQ(f.ui.saveInitialNames.value(0), QString::fromStdString(out));
    EXPECT_EQ(ReadFile(out), f.over);  // nothing changed: the archive as it stands
    EXPECT_EQ(ReadFile(f.image), image);
}

// "Write into the disc image" puts the regenerated archive into the image in place of its file
// (moved to the end when it grew), every other file where it was; the image is opened again.
TEST(DiscImageWindow, RegenerationCanWriteIntoTheDiscImage) {
    ImageWindowFixture f;
    const DiscImageFile data = f.Extent("/DATA_E.AFS"), zzz = f.Extent("/ZZZ.BIN");
    const Bytes zzzBytes = ReadFile(f.dir.File("tree/ZZZ.BIN"));
    const std::int64_t lImage = static_cast<std::int64_t>(ReadFile(f.image).size());
    f.ClickNode(f.Node(QStringLiteral("/MOVIE/OVER.AFS")));
    ChangeNewFileSpace(f.form->ArchiveList(), 0, 0, 100000);
    f.form->bUpdateList = true;
    const std::string expectedPath = f.dir.File("expected.afs");
    ASSERT_TRUE(RegenerateArchive(f.form->ArchiveList(), expectedPath).Ok());
    const Bytes expected = ReadFile(expectedPath);

    for (const bool bAgree : {false, true}) {
        SCOPED_TRACE(bAgree ? "agreed" : "declined");
        f.ui.questionAnswers.push_back(bAgree);
        QTimer::singleShot(0, [&] {
            ASSERT_NE(f.modify, nullptr);
            EXPECT_TRUE(f.modify->chkWriteIntoImage->isVisible());
            f.modify->chkWriteIntoImage->setChecked(true);
            QTest::mouseClick(f.modify->cmdRegenAFS, Qt::LeftButton);
            f.modify->close();
        });
        f.form->MnuCmdMod->trigger();
        EXPECT_TRUE(f.ui.saveInitialNames.isEmpty());  // no new file is asked for
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QString::fromLatin1(kAfsRegenerated)});
    const DiscImageFile over = f.Extent("/MOVIE/OVER.AFS");
    EXPECT_EQ(over.lOffset, lImage);
    const Bytes image = ReadFile(f.image);
    EXPECT_EQ(Bytes(image.begin() + over.lOffset, image.begin() + over.lOffset + over.lSize), expected);
    EXPECT_EQ(f.Extent("/DATA_E.AFS").lOffset, data.lOffset);
    EXPECT_EQ(f.Extent("/ZZZ.BIN").lOffset, zzz.lOffset);
    EXPECT_EQ(Bytes(image.begin() + zzz.lOffset, image.begin() + zzz.lOffset + zzz.lSize), zzzBytes);
    // Opened again: the grown archive's list is the new one.
    f.ClickNode(f.Node(QStringLiteral("/MOVIE/OVER.AFS")));
    EXPECT_EQ(f.form->ArchiveList().m_lOriginalSize, static_cast<std::int64_t>(expected.size()));

    // A loose archive has no image to write into.
    f.Open(expectedPath);
    QTimer::singleShot(0, [&] {
        ASSERT_NE(f.modify, nullptr);
        EXPECT_FALSE(f.modify->chkWriteIntoImage->isVisible());
        f.modify->close();
    });
    f.form->MnuCmdMod->trigger();
}

// An image that cannot take the regenerated archive says why, and nothing is written.
TEST(DiscImageWindow, WritingIntoAnImageThatCannotTakeItChangesNothing) {
    ImageWindowFixture f;
    Bytes image = ReadFile(f.image);
    image.resize(image.size() + 2048, 0);  // data past the end of the volume
    ASSERT_TRUE(WriteFile(f.image, image));
    f.ui.questionAnswers.push_back(true);
    QTimer::singleShot(0, [&] {
        ASSERT_NE(f.modify, nullptr);
        f.modify->chkWriteIntoImage->setChecked(true);
        QTest::mouseClick(f.modify->cmdRegenAFS, Qt::LeftButton);
        f.modify->close();
    });
    f.form->MnuCmdMod->trigger();
    const QStringList messages = f.ui.MessageTexts();
    ASSERT_EQ(messages.size(), 2) << messages.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("past the end of its volume"))) << messages[0].toStdString();
    EXPECT_EQ(messages[1], QString::fromLatin1(kFailedToRegenerate));
    EXPECT_EQ(ReadFile(f.image), image);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.dir.File(""))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GAME.ISO", "tree"}));
}

TEST(DiscImageWindow, ImagesWithoutArchivesOrDamagedAreRefused) {
    MainWindowFixture w;
    TempDir dir;
    const std::string tree = dir.File("tree") + "/";
    fs::create_directories(tree);
    WriteFile(tree + "README.TXT", Pattern(100));
    const std::string image = dir.File("EMPTY.ISO");
    ASSERT_TRUE(BuildDiscImage(tree, image));
    w.Open(image);
    EXPECT_EQ(w.ui.MessageTexts().back(), QString::fromStdString("The disc image " + image + " holds no AFS archive."));
    EXPECT_EQ(w.form->tvwFolder->topLevelItemCount(), 0);
    EXPECT_EQ(RowCount(w.form->lvwFile), 0);

    std::filesystem::resize_file(image, 16 * 2048 + 100);  // cut inside the volume descriptors
    w.Open(image);
    EXPECT_EQ(w.form->tvwFolder->topLevelItemCount(), 0);
    EXPECT_EQ(w.ui.messages.back().icon, MsgIcon::Critical);
}

}  // namespace
