// The SPF tool's import. An SPF file is a compressed wrapper (media/compressed_wrapper.h) of the
// ADX sound tag whose content is a 32-byte header followed, at the offset the header gives, by
// one ADX stream. The import puts the ADX file of the same base name in place of that stream,
// keeping the SPF's header data, and writes the SPF back. The new content is built in a working
// copy beside the SPF, a side file of the toolkit's own form (never a name a user's file could
// have, never written through a link), and compressed from there into the SPF, which it
// replaces only whole; the working copy is removed on every path out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/outcome.h"

namespace vantrel {

namespace spf {
// Offsets in the decompressed content (little-endian).
inline constexpr std::int64_t kStreamLength = 12;
inline constexpr std::int64_t kStreamOffset = 16;
inline constexpr std::int64_t kHeaderSize = 32;
// The ADX header bytes the import rewrites.
inline constexpr std::int64_t kAdxHeaderSize = 20;
}  // namespace spf

// The ADX file paired with an SPF file: the name up to its last ".SPF" (any case) followed by
// ".ADX", found in the SPF file's folder without regard to case. Empty text when there is none.
std::string SpfAdxPathFor(const std::string& sSpfPath);

// Replaces the ADX stream inside the SPF by the ADX file. The ADX must have the channel count
// and sample rate of the SPF's stream and hold all the frames its sample count needs; its
// signature offset may differ. The SPF is left as it was whenever the import fails; the
// outcome says why.
Outcome ImportAdxIntoSpf(const std::string& sAdxPath, const std::string& sSpfPath);

// Hears of each pair that failed: the SPF path and the reason.
using SpfImportFailure = std::function<void(const std::string& sSpfPath, const std::string& sReason)>;
// Called before each SPF file with its position (0-based), the number of SPF files and the
// name; returning false stops the import after the files done so far.
using SpfImportProgress = std::function<bool(int nIndex, int nCount, const std::string& sName)>;

// Imports every SPF file of the folder that has an ADX partner and returns how many succeeded.
// SPF files without a partner are skipped silently. An empty folder path imports nothing.
std::int32_t ImportSpfFolder(const std::string& sFolder, const SpfImportFailure& onFailure = {},
                             const SpfImportProgress& progress = {});

}  // namespace vantrel
