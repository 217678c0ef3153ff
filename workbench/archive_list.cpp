/*
 * Builds the flat list of an opened archive and the archives nested in it. OpenAt clears the list,
 * loads element 0, and LoadNest then walks down, appending each nested archive before the ones
 * inside it. The whole walk shares one byte budget, one set of loaded offsets and one end limit,
 * which AppendNestedArchive consults before each load. Parent links let ArchivePathOf climb, and
 * the child map lets ChildArchiveOf descend.
 */
#include "workbench/archive_list.h"

#include <algorithm>

#include "platform/binary_file.h"

namespace vantrel {

void clsArchiveList::Reset() {
    m_Archives.clear();
    // Element 0 exists even with no file open, so Archive(0) is valid at any time.
    m_Archives.emplace_back();
    m_nLastArchive = 0;
    m_sAfsPath.clear();
    m_lOriginalSize = 0;
    m_lModifiedSize = 0;
    m_lLimit = std::numeric_limits<std::int64_t>::max();
    m_sInnerPath.clear();
    m_children.clear();
    m_loadedAt.clear();
    m_tableBudget = 0;
}

bool clsArchiveList::Open(const std::string& path) {
    return OpenAt(path, 0, std::numeric_limits<std::int64_t>::max(), {});
}

bool clsArchiveList::OpenAt(const std::string& path, std::int64_t offset, std::int64_t limit, const std::string& innerPath) {
    Reset();
    // The file is opened once for the whole nest.
    BinaryFile source;
    if (source.Open(path, BinaryFile::Mode::Read)) source.LimitTo(limit);
    const std::int64_t fileLength = source.Length();
    const std::int64_t length = std::min(fileLength, limit) - offset;
    // An extent of 1,000,000 bytes allows 2,000,000 + 1,048,576 bytes of tables; an offset past
    // the end counts as length 0.
    m_tableBudget = 2 * std::max<std::int64_t>(length, 0) + kNestTableSlack;
    clsAfsFile& root = Archive(0);
    if (!root.LoadAFSInfo(source, fileLength, path, offset, m_tableBudget, limit)) {
        Reset();
        return false;
    }
    m_tableBudget -= root.HeldBytes();
    // Recorded before the walk, so an entry pointing back at the opened archive is not loaded
    // again.
    m_loadedAt.insert(offset);
    m_sAfsPath = path;
    m_lLimit = limit;
    m_sInnerPath = innerPath;
    m_lOriginalSize = m_lModifiedSize = length;
    // Comes last because the walk reads the path, the limit, the budget and the loaded offsets set
    // above.
    LoadNest(source, fileLength, 0, 0);
    return true;
}

bool clsArchiveList::OpenSource(BinaryFile& source) const {
    if (!source.Open(m_sAfsPath, BinaryFile::Mode::Read)) return false;
    source.LimitTo(m_lLimit);
    return true;
}

void clsArchiveList::LoadNest(BinaryFile& source, std::int64_t sourceLength, std::int32_t k, int depth) {
    // NestedEntries returns a list of its own, so appending to m_Archives during the loop does not
    // disturb it.
    for (const auto& [index, name] : NestedEntries(k)) {
        const std::int32_t child = AppendNestedArchive(source, sourceLength, k, index, depth + 1);
        if (Archive(child).m_nCount > 0) LoadNest(source, sourceLength, child, depth + 1);
    }
}

std::int32_t clsArchiveList::AppendNestedArchive(BinaryFile& source, std::int64_t sourceLength, std::int32_t parent,
                                                 std::int32_t entryIndex, int depth) {
    const std::int64_t offset = Archive(parent).GetFileStartOffset(entryIndex);
    AfsNode node;
    node.lParentArchive = parent;
    node.lEntryIndex = entryIndex;
    m_Archives.push_back(std::move(node));
    m_nLastArchive = static_cast<std::int32_t>(m_Archives.size()) - 1;
    // Entered before loading, so an entry whose archive is refused still has its element.
    m_children.emplace(Key(parent, entryIndex), m_nLastArchive);
    // This reference outlives later growth of m_Archives, since each element holds its archive by
    // pointer; a reference to an AfsNode would not.
    clsAfsFile& archive = Archive(m_nLastArchive);
    // An archive already loaded at this offset (an enclosing one: a loop; or one that another
    // entry shares) is shown once; this entry stays a folder without sub-files.
    const bool allowed = offset < m_lLimit && depth <= kMaxNestingDepth && !m_loadedAt.contains(offset);
    // Loading at an impossible offset fails, so the element keeps the path but no sub-files.
    if (archive.LoadAFSInfo(source, sourceLength, m_sAfsPath, allowed ? offset : -1, std::max<std::int64_t>(m_tableBudget, 0),
                            m_lLimit)) {
        m_tableBudget -= archive.HeldBytes();
        m_loadedAt.insert(offset);
    }
    return m_nLastArchive;
}

std::vector<std::pair<std::int32_t, std::string>> clsArchiveList::NestedEntries(std::int32_t k) const {
    std::vector<std::pair<std::int32_t, std::string>> out;
    const clsAfsFile& archive = Archive(k);
    if (k == 0) {
        for (std::int32_t i = 0; i < archive.m_nCount; ++i) {
            std::string name = archive.GetFileName(i);
            if (IsAfsName(name)) out.emplace_back(i, std::move(name));
        }
    } else {
        archive.GetAFSFileList([&](std::int32_t i, const std::string& name) { out.emplace_back(i, name); });
    }
    return out;
}

std::string clsArchiveList::ArchivePathOf(std::int32_t k, std::int32_t subIndex) const {
    std::string path = std::to_string(subIndex);
    // Indexes are put in front while climbing: "3" becomes "0/3", then "1/0/3", the form
    // FindSubFile reads.
    for (; k > 0; k = Node(k).lParentArchive) path = std::to_string(Node(k).lEntryIndex) + "/" + path;
    return path;
}

std::int32_t clsArchiveList::ChildArchiveOf(std::int32_t k, std::int32_t subIndex) const {
    const auto child = m_children.find(Key(k, subIndex));
    return child != m_children.end() ? child->second : -1;
}

}  // namespace vantrel
