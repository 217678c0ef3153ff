// The CES tool's import: for every CES file of a folder, the WAV file of the same base name is
// encoded into a copy of that CES sound, and the result is written, wrapped again, into the
// subfolder "OK". The source CES files are only ever read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/outcome.h"

namespace vantrel {

// Name of the subfolder that receives the new CES files.
inline constexpr const char* kCesOutputFolder = "OK";

// The WAV file paired with a CES file: the name up to its last ".CES" (any case) followed by
// ".WAV", found in the CES file's folder without regard to case.
std::string CesWavPathFor(const std::string& sCesPath);

// Where the new CES file goes: the CES file's folder, "OK/", the CES file's name.
std::string CesOutputPathFor(const std::string& sCesPath);

// Encodes the WAV file into the sound of the CES file (a compressed wrapper) through a working
// copy beside the CES file, and writes the result as a wrapper with the CES tag into the "OK"
// subfolder. The working copy is a side file of the toolkit's own form (never a name a user's
// file could have, never written through a link) and is removed on every path out. The reason
// of a failure says what could not be read or written.
Outcome ImportWavIntoCes(const std::string& sWavPath, const std::string& sCesPath);

// Called before each CES file with its position (0-based), the number of CES files and the
// name; returning false stops the import after the files done so far.
using CesImportProgress = std::function<bool(int nIndex, int nCount, const std::string& sName)>;

// Hears of each pair that failed: the CES path and the reason.
using CesImportFailure = std::function<void(const std::string& sCesPath, const std::string& sReason)>;

// Imports every CES/WAV pair of the folder (creating "OK" first) and returns how many pairs
// succeeded. Pairs that fail are skipped (and told to `onFailure`). An empty folder path
// imports nothing.
std::int32_t ImportCesFolder(const std::string& sFolder, const CesImportProgress& progress = {},
                             const CesImportFailure& onFailure = {});

}  // namespace vantrel
