// The main window: opening archives through the scripted dialog, the folder tree, the file
// list, the media viewer hook, the splitter and the failure path.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "testkit/afs_builder.h"
#include "testkit/killed_writes.h"
#include "tests/support/list_rows.h"
#include "tests/support/scripted_ui.h"
#include "workbench/archive_list.h"
#include "workbench/gui/frm_afsvantrel.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// A viewer that records what it was asked to open.
class FakeViewer final : public QWidget, public MediaViewerHook {
public:
    // Qt::Window makes this a top-level window although it has an owner, so hiding or showing it
    // is independent of the main window's own layout. The owner still deletes it, which is why the
    // tests hold a plain pointer.
    explicit FakeViewer(QWidget* owner) : QWidget(owner, Qt::Window), window(*this) {}
    // Records the request and returns without showing anything, so when a test finds the viewer
    // visible, it was the main window that showed it.
    bool OpenMedia(const QString& title, const QString& path, qint64 offset, qint64 end) override {
        opened.push_back({title, path, offset, end});
        return answer;
    }
    void DeleteTemporaryFile() override { ++sweeps; }
    QWidget* Window() override { return this; }
    void SetUnloadByMainForm() override { unloadByMainForm = true; }

    // One call of OpenMedia. The offset counts from the start of the file at path, and end is the
    // position where the media's container stops; for a loose archive it is the largest qint64.
    struct Opened {
        QString title, path;
        qint64 offset, end;
    };
    // The widget under another name, so that a test can write viewer->window.isVisible().
    QWidget& window;
    std::vector<Opened> opened;
    bool answer = true;
    int sweeps = 0;
    bool unloadByMainForm = false;
};

// The main window with scripted dialogs and the fake viewer. The members are destroyed in reverse
// order, so the form goes before the ui that was set up ahead of it. The viewer pointer stays null
// until the form first calls the factory.
struct Window {
    ScriptedUi ui;
    FakeViewer* viewer = nullptr;
    std::unique_ptr<frmAFSVantrel> form;
    Window() {
        WindowFactories f;
        // The factory captures this and runs later, whenever the form first needs a viewer, so a
        // Window has to stay where it was constructed.
        f.viewer = [this](QWidget* owner) { return viewer = new FakeViewer(owner); };
        form = std::make_unique<frmAFSVantrel>(f);
        form->show();
    }
    // The answer is queued before the action is triggered, because the dialog takes it while
    // trigger() is still running. Triggering with nothing queued counts as cancelling.
    void Open(const std::string& path) {
        ui.openAnswers.push_back(QString::fromStdString(path));
        form->MnuFileOpen->trigger();
    }
    // Reads the texts the list displays, top to bottom, rather than the archive's data, so a list
    // that was not refilled shows up as a mismatch.
    QStringList Column(int column) const {
        QStringList out;
        for (int r = 0; r < RowCount(form->lvwFile); ++r) out << RowOf(form->lvwFile, r)->text(column);
        return out;
    }
};

// Texts of the tree's nodes in pre-order, each indented by its depth.
QStringList TreeOutline(QTreeWidget* tree) {
    QStringList out;
    // A std::function because the lambda has to call itself. Each level adds two spaces: a node at
    // depth 3, such as LEVEL3.AFS, gets six.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* n, int depth) {
        out << QString(depth * 2, QLatin1Char(' ')) + n->text(0);
        for (int c = 0; c < n->childCount(); ++c) walk(n->child(c), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return out;
}

// Builds a root archive with three archives nested one inside the other and plain files around
// them. The builders are filled from the innermost outwards, so that each one is complete when it
// is added to its parent. last.bin holds 10 bytes but reserves 8192, which gives the tests a file
// whose space is far larger than its size needs.
Bytes ThreeLevels() {
    AfsBuilder level3;
    level3.Add("leaf.bin", Pattern(10));
    AfsBuilder level2;
    level2.Add("x.bin", Pattern(10)).AddArchive("LEVEL3.AFS", level3);
    AfsBuilder level1;
    level1.AddArchive("level2.afs", level2).Add("y.bin", Pattern(3));
    AfsBuilder root;
    root.Add("first.bin", Pattern(1000)).AddArchive("LEVEL1.AFS", level1).Add("last.bin", Pattern(10), 8192);
    return root.Build();
}

}  // namespace

TEST(MainWindow, CaptionMenusAndColumns) {
    Window w;
    EXPECT_EQ(w.form->windowTitle(), QStringLiteral("AFSVantrel v1.3.0 by Vantrel Works"));
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {"MnuFileOpen", "&Open AFS...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"MnuFileTool", "&SPF Tool...", QKeySequence(Qt::Key_F5)},
        {"MnuFileCES", "&CES Tool...", QKeySequence(Qt::Key_F6)},
        {"MnuFileZLib", "&ZLib Tool...", QKeySequence(Qt::Key_F8)},
        {"MnuFileEditor", "&WE7 / PES3 Editor...", QKeySequence(Qt::Key_F9)},
        {"MnuFileExit", "E&xit", QKeySequence()},
        {"MnuFileViewer", "Media Viewer", QKeySequence(Qt::Key_F1)},
        {"MnuCmdMod", "&Modified Reserved Space...", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"MnuCmdImpFile", "&Import File...", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"MnuImpFolder", "Import &Folder...", QKeySequence(Qt::CTRL | Qt::Key_F6)},
        {"MnuCmdExpFile", "&Export File...", QKeySequence(Qt::CTRL | Qt::Key_F7)},
        {"MnuCmdExpFolder", "Ex&port Folder...", QKeySequence(Qt::CTRL | Qt::Key_F8)},
    };
    // The actions are looked up by object name, so a renamed action fails here as well as a
    // changed caption. text() keeps the ampersand of the mnemonic, and an empty key sequence means
    // that the action has no shortcut.
    for (const auto& item : items) {
        auto* action = w.form->findChild<QAction*>(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), QString::fromLatin1(item.caption)) << item.name;
        EXPECT_EQ(action->shortcut(), item.key) << item.name;
    }
    // Being checked from the start is what lets the first click on a sub-file bring up the viewer.
    EXPECT_TRUE(w.form->MnuFileViewer->isChecked());
    for (const char* bar : {"MnuFileBar1", "MnuFileBar2", "MnuCmdBar1", "MnuCmdBar2"}) {
        auto* action = w.form->findChild<QAction*>(QString::fromLatin1(bar));
        ASSERT_NE(action, nullptr) << bar;
        EXPECT_TRUE(action->isSeparator()) << bar;
    }
    QStringList menus;
    for (QAction* a : w.form->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Command"}));
    QStringList headers;
    for (int c = 0; c < w.form->lvwFile->model()->columnCount(); ++c) headers << w.form->lvwFile->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Size", "Space", "Type", "Modified Date"}));
    EXPECT_EQ(w.form->lvwFile->selectionMode(), QAbstractItemView::ExtendedSelection);
    // No archive is open: nothing to show.
    EXPECT_EQ(w.form->tvwFolder->topLevelItemCount(), 0);
    EXPECT_EQ(RowCount(w.form->lvwFile), 0);
}

TEST(MainWindow, OpeningShowsEveryNestedLevelAtOnce) {
    TempDir dir;
    WriteFile(dir.File("three.afs"), ThreeLevels());
    Window w;
    // Cleared first, so that the true found below must have been set by the opening.
    w.form->bUpdateList = false;
    w.Open(dir.File("three.afs"));
    EXPECT_EQ(w.ui.openFilters, QStringList{"AFS File (*.afs)|*.afs|Disc Image (*.iso)|*.iso|"});
    EXPECT_TRUE(w.ui.messages.empty());
    EXPECT_TRUE(w.form->bUpdateList);
    EXPECT_EQ(TreeOutline(w.form->tvwFolder),
              (QStringList{"AFS File", "  LEVEL1.AFS", "    level2.afs", "      LEVEL3.AFS"}));
    // The archive list holds them in depth-first order.
    ASSERT_EQ(w.form->ArchiveList().m_nLastArchive, 3);
    // The archives are numbered root 0, LEVEL1 1, level2 2 and LEVEL3 3, so the last index is 3
    // for four archives and the parent of 3 is 2.
    EXPECT_EQ(w.form->ArchiveList().Node(3).lParentArchive, 2);
    EXPECT_EQ(w.form->ArchiveList().m_sAfsPath, dir.File("three.afs"));
    // The root's sub-files are listed with size, space, type and date.
    EXPECT_EQ(w.Column(0), (QStringList{"first.bin", "LEVEL1.AFS", "last.bin"}));
    // 18432 is the whole of LEVEL1.AFS. LEVEL3 takes 2048 for its header, 2048 for leaf.bin and
    // 2048 for its names, 6144 in all; level2 adds 3 * 2048 to that for 12288, and LEVEL1 another
    // 3 * 2048.
    EXPECT_EQ(w.Column(1), (QStringList{"1000", "18432", "10"}));
    // Space comes in blocks of 2048: first.bin with its 1000 bytes takes one block, while last.bin
    // keeps the 8192 it was built with.
    EXPECT_EQ(w.Column(2), (QStringList{"2048", "18432", "8192"}));
    EXPECT_EQ(w.Column(3), (QStringList{"File", "Folder", "File"}));
    EXPECT_FALSE(w.Column(4)[0].isEmpty());
    EXPECT_EQ(w.viewer, nullptr);  // not created just to sweep

    // Selecting the deepest folder lists its sub-files.
    QTreeWidgetItem* deepest = w.form->tvwFolder->topLevelItem(0)->child(0)->child(0)->child(0);
    w.form->tvwFolder->setCurrentItem(deepest);
    EXPECT_EQ(w.Column(0), QStringList{"leaf.bin"});
    EXPECT_EQ(w.form->SelectedArchive(), 3);
}

TEST(MainWindow, AfterOpeningTheArrowKeysMoveThroughTheFolders) {
    TempDir dir;
    WriteFile(dir.File("three.afs"), ThreeLevels());
    Window w;
    w.form->activateWindow();
    // Qt reports a focus widget only while one of its windows is active, so the checks below would
    // mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    // The focus starts in the list, so it can be in the tree afterwards only if opening moved it
    // there.
    w.form->lvwFile->setFocus();
    w.Open(dir.File("three.afs"));
    ASSERT_EQ(QApplication::focusWidget(), w.form->tvwFolder);
    // The key goes to whatever has the focus, as a real key press would. Down reaches LEVEL1.AFS
    // in one step, which needs the root to be current and expanded after opening.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(w.form->tvwFolder->currentItem(), w.form->tvwFolder->topLevelItem(0)->child(0));
    EXPECT_EQ(w.Column(0), (QStringList{"level2.afs", "y.bin"}));
}

TEST(MainWindow, SpaceIsBlueWhenANewReservedSpaceIsPending) {
    TempDir dir;
    WriteFile(dir.File("three.afs"), ThreeLevels());
    Window w;
    w.Open(dir.File("three.afs"));
    // Row 2 is last.bin, which reserves 8192. The value is set behind the window's back, so the
    // list has to be refilled before it can show 10240.
    w.form->ArchiveList().Archive(0).SetNewFileSpace(2, 10240);
    w.form->FillListFromSelectedFolder();
    const ListRow changed = RowOf(w.form->lvwFile, 2);
    const ListRow same = RowOf(w.form->lvwFile, 0);
    EXPECT_EQ(changed->text(2), "10240");
    EXPECT_EQ(changed->foreground(2).color(), QColor(Qt::blue));
    EXPECT_NE(same->foreground(2).color(), QColor(Qt::blue));
}

TEST(MainWindow, FailedOpenLeavesNothingThatPointsAtOldArchives) {
    TempDir dir;
    WriteFile(dir.File("three.afs"), ThreeLevels());
    WriteFile(dir.File("bad.afs"), Pattern(5000));
    Window w;
    // A good archive comes first, so that the failing one has a tree, a list and nested archives
    // to clear away.
    w.Open(dir.File("three.afs"));
    ASSERT_GT(w.form->tvwFolder->topLevelItemCount(), 0);
    w.Open(dir.File("bad.afs"));
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_EQ(w.ui.messages[0].text, "Failed to open AFS file.");
    EXPECT_EQ(w.ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(w.ui.messages[0].title, "AFSVantrel");
    EXPECT_EQ(w.form->tvwFolder->topLevelItemCount(), 0);
    EXPECT_EQ(RowCount(w.form->lvwFile), 0);
    // Zero would also fit a lone root archive without nests; the -1 below is what tells that no
    // archive is selected.
    EXPECT_EQ(w.form->ArchiveList().m_nLastArchive, 0);
    EXPECT_EQ(w.form->SelectedArchive(), -1);

    // Cancelling the dialog changes nothing, not even bUpdateList.
    w.form->bUpdateList = false;
    // No answer is queued this time, so the scripted dialog behaves as if it had been cancelled.
    w.form->MnuFileOpen->trigger();
    EXPECT_FALSE(w.form->bUpdateList);
    EXPECT_EQ(w.ui.messages.size(), 1u);
}

TEST(MainWindow, OpeningUndoesAnUnfinishedImportAndSaysSoOnce) {
    TempDir dir;
    const std::string path = dir.File("three.afs");
    const Bytes original = ThreeLevels();
    WriteFile(path, original);
    WriteFile(dir.File("in"), Pattern(500, 7));
    // The first callback is the import that gets cut off, the second puts the original bytes back.
    // This is an ASSERT because without an interrupted import the opening below would have nothing
    // to undo.
    ASSERT_TRUE(KillBeforeTheFlush(
        [&] {
            clsAfsFile afs;
            return afs.LoadAFSInfo(path, 0) && afs.ImportSingleFile(0, dir.File("in"));
        },
        [&] { WriteFile(path, original); }));
    Window w;
    w.Open(path);
    ASSERT_EQ(w.ui.messages.size(), 1u);
    // The message gives the archive by its full path and the journal by its file name, which is
    // the archive's name with .afsvantrel-journal added.
    EXPECT_EQ(w.ui.messages[0].text.toStdString(),
              "An unfinished change to " + path + " was found (three.afs.afsvantrel-journal) and undone: the file is as before that change.");
    EXPECT_EQ(w.ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_GT(w.form->tvwFolder->topLevelItemCount(), 0);
    // Messages accumulate over both openings, so a count that is still 1 means the second opening
    // found nothing left to undo.
    w.Open(path);
    EXPECT_EQ(w.ui.messages.size(), 1u);
}

TEST(MainWindow, ClickingASubFileOpensTheViewer) {
    TempDir dir;
    WriteFile(dir.File("three.afs"), ThreeLevels());
    Window w;
    w.Open(dir.File("three.afs"));
    QTreeView* list = w.form->lvwFile;
    // The event goes to the viewport because an item view takes its mouse input there, and the
    // row's rectangle is in viewport coordinates.
    auto click = [&](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QRect r = RowOf(list, row).rect();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
    };
    click(2);
    ASSERT_NE(w.viewer, nullptr);
    ASSERT_EQ(w.viewer->opened.size(), 1u);
    // The title is the folder's text in the tree and the sub-file's name, joined by a single
    // backslash.
    EXPECT_EQ(w.viewer->opened[0].title, "AFS File\\last.bin");
    EXPECT_EQ(w.viewer->opened[0].path, QString::fromStdString(dir.File("three.afs")));
    EXPECT_EQ(w.viewer->opened[0].offset, w.form->ArchiveList().Archive(0).GetFileStartOffset(2));
    EXPECT_EQ(w.viewer->opened[0].end, std::numeric_limits<qint64>::max());  // a loose file ends where it ends
    EXPECT_TRUE(w.viewer->window.isVisible());

    // With two rows selected nothing opens.
    click(0, Qt::ControlModifier);
    // The Ctrl click adds row 0 to row 2, which was already selected.
    EXPECT_EQ(SelectedRowCount(list), 2);
    EXPECT_EQ(w.viewer->opened.size(), 1u);

    // Unchecking "Media Viewer" hides the viewer; clicks then open nothing.
    w.form->MnuFileViewer->trigger();
    EXPECT_FALSE(w.form->MnuFileViewer->isChecked());
    EXPECT_FALSE(w.viewer->window.isVisible());
    // A plain click leaves row 1 as the single selected row, so the count can stay at 1 only
    // because the viewer is off, not because several rows are selected.
    click(1);
    EXPECT_EQ(w.viewer->opened.size(), 1u);
    // Checking it again shows the viewer.
    w.form->MnuFileViewer->trigger();
    EXPECT_TRUE(w.viewer->window.isVisible());
    // The viewer hiding itself clears the check mark.
    w.viewer->onHiddenByUser();
    EXPECT_FALSE(w.form->MnuFileViewer->isChecked());

    // Opening another file sweeps the viewer's temporary files; closing unloads it for good.
    w.Open(dir.File("three.afs"));
    // One sweep for two openings: at the first there was no viewer yet.
    EXPECT_EQ(w.viewer->sweeps, 1);
    w.form->close();
    EXPECT_TRUE(w.viewer->unloadByMainForm);
}

TEST(MainWindow, TheArrowKeysInTheListShowEachRowInTheViewerAsAClickDoes) {
    TempDir dir;
    WriteFile(dir.File("three.afs"), ThreeLevels());
    Window w;
    w.Open(dir.File("three.afs"));
    QTreeView* list = w.form->lvwFile;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowOf(list, 2).rect().center());
    ASSERT_NE(w.viewer, nullptr);
    ASSERT_EQ(w.viewer->opened.size(), 1u);  // a click opens once
    list->setFocus();
    // Up moves from row 2 to row 1, and Home then to row 0; each move is one more opening.
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(w.viewer->opened.size(), 2u);
    EXPECT_EQ(w.viewer->opened[1].offset, w.form->ArchiveList().Archive(0).GetFileStartOffset(1));
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(w.viewer->opened.size(), 3u);
    EXPECT_EQ(w.viewer->opened[2].offset, w.form->ArchiveList().Archive(0).GetFileStartOffset(0));
    // Extending the selection shows nothing; a key that moves nowhere shows nothing again.
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRowCount(list), 2);
    // The Shift step left row 1 current, so the first Home moves back to row 0 and opens it, and
    // the second has nowhere to go. That makes four openings: the click, Up, Home and Home.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(w.viewer->opened.size(), 4u);
}

TEST(MainWindow, SplitterDragStaysInsideTheWindow) {
    Window w;
    w.form->resize(800, 500);
    QWidget* splitter = w.form->picSplitter;
    const int treeRightBefore = w.form->fmeFolderBody->geometry().right();
    // Layout keeps the splitter where it is on every resize.
    const int leftBefore = splitter->x();
    // Several resizes in a row let a small error add up: a layout that shifted the splitter by one
    // pixel each time would be off by several at the end.
    for (int i = 0; i < 5; ++i) w.form->resize(800 + i, 500);
    EXPECT_EQ(splitter->x(), leftBefore);

    auto drag = [&](int dx) {
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 10));
        // The move is built by hand so that it carries the left button as held down, which is what
        // makes it a drag. Positions are relative to the splitter, so dx is counted from the press
        // at x = 1.
        QMouseEvent move(QEvent::MouseMove, QPointF(1 + dx, 10), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(splitter, &move);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(1 + dx, 10));
    };
    // While it moves over the list it is drawn above it.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 10));
    QMouseEvent over(QEvent::MouseMove, QPointF(60, 10), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(splitter, &over);
    // childAt returns the topmost child at a point, so it yields the splitter only when that is
    // stacked above the list.
    EXPECT_EQ(splitter->parentWidget()->childAt(splitter->geometry().center()), splitter);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(60, 10));
    // Takes back the move from x = 1 to x = 60, so that the next drag starts from leftBefore
    // again.
    drag(-59);

    drag(100);
    // One pixel of tolerance leaves room for rounding between twips and pixels.
    EXPECT_NEAR(splitter->x(), leftBefore + 100, 1);
    EXPECT_GT(w.form->fmeFolderBody->geometry().right(), treeRightBefore);
    EXPECT_EQ(w.form->lvwFile->x(), splitter->x() + 3);
    // Clamped to 1000 twips from either edge.
    drag(-5000);
    EXPECT_NEAR(splitter->x(), 1000 / kTwipsPerPixel, 1);
    // 5000 pixels is several times the window's width of 804, so the drag runs into the limit from
    // any starting point.
    drag(5000);
    EXPECT_NEAR(splitter->x(), w.form->centralWidget()->width() - 1000 / kTwipsPerPixel, 2);
}

TEST(MainWindow, LooksRightOffscreen) {
    TempDir dir;
    WriteFile(dir.File("three.afs"), ThreeLevels());
    Window w;
    w.Open(dir.File("three.afs"));
    // Lets pending layout and paint events finish before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shot = w.form->grab().toImage();
    // The picture is kept only when the variable names a folder; the checks below work on the
    // image in memory either way.
    if (const char* out = std::getenv("VANTREL_SCREENSHOTS")) shot.save(QString::fromLocal8Bit(out) + "/main_window.png");
    // The tree and the list are drawn where they lie, uncovered: the window's picture holds the
    // pictures of their contents at their places (their frames differ with the focus).
    for (QTreeView* control : std::initializer_list<QTreeView*>{w.form->tvwFolder, w.form->lvwFile}) {
        QWidget* contents = control->viewport();
        // QImage treats pictures of different formats as unequal even when they look the same, so
        // both are brought to the window's format.
        const QImage own = contents->grab().toImage().convertToFormat(shot.format());
        const QPoint at = contents->mapTo(w.form.get(), QPoint(0, 0));
        EXPECT_EQ(shot.copy(QRect(at, own.size())), own) << control->objectName().toStdString();
    }
    // The splitter is a plain strip in the button-face colour from its top to its bottom.
    const QWidget* splitter = w.form->picSplitter;
    const QPoint top = splitter->mapTo(w.form.get(), QPoint(splitter->width() / 2, 0));
    const QColor face = splitter->palette().color(QPalette::Button);
    // Samples every seventh pixel down the middle of the strip; y is printed on failure to show
    // where something covers it.
    for (int y = 0; y < splitter->height(); y += 7) EXPECT_EQ(shot.pixelColor(top + QPoint(0, y)), face) << y;
}
