// The in-place editor of a "Space" value in the main window's file list: a read-only box over
// the cell (the value changes only by steps of 2048 bytes) with a pair of spin arrows at its
// right edge. Up and Down (keys or arrows) step, Escape shows the starting value again, Enter
// commits. A commit is carried up through every enclosing archive and into the projected size
// of the regenerated file.
#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QScrollBar;
class QTreeView;

namespace vantrel {

class clsArchiveList;
class SubFileListModel;

class SpaceEditor final : public QWidget {
    Q_OBJECT
public:
    // Lies on the list's viewport, hidden until opened.
    explicit SpaceEditor(QTreeView* lvwFile, SubFileListModel* rows);

    QLineEdit* txtEditBox;
    QScrollBar* vsEditBox;  // used only for its two arrows: 1 the upper, 3 the lower

    bool bEditing = false;
    int lEditItem = 0;  // the 1-based list row being edited

    std::int64_t EditValue() const { return lEditValue; }

    // Opens over the "Space" cell of list row `nRow` (0-based), whose sub-file belongs to
    // archive `nArchiveIndex` of `list`, and takes the keyboard. The list must stay in place
    // while the editor is open: a commit changes it.
    void Open(int nRow, clsArchiveList& list, int nArchiveIndex);
    // Closes the editor; with `bCommit` the value shown is applied, as Enter does.
    void Close(bool bCommit);
    // The key as the box handles it; false for keys it leaves alone.
    bool OnKey(int nKey);

signals:
    // After every commit, whether or not the value changed.
    void Committed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(int nDirection);  // +1 one step up, −1 one step down
    void ShowValue();

    QTreeView* oList;
    SubFileListModel* oRows;  // the list's rows
    clsArchiveList* oArchives = nullptr;  // the archive list, archive and sub-file the editor
    int nArchive = -1;                    // was opened for
    int nSubFile = -1;
    std::int64_t lEditStart = 0;  // the cell's value when the editor opened
    std::int64_t lEditValue = 0;  // the value the box shows
};

}  // namespace vantrel
