/*
 * Feeds a Qt view from an archive by two paths. Sizes and spaces are copied into two vectors of
 * equal length when an archive is shown, and the length of the size vector is the row count.
 * Names, types, dates and the colour test read the archive again at each request, so the archive
 * pointer must stay valid while there are rows.
 */
#include "workbench/gui/sub_file_model.h"

#include <QBrush>

#include "archive/afs_file.h"
#include "workbench/gui/frm_afsvantrel.h"

namespace vantrel {

void SubFileListModel::Show(const clsAfsFile* archive, bool bShowNewSpaces) {
    beginResetModel();
    oArchive = archive;
    // A null archive gives a count of 0, so the loop below never dereferences it and the list ends
    // up empty.
    const std::size_t count = archive != nullptr ? static_cast<std::size_t>(archive->m_nCount) : 0;
    nSizes.resize(count);
    lSpaces.resize(count);
    // Shrinking a vector with resize keeps its capacity; this asks for the memory of a larger,
    // earlier archive back.
    nSizes.shrink_to_fit();
    lSpaces.shrink_to_fit();
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::int32_t>(i);
        nSizes[i] = archive->GetActualFileSize(n);
        lSpaces[i] = bShowNewSpaces ? archive->GetNewFileSpace(n) : archive->GetFileSpace(n);
    }
    endResetModel();
}

// The bounds check also covers the case of no archive, since there are then no rows. The signal
// names no roles, so the view asks for the cell's colour again as well as its text.
void SubFileListModel::ShowNewSpace(int nRow) {
    if (nRow < 0 || nRow >= rowCount()) return;
    lSpaces[static_cast<std::size_t>(nRow)] = oArchive->GetNewFileSpace(nRow);
    emit dataChanged(index(nRow, kSpaceColumn), index(nRow, kSpaceColumn));
}

void SubFileListModel::RefreshSize(int nRow) {
    if (nRow < 0 || nRow >= rowCount()) return;
    nSizes[static_cast<std::size_t>(nRow)] = oArchive->GetActualFileSize(nRow);
    emit dataChanged(index(nRow, kSizeColumn), index(nRow, kSizeColumn));
}

// Gives 0 for a row outside the list.
std::int64_t SubFileListModel::ShownSpace(int nRow) const {
    return nRow >= 0 && nRow < rowCount() ? lSpaces[static_cast<std::size_t>(nRow)] : 0;
}

// A valid parent is a cell, and cells of a flat table have no children.
int SubFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(nSizes.size());
}

int SubFileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SubFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || oArchive == nullptr || index.row() >= rowCount()) return {};
    const int i = index.row();
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case kNameColumn: return QString::fromStdString(oArchive->GetFileName(i));
                case kSizeColumn: return QString::number(nSizes[static_cast<std::size_t>(i)]);
                case kSpaceColumn: return QString::number(ShownSpace(i));
                case kTypeColumn: return IsAfsName(oArchive->GetFileName(i)) ? QStringLiteral("Folder") : QStringLiteral("File");
                case kDateColumn: return FormatFileDate(*oArchive, i);
                default: return {};
            }
        case Qt::TextAlignmentRole:
            // Sizes line up by their last digit.
            if (index.column() == kSizeColumn || index.column() == kSpaceColumn)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return {};
        // Compares the copied space with the archive's current one: 4096 shown against 2048 is
        // blue, 2048 against 2048 keeps the view's default colour.
        case Qt::ForegroundRole:
            // A space that differs from the archive's own is shown in blue.
            if (index.column() == kSpaceColumn && ShownSpace(i) != oArchive->GetFileSpace(i)) return QBrush(Qt::blue);
            return {};
        default:
            if (role == kRoleRowIndex && index.column() == 0) return i;
            return {};
    }
}

// Row headers and other roles go to the base class, which numbers rows from 1.
QVariant SubFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case kNameColumn: return QStringLiteral("Name");
        case kSizeColumn: return QStringLiteral("Size");
        case kSpaceColumn: return QStringLiteral("Space");
        case kTypeColumn: return QStringLiteral("Type");
        case kDateColumn: return QStringLiteral("Modified Date");
        default: return {};
    }
}

}  // namespace vantrel
