// The Make Patch and Apply Patch windows: the list of changes before the patch is written, the
// plan before it is applied (a conflict keeps Apply disabled), the regeneration's progress, and
// the main window's two menu items, which reopen the file a patch changed.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "patch/gui/frm_apply_patch.h"
#include "patch/gui/frm_make_patch.h"
#include "patch/gui/path_row.h"
#include "testkit/afs_builder.h"
#include "tests/patch/support/patch_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "workbench/gui/frm_afsvantrel.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Reads the top-level rows only, in the order shown, so a comparison with its result checks the
// order as well as the texts.
QStringList Column(const QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
}

// Three copies of one small nest, of which only NEW is then edited. `dir` is declared first
// because the initialisers after it use its path, and so it is also destroyed last.
struct Copies {
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    std::string oldPath = dir.File("old.afs"), newPath = dir.File("new.afs"), target = dir.File("t.afs"), patch = dir.File("p.zip");
    Copies() {
        for (const std::string& p : {oldPath, newPath, target}) WriteFile(p, SmallNest());
        // Sub-file 0 goes from 3000 to 5000 bytes and outgrows its space, while 1/0 goes from 100
        // to 90 and stays in place, so a patch between the copies has one change of each kind.
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(EditArchive(newPath, {{"0", Pattern(5000, 9)}, {"1/0", Pattern(90, 4)}}));
    }
};

}  // namespace

// Follows the Write button through its states: disabled until a comparison succeeds, enabled after
// it, and disabled again once a compared path changes.
TEST(PatchWindows, MakePatchListsTheChangesThenWritesThemWhenConfirmed) {
    Copies copies;
    ScriptedUi ui;
    frmMakePatch window(Q(copies.newPath), nullptr);
    EXPECT_EQ(window.rowNew->Path(), Q(copies.newPath));
    window.rowOld->SetPath(Q(copies.oldPath));
    window.rowPatch->SetPath(Q(copies.patch));
    // All three paths are filled in by now, so it is the comparison that is still lacking.
    EXPECT_FALSE(window.cmdWrite->isEnabled());
    ASSERT_TRUE(window.Compare()) << ui.MessageTexts().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(Column(window.lvwChanges, 0), (QStringList{QStringLiteral("0 (a.bin)"), QStringLiteral("1/0 (in.bin)")}));
    // This column holds the sizes in the new copy, 5000 and 90, not the old 3000 and 100.
    EXPECT_EQ(Column(window.lvwChanges, 2), (QStringList{QStringLiteral("5000"), QStringLiteral("90")}));
    EXPECT_TRUE(window.cmdWrite->isEnabled());

    // Declined, nothing is written; confirmed, the patch is there.
    ui.questionAnswers = {false};
    EXPECT_FALSE(window.WritePatch());
    EXPECT_TRUE(ReadFile(copies.patch).empty());
    ui.questionAnswers = {true};
    ASSERT_TRUE(window.WritePatch()) << ui.MessageTexts().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(ui.MessageTexts().last(), QStringLiteral("2 changes written to %1.").arg(Q(copies.patch)));

    // A patch over one of the copies is refused; a copy renamed needs a new comparison.
    window.rowPatch->SetPath(Q(copies.oldPath));
    // The scripted answer is yes, so the refusal cannot come from a declined question.
    ui.questionAnswers = {true};
    EXPECT_FALSE(window.WritePatch());
    EXPECT_EQ(ReadFile(copies.oldPath), SmallNest());
    // The list on screen belongs to the earlier pair of files, so Write must go off as soon as the
    // row changes, before another comparison is tried.
    window.rowOld->SetPath(Q(copies.dir.File("none.afs")));
    EXPECT_FALSE(window.cmdWrite->isEnabled());
    EXPECT_FALSE(window.Compare());
    EXPECT_EQ(ui.messages.back().icon, MsgIcon::Critical);
}

// Takes one target through three states: untouched, already patched, and changed by its owner. The
// plan is worked out anew by Check() each time.
TEST(PatchWindows, ApplyPatchShowsThePlanAndAppliesOnlyWhatCanBeApplied) {
    Copies copies;
    ScriptedUi ui;
    {
        // The patch comes from the real Make Patch window, so the two windows are also tested
        // against each other. The inner scope destroys that window before the other one opens.
        frmMakePatch make(Q(copies.newPath), nullptr);
        make.rowOld->SetPath(Q(copies.oldPath));
        make.rowPatch->SetPath(Q(copies.patch));
        ui.questionAnswers = {true};
        ASSERT_TRUE(make.Compare() && make.WritePatch());
    }
    frmApplyPatch window(Q(copies.target), nullptr);
    window.rowPatch->SetPath(Q(copies.patch));
    ASSERT_TRUE(window.Check());
    // The 5000 bytes do not fit the space of a.bin, hence "grow". The 90 bytes fit where 100 were,
    // hence "write".
    EXPECT_EQ(Column(window.lvwPlan, 0), (QStringList{QStringLiteral("grow"), QStringLiteral("write")}));
    EXPECT_EQ(window.lblSummary->text(), QStringLiteral("2 to write, 0 already there, 0 conflicting, 0 missing."));
    ASSERT_TRUE(window.cmdApply->isEnabled());
    ui.questionAnswers = {true};
    ASSERT_TRUE(window.Apply()) << ui.MessageTexts().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(ReadFile(copies.target), ReadFile(copies.newPath));
    // The growing step needs a regeneration, and its progress bar must end at 1000.
    EXPECT_EQ(window.prgRegen->value(), 1000);
    EXPECT_EQ(window.ChangedTarget(), Q(copies.target));
    // Checked again, both places already hold the patch's bytes. With nothing left to write, Apply
    // goes off even though there is no conflict.
    ASSERT_TRUE(window.Check());
    EXPECT_EQ(Column(window.lvwPlan, 0), (QStringList{QStringLiteral("skip"), QStringLiteral("skip")}));
    EXPECT_FALSE(window.cmdApply->isEnabled());

    // The target's own change of a sub-file: shown as a conflict with its reason, Apply stays
    // disabled until the user asks to overwrite it.
    WriteFile(copies.target, SmallNest());
    // These 80 bytes match neither the old 100 nor the patch's 90, which is what makes the place a
    // conflict. Sub-file 0 is back at its old content and can still grow.
    ASSERT_TRUE(EditArchive(copies.target, {{"1/0", Pattern(80, 5)}}));
    ASSERT_TRUE(window.Check());
    EXPECT_EQ(Column(window.lvwPlan, 0), (QStringList{QStringLiteral("grow"), QStringLiteral("conflict")}));
    EXPECT_TRUE(Column(window.lvwPlan, 2)[1].contains(QStringLiteral("neither what the patch was made from")));
    EXPECT_FALSE(window.cmdApply->isEnabled());
    // Ticking the box is followed by a new Check(), which plans the same place as a forced write.
    window.chkForce->setChecked(true);
    ASSERT_TRUE(window.Check());
    EXPECT_EQ(Column(window.lvwPlan, 0), (QStringList{QStringLiteral("grow"), QStringLiteral("write (forced)")}));
    EXPECT_TRUE(window.cmdApply->isEnabled());
}

TEST(PatchWindows, TheMainWindowsItemsOpenTheWindowsAndReopenAChangedFile) {
    Copies copies;
    ScriptedUi ui;
    QStringList made, applied;
    WindowFactories factories;
    factories.makePatch = [&](QWidget*, const QString& opened) { made << opened; };
    // The path returned names the file that was changed, and the main window reads that file
    // again.
    factories.applyPatch = [&](QWidget*, const QString& opened) {
        applied << opened;
        WriteFile(copies.target, ReadFile(copies.newPath));  // as the window would have
        return opened;
    };
    frmAFSVantrel main(factories);
    main.OpenArchiveFile(Q(copies.target));
    // The size before the patch. Without it, the 5000 at the end would not prove that the file was
    // read again.
    ASSERT_EQ(main.ArchiveList().Archive(0).GetActualFileSize(0), 3000u);
    EXPECT_EQ(main.MnuCmdMakePatch->text(), QStringLiteral("Make Patc&h..."));
    EXPECT_EQ(main.MnuCmdApplyPatch->text(), QStringLiteral("&Apply Patch..."));
    main.MnuCmdMakePatch->trigger();
    main.MnuCmdApplyPatch->trigger();
    EXPECT_EQ(made, QStringList{Q(copies.target)});
    EXPECT_EQ(applied, QStringList{Q(copies.target)});
    // The list still held 3000 when the factory rewrote the file on disk, so 5000 can only come
    // from reopening it.
    EXPECT_EQ(main.ArchiveList().Archive(0).GetActualFileSize(0), 5000u);

    // Without factories the items have nothing to open, so they must be disabled.
    frmAFSVantrel without;
    EXPECT_FALSE(without.MnuCmdMakePatch->isEnabled());
    EXPECT_FALSE(without.MnuCmdApplyPatch->isEnabled());
}
