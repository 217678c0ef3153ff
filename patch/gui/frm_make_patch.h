// The Make Patch window: two copies of an archive, a disc image or a game folder (the one the
// patch is made from and the one with the mod), compared into the list of what differs; the
// patch file is written once the user has seen that list.
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vantrel {

class PathRow;

class frmMakePatch : public QDialog {
    Q_OBJECT
public:
    // `sOpened` (the file the main window has open, may be empty) is offered as the new copy.
    frmMakePatch(const QString& sOpened, QWidget* owner);
    PathRow *rowOld, *rowNew, *rowPatch;
    QTreeWidget* lvwChanges;
    QLabel* lblSummary;
    QPushButton *cmdCompare, *cmdWrite, *cmdClose;
    // Fills the list with what differs; false (after saying why) when the copies cannot be compared.
    bool Compare();
    // Compares again and writes the patch, after asking; false when nothing was written.
    bool WritePatch();
};

// Shows the window modally over `owner`.
void ShowMakePatch(QWidget* owner, const QString& sOpened);

}  // namespace vantrel
