// Changing the new reserved space of one sub-file. The change is carried up through every
// enclosing archive, so that the space reserved for a nested archive in its parent grows by
// exactly what the nested archive grows, at every level up to the opened file, and the
// projected size of the regenerated file (the list's m_lModifiedSize) follows it.
#pragma once

#include <cstdint>

namespace vantrel {

class clsArchiveList;

// Sets the new reserved space of sub-file `i` of archive `k` of the archive list to `value`
// and adds the same difference to each enclosing entry and to the list's m_lModifiedSize. No reserved
// space ever becomes negative: a lowering that would take this one or an enclosing entry below
// 0 is cut short to what they allow. Returns the difference applied.
std::int64_t ChangeNewFileSpace(clsArchiveList& list, std::int32_t k, std::int32_t i, std::int64_t value);

}  // namespace vantrel
