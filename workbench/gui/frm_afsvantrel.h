// The toolkit's main window: the opened archive file and every archive nested in it as a tree
// of folders (for a disc image, every archive of the image as a top-level folder named by its
// path in the image), the sub-files of the selected folder as a list, and the menus that open
// every other window.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <vector>

#include "uikit/window_hooks.h"
#include "uikit/twips.h"
#include "workbench/archive_list.h"

class QAction;
class QFrame;
class QLineEdit;
class QScrollBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel {

class clsDiscImageArchives;
class SpaceEditor;
class SubFileListModel;

// Item data roles of the folder tree's nodes.
// Every folder is loaded when the file is opened, so a node needs no "loaded" mark.
// In a disc image, kRoleImageArchive is the node's archive of the image (its top-level folder).
enum FolderNodeRole { kRoleArchiveIndex = Qt::UserRole, kRoleSubFileIndex, kRoleImageArchive };
// Item data role of a list row: the sub-file index in its archive.
inline constexpr int kRoleRowIndex = Qt::UserRole;

// Members follow the program's naming: the described controls and menu items by their names,
// state by its type (b flag, n count or index, l twips or bytes, o object).
class frmAFSVantrel : public QMainWindow {
    Q_OBJECT
public:
    explicit frmAFSVantrel(WindowFactories factories = {}, QWidget* parent = nullptr);
    ~frmAFSVantrel() override;

    bool bUpdateList = true;

    // Menu actions and separators, named as the menu items.
    QAction *MnuFileOpen, *MnuFileBar1, *MnuFileTool, *MnuFileCES, *MnuFileZLib, *MnuFileEditor, *MnuFileBar2,
        *MnuFileExit;
    QAction* MnuFileViewer;
    QAction *MnuCmdMod, *MnuCmdBar1, *MnuCmdImpFile, *MnuImpFolder, *MnuCmdBar2, *MnuCmdExpFile, *MnuCmdExpFolder;
    QAction *MnuCmdBar3, *MnuCmdMakePatch, *MnuCmdApplyPatch;

    QFrame* fmeFolderTitleBar;
    QFrame* fmeFolderBody;
    QTreeWidget* tvwFolder;
    QWidget* picSplitter;
    // The sub-files of the selected folder, one row each, made when shown.
    QTreeView* lvwFile;
    SubFileListModel* oFileRows;
    // The in-place editor of a "Space" value and its two controls.
    SpaceEditor* oSpaceEditor;
    QLineEdit* txtEditBox;
    QScrollBar* vsEditBox;

    // The archive list the commands, the reserved-space editing and the Modify Reserved Space
    // window work on: in a disc image the current archive of the image's, else the opened
    // archive file's (empty while nothing is open).
    clsArchiveList& ArchiveList();
    const clsArchiveList& ArchiveList() const;

    // The archive of the selected folder node (−1 when none is selected).
    int SelectedArchive() const;
    // Refills the list from the archive of the selected folder node, showing the new reserved
    // spaces.
    void FillListFromSelectedFolder();
    MediaViewerHook* Viewer(bool bCreate);

    // Opens `sPath` (an archive file or a disc image) as the menu item does after its dialog
    // (for tests and the command line).
    void OpenArchiveFile(const QString& sPath);
    // The file open (an archive file or a disc image), empty while none is.
    QString OpenedPath() const { return QString::fromStdString(ArchiveList().m_sAfsPath); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCaption();
    void BuildFolderPane(QWidget* client);
    void BuildSplitter(QWidget* client);
    void BuildFileList(QWidget* client);
    void BuildMenus();
    void ConnectMenus();
    void ConnectLists();
    void LayoutControls();
    bool OnSplitterMouse(QMouseEvent* mouse);
    bool OnListKey(int nKey);
    void OnFileOpen();
    void OnNodeSelected(QTreeWidgetItem* node);
    void OnItemClicked(int nRow);
    void OnViewerToggled();
    void ShowToolWindow(const std::function<QWidget*()>& factory, QWidget*& window);
    QTreeWidgetItem* AddFolderNode(QTreeWidgetItem* parent, const QString& sText, int nArchive, int nSubFile);
    void FillList(int nArchive, bool bShowNewSpaces);
    // The folders of every archive of the opened disc image; false when it has none.
    bool AddDiscImageNodes(const QString& sPath);
    // The folders of every archive nested in element 0 of `list` below `rootNode`; each node
    // keeps `nImageArchive` (−1 outside a disc image).
    void AddNestedNodes(const clsArchiveList& list, QTreeWidgetItem* rootNode, int nImageArchive);
    // In a disc image: makes the archive of the image that holds `node` the current one.
    void ActivateImageArchive(const QTreeWidgetItem* node);
    // A press on the list: commits an open editor, and a second click on the selected row
    // opens it there.
    void OnListMouseDown(const QPoint& pos);

    // The Command menu.
    // The selected list rows in list order (each row's sub-file index is its row).
    std::vector<std::int32_t> SelectedRows() const;
    clsAfsFile* CommandArchive() const;
    void OnExportFile();
    void OnExportFolder();
    void OnImportFile();
    void OnImportFolder();
    void RefreshViewerAfterImport();
    // The viewer's import of a picture: the new bytes of the sub-file at `offset`, imported in
    // place; a container that does not fit offers the Modify Reserved Space window.
    bool WriteViewedSubFile(qint64 offset, const std::vector<std::uint8_t>& bytes);

    WindowFactories oFactories;
    MediaViewerHook* oViewer = nullptr;
    ModifyWindowHook* oModify = nullptr;
    // The opened archive file with its nest (empty for a disc image), and the archives of the
    // opened disc image (none for an archive file).
    clsArchiveList oArchiveFile;
    std::unique_ptr<clsDiscImageArchives> oImageArchives;
    QWidget* oSpfTool = nullptr;
    QWidget* oCesTool = nullptr;
    QWidget* oZLibTool = nullptr;

    bool bNodeFilled = false;  // the current mouse press on the tree has refilled the list
    bool bListKeyDown = false;  // the list is handling a key pressed in it

    bool bMoving = false;     // the splitter is being dragged
    int lMoveStartX = 0;      // twips inside the splitter where the drag began
    int lSplitterLeft = 3000; // the splitter's left edge, twips
};

// Archive k of `list`, or nullptr when k is not in it.
clsAfsFile* ArchiveAt(const clsArchiveList& list, int k);

// The date of a sub-file in the user's short date and long time formats; empty for none.
QString FormatFileDate(const clsAfsFile& archive, int nIndex);

}  // namespace vantrel
