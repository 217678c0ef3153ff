// The toolkit's main window: the opened archive file and every archive nested in it as a tree
// of folders, the sub-files of the selected folder as a list, and the menus that open every
// other window.
#pragma once

#include <QMainWindow>
#include <cstdint>

#include "uikit/window_hooks.h"
#include "uikit/twips.h"

class QAction;
class QFrame;
class QLineEdit;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel {

class clsAfsFile;

// Item data roles of the folder tree's nodes.
// Every folder is loaded when the file is opened, so a node needs no "loaded" mark.
enum FolderNodeRole { kRoleArchiveIndex = Qt::UserRole, kRoleSubFileIndex };
// Item data role of a list row: the sub-file index in its archive.
inline constexpr int kRoleRowIndex = Qt::UserRole;

class frmAFSVantrel : public QMainWindow {
    Q_OBJECT
public:
    explicit frmAFSVantrel(WindowFactories factories = {}, QWidget* parent = nullptr);
    ~frmAFSVantrel() override;

    bool bUpdateList = true;

    // Menu actions, named as the menu items.
    QAction *MnuFileOpen, *MnuFileTool, *MnuFileCES, *MnuFileZLib, *MnuFileEditor, *MnuFileExit;
    QAction *MnuFileViewer;
    QAction *MnuCmdMod, *MnuCmdImpFile, *MnuImpFolder, *MnuCmdExpFile, *MnuCmdExpFolder;

    QFrame* fmeFolderTitleBar;
    QFrame* fmeFolderBody;
    QTreeWidget* tvwFolder;
    QWidget* picSplitter;
    QTreeWidget* lvwFile;
    QLineEdit* txtEditBox;
    QScrollBar* vsEditBox;

    // The archive of the selected folder node (−1 when none is selected).
    int SelectedArchive() const;
    // Refills the list from the archive of the selected folder node, showing the new reserved
    // spaces.
    void FillListFromSelectedFolder();
    MediaViewerHook* Viewer(bool create);

    // Opens `path` as the menu item does after its dialog (for tests and the command line).
    void OpenArchiveFile(const QString& path);

    // The in-place editor of a "Space" value.
    bool bEditing = false;
    int lEditItem = 0;  // the 1-based list row being edited
    std::int64_t EditValue() const { return m_lEditValue; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void LayoutControls();
    void OnFileOpen();
    void OnNodeSelected(QTreeWidgetItem* node);
    void OnItemClicked(QTreeWidgetItem* row);
    void OnViewerToggled();
    void ShowToolWindow(const std::function<QWidget*()>& factory, QWidget*& window);
    QTreeWidgetItem* AddFolderNode(QTreeWidgetItem* parent, const QString& text, int archiveIndex, int subFileIndex);
    void FillList(int archiveIndex, bool showNewSpaces);
    // The in-place editor of a "Space" value; closing it with `commit` applies the value.
    void CloseEditBox(bool commit);
    void OnListMouseDown(const QPoint& pos);
    void OpenEditBox(int row);
    void StepEditValue(int direction);  // +1 one step up, −1 one step down
    void ShowEditValue();
    bool OnEditKey(int key);

    // The Command menu.
    QList<QTreeWidgetItem*> SelectedRows() const;
    clsAfsFile* CommandArchive() const;
    void OnExportFile();
    void OnExportFolder();
    void OnImportFile();
    void OnImportFolder();
    void RefreshViewerAfterImport();

    WindowFactories m_factories;
    MediaViewerHook* m_viewer = nullptr;
    ModifyWindowHook* m_modify = nullptr;
    QWidget* m_spfTool = nullptr;
    QWidget* m_cesTool = nullptr;
    QWidget* m_zlibTool = nullptr;

    int m_editArchive = -1;         // the archive and sub-file the editor was opened for
    int m_editSubFile = -1;
    std::int64_t m_lEditStart = 0;  // the cell's value when the editor opened
    std::int64_t m_lEditValue = 0;  // the value the box shows

    bool m_bNodeFilled = false;  // the current mouse press on the tree has refilled the list

    bool bMoving = false;
    int lMoveStartX = 0;          // twips inside the splitter where the drag began
    int m_splitterLeftTw = 3000;  // the splitter's left edge, twips
};

// The date of a sub-file in the user's short date and long time formats; empty for none.
QString FormatFileDate(const clsAfsFile& archive, int nIndex);

}  // namespace vantrel
