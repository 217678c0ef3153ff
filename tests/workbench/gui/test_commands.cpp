// The Command menu's export and import commands: dialogs, messages and counts, what lands on
// disk and in the archive, and the viewer's refresh after imports.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/binary_file.h"
#include "tests/workbench/gui/test_commands_fixture.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// ten sub-files r0.bin … r8.bin (100 bytes each in 2048) and SUB.AFS with one file.
struct CommandsFixture : MainWindowFixture {
    // Must stay declared before `path`, which is initialised from it.
    TempDir dir;
    std::string path = dir.File("x.afs");
    // The archive's bytes as first written, for tests that must prove nothing in it changed.
    Bytes original;
    CommandsFixture() {
        AfsBuilder inner;
        inner.Add("in.bin", Pattern(10));
        AfsBuilder b;
        // The row number seeds the pattern, so contents differ from row to row and a mix-up of
        // rows shows in a comparison.
        for (int i = 0; i < 9; ++i) b.Add("r" + std::to_string(i) + ".bin", Pattern(100, static_cast<std::uint8_t>(i)));
        b.AddArchive("SUB.AFS", inner);
        original = b.Build();
        WriteFile(path, original);
        Open(path);
    }
    // Creates the folder and returns its path with a closing slash; the tests append file names
    // directly to it.
    QString Folder(const std::string& name) {
        fs::create_directories(dir.File(name));
        return QString::fromStdString(dir.File(name) + "/");
    }
    // Reads a sub-file back through the form's own archive list, so the check covers what the
    // program now believes about offset and size. The probe file is overwritten on each call.
    Bytes SubFile(int i) {
        form->ArchiveList().Archive(0).ExtractSingleFile(i, dir.File("probe"));
        return ReadFile(dir.File("probe"));
    }
};

TEST(Commands, NeedRowsOrAList) {
    MainWindowFixture empty;  // nothing opened: no list
    // Without an archive all four commands must do nothing, not even open a dialog.
    for (QAction* a : {empty.form->MnuCmdExpFile, empty.form->MnuCmdExpFolder, empty.form->MnuCmdImpFile, empty.form->MnuImpFolder})
        a->trigger();
    CommandsFixture f;
    // With a list but no selection only the two file commands are tried; the folder commands work
    // on the whole node and need no selected rows.
    f.List()->clearSelection();
    f.form->MnuCmdExpFile->trigger();
    f.form->MnuCmdImpFile->trigger();
    EXPECT_TRUE(empty.ui.saveInitialNames.isEmpty() && empty.ui.folderTitles.isEmpty() && empty.ui.messages.empty());
    EXPECT_TRUE(f.ui.saveInitialNames.isEmpty() && f.ui.folderTitles.isEmpty() && f.ui.messages.empty());
}

TEST(Commands, ExportFileOneRowThroughTheSaveDialog) {
    CommandsFixture f;
    f.SelectRows({2});
    // With no answer queued, the recording services act like a cancelled dialog. The name offered
    // is still recorded.
    f.form->MnuCmdExpFile->trigger();  // cancelled
    EXPECT_EQ(f.ui.saveInitialNames, QStringList{QStringLiteral("r2.bin")});
    EXPECT_TRUE(f.ui.messages.empty());

    f.ui.saveAnswers.push_back(QString::fromStdString(f.dir.File("out.bin")));
    f.form->MnuCmdExpFile->trigger();
    // A single message after two runs: the cancelled one said nothing.
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QStringLiteral("File Exported!")});
    EXPECT_EQ(f.ui.messages.back().icon, MsgIcon::Information);
    EXPECT_EQ(ReadFile(f.dir.File("out.bin")), Pattern(100, 2));

    // Choosing the archive itself would truncate it before reading.
    f.ui.saveAnswers.push_back(QString::fromStdString(f.path));
    f.form->MnuCmdExpFile->trigger();
    EXPECT_EQ(f.ui.MessageTexts().back(), QStringLiteral("Can't save over the original file!"));
    // The whole file is compared, since a refusal that came after opening the target for writing
    // would already have emptied it.
    EXPECT_EQ(ReadFile(f.path), f.original);
}

TEST(Commands, ExportFileSeveralRowsCountsWhatWasWritten) {
    CommandsFixture f;
    const QString folder = f.Folder("many");
    // A folder in the file's place makes the write fail whatever the user's rights are.
    fs::create_directory(folder.toStdString() + "r3.bin");  // this one cannot be written
    // Four rows, of which r3.bin is blocked, so the count must be 3. Row 9 is SUB.AFS.
    f.SelectRows({1, 3, 5, 9});
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuCmdExpFile->trigger();
    EXPECT_EQ(f.ui.folderTitles, QStringList{QStringLiteral("Choose Path:")});
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QStringLiteral("3 Files Exported!")});
    // The file inside holds only 10 bytes; 6144 shows that the nested archive was copied whole and
    // not unpacked.
    EXPECT_EQ(ReadFile(folder.toStdString() + "SUB.AFS").size(), 6144u);  // archives as single files
}

TEST(Commands, ExportFolderMakesAFolderNamedAfterTheNode) {
    CommandsFixture f;
    const QString folder = f.Folder("tree");
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuCmdExpFolder->trigger();
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QStringLiteral("Folder Exported!")});
    // The new folder takes the text of the tree's top node, "AFS File".
    const std::string root = folder.toStdString() + "AFS File/";
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ReadFile(root + "r" + std::to_string(i) + ".bin"), Pattern(100, static_cast<std::uint8_t>(i)));
    // Exporting the outer node leaves a nested archive as one file. Its contents come out only
    // when its own node is chosen, as below.
    EXPECT_TRUE(fs::is_regular_file(root + "SUB.AFS"));

    f.ClickNode(f.Node(QStringLiteral("SUB.AFS")));
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuCmdExpFolder->trigger();
    EXPECT_EQ(ReadFile(folder.toStdString() + "SUB.AFS/in.bin"), Pattern(10));
}

TEST(Commands, ExportFolderSaysWhatFailedAndCountsWhatWasWritten) {
    CommandsFixture f;
    const QString folder = f.Folder("x");
    // A file has the folder's name: nothing can be written, and that is said.
    WriteFile(folder.toStdString() + "SUB.AFS", Pattern(3));
    f.ClickNode(f.Node(QStringLiteral("SUB.AFS")));
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuCmdExpFolder->trigger();
    // The failure to make the folder is the only message: no count follows when nothing could be
    // started.
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QStringLiteral("Cannot create ") + folder + QStringLiteral("SUB.AFS/: Not a directory.")});
    EXPECT_EQ(f.ui.messages.back().icon, MsgIcon::Critical);
    // Two files cannot be written: the count holds only the files written.
    f.ClickNode(f.Node(QStringLiteral("AFS File")));
    const std::string root = folder.toStdString() + "AFS File/";
    // This also creates the root folder itself, so the export has to accept a target that already
    // exists.
    fs::create_directories(root + "r3.bin");
    fs::create_directories(root + "r5.bin");
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuCmdExpFolder->trigger();
    // Ten sub-files less r3 and r5 gives 8. Only the first failure is named in full; the rest are
    // summed up, here as "1 more".
    EXPECT_EQ(f.ui.MessageTexts().back(), QStringLiteral("8 Files Exported!\r\nCannot write ") + QString::fromStdString(root) +
                                              QStringLiteral("r3.bin: Is a directory.\r\n1 more files could not be written."));
    EXPECT_EQ(f.ui.messages.back().icon, MsgIcon::Critical);
    // r4 lies between the two blocked files, so one failure must not end the export.
    EXPECT_EQ(ReadFile(root + "r4.bin"), Pattern(100, 4));
}

TEST(Commands, ImportFileOneRowUpdatesItsSizeAndRefreshesTheViewer) {
    CommandsFixture f;
    f.ClickCell(4);  // opens the (recording) viewer once
    ASSERT_NE(f.viewer, nullptr);
    // The click has already opened something in the viewer, so later checks count from here.
    const std::size_t opened = f.viewer->opened.size();
    // 2000 bytes are far more than the old 100 but still fit the 2048 reserved for the row.
    WriteFile(f.dir.File("new.bin"), Pattern(2000, 50));
    f.ui.openAnswers.push_back(QString::fromStdString(f.dir.File("new.bin")));
    f.form->MnuCmdImpFile->trigger();
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QStringLiteral("File Imported!")});
    EXPECT_EQ(f.Row(4)->text(1), QStringLiteral("2000"));
    EXPECT_EQ(f.SubFile(4), Pattern(2000, 50));
    // After an import the viewer is swept once and opens the row again, so it does not go on
    // showing the old contents.
    EXPECT_EQ(f.viewer->sweeps, 1);
    EXPECT_EQ(f.viewer->opened.size(), opened + 1);

    // Too large: the two-line message alone; the archive stays as it was.
    const Bytes before = ReadFile(f.path);
    // One byte more than the 2048 reserved: the smallest file that must be refused.
    WriteFile(f.dir.File("big.bin"), Pattern(2049));
    f.ui.openAnswers.push_back(QString::fromStdString(f.dir.File("big.bin")));
    f.form->MnuCmdImpFile->trigger();
    EXPECT_EQ(f.ui.MessageTexts().back(),
              QStringLiteral("Not enough room!\r\nPlease rebuild AFS File with more reserved space!"));
    EXPECT_EQ(f.ui.messages.back().icon, MsgIcon::Information);
    // The earlier success and this refusal; no further message may follow the refusal.
    EXPECT_EQ(f.ui.messages.size(), 2u);
    EXPECT_EQ(ReadFile(f.path), before);
    // A cancelled dialog still refreshes the viewer.
    f.form->MnuCmdImpFile->trigger();
    // One sweep for each run of the command so far: the import, the refusal and the cancelled
    // dialog.
    EXPECT_EQ(f.viewer->sweeps, 3);

    // The disk fills half-way: what failed is said, and the archive is as it was.
    f.ui.openAnswers.push_back(QString::fromStdString(f.dir.File("new.bin")));
    // The new data is 2000 bytes, so the write breaks off at 1000, in the middle of the sub-file.
    // The limit is lifted with -1 right after the command, before anything else needs to write.
    SimulateFullDiskAfter(1000);
    f.form->MnuCmdImpFile->trigger();
    SimulateFullDiskAfter(-1);
    EXPECT_EQ(f.ui.MessageTexts().back(), QString::fromStdString("Cannot write " + f.path +
                                                                 ": No space left on device; the sub-file was left as it was."));
    EXPECT_EQ(f.ui.messages.back().icon, MsgIcon::Critical);
    // `before` was read after the first import, so the half-written data must have been put back
    // to that state, not to the original archive.
    EXPECT_EQ(ReadFile(f.path), before);
}

TEST(Commands, ImportFileSeveralRowsFromAFolder) {
    CommandsFixture f;
    const QString folder = f.Folder("in");
    WriteFile(folder.toStdString() + "r1.bin", Pattern(500, 21));
    WriteFile(folder.toStdString() + "r2.bin", Pattern(3000));  // too large
    // One row for each outcome: r1 fits, r2 is too large, and r6 has no file in the folder.
    f.SelectRows({1, 2, 6});
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuCmdImpFile->trigger();
    // Messages come in row order with the count last. The file that is too large causes two, the
    // one about room and then "Cannot open", while the missing one causes only the second.
    EXPECT_EQ(f.ui.MessageTexts(),
              (QStringList{QStringLiteral("Not enough room!\r\nPlease rebuild AFS File with more reserved space!"),
                           QStringLiteral("Cannot open ") + folder + QStringLiteral("r2.bin."),
                           QStringLiteral("Cannot open ") + folder + QStringLiteral("r6.bin."),
                           QStringLiteral("1 Files Imported!")}));
    EXPECT_EQ(f.ui.messages[1].icon, MsgIcon::Critical);
    // The archive already holds 500 bytes here, as the next check shows, but the list keeps the
    // old size after an import of several rows.
    EXPECT_EQ(f.Row(1)->text(1), QStringLiteral("100"));  // not refreshed
    EXPECT_EQ(f.SubFile(1), Pattern(500, 21));
}

TEST(Commands, ImportFolderTakesEverySubFileByName) {
    CommandsFixture f;
    const QString folder = f.Folder("some");
    WriteFile(folder.toStdString() + "r0.bin", Pattern(7, 70));
    WriteFile(folder.toStdString() + "r8.bin", Pattern(8, 80));
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuImpFolder->trigger();
    const QStringList texts = f.ui.MessageTexts();
    // Ten sub-files and two matching files leave eight that cannot be opened, SUB.AFS among them;
    // the closing count makes nine messages.
    ASSERT_EQ(texts.size(), 9);
    EXPECT_EQ(texts.count(QStringLiteral("Cannot open ") + folder + QStringLiteral("r5.bin.")), 1);
    EXPECT_EQ(texts.back(), QStringLiteral("2 Files Imported!"));
    EXPECT_EQ(f.Row(0)->text(1), QStringLiteral("100"));  // the list is not refreshed
    // Clicking the node fills the list again, and only then does the new size of 7 appear.
    f.ClickNode(f.Node(QStringLiteral("AFS File")));
    EXPECT_EQ(f.Row(0)->text(1), QStringLiteral("7"));
    EXPECT_EQ(f.SubFile(8), Pattern(8, 80));
}

TEST(Commands, ImportsFindFilesWhateverTheCaseOfTheirNames) {
    CommandsFixture f;
    const QString folder = f.Folder("upper");
    // One name differs from the archive's in every letter and one only in its extension; both must
    // be found on a file system that tells case apart.
    WriteFile(folder.toStdString() + "R0.BIN", Pattern(7, 70));
    WriteFile(folder.toStdString() + "r1.BIN", Pattern(8, 80));
    f.SelectRows({0, 1});
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuCmdImpFile->trigger();
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QStringLiteral("2 Files Imported!")});
    EXPECT_EQ(f.SubFile(0), Pattern(7, 70));
    f.ui.folderAnswers.push_back(folder);
    // The folder command has to match names the same way, so the same two files are found again
    // among ten sub-files.
    f.form->MnuImpFolder->trigger();
    EXPECT_EQ(f.ui.MessageTexts().back(), QStringLiteral("2 Files Imported!"));
    EXPECT_EQ(f.SubFile(1), Pattern(8, 80));
}

TEST(Commands, ARefusedImportLeavesTheArchiveWriteProtected) {
    CommandsFixture f;
    const QString folder = f.Folder("big");
    // Both files exceed the 2048 reserved, so neither command has anything to write.
    WriteFile(folder.toStdString() + "r1.bin", Pattern(3000));
    WriteFile(folder.toStdString() + "r2.bin", Pattern(3000));
    // Read-only for everyone. An import may need to lift this before it can write, but must not do
    // so for files that are refused.
    fs::permissions(f.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    f.SelectRows({1, 2});
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuCmdImpFile->trigger();
    EXPECT_EQ(f.ui.MessageTexts().back(), QStringLiteral("0 Files Imported!"));
    f.ui.folderAnswers.push_back(folder);
    f.form->MnuImpFolder->trigger();
    // Checked after both commands, so neither the one for rows nor the one for folders may have
    // changed the mode along the way.
    EXPECT_EQ(fs::status(f.path).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(ReadFile(f.path), f.original);
}

TEST(Commands, HostileNamesStayInsideTheChosenFolder) {
    MainWindowFixture w;
    TempDir dir;
    AfsBuilder b;
    // A name that climbs out of the folder, and an empty one that cannot name a file at all.
    b.Add("../up.bin", Pattern(5)).Add("", Pattern(6));
    WriteFile(dir.File("h.afs"), b.Build());
    w.Open(dir.File("h.afs"));
    fs::create_directory(dir.File("out"));
    w.SelectRows({0, 1});
    w.ui.folderAnswers.push_back(QString::fromStdString(dir.File("out/")));
    w.form->MnuCmdExpFile->trigger();
    EXPECT_EQ(w.ui.MessageTexts(), QStringList{QStringLiteral("2 Files Exported!")});
    // Each of the three characters in "../" becomes an underscore, while the dot of the extension
    // stays.
    EXPECT_EQ(ReadFile(dir.File("out/___up.bin")), Pattern(5));
    // An empty name is replaced by one made from the row number, here 1, in four digits.
    EXPECT_EQ(ReadFile(dir.File("out/SUBFILE_0001")), Pattern(6));
    // This is where "../up.bin" would have landed if joined to the chosen folder unchanged.
    EXPECT_FALSE(fs::exists(dir.File("up.bin")));
    w.SelectRows({0});
    w.form->MnuCmdExpFile->trigger();
    // A single row goes through the save dialog, so the name it offers must be cleaned in the same
    // way.
    EXPECT_EQ(w.ui.saveInitialNames.back(), QStringLiteral("___up.bin"));
}

}  // namespace
