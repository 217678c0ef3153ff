// Making a patch: what differs between two copies of an archive or of a disc image, in the
// terms the toolkit knows them.
//
// Archives are compared sub-file by sub-file, matched by archive path through every level of
// nesting. A nested archive whose shape changed (another count of sub-files, or other names) is
// recorded whole, as the sub-file of its parent it is; so is the opened archive itself, as the
// whole file. Disc images are compared file by file, matched by their path in the image (both
// must hold the same files); archives inside them as above, other files whole. Game folders of
// one edition are compared field by field: every player's and team's fields by name
// (patch/game_fields.h), and the sub-files of their other archives (GameFolderArchives) by
// their file in the folder and archive path, as archives are.
#pragma once
#include <string>
#include <vector>
#include "patch/patch_file.h"
#include "patch/patch_manifest.h"

namespace vantrel {

class clsWE7GameData;

// The changes from `sOld` to `sNew` (two archive files, two disc images or two game folders),
// and where the new bytes of each lie; a failure, saying why, when they cannot be compared.
Outcome DiffForPatch(const std::string& sOld, const std::string& sNew, PatchManifest& manifest, std::vector<PatchSource>& sources);

// DiffForPatch, then WritePatchFile to `sPatch`.
Outcome MakePatch(const std::string& sOld, const std::string& sNew, const std::string& sPatch, PatchManifest& manifest);

// The archives of a game folder whose sub-files a patch compares, sorted, as a patch names them
// ("/FILEDATA.AFS", "/dat/DATA.AFS"): every file below the folder that begins as an archive, but
// the over archive (its tables are the data set's fields) and hidden names, never through a link.
std::vector<std::string> GameFolderArchives(const std::string& sFolder, const clsWE7GameData& data);

}  // namespace vantrel
