// Whole nests of archives to folders and back.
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

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantrel {

class clsArchiveList;

struct NestJobOutcome {
    bool ok = true;
    std::string error;                  // the reason when not ok
    std::vector<std::string> warnings;  // things the user should know of a completed job
    std::int64_t files = 0;             // files written (unpack) or read (pack), folders aside
    bool unreadable = false;            // an unpack failed on a sub-file that cannot be read whole
};

// Called with the bytes written so far and all that will be written; false cancels.
using NestProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Unpacks the opened archive (element 0 of `list` and its nest) into `folder`, which
// must not exist or be empty, as a regeneration would write it: with the new reserved spaces
// (a sub-file cut to its new space), so that packing the folder gives the regenerated file. The folder is made beside its final place under a temporary
// name and renamed into place when complete, so a failed unpack leaves nothing behind. A
// sub-file whose stored bytes do not all lie inside the archive fails the unpack, naming it and
// how much of it can be read; with `bKeepPartial` it is written with what can be read (zeros for
// the rest, as a regeneration writes it) and named in a warning instead.
NestJobOutcome UnpackNest(const clsArchiveList& list, const std::string& folder, const NestProgress& progress = {}, bool bKeepPartial = false);

// Packs `folder` into the archive file `outPath`, which may not lie inside the folder. Every
// check (names, sizes, offsets beyond 32 bits) is made before anything is written; the file
// is written beside `outPath` and renamed into place when complete.
NestJobOutcome PackFolder(const std::string& folder, const std::string& outPath, const NestProgress& progress = {});

// "a" < "b", "file2" < "file10": runs of digits compare by their value, the rest ignoring case.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace vantrel
