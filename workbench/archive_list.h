// The archive list: the opened file (element 0) and every archive nested in it, in depth-first
// pre-order, so that a parent always comes before its children, together with the opened
// file's path and sizes. The main window, the export and import commands, the reserved-space
// editing and the regeneration all work on it; whoever opens a file holds its list (the main
// window, each command) and hands it to every function that works on it. Opening a file
// replaces all of it at once, and so does a failed open: the list never describes one file
// under another's path.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archive/afs_file.h"

namespace vantrel {

struct AfsNode {
    std::int32_t lParentArchive = -1;  // index in the list of the containing archive
    std::int32_t lEntryIndex = -1;     // sub-file index inside the parent
    std::unique_ptr<clsAfsFile> oArchive = std::make_unique<clsAfsFile>();
};

// Limits that keep a damaged file from making the nest explode. Nested archives that several
// entries share (or that contain themselves) would otherwise be expanded as a tree of copies:
// an archive at an offset already loaded in this nest is not loaded again but stays a folder
// without sub-files, and the tables and name blocks of the whole nest together may hold at most
// twice the file's length (plus a little for the smallest files). With that, the list's memory
// and the time to walk it stay within a small multiple of the file's size whatever the file
// claims. The depth limit keeps the walk's recursion shallow.
inline constexpr int kMaxNestingDepth = 64;
inline constexpr std::int64_t kNestTableSlack = 1 << 20;

class clsArchiveList {
public:
    clsArchiveList() { Reset(); }

    // Read by the windows and the commands; changed only through the members below (the
    // projected size also by ChangeNewFileSpace).
    std::vector<AfsNode> m_Archives;  // elements 0 … m_nLastArchive
    std::int32_t m_nLastArchive = 0;
    std::string m_sAfsPath;          // the opened archive file
    std::int64_t m_lOriginalSize = 0;  // its length when it was opened
    std::int64_t m_lModifiedSize = 0;  // the length a regeneration would give
    // Where the opened archive's space ends in the file: the end of its extent for an archive
    // inside a disc image (nothing past it is ever written), the largest offset otherwise.
    std::int64_t m_lLimit = std::numeric_limits<std::int64_t>::max();
    // The opened archive's path inside the disc image m_sAfsPath ("/DATA_E.AFS"); empty for an
    // archive file of its own.
    std::string m_sInnerPath;

    // Forgets everything: one fresh element 0 (parent and index −1), no path, sizes 0.
    void Reset();

    // Opens `path` as element 0, sets the path and both sizes and loads every nested archive
    // at any depth. False, with the list reset as a whole, when it is not an archive.
    bool Open(const std::string& path);
    // The same for the archive lying at [offset, limit) of `path` (the file `innerPath` inside
    // a disc image): element 0 is loaded at `offset`, both sizes are the extent's length, and
    // no nested archive outside the extent is loaded.
    bool OpenAt(const std::string& path, std::int64_t offset, std::int64_t limit, const std::string& innerPath);

    // Opens the opened file for reading as a view bounded by m_lLimit, so that nothing past
    // the archive's extent is read. False when it cannot be opened.
    bool OpenSource(BinaryFile& source) const;

    bool Contains(std::int32_t k) const { return k >= 0 && k <= m_nLastArchive; }
    // Archive k of the list (k from 0 to m_nLastArchive) and its element.
    clsAfsFile& Archive(std::int32_t k) const { return *m_Archives[static_cast<std::size_t>(k)].oArchive; }
    const AfsNode& Node(std::int32_t k) const { return m_Archives[static_cast<std::size_t>(k)]; }

    // The archive path ("3", "1/2/0") of sub-file `subIndex` of archive k.
    std::string ArchivePathOf(std::int32_t k, std::int32_t subIndex) const;

    // Index of the archive loaded from sub-file `subIndex` of archive k, or −1.
    std::int32_t ChildArchiveOf(std::int32_t k, std::int32_t subIndex) const;

private:
    // Sub-files of archive k that hold nested archives, as (sub-file index, name): for element
    // 0 those whose name ends in ".AFS", for nested archives those the name scan finds.
    std::vector<std::pair<std::int32_t, std::string>> NestedEntries(std::int32_t k) const;
    // Appends the archive behind sub-file `entryIndex` of archive `parent` and loads it, unless
    // the limits above say no (it then stays without sub-files). Returns its index.
    // Both read through `source`, the opened file (of length `sourceLength`) open once for
    // the whole nest.
    std::int32_t AppendNestedArchive(BinaryFile& source, std::int64_t sourceLength, std::int32_t parent, std::int32_t entryIndex,
                                     int depth);
    void LoadNest(BinaryFile& source, std::int64_t sourceLength, std::int32_t k, int depth);

    static std::uint64_t Key(std::int32_t k, std::int32_t subIndex) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k)) << 32) | static_cast<std::uint32_t>(subIndex);
    }

    std::unordered_map<std::uint64_t, std::int32_t> m_children;  // (archive, sub-file) → element
    std::unordered_set<std::int64_t> m_loadedAt;                 // base offsets of the archives loaded
    std::int64_t m_tableBudget = 0;                              // table and name bytes still allowed
};

}  // namespace vantrel
