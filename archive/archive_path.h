// Archive paths: decimal sub-file indexes separated by "/", one per nesting level ("1/1/2/2/0"),
// naming a sub-file of an archive inside an archive inside a file.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// The absolute offset in sFile of the sub-file the path names, reading the AFS headers straight
// from the file; the outermost archive starts at lBaseOffset (normally 0).
//
// The walk follows the path as far as it can: when a deeper level is not an archive, or its
// index is out of range, the offset reached at the level above is returned. −1 when even the
// first index cannot be followed (no archive at lBaseOffset, index negative or not below the
// count); 0 when the file cannot be opened. Each piece is read as a number the lenient way (leading
// digits, nothing else): "x" reads as 0. An empty piece (a doubled or trailing "/") ends the walk
// there, so "1/" names the same sub-file as "1", and an empty path or one starting with "/"
// gives −1.
std::int64_t ResolveArchivePath(const std::string& sFile, std::int64_t lBaseOffset, const std::string& sArchivePath);

}  // namespace vantrel
