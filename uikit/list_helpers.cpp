/*
 * Turns a viewport point into a row and column, and widens columns to fit their contents, for a
 * tree view shown as a list.
 */
#include "uikit/list_helpers.h"

#include <QHeaderView>
#include <QTreeView>

namespace vantrel {

bool HitTestSubItem(QTreeView* list, int x, int y, int& row, int& column) {
    const QModelIndex index = list->indexAt(QPoint(x, y));
    // On a miss, `row` and `column` keep the caller's values.
    if (!index.isValid()) return false;
    row = index.row();
    column = index.column();
    return true;
}

void AutoSizeColumns(QTreeView* list) {
    list->setUpdatesEnabled(false);
    const int columns = list->header()->count();
    for (int c = 0; c < columns; ++c) {
        list->resizeColumnToContents(c);
        const int header = list->header()->sectionSizeHint(c);
        // A column left at 40 pixels under a header needing 65 ends at 65.
        if (list->columnWidth(c) < header) list->setColumnWidth(c, header);
    }
    list->setUpdatesEnabled(true);
}

}  // namespace vantrel
