// Helpers for the report-style lists (a tree view used as a multi-column list).
#pragma once

class QTreeView;

namespace vantrel {

// True when the point (pixels in the list's viewport) is over a row; then `row` and `column`
// are set to its 0-based top-level row and column.
bool HitTestSubItem(QTreeView* list, int x, int y, int& row, int& column);

// Sets every column's width to fit its longest text and its header, with drawing suspended.
void AutoSizeColumns(QTreeView* list);

}  // namespace vantrel
