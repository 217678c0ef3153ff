// The manifest pack reads from a user's folder: any text either is refused with a reason or
// reads as entries that write back as a manifest reading as the same entries. The stored-name
// escapes carry any 32 bytes there and back. Any difference aborts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "workbench/pack_manifest.h"

namespace {

bool Same(const vantrel::ManifestEntry& a, const vantrel::ManifestEntry& b) {
    return a.file == b.file && a.folder == b.folder && a.space == b.space && a.size == b.size && a.copy == b.copy &&
           a.name == b.name && std::equal(std::begin(a.date), std::end(a.date), std::begin(b.date));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<vantrel::ManifestEntry> entries, again;
    const vantrel::Outcome parsed = vantrel::ParseManifest(text, entries);
    if (parsed) {
        Check(vantrel::ParseManifest(vantrel::FormatManifest(entries), again).Ok());
        Check(entries.size() == again.size());
        for (std::size_t i = 0; i < entries.size(); ++i) Check(Same(entries[i], again[i]));
    } else {
        Check(!parsed.Reason().empty());
    }
    const vantrel::Bytes name(data, data + std::min<std::size_t>(size, 32));
    vantrel::Bytes back;
    Check(vantrel::UnescapeStoredName(vantrel::EscapeStoredName(name), back) && back == name);
    return 0;
}
