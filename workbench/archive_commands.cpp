#include "workbench/archive_commands.h"

#include <algorithm>
#include <limits>

#include "workbench/archive_list.h"
#include "platform/binary_file.h"
#include "platform/safe_names.h"

namespace vantrel {

std::vector<std::int32_t> AllSubFiles(const clsAfsFile& archive) {
    std::vector<std::int32_t> all;
    for (std::int32_t i = 0; i < archive.m_nCount; ++i) all.push_back(i);
    return all;
}

std::string SubFilePath(const std::string& folder, const clsAfsFile& archive, std::int32_t i) {
    return folder + SafeFileName(archive.GetFileName(i), i);
}

std::int32_t ExportSubFiles(const clsAfsFile& archive, const std::vector<std::int32_t>& indexes,
                            const std::string& folder, const std::function<void(const std::string&)>& onFailure) {
    std::int32_t written = 0;
    for (const std::int32_t i : indexes) {
        const std::string path = SubFilePath(folder, archive, i);
        // Creating the output truncates it: a sub-file named like the archive, exported into
        // the archive's own folder, must not wipe the archive out.
        if (!IsSameFile(path, archive.Path()) && archive.ExtractSingleFile(i, path))
            ++written;
        else if (onFailure)
            onFailure(path);
    }
    return written;
}

bool NestBounds(std::int32_t k, std::int64_t& from, std::int64_t& to) {
    from = 0;
    to = std::numeric_limits<std::int64_t>::max();
    if (k < 0 || k > g_nLastArchive) return false;
    // The opened archive's own space: the whole file, or its extent inside a disc image.
    from = ListedArchive(0).BaseOffset();
    to = g_lAfsLimit;
    for (; k > 0; k = g_Archives[static_cast<std::size_t>(k)].lParentArchive) {
        const AfsNode& node = g_Archives[static_cast<std::size_t>(k)];
        const clsAfsFile& parent = ListedArchive(node.lParentArchive);
        if (!parent.InRange(node.lEntryIndex)) return false;
        const std::int64_t start = parent.GetFileStartOffset(node.lEntryIndex);
        from = std::max(from, start);
        to = std::min(to, start + std::max<std::int64_t>(parent.GetFileSpace(node.lEntryIndex), 0));
    }
    return true;
}

bool SlotInsideNest(std::int32_t k, std::int32_t i) {
    std::int64_t nestFrom = 0, nestTo = 0;
    if (!NestBounds(k, nestFrom, nestTo)) return false;
    const clsAfsFile& a = ListedArchive(k);
    if (!a.InRange(i)) return false;
    const std::int64_t from = a.GetFileStartOffset(i), to = from + a.GetFileSpace(i);
    return from >= nestFrom && to <= nestTo;
}

bool RebuildNameBlockInNest(std::int32_t k) {
    std::int64_t from = 0, to = 0;
    return NestBounds(k, from, to) && ListedArchive(k).RebuildNameBlock(from, to);
}

bool ImportSubFile(std::int32_t k, std::int32_t i, const std::string& path, const std::function<void()>& notEnoughRoom) {
    return SlotInsideNest(k, i) && ListedArchive(k).ImportSingleFile(i, path, notEnoughRoom);
}

std::int32_t ImportSubFiles(std::int32_t k, const std::vector<std::int32_t>& indexes, const std::string& folder,
                            const std::function<void()>& notEnoughRoom,
                            const std::function<void(const std::string&)>& onFailure) {
    std::int32_t imported = 0;
    const clsAfsFile& archive = ListedArchive(k);
    for (const std::int32_t i : indexes) {
        const std::string path = SubFilePath(folder, archive, i);
        if (ImportSubFile(k, i, path, notEnoughRoom))
            ++imported;
        else if (onFailure)
            onFailure(path);
    }
    return imported;
}

bool FindSubFile(const std::string& path, std::int32_t& k, std::int32_t& i) {
    k = 0;
    i = -1;
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = path.find('/', from);
        const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        if (i >= 0) {
            k = ChildArchiveOf(k, i);
            if (k <= 0) return false;
        }
        i = std::stoi(part);
        if (!ListedArchive(k).InRange(i)) return false;
        if (slash == std::string::npos) return true;
        from = slash + 1;
    }
}

std::int32_t FindArchive(const std::string& path) {
    if (path.empty()) return 0;
    std::int32_t k = 0, i = 0;
    if (!FindSubFile(path, k, i)) return -1;
    const std::int32_t child = ChildArchiveOf(k, i);
    return child > 0 ? child : -1;
}

}  // namespace vantrel
