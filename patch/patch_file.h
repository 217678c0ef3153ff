// The patch file: a zip holding "manifest.json" (patch/patch_manifest.h) and, for each change,
// one entry "data/NNNNNN" with the new bytes. libzip writes and reads it.
//
// Reading trusts nothing of the zip: the manifest is inflated only when the zip says it is at
// most kMaxPatchManifestBytes long, and never beyond that; an entry's bytes are inflated only
// when the zip gives them the length the manifest gives, never one byte further, and straight
// into a file in pieces, so neither memory nor disk grows with what a hostile zip claims. The
// bytes must then have the manifest's digest, or they are refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "patch/patch_manifest.h"
#include "platform/binary_file.h"
#include "platform/outcome.h"

typedef struct zip zip_t;

namespace vantrel {

// Where the new bytes of a change lie when the patch is written: `lLength` bytes of `sFile`
// from `lOffset`.
struct PatchSource {
    std::string sFile;
    std::int64_t lOffset = 0;
    std::int64_t lLength = 0;
};

// Writes the patch: the manifest and, for change n, the bytes of sources[n] under the change's
// entry name. libzip lays the zip out, writing it through a source of ours into a side file
// beside `sPath` (platform/replacing_file.h: created exclusively, never through a link, tagged as
// ours), which takes the name only once complete and flushed; a failure or a kill leaves an
// existing file of that name as it was, and nothing but a side file of ours, which the next
// write of the same patch removes.
Outcome WritePatchFile(const std::string& sPath, const PatchManifest& manifest, const std::vector<PatchSource>& sources);

class PatchReader {
public:
    PatchReader() = default;
    ~PatchReader();
    PatchReader(const PatchReader&) = delete;
    PatchReader& operator=(const PatchReader&) = delete;
    // Opens the zip and reads its manifest.
    Outcome Open(const std::string& sPath);
    const PatchManifest& Manifest() const { return m_manifest; }
    // Inflates the new bytes of `change` into `out` (open for writing, at its start), checking
    // their length and digest; on failure what was written must not be used.
    Outcome ExtractChange(const PatchChange& change, BinaryFile& out) const;
    // Inflates them only to check their length and digest, writing nothing.
    Outcome CheckChange(const PatchChange& change) const;
    // The same into the new file `sOutFile` (replaced when there; removed again on failure).
    Outcome ExtractChangeTo(const PatchChange& change, const std::string& sOutFile) const;

private:
    Outcome Inflate(const PatchChange& change, BinaryFile* out) const;
    zip_t* m_zip = nullptr;
    std::string m_path;
    PatchManifest m_manifest;
};

}  // namespace vantrel
