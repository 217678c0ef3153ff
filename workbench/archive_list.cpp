#include "workbench/archive_list.h"

#include <limits>

#include "platform/binary_file.h"

namespace vantrel {

std::vector<AfsNode> g_Archives(1);
std::int32_t g_nLastArchive = 0;
std::string g_sAfsPath;
std::int64_t g_lOriginalSize = 0;
std::int64_t g_lModifiedSize = 0;
std::int64_t g_lAfsLimit = std::numeric_limits<std::int64_t>::max();
std::string g_sAfsInnerPath;

namespace {

int DepthOf(std::int32_t k) {
    int depth = 0;
    for (; k > 0; k = g_Archives[static_cast<std::size_t>(k)].lParentArchive) ++depth;
    return depth;
}

bool EnclosingArchiveAt(std::int32_t k, std::int64_t offset) {
    for (; k >= 0; k = g_Archives[static_cast<std::size_t>(k)].lParentArchive)
        if (ListedArchive(k).BaseOffset() == offset) return true;
    return false;
}

void LoadNest(std::int32_t k) {
    for (const auto& [index, name] : NestedEntries(k)) LoadNest(AppendNestedArchive(k, index));
}

}  // namespace

void ResetArchiveList() {
    g_Archives.clear();
    g_Archives.emplace_back();
    g_nLastArchive = 0;
}

std::int32_t AppendNestedArchive(std::int32_t parent, std::int32_t entryIndex) {
    const clsAfsFile& parentArchive = ListedArchive(parent);
    AfsNode node;
    node.lParentArchive = parent;
    node.lEntryIndex = entryIndex;
    const std::int64_t offset = parentArchive.GetFileStartOffset(entryIndex);
    g_Archives.push_back(std::move(node));
    g_nLastArchive = static_cast<std::int32_t>(g_Archives.size()) - 1;
    clsAfsFile& archive = *g_Archives.back().oArchive;
    const bool allowed = offset < g_lAfsLimit && !EnclosingArchiveAt(parent, offset) &&
                         DepthOf(parent) < kMaxNestingDepth && g_nLastArchive < kMaxArchives;
    // Loading at an impossible offset fails, so the element keeps the path but no sub-files.
    archive.LoadAFSInfo(g_sAfsPath, allowed ? offset : -1);
    return g_nLastArchive;
}

std::vector<std::pair<std::int32_t, std::string>> NestedEntries(std::int32_t k) {
    std::vector<std::pair<std::int32_t, std::string>> out;
    const clsAfsFile& archive = ListedArchive(k);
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

bool OpenArchiveNest(const std::string& path) { return OpenArchiveNestAt(path, 0, std::numeric_limits<std::int64_t>::max(), {}); }

bool OpenArchiveNestAt(const std::string& path, std::int64_t offset, std::int64_t limit, const std::string& innerPath) {
    ResetArchiveList();
    g_lAfsLimit = std::numeric_limits<std::int64_t>::max();
    g_sAfsInnerPath.clear();
    if (!g_Archives[0].oArchive->LoadAFSInfo(path, offset)) return false;
    g_sAfsPath = path;
    g_lAfsLimit = limit;
    g_sAfsInnerPath = innerPath;
    g_lOriginalSize = g_lModifiedSize = std::min(FileLength(path), limit) - offset;
    LoadNest(0);
    return true;
}

std::string ArchivePathOf(std::int32_t k, std::int32_t subIndex) {
    std::string path = std::to_string(subIndex);
    for (; k > 0; k = g_Archives[static_cast<std::size_t>(k)].lParentArchive)
        path = std::to_string(g_Archives[static_cast<std::size_t>(k)].lEntryIndex) + "/" + path;
    return path;
}

std::int32_t ChildArchiveOf(std::int32_t k, std::int32_t subIndex) {
    // In pre-order the archives inside k follow it without a gap; the first element whose
    // parent comes before k lies outside, and so does everything after it.
    for (std::int32_t c = k + 1; c <= g_nLastArchive; ++c) {
        const AfsNode& node = g_Archives[static_cast<std::size_t>(c)];
        if (node.lParentArchive < k) break;
        if (node.lParentArchive == k && node.lEntryIndex == subIndex) return c;
    }
    return -1;
}

}  // namespace vantrel
