// What the export and import commands do with the archive list, without any window: the main
// window and the command line both call these and show or print the results themselves.
//
// Sub-files are matched to files on disk by name, always through SubFileNames, so a name from
// the archive never leads outside the chosen folder and no two sub-files share one file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/afs_file.h"
#include "platform/bytes.h"
#include "platform/outcome.h"

namespace vantrel {

class clsArchiveList;

// Every sub-file index of the archive, in table order.
std::vector<std::int32_t> AllSubFiles(const clsAfsFile& archive);

// The file name of every sub-file on disk, by index: its SafeFileName, except that a name an
// earlier sub-file already has (compared ignoring case, as many file systems compare names)
// is made unique by the sub-file's index: "_" and the index in four digits before the
// extension ("S0_0007.BIN", "DATA_0012"). Export and import use the same names, so an
// exported folder imports back sub-file by sub-file.
std::vector<std::string> SubFileNames(const clsAfsFile& archive);

// Hears of each file an export or import could not handle: its path and the sentence to show.
using FileFailure = std::function<void(const std::string& path, const std::string& reason)>;

// ExtractSingleFile of sub-file i to `path`; the reason of a failure is "Cannot write <path>:
// <why>.". Never writes over the archive's own file.
Outcome ExtractSubFile(const clsAfsFile& archive, std::int32_t i, const std::string& path);

// Extracts each listed sub-file to `folder` (ending in "/") under its SubFileNames name,
// replacing existing files other than the archive's own file. Calls `onFailure` for each file
// that could not be written ("Cannot write <path>: <why>.") and `onProgress` after each
// sub-file, written or not, with the bytes of the listed sub-files done so far and in all (as
// the regeneration and packing report theirs); returning false stops the export. Returns the
// number written.
std::int32_t ExportSubFiles(const clsAfsFile& archive, const std::vector<std::int32_t>& indexes,
                            const std::string& folder, const FileFailure& onFailure = {},
                            const std::function<bool(std::int64_t done, std::int64_t total)>& onProgress = {});

// What an export shows when not every file was written: the count line "<n> Files Exported!",
// the first failure and how many more there were, one per line ("\n").
std::string ExportShortfallText(std::int32_t written, const std::vector<std::string>& failures);

// True when the whole slot of sub-file i of archive k of `list` lies inside the space each
// enclosing archive reserves for the archive holding it. A damaged nested table could
// otherwise make an import overwrite the sub-files that follow in a parent.
bool SlotInsideNest(const clsArchiveList& list, std::int32_t k, std::int32_t i);

// The part of the opened file archive k may be written in: for a nested archive the slot its
// parent reserves for it, narrowed by every enclosing archive's; for the opened archive the
// whole file, or its extent when it lies inside a disc image. False when k is not in the
// archive list.
bool NestBounds(const clsArchiveList& list, std::int32_t k, std::int64_t& from, std::int64_t& to);

// RebuildNameBlock of archive k, kept inside NestBounds: a failure (nothing written) when a
// damaged table puts the name block outside the space the parents reserve for the archive.
Outcome RebuildNameBlockInNest(clsArchiveList& list, std::int32_t k, ChangeGroup* pGroup = nullptr);

// Imports `path` into sub-file i of archive k: ImportSingleFile (which makes the archive
// writable only once the import goes ahead, and rewrites the archive's name block inside
// NestBounds in the same change), refused when the slot reaches outside the nest or `path` is
// the opened archive itself. The reason as for ImportSingleFile. With a group, the import is
// the group's next step.
Outcome ImportSubFile(clsArchiveList& list, std::int32_t k, std::int32_t i, const std::string& path,
                      const std::function<void()>& notEnoughRoom, ChangeGroup* pGroup = nullptr);

// The sub-file of the archive list whose data starts at the absolute `offset` of the opened
// file, as archive k and sub-file i: one with data that is not itself a loaded nested archive
// (whose slot holds sub-files of their own). False when there is none.
bool FindSubFileAt(const clsArchiveList& list, std::int64_t offset, std::int32_t& k, std::int32_t& i);

// Sub-file i of archive k, its actual size of bytes; a failure, saying why, when it cannot be
// read whole.
Outcome ReadSubFile(const clsArchiveList& list, std::int32_t k, std::int32_t i, Bytes& out);

// ImportSubFile of `content`, which is first written to a file of our own in the private
// temporary folder (removed again afterwards).
Outcome ImportSubFileContent(clsArchiveList& list, std::int32_t k, std::int32_t i, ByteView content,
                             const std::function<void()>& notEnoughRoom);

// Imports into each listed sub-file of archive k the file of `folder` whose name is its
// SubFileNames name, looked up without regard to case (the exact name first); the name block
// is not rewritten. `notEnoughRoom` is passed on to ImportSingleFile; `onFailure` gets each
// file not imported with the sentence to show ("Cannot open <path>." for a file that is
// missing, unreadable or too large). Returns the number imported.
std::int32_t ImportSubFiles(clsArchiveList& list, std::int32_t k, const std::vector<std::int32_t>& indexes,
                            const std::string& folder, const std::function<void()>& notEnoughRoom,
                            const FileFailure& onFailure = {});

// Follows an archive path ("1/0/3") through `list`: archive `k` and sub-file `i`
// of the last index. False when a part is not a decimal index, an index is out of range, or
// an inner index names a sub-file that is not a loaded nested archive.
bool FindSubFile(const clsArchiveList& list, const std::string& path, std::int32_t& k, std::int32_t& i);
// The archive-list index of the nested archive a path names; 0 for the empty path; −1 when
// the path names no loaded archive.
std::int32_t FindArchive(const clsArchiveList& list, const std::string& path);

}  // namespace vantrel
