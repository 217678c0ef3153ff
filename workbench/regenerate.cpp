#include "workbench/regenerate.h"

#include <cerrno>

#include <cstring>
#include <limits>
#include <vector>

#include "archive/afs_layout.h"
#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/paths.h"
#include "texts/system_texts.h"
#include "platform/replacing_file.h"
#include "platform/text_case.h"
#include "workbench/archive_list.h"

namespace vantrel {

namespace {

// How often the caller hears of the progress: often enough for a smooth bar, rarely enough
// that a window repainting on each call costs nothing next to the copying.
constexpr std::int64_t kProgressStep = 4 << 20;

// Where every archive of the nest goes in the new file, found before anything is written.
struct Plan {
    std::vector<char> rebuilt;        // per element: written afresh (else copied as data)
    std::vector<std::int64_t> offset;  // per rebuilt element: absolute offset in the new file
    std::vector<std::int64_t> length;  // per element: RebuiltLength
    std::vector<std::vector<std::int64_t>> slotStart;  // per rebuilt element: start of each slot
    std::int64_t total = 0;
};

}  // namespace

bool IsRebuiltNestedArchive(const clsArchiveList& list, std::int32_t j, BinaryFile& source) {
    const AfsNode& node = list.Node(j);
    const clsAfsFile& parent = list.Archive(node.lParentArchive);
    const clsAfsFile& a = *node.oArchive;
    if (!parent.InRange(node.lEntryIndex) || !IsAfsName(parent.GetFileName(node.lEntryIndex))) return false;
    if (a.BaseOffset() < 0 || a.BaseOffset() != parent.GetFileStartOffset(node.lEntryIndex)) return false;
    return a.m_nCount > 0 || HasAfsSignatureAt(source, a.BaseOffset());
}

namespace {

std::vector<std::int64_t> SlotStarts(const clsAfsFile& a, std::int64_t offset) {
    std::vector<std::int64_t> starts(static_cast<std::size_t>(std::max(a.m_nCount, 0)));
    std::int64_t at = offset + AfsHeaderLength(a.m_nCount);
    for (std::int32_t i = 0; i < a.m_nCount; ++i) {
        starts[static_cast<std::size_t>(i)] = at;
        at += a.GetNewFileSpace(i);
    }
    return starts;
}

RegenOutcome MakePlan(const clsArchiveList& list, BinaryFile& source, Plan& plan) {
    const auto n = static_cast<std::size_t>(list.m_nLastArchive) + 1;
    plan.rebuilt.assign(n, 0);
    plan.offset.assign(n, 0);
    plan.length.assign(n, 0);
    plan.slotStart.assign(n, {});
    for (std::size_t j = 0; j < n; ++j) {
        plan.length[j] = list.Archive(static_cast<std::int32_t>(j)).RebuiltLength();
        if (plan.length[j] > std::numeric_limits<std::uint32_t>::max())
            return {RegenResult::TooLarge, "The regenerated archive would be larger than its 32-bit offsets allow."};
    }
    plan.rebuilt[0] = 1;
    plan.slotStart[0] = SlotStarts(list.Archive(0), 0);
    for (std::size_t j = 1; j < n; ++j) {
        const AfsNode& node = list.Node(static_cast<std::int32_t>(j));
        const auto p = static_cast<std::size_t>(node.lParentArchive);
        if (!plan.rebuilt[p] || !IsRebuiltNestedArchive(list, static_cast<std::int32_t>(j), source)) continue;
        const clsAfsFile& parent = list.Archive(node.lParentArchive);
        const std::int64_t reserved = parent.GetNewFileSpace(node.lEntryIndex);
        if (plan.length[j] > reserved)
            return {RegenResult::NestedTooLarge,
                    "The nested archive " + parent.GetFileName(node.lEntryIndex) + " (" +
                        list.ArchivePathOf(node.lParentArchive, node.lEntryIndex) + ") needs " + std::to_string(plan.length[j]) +
                        " bytes, but its entry reserves only " + std::to_string(reserved) + "."};
        plan.offset[j] = plan.slotStart[p][static_cast<std::size_t>(node.lEntryIndex)];
        // Nested archives are loaded at signed 32-bit offsets.
        if (plan.offset[j] > std::numeric_limits<std::int32_t>::max())
            return {RegenResult::TooLarge, "The regenerated file would place a nested archive beyond 2 GiB."};
        plan.rebuilt[j] = 1;
        plan.slotStart[j] = SlotStarts(*node.oArchive, plan.offset[j]);
    }
    plan.total = plan.length[0];
    return {};
}

class Writer {
public:
    Writer(const clsArchiveList& list, const Plan& plan, const RegenProgress& progress)
        : m_list(list), m_plan(plan), m_progress(progress) {}

    bool cancelled = false;

    // Counts `bytes` as written (or as a gap that stays zero); false when the caller cancels.
    bool Advance(std::int64_t bytes) {
        m_done += bytes;
        if (m_progress && m_done >= m_nextReport) {
            m_nextReport = m_done + kProgressStep;
            if (!m_progress(m_done, m_plan.total)) cancelled = true;
        }
        return !cancelled;
    }

    // Writes archive k at its planned offset and, as each gap for a sub-file named like an
    // archive comes up, what goes there: the rebuilt nested archive (what it leaves of its
    // slot stays zero), or else the sub-file's data unchanged. The file grows forwards.
    bool Write(std::int32_t k, BinaryFile& source, BinaryFile& out) {
        clsAfsFile& a = m_list.Archive(k);
        const auto onWritten = [this](std::int64_t bytes) { return Advance(bytes); };
        return a.RebuildAFS(out, m_plan.offset[static_cast<std::size_t>(k)], onWritten, [&](std::int32_t i, std::int64_t) {
            const std::int64_t space = a.GetNewFileSpace(i);
            const std::int32_t child = m_list.ChildArchiveOf(k, i);
            if (child > 0 && m_plan.rebuilt[static_cast<std::size_t>(child)])
                return Write(child, source, out) && Advance(space - m_plan.length[static_cast<std::size_t>(child)]);
            const std::int64_t kept = std::min<std::int64_t>(a.GetActualFileSize(i), space);
            const std::int64_t copied = CopyFileData(source, a.GetFileStartOffset(i), out, kept, onWritten);
            return copied >= 0 && Advance(space - copied);
        }).Ok();
    }

    void Finish() {
        if (m_progress) m_progress(m_plan.total, m_plan.total);
    }

private:
    const clsArchiveList& m_list;
    const Plan& m_plan;
    const RegenProgress& m_progress;
    std::int64_t m_done = 0;
    std::int64_t m_nextReport = 0;
};

}  // namespace

bool IsOpenedArchive(const clsArchiveList& list, const std::string& path) {
    return EqualsNoCase(path, list.m_sAfsPath) || IsSameFile(path, list.m_sAfsPath);
}

std::string DefaultRegeneratedPath(const clsArchiveList& list) {
    if (list.m_sInnerPath.empty()) return list.m_sAfsPath + ".new";
    return FolderPart(list.m_sAfsPath) + NamePart(list.m_sInnerPath) + ".new";
}

std::int64_t RegeneratedLength(const clsArchiveList& list) {
    BinaryFile source;
    Plan plan;
    return list.OpenSource(source) && MakePlan(list, source, plan).Ok() ? plan.total : -1;
}

RegenOutcome RegenerateArchive(const clsArchiveList& list, const std::string& outPath, const RegenProgress& progress) {
    if (outPath.empty() || IsOpenedArchive(list, outPath)) return {RegenResult::SameAsOpened, kCantSaveOverOriginal};
    BinaryFile source;
    if (!list.OpenSource(source)) return {RegenResult::CannotReadSource, kFailedToOpenAfs};
    Plan plan;
    if (RegenOutcome checked = MakePlan(list, source, plan); !checked.Ok()) return checked;

    // The new file is created beside the chosen path under a fresh name (never following a
    // link planted there) and takes the chosen name only once complete. It is not flushed:
    // the opened file it is made from stays as it was, and waiting for a nest of hundreds of
    // megabytes to reach the disk would only hold the user up.
    ReplacingFile out(outPath);
    if (!out.IsOpen()) return {RegenResult::CannotCreate, LastFileError()};

    // Reserving the whole length at once spares the file system growing the file piece by
    // piece (the copies then run as fast as one plain copy of the file); the size itself
    // still grows only as the nest is written, so the length check below keeps its meaning.
    if (!ReserveForWriting(out.File(), plan.total)) return {RegenResult::WriteFailed, std::strerror(ENOSPC)};
    SetLastFileError(0);
    Writer writer(list, plan, progress);
    bool ok = writer.Write(0, source, out.File());
    ok = ok && out.File().Length() == plan.total;
    // The chosen name may have come to mean the opened file while writing (a link made
    // meanwhile); the rename must never replace it.
    if (ok && !IsOpenedArchive(list, outPath) && out.Commit(ReplacingFile::Sync::NoFlush)) {
        writer.Finish();
        return {};
    }
    const std::string reason = LastFileError();
    out.Discard();
    if (writer.cancelled) return {RegenResult::Cancelled, "The regeneration was cancelled; nothing was written."};
    return {RegenResult::WriteFailed, reason.empty() ? std::string("the opened file ended early") : reason};
}

RegenOutcome RegenerateBeside(const clsArchiveList& list, const std::string& target, std::string& sidePath,
                              const RegenProgress& progress) {
    // The regeneration's own side file is one of the side file's: what a killed one left is
    // found by looking at the whole folder.
    const std::string folder = FolderPart(target);
    RemoveAbandonedSideFilesIn(folder.empty() ? "." : folder);
    {
        BinaryFile reserved;
        reserved.Adopt(CreateSideFile(target, sidePath, false));
        if (!reserved.IsOpen()) {
            sidePath.clear();
            return {RegenResult::CannotCreate, LastFileError()};
        }
        DeleteFileAt(sidePath);
    }
    return RegenerateArchive(list, sidePath, progress);
}

}  // namespace vantrel
