#include "workbench/regenerate_in_image.h"

#include "platform/binary_file.h"
#include "platform/in_place_writes.h"
#include "platform/journal.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "workbench/archive_list.h"

namespace vantrel {

bool CanRegenerateIntoImage(const clsArchiveList& list) { return !list.m_sInnerPath.empty(); }

ImageRegenOutcome RegenerateIntoImage(const clsArchiveList& list, const DiscImageReplaceOptions& options,
                                      const RegenProgress& progress) {
    ImageRegenOutcome outcome;
    if (!CanRegenerateIntoImage(list)) {
        outcome.replace = Outcome::Failure(list.m_sAfsPath + " is not inside a disc image.");
        return outcome;
    }
    const std::string& sImage = list.m_sAfsPath;
    // The archive was read from the image; a change of it that a kill cut short would be put
    // back under the list's feet.
    if (FileExists(JournalPathFor(sImage)) && (options.pGroup == nullptr || !options.pGroup->Holds(JournalPathFor(sImage)))) {
        outcome.replace = Outcome::Failure("The disc image " + sImage + " has an unfinished change; open it again first.");
        return outcome;
    }
    if (const std::int64_t lLength = RegeneratedLength(list); lLength >= 0) {
        outcome.replace = PlanDiscImageReplace(sImage, list.m_sInnerPath, lLength, options, outcome.plan);
        if (!outcome.replace) return outcome;
    }
    // The new archive is written beside the image under a name of our own, named only when it
    // is whole. What a killed regeneration left (the named file, or the side file it was
    // written in) is of our own forms and goes before this one begins.
    std::string sSide;
    outcome.regen = RegenerateBeside(list, sImage, sSide, progress);
    if (outcome.regen.Ok()) outcome.replace = ReplaceDiscImageFile(sImage, list.m_sInnerPath, sSide, options, outcome.plan);
    if (!sSide.empty()) DeleteFileAt(sSide);
    return outcome;
}

}  // namespace vantrel
