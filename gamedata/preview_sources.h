// Where the editor finds the game's own media at each load: archives nested in the game's data
// archive hold the national flags of the tree, the pictures and palettes of the face and boots
// previews and the recorded call-name voices. Decoded pictures are cached as bitmap files in the
// private temporary folder (names beginning "WE7E_FLAG.TMP", "WE7E_BOOT.TMP", "WE7E_FACE.TMP")
// from the load that makes them until the next load or until the editor closes.
#pragma once

#include <string>
#include <vector>

#include "archive/afs_file.h"
#include "gamedata/previews.h"
#include "media/bitmap.h"

namespace vantrel {

class clsMediaPack;
class clsWE7GameData;

// The archives of prebuilt faces, montage face parts and call-name voices (empty when the
// edition or the data archive lacks them).
struct PreviewArchives {
    clsAfsFile faces, faceParts, voices;
};

// Deletes every cache file of the previews and flags in the temporary folder (nothing without
// one).
void DeletePreviewCaches(const std::string& tempFolder);

// Finds what the previews read in the data set's data archive, after deleting the cache files
// of the last load: the boots pack is copied into the boots cache, the skin palettes are found
// where the media reader finds them (kept as a cache file of their own when the reader found
// them in an inflated copy), and the three archives are loaded into `archives`, which the
// result's archive pointers then name. Cache bases are empty without a usable temporary folder;
// places the edition or the data archive lacks are empty. The reader is left without a
// temporary file.
PreviewSources FindPreviewSources(const clsWE7GameData& data, const std::string& tempFolder, clsMediaPack& reader,
                                  PreviewArchives& archives);

// The national flags: bitmap t is picture t of the flag pack, the flag of team t, for every team.
// A picture that cannot be decoded is a default (empty) bitmap in its place, so that the positions
// keep naming their teams. Empty when there is no flag pack or no temporary folder to decode
// through (the cache files used are removed again).
std::vector<Bitmap> ReadTeamFlags(const clsWE7GameData& data, const std::string& tempFolder, clsMediaPack& reader);

}  // namespace vantrel
