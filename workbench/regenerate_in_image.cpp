#include "workbench/regenerate_in_image.h"

#include "platform/binary_file.h"
#include "platform/journal.h"
#include "platform/replacing_file.h"
#include "workbench/archive_list.h"

namespace vantrel {

bool CanRegenerateIntoImage(const clsArchiveList& list) { return !list.m_sInnerPath.empty(); }

ImageRegenOutcome RegenerateIntoImage(const clsArchiveList& list, const DiscImageReplaceOptions& options,
                                      const RegenProgress& progress) {
    ImageRegenOutcome outcome;
    if (!CanRegenerateIntoImage(list)) {
        outcome.sReplaceReason = list.m_sAfsPath + " is not inside a disc image.";
        return outcome;
    }
    const std::string& sImage = list.m_sAfsPath;
    // The archive was read from the image; a change of it that a kill cut short would be put
    // back under the list's feet.
    if (FileExists(JournalPathFor(sImage))) {
        outcome.sReplaceReason = "The disc image " + sImage + " has an unfinished change; open it again first.";
        return outcome;
    }
    if (const std::int64_t lLength = RegeneratedLength(list); lLength >= 0) {
        if (const Outcome planned = PlanDiscImageReplace(sImage, list.m_sInnerPath, lLength, options, outcome.plan); !planned) {
            outcome.sReplaceReason = planned.Reason();
            return outcome;
        }
    }
    std::string sSide;
    BinaryFile side;
    side.Adopt(CreateSideFile(sImage, sSide));
    if (!side.IsOpen()) {
        outcome.regen = {RegenResult::CannotCreate, {}, LastFileError()};
        return outcome;
    }
    outcome.regen = RegenerateArchive(list, sSide, progress);
    if (outcome.regen.Ok())
        if (const Outcome replaced = ReplaceDiscImageFile(sImage, list.m_sInnerPath, sSide, options, outcome.plan); !replaced)
            outcome.sReplaceReason = replaced.Reason();
    DeleteFileAt(sSide);
    return outcome;
}

}  // namespace vantrel
