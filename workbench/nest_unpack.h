// Whole nests of archives to folders (packing them back: workbench/nest_pack.h).
//
// Unpacking writes every sub-file of an archive into a folder; a nested archive becomes a
// subfolder named after its sub-file, with its own sub-files inside, at any depth. Each folder
// also receives a manifest (workbench/pack_manifest.h) listing its sub-files in index order.
// Packing builds an archive from such a folder: with a manifest in its order, with its names,
// dates and reserved spaces (each at least what its file needs); without one from the folder's
// files in natural name order, with the smallest spaces and the files' modification dates. A
// subfolder becomes a nested archive. The layout is the one every archive here is written in
// (archive/afs_layout.h), so unpacking an archive and packing the folder again gives exactly
// the file a regeneration of the archive writes.
#pragma once

#include <string>

#include "workbench/nest_job.h"

namespace vantrel {

class clsArchiveList;

// Unpacks the opened archive (element 0 of `list` and its nest) into `folder`, which
// must not exist or be empty, as a regeneration would write it: with the new reserved spaces
// (a sub-file cut to its new space), so that packing the folder gives the regenerated file. The folder is made beside its final place under a temporary
// name and renamed into place when complete, so a failed unpack leaves nothing behind. A
// sub-file whose stored bytes do not all lie inside the archive fails the unpack, naming it and
// how much of it can be read; with `bKeepPartial` it is written with what can be read (zeros for
// the rest, as a regeneration writes it) and named in a warning instead.
NestJobOutcome UnpackNest(const clsArchiveList& list, const std::string& folder, const NestProgress& progress = {}, bool bKeepPartial = false);

}  // namespace vantrel
