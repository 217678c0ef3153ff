/*
 * Presents a list of picture lists as one run of pictures, or a list of text containers as
 * positions in the source file. LoadInfo chooses by the first entry's tag, records the choice in
 * m_nMode and fills either m_children or m_entryOffsets, leaving the other empty. In picture mode
 * FindChild turns the overall index into a list and an index within it, and that list answers.
 */
#include "media/pic_600.h"

#include <algorithm>
#include <climits>
#include <map>

#include "media/picture_info.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

namespace {
constexpr std::uint32_t kTextTag = 0x400;
}

std::int32_t clsPic600::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t lFileEnd) {
    BinaryFile file;
    if (!OpenMediaSource(file, sFilename, lFileEnd) || lFileOffset < 0) return kMediaNone;
    std::uint8_t head[8];
    if (!file.ReadAt(lFileOffset + 32, head, sizeof head)) return kMediaNone;
    const std::int32_t count = ReadInt32LE(head, 0);
    if (count <= 0) return kMediaNone;
    const std::int64_t base = lFileOffset + 32;
    std::vector<std::int32_t> offsets;
    if (!ReadOffsetTable(file, base + ReadInt32LE(head, 4), count, offsets)) return kMediaNone;

    std::uint8_t tag[4];
    if (!file.ReadAt(base + offsets.front(), tag, sizeof tag)) return kMediaNone;
    file.Close();

    // Every check that can refuse the load lies above this point, so a refusal leaves the earlier
    // load whole.
    m_children.clear();
    m_entryOffsets.clear();
    m_sSource = sFilename;
    m_lBase = lFileOffset;
    if (ReadUInt32LE(tag, 0) == kTextTag) {
        while (!offsets.empty() && offsets.back() == 0) offsets.pop_back();
        m_entryOffsets = std::move(offsets);
        lSubFileCount = static_cast<std::int32_t>(m_entryOffsets.size());
        m_nMode = kMediaTextList;
        return kMediaTextList;
    }

    // Each list is inflated once, however often the table names it: a damaged table that
    // repeats one offset must not multiply the work and memory of one list.
    std::map<std::int64_t, std::shared_ptr<clsPic10600>> loaded;
    std::int64_t total = 0;
    m_children.reserve(offsets.size());
    for (const std::int32_t offset : offsets) {
        const std::int64_t position = base + offset;
        // The lookup inserts a null pointer for a new position, which the test below fills. A
        // repeated list counts its pictures again: lists A, B, A with 3 and 2 pictures give 8,
        // where 0-2 and 5-7 both come from A.
        auto& child = loaded[position];
        if (!child) {
            child = std::make_shared<clsPic10600>();
            // A list that fails to load, or that holds texts, adds no pictures.
            if (child->LoadInfo(sFilename, position, lFileEnd) != kMediaPictures) child->lSubFileCount = 0;
        }
        total += child->lSubFileCount;
        // Lists without pictures are kept too, because one that holds texts has already written a
        // temporary file that DeleteTemporaryFile must reach.
        m_children.push_back(child);
    }
    // The sum is kept in 64 bits and capped here, since many large or repeated lists could pass
    // the 32-bit count.
    lSubFileCount = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    m_nMode = kMediaPictures;
    return kMediaPictures;
}

clsPic10600* clsPic600::FindChild(std::int32_t nIndex, std::int32_t& nChildIndex) const {
    if (nIndex < 0) return nullptr;
    std::int64_t before = 0;
    for (const auto& child : m_children) {
        // With lists of 3, 0 and 2 pictures, index 3 passes the first two and becomes index 0 of
        // the third. The strict comparison is what steps over empty lists.
        if (before + child->lSubFileCount > nIndex) {
            nChildIndex = static_cast<std::int32_t>(nIndex - before);
            return child.get();
        }
        before += child->lSubFileCount;
    }
    return nullptr;
}

std::string clsPic600::ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) {
    if (m_nMode == kMediaTextList) {
        if (nIndex < 0 || nIndex >= lSubFileCount || static_cast<std::size_t>(nIndex) >= m_entryOffsets.size()) return {};
        // m_lBase is the container's own position, so the 32 bytes are added here: 2048 + 32 + 256
        // = 2336.
        lFileOffset = m_lBase + 32 + m_entryOffsets[static_cast<std::size_t>(nIndex)];
        return m_sSource;
    }
    std::int32_t childIndex = 0;
    clsPic10600* child = FindChild(nIndex, childIndex);
    return child ? child->ExtractSingleFile(childIndex, lFileOffset) : std::string();
}

void clsPic600::GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) {
    if (m_nMode != kMediaPictures) return;
    std::int32_t childIndex = 0;
    if (clsPic10600* child = FindChild(nIndex, childIndex)) child->GetFileInfo(childIndex, hdrbuf);
}

void clsPic600::DeleteTemporaryFile() {
    // A list named twice in the table is asked twice, so its DeleteTemporaryFile has to bear a
    // repeated call.
    for (const auto& child : m_children) child->DeleteTemporaryFile();
}

}  // namespace vantrel
