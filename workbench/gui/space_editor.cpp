#include "workbench/gui/space_editor.h"

#include <QBrush>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegion>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeView>
#include <algorithm>

#include "archive/afs_file.h"
#include "uikit/twips.h"
#include "workbench/archive_list.h"
#include "workbench/gui/frm_afsvantrel.h"
#include "workbench/gui/sub_file_model.h"
#include "workbench/reserved_space.h"

namespace vantrel {

namespace {
constexpr int kSpaceColumn = SubFileListModel::kSpaceColumn;
constexpr std::int64_t kStep = 2048;
}  // namespace

SpaceEditor::SpaceEditor(QTreeView* lvwFile, SubFileListModel* rows) : QWidget(lvwFile->viewport()), oList(lvwFile), oRows(rows) {
    setObjectName(QStringLiteral("spaceEditor"));
    txtEditBox = new QLineEdit(this);
    txtEditBox->setObjectName(QStringLiteral("txtEditBox"));
    txtEditBox->setReadOnly(true);
    txtEditBox->installEventFilter(this);

    vsEditBox = new QScrollBar(Qt::Vertical, this);
    vsEditBox->setObjectName(QStringLiteral("vsEditBox"));
    vsEditBox->setRange(1, 3);
    vsEditBox->setValue(2);
    vsEditBox->setFocusPolicy(Qt::NoFocus);
    vsEditBox->setBackgroundRole(QPalette::Button);
    vsEditBox->setAutoFillBackground(true);  // drawn opaque over the selected row
    vsEditBox->installEventFilter(this);
    connect(vsEditBox, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == 2) return;
        Step(value == 1 ? +1 : -1);
        const QSignalBlocker block(vsEditBox);
        vsEditBox->setValue(2);
    });

    // A click anywhere on the editor, the arrows included, leaves the keyboard with the box:
    // otherwise the click would pass the focus on to the list beneath.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(txtEditBox);
    hide();
}

void SpaceEditor::Open(int nRow, clsArchiveList& list, int nArchiveIndex) {
    if (nRow < 0 || nRow >= oRows->rowCount() || ArchiveAt(list, nArchiveIndex) == nullptr) return;
    const QRect row = oList->visualRect(oRows->index(nRow, 0));
    // The column is sized to the values it lists; the box is at least wide enough for the
    // largest value the steps can reach, so that a growing value never shows cut off.
    const int largest = txtEditBox->fontMetrics().horizontalAdvance(QStringLiteral(" 2147483647")) +
                        txtEditBox->textMargins().left() + txtEditBox->textMargins().right() + 8;
    const int boxWidth = std::max(oList->columnWidth(kSpaceColumn), largest);
    // The arrows keep their own size (255 twips square) whatever the row height, so that each
    // is large enough to hit.
    const int arrows = Px(255);
    txtEditBox->setGeometry(0, 0, boxWidth, row.height());
    vsEditBox->setGeometry(boxWidth, 0, arrows, arrows);
    setGeometry(oList->header()->sectionViewportPosition(kSpaceColumn), row.top(), boxWidth + arrows,
                std::max(row.height(), arrows));
    // Only the box and the arrows take clicks; the row below stays clickable beside the arrows.
    setMask(QRegion(txtEditBox->geometry()) + QRegion(vsEditBox->geometry()));

    lEditStart = lEditValue = oRows->ShownSpace(nRow);
    ShowValue();
    lEditItem = nRow + 1;
    oArchives = &list;
    nArchive = nArchiveIndex;
    nSubFile = oRows->data(oRows->index(nRow, 0), kRoleRowIndex).toInt();
    bEditing = true;
    show();
    raise();
    txtEditBox->setFocus();
}

void SpaceEditor::Close(bool bCommit) {
    if (!bEditing) return;
    if (bCommit) {
        // The sub-file the editor was opened for, even when the selected folder has changed
        // since (its rows are then still on show until the list is refilled).
        const clsAfsFile* archive = ArchiveAt(*oArchives, nArchive);
        const int row = lEditItem - 1;
        const bool shown = archive != nullptr && oRows->Archive() == archive && row < oRows->rowCount();
        if (shown && lEditValue != oRows->ShownSpace(row)) {
            // Carried up through every enclosing archive, and into the projected size.
            ChangeNewFileSpace(*oArchives, nArchive, nSubFile, lEditValue);
            oRows->ShowNewSpace(row);
        }
    }
    // The keyboard goes back to the list the editor lay on.
    if (txtEditBox->hasFocus()) oList->setFocus();
    bEditing = false;
    hide();
    if (bCommit) emit Committed();
}

bool SpaceEditor::OnKey(int nKey) {
    switch (nKey) {
        case Qt::Key_Up: Step(+1); return true;
        case Qt::Key_Down: Step(-1); return true;
        case Qt::Key_Escape:
            lEditValue = lEditStart;
            ShowValue();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Close(true);
            return true;
        default: return false;
    }
}

bool SpaceEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtEditBox && event->type() == QEvent::KeyPress) {
        if (OnKey(static_cast<QKeyEvent*>(event)->key())) return true;
    } else if (watched == vsEditBox && event->type() == QEvent::FocusIn) {
        txtEditBox->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void SpaceEditor::ShowValue() { txtEditBox->setText(QLatin1Char(' ') + QString::number(lEditValue)); }

void SpaceEditor::Step(int nDirection) {
    // Spaces move in whole blocks of 2048 bytes, never below 0 (a value that is not a multiple
    // of 2048 steps down to 0) and never beyond the signed 32-bit offsets of the format.
    if (nDirection > 0 && lEditValue <= 0x7FFFFFFF - kStep) lEditValue += kStep;
    if (nDirection < 0 && lEditValue > 0) lEditValue = std::max<std::int64_t>(0, lEditValue - kStep);
    ShowValue();
}

}  // namespace vantrel
