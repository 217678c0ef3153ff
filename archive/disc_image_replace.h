// Replacing one file of an ISO 9660 disc image with a new file of any length, in place.
//
// The game finds its files by sector, so nothing else in the image may move. A new file that
// fits the sectors the old one occupies is written there; a longer one goes to the end of the
// image, sector aligned, and the old sectors are cleared. Either way the only bytes that change
// are the file's directory records (its extent and length, both byte orders, in the ISO 9660
// tree and in every supplementary tree such as Joliet; Rock Ridge keeps its entries inside the
// ISO 9660 records and holds no extent of its own), the volume space size of every volume
// descriptor, the old and the new extent. An image that also carries a UDF file system (a UDF
// bridge, as DVD images have) changes there too: the file's UDF entry and, when it moves, the
// partition's length and an anchor at the new last sector (archive/udf_bridge.h).
//
// The change is worked out first as a plan, from the image alone, before anything is written:
// an image whose structure is not proved sound (damaged records, data past the end of its
// volume as a further session leaves it, a file in several extents or sharing its sectors, a
// damaged UDF descriptor, or a boot structure that would keep pointing at the old sectors) is
// refused with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

// What a single-layer DVD holds; a larger image does not fit the game's disc.
inline constexpr std::int64_t kSingleLayerDvdBytes = 4'700'372'992;

class ChangeGroup;

struct DiscImageReplaceOptions {
    bool bBeyondDvd = false;  // let the image grow past a single-layer DVD
    // With a group, the replacement is the group's next step (platform/in_place_writes.h), and
    // the group's own journal beside the image is not taken for a change a kill cut short.
    ChangeGroup* pGroup = nullptr;
};

// One field of the image's own structures with its new bytes.
struct DiscImagePatch {
    std::int64_t lOffset = 0;
    Bytes bytes;
};

struct DiscImageReplacePlan {
    std::string sImageFile;
    std::string sPath;  // the file as the image lists it ("/DATA_E.AFS")
    std::int64_t lOldOffset = 0, lOldSize = 0;
    std::int64_t lNewOffset = 0, lNewSize = 0;
    bool bMoves = false;  // the new file goes to the end of the image
    std::int64_t lOldImageSize = 0, lNewImageSize = 0;
    int nRecords = 0;  // directory records that point at the file
    int nUdfEntries = 0;  // UDF file entries that point at it (a UDF bridge's one)
    // The records' extents and lengths, the volume space sizes and the UDF descriptors, in the
    // order they are written (all of them inside the old image but the last sector's anchor).
    std::vector<DiscImagePatch> patches;
    // Old sectors that are cleared: the whole old extent when the file moves, else what of it
    // lies past the new file's end.
    std::int64_t lClearOffset = 0, lClearLength = 0;
    // Set by ReplaceDiscImageFile when it first put back a change of the image that a kill cut
    // short (one line for the user).
    std::string sNotice;
};

// Works out the replacement of `sPath` (found as `FindDiscImageFile` finds it) by a file of
// `lNewSize` bytes; reads the image and writes nothing. A failure, saying why, when the image
// or the replacement is refused.
Outcome PlanDiscImageReplace(const std::string& sImageFile, std::string_view sPath, std::int64_t lNewSize,
                             const DiscImageReplaceOptions& options, DiscImageReplacePlan& plan);

// Writes the plan with the bytes of `sNewFile` as one change through the rollback journal: the
// whole replacement or, when anything fails or the process is killed, nothing (the image is put
// back and cut back to its length, at once or when it is next opened). A failure, saying why,
// when the image or the new file is no longer what the plan was made from, or a write fails.
Outcome ApplyDiscImageReplace(const DiscImageReplacePlan& plan, const std::string& sNewFile, ChangeGroup* pGroup = nullptr);

// Both steps for `sNewFile`, after putting back a change of the image a kill cut short.
Outcome ReplaceDiscImageFile(const std::string& sImageFile, std::string_view sPath, const std::string& sNewFile,
                             const DiscImageReplaceOptions& options, DiscImageReplacePlan& plan);

}  // namespace vantrel
