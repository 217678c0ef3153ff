#include "workbench/reserved_space.h"

#include <algorithm>

#include "workbench/archive_list.h"

namespace vantrel {

namespace {

// Calls `visit(archive, index)` for sub-file i of archive k and then for the entry of every
// enclosing archive, up to the opened file.
template <typename Visit>
void ForEachEnclosing(std::int32_t k, std::int32_t i, Visit visit) {
    while (k >= 0 && k <= g_nLastArchive) {
        const AfsNode& node = g_Archives[static_cast<std::size_t>(k)];
        visit(*node.oArchive, i);
        i = node.lEntryIndex;
        k = node.lParentArchive;
    }
}

}  // namespace

std::int64_t ChangeNewFileSpace(std::int32_t k, std::int32_t i, std::int64_t value) {
    if (k < 0 || k > g_nLastArchive || !ListedArchive(k).InRange(i)) return 0;
    std::int64_t d = std::max<std::int64_t>(value, 0) - ListedArchive(k).GetNewFileSpace(i);
    ForEachEnclosing(k, i, [&](const clsAfsFile& a, std::int32_t index) {
        if (a.InRange(index)) d = std::max(d, -a.GetNewFileSpace(index));
    });
    if (d == 0) return 0;
    ForEachEnclosing(k, i, [&](clsAfsFile& a, std::int32_t index) {
        if (a.InRange(index)) a.SetNewFileSpace(index, a.GetNewFileSpace(index) + d);
    });
    g_lModifiedSize += d;
    return d;
}

}  // namespace vantrel
