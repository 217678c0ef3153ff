// The Modify Reserved Space window: the reserved spaces changed in the main window's list,
// across the opened file and every archive nested in it, the opened file's size beside the
// size a regeneration will give, and the button that writes the regenerated nest to a new
// file. Closing it only hides it, so the check box keeps its state, until the main window
// closes it for good.
#pragma once

#include <QDialog>

#include "uikit/window_hooks.h"
#include "workbench/regenerate.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace vantrel {

class clsArchiveList;
class frmAFSVantrel;

class frmAFSModify : public QDialog, public ModifyWindowHook {
    Q_OBJECT
public:
    // `owner` is the main window, whose archive list the window shows and regenerates and
    // whose bUpdateList says when the list must be refilled.
    explicit frmAFSModify(QWidget* owner);

    bool bUnloadByMainForm = false;

    QCheckBox* chkShowModOnly;
    // Shown for an archive opened inside a disc image: the regeneration then replaces the
    // archive's file in the image instead of writing a new file.
    QCheckBox* chkWriteIntoImage;
    QTreeWidget* lvwModifyList;
    QLabel *lblOriginal, *lblOriginalSize, *lblModified, *lblModifiedSize;
    QPushButton* cmdRegenAFS;

    QWidget* Window() override { return this; }
    void ShowModal() override;
    void SetUnloadByMainForm() override { bUnloadByMainForm = true; }

    // The button's work once a path is chosen (tests call it through the button).
    void RegenerateTo(const QString& sPath);
    // The button's work with "Write into the disc image" checked, once the user agreed.
    void RegenerateIntoImage();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void OnActivated();
    void RefreshList();
    void OnRegenerate();
    // True, after saying so, when `sPath` reaches the opened archive.
    bool RefuseOpenedArchive(const QString& sPath);
    // The main window's archive list (an empty one without a main window).
    const clsArchiveList& Archives() const;
    // Runs `work` under a progress dialog that can cancel it.
    template <typename Work>
    auto WithProgress(Work work);

    frmAFSVantrel* oMain;
};

// Fills the list with one row per sub-file of every archive of `archives` (only the changed
// ones when `bModifiedOnly`): name, current and new reserved space, the new one in blue where
// the two differ.
void FillModifyList(QTreeWidget* list, const clsArchiveList& archives, bool bModifiedOnly);

}  // namespace vantrel
