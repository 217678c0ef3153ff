// File names on disk for sub-files. A sub-file's name comes from the archive, which anyone may
// have written, so it is never used as a path: exporting or importing by name must stay
// inside the folder the user chose.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// The name under which sub-file `nIndex` called `name` is written to or read from a folder:
// the name itself when it is a plain file name, else a safe one. Path separators ("/", "\")
// and drive colons (":") and control characters (U+0000 .. U+001F, U+007F .. U+009F) become "_", every ".." becomes "__", and a
// name that is then empty or "." becomes "SUBFILE_" and the index in four digits
// ("SUBFILE_0007").
std::string SafeFileName(const std::string& name, std::int32_t nIndex);

}  // namespace vantrel
