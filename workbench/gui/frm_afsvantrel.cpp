#include "workbench/gui/frm_afsvantrel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyle>
#include <QTime>
#include <QTreeWidget>
#include <QTreeView>
#include <vector>
#include <algorithm>

#include "archive/disc_image.h"
#include "workbench/gui/sub_file_model.h"
#include "platform/journal.h"
#include "platform/paths.h"
#include "platform/safe_names.h"
#include "texts/system_texts.h"
#include "uikit/list_helpers.h"
#include "uikit/ui_services.h"
#include "uikit/window_place.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/disc_image_archives.h"
#include "workbench/gui/space_editor.h"

namespace vantrel {

namespace {

QString LongTimeFormatWithoutZone() {
    QString f = QLocale::system().timeFormat(QLocale::LongFormat);
    // In a Qt time format "t" stands for the time zone, which a QTime does not have: "HH:mm:ss t"
    // becomes "HH:mm:ss" once trimmed.
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

}  // namespace

clsAfsFile* ArchiveAt(const clsArchiveList& list, int k) {
    return list.Contains(k) ? &list.Archive(k) : nullptr;
}

QString FormatFileDate(const clsAfsFile& archive, int nIndex) {
    const auto parts = archive.GetFileDate(nIndex);
    // A sub-file without a usable date gets an empty cell.
    if (!parts) return {};
    const QLocale locale = QLocale::system();
    const QDate date(parts->year, parts->month, parts->day);
    const QTime time(parts->hour, parts->minute, parts->second);
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(time, LongTimeFormatWithoutZone());
}

frmAFSVantrel::frmAFSVantrel(WindowFactories factories, QWidget* parent)
    : QMainWindow(parent), oFactories(std::move(factories)), oImageArchives(std::make_unique<clsDiscImageArchives>()) {
    setObjectName(QStringLiteral("frmAFSVantrel"));
    SetCaption();
    auto* client = new QWidget(this);
    setCentralWidget(client);
    BuildFolderPane(client);
    BuildSplitter(client);
    BuildFileList(client);
    BuildMenus();
    ConnectMenus();
    ConnectLists();
    resize(Px(9780), Px(7260) - menuBar()->sizeHint().height());
    FitToScreen(this);
    LayoutControls();
}

clsArchiveList& frmAFSVantrel::ArchiveList() {
    return oImageArchives->Count() > 0 ? oImageArchives->Current() : oArchiveFile;
}

const clsArchiveList& frmAFSVantrel::ArchiveList() const {
    return oImageArchives->Count() > 0 ? oImageArchives->Current() : oArchiveFile;
}

void frmAFSVantrel::SetCaption() {
    setWindowTitle(VersionCaption());
}

void frmAFSVantrel::BuildFolderPane(QWidget* client) {
    fmeFolderTitleBar = new QFrame(client);
    fmeFolderTitleBar->setObjectName(QStringLiteral("fmeFolderTitleBar"));
    fmeFolderTitleBar->setFrameShape(QFrame::StyledPanel);
    fmeFolderTitleBar->setFrameShadow(QFrame::Raised);

    fmeFolderBody = new QFrame(client);
    fmeFolderBody->setObjectName(QStringLiteral("fmeFolderBody"));

    // The tree is a child of the body frame, so LayoutControls places it in the frame's
    // coordinates.
    tvwFolder = new QTreeWidget(fmeFolderBody);
    tvwFolder->setObjectName(QStringLiteral("tvwFolder"));
    tvwFolder->setHeaderHidden(true);
    tvwFolder->setRootIsDecorated(true);
    tvwFolder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwFolder->setSelectionMode(QAbstractItemView::SingleSelection);
}

void frmAFSVantrel::BuildSplitter(QWidget* client) {
    picSplitter = new QWidget(client);
    picSplitter->setObjectName(QStringLiteral("picSplitter"));
    // The bar is a plain widget that shows its colour only when it fills its own background;
    // OnSplitterMouse switches the colour role to mark a drag.
    picSplitter->setAutoFillBackground(true);
    picSplitter->setBackgroundRole(QPalette::Button);
    picSplitter->setCursor(Qt::SizeHorCursor);
    picSplitter->installEventFilter(this);
}

void frmAFSVantrel::BuildFileList(QWidget* client) {
    lvwFile = new QTreeView(client);
    lvwFile->setObjectName(QStringLiteral("lvwFile"));
    lvwFile->setRootIsDecorated(false);
    lvwFile->setUniformRowHeights(true);
    lvwFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwFile->setAllColumnsShowFocus(true);
    lvwFile->setItemsExpandable(false);
    oFileRows = new SubFileListModel(lvwFile);
    lvwFile->setModel(oFileRows);
    lvwFile->header()->setStretchLastSection(false);

    oSpaceEditor = new SpaceEditor(lvwFile, oFileRows);
    txtEditBox = oSpaceEditor->txtEditBox;
    vsEditBox = oSpaceEditor->vsEditBox;
    connect(oSpaceEditor, &SpaceEditor::Committed, this, [this] { bUpdateList = true; });
}

void frmAFSVantrel::ConnectLists() {
    connect(tvwFolder, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnNodeSelected(current); });
    // A click on the node already selected refills the list too (after imports it shows the
    // new sizes); a click that changed the selection has filled it already.
    connect(tvwFolder, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) {
        if (!bNodeFilled) OnNodeSelected(node);
    });
    connect(lvwFile, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { OnItemClicked(index.row()); });
    tvwFolder->viewport()->installEventFilter(this);
    lvwFile->viewport()->installEventFilter(this);
    lvwFile->installEventFilter(this);
}

frmAFSVantrel::~frmAFSVantrel() {
    // The list's rows read the archives, which go before the list does.
    oFileRows->Show(nullptr, false);
    delete oSpfTool;
    delete oCesTool;
    delete oZLibTool;
}

void frmAFSVantrel::BuildMenus() {
    auto action = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* bar = menu->addSeparator();
        bar->setObjectName(QString::fromLatin1(name));
        return bar;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    MnuFileOpen = action(file, "MnuFileOpen", QStringLiteral("&Open AFS..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    MnuFileBar1 = separator(file, "MnuFileBar1");
    MnuFileTool = action(file, "MnuFileTool", QStringLiteral("&SPF Tool..."), QKeySequence(Qt::Key_F5));
    MnuFileCES = action(file, "MnuFileCES", QStringLiteral("&CES Tool..."), QKeySequence(Qt::Key_F6));
    MnuFileZLib = action(file, "MnuFileZLib", QStringLiteral("&ZLib Tool..."), QKeySequence(Qt::Key_F8));
    MnuFileEditor = action(file, "MnuFileEditor", QStringLiteral("&WE7 / PES3 Editor..."), QKeySequence(Qt::Key_F9));
    MnuFileBar2 = separator(file, "MnuFileBar2");
    MnuFileExit = action(file, "MnuFileExit", QStringLiteral("E&xit"), QKeySequence());

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("MnuView"));
    MnuFileViewer = action(view, "MnuFileViewer", QStringLiteral("Media Viewer"), QKeySequence(Qt::Key_F1));
    MnuFileViewer->setCheckable(true);
    MnuFileViewer->setChecked(true);

    QMenu* cmd = menuBar()->addMenu(QStringLiteral("&Command"));
    cmd->setObjectName(QStringLiteral("MnuCmd"));
    MnuCmdMod = action(cmd, "MnuCmdMod", QStringLiteral("&Modified Reserved Space..."), QKeySequence(Qt::CTRL | Qt::Key_M));
    MnuCmdBar1 = separator(cmd, "MnuCmdBar1");
    MnuCmdImpFile = action(cmd, "MnuCmdImpFile", QStringLiteral("&Import File..."), QKeySequence(Qt::CTRL | Qt::Key_F5));
    MnuImpFolder = action(cmd, "MnuImpFolder", QStringLiteral("Import &Folder..."), QKeySequence(Qt::CTRL | Qt::Key_F6));
    MnuCmdBar2 = separator(cmd, "MnuCmdBar2");
    MnuCmdExpFile = action(cmd, "MnuCmdExpFile", QStringLiteral("&Export File..."), QKeySequence(Qt::CTRL | Qt::Key_F7));
    MnuCmdExpFolder = action(cmd, "MnuCmdExpFolder", QStringLiteral("Ex&port Folder..."), QKeySequence(Qt::CTRL | Qt::Key_F8));
    MnuCmdBar3 = separator(cmd, "MnuCmdBar3");
    MnuCmdMakePatch = action(cmd, "MnuCmdMakePatch", QStringLiteral("Make Patc&h..."), QKeySequence());
    MnuCmdApplyPatch = action(cmd, "MnuCmdApplyPatch", QStringLiteral("&Apply Patch..."), QKeySequence());

    // Items whose windows are not part of this build stay disabled.
    MnuFileTool->setEnabled(static_cast<bool>(oFactories.spfTool));
    MnuFileCES->setEnabled(static_cast<bool>(oFactories.cesTool));
    MnuFileZLib->setEnabled(static_cast<bool>(oFactories.zlibTool));
    MnuFileEditor->setEnabled(static_cast<bool>(oFactories.editor));
    MnuCmdMod->setEnabled(static_cast<bool>(oFactories.modify));
    MnuCmdMakePatch->setEnabled(static_cast<bool>(oFactories.makePatch));
    MnuCmdApplyPatch->setEnabled(static_cast<bool>(oFactories.applyPatch));
    MnuFileViewer->setEnabled(static_cast<bool>(oFactories.viewer));
}

void frmAFSVantrel::ConnectMenus() {
    connect(MnuFileOpen, &QAction::triggered, this, &frmAFSVantrel::OnFileOpen);
    connect(MnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(MnuFileViewer, &QAction::triggered, this, &frmAFSVantrel::OnViewerToggled);
    connect(MnuFileTool, &QAction::triggered, this, [this] { ShowToolWindow(oFactories.spfTool, oSpfTool); });
    connect(MnuFileCES, &QAction::triggered, this, [this] { ShowToolWindow(oFactories.cesTool, oCesTool); });
    connect(MnuFileZLib, &QAction::triggered, this, [this] { ShowToolWindow(oFactories.zlibTool, oZLibTool); });
    connect(MnuFileEditor, &QAction::triggered, this, [this] {
        if (oFactories.editor) oFactories.editor(this);
    });
    connect(MnuCmdMod, &QAction::triggered, this, [this] {
        oSpaceEditor->Close(true);
        if (!oModify && oFactories.modify) oModify = oFactories.modify(this);
        if (oModify) oModify->ShowModal();
    });
    connect(MnuCmdExpFile, &QAction::triggered, this, &frmAFSVantrel::OnExportFile);
    connect(MnuCmdExpFolder, &QAction::triggered, this, &frmAFSVantrel::OnExportFolder);
    connect(MnuCmdImpFile, &QAction::triggered, this, &frmAFSVantrel::OnImportFile);
    connect(MnuImpFolder, &QAction::triggered, this, &frmAFSVantrel::OnImportFolder);
    connect(MnuCmdMakePatch, &QAction::triggered, this, [this] {
        oSpaceEditor->Close(true);
        if (oFactories.makePatch) oFactories.makePatch(this, OpenedPath());
    });
    connect(MnuCmdApplyPatch, &QAction::triggered, this, [this] {
        oSpaceEditor->Close(true);
        if (!oFactories.applyPatch) return;
        const QString opened = OpenedPath();
        const QString changed = oFactories.applyPatch(this, opened);
        // The lists describe the file as it was: a file the patch changed is read again.
        if (!opened.isEmpty() && !changed.isEmpty() && IsSameFile(changed.toStdString(), opened.toStdString())) OpenArchiveFile(opened);
    });
}

// `window` refers to the member that holds the tool, so a window created here is found again next
// time. A later call only brings the existing one to the front. Without a factory, or when it
// returns null, nothing happens.
void frmAFSVantrel::ShowToolWindow(const std::function<QWidget*()>& factory, QWidget*& window) {
    if (!factory) return;
    if (window == nullptr) window = factory();
    if (window == nullptr) return;
    window->show();
    window->raise();
    window->activateWindow();
}

MediaViewerHook* frmAFSVantrel::Viewer(bool bCreate) {
    if (oViewer == nullptr && bCreate && oFactories.viewer) {
        oViewer = oFactories.viewer(this);
        if (oViewer) {
            oViewer->onHiddenByUser = [this] { MnuFileViewer->setChecked(false); };
            oViewer->onReadSubFile = [this](qint64 offset, std::vector<std::uint8_t>& bytes) {
                std::int32_t k = 0, i = 0;
                Outcome read = Outcome::Failure("No sub-file of the open archive starts at " + std::to_string(offset) + ".");
                if (FindSubFileAt(ArchiveList(), offset, k, i) && (read = ReadSubFile(ArchiveList(), k, i, bytes))) return true;
                ShowMessage(this, QString::fromStdString(read.Reason()), MsgIcon::Critical);
                return false;
            };
            oViewer->onWriteSubFile = [this](qint64 offset, const std::vector<std::uint8_t>& bytes) {
                return WriteViewedSubFile(offset, bytes);
            };
        }
    }
    return oViewer;
}

void frmAFSVantrel::OnViewerToggled() {
    // The action has already toggled its check mark; make the viewer match it.
    const bool want = MnuFileViewer->isChecked();
    // The viewer is created only when it is wanted: clearing the tick before any viewer exists has
    // nothing to hide.
    MediaViewerHook* viewer = Viewer(want);
    if (viewer == nullptr || viewer->Window() == nullptr) return;
    if (viewer->Window()->isVisible() != want) viewer->Window()->setVisible(want);
}

// Places everything from lSplitterLeft and the client size, in twips. With lSplitterLeft at 3000
// the folder frame is 2995 wide, the list starts at 3045, and the splitter goes back to 30 + 2995
// - 25 = 3000 with a width of 45. Running it again therefore changes nothing, which resizeEvent
// relies on.
void frmAFSVantrel::LayoutControls() {
    if (isMinimized()) return;
    QWidget* client = centralWidget();
    const int sw = Tw(client->width());
    const int sh = Tw(client->height());
    const int titleTop = 0, titleLeft = 0, titleHeight = 495;
    // The folder frame ends 5 twips short of the splitter, and the splitter is placed again
    // 25 twips left of the tree's left (30) plus the frame's width, that is 5 twips beyond the
    // frame: it stays where it is on every resize instead of creeping to the right.
    const int titleWidth = lSplitterLeft - titleLeft - 5;
    PlaceTw(fmeFolderTitleBar, titleLeft, titleTop, titleWidth, titleHeight);
    // The body frame starts 120 twips above the lower edge of the title bar, at 375, and the tree
    // starts 120 inside it, at 495, exactly where the title bar ends.
    const int bodyTop = titleTop + titleHeight - 120;
    const int bodyHeight = sh - titleHeight + 120;
    PlaceTw(fmeFolderBody, 0, bodyTop, titleWidth, bodyHeight);
    PlaceTw(tvwFolder, 30, 120, titleWidth - 60, bodyHeight - 150);
    const int listLeft = titleLeft + titleWidth + 50;
    PlaceTw(lvwFile, listLeft, titleTop + 80, sw - titleWidth - 30, sh - 60);
    lSplitterLeft = 30 + titleWidth - 25;
    PlaceTw(picSplitter, lSplitterLeft, titleTop + 100, listLeft - lSplitterLeft, sh - 150);
}

void frmAFSVantrel::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutControls();
}

bool frmAFSVantrel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picSplitter) {
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event); mouse != nullptr && OnSplitterMouse(mouse)) return true;
    } else if (watched == tvwFolder->viewport() && event->type() == QEvent::MouseButtonPress) {
        oSpaceEditor->Close(true);
        bNodeFilled = false;
    } else if (watched == lvwFile->viewport() && event->type() == QEvent::MouseButtonPress) {
        OnListMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == lvwFile && event->type() == QEvent::KeyPress && !bListKeyDown) {
        if (OnListKey(static_cast<QKeyEvent*>(event)->key())) return true;
        // The list handles the key itself, here, so that a row it moves to (by arrow, page or
        // letter keys) shows as a click on it does, once the key's selection is made.
        const QPersistentModelIndex before = lvwFile->currentIndex();
        bListKeyDown = true;
        QCoreApplication::sendEvent(lvwFile, event);
        bListKeyDown = false;
        const QModelIndex after = lvwFile->currentIndex();
        if (after.isValid() && after != before) OnItemClicked(after.row());
        return event->isAccepted();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Only the bar moves during a drag; the panes take their new widths from LayoutControls at the
// release. Press, move and release are consumed here, and other mouse events go on to the base
// class.
bool frmAFSVantrel::OnSplitterMouse(QMouseEvent* mouse) {
    switch (mouse->type()) {
        case QEvent::MouseButtonPress:
            // A second button pressed during a drag must not replace the starting point.
            if (!bMoving) {
                picSplitter->setBackgroundRole(QPalette::Dark);
                // Drawn above the tree and the list while it moves over them.
                picSplitter->raise();
                bMoving = true;
                lMoveStartX = Tw(qRound(mouse->position().x()));
            }
            return true;
        case QEvent::MouseMove:
            if (bMoving) {
                const int x = Tw(qRound(mouse->position().x()));
                if (x != lMoveStartX) {
                    const int sw = Tw(centralWidget()->width());
                    // Positions are relative to the bar, which follows the pointer. With a start
                    // at 20, a move to 120 shifts the bar by 100, after which the pointer is at 20
                    // again, so the shifts do not add up twice. The result is held between 1000
                    // and sw - 1000; in a client narrower than 2000 twips the upper limit wins.
                    lSplitterLeft = std::min(std::max(lSplitterLeft + (x - lMoveStartX), 1000), sw - 1000);
                    picSplitter->move(Px(lSplitterLeft), picSplitter->y());
                }
            }
            return true;
        case QEvent::MouseButtonRelease:
            picSplitter->setBackgroundRole(QPalette::Button);
            bMoving = false;
            LayoutControls();
            return true;
        default: return false;
    }
}

void frmAFSVantrel::OnFileOpen() {
    const QString path = ShowOpenDialog(this, QString(), QString::fromLatin1(kAfsOrDiscImageFilter), QString());
    // Giving no path leaves the open archive untouched, as the old state is torn down only in
    // OpenArchiveFile.
    if (path.isEmpty()) return;
    OpenArchiveFile(path);
}

void frmAFSVantrel::OpenArchiveFile(const QString& sPath) {
    bUpdateList = true;
    oSpaceEditor->Close(false);
    // The nodes name archives of the list about to be reset: they go, without selecting anything.
    const QSignalBlocker block(tvwFolder);
    tvwFolder->clear();
    if (oModify) {
        // Closed for good, whether or not the file opens: the next showing creates it afresh
        // for the new file, or for none.
        oModify->SetUnloadByMainForm();
        oModify->Window()->close();
        oModify->Window()->deleteLater();
        oModify = nullptr;
    }
    // The rows show an archive about to go.
    oFileRows->Show(nullptr, false);
    oImageArchives->Clear();
    oArchiveFile.Reset();
    const std::string path = sPath.toStdString();
    // An unfinished change found beside the file is undone (or, when its journal cannot be
    // applied, left alone) before anything is read, and told once.
    if (const JournalRecovery found = RecoverUnfinishedChange(path); !found.sMessage.empty())
        ShowMessage(this, QString::fromStdString(found.sMessage),
                    found.result == JournalRecovery::Result::LeftAlone ? MsgIcon::Critical : MsgIcon::Information);
    // A disc image shows every archive it holds; an archive file itself and every archive
    // nested in it at any depth, depth-first.
    if (OpensAsDiscImage(path)) {
        AddDiscImageNodes(sPath);
    } else if (!oArchiveFile.Open(path)) {
        // Nothing on screen may reach an archive that is no longer loaded.
        oFileRows->Show(nullptr, false);
        ShowMessage(this, QString::fromLatin1(kFailedToOpenAfs), MsgIcon::Critical);
    } else {
        QTreeWidgetItem* rootNode = AddFolderNode(nullptr, QStringLiteral("AFS File"), 0, -1);
        AddNestedNodes(oArchiveFile, rootNode, -1);
        tvwFolder->setCurrentItem(rootNode);
        rootNode->setExpanded(true);
        FillList(0, false);
        AutoSizeColumns(lvwFile);
    }
    // The arrow keys move through the folders at once, without a click into the tree first.
    if (tvwFolder->topLevelItemCount() > 0) tvwFolder->setFocus(Qt::OtherFocusReason);
    if (MediaViewerHook* viewer = Viewer(false)) viewer->DeleteTemporaryFile();
}

bool frmAFSVantrel::AddDiscImageNodes(const QString& sPath) {
    if (const Outcome opened = oImageArchives->Open(sPath.toStdString()); !opened) {
        oFileRows->Show(nullptr, false);
        ShowMessage(this, QString::fromStdString(opened.Reason()), MsgIcon::Critical);
        return false;
    }
    // One top-level folder per archive of the image, each with its nest below it.
    for (std::size_t n = 0; n < oImageArchives->Count(); ++n) {
        QTreeWidgetItem* root = AddFolderNode(nullptr, QString::fromStdString(oImageArchives->PathInImage(n)), 0, -1);
        AddNestedNodes(oImageArchives->List(n), root, static_cast<int>(n));
    }
    QTreeWidgetItem* first = tvwFolder->topLevelItem(0);
    tvwFolder->setCurrentItem(first);
    first->setExpanded(true);
    FillList(0, false);
    AutoSizeColumns(lvwFile);
    return true;
}

// Must run before a node's archive index is used, because that index counts within the node's own
// image archive. A plain archive's nodes carry -1, but the count is then 0 and the method returns
// before the conversion to an unsigned number.
void frmAFSVantrel::ActivateImageArchive(const QTreeWidgetItem* node) {
    if (oImageArchives->Count() == 0) return;
    const auto n = static_cast<std::size_t>(node->data(0, kRoleImageArchive).toInt());
    if (n == oImageArchives->Active()) return;
    // The edit belongs to the list that is current now; committed after the switch, it would go to
    // a sub-file of another archive.
    oSpaceEditor->Close(true);
    oImageArchives->Activate(n);
    // The Modify Reserved Space window lists the current archive's changes.
    bUpdateList = true;
}

void frmAFSVantrel::AddNestedNodes(const clsArchiveList& list, QTreeWidgetItem* rootNode, int nImageArchive) {
    // One folder per nested archive under its parent's folder: pre-order keeps every parent
    // before its children and the children in the order of their sub-files.
    std::vector<QTreeWidgetItem*> nodes(static_cast<std::size_t>(list.m_nLastArchive) + 1, nullptr);
    nodes[0] = rootNode;
    rootNode->setData(0, kRoleImageArchive, nImageArchive);
    for (std::int32_t k = 1; k <= list.m_nLastArchive; ++k) {
        const AfsNode& element = list.Node(k);
        const QString name = QString::fromStdString(list.Archive(element.lParentArchive).GetFileName(element.lEntryIndex));
        QTreeWidgetItem* node = AddFolderNode(nodes[static_cast<std::size_t>(element.lParentArchive)], name, k, element.lEntryIndex);
        node->setData(0, kRoleImageArchive, nImageArchive);
        nodes[static_cast<std::size_t>(k)] = node;
    }
}

// A null parent makes a top-level folder. The tree owns the node either way, and the two indexes
// stored in it are what selection, export and import read back later.
QTreeWidgetItem* frmAFSVantrel::AddFolderNode(QTreeWidgetItem* parent, const QString& sText, int nArchive, int nSubFile) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvwFolder);
    node->setText(0, sText);
    node->setData(0, kRoleArchiveIndex, nArchive);
    node->setData(0, kRoleSubFileIndex, nSubFile);
    // One icon for every folder: looking it up per node would decode it again each time.
    static const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    node->setIcon(0, folderIcon);
    return node;
}

// Returns -1 with no node selected, which ArchiveAt turns into null. The index refers to the
// current archive list, which OnNodeSelected keeps in step with the node.
int frmAFSVantrel::SelectedArchive() const {
    const QTreeWidgetItem* node = tvwFolder->currentItem();
    return node ? node->data(0, kRoleArchiveIndex).toInt() : -1;
}

// The node is null when the tree loses its current item. Otherwise the image archive is switched
// before the list is filled, since FillList looks the index up in the list that is current.
void frmAFSVantrel::OnNodeSelected(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    ActivateImageArchive(node);
    FillList(node->data(0, kRoleArchiveIndex).toInt(), true);
    bNodeFilled = true;
}

void frmAFSVantrel::FillListFromSelectedFolder() {
    // Refills the rows for the node already selected, without switching archives; with no node the
    // rows stay as they are.
    const int k = SelectedArchive();
    if (k >= 0) FillList(k, true);
}

void frmAFSVantrel::FillList(int nArchive, bool bShowNewSpaces) {
    // An editor still open over the old rows (the folder changed by keyboard, say) commits to
    // the sub-file it was opened for before those rows go.
    oSpaceEditor->Close(true);
    oFileRows->Show(ArchiveAt(ArchiveList(), nArchive), bShowNewSpaces);
}

void frmAFSVantrel::OnItemClicked(int nRow) {
    if (nRow < 0 || nRow >= oFileRows->rowCount()) return;
    lvwFile->selectionModel()->setCurrentIndex(oFileRows->index(nRow, 0), QItemSelectionModel::NoUpdate);
    if (lvwFile->selectionModel()->selectedRows().size() != 1 || !MnuFileViewer->isChecked()) return;
    const QTreeWidgetItem* node = tvwFolder->currentItem();
    const clsAfsFile* archive = ArchiveAt(ArchiveList(), SelectedArchive());
    if (node == nullptr || archive == nullptr) return;
    const int i = nRow;
    MediaViewerHook* viewer = Viewer(true);
    if (viewer == nullptr) return;
    const QString title = node->text(0) + QLatin1Char('\\') + QString::fromStdString(archive->GetFileName(i));
    const qint64 offset = archive->GetFileStartOffset(i);
    if (viewer->OpenMedia(title, QString::fromStdString(ArchiveList().m_sAfsPath), offset, ArchiveList().m_lLimit)) {
        viewer->Window()->show();
        viewer->Window()->raise();
    }
}

// --- the list by mouse and keyboard ---

void frmAFSVantrel::OnListMouseDown(const QPoint& pos) {
    oSpaceEditor->Close(true);
    int row = 0, column = 0;
    if (!HitTestSubItem(lvwFile, pos.x(), pos.y(), row, column)) return;
    // Only a second click on the selected row opens the editor, in any of its columns.
    const QModelIndex current = lvwFile->currentIndex();
    if (current.isValid() && current.row() == row && lvwFile->selectionModel()->isRowSelected(row))
        oSpaceEditor->Open(row, ArchiveList(), SelectedArchive());
}

bool frmAFSVantrel::OnListKey(int nKey) {
    // While the editor is open its keys act on it, wherever the keyboard is.
    if (oSpaceEditor->bEditing && oSpaceEditor->OnKey(nKey)) return true;
    const QModelIndex current = lvwFile->currentIndex();
    if (!current.isValid() || !lvwFile->selectionModel()->isRowSelected(current.row())) return false;
    switch (nKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // As a click on the current row does.
            OnItemClicked(current.row());
            return true;
        case Qt::Key_F2:
            // As a second click on the selected row does.
            oSpaceEditor->Open(current.row(), ArchiveList(), SelectedArchive());
            return true;
        default: return false;
    }
}

// --- the Command menu ---

std::vector<std::int32_t> frmAFSVantrel::SelectedRows() const {
    std::vector<std::int32_t> rows;
    for (const QModelIndex& index : lvwFile->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

clsAfsFile* frmAFSVantrel::CommandArchive() const {
    return oFileRows->rowCount() == 0 ? nullptr : ArchiveAt(ArchiveList(), SelectedArchive());
}

namespace {

// Export and import both propose this name, so a file exported under the suggested name is the one
// the import dialog suggests.
QString SafeName(const clsAfsFile& a, int i) { return QString::fromStdString(SafeFileName(a.GetFileName(i), i)); }

void ShowNotEnoughRoom(QWidget* owner) {
    ShowMessage(owner, QString::fromLatin1(kNotEnoughRoomLine1) + QStringLiteral("\r\n") + QString::fromLatin1(kNotEnoughRoomLine2),
                MsgIcon::Information);
}

// A file an import could not take: "Cannot open <path>." when it cannot be read or does not fit,
// else what could not be written.
void ShowImportFailure(QWidget* owner, const std::string& reason) {
    ShowMessage(owner, QString::fromStdString(reason), MsgIcon::Critical);
}

// After an import: the archive's name block is written anew (inside the space its parents
// reserve for it), then the outcome of the whole import is reported.
void ReportImport(QWidget* owner, clsArchiveList& list, std::int32_t k, const QString& success) {
    if (RebuildNameBlockInNest(list, k))
        ShowMessage(owner, success, MsgIcon::Information);
    else
        ShowMessage(owner, QString::fromLatin1(kFileImportFailure), MsgIcon::Critical);
}

}  // namespace

void frmAFSVantrel::OnExportFile() {
    clsAfsFile* a = CommandArchive();
    const std::vector<std::int32_t> rows = SelectedRows();
    if (a == nullptr || rows.empty()) return;
    if (rows.size() == 1) {
        const int i = rows.front();
        // Creating the output truncates it first: never the archive the sub-file comes from,
        // refused before the dialog could ask about replacing it.
        const QString path = ShowSaveDialog(this, SafeName(*a, i), QString(), QString(), [this, a](const QString& chosen) {
            if (!IsSameFile(chosen.toStdString(), a->Path())) return false;
            ShowMessage(this, QString::fromLatin1(kCantSaveOverOriginal), MsgIcon::Critical);
            return true;
        });
        if (path.isEmpty()) return;
        if (a->ExtractSingleFile(i, path.toStdString())) ShowMessage(this, QString::fromLatin1(kFileExported), MsgIcon::Information);
        return;
    }
    const QString folder = BrowseForFolder(this, QString::fromLatin1(kChoosePath));
    if (folder.isEmpty()) return;
    CreateFolder(folder.toStdString());
    const std::int32_t written = ExportSubFiles(*a, rows, WithSlash(folder.toStdString()));
    ShowMessage(this, QString::fromStdString(FilesExportedText(written)), MsgIcon::Information);
}

// Exports all sub-files of the selected folder, whatever rows are selected, into a subfolder of
// the chosen one.
void frmAFSVantrel::OnExportFolder() {
    clsAfsFile* a = CommandArchive();
    const QTreeWidgetItem* node = tvwFolder->currentItem();
    if (a == nullptr || node == nullptr) return;
    const QString folder = BrowseForFolder(this, QString::fromLatin1(kChoosePath));
    if (folder.isEmpty()) return;
    // The folder is named after the node: "AFS File" for the root, else the nested archive's
    // name made safe, so that it stays inside the chosen folder.
    // An archive of a disc image is named by its path in the image: its own name is used.
    const std::string name = node->parent() == nullptr && oImageArchives->Count() > 0 ? NamePart(node->text(0).toStdString())
                                                                                     : node->text(0).toStdString();
    // With the chosen folder "out", the image archive "/DATA_E.AFS" goes to "out/DATA_E.AFS/". The
    // closing slash is needed because ExportSubFiles gets the target as a folder prefix.
    const std::string target =
        WithSlash(folder.toStdString()) + SafeFileName(name, node->data(0, kRoleSubFileIndex).toInt()) + "/";
    if (!CreateFolder(target)) {
        // LastFileError is read while the message is put together, before another file operation
        // could replace it.
        ShowMessage(this, QString::fromStdString("Cannot create " + target + ": " + LastFileError() + "."), MsgIcon::Critical);
        return;
    }
    // Reasons are collected and shown in one message at the end, so a long export is not
    // interrupted by a box for each failure.
    std::vector<std::string> failures;
    const std::int32_t written = ExportSubFiles(*a, AllSubFiles(*a), target,
                                                [&](const std::string&, const std::string& reason) { failures.push_back(reason); });
    if (failures.empty())
        ShowMessage(this, QStringLiteral("Folder Exported!"), MsgIcon::Information);
    else
        ShowMessage(this, QString::fromStdString(ExportShortfallText(written, failures)).replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
                    MsgIcon::Critical);
}

void frmAFSVantrel::OnImportFile() {
    clsAfsFile* a = CommandArchive();
    const std::vector<std::int32_t> rows = SelectedRows();
    if (a == nullptr || rows.empty()) return;
    const auto notEnoughRoom = [this] { ShowNotEnoughRoom(this); };
    if (rows.size() == 1) {
        const int i = rows.front();
        const QString path = ShowOpenDialog(this, SafeName(*a, i), QString(), QString());
        if (!path.isEmpty()) {
            bool noRoom = false;
            const Outcome imported =
                ImportSubFile(ArchiveList(), SelectedArchive(), i, path.toStdString(), [&] { noRoom = true; notEnoughRoom(); });
            if (imported) {
                oFileRows->RefreshSize(i);
                ReportImport(this, ArchiveList(), SelectedArchive(), QString::fromLatin1(kFileImported));
            } else if (!noRoom && FileExists(path.toStdString())) {
                // The chosen file is there: what failed was the writing, which is said.
                ShowImportFailure(this, imported.Reason());
            }
        }
    } else {
        const QString folder = BrowseForFolder(this, QString::fromLatin1(kChoosePath));
        if (!folder.isEmpty()) {
            const std::int32_t imported =
                ImportSubFiles(ArchiveList(), SelectedArchive(), rows, WithSlash(folder.toStdString()), notEnoughRoom,
                               [this](const std::string&, const std::string& reason) { ShowImportFailure(this, reason); });
            const QString counted = QString::fromStdString(FilesImportedText(imported));
            // With nothing imported the archive was not touched (nor made writable): its name
            // block stays as it is.
            if (imported == 0)
                ShowMessage(this, counted, MsgIcon::Information);
            else
                ReportImport(this, ArchiveList(), SelectedArchive(), counted);
        }
    }
    RefreshViewerAfterImport();
}

void frmAFSVantrel::OnImportFolder() {
    clsAfsFile* a = CommandArchive();
    if (a == nullptr) return;
    const QString folder = BrowseForFolder(this, QString::fromLatin1(kChoosePath));
    if (folder.isEmpty()) return;
    const std::int32_t imported =
        ImportSubFiles(ArchiveList(), SelectedArchive(), AllSubFiles(*a), WithSlash(folder.toStdString()), [this] { ShowNotEnoughRoom(this); },
                       [this](const std::string&, const std::string& reason) { ShowImportFailure(this, reason); });
    ShowMessage(this, QString::fromStdString(FilesImportedText(imported)), MsgIcon::Information);
    // The viewer's inflated copies of the old contents are stale now.
    if (MediaViewerHook* viewer = Viewer(false)) viewer->DeleteTemporaryFile();
}

bool frmAFSVantrel::WriteViewedSubFile(qint64 offset, const std::vector<std::uint8_t>& bytes) {
    std::int32_t k = 0, i = 0;
    if (!FindSubFileAt(ArchiveList(), offset, k, i)) {
        ShowImportFailure(this, "No sub-file of the open archive starts at " + std::to_string(offset) + ".");
        return false;
    }
    bool noRoom = false;
    if (const Outcome imported = ImportSubFileContent(ArchiveList(), k, i, bytes, [&] { noRoom = true; }); !imported) {
        if (!noRoom) {
            ShowImportFailure(this, imported.Reason());
            return false;
        }
        const std::string sizes = "The new picture needs " + std::to_string(bytes.size()) + " bytes; the sub-file has room for " +
                                  std::to_string(ArchiveList().Archive(k).GetFileSpace(i)) + ".";
        if (AskQuestion(this, QString::fromLatin1(kNotEnoughRoomLine1) + QStringLiteral("\r\n") + QString::fromLatin1(kNotEnoughRoomLine2) +
                                  QStringLiteral("\r\n") + QString::fromStdString(sizes) +
                                  QStringLiteral("\r\n\r\nOpen the Modify Reserved Space window?")))
            MnuCmdMod->trigger();
        return false;
    }
    if (!RebuildNameBlockInNest(ArchiveList(), k)) {
        ShowMessage(this, QString::fromLatin1(kFileImportFailure), MsgIcon::Critical);
        return false;
    }
    // The list shows the sub-file's new size when it shows its archive.
    if (oFileRows->Archive() == &ArchiveList().Archive(k)) oFileRows->RefreshSize(i);
    return true;
}

void frmAFSVantrel::RefreshViewerAfterImport() {
    // The viewer's temporary files hold the old contents; an open viewer shows the new ones.
    if (MediaViewerHook* viewer = Viewer(false)) viewer->DeleteTemporaryFile();
    if (const QModelIndex current = lvwFile->currentIndex(); current.isValid()) OnItemClicked(current.row());
}

void frmAFSVantrel::closeEvent(QCloseEvent* event) {
    if (oModify) oModify->SetUnloadByMainForm();
    if (oViewer) oViewer->SetUnloadByMainForm();
    oFileRows->Show(nullptr, false);
    oImageArchives->Clear();
    oArchiveFile.Reset();
    if (oViewer && oViewer->Window()) oViewer->Window()->close();
    for (QWidget* tool : {oSpfTool, oCesTool, oZLibTool})
        if (tool) tool->close();
    event->accept();
}

}  // namespace vantrel
