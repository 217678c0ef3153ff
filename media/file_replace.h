// Writing a whole file without ever leaving the user's old one half-replaced: the new content
// goes to a file of its own beside the target and is renamed over the target only once it is
// complete. Until then the old file stays exactly as it was, and whenever writing fails it is
// still there.
#pragma once

#include <string>

#include "workbench/platform/bytes.h"

namespace vantrel {

// Writes `data` to a new file beside `sTarget` (a name no other file has, with the permissions
// of `sTarget` when it exists) and renames it over `sTarget`. False when the file cannot be
// created, written or renamed; nothing is then left beside the target.
bool ReplaceFileWith(const std::string& sTarget, ByteView data);

}  // namespace vantrel
