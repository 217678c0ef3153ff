// What the export and import commands do with the archive list, without any window: the main
// window and the command line both call these and show or print the results themselves.
//
// Sub-files are matched to files on disk by name, always through SafeFileName, so a name
// from the archive never leads outside the chosen folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/afs_file.h"
#include "platform/system_texts.h"

namespace vantrel {

// Every sub-file index of the archive, in table order.
std::vector<std::int32_t> AllSubFiles(const clsAfsFile& archive);

// `folder` (ending in "/") followed by the safe file name of sub-file i.
std::string SubFilePath(const std::string& folder, const clsAfsFile& archive, std::int32_t i);

// Extracts each listed sub-file to SubFilePath(folder, …), replacing existing files other
// than the archive's own file. Calls `onFailure` with the path of each file that could not be
// written; returns the number written.
std::int32_t ExportSubFiles(const clsAfsFile& archive, const std::vector<std::int32_t>& indexes,
                            const std::string& folder,
                            const std::function<void(const std::string& path)>& onFailure = {});

// True when the whole slot of sub-file i of archive k of the archive list lies inside the
// space each enclosing archive reserves for the archive holding it. A damaged nested table
// could otherwise make an import overwrite the sub-files that follow in a parent.
bool SlotInsideNest(std::int32_t k, std::int32_t i);

// The part of the opened file archive k may be written in: for a nested archive the slot its
// parent reserves for it, narrowed by every enclosing archive's; for the opened archive the
// whole file, or its extent when it lies inside a disc image. False when k is not in the
// archive list.
bool NestBounds(std::int32_t k, std::int64_t& from, std::int64_t& to);

// RebuildNameBlock of archive k, kept inside NestBounds: false (nothing written) when a
// damaged table puts the name block outside the space the parents reserve for the archive.
bool RebuildNameBlockInNest(std::int32_t k);

// Imports `path` into sub-file i of archive k: ImportSingleFile, refused (false) when the
// slot reaches outside the nest.
bool ImportSubFile(std::int32_t k, std::int32_t i, const std::string& path, const std::function<void()>& notEnoughRoom);

// Imports SubFilePath(folder, …) into each listed sub-file of archive k (the name block is not
// rewritten). `notEnoughRoom` is passed on to ImportSingleFile; `onFailure` gets the path of
// each file not imported. Returns the number imported.
std::int32_t ImportSubFiles(std::int32_t k, const std::vector<std::int32_t>& indexes, const std::string& folder,
                            const std::function<void()>& notEnoughRoom,
                            const std::function<void(const std::string& path)>& onFailure = {});

// Follows an archive path ("1/0/3") through the archive list: archive `k` and sub-file `i`
// of the last index. False when a part is not a decimal index, an index is out of range, or
// an inner index names a sub-file that is not a loaded nested archive.
bool FindSubFile(const std::string& path, std::int32_t& k, std::int32_t& i);
// The archive-list index of the nested archive a path names; 0 for the empty path; −1 when
// the path names no loaded archive.
std::int32_t FindArchive(const std::string& path);

}  // namespace vantrel
