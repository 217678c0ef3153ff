// The Modify Reserved Space window: the list of changes, both sizes, refilling only when the
// main window says so, hiding instead of closing, and the regeneration button's messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "testkit/afs_checker.h"
#include "tests/workbench/gui/test_commands_fixture.h"
#include "workbench/reserved_space.h"

using namespace vantrel;
using namespace vantrel::testkit;
namespace fs = std::filesystem;

namespace {

// root: a.bin, L1.AFS { x.bin, L2.AFS { leaf.bin } }, z.bin — six sub-files in all.
struct ModifyFixture : MainWindowFixture {
    // Declared before path, whose initialiser already needs it. The base fixture is complete by
    // then, so the constructor can open the archive in a form that is already showing.
    TempDir dir;
    std::string path = dir.File("x.afs");
    ModifyFixture() {
        // Built from the inside out. The archives get the numbers root 0, L1 1 and L2 2, and each
        // nested archive is entry 1 of its parent, counting from 0.
        AfsBuilder l2;
        l2.Add("leaf.bin", Pattern(10));
        AfsBuilder l1;
        l1.Add("x.bin", Pattern(10)).AddArchive("L2.AFS", l2);
        AfsBuilder root;
        root.Add("a.bin", Pattern(100)).AddArchive("L1.AFS", l1).Add("z.bin", Pattern(5));
        WriteFile(path, root.Build());
        Open(path);
    }
    // The window as the menu item shows it, driven by `inside` while it is up.
    void ShowModal(const std::function<void()>& inside) {
        // The timer is set before the trigger because trigger() does not return while the window
        // is up; the callback fires inside the window's own event loop. A failing ASSERT in
        // `inside` leaves just that callback, so the window is still closed and the test cannot
        // hang.
        QTimer::singleShot(0, [this, inside] {
            inside();
            if (modify) modify->close();
        });
        form->MnuCmdMod->trigger();
    }
    // Goes through the menu item once so that the form creates the window, then shows it with
    // plain show(), which returns at once and lets the test go on while the window is up.
    frmAFSModify* Shown() {
        if (!modify) ShowModal([] {});
        modify->show();
        return modify;
    }
    // One string for each row: name, old space, new space, and " blue" when the new space is drawn
    // in that colour, as in "leaf.bin 2048 4096 blue".
    QStringList Rows() const {
        QStringList out;
        for (int r = 0; r < modify->lvwModifyList->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* row = modify->lvwModifyList->topLevelItem(r);
            out << row->text(0) + QLatin1Char(' ') + row->text(1) + QLatin1Char(' ') + row->text(2) +
                       (row->foreground(2).color() == QColor(Qt::blue) ? QStringLiteral(" blue") : QString());
        }
        return out;
    }
    void RaiseLeaf() {
        clsArchiveList& list = form->ArchiveList();
        // Entry 1 of the root is L1.AFS, and entry 1 of that is L2.AFS. Raising its leaf from 2048
        // to 4096 also raises both archives around it by 2048: L2 from 6144 to 8192 and L1 from
        // 12288 to 14336.
        const int l2 = list.ChildArchiveOf(list.ChildArchiveOf(0, 1), 1);
        ChangeNewFileSpace(list, l2, 0, 4096);
        // Without this the window would keep its old rows the next time it is shown.
        form->bUpdateList = true;
    }
};

TEST(ModifyWindow, ListsChangedRowsAndBothSizes) {
    ModifyFixture f;
    frmAFSModify* m = f.Shown();
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Modify Reserved Space"));
    EXPECT_TRUE(m->chkShowModOnly->isChecked());
    EXPECT_TRUE(f.Rows().isEmpty());
    EXPECT_EQ(m->lblOriginalSize->text(), m->lblModifiedSize->text());
    EXPECT_EQ(m->lblOriginal->text(), QStringLiteral("Original AFS Size: "));
    // Opening the archive set the flag; showing the window has filled the list and cleared it.
    EXPECT_FALSE(f.form->bUpdateList);

    // The list is refilled on showing, so the change is made while the window is hidden.
    m->hide();
    f.RaiseLeaf();
    m->show();
    EXPECT_EQ(f.Rows(), (QStringList{QStringLiteral("L1.AFS 12288 14336 blue"), QStringLiteral("L2.AFS 6144 8192 blue"),
                                     QStringLiteral("leaf.bin 2048 4096 blue")}));
    // The leaf's 2048 extra bytes count once in the total, although three rows have grown by that
    // amount.
    EXPECT_EQ(m->lblModifiedSize->text(), QString::number(f.form->ArchiveList().m_lOriginalSize + 2048));
    EXPECT_EQ(m->lblOriginalSize->text(), QString::number(f.form->ArchiveList().m_lOriginalSize));

    QTest::mouseClick(m->chkShowModOnly, Qt::LeftButton);
    // The rows go archive by archive: the root's three entries, then the two of L1, then the one
    // of L2. A nested archive's contents do not follow directly after its own row.
    EXPECT_EQ(f.Rows(), (QStringList{QStringLiteral("a.bin 2048 2048"), QStringLiteral("L1.AFS 12288 14336 blue"),
                                     QStringLiteral("z.bin 2048 2048"), QStringLiteral("x.bin 2048 2048"),
                                     QStringLiteral("L2.AFS 6144 8192 blue"), QStringLiteral("leaf.bin 2048 4096 blue")}));
}

TEST(ModifyWindow, NamesShowWholeAndNothingIsRegeneratedWithoutAnArchive) {
    ModifyFixture f;
    AfsBuilder named;
    named.Add("a name with spaces that is long", Pattern(10)).Add("b", Pattern(10));
    WriteFile(f.dir.File("named.afs"), named.Build());
    f.Open(f.dir.File("named.afs"));
    bool enabled = false;
    f.ShowModal([&] {
        QTest::mouseClick(f.modify->chkShowModOnly, Qt::LeftButton);  // every row
        // A failure here leaves `enabled` false, so the check after the window has closed fails
        // too.
        ASSERT_EQ(f.Rows().size(), 2);
        QTreeWidget* list = f.modify->lvwModifyList;
        EXPECT_GT(list->columnWidth(0), list->fontMetrics().horizontalAdvance(QStringLiteral("a name with spaces that is long")));
        enabled = f.modify->cmdRegenAFS->isEnabled();
    });
    EXPECT_TRUE(enabled);

    // After a failed open there is nothing to regenerate: the button is disabled.
    WriteFile(f.dir.File("not.afs"), Pattern(100));
    f.Open(f.dir.File("not.afs"));
    // f.modify is read inside the callback because opening a file discards the old window; a
    // pointer taken earlier would no longer be valid.
    f.ShowModal([&] {
        enabled = f.modify->cmdRegenAFS->isEnabled();
        // A disabled button ignores the click, so no save dialog appears and the failed opening
        // remains the one message.
        QTest::mouseClick(f.modify->cmdRegenAFS, Qt::LeftButton);
    });
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(f.ui.saveInitialNames.isEmpty());
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QStringLiteral("Failed to open AFS file.")});

    // A good open brings it back.
    f.Open(f.path);
    f.ShowModal([&] { enabled = f.modify->cmdRegenAFS->isEnabled(); });
    EXPECT_TRUE(enabled);
}

TEST(ModifyWindow, RefillsOnlyWhenTheMainWindowSaysSo) {
    ModifyFixture f;
    frmAFSModify* m = f.Shown();
    m->hide();
    ChangeNewFileSpace(f.form->ArchiveList(), 0, 0, 4096);  // without telling the window
    m->show();
    // The list is out of date here on purpose: the change exists in the archive, but the flag was
    // not set.
    EXPECT_TRUE(f.Rows().isEmpty());
    m->hide();
    f.form->bUpdateList = true;
    m->show();
    EXPECT_EQ(f.Rows(), QStringList{QStringLiteral("a.bin 2048 4096 blue")});
}

TEST(ModifyWindow, HidesInsteadOfClosingUntilAnotherFileIsOpened) {
    ModifyFixture f;
    frmAFSModify* m = f.Shown();
    // Unticking the box marks this window. Finding it still unticked later shows that the same
    // window came back.
    m->chkShowModOnly->setChecked(false);
    m->close();
    EXPECT_FALSE(m->isVisible());
    f.ShowModal([&] { EXPECT_TRUE(f.modify->isVisible()); });
    EXPECT_EQ(f.modifyCreated, 1);
    EXPECT_FALSE(f.modify->chkShowModOnly->isChecked());

    // Opening a file closes it for good; the next showing creates it afresh.
    QPointer<frmAFSModify> old = f.modify;
    f.Open(f.path);
    // deleteLater() takes effect when its event is delivered, and no event loop is running here to
    // do that, so the pending deletions are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    f.ShowModal([] {});
    EXPECT_EQ(f.modifyCreated, 2);
    // Ticked again by default, as the mark went with the old window.
    EXPECT_TRUE(f.modify->chkShowModOnly->isChecked());
}

TEST(ModifyWindow, TheMenuItemCommitsAnOpenEditorFirst) {
    ModifyFixture f;
    // Two clicks on the same row bring up the space editor, which the ASSERT confirms before a key
    // is sent to it.
    f.ClickCell(0);
    f.ClickCell(0);
    ASSERT_TRUE(f.form->oSpaceEditor->bEditing);
    // One step up takes the space from 2048 to 4096. Nothing confirms it, so the new value reaches
    // the list only if the menu item commits the editor before the window fills.
    QTest::keyClick(f.form->txtEditBox, Qt::Key_Up);
    QStringList rows;
    f.ShowModal([&] { rows = f.Rows(); });
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(rows, QStringList{QStringLiteral("a.bin 2048 4096 blue")});
}

TEST(ModifyWindow, RegenerationMessagesInOrder) {
    const QString good = QStringLiteral("AFS regenerated succesfully!"), failed = QStringLiteral("Failed to regenerate AFS!"),
                  reopen = QStringLiteral("Please reopen AFS file!"), over = QStringLiteral("Can't save over the original file!");
    // One way to answer the save dialog and what must follow. Both functions take the fixture
    // because the paths, and changes made just before the click, belong to a fixture created
    // afresh for each case.
    struct Case {
        const char* what;
        std::function<QString(ModifyFixture&)> answer;  // empty: cancelled
        std::function<QStringList(ModifyFixture&)> messages;
        bool written;
    };
    const std::vector<Case> cases = {
        {"cancelled", [](ModifyFixture&) { return QString(); }, [](ModifyFixture&) { return QStringList{}; }, false},
        {"other case",
         [](ModifyFixture& f) { return QString::fromStdString(f.dir.File("X.AFS")); },
         [&](ModifyFixture&) { return QStringList{over}; }, false},
        {"link",
         [](ModifyFixture& f) {
             // The link has a different name but leads to the opened archive, so comparing names
             // alone would not notice that it is the original.
             fs::create_symlink(f.path, f.dir.File("out.afs"));
             return QString::fromStdString(f.dir.File("out.afs"));
         },
         [&](ModifyFixture&) { return QStringList{over}; }, false},
        {"good",
         [](ModifyFixture& f) { return QString::fromStdString(f.dir.File("out.afs")); },
         [&](ModifyFixture&) { return QStringList{good, reopen}; }, true},
        {"no folder",
         [](ModifyFixture& f) { return QString::fromStdString(f.dir.File("none/out.afs")); },
         [&](ModifyFixture&) { return QStringList{failed, reopen}; }, false},
        {"outgrown",
         [](ModifyFixture& f) {
             // RaiseLeaf has made L1.AFS need 14336 bytes; cutting its entry back to 2048 leaves
             // it too small, and the regeneration has to refuse before it writes.
             ChangeNewFileSpace(f.form->ArchiveList(), 0, 1, 2048);
             return QString::fromStdString(f.dir.File("out.afs"));
         },
         [&](ModifyFixture&) {
             return QStringList{QStringLiteral("The nested archive L1.AFS (1) needs 14336 bytes, but its entry reserves only 2048."),
                                failed, reopen};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModifyFixture f;
        f.RaiseLeaf();
        const Bytes original = ReadFile(f.path);
        frmAFSModify* m = f.Shown();
        // The answer function runs here, so the link or the shrunken entry is in place before the
        // button is clicked.
        f.ui.saveAnswers.push_back(c.answer(f));
        QTest::mouseClick(m->cmdRegenAFS, Qt::LeftButton);
        EXPECT_EQ(f.ui.saveInitialNames, QStringList{QString::fromStdString(f.path) + QStringLiteral(".new")});
        EXPECT_EQ(f.ui.saveFilters, QStringList{QStringLiteral("AFS File (*.afs)|*.afs|")});
        EXPECT_EQ(f.ui.MessageTexts(), c.messages(f));
        for (const auto& message : f.ui.messages)  // success and the request inform, the rest are errors
            EXPECT_EQ(message.icon, message.text == good || message.text == reopen ? MsgIcon::Information : MsgIcon::Critical)
                << message.text.toStdString();
        EXPECT_EQ(ReadFile(f.path), original);
        // is_regular_file follows links, so the case with the link would count as written without
        // the second test.
        EXPECT_EQ(fs::is_regular_file(f.dir.File("out.afs")) && !fs::is_symlink(f.dir.File("out.afs")), c.written);
        if (c.written) {
            const Bytes out = ReadFile(f.dir.File("out.afs"));
            EXPECT_EQ(static_cast<std::int64_t>(out.size()), f.form->ArchiveList().m_lModifiedSize);
            // In an AFS header the entries start at byte 8 and take 8 bytes each, so the offset of
            // entry 1 is at byte 16. Offsets count from the start of their own archive, hence the
            // sum: l1 is 2048 + 2048 = 4096, and l2 is 4096 + 4096 = 8192.
            const std::int64_t l1 = Le32(out, 16), l2 = l1 + Le32(out, l1 + 16);
            EXPECT_EQ(ParseWritten(out, l2).starts, std::vector<std::uint32_t>{2048});
            // L2 has a single entry, at bytes 8 to 15, so byte 16 holds the offset of its name
            // block: 2048 for the header and 4096 for the leaf.
            EXPECT_EQ(Le32(out, l2 + 16), 2048u + 4096u);  // name block after the grown leaf
            // The window keeps showing the opened file with its new spaces.
            EXPECT_EQ(f.form->ArchiveList().Archive(0).GetNewFileSpace(1), 14336);
        }
        // However the case ended, no partly written output may stay behind in the folder.
        for (const auto& e : fs::directory_iterator(f.dir.Path()))
            EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
    }
}

TEST(ModifyWindow, TheProgressDialogCancelsAndNothingIsWritten) {
    ModifyFixture f;
    frmAFSModify* m = f.Shown();
    // The target already exists, so the test also shows that cancelling leaves an older file of
    // that name as it was.
    WriteFile(f.dir.File("out.afs"), Pattern(3));
    f.ui.saveAnswers.push_back(QString::fromStdString(f.dir.File("out.afs")));
    bool sawProgress = false;
    // Runs on the first pass of the event loop, which the regeneration's progress makes.
    QTimer::singleShot(0, m, [&] {
        if (auto* progress = m->findChild<QProgressDialog*>(QStringLiteral("prgRegenerate"))) {
            sawProgress = true;
            progress->cancel();
        }
    });
    QTest::mouseClick(m->cmdRegenAFS, Qt::LeftButton);
    // Guards the checks below: had the dialog not been found, nothing would have been cancelled.
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(f.ui.MessageTexts(), QStringList{QStringLiteral("Regeneration cancelled; nothing was written.")});
    EXPECT_EQ(ReadFile(f.dir.File("out.afs")), Pattern(3));
    // The two entries are x.afs and out.afs, so no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.Path()), fs::directory_iterator()), 2);
}

}  // namespace
