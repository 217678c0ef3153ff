// The rows of the main window's file list: one per sub-file of the shown archive, in the
// archive's order, each cell made from the archive when the view asks for it. An archive of
// hundreds of thousands of sub-files costs the list a dozen bytes a row, and only the rows on
// screen are ever formatted. The sizes and spaces are those of the moment the list was filled
// (an import of several files does not change what is shown until the folder is shown again);
// only the calls below change a row's.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

namespace vantrel {

class clsAfsFile;

class SubFileListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kNameColumn, kSizeColumn, kSpaceColumn, kTypeColumn, kDateColumn, kColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows the sub-files of `archive` (none for nullptr). With `bShowNewSpaces` the "Space"
    // column shows the reserved spaces a regeneration would give, else the spaces the archive
    // has now. The archive must outlive the rows: Show(nullptr) before it goes.
    void Show(const clsAfsFile* archive, bool bShowNewSpaces);
    const clsAfsFile* Archive() const { return oArchive; }

    // Row `nRow` now shows its sub-file's new reserved space, whatever the list was filled with.
    void ShowNewSpace(int nRow);
    // Row `nRow` shows its sub-file's size as it is now (after an import changed it).
    void RefreshSize(int nRow);
    // The "Space" value row `nRow` shows.
    std::int64_t ShownSpace(int nRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const clsAfsFile* oArchive = nullptr;
    std::vector<std::uint32_t> nSizes;  // per row, as shown
    std::vector<std::int64_t> lSpaces;
};

}  // namespace vantrel
