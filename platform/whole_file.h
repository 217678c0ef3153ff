// Writing a whole file from bytes held in memory: a working file created anew, or a user's file
// replaced whole or not at all.
#pragma once

#include <string>

#include "platform/bytes.h"
#include "platform/replacing_file.h"

namespace vantrel {

// Creates the file anew (never through a link, Mode::Create) with exactly these bytes, for
// working and temporary files. False when it cannot be created or written whole; a file that
// was created but came out short is removed again.
bool WriteWholeFile(const std::string& sFile, ByteView content);

// Writes a user's file with exactly these bytes, whole or not at all: through a ReplacingFile,
// so that whenever anything fails an existing file of that name stays as it was. `sync` as for
// ReplacingFile::Commit. False (with LastFileError) when the file could not be written.
bool ReplaceWholeFile(const std::string& sFile, ByteView content, ReplacingFile::Sync sync = ReplacingFile::Sync::Flush);

}  // namespace vantrel
