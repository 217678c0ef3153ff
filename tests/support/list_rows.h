// The rows of a list view as a test reads and selects them: through the view's model, the way
// the user sees them (a cell's text and colour, whether its row is selected, where it is).
#pragma once

#include <QAbstractItemView>
#include <QBrush>
#include <QItemSelectionModel>

namespace vantrel::testkit {

struct ListRow {
    QAbstractItemView* view;
    int row;

    QModelIndex Cell(int column) const { return view->model()->index(row, column); }
    QString text(int column) const { return Cell(column).data(Qt::DisplayRole).toString(); }
    // The cell's colour: the default brush when the model gives none.
    QBrush foreground(int column) const { return Cell(column).data(Qt::ForegroundRole).value<QBrush>(); }
    bool isSelected() const { return view->selectionModel()->isRowSelected(row, {}); }
    void setSelected(bool selected) const {
        view->selectionModel()->select(Cell(0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                    QItemSelectionModel::Rows);
    }
    QRect rect() const { return view->visualRect(Cell(0)); }
    // Lets a row be used as the item pointers of a widget list were (row->text(0)).
    const ListRow* operator->() const { return this; }
};

inline ListRow RowOf(QAbstractItemView* view, int row) { return {view, row}; }
inline int RowCount(const QAbstractItemView* view) { return view->model()->rowCount(); }
inline int SelectedRowCount(const QAbstractItemView* view) { return static_cast<int>(view->selectionModel()->selectedRows().size()); }

}  // namespace vantrel::testkit
