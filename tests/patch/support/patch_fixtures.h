// Shared by the patch suites: copies of an archive changed the way a modder changes them with
// the toolkit (an import when the new bytes fit, more space and a regeneration when they do
// not), patches made from them, and hand-made zips for the damaged ones.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel::testkit {

// A change of one sub-file, named by its archive path.
struct SubFileEdit {
    std::string path;
    Bytes bytes;
};

// A small nest for the command-line and window suites: a.bin (3000 bytes), SUB.AFS { in.bin
// (100 bytes) }, c.bin (10 bytes).
Bytes SmallNest();

// Makes each edit in the archive file `path` (or, for "IMAGE:PATH", in the archive inside the
// disc image): imported in place when it fits, else with its space grown to the bytes in whole
// blocks and the nest regenerated first. False when any step fails.
bool EditArchive(const std::string& path, const std::vector<SubFileEdit>& edits);

// Whether `outcome` succeeded, with its reason in `why` (for the suites' messages).
inline bool Said(const Outcome& outcome, std::string& why) {
    why = outcome.Reason();
    return outcome.Ok();
}

// Writes a zip of the named entries with libzip (stored, not compressed, unless `deflate`).
bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries, bool deflate = false);

}  // namespace vantrel::testkit
