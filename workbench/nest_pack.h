// Packing a folder into an archive: with a manifest (workbench/pack_manifest.h) in its order,
// with its names, dates and reserved spaces (each at least what its file needs); without one
// from the folder's files in natural name order, with the smallest spaces and the files'
// modification dates. A subfolder becomes a nested archive. The layout is the one every archive
// here is written in (archive/afs_layout.h), so packing a folder that an unpack wrote gives
// exactly the file a regeneration of the archive writes.
#pragma once

#include <string>

#include "workbench/nest_job.h"

namespace vantrel {

// Packs `folder` into the archive file `outPath`, which may not lie inside the folder. Every
// check (names, sizes, offsets beyond 32 bits) is made before anything is written; the file
// is written beside `outPath` and renamed into place when complete.
NestJobOutcome PackFolder(const std::string& folder, const std::string& outPath, const NestProgress& progress = {});

// "a" < "b", "file2" < "file10": runs of digits compare by their value, the rest ignoring case.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace vantrel
