/*
 * Exports sub-files of an archive to a folder and imports files back into them. Both directions
 * pair a sub-file with a disk file through SubFileNames, so one naming rule serves the round trip.
 * ExportSubFiles prepares the folder once, then sends each sub-file through ExtractFrom, and a
 * failed file goes to the callback instead of ending the run. The imports all pass through
 * ImportSubFile, which tests the slot against the limits NestBounds works out and hands those
 * limits on to the archive. No state is kept here between calls: archive numbers and sub-file
 * indexes mean something only for the list they are passed with.
 */
#include "workbench/archive_commands.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_set>


#include "platform/binary_file.h"
#include "platform/folder_search.h"
#include "platform/safe_names.h"
#include "platform/temp_folder.h"
#include "platform/text_case.h"
#include "platform/whole_file.h"
#include "texts/system_texts.h"
#include "workbench/archive_list.h"

namespace vantrel {

std::vector<std::int32_t> AllSubFiles(const clsAfsFile& archive) {
    std::vector<std::int32_t> all;
    for (std::int32_t i = 0; i < archive.m_nCount; ++i) all.push_back(i);
    return all;
}

namespace {

// The name with "_" and the index in four digits before its extension.
std::string IndexedName(const std::string& name, std::int32_t i) {
    // Room for the "_", the longest 32-bit number with its sign (11 characters) and the closing
    // zero.
    char digits[16];
    std::snprintf(digits, sizeof digits, "_%04d", static_cast<int>(i));
    const std::size_t dot = name.rfind('.');
    // A name whose only dot comes first counts as having no extension: with index 7, "S0.BIN"
    // gives "S0_0007.BIN" but ".BIN" gives ".BIN_0007".
    const std::size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, at) + digits + name.substr(at);
}

}  // namespace

namespace {

// ExtractSubFile, from the archive's file already open as `source` when given. In a Fresh
// folder (empty when the export began) nothing can be the archive's file.
Outcome ExtractFrom(const clsAfsFile& archive, BinaryFile* source, std::int32_t i, const std::string& path,
                    ReplacingFile::Folder folder = ReplacingFile::Folder::Unknown, const OpenFolder* in = nullptr) {
    std::string why;
    // A sub-file named like the archive, exported into the archive's own folder, must not
    // replace the archive.
    if (folder != ReplacingFile::Folder::Fresh && IsSameFile(path, archive.Path())) {
        why = "it is the opened archive";
    } else {
        // Cleared so that an error left by earlier work is not reported as the reason for this
        // failure; the fallback text below depends on it being empty when no file error occurred.
        SetLastFileError(0);
        // Without `source` only the index and the path are passed on, so `folder` and `in` then
        // have no effect on the extraction itself.
        if (source ? archive.ExtractSingleFile(*source, i, path, folder, in) : archive.ExtractSingleFile(i, path))
            return Outcome::Success();
        why = LastFileError().empty() ? "the sub-file runs past the end of the archive" : LastFileError();
    }
    return Outcome::Failure("Cannot write " + path + ": " + why + ".");
}

}  // namespace

Outcome ExtractSubFile(const clsAfsFile& archive, std::int32_t i, const std::string& path) {
    return ExtractFrom(archive, nullptr, i, path);
}

std::vector<std::string> SubFileNames(const clsAfsFile& archive) {
    std::vector<std::string> names;
    // A negative count would turn into a huge unsigned size here.
    names.reserve(static_cast<std::size_t>(std::max(archive.m_nCount, 0)));
    std::unordered_set<std::string> taken;
    for (std::int32_t i = 0; i < archive.m_nCount; ++i) {
        std::string name = SafeFileName(archive.GetFileName(i), i);
        if (taken.contains(FoldCase(name))) {
            // Names S0.BIN, S0_0002.BIN and S0.BIN at indexes 0 to 2: the third becomes
            // S0_0002.BIN, finds that taken too, and ends as S0_0002_0001.BIN. Each further try
            // starts from `indexed`, so the extra numbers do not pile up.
            const std::string indexed = IndexedName(name, i);
            name = indexed;
            // Only a name that was already made unique this way can still be taken.
            for (int extra = 1; taken.contains(FoldCase(name)); ++extra) name = IndexedName(indexed, extra);
        }
        taken.insert(FoldCase(name));
        names.push_back(std::move(name));
    }
    return names;
}

std::int32_t ExportSubFiles(const clsAfsFile& archive, const std::vector<std::int32_t>& indexes,
                            const std::string& folder, const FileFailure& onFailure,
                            const std::function<bool(std::int64_t, std::int64_t)>& onProgress) {
    // Names are worked out for the whole archive even when few sub-files are listed, since a name
    // depends on those of the sub-files before it.
    const std::vector<std::string> names = SubFileNames(archive);
    // One open of the archive for the whole folder.
    BinaryFile source;
    BinaryFile* const open = archive.OpenForReading(source) ? &source : nullptr;
    // Exported into an empty folder (the usual case: a new one), every file is new, none can be
    // the archive and no side file of a killed writer lies there: each file then costs one
    // create and one name, not the looks a folder of existing files needs.
    // Into a folder of existing files, what killed writers left there is cleared once, not
    // looked for again with every file.
    auto known = ReplacingFile::Folder::Fresh;
    // Asked once, before anything is written. The answer holds while the folder fills up because
    // no two sub-files share a name; only an index listed twice would meet its own earlier file.
    if (!FolderIsEmpty(folder)) {
        RemoveAbandonedSideFilesIn(folder);
        known = ReplacingFile::Folder::Cleared;
    }
    // The folder opened once: each file is made and named relative to it.
    OpenFolder opened;
    const OpenFolder* const in = opened.Open(folder) ? &opened : nullptr;
    std::int64_t total = 0, done = 0;
    // Skips the same out-of-range indexes as the export loop, so that `done` ends equal to
    // `total`.
    if (onProgress)
        for (const std::int32_t i : indexes)
            if (archive.InRange(i)) total += archive.GetActualFileSize(i);
    std::int32_t written = 0;
    for (const std::int32_t i : indexes) {
        if (!archive.InRange(i)) continue;
        const std::string path = folder + names[static_cast<std::size_t>(i)];
        if (const Outcome extracted = ExtractFrom(archive, open, i, path, known, in))
            ++written;
        else if (onFailure)
            onFailure(path, extracted.Reason());
        // The size is added whether or not the file was written: sizes 100 and 50 report (100,
        // 150), then (150, 150). A stop comes after the current file, which is already counted in
        // `written`.
        if (onProgress && !onProgress(done += archive.GetActualFileSize(i), total)) break;
    }
    return written;
}

std::string ExportShortfallText(std::int32_t written, const std::vector<std::string>& failures) {
    std::string text = FilesExportedText(written);
    if (!failures.empty()) text += "\n" + failures.front();
    if (failures.size() > 1) text += "\n" + std::to_string(failures.size() - 1) + " more files could not be written.";
    return text;
}

bool NestBounds(const clsArchiveList& list, std::int32_t k, std::int64_t& from, std::int64_t& to) {
    // The bounds are meaningful only when the result is true; a failure further up leaves them
    // partly narrowed.
    from = 0;
    to = std::numeric_limits<std::int64_t>::max();
    if (!list.Contains(k)) return false;
    // The opened archive's own space: the whole file, or its extent inside a disc image.
    from = list.Archive(0).BaseOffset();
    to = list.m_lLimit;
    // Climbs from k to the opened archive, keeping the overlap of all the slots passed. An archive
    // in a slot at 6000 of 1000 bytes, whose parent's slot is at 2048 with 4096 bytes, gets 6000
    // to 6144, not 7000.
    for (; k > 0; k = list.Node(k).lParentArchive) {
        const AfsNode& node = list.Node(k);
        const clsAfsFile& parent = list.Archive(node.lParentArchive);
        if (!parent.InRange(node.lEntryIndex)) return false;
        const std::int64_t start = parent.GetFileStartOffset(node.lEntryIndex);
        from = std::max(from, start);
        // A negative space counts as an empty slot, so `to` never falls before this slot's start
        // on its account.
        to = std::min(to, start + std::max<std::int64_t>(parent.GetFileSpace(node.lEntryIndex), 0));
    }
    return true;
}

bool SlotInsideNest(const clsArchiveList& list, std::int32_t k, std::int32_t i) {
    std::int64_t nestFrom = 0, nestTo = 0;
    if (!NestBounds(list, k, nestFrom, nestTo)) return false;
    const clsAfsFile& a = list.Archive(k);
    if (!a.InRange(i)) return false;
    // `to` is the first byte after the slot, so a slot that ends exactly where the nest ends still
    // fits.
    const std::int64_t from = a.GetFileStartOffset(i), to = from + a.GetFileSpace(i);
    return from >= nestFrom && to <= nestTo;
}

Outcome RebuildNameBlockInNest(clsArchiveList& list, std::int32_t k, ChangeGroup* pGroup) {
    std::int64_t from = 0, to = 0;
    if (!NestBounds(list, k, from, to)) return Outcome::Failure("archive " + std::to_string(k) + " is not in the nest");
    return list.Archive(k).RebuildNameBlock(from, to, pGroup);
}

Outcome ImportSubFile(clsArchiveList& list, std::int32_t k, std::int32_t i, const std::string& path,
                      const std::function<void()>& notEnoughRoom, ChangeGroup* pGroup) {
    if (!SlotInsideNest(list, k, i))
        return Outcome::Failure("Sub-file " + list.ArchivePathOf(k, i) + " reaches outside its archive; nothing was imported.");
    // The archive's own file (or a link to it) would be read while it is written over.
    if (IsSameFile(path, list.m_sAfsPath)) return Outcome::Failure(path + " is the opened archive itself; nothing was imported.");
    std::int64_t from = 0, to = 0;
    // The result needs no test: SlotInsideNest has already succeeded with the same NestBounds
    // call.
    NestBounds(list, k, from, to);
    return list.Archive(k).ImportSingleFile(i, path, notEnoughRoom, from, to, pGroup);
}

bool FindSubFileAt(const clsArchiveList& list, std::int64_t offset, std::int32_t& k, std::int32_t& i) {
    for (std::int32_t a = 0; a <= list.m_nLastArchive; ++a) {
        const clsAfsFile& archive = list.Archive(a);
        for (std::int32_t s = 0; s < archive.m_nCount; ++s) {
            // An empty sub-file may start at the same offset as one with data, so it must not end
            // the search.
            if (archive.GetFileStartOffset(s) != offset || archive.GetActualFileSize(s) <= 0) continue;
            // A nested entry has an element even when its archive did not load, so such an entry
            // is passed over as well.
            if (list.ChildArchiveOf(a, s) > 0) continue;
            k = a;
            i = s;
            return true;
        }
    }
    return false;
}

Outcome ReadSubFile(const clsArchiveList& list, std::int32_t k, std::int32_t i, Bytes& out) {
    const auto fail = [](std::string why) { return Outcome::Failure(std::move(why)); };
    if (!list.Contains(k) || !list.Archive(k).InRange(i)) return fail("No such sub-file.");
    const clsAfsFile& archive = list.Archive(k);
    const std::int64_t start = archive.GetFileStartOffset(i), size = archive.GetActualFileSize(i);
    // Inside a disc image the file ends where the archive's extent ends.
    BinaryFile file;
    if (!list.OpenSource(file)) return fail("Cannot open " + archive.Path() + ": " + LastFileError() + ".");
    // The negative size is ruled out first, and a negative length counts as 0 before it is made
    // unsigned, where it would look like an enormous file.
    if (size < 0 || !RangeFits(static_cast<std::uint64_t>(std::max<std::int64_t>(file.Length(), 0)), start, size))
        return fail("Sub-file " + list.ArchivePathOf(k, i) + " reaches past the end of " + archive.Path() + ".");
    // Allocated only once the range is known to fit, so a size from a damaged table cannot ask for
    // more memory than the file is long.
    Bytes bytes(static_cast<std::size_t>(size));
    if (size > 0 && !file.ReadAt(start, bytes.data(), size)) return fail("Cannot read " + archive.Path() + ": " + LastFileError() + ".");
    // Filled only after a complete read; on every failure the caller's `out` keeps what it held.
    out = std::move(bytes);
    return Outcome::Success();
}

Outcome ImportSubFileContent(clsArchiveList& list, std::int32_t k, std::int32_t i, ByteView content,
                             const std::function<void()>& notEnoughRoom) {
    const std::string temp = GetTempFolder();
    if (temp.empty()) return Outcome::Failure("There is no private temporary folder to prepare the import in.");
    // The process id keeps two running programs apart, but calls within one process share this
    // name and must not overlap.
    const std::string path = temp + "AFSIMPORT" + std::to_string(::getpid()) + "_TMP";
    if (!WriteWholeFile(path, content))
        return Outcome::Failure("Cannot write " + path + ": " + LastFileError() + "; nothing was imported.");
    // The outcome is held so that the temporary file is removed after a failed import too.
    Outcome imported = ImportSubFile(list, k, i, path, notEnoughRoom);
    DeleteFileAt(path);
    return imported;
}

std::int32_t ImportSubFiles(clsArchiveList& list, std::int32_t k, const std::vector<std::int32_t>& indexes,
                            const std::string& folder, const std::function<void()>& notEnoughRoom,
                            const FileFailure& onFailure) {
    std::int32_t imported = 0;
    const clsAfsFile& archive = list.Archive(k);
    // Taken before the first import, so all lookups in this run use the same names. `k` is not
    // checked here and must be in the list.
    const std::vector<std::string> names = SubFileNames(archive);
    const FolderNames present(folder);
    for (const std::int32_t i : indexes) {
        if (!archive.InRange(i)) continue;
        const std::string& name = names[static_cast<std::size_t>(i)];
        const std::string found = present.Find(name);
        // When nothing matches, the path still carries the expected name, so that the failure
        // reported names the file that was looked for.
        const std::string path = folder + (found.empty() ? name : found);
        if (const Outcome done = ImportSubFile(list, k, i, path, notEnoughRoom))
            ++imported;
        else if (onFailure)
            onFailure(path, done.Reason());
    }
    return imported;
}

bool FindSubFile(const clsArchiveList& list, const std::string& path, std::int32_t& k, std::int32_t& i) {
    k = 0;
    // −1 marks that no part has been read yet, so the first index is looked up in the opened
    // archive without a step down.
    i = -1;
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = path.find('/', from);
        const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // Nine digits at most keep std::stoi within 32 bits (999999999 fits). The empty test
        // refuses "", "1//2" and a trailing slash.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        if (i >= 0) {
            // Steps down only when another part follows: for "1/0/3", sub-file 1 of archive 0
            // leads to an archive, its sub-file 0 to the next, and 3 stays as the index in that
            // one.
            k = list.ChildArchiveOf(k, i);
            if (k <= 0) return false;
        }
        i = std::stoi(part);
        if (!list.Archive(k).InRange(i)) return false;
        if (slash == std::string::npos) return true;
        from = slash + 1;
    }
}

std::int32_t FindArchive(const clsArchiveList& list, const std::string& path) {
    if (path.empty()) return 0;
    std::int32_t k = 0, i = 0;
    if (!FindSubFile(list, path, k, i)) return -1;
    // FindSubFile stops at the archive holding the last index, so one more step down reaches the
    // archive that the path names.
    const std::int32_t child = list.ChildArchiveOf(k, i);
    return child > 0 ? child : -1;
}

}  // namespace vantrel
