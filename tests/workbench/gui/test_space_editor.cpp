// The in-place editor over a "Space" cell: opening by a second click, steps by keys and spin
// arrows, Escape and Enter, commits on every press on the tree or the list, the carrying of a
// change up every enclosing archive and the blue cells.
#include <gtest/gtest.h>

#include "tests/workbench/gui/test_commands_fixture.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// root: a.bin, odd.bin (3000 reserved), L1.AFS { x.bin, L2.AFS { leaf.bin } }.
struct EditorFixture : MainWindowFixture {
    TempDir dir;
    EditorFixture() {
        AfsBuilder l2;
        l2.Add("leaf.bin", Pattern(10)).Add("leaf2.bin", Pattern(10));
        AfsBuilder l1;
        l1.Add("x.bin", Pattern(10)).AddArchive("L2.AFS", l2);
        AfsBuilder root;
        root.Add("a.bin", Pattern(100)).Add("odd.bin", Pattern(100), 3000).AddArchive("L1.AFS", l1);
        WriteFile(dir.File("x.afs"), root.Build());
        Open(dir.File("x.afs"));
    }
    // Opens the editor over row r: a first click selects it, a second one opens.
    void OpenEditor(int r) {
        ClickCell(r, 0);
        ClickCell(r, 3);
        ASSERT_TRUE(form->oSpaceEditor->bEditing);
    }
    // Where `control` of the editor lies on the list's viewport.
    QRect OnViewport(QWidget* control) const {
        return QRect(control->mapTo(List()->viewport(), QPoint(0, 0)), control->size());
    }
    bool Blue(int r) const { return Row(r)->foreground(2).color() == QColor(Qt::blue); }
    const clsAfsFile& Archive(int k) const { return form->ArchiveList().Archive(k); }
};

TEST(SpaceEditor, ASecondClickOnTheSelectedRowOpensIt) {
    EditorFixture f;
    f.ClickCell(0);
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_FALSE(f.form->txtEditBox->isVisible());
    f.ClickCell(0, 4);
    EXPECT_TRUE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.form->oSpaceEditor->lEditItem, 1);
    EXPECT_TRUE(f.form->txtEditBox->isVisible() && f.form->vsEditBox->isVisible());
    EXPECT_TRUE(f.form->txtEditBox->isReadOnly());
    EXPECT_EQ(f.form->txtEditBox->text(), QStringLiteral(" 2048"));
    // Over the "Space" cell of that row, at least as wide as the cell and wide enough for any
    // value the steps reach; the arrows at its right edge, 255 twips square whatever the row
    // height.
    const QRect row = f.Row(0).rect();
    const QRect box = f.OnViewport(f.form->txtEditBox);
    EXPECT_EQ(box.topLeft(), QPoint(f.List()->header()->sectionViewportPosition(2), row.top()));
    EXPECT_EQ(box.height(), row.height());
    EXPECT_GE(box.width(), f.List()->columnWidth(2));
    EXPECT_GT(box.width(), f.form->txtEditBox->fontMetrics().horizontalAdvance(QStringLiteral(" 2147483647")));
    const QRect arrows = f.OnViewport(f.form->vsEditBox);
    EXPECT_EQ(arrows.topLeft(), QPoint(box.right() + 1, row.top()));
    EXPECT_EQ(arrows.size(), QSize(Px(255), Px(255)));

    // A click on another row commits and selects it, without opening the editor there.
    f.Key(Qt::Key_Up);
    f.ClickCell(1);
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.Row(0)->text(2), QStringLiteral("4096"));
    EXPECT_TRUE(f.Row(1)->isSelected());
    EXPECT_FALSE(f.Row(0)->isSelected());
}

TEST(SpaceEditor, KeysAndSpinArrowsStepByBlocksNeverBelowZero) {
    EditorFixture f;
    f.OpenEditor(1);  // odd.bin: 3000 reserved
    f.Key(Qt::Key_Down);
    EXPECT_EQ(f.form->oSpaceEditor->EditValue(), 952);
    f.Key(Qt::Key_Down);
    f.Key(Qt::Key_Down);
    EXPECT_EQ(f.form->txtEditBox->text(), QStringLiteral(" 0"));
    f.Key(Qt::Key_Up);
    EXPECT_EQ(f.form->oSpaceEditor->EditValue(), 2048);
    f.form->vsEditBox->setValue(1);  // upper arrow
    EXPECT_EQ(f.form->oSpaceEditor->EditValue(), 4096);
    EXPECT_EQ(f.form->vsEditBox->value(), 2);
    f.form->vsEditBox->setValue(3);  // lower arrow
    f.form->vsEditBox->setValue(3);
    EXPECT_EQ(f.form->oSpaceEditor->EditValue(), 0);
    EXPECT_EQ(f.form->vsEditBox->value(), 2);
    // The arrows never keep the focus.
    f.form->vsEditBox->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(f.form->txtEditBox->hasFocus());
}

TEST(SpaceEditor, EscapeRestoresAndEnterThenChangesNothing) {
    EditorFixture f;
    const std::int64_t size = f.form->ArchiveList().m_lModifiedSize;
    f.OpenEditor(0);
    for (int n = 0; n < 3; ++n) f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Escape);
    EXPECT_TRUE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.form->txtEditBox->text(), QStringLiteral(" 2048"));
    f.Key(Qt::Key_Return);
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_FALSE(f.form->txtEditBox->isVisible());
    EXPECT_EQ(f.Row(0)->text(2), QStringLiteral("2048"));
    EXPECT_FALSE(f.Blue(0));
    EXPECT_EQ(f.form->ArchiveList().m_lModifiedSize, size);
    EXPECT_EQ(f.Archive(0).GetNewFileSpace(0), 2048);
}

TEST(SpaceEditor, ACommitIsCarriedUpEveryEnclosingArchive) {
    EditorFixture f;
    const std::int64_t size = f.form->ArchiveList().m_lModifiedSize;
    const int l1 = f.form->ArchiveList().ChildArchiveOf(0, 2), l2 = f.form->ArchiveList().ChildArchiveOf(l1, 1);
    const std::int64_t l1Entry = f.Archive(0).GetNewFileSpace(2), l2Entry = f.Archive(l1).GetNewFileSpace(1);
    f.ClickNode(f.Node(QStringLiteral("L2.AFS")));
    f.form->bUpdateList = false;
    f.OpenEditor(0);
    f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Enter);
    EXPECT_EQ(f.Archive(l2).GetNewFileSpace(0), 4096);
    EXPECT_EQ(f.Archive(l1).GetNewFileSpace(1), l2Entry + 2048);
    EXPECT_EQ(f.Archive(0).GetNewFileSpace(2), l1Entry + 2048);
    EXPECT_EQ(f.form->ArchiveList().m_lModifiedSize, size + 2048);
    EXPECT_TRUE(f.form->bUpdateList);
    EXPECT_EQ(f.Row(0)->text(2), QStringLiteral("4096"));
    EXPECT_TRUE(f.Blue(0));

    // Back to the current reserved space: the normal colour again.
    f.OpenEditor(0);
    f.Key(Qt::Key_Down);
    f.Key(Qt::Key_Return);
    EXPECT_FALSE(f.Blue(0));
    EXPECT_EQ(f.form->ArchiveList().m_lModifiedSize, size);
    EXPECT_EQ(f.Archive(0).GetNewFileSpace(2), l1Entry);

    // A press on the tree commits too; the enclosing rows then show the new values in blue.
    f.OpenEditor(1);
    f.Key(Qt::Key_Up);
    f.ClickNode(f.Node(QStringLiteral("AFS File")));
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.Archive(l2).GetNewFileSpace(1), 4096);
    EXPECT_EQ(f.Row(2)->text(2), QString::number(l1Entry + 2048));
    EXPECT_TRUE(f.Blue(2));
    EXPECT_FALSE(f.Blue(0));
}

TEST(SpaceEditor, AFolderChosenByKeyboardCommitsToTheSubFileBeingEdited) {
    // The folder changes without a press on the tree: the value still goes to the sub-file
    // the editor was opened for, never to the same row of the archive shown next.
    EditorFixture f;
    const int l2 = f.form->ArchiveList().ChildArchiveOf(f.form->ArchiveList().ChildArchiveOf(0, 2), 1);
    const std::int64_t size = f.form->ArchiveList().m_lModifiedSize;
    f.ClickNode(f.Node(QStringLiteral("L2.AFS")));
    f.OpenEditor(0);
    f.Key(Qt::Key_Up);
    f.form->tvwFolder->setCurrentItem(f.Node(QStringLiteral("AFS File")));
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_FALSE(f.form->txtEditBox->isVisible());
    EXPECT_EQ(f.Archive(l2).GetNewFileSpace(0), 4096);
    EXPECT_EQ(f.Archive(0).GetNewFileSpace(0), f.Archive(0).GetFileSpace(0));
    EXPECT_EQ(f.form->ArchiveList().m_lModifiedSize, size + 2048);
    EXPECT_EQ(f.Row(0)->text(2), QString::number(f.Archive(0).GetFileSpace(0)));
}

TEST(SpaceEditor, OpeningAnotherFileClosesItWithoutCommitting) {
    EditorFixture f;
    f.OpenEditor(0);
    f.Key(Qt::Key_Up);
    f.Open(f.dir.File("x.afs"));
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_FALSE(f.form->txtEditBox->isVisible());
    EXPECT_EQ(f.Archive(0).GetNewFileSpace(0), 2048);
    EXPECT_EQ(f.form->ArchiveList().m_lModifiedSize, f.form->ArchiveList().m_lOriginalSize);
}

}  // namespace

namespace {

// The window active, so that the keyboard goes where a user's would.
struct FocusedEditorFixture : EditorFixture {
    FocusedEditorFixture() {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // A key pressed where the keyboard is.
    void Press(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
    // A click on the upper or the lower spin arrow.
    void ClickArrow(bool upper) {
        QScrollBar* arrows = form->vsEditBox;
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, upper ? 2 : arrows->height() - 3));
    }
};

}  // namespace

TEST(SpaceEditor, AfterAClickOnTheEditorItsKeysStillActOnIt) {
    FocusedEditorFixture f;
    f.OpenEditor(0);
    EXPECT_TRUE(f.form->txtEditBox->hasFocus());

    // Up arrow, then Escape: the starting value again, the editor still open.
    f.ClickArrow(true);
    EXPECT_EQ(f.form->oSpaceEditor->EditValue(), 4096);
    EXPECT_TRUE(f.form->txtEditBox->hasFocus());
    f.Press(Qt::Key_Escape);
    EXPECT_TRUE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.form->oSpaceEditor->EditValue(), 2048);

    // Up arrow, then the Down key: the value steps, the list's selection stays.
    f.ClickArrow(true);
    f.ClickArrow(true);
    f.Press(Qt::Key_Down);
    EXPECT_EQ(f.form->oSpaceEditor->EditValue(), 4096);
    EXPECT_TRUE(f.Row(0)->isSelected());
    EXPECT_FALSE(f.Row(1)->isSelected());

    // Lower arrow, then Enter: committed and closed; the keyboard is back on the list.
    f.ClickArrow(false);
    f.Press(Qt::Key_Return);
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.Row(0)->text(2), QStringLiteral("2048"));
    f.OpenEditor(0);
    f.ClickArrow(true);
    f.Press(Qt::Key_Enter);
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.Row(0)->text(2), QStringLiteral("4096"));
    EXPECT_TRUE(f.List()->hasFocus());

    // Even with the keyboard on the list, the editor's keys act on the editor while it is open.
    f.OpenEditor(1);
    f.List()->setFocus();
    f.Press(Qt::Key_Up);
    EXPECT_EQ(f.form->oSpaceEditor->EditValue(), 3000 + 2048);
    EXPECT_TRUE(f.Row(1)->isSelected());
    f.Press(Qt::Key_Return);
    EXPECT_FALSE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.Row(1)->text(2), QString::number(3000 + 2048));
}

TEST(SpaceEditor, F2OpensItOnTheCurrentRowAndEnterOpensTheViewer) {
    FocusedEditorFixture f;
    f.ClickCell(0);
    const std::size_t opened = f.viewer->opened.size();
    f.List()->setFocus();
    f.Press(Qt::Key_Down);
    EXPECT_TRUE(f.Row(1)->isSelected());
    // Moving there shows it in the viewer, and Enter opens it again, as a click does.
    ASSERT_EQ(f.viewer->opened.size(), opened + 1);
    f.Press(Qt::Key_Return);
    ASSERT_EQ(f.viewer->opened.size(), opened + 2);
    EXPECT_EQ(f.viewer->opened.back().first, QStringLiteral("AFS File\\odd.bin"));
    // F2 opens the editor there, as a second click does.
    f.Press(Qt::Key_F2);
    ASSERT_TRUE(f.form->oSpaceEditor->bEditing);
    EXPECT_EQ(f.form->oSpaceEditor->lEditItem, 2);
    EXPECT_TRUE(f.form->txtEditBox->hasFocus());
    f.Press(Qt::Key_Up);
    f.Press(Qt::Key_Return);
    EXPECT_EQ(f.Row(1)->text(2), QString::number(3000 + 2048));
    // Unchecked "Media Viewer": Enter opens nothing.
    f.form->MnuFileViewer->trigger();
    f.Press(Qt::Key_Return);
    f.Press(Qt::Key_Down);
    EXPECT_EQ(f.viewer->opened.size(), opened + 2);
}
