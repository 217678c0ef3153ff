// The Apply Patch window: a patch and the copy it goes into (an archive, a disc image or a game
// folder). Every change is checked first and the plan shown, one line each (write, grow,
// replace, skip, conflict, missing, with the reason of a conflict); the changes are made only
// when the user confirms it, with the progress of any regeneration.
#pragma once
#include <QDialog>
#include <string>

#include "patch/patch_apply.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vantrel {

class PathRow;

class frmApplyPatch : public QDialog {
    Q_OBJECT
public:
    // `sOpened` (the file the main window has open, may be empty) is offered as the target.
    frmApplyPatch(const QString& sOpened, QWidget* owner);
    PathRow *rowPatch, *rowTarget;
    QCheckBox* chkForce;
    QTreeWidget* lvwPlan;
    QLabel* lblSummary;
    QProgressBar* prgRegen;
    QPushButton *cmdCheck, *cmdApply, *cmdClose;
    // Checks every change and shows the plan; false (after saying why) when it cannot.
    bool Check();
    // Applies after the user confirms the plan; false when nothing was applied.
    bool Apply();
    // The target the window changed (empty when it changed none).
    const QString& ChangedTarget() const { return m_sChanged; }

private:
    PatchApplyOptions Options() const;
    QString m_sChanged;
};

// Shows the window modally over `owner`; returns the target it changed (empty when none), so
// that the main window can open again a file it has open.
QString ShowApplyPatch(QWidget* owner, const QString& sOpened);

}  // namespace vantrel
