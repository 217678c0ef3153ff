// Regeneration back into the disc image: for an archive opened inside a disc image, the
// regenerated nest replaces the archive's own file in the image in one step, however much it
// grew (it moves to the end of the image when it no longer fits its sectors; every other file
// of the image keeps its sectors).
//
// The nest is first written whole into a side file beside the image, then put into the image
// as one replacement; the side file is removed afterwards whatever happens. A replacement the
// image cannot take (see disc_image_replace.h) is found before the regeneration starts where
// the regenerated length tells it, so a long regeneration is not wasted.
#pragma once

#include <string>

#include "archive/disc_image_replace.h"
#include "workbench/regenerate.h"

namespace vantrel {

class clsArchiveList;

// The two steps' outcomes side by side: a failed regeneration says what the windows show for
// it, a refused replacement says why the image did not take the regenerated archive.
struct ImageRegenOutcome {
    RegenOutcome regen;          // the regeneration itself
    Outcome replace;             // putting it into the image (and the checks before either)
    DiscImageReplacePlan plan;   // what the replacement did
    bool Ok() const { return regen.Ok() && replace.Ok(); }
};

// True when the list's opened archive lies inside a disc image, so it can be regenerated into it.
bool CanRegenerateIntoImage(const clsArchiveList& list);

// Regenerates the list's nest and puts it into the disc image in place of the opened archive.
// The archive list still describes the image as it was opened; it must be opened again.
ImageRegenOutcome RegenerateIntoImage(const clsArchiveList& list, const DiscImageReplaceOptions& options,
                                      const RegenProgress& progress = {});

}  // namespace vantrel
