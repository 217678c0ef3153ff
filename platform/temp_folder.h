// The private per-user temporary folder and unnamed scratch files in it.
#pragma once

#include <string>

#include "platform/binary_file.h"

namespace vantrel {

// The private per-user temporary folder: $TMPDIR (or /tmp) + "afsvantrel-<uid>/", created with
// mode 0700. Refused (empty text) when it exists but belongs to another user, is not a folder or
// is open to others, so fixed temporary names cannot be planted there. Ends in "/".
std::string GetTempFolder();

// Opens an unnamed file in the private temporary folder for scratch data; it is gone as soon
// as it is closed (or the program ends). False when none can be made.
bool OpenScratchFile(BinaryFile& file);

}  // namespace vantrel
