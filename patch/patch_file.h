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
// entry name. libzip writes it under a name of its own beside `sPath` and gives it that name
// only once complete. False with why in `sWhy`.
bool WritePatchFile(const std::string& sPath, const PatchManifest& manifest, const std::vector<PatchSource>& sources,
                    std::string& sWhy);

class PatchReader {
public:
    PatchReader() = default;
    ~PatchReader();
    PatchReader(const PatchReader&) = delete;
    PatchReader& operator=(const PatchReader&) = delete;
    // Opens the zip and reads its manifest. False with why in `sWhy`.
    bool Open(const std::string& sPath, std::string& sWhy);
    const PatchManifest& Manifest() const { return m_manifest; }
    // Inflates the new bytes of `change` into `out` (open for writing, at its start), checking
    // their length and digest; false with why, and then what was written must not be used.
    bool ExtractChange(const PatchChange& change, BinaryFile& out, std::string& sWhy) const;
    // Inflates them only to check their length and digest, writing nothing.
    bool CheckChange(const PatchChange& change, std::string& sWhy) const;
    // The same into the new file `sOutFile` (replaced when there; removed again on failure).
    bool ExtractChangeTo(const PatchChange& change, const std::string& sOutFile, std::string& sWhy) const;

private:
    bool Inflate(const PatchChange& change, BinaryFile* out, std::string& sWhy) const;
    zip_t* m_zip = nullptr;
    std::string m_path;
    PatchManifest m_manifest;
};

}  // namespace vantrel
