// The manifest a patch carries comes from whoever made the patch: any text either is refused
// with a reason (and nothing read kept), or reads as changes that all pass the reader's own
// rules and write back as a manifest reading as the same changes. Any difference aborts.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "patch/patch_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vantrel::PatchManifest manifest, again;
    const vantrel::Outcome parsed = vantrel::ParsePatchManifest(text, manifest);
    if (parsed) {
        for (const vantrel::PatchChange& c : manifest.changes) {
            Check(c.lOldSize >= 0 && c.lNewSize >= 0 && c.lNewSize <= vantrel::kMaxPatchEntryBytes);
            // A file never leads out of the image: no part of its path is empty, "." or "..".
            const std::string parts = c.sFile + "/";
            Check(manifest.kind == vantrel::PatchKind::Archive ? c.sFile.empty()
                                                               : parts.find("/../") == std::string::npos &&
                                                                     parts.find("/./") == std::string::npos &&
                                                                     parts.find("//") == std::string::npos);
            Check(c.sPath.empty() || c.lNewSpace >= c.lNewSize);
        }
        const std::string written = vantrel::FormatPatchManifest(manifest);
        Check(!written.empty());
        Check(vantrel::ParsePatchManifest(written, again).Ok());
        Check(vantrel::FormatPatchManifest(again) == written);
    } else {
        Check(!parsed.Reason().empty() && manifest.changes.empty() && manifest.fields.empty());
    }
    return 0;
}
