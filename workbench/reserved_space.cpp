#include "workbench/reserved_space.h"

#include <algorithm>

#include "workbench/archive_list.h"

namespace vantrel {

namespace {

// Calls `visit(archive, index)` for sub-file i of archive k and then for the entry of every
// enclosing archive, up to the opened file.
template <typename Visit>
void ForEachEnclosing(const clsArchiveList& list, std::int32_t k, std::int32_t i, Visit visit) {
    while (list.Contains(k)) {
        const AfsNode& node = list.Node(k);
        visit(*node.oArchive, i);
        i = node.lEntryIndex;
        k = node.lParentArchive;
    }
}

}  // namespace

std::int64_t ChangeNewFileSpace(clsArchiveList& list, std::int32_t k, std::int32_t i, std::int64_t value) {
    if (!list.Contains(k) || !list.Archive(k).InRange(i)) return 0;
    std::int64_t d = std::max<std::int64_t>(value, 0) - list.Archive(k).GetNewFileSpace(i);
    ForEachEnclosing(list, k, i, [&](const clsAfsFile& a, std::int32_t index) {
        if (a.InRange(index)) d = std::max(d, -a.GetNewFileSpace(index));
    });
    if (d == 0) return 0;
    ForEachEnclosing(list, k, i, [&](clsAfsFile& a, std::int32_t index) {
        if (a.InRange(index)) a.SetNewFileSpace(index, a.GetNewFileSpace(index) + d);
    });
    list.m_lModifiedSize += d;
    return d;
}

}  // namespace vantrel
