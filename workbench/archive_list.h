// The archive list: the opened file (element 0) and every archive nested in it, in depth-first
// pre-order, so that a parent always comes before its children. The main window, the export
// and import commands, the reserved-space editing and the regeneration all work on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/afs_file.h"

namespace vantrel {

struct AfsNode {
    std::int32_t lParentArchive = -1;  // index in g_Archives of the containing archive
    std::int32_t lEntryIndex = -1;     // sub-file index inside the parent
    std::unique_ptr<clsAfsFile> oArchive = std::make_unique<clsAfsFile>();
};

extern std::vector<AfsNode> g_Archives;
extern std::int32_t g_nLastArchive;
extern std::string g_sAfsPath;
extern std::int64_t g_lOriginalSize;
extern std::int64_t g_lModifiedSize;
// Where the space of the opened archive ends in g_sAfsPath: the end of its extent for an
// archive inside a disc image (nothing past it is ever written), the largest offset otherwise.
extern std::int64_t g_lAfsLimit;
// The opened archive's path inside the disc image g_sAfsPath ("/DATA_E.AFS"); empty for an
// archive file of its own.
extern std::string g_sAfsInnerPath;

// Archive k of the list (k from 0 to g_nLastArchive).
inline clsAfsFile& ListedArchive(std::int32_t k) { return *g_Archives[static_cast<std::size_t>(k)].oArchive; }

// Limits that keep a damaged file from making the nest explode: an archive whose sub-files
// point back at an enclosing archive would otherwise nest forever, and one that names the same
// nested archive many times over at many levels would multiply.
inline constexpr int kMaxNestingDepth = 64;
inline constexpr std::int32_t kMaxArchives = 100000;

// Releases every archive and leaves one fresh element 0 (parent and index −1).
void ResetArchiveList();

// Appends the archive behind sub-file `entryIndex` of archive `parent` and loads it from
// g_sAfsPath at that sub-file's absolute offset. Returns its index. When the load fails, or
// the archive would re-enter an enclosing one or exceed the limits above, the element stays
// without sub-files.
std::int32_t AppendNestedArchive(std::int32_t parent, std::int32_t entryIndex);

// Sub-files of archive k that hold nested archives, as (sub-file index, name): for element 0
// those whose name ends in ".AFS", for nested archives those the name scan finds.
std::vector<std::pair<std::int32_t, std::string>> NestedEntries(std::int32_t k);

// Opens `path` as element 0, sets g_sAfsPath and both sizes and loads every nested archive at
// any depth. False (with the list reset to one unloaded element) when it is not an archive.
bool OpenArchiveNest(const std::string& path);
// The same for the archive lying at [offset, limit) of `path` (the file `innerPath` inside a
// disc image):
// element 0 is loaded at `offset`, both sizes are the extent's length, and no nested archive
// outside the extent is loaded.
bool OpenArchiveNestAt(const std::string& path, std::int64_t offset, std::int64_t limit, const std::string& innerPath);

// The archive path ("3", "1/2/0") of sub-file `subIndex` of archive k.
std::string ArchivePathOf(std::int32_t k, std::int32_t subIndex);

// Index of the archive loaded from sub-file `subIndex` of archive k, or −1.
std::int32_t ChildArchiveOf(std::int32_t k, std::int32_t subIndex);

}  // namespace vantrel
