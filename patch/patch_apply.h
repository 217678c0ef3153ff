// Applying a patch to a third copy of an archive, a disc image or a game folder.
//
// Every change is checked before anything is written: its place must exist (the sub-file at its
// archive path, with its stored name, or the file in the image), and its bytes must be those the
// patch was made from (then the change is made) or already those it makes (then it is skipped).
// Any other bytes are a conflict; a patch with conflicts is refused as a whole, nothing written,
// unless forced, when the conflicting places are overwritten too. A place that is missing can
// never be forced.
//
// The changes are then made through the toolkit's ordinary writes: a sub-file's new bytes go
// into its slot in place when they fit it (the import); when they do not, the archive's nest is
// regenerated with the space the patch gives the sub-file (carried up every enclosing archive)
// and the bytes imported into it. For a file of its own (the archive, or an archive of a game
// folder), the regenerated archive is written beside it and renamed over it; for an archive
// inside a disc image, the regenerated archive is put into the image (moving to its end when it
// grew). A game folder's fields are checked the same way (the value the patch was made from, or
// the one it makes already), then set through the records and written by one save of the data
// set. Whole files (an archive whose own shape changed, a file of an image) replace the old one
// the same ways. All of these writes are steps of one change (platform/in_place_writes.h,
// ChangeGroup): a failure or a kill at any step leaves every file of the target as it was, or
// (once the last step is made) the whole patch applied.
#pragma once
#include <string>
#include <vector>
#include "archive/disc_image_replace.h"
#include "patch/patch_file.h"
#include "workbench/regenerate.h"

namespace vantrel {

struct PatchStep {
    enum class Action {
        Write,     // the new bytes fit the place: written in place
        Grow,      // they do not: the archive is regenerated with more space
        Replace,   // a whole file is replaced
        Skip,      // already the new bytes
        Conflict,  // neither the old bytes nor the new
        Missing,   // the place is not there
    };
    // Copies: the plan outlives the patch it was made from. A game folder's step is a field.
    PatchChange change;
    FieldChange field;
    bool bField = false;
    Action action = Action::Skip;
    std::string sWhy;  // for a conflict or a missing place
    bool bForced = false;  // a conflict that --force makes a write
    // Where the change lies, as the plan shows it.
    std::string Where() const { return bField ? field.Where() : change.Where(); }
};

struct PatchPlan {
    std::vector<PatchStep> steps;
    std::string sNotice;  // a change of the target that a kill cut short, put back first
    int Count(PatchStep::Action action) const;
    // Changes that write: writes, grows and replacements, forced conflicts included.
    int Writes() const;
};

// The word a plan line shows for an action: "write", "grow", "replace", "skip", "conflict",
// "missing".
const char* PatchActionName(PatchStep::Action action);

struct PatchApplyOptions {
    bool bForce = false;
    DiscImageReplaceOptions image;
};

// Checks every change of the patch against `sTarget` and says what applying would do (a change
// of the target that a kill cut short is put back first). A failure, saying why, when the
// target cannot be read or is not of the patch's kind.
Outcome PlanPatch(const PatchReader& patch, const std::string& sTarget, const PatchApplyOptions& options, PatchPlan& plan);

// Plans (as above), then applies: refused with nothing written when a place is missing, or a
// change conflicts and the options do not force it. `progress` hears of regenerations.
Outcome ApplyPatch(const PatchReader& patch, const std::string& sTarget, const PatchApplyOptions& options, PatchPlan& plan,
                   const RegenProgress& progress = {});

}  // namespace vantrel
