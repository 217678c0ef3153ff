// Whole-nest regeneration: the opened file and every archive nested in it written afresh into
// a new file, each with the new reserved spaces of its sub-files.
//
// The opened file is only read. The new file is written beside the chosen path under a
// temporary name and renamed into place at the end, so a failed or cancelled regeneration
// leaves nothing behind under the chosen name (and an existing file there stays as it was).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/binary_file.h"
#include "platform/outcome.h"

namespace vantrel {

class clsArchiveList;

enum class RegenResult {
    Ok,
    SameAsOpened,      // the chosen path is the opened file (any spelling, any link)
    CannotReadSource,  // the opened file cannot be read
    NestedTooLarge,    // a nested archive would outgrow the space its parent reserves for it
    TooLarge,          // an offset would not fit the archive format's 32-bit fields
    CannotCreate,      // the new file cannot be created
    WriteFailed,       // writing or renaming the new file failed
    Cancelled,
};

// Success, or which check or step failed and why. The reason is, for NestedTooLarge and
// TooLarge, a sentence to show as it is; for CannotCreate and WriteFailed the system's words,
// which callers put after the name of the file they meant to write ("Cannot write NEW.AFS: No
// space left on device."); for the others a short sentence the windows replace by their own
// fixed texts.
struct RegenOutcome : Outcome {
    RegenOutcome() = default;
    RegenOutcome(RegenResult r, std::string sWhy)
        : Outcome(r == RegenResult::Ok ? Outcome::Success() : Outcome::Failure(std::move(sWhy))), result(r) {}
    RegenResult result = RegenResult::Ok;
    // True when Reason() is a sentence to show as it is (a check made before writing).
    bool ReasonIsSentence() const { return result == RegenResult::NestedTooLarge || result == RegenResult::TooLarge; }
};

// Called with the bytes written so far and the length of the new file; false cancels.
using RegenProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// True when `path` names the opened archive file: the same text ignoring case, or the same
// file on disk reached another way (relative path, symbolic or hard link).
bool IsOpenedArchive(const clsArchiveList& list, const std::string& path);

// The file a regeneration offers to write: beside the opened archive file with ".new" added
// ("DATA_E.AFS.new"); for an archive inside a disc image, its own name beside the image.
std::string DefaultRegeneratedPath(const clsArchiveList& list);

// True when archive j of `list` (j ≥ 1, read from `source`, the opened file) is written afresh
// into its parent's slot by a regeneration: the parent's entry is named like an archive and
// starts where j was loaded, and j holds sub-files or at least the signature. Otherwise the
// entry's data is copied as it stands.
bool IsRebuiltNestedArchive(const clsArchiveList& list, std::int32_t j, BinaryFile& source);

// Length of the file a regeneration would write now, or −1 when it would fail its checks.
std::int64_t RegeneratedLength(const clsArchiveList& list);

// Writes the list's opened archive (the file, or its extent inside a disc image) and its nest
// to `outPath`; a disc image itself is never rebuilt. Every check (nested archives
// that would outgrow their slots, offsets beyond the format) is made before anything is
// written. Sub-files named like archives that hold no loaded archive are copied unchanged
// into their new slots. The archive list and the new reserved spaces are left as they were.
RegenOutcome RegenerateArchive(const clsArchiveList& list, const std::string& outPath, const RegenProgress& progress = {});

// Regenerates the list's archive into a new side file of `target` (CreateSideFile; what killed
// writers left in the target's folder goes first) and sets `sidePath` to it (empty when none
// could be made), for the caller to put in place or remove. The name is taken and given up again at once, so that the regeneration
// writes a file without a name (where the file system has them) and names it only when whole:
// a kill leaves nothing, and no open file stands at the name (Windows replaces no open file).
RegenOutcome RegenerateBeside(const clsArchiveList& list, const std::string& target, std::string& sidePath,
                              const RegenProgress& progress = {});

}  // namespace vantrel
